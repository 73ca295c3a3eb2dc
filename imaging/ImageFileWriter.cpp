#include "imaging/ImageFileWriter.h"

#include "imaging/FileReplacement.h"
#include "imaging/IccProfile.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <thread>
#include <vector>
// jpeglib.h needs size_t and FILE declared before it.
#include "imaging/TiffHandles.h"
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace
{
void setReason(juce::String* reason, const juce::String& text)
{
    if (reason != nullptr)
        *reason = text;
}

// One row of the image (alpha, red, green, blue) as R, G, B or R, G, B, A.
void packRow(const SxImageRgbaBytes& image, int32_t y, bool withAlpha, uint8_t* out)
{
    const uint8_t* in = image.getRow(y);
    for (int32_t x = 0; x < image.width; ++x, in += 4)
    {
        *out++ = in[1];
        *out++ = in[2];
        *out++ = in[3];
        if (withAlpha)
            *out++ = in[0];
    }
}

// ---- PNG ------------------------------------------------------------------------

struct PngSink
{
    juce::OutputStream* out = nullptr;
    char message[256] = {};
};

void pngWriteData(png_structp png, png_bytep data, size_t length)
{
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (!sink->out->write(data, length))
        png_error(png, "the file could not be written");
}

void pngFlushData(png_structp)
{
}

void pngFail(png_structp png, png_const_charp message)
{
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof(sink->message), "%s", message);
    png_longjmp(png, 1);
}

void pngIgnoreWarning(png_structp, png_const_charp)
{
}

// The pixel data of a PNG at a level chosen for speed (the paintings'): the
// rows are filtered and deflated in bands on all cores, each band but the
// last ending on a byte boundary (a sync flush) so that the bands join into
// one zlib stream. A band holds about kPngBandBytes whatever the number of
// cores, so the file's bytes do not depend on the machine. Level 1 codes
// with Huffman codes alone: on paintings zlib does that half again as fast
// as its fastest level, for about a tenth more bytes.
constexpr size_t kPngBandBytes = size_t(4) << 20;

// Every row is filtered with the average of its left and upper neighbours:
// measured with the Huffman coding below, it gives files about a sixth
// larger than zlib's default level on paintings (up to 1.3 times on photos)
// and costs one pass per row, where choosing the best filter for each row
// costs five.
void averageFilterRow(const uint8_t* row, const uint8_t* previous, size_t bytes, int bpp, uint8_t* out)
{
    *out++ = 3; // the filter type
    const size_t left = size_t(bpp);
    if (previous == nullptr)
    {
        // Above the first row are zeros.
        for (size_t i = 0; i < bytes; ++i)
            out[i] = uint8_t(row[i] - ((i >= left ? row[i - left] : 0) >> 1));
        return;
    }
    for (size_t i = 0; i < left && i < bytes; ++i)
        out[i] = uint8_t(row[i] - (previous[i] >> 1));
    for (size_t i = left; i < bytes; ++i)
        out[i] = uint8_t(row[i] - ((row[i - left] + previous[i]) >> 1));
}

struct PngBand
{
    int32_t firstRow = 0;
    int32_t endRow = 0;
    std::vector<uint8_t> deflated;
    uLong adler = 0;
    size_t filteredBytes = 0;
    bool ok = false;
};

