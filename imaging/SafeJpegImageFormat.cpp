#include "imaging/SafeJpegImageFormat.h"

#include "imaging/ImageLimits.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jpeglib.h>

namespace
{
struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

void leaveOnError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->jump, 1);
}
void ignoreMessage(j_common_ptr)
{
}

struct Header
{
    int width = 0;
    int height = 0;
    bool cmyk = false;
};

// Only plain data lives in the two functions below: longjmp skips no
// destructor.
bool readHeader(const uint8_t* data, size_t size, Header& header)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveOnError;
    errors.base.output_message = ignoreMessage;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    header.width = int(info.image_width);
    header.height = int(info.image_height);
    header.cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
    jpeg_destroy_decompress(&info);
    return true;
}

// Decodes into rows of three bytes B, G, R (the framework's RGB layout).
bool readPixels(const uint8_t* data, size_t size, const Header& header, uint8_t* firstRow, int lineStride,
                uint8_t* scratch)
{
    jpeg_decompress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveOnError;
    errors.base.output_message = ignoreMessage;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    info.out_color_space = header.cmyk ? JCS_CMYK : JCS_RGB;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != header.width || int(info.output_height) != header.height)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height)
    {
        const int y = int(info.output_scanline);
        JSAMPROW row = scratch;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
            break;
        uint8_t* out = firstRow + size_t(y) * size_t(lineStride);
        for (int x = 0; x < header.width; ++x, out += 3)
        {
            if (header.cmyk)
            {
                // Adobe's CMYK JPEGs store the inks inverted.
                const uint8_t* q = scratch + x * 4;
                out[2] = uint8_t(q[0] * q[3] / 255);
                out[1] = uint8_t(q[1] * q[3] / 255);
                out[0] = uint8_t(q[2] * q[3] / 255);
            }
            else
            {
                const uint8_t* q = scratch + x * 3;
                out[2] = q[0];
                out[1] = q[1];
                out[0] = q[2];
            }
        }
    }
    jpeg_abort_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}
} // namespace

juce::Image SafeJpegImageFormat::decodeImage(juce::InputStream& input)
{
    juce::MemoryBlock block;
    input.readIntoMemoryBlock(block);
    const auto* data = static_cast<const uint8_t*>(block.getData());
    Header header;
    if (block.getSize() == 0 || !readHeader(data, block.getSize(), header) ||
        !isSaneImageSize(header.width, header.height))
        return {};

    juce::Image image(juce::Image::RGB, header.width, header.height, true, juce::SoftwareImageType());
    std::vector<uint8_t> scratch(size_t(header.width) * 4);
    bool ok = false;
    {
        juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
        ok = readPixels(data, block.getSize(), header, bitmap.getLinePointer(0), bitmap.lineStride, scratch.data());
    }
    return ok ? image : juce::Image();
}
