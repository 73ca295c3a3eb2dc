#include "imaging/SafeJpegImageFormat.h"

#include "imaging/ImageCodecProperties.h"
#include "imaging/ImageLimits.h"
#include "imaging/PixelMemory.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared before it.
#include <jerror.h>
#include <jpeglib.h>

#include <memory>
#include <vector>

namespace
{
const char* const notEnoughMemory = "There is not enough memory to open the image.";

struct ErrorManager
{
    jpeg_error_mgr base;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
    // Damage to the pixel data found by libjpeg's warnings.
    int damageWarnings;
    int firstDamagedRow;
    bool readingHeader;
    bool dataRanOut;
    char firstWarning[JMSG_LENGTH_MAX];
};

void leaveOnError(j_common_ptr info)
{
    auto* errors = reinterpret_cast<ErrorManager*>(info->err);
    (*info->err->format_message)(info, errors->message);
    std::longjmp(errors->jump, 1);
}

void ignoreMessage(j_common_ptr)
{
}

// The warnings that mean pixel data are missing or wrong (everything else
// libjpeg warns about, such as an unknown JFIF revision, leaves the pixels
// alone).
bool isDamageWarning(int code)
{
    switch (code)
    {
    case JWRN_JPEG_EOF:
    case JWRN_HIT_MARKER:
    case JWRN_MUST_RESYNC:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_NOT_SEQUENTIAL:
    case JWRN_BOGUS_PROGRESSION:
    case JWRN_EXTRANEOUS_DATA:
        return true;
    default:
        return false;
    }
}

// Data that end in the last row of blocks are tolerated: the picture is
// there (and a file that lacks only its end marker looks the same to
// libjpeg). The output lags the decoding by up to half a row of blocks.
constexpr int kToleratedWarnings = 3;
int toleratedRows(const jpeg_decompress_struct& info)
{
    // In output rows: a scaled decode makes smaller blocks.
    const int blockRow = int(info.max_v_samp_factor) * int(info.min_DCT_scaled_size);
    return blockRow + blockRow / 2;
}

void countWarning(j_common_ptr common, int level)
{
    if (level >= 0)
        return; // trace messages
    auto* errors = reinterpret_cast<ErrorManager*>(common->err);
    const int code = common->err->msg_code;
    if (!isDamageWarning(code))
        return;
    // Stray bytes between header markers do not touch the pixels.
    if (errors->readingHeader && code == JWRN_EXTRANEOUS_DATA)
        return;
    if (errors->damageWarnings++ == 0)
    {
        (*common->err->format_message)(common, errors->firstWarning);
        errors->firstDamagedRow =
            common->is_decompressor ? int(reinterpret_cast<j_decompress_ptr>(common)->output_scanline) : 0;
    }
    // Data that run out in the last row of blocks leave the picture whole. Anything else, anywhere in a
    // progressive file (whose scans are all read before the first row), or
    // too many warnings, ends the decode at once: after corrupt data libjpeg
    // decodes garbage until the end.
    auto* info = reinterpret_cast<j_decompress_ptr>(common);
    // After the data ran out libjpeg reads on into the end marker it
    // inserted, and says so once more.
    if (code == JWRN_JPEG_EOF)
        errors->dataRanOut = true;
    // Scan data longer than the decoding used mean it went astray.
    const bool tolerable = code == JWRN_JPEG_EOF || (code == JWRN_HIT_MARKER && errors->dataRanOut);
    const bool nearBottom = !errors->readingHeader && int(info->output_height) > 0 &&
                            int(info->output_scanline) >= int(info->output_height) - toleratedRows(*info) &&
                            !info->buffered_image && !info->progressive_mode;
    if (!tolerable || !nearBottom || errors->damageWarnings > kToleratedWarnings)
    {
        std::snprintf(errors->message, sizeof(errors->message), "%s", errors->firstWarning);
        std::longjmp(errors->jump, 2);
    }
}

void setUp(jpeg_decompress_struct& info, ErrorManager& errors)
{
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = leaveOnError;
    errors.base.output_message = ignoreMessage;
    errors.base.emit_message = countWarning;
    errors.message[0] = 0;
    errors.firstWarning[0] = 0;
    errors.damageWarnings = 0;
    errors.firstDamagedRow = 0;
    errors.readingHeader = true;
    errors.dataRanOut = false;
}

struct Header
{
    int width = 0;
    int height = 0;
    bool cmyk = false;
    // libjpeg scales while it decodes, by scaleEighths / 8; the rows come out
    // at the output size.
    int scaleEighths = 8;
    int outputWidth = 0;
    int outputHeight = 0;
    // The most scans the decode reads; 0: as many as the file has.
    int maxScans = 0;