void deflatePngBand(const SxImageRgbaBytes& image, bool withAlpha, int level, bool last, PngBand& band)
{
    const int bpp = withAlpha ? 4 : 3;
    const size_t rowBytes = size_t(image.width) * size_t(bpp);
    std::vector<uint8_t> packed(rowBytes), previous(rowBytes);
    std::vector<uint8_t> filtered(size_t(band.endRow - band.firstRow) * (rowBytes + 1));
    if (band.firstRow > 0)
        packRow(image, band.firstRow - 1, withAlpha, previous.data());
    uint8_t* out = filtered.data();
    for (int32_t y = band.firstRow; y < band.endRow; ++y, out += rowBytes + 1)
    {
        packRow(image, y, withAlpha, packed.data());
        averageFilterRow(packed.data(), y > 0 ? previous.data() : nullptr, rowBytes, bpp, out);
        packed.swap(previous);
    }
    band.filteredBytes = filtered.size();
    band.adler = adler32_z(adler32_z(0, nullptr, 0), filtered.data(), filtered.size());

    z_stream z{};
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, level == 1 ? Z_HUFFMAN_ONLY : Z_DEFAULT_STRATEGY) != Z_OK)
        return;
    // A sync flush adds an empty stored block to the bound; the output grows
    // should it still not fit.
    band.deflated.resize(size_t(deflateBound(&z, uLong(filtered.size()))) + 16);
    z.next_in = filtered.data();
    z.avail_in = uInt(filtered.size());
    size_t written = 0;
    for (;;)
    {
        z.next_out = band.deflated.data() + written;
        z.avail_out = uInt(band.deflated.size() - written);
        const int result = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
        written = band.deflated.size() - z.avail_out;
        const bool done = z.avail_in == 0 && (last ? result == Z_STREAM_END : z.avail_out > 0);
        if (done || (result != Z_OK && result != Z_BUF_ERROR))
        {
            band.ok = done;
            break;
        }
        band.deflated.resize(band.deflated.size() * 2);
    }
    band.deflated.resize(written);
    deflateEnd(&z);
}

// The bands of the image, deflated; empty when memory ran out.
std::vector<PngBand> deflatePngBands(const SxImageRgbaBytes& image, bool withAlpha, int level)
{
    const size_t rowBytes = size_t(image.width) * (withAlpha ? 4 : 3) + 1;
    const int32_t rowsPerBand = int32_t(std::clamp<size_t>(kPngBandBytes / rowBytes, 1, size_t(image.height)));
    std::vector<PngBand> bands(size_t((image.height + rowsPerBand - 1) / rowsPerBand));
    for (size_t i = 0; i < bands.size(); ++i)
    {
        bands[i].firstRow = int32_t(i) * rowsPerBand;
        bands[i].endRow = std::min(image.height, bands[i].firstRow + rowsPerBand);
    }
    std::atomic<size_t> next{0};
    auto work = [&]
    {
        for (size_t i = next++; i < bands.size(); i = next++)
        {
            try
            {
                deflatePngBand(image, withAlpha, level, i + 1 == bands.size(), bands[i]);
            }
            catch (const std::bad_alloc&)
            {
                bands[i].ok = false;
            }
        }
    };
    const size_t helpers =
        std::min<size_t>(bands.size(), std::max(1u, std::thread::hardware_concurrency())) - 1;
    std::vector<std::thread> threads;
    for (size_t i = 0; i < helpers; ++i)
        threads.emplace_back(work);
    work();
    for (std::thread& thread : threads)
        thread.join();
    for (const PngBand& band : bands)
        if (!band.ok)
            return {};
    return bands;
}

// Collects a zlib stream and hands it to the stream as IDAT chunks.
class IdatWriter
{
public:
    explicit IdatWriter(juce::OutputStream& out) : out(out) { pending.reserve(kChunkBytes); }

    bool add(const uint8_t* data, size_t size)
    {
        while (size > 0)
        {
            const size_t n = std::min(size, kChunkBytes - pending.size());
            pending.insert(pending.end(), data, data + n);
            data += n;
            size -= n;
            if (pending.size() == kChunkBytes && !writeChunk("IDAT"))
                return false;
        }
        return true;
    }

    bool finish() { return (pending.empty() || writeChunk("IDAT")) && writeChunk("IEND"); }

private:
    static constexpr size_t kChunkBytes = size_t(1) << 18;

    bool writeChunk(const char* type)
    {
        const auto* typeBytes = reinterpret_cast<const Bytef*>(type);
        const uint32_t length = uint32_t(pending.size());
        uLong crc = crc32_z(crc32_z(0, nullptr, 0), typeBytes, 4);
        crc = crc32_z(crc, pending.data(), pending.size());
        const uint8_t head[8] = {uint8_t(length >> 24), uint8_t(length >> 16), uint8_t(length >> 8), uint8_t(length),
                                 typeBytes[0],          typeBytes[1],          typeBytes[2],         typeBytes[3]};
        const uint8_t tail[4] = {uint8_t(crc >> 24), uint8_t(crc >> 16), uint8_t(crc >> 8), uint8_t(crc)};
        const bool ok = out.write(head, 8) && out.write(pending.data(), pending.size()) && out.write(tail, 4);
        pending.clear();
        return ok;
    }

