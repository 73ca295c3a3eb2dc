#pragma once

// jpeglib.h needs size_t and FILE declared before it.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

#include <jpeglib.h>

// A progressive scan script of exactly `scans` scans (at least one more
// than there are components, at most 1 + 63 a component): the DC of all
// components in one, then each component's AC coefficients in narrow bands,
// as an encoder may split them. The script stays until the next call on
// this thread.
inline void setScanCount(jpeg_compress_struct& info, int scans)
{
    static thread_local std::vector<jpeg_scan_info> script;
    const int components = info.num_components;
    script.assign(1, jpeg_scan_info{});
    script[0].comps_in_scan = components;
    for (int c = 0; c < components; ++c)
        script[0].component_index[c] = c;
    for (int c = 0; c < components; ++c)
    {
        // The bands left are shared out evenly among the components left.
        const int bands = (scans - 1 - (int(script.size()) - 1) + (components - c - 1)) / (components - c);
        for (int b = 0; b < bands; ++b)
        {
            jpeg_scan_info band{};
            band.comps_in_scan = 1;
            band.component_index[0] = c;
            band.Ss = 1 + 63 * b / bands;
            band.Se = 63 * (b + 1) / bands;
            script.push_back(band);
        }
    }
    info.scan_info = script.data();
    info.num_scans = int(script.size());
}

// A JPEG of width x height pixels in memory, grey or colour (chroma halved
// both ways), progressive (libjpeg's standard scan script, or one of exactly
// `scans` scans when given) or sequential. Written row by row: rowAt gives
// row y's samples, one a pixel for grey or red, green and blue, so that
// libjpeg holds no more than a band at a time.
inline std::vector<uint8_t> jpegBytes(int width, int height, bool grey, int quality, bool progressive,
                                      const std::function<uint8_t*(int y)>& rowAt, int scans = 0)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&info, &out, &outSize);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = grey ? 1 : 3;
    info.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    if (progressive && scans > 0)
        setScanCount(info, scans);
    else if (progressive)
        jpeg_simple_progression(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height)
    {
        JSAMPROW row = rowAt(int(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::vector<uint8_t> bytes(out, out + outSize);
    std::free(out);
    return bytes;
}