    void scaleTo(int eighths)
    {
        scaleEighths = eighths;
        // As libjpeg rounds the scaled size: up.
        outputWidth = int((juce::int64(width) * eighths + 7) / 8);
        outputHeight = int((juce::int64(height) * eighths + 7) / 8);
    }
};

// Only plain data lives in the two functions below: longjmp skips no
// destructor.
bool readHeader(const uint8_t* data, size_t size, Header& header, ErrorManager& errors)
{
    jpeg_decompress_struct info;
    setUp(info, errors);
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
    header.scaleTo(8);
    jpeg_destroy_decompress(&info);
    return true;
}

// A progressive (or multi-scan) file is decoded from coefficients that
// libjpeg keeps for the whole image, as many bytes as the decoded image. Its
// own memory manager takes them from malloc and zeroes them, and touching
// that many fresh pages costs several times the decoding itself (measured:
// a 12-megapixel progressive photo, 80 ms to decode in memory already
// touched, 540 ms in fresh memory). The arrays come from the pixel buffers'
// memory instead: huge pages, and buffers freed by earlier images. The
// coefficients and so the pixels are the same.
struct CoefficientArray
{
    JDIMENSION blocksPerRow = 0;
    JDIMENSION rows = 0;
    uint8_t* memory = nullptr;
    JBLOCKARRAY rowPointers = nullptr;
};

struct CoefficientMemory
{
    CoefficientArray arrays[MAX_COMPONENTS];
    int count = 0;
    // libjpeg's own methods, for the arrays it keeps itself.
    jvirt_barray_ptr (*requestOwn)(j_common_ptr, int, boolean, JDIMENSION, JDIMENSION, JDIMENSION) = nullptr;
    void (*realizeOwn)(j_common_ptr) = nullptr;
    JBLOCKARRAY (*accessOwn)(j_common_ptr, jvirt_barray_ptr, JDIMENSION, JDIMENSION, boolean) = nullptr;

    CoefficientArray* find(jvirt_barray_ptr pointer)
    {
        for (int i = 0; i < count; ++i)
            if (reinterpret_cast<jvirt_barray_ptr>(&arrays[i]) == pointer)
                return &arrays[i];
        return nullptr;
    }