    juce::OutputStream& out;
    std::vector<uint8_t> pending;
};

bool writePngBands(const std::vector<PngBand>& bands, int level, juce::OutputStream& out)
{
    // The zlib header: deflate with a 32 KB window, and the level's class
    // (as zlib writes it: Huffman coding alone counts as the fastest).
    const int levelClass = level < 2 ? 0 : (level < 6 ? 1 : (level == 6 ? 2 : 3));
    int header = (0x78 << 8) | (levelClass << 6);
    header += 31 - header % 31;
    const uint8_t zlibHeader[2] = {uint8_t(header >> 8), uint8_t(header)};
    uLong adler = adler32_z(0, nullptr, 0);
    IdatWriter idat(out);
    if (!idat.add(zlibHeader, 2))
        return false;
    for (const PngBand& band : bands)
    {
        adler = adler32_combine(adler, band.adler, z_off_t(band.filteredBytes));
        if (!idat.add(band.deflated.data(), band.deflated.size()))
            return false;
    }
    const uint8_t check[4] = {uint8_t(adler >> 24), uint8_t(adler >> 16), uint8_t(adler >> 8), uint8_t(adler)};
    return idat.add(check, 4) && idat.finish();
}

// Only plain data lives here: longjmp skips destructors. With headerOnly
// it writes the signature and the header chunks and leaves the pixel data
// to the caller.
bool writePng(const SxImageRgbaBytes& image, bool withAlpha, const ImageWriteOptions& options, PngSink& sink,
              uint8_t* row, bool headerOnly)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, pngFail, pngIgnoreWarning);
    if (png == nullptr)
        return false;
    png_infop info = png_create_info_struct(png);
    if (info == nullptr)
    {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0)
    {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, pngWriteData, pngFlushData);
    png_set_IHDR(png, info, png_uint_32(image.width), png_uint_32(image.height), 8,
                 withAlpha ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (options.resolution.isStated())
    {
        const ImageResolution::PngPhys phys = options.resolution.toPngPhys();
        png_set_pHYs(png, info, phys.x, phys.y, phys.unit);
    }
    if (options.pngCompressionLevel >= 0)
        png_set_compression_level(png, std::min(options.pngCompressionLevel, 9));
    if (IccProfile::describesRgb(options.iccProfile.data(), options.iccProfile.size()))
    {
        // A profile libpng finds fault with is left out with a warning; the
        // painting is still saved.
        png_set_benign_errors(png, 1);
        png_set_iCCP(png, info, "ICC profile", PNG_COMPRESSION_TYPE_BASE, options.iccProfile.data(),
                     png_uint_32(options.iccProfile.size()));
    }
    png_write_info(png, info);
    if (!headerOnly)
    {
        for (int32_t y = 0; y < image.height; ++y)
        {
            packRow(image, y, withAlpha, row);
            png_write_row(png, row);
        }
        png_write_end(png, info);
    }
    png_destroy_write_struct(&png, &info);
    return true;
}

bool encodePng(const SxImageRgbaBytes& image, juce::OutputStream& out, const ImageWriteOptions& options,
               juce::String* reason)
{
    const bool withAlpha = anyPixelTransparent(image);
    PngSink sink;
    sink.out = &out;
    if (options.pngCompressionLevel >= 0)
    {
        // A level chosen for speed: the pixel data in bands on all cores.
        const int level = std::min(options.pngCompressionLevel, 9);
        const std::vector<PngBand> bands = deflatePngBands(image, withAlpha, level);
        if (bands.empty())
        {
            setReason(reason, "The PNG image could not be written (out of memory).");
            return false;
        }
        if (!writePng(image, withAlpha, options, sink, nullptr, true))
        {
            setReason(reason, "The PNG image could not be written (" + juce::String(sink.message) + ").");
            return false;
        }
        if (!writePngBands(bands, level, out))
        {
            setReason(reason, "The PNG image could not be written (the file could not be written).");
            return false;
        }
        return true;
    }
    std::vector<uint8_t> row(size_t(image.width) * (withAlpha ? 4 : 3));
    if (writePng(image, withAlpha, options, sink, row.data(), false))
        return true;
    setReason(reason, "The PNG image could not be written (" + juce::String(sink.message) + ").");
    return false;
}

// ---- JPEG -----------------------------------------------------------------------

