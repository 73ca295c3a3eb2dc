#include "imaging/ImageFileWriter.h"

#include "imaging/FileReplacement.h"
#include "imaging/SxImageRgbaBytes.h"

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
// jpeglib.h needs size_t and FILE declared before it.
#include "imaging/TiffHandles.h"
#include <jpeglib.h>
#include <png.h>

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

png_uint_32 pixelsPerMetre(double dotsPerInch)
{
    return png_uint_32(juce::jlimit(1.0, 1.0e9, std::round(dotsPerInch / 0.0254)));
}

// Only plain data lives here: longjmp skips destructors.
bool writePng(const SxImageRgbaBytes& image, bool withAlpha, const ImageWriteOptions& options, PngSink& sink,
              uint8_t* row)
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
    if (options.dotsPerInchX > 0.0 && options.dotsPerInchY > 0.0)
        png_set_pHYs(png, info, pixelsPerMetre(options.dotsPerInchX), pixelsPerMetre(options.dotsPerInchY),
                     PNG_RESOLUTION_METER);
    if (options.pngCompressionLevel >= 0)
        png_set_compression_level(png, std::min(options.pngCompressionLevel, 9));
    png_write_info(png, info);
    for (int32_t y = 0; y < image.height; ++y)
    {
        packRow(image, y, withAlpha, row);
        png_write_row(png, row);
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

bool encodePng(const SxImageRgbaBytes& image, juce::OutputStream& out, const ImageWriteOptions& options,
               juce::String* reason)
{
    const bool withAlpha = anyPixelTransparent(image);
    std::vector<uint8_t> row(size_t(image.width) * (withAlpha ? 4 : 3));
    PngSink sink;
    sink.out = &out;
    if (writePng(image, withAlpha, options, sink, row.data()))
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

UINT16 jfifDensity(double dotsPerInch)
{
    return UINT16(juce::jlimit(1.0, 65535.0, std::round(dotsPerInch)));
}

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
    if (options.dotsPerInchX > 0.0 && options.dotsPerInchY > 0.0)
    {
        info.density_unit = 1;
        info.X_density = jfifDensity(options.dotsPerInchX);
        info.Y_density = jfifDensity(options.dotsPerInchY);
    }
    jpeg_start_compress(&info, TRUE);
    for (const JpegMarkerSegment& segment : options.jpegMarkers)
        if (isCopiedJpegMarker(segment))
            jpeg_write_marker(&info, segment.marker, segment.payload.data(), unsigned(segment.payload.size()));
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

// libtiff seeks back to patch its directory, so the file is built in memory
// and handed to the stream whole.
struct TiffMemory
{
    std::vector<uint8_t> bytes;
    uint64_t position = 0;
};

tmsize_t tiffRead(thandle_t handle, void* data, tmsize_t size)
{
    auto* memory = static_cast<TiffMemory*>(handle);
    if (size <= 0 || memory->position >= memory->bytes.size())
        return 0;
    const size_t n = size_t(std::min<uint64_t>(uint64_t(size), memory->bytes.size() - memory->position));
    std::memcpy(data, memory->bytes.data() + memory->position, n);
    memory->position += n;
    return tmsize_t(n);
}

tmsize_t tiffWrite(thandle_t handle, void* data, tmsize_t size)
{
    auto* memory = static_cast<TiffMemory*>(handle);
    if (size < 0)
        return -1;
    try
    {
        const uint64_t end = memory->position + uint64_t(size);
        if (end > memory->bytes.size())
            memory->bytes.resize(size_t(end));
        std::memcpy(memory->bytes.data() + memory->position, data, size_t(size));
        memory->position = end;
        return size;
    }
    catch (const std::bad_alloc&)
    {
        return -1;
    }
}

toff_t tiffSeek(thandle_t handle, toff_t offset, int whence)
{
    auto* memory = static_cast<TiffMemory*>(handle);
    if (whence == SEEK_SET)
        memory->position = offset;
    else if (whence == SEEK_CUR)
        memory->position += offset;
    else if (whence == SEEK_END)
        memory->position = memory->bytes.size() + offset;
    return memory->position;
}

int tiffClose(thandle_t)
{
    return 0;
}

toff_t tiffSize(thandle_t handle)
{
    return static_cast<TiffMemory*>(handle)->bytes.size();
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
    TiffMemory memory;
    {
        const auto openOptions = TiffHandles::openOptions(messages);
        TiffHandles::Owned tiff(TIFFClientOpenExt("image", "w", &memory, tiffRead, tiffWrite, tiffSeek, tiffClose,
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
        if (options.dotsPerInchX > 0.0 && options.dotsPerInchY > 0.0)
        {
            TIFFSetField(t, TIFFTAG_RESOLUTIONUNIT, uint16_t(RESUNIT_INCH));
            TIFFSetField(t, TIFFTAG_XRESOLUTION, float(options.dotsPerInchX));
            TIFFSetField(t, TIFFTAG_YRESOLUTION, float(options.dotsPerInchY));
        }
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
    if (!out.write(memory.bytes.data(), memory.bytes.size()))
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