    void release()
    {
        for (int i = 0; i < count; ++i)
            releasePixelMemory(arrays[i].memory);
        count = 0;
    }
};

CoefficientMemory& coefficientMemoryOf(j_common_ptr info)
{
    return *static_cast<CoefficientMemory*>(info->client_data);
}

jvirt_barray_ptr requestCoefficients(j_common_ptr info, int pool, boolean preZero, JDIMENSION blocksPerRow,
                                     JDIMENSION rows, JDIMENSION maxAccess)
{
    CoefficientMemory& memory = coefficientMemoryOf(info);
    if (pool != JPOOL_IMAGE || memory.count == MAX_COMPONENTS)
        return memory.requestOwn(info, pool, preZero, blocksPerRow, rows, maxAccess);
    // Zeroed whatever preZero asks: the pixel buffers' memory always is.
    CoefficientArray& array = memory.arrays[memory.count++];
    array.blocksPerRow = blocksPerRow;
    array.rows = rows;
    return reinterpret_cast<jvirt_barray_ptr>(&array);
}

void realizeCoefficients(j_common_ptr info)
{
    CoefficientMemory& memory = coefficientMemoryOf(info);
    for (int i = 0; i < memory.count; ++i)
    {
        CoefficientArray& array = memory.arrays[i];
        if (array.memory != nullptr)
            continue;
        const size_t rowBytes = size_t(array.blocksPerRow) * sizeof(JBLOCK);
        array.memory = allocatePixelMemory(std::max<size_t>(1, rowBytes * array.rows));
        if (array.memory == nullptr)
            ERREXIT(info, JERR_OUT_OF_MEMORY);
        array.rowPointers = static_cast<JBLOCKARRAY>(
            (*info->mem->alloc_small)(info, JPOOL_IMAGE, std::max<size_t>(1, array.rows) * sizeof(JBLOCKROW)));
        for (JDIMENSION row = 0; row < array.rows; ++row)
            array.rowPointers[row] = reinterpret_cast<JBLOCKROW>(array.memory + rowBytes * row);
    }
    memory.realizeOwn(info);
}

JBLOCKARRAY accessCoefficients(j_common_ptr info, jvirt_barray_ptr pointer, JDIMENSION firstRow, JDIMENSION rows,
                               boolean writable)
{
    CoefficientMemory& memory = coefficientMemoryOf(info);
    const CoefficientArray* array = memory.find(pointer);
    if (array == nullptr)
        return memory.accessOwn(info, pointer, firstRow, rows, writable);
    if (array->memory == nullptr || firstRow > array->rows || rows > array->rows - firstRow)
        ERREXIT(info, JERR_BAD_VIRTUAL_ACCESS);
    return array->rowPointers + firstRow;
}

void useCoefficientMemory(jpeg_decompress_struct& info, CoefficientMemory& memory)
{
    memory.requestOwn = info.mem->request_virt_barray;
    memory.realizeOwn = info.mem->realize_virt_arrays;
    memory.accessOwn = info.mem->access_virt_barray;
    info.client_data = &memory;
    info.mem->request_virt_barray = requestCoefficients;
    info.mem->realize_virt_arrays = realizeCoefficients;
    info.mem->access_virt_barray = accessCoefficients;
}

// Ends the decode once the file starts a scan past the bound. A progressive
// decode reads every scan before the first row, and each scan costs a pass
// over the image's blocks, however few bytes it holds and however small the
// image is decoded: 16 megapixels in 80 scans take a second.
struct ScanBound
{
    jpeg_progress_mgr base; // first, so that libjpeg's pointer is ours
    int maxScans = 0;
};

void checkScanCount(j_common_ptr common)
{
    const auto* bound = reinterpret_cast<const ScanBound*>(common->progress);
    const auto* info = reinterpret_cast<j_decompress_ptr>(common);
    if (info->input_scan_number <= bound->maxScans)
        return;
    auto* errors = reinterpret_cast<ErrorManager*>(common->err);
    std::snprintf(errors->message, sizeof(errors->message), "it has more than %d scans", bound->maxScans);
    std::longjmp(errors->jump, 3);
}

// The two layouts the decoder writes: the framework's RGB rows (three bytes
// B, G, R) and our own images' rows (four bytes A, R, G, B).
enum class RowLayout
{
    frameworkRgb,
    alphaRgb
};

// Decodes into rows of the given layout. For our own layout libjpeg-turbo
// writes the alpha byte and the colour order itself, straight into the rows.
bool readPixels(const uint8_t* data, size_t size, const Header& header, uint8_t* firstRow, size_t lineStride,
                uint8_t* scratch, ErrorManager& errors, RowLayout layout, CoefficientMemory& coefficients)
{
    jpeg_decompress_struct info;
    setUp(info, errors);
    ScanBound bound{};
    bound.base.progress_monitor = checkScanCount;
    bound.maxScans = header.maxScans;
    if (setjmp(errors.jump) != 0)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    jpeg_create_decompress(&info);
    useCoefficientMemory(info, coefficients);
    if (bound.maxScans > 0)
        info.progress = &bound.base;
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    errors.readingHeader = false;
    const bool direct = layout == RowLayout::alphaRgb && !header.cmyk;
    info.out_color_space = header.cmyk ? JCS_CMYK : (direct ? JCS_EXT_ARGB : JCS_RGB);
    info.scale_num = unsigned(header.scaleEighths);
    info.scale_denom = 8;
    jpeg_start_decompress(&info);
    if (int(info.output_width) != header.outputWidth || int(info.output_height) != header.outputHeight)
    {
        jpeg_destroy_decompress(&info);
        return false;
    }
    while (info.output_scanline < info.output_height)
    {
        const int y = int(info.output_scanline);
        uint8_t* out = firstRow + size_t(y) * lineStride;
        JSAMPROW row = direct ? out : scratch;
        if (jpeg_read_scanlines(&info, &row, 1) != 1)
        {
            jpeg_destroy_decompress(&info);
            return false;
        }
        if (direct)
            continue;
        const int outStep = layout == RowLayout::alphaRgb ? 4 : 3;
        for (int x = 0; x < header.outputWidth; ++x, out += outStep)
        {
            uint8_t r, g, b;
            if (header.cmyk)
            {
                // Adobe's CMYK JPEGs store the inks inverted.
                const uint8_t* q = scratch + x * 4;
                r = uint8_t(q[0] * q[3] / 255);
                g = uint8_t(q[1] * q[3] / 255);
                b = uint8_t(q[2] * q[3] / 255);
            }
            else
            {
                const uint8_t* q = scratch + x * 3;
                r = q[0];
                g = q[1];
                b = q[2];
            }
            if (layout == RowLayout::alphaRgb)
            {
                out[0] = 255;
                out[1] = r;
                out[2] = g;
                out[3] = b;
            }
            else
            {
                out[2] = r;
                out[1] = g;
                out[0] = b;
            }
        }
    }
    // Reading on to the end marker finds scan data that were longer than
    // the decoding used: a sign of corrupt data.
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return true;
}

// readPixels, with the coefficients' memory released whichever way it ends.
bool decodeRows(const uint8_t* data, size_t size, const Header& header, uint8_t* firstRow, size_t lineStride,
                uint8_t* scratch, ErrorManager& errors, RowLayout layout)
{
    CoefficientMemory coefficients;
    const bool ok = readPixels(data, size, header, firstRow, lineStride, scratch, errors, layout, coefficients);
    coefficients.release();
    return ok;
}

juce::String withoutDot(const char* text)
{
    return juce::String(text).trimCharactersAtEnd(". ");
}

juce::String whereDamaged(const ErrorManager& errors, int height)
{
    if (errors.firstDamagedRow >= height)
        return "after the last row";
    return "from row " + juce::String(errors.firstDamagedRow + 1) + " of " + juce::String(height);
}

// How large a decode may be and at what size it comes out.
struct Scaling
{
    // The most pixels the file may claim.
    juce::int64 maxPixels = juce::int64(kMaxDecodedImagePixels);
    // 0: the full size. Otherwise the smallest of libjpeg's scales (1/8 to
    // 8/8) at which the image still covers a square of this side (or keeps
    // its full size along an axis shorter than that).
    int coverSide = 0;
    // The most scans times claimed pixels the file may have; 0: no bound.
    juce::int64 maxScanPixels = 0;
};

int scaleEighthsFor(const Header& header, int coverSide)
{
    if (coverSide <= 0)
        return 8;
    const juce::int64 wantedWidth = std::min(coverSide, header.width);
    const juce::int64 wantedHeight = std::min(coverSide, header.height);
    for (int eighths = 1; eighths < 8; ++eighths)
    {
        Header scaled = header;
        scaled.scaleTo(eighths);
        if (scaled.outputWidth >= wantedWidth && scaled.outputHeight >= wantedHeight)
            return eighths;
    }
    return 8;
}

// The checks and the report that the decoders share: the header is read and
// the size checked before `decode` allocates and fills the pixels.
template <typename Decode>
bool decodeChecked(const uint8_t* data, size_t size, ImageDecodeReport& report, const Scaling& scaling, Decode&& decode)
{
    Header header;
    auto errors = std::make_unique<ErrorManager>();
    if (size == 0 || !readHeader(data, size, header, *errors))
    {
        report.failure = "The JPEG file is damaged (" + withoutDot(errors->message) + ").";
        return false;
    }
    report.failure = imageSizeProblem(header.width, header.height);
    if (report.failure.isNotEmpty())
        return false;
    if (juce::int64(header.width) * header.height > scaling.maxPixels)
    {
        report.failure = "The image claims " + juce::String(header.width) + " x " + juce::String(header.height) +
                         " pixels, more than it can have: the file is damaged.";
        return false;
    }
    header.scaleTo(scaleEighthsFor(header, scaling.coverSide));
    if (scaling.maxScanPixels > 0)
        header.maxScans = int(std::clamp(scaling.maxScanPixels / (juce::int64(header.width) * header.height),
                                         juce::int64(1), juce::int64(65535)));
    std::vector<uint8_t> scratch(size_t(header.outputWidth) * 4);
    if (!decode(header, scratch.data(), *errors))
    {
        if (report.failure.isEmpty())
            report.failure =
                "The JPEG file is damaged (" + withoutDot(errors->message) +
                (errors->damageWarnings > 0 ? ", " + whereDamaged(*errors, header.outputHeight) : juce::String()) +
                ").";
        return false;
    }
    if (errors->damageWarnings > 0)
        report.warning = "The JPEG file is damaged in its last rows (" + withoutDot(errors->firstWarning) + ", " +
                         whereDamaged(*errors, header.outputHeight) + ").";
    return true;
}

// A framework image (rows of B, G, R) of the decoded JPEG; null when there is none.
juce::Image decodeFrameworkImage(const uint8_t* data, size_t size, ImageDecodeReport& report, const Scaling& scaling)
{
    juce::Image image;
    const bool ok =
        decodeChecked(data, size, report, scaling,
                      [&](const Header& header, uint8_t* scratch, ErrorManager& errors)
                      {
                          image = juce::Image(juce::Image::RGB, header.outputWidth, header.outputHeight, false,
                                              juce::SoftwareImageType());
                          juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
                          if (bitmap.data == nullptr)
                          {
                              report.failure = notEnoughMemory;
                              return false;
                          }
                          return decodeRows(data, size, header, bitmap.getLinePointer(0), size_t(bitmap.lineStride),
                                            scratch, errors, RowLayout::frameworkRgb);
                      });
    return ok ? image : juce::Image();
}
} // namespace