struct JpegSink
{
    jpeg_destination_mgr manager{};
    juce::OutputStream* out = nullptr;
    bool writeFailed = false;
    JOCTET buffer[1 << 15];
};

struct JpegErrors
{
    jpeg_error_mgr base{};
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX] = {};
};

// libjpeg's default error exit ends the process and the framework's returns
// into a broken state: leave through longjmp to a failure instead.
void jpegFail(j_common_ptr info)
{
    auto* errors = reinterpret_cast<JpegErrors*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void jpegIgnoreMessage(j_common_ptr)
{
}

void jpegStartDestination(j_compress_ptr info)
{
    auto* sink = reinterpret_cast<JpegSink*>(info->dest);
    sink->manager.next_output_byte = sink->buffer;
    sink->manager.free_in_buffer = sizeof(sink->buffer);
}

void jpegWriteFailed(j_compress_ptr info, JpegSink* sink)
{
    sink->writeFailed = true;
    (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
}

boolean jpegEmptyBuffer(j_compress_ptr info)
{
    auto* sink = reinterpret_cast<JpegSink*>(info->dest);
    if (!sink->out->write(sink->buffer, sizeof(sink->buffer)))
        jpegWriteFailed(info, sink);
    jpegStartDestination(info);
    return TRUE;
}

void jpegEndDestination(j_compress_ptr info)
{
    auto* sink = reinterpret_cast<JpegSink*>(info->dest);
    const size_t pending = sizeof(sink->buffer) - sink->manager.free_in_buffer;
    if (pending > 0 && !sink->out->write(sink->buffer, pending))
        jpegWriteFailed(info, sink);
}

// What one APP2 segment holds of a profile after its 14-byte chunk header.
constexpr size_t kIccBytesPerJpegChunk = 65519;

bool isCopiedJpegMarker(const JpegMarkerSegment& segment)
{
    // An Adobe segment describes the colour transform of the file it came
    // from; the encoder writes its own headers.
    const bool adobe = segment.marker == JPEG_APP0 + 14 && segment.payload.size() >= 5 &&
                       std::memcmp(segment.payload.data(), "Adobe", 5) == 0;
    return ((segment.marker >= JPEG_APP0 + 1 && segment.marker <= JPEG_APP0 + 15) || segment.marker == JPEG_COM) &&
           !adobe && segment.payload.size() <= 65533;
}

// Only plain data lives here: longjmp skips destructors.
bool writeJpeg(const SxImageRgbaBytes& image, const ImageWriteOptions& options, JpegSink& sink, JpegErrors& errors)
{
    jpeg_compress_struct info;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = jpegFail;
    errors.base.output_message = jpegIgnoreMessage;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    sink.manager.init_destination = jpegStartDestination;
    sink.manager.empty_output_buffer = jpegEmptyBuffer;
    sink.manager.term_destination = jpegEndDestination;
    info.dest = &sink.manager;
    info.image_width = JDIMENSION(image.width);
    info.image_height = JDIMENSION(image.height);
    // libjpeg-turbo reads our alpha, red, green, blue rows as they are.
    info.input_components = 4;
    info.in_color_space = JCS_EXT_ARGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, juce::jlimit(1, 100, options.jpegQuality), TRUE);
    const ImageResolution::Jfif density = options.resolution.toJfif();
    info.density_unit = UINT8(density.units);
    info.X_density = UINT16(density.x);
    info.Y_density = UINT16(density.y);
    jpeg_start_compress(&info, TRUE);
    for (const JpegMarkerSegment& segment : options.jpegMarkers)
        if (isCopiedJpegMarker(segment))
            jpeg_write_marker(&info, segment.marker, segment.payload.data(), unsigned(segment.payload.size()));
    // The chunks count themselves in one byte.
    if (options.iccProfile.size() <= size_t(255) * kIccBytesPerJpegChunk &&
        IccProfile::describesRgb(options.iccProfile.data(), options.iccProfile.size()))
        jpeg_write_icc_profile(&info, options.iccProfile.data(), unsigned(options.iccProfile.size()));
    for (int32_t y = 0; y < image.height; ++y)
    {
        // libjpeg only reads the rows it is given.
        JSAMPROW rows[1] = {image.getRow(y)};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

bool encodeJpeg(const SxImageRgbaBytes& image, juce::OutputStream& out, const ImageWriteOptions& options,
                juce::String* reason)
{
    auto sink = std::make_unique<JpegSink>();
    sink->out = &out;
    JpegErrors errors;
    if (writeJpeg(image, options, *sink, errors))
        return true;
    setReason(reason, sink->writeFailed
                          ? juce::String("The JPEG image could not be written.")
                          : "The JPEG image could not be written (" + juce::String(errors.message) + ").");
    return false;
}

// ---- TIFF -----------------------------------------------------------------------

// libtiff appends the strips and the directory and then goes back to patch
// the header's directory offset, so the file goes to the stream as it is made
// (strip by strip, not built in memory first); the stream must be able to go
// back to a position it has passed, as files and memory streams can.
struct TiffStream
{
    juce::OutputStream* out = nullptr;
    juce::int64 base = 0;  // the stream's position where the file starts
    uint64_t position = 0; // in the file
    uint64_t end = 0;      // the file's length so far
};

tmsize_t tiffRead(thandle_t, void*, tmsize_t)
{
    return 0; // a file being written is never read back
}

tmsize_t tiffWrite(thandle_t handle, void* data, tmsize_t size)
{
    auto* stream = static_cast<TiffStream*>(handle);
    if (size < 0 || !stream->out->write(data, size_t(size)))
        return -1;
    stream->position += uint64_t(size);
    stream->end = std::max(stream->end, stream->position);
    return size;
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* stream = static_cast<TiffStream*>(handle);
    uint64_t target = offset;
    if (whence == SEEK_CUR)
        target = stream->position + offset;
    else if (whence == SEEK_END)
        target = stream->end + offset;
    if (target == stream->position)
        return target;
    constexpr toff_t failed = toff_t(-1);
    if (target > uint64_t(std::numeric_limits<juce::int64>::max() / 2))
        return failed;
    if (target > stream->end)
    {
        // Beyond the end (a padding byte before the directory): zeros, as a
        // file would read there.
        if (!stream->out->setPosition(stream->base + juce::int64(stream->end)))
            return failed;
        stream->position = stream->end;
        static const uint8_t zeros[16] = {};
        while (stream->position < target)
        {
            const size_t n = size_t(std::min<uint64_t>(sizeof(zeros), target - stream->position));
            if (tiffWrite(handle, const_cast<uint8_t*>(zeros), tmsize_t(n)) < 0)
                return failed;
        }
        return target;
    }
    if (!stream->out->setPosition(stream->base + juce::int64(target)))
        return failed;
    stream->position = target;
    return target;
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TiffStream*>(handle)->end;
}

int tiffMap(thandle_t, void**, toff_t*)
{
    return 0;
}

void tiffUnmap(thandle_t, void*, toff_t)
{
}

bool encodeTiff(const SxImageRgbaBytes& image, juce::OutputStream& out, const ImageWriteOptions& options,
                juce::String* reason)
{
    juce::String messages;
    TiffStream stream;
    stream.out = &out;
    stream.base = out.getPosition();
    {
        const auto openOptions = TiffHandles::openOptions(messages);
        TiffHandles::Owned tiff(TIFFClientOpenExt("image", "w", &stream, tiffRead, tiffWrite, tiffSeek, tiffClose,
                                                  tiffSize, tiffMap, tiffUnmap, openOptions.get()));
        if (tiff == nullptr)
        {
            setReason(reason, "The TIFF image could not be written (" + messages + ").");
            return false;
        }
        TIFF* t = tiff.get();
        const bool withAlpha = options.tiffAlwaysAlpha || anyPixelTransparent(image);
        const uint16_t samples = withAlpha ? 4 : 3;
        TIFFSetField(t, TIFFTAG_IMAGEWIDTH, uint32_t(image.width));
        TIFFSetField(t, TIFFTAG_IMAGELENGTH, uint32_t(image.height));
        TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, uint16_t(8));
        TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, samples);
        TIFFSetField(t, TIFFTAG_PHOTOMETRIC, uint16_t(PHOTOMETRIC_RGB));
        TIFFSetField(t, TIFFTAG_PLANARCONFIG, uint16_t(PLANARCONFIG_CONTIG));
        TIFFSetField(t, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
        TIFFSetField(t, TIFFTAG_COMPRESSION, uint16_t(options.tiffCompressed ? COMPRESSION_LZW : COMPRESSION_NONE));
        if (options.tiffCompressed)
            TIFFSetField(t, TIFFTAG_PREDICTOR, uint16_t(PREDICTOR_HORIZONTAL));
        if (withAlpha)
        {
            const uint16_t extra[1] = {EXTRASAMPLE_UNASSALPHA};
            TIFFSetField(t, TIFFTAG_EXTRASAMPLES, uint16_t(1), extra);
        }
        if (options.resolution.isStated())
        {
            const ImageResolution::Tiff stated = options.resolution.toTiff();
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(stated.unit));
            TIFFSetField(t, TIFFTAG_XRESOLUTION, stated.x);
            TIFFSetField(t, TIFFTAG_YRESOLUTION, stated.y);
        }
        if (IccProfile::describesRgb(options.iccProfile.data(), options.iccProfile.size()))
            TIFFSetField(t, TIFFTAG_ICCPROFILE, uint32_t(options.iccProfile.size()), options.iccProfile.data());
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(t, 0));
        // A fresh row every time: with the predictor libtiff rewrites the
        // row it is given.
        std::vector<uint8_t> row(size_t(image.width) * samples);
        for (int32_t y = 0; y < image.height; ++y)
        {
            packRow(image, y, withAlpha, row.data());
            if (TIFFWriteScanline(t, row.data(), uint32_t(y), 0) < 0)
            {
                setReason(reason, "The TIFF image could not be written (" + messages + ").");
                return false;
            }
        }
        if (TIFFFlush(t) == 0)
        {
            setReason(reason, "The TIFF image could not be written (" + messages + ").");
            return false;
        }
    }
    // Back to the end, where anything written after the file goes.
    if (!out.setPosition(stream.base + juce::int64(stream.end)))
    {
        setReason(reason, "The TIFF image could not be written.");
        return false;
    }
    return true;
}
} // namespace