juce::Image SafeJpegImageFormat::decodeReporting(juce::InputStream& input, ImageDecodeReport& report)
{
    juce::MemoryBlock block;
    input.readIntoMemoryBlock(block);
    const auto* data = static_cast<const uint8_t*>(block.getData());
    juce::Image image = decodeFrameworkImage(data, block.getSize(), report, Scaling());
    if (image.isValid())
        ImageCodecProperties::readJpegProperties(data, block.getSize(), *image.getProperties());
    return image;
}

juce::Image decodeJpegToCover(const void* data, size_t size, int side, juce::int64 maxClaimedPixels,
                              juce::int64 maxScanPixels, ImageDecodeReport& report)
{
    Scaling scaling;
    scaling.maxPixels = std::min(maxClaimedPixels, juce::int64(kMaxDecodedImagePixels));
    scaling.coverSide = std::max(1, side);
    scaling.maxScanPixels = std::max(juce::int64(1), maxScanPixels);
    return decodeFrameworkImage(static_cast<const uint8_t*>(data), size, report, scaling);
}

SxRef<SxImageRgbaBytes> decodeJpegToImage(const void* bytes, size_t size, ImageDecodeReport& report,
                                          juce::NamedValueSet* properties)
{
    const auto* data = static_cast<const uint8_t*>(bytes);
    SxRef<SxImageRgbaBytes> image;
    const bool ok =
        decodeChecked(data, size, report, Scaling(),
                      [&](const Header& header, uint8_t* scratch, ErrorManager& errors)
                      {
                          image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(header.width, header.height));
                          if (image->pixels == nullptr)
                          {
                              report.failure = notEnoughMemory;
                              return false;
                          }
                          return decodeRows(data, size, header, image->pixels, size_t(header.width) * 4, scratch,
                                            errors, RowLayout::alphaRgb);
                      });
    if (!ok)
        return nullptr;
    if (properties != nullptr)
        ImageCodecProperties::readJpegProperties(data, size, *properties);
    return image;
}

juce::Image SafeJpegImageFormat::decodeImage(juce::InputStream& input)
{
    ImageDecodeReport report;
    return decodeReporting(input, report);
}

bool SafeJpegImageFormat::writeImageToStream(const juce::Image& image, juce::OutputStream& out)
{
    if (!image.isValid())
        return false;
    const SxImageRgbaBytes pixels(image);
    ImageWriteOptions options =
        ImageCodecProperties::writeOptionsFromProperties(*image.getProperties(), ImageFileType::jpeg);
    options.jpegQuality = juce::roundToInt((quality >= 0.0f ? juce::jmin(quality, 1.0f) : 0.85f) * 100.0f);
    return encodeImage(pixels, ImageFileType::jpeg, out, options);
}