ImageFileType imageFileTypeForFile(const juce::File& file)
{
    const juce::String extension = file.getFileExtension().toLowerCase();
    if (extension == ".png")
        return ImageFileType::png;
    if (extension == ".jpg" || extension == ".jpeg")
        return ImageFileType::jpeg;
    if (extension == ".tif" || extension == ".tiff")
        return ImageFileType::tiff;
    return ImageFileType::unknown;
}

juce::String checkImageDestination(const juce::File& destination)
{
    if (imageFileTypeForFile(destination) == ImageFileType::unknown && !destination.isDirectory())
        return "\"" + destination.getFileName() +
               "\" does not end in .png, .jpg, .jpeg, .tif or .tiff, so the image type is unknown.";
    return checkFileDestination(destination);
}

bool anyPixelTransparent(const SxImageRgbaBytes& image)
{
    for (int32_t y = 0; y < image.height; ++y)
    {
        const uint8_t* p = image.getRow(y);
        for (int32_t x = 0; x < image.width; ++x, p += 4)
            if (p[0] != 255)
                return true;
    }
    return false;
}

bool encodeImage(const SxImageRgbaBytes& image, ImageFileType type, juce::OutputStream& out,
                 const ImageWriteOptions& options, juce::String* failureReason)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
    {
        setReason(failureReason, "There is no image to write.");
        return false;
    }
    switch (type)
    {
    case ImageFileType::png:
        return encodePng(image, out, options, failureReason);
    case ImageFileType::jpeg:
        return encodeJpeg(image, out, options, failureReason);
    case ImageFileType::tiff:
        return encodeTiff(image, out, options, failureReason);
    case ImageFileType::unknown:
        break;
    }
    setReason(failureReason, "The image type is unknown.");
    return false;
}

bool writeImageFile(const SxImageRgbaBytes& image, const juce::File& destination, const ImageWriteOptions& options,
                    juce::String* failureReason)
{
    const juce::String problem = checkImageDestination(destination);
    if (problem.isNotEmpty())
    {
        setReason(failureReason, problem);
        return false;
    }
    const ImageFileType type = imageFileTypeForFile(destination);
    return replaceFileContents(
        destination,
        [&](juce::OutputStream& out, juce::String& reason) { return encodeImage(image, type, out, options, &reason); },
        failureReason);
}
