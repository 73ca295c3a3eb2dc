#include "effects/layers/TensorBridge.h"

#include "algorithms/MedianFilters.h"
#include "generators/LocalContrast.h"
#include "generators/Photocopy.h"
#include "imaging/PixelBox.h"
#include "imaging/PixelMemory.h"
#include "imaging/RowBands.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "platform/ProblemLog.h"

#include <CImg.h>

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <new>
#include <system_error>
#include <thread>
#include <cmath>
#include <type_traits>
#include <vector>

using cimg_library::CImg;

namespace
{
// Every resize of the bridge is nearest-neighbour; -100 keeps depth and
// spectrum.
constexpr int nearestNeighbour = 1;
constexpr int keepSize = -100;

// The blurs are CImg's recursive Deriche filter, boundary values repeated.
constexpr unsigned int repeatEdges = 1;
constexpr bool dericheBlur = false;

bool sameSize(const CImg<unsigned char>& image, int32_t width, int32_t height)
{
    return int32_t(image.width()) == width && int32_t(image.height()) == height && image.depth() == 1;
}

bool sameSize(const CImg<float>& image, int32_t width, int32_t height)
{
    return int32_t(image.width()) == width && int32_t(image.height()) == height && image.depth() == 1;
}

uint8_t unitToByte(float value)
{
    const float scaled = value * 255.0f;
    if (!(scaled > 0.0f))
        return 0;
    if (scaled >= 255.0f)
        return 255;
    return uint8_t(scaled);
}

// CImg reports misuse and lack of memory with exceptions; the bridge's
// operations return nothing, so they end without a result instead, and the
// reason goes to the problem log.
template <typename Work> void runGuarded(Work work)
{
    try
    {
        work();
    }
    catch (const std::exception& e)
    {
        logProblem("Smoothing", juce::String("gave up: ") + e.what());
    }
    catch (...)
    {
        logProblem("Smoothing", "gave up on an unknown error");
    }
}

// Three planar channels of an image at another size, each value picked as
// CImg's nearest-neighbour resize picks it (column x * width / newWidth, row
// y * height / newHeight, rounded down): the same bytes as copying the whole
// image and resizing the copy, without the full-size copy. Channel c is the
// byte at offset c + 1 of each pixel of a colour image (red, green, blue), and
// the one byte of a mask.
template <typename Image>
void sampleChannelsToCImgBytes(const Image& source, int32_t newWidth, int32_t newHeight,
                               CImg<unsigned char>& destination)
{
    constexpr size_t bytesPerPixel = std::is_same_v<Image, SxImageRgbaBytes> ? 4 : 1;
    constexpr size_t firstChannel = bytesPerPixel == 4 ? 1 : 0;
    constexpr size_t channelStep = bytesPerPixel == 4 ? 1 : 0;
    destination.assign(unsigned(newWidth), unsigned(newHeight), 1, 3);
    if (source.pixels == nullptr || destination.is_empty())
        return;
    std::vector<size_t> columnOffsets(size_t(newWidth), 0);
    for (int32_t x = 0; x < newWidth; ++x)
        columnOffsets[size_t(x)] =
            size_t(uint64_t(x) * uint64_t(source.width) / uint64_t(newWidth)) * bytesPerPixel + firstChannel;
    const size_t plane = size_t(newWidth) * size_t(newHeight);
    unsigned char* first = destination.data();
    unsigned char* second = first + plane;
    unsigned char* third = second + plane;
    size_t i = 0;
    for (int32_t y = 0; y < newHeight; ++y)
    {
        const uint8_t* row = source.getRow(int32_t(uint64_t(y) * uint64_t(source.height) / uint64_t(newHeight)));
        for (int32_t x = 0; x < newWidth; ++x, ++i)
        {
            const uint8_t* p = row + columnOffsets[size_t(x)];
            first[i] = p[0];
            second[i] = p[channelStep];
            third[i] = p[2 * channelStep];
        }
    }
}

// CImg's Van Vliet recursive Gaussian (order 0, boundary values repeated,
// Triggs' conditions at the far end), with its coefficients and its double
// arithmetic operation for operation, so every value is CImg's bit for bit.
// Each output waits on the three before it, so one line at a time leaves the
// processor idle between steps; lanes of independent lines are stepped
// together instead.
struct RecursiveGaussian
{
    double filter[4] = {};
    double sum = 0.0;
    double m[9] = {};
    double edgeDivisor = 0.0; // 1 - a1 - a2 - a3

    explicit RecursiveGaussian(float sigma)
    {
        const double nsigma = sigma, nnsigma = nsigma < 0.5f ? 0.5f : nsigma;
        const double m0 = 1.16680, m1 = 1.10783, m2 = 1.40586, m1sq = m1 * m1, m2sq = m2 * m2,
                     q = (nnsigma < 3.556 ? -0.2568 + 0.5784 * nnsigma + 0.0561 * nnsigma * nnsigma
                                          : 2.5091 + 0.9804 * (nnsigma - 3.556)),
                     qsq = q * q, scale = (m0 + q) * (m1sq + m2sq + 2 * m1 * q + qsq),
                     b1 = -q * (2 * m0 * m1 + m1sq + m2sq + (2 * m0 + 4 * m1) * q + 3 * qsq) / scale,
                     b2 = qsq * (m0 + 2 * m1 + 3 * q) / scale, b3 = -qsq * q / scale,
                     B = (m0 * (m1sq + m2sq)) / scale;
        filter[0] = B;
        filter[1] = -b1;
        filter[2] = -b2;
        filter[3] = -b3;
        const double sumsq = filter[0], a1 = filter[1], a2 = filter[2], a3 = filter[3],
                     scaleM = 1. / ((1. + a1 - a2 + a3) * (1. - a1 - a2 - a3) * (1. + a2 + (a1 - a3) * a3));
        sum = sumsq * sumsq;
        m[0] = scaleM * (-a3 * a1 + 1. - a3 * a3 - a2);
        m[1] = scaleM * (a3 + a1) * (a2 + a3 * a1);
        m[2] = scaleM * a3 * (a1 + a3 * a2);
        m[3] = scaleM * (a1 + a3 * a2);
        m[4] = -scaleM * (a2 - 1.) * (a2 + a3 * a1);
        m[5] = -scaleM * a3 * (a3 * a1 + a3 * a3 + a2 - 1.);
        m[6] = scaleM * (a3 * a1 + a2 + a1 * a1 - a2 * a2);
        m[7] = scaleM * (a1 * a2 + a3 * a2 * a2 - a1 * a3 * a3 - a3 * a3 * a3 - a3 * a2 + a3);
        m[8] = scaleM * a3 * (a1 + a3 * a2);
        edgeDivisor = 1. - a1 - a2 - a3;
    }

    // Filters `Lanes` lines of n values in place; line l starts at
    // first + l * laneStep and its values lie `step` apart.
    template <int Lanes> void apply(float* first, ptrdiff_t laneStep, int32_t n, ptrdiff_t step) const
    {
        const double f1 = filter[1], f2 = filter[2], f3 = filter[3];
        double v0[Lanes], v1[Lanes], v2[Lanes], v3[Lanes], edge[Lanes];
        float* p = first;
        for (int l = 0; l < Lanes; ++l)
        {
            edge[l] = first[l * laneStep + (n - 1) * step];
            v1[l] = v2[l] = v3[l] = first[l * laneStep] / filter[0];
        }
        for (int32_t i = 0; i < n; ++i, p += step)
            for (int l = 0; l < Lanes; ++l)
            {
                double v = p[l * laneStep];
                v += v1[l] * f1;
                v += v2[l] * f2;
                v += v3[l] * f3;
                p[l * laneStep] = float(v);
                v3[l] = v2[l];
                v2[l] = v1[l];
                v1[l] = v;
            }
        p -= step;
        for (int l = 0; l < Lanes; ++l)
        {
            const double uplus = edge[l] / edgeDivisor, vplus = uplus / edgeDivisor, unp = v1[l] - uplus,
                         unp1 = v2[l] - uplus, unp2 = v3[l] - uplus;
            v0[l] = (m[0] * unp + m[1] * unp1 + m[2] * unp2 + vplus) * sum;
            const double next1 = (m[3] * unp + m[4] * unp1 + m[5] * unp2 + vplus) * sum;
            const double next2 = (m[6] * unp + m[7] * unp1 + m[8] * unp2 + vplus) * sum;
            p[l * laneStep] = float(v0[l]);
            v3[l] = next2;
            v2[l] = next1;
            v1[l] = v0[l];
        }
        p -= step;
        for (int32_t i = 1; i < n; ++i, p -= step)
            for (int l = 0; l < Lanes; ++l)
            {
                double v = p[l * laneStep];
                v *= sum;
                v += v1[l] * f1;
                v += v2[l] * f2;
                v += v3[l] * f3;
                p[l * laneStep] = float(v);
                v3[l] = v2[l];
                v2[l] = v1[l];
                v1[l] = v;
            }
    }

    // Lines [firstLine, endLine) of the image, each starting at
    // data + line * lineStep.
    void applyToLines(float* data, ptrdiff_t lineStep, int32_t firstLine, int32_t endLine, int32_t n,
                      ptrdiff_t step) const
    {
        constexpr int lanes = 8;
        int32_t line = firstLine;
        for (; line + lanes <= endLine; line += lanes)
            apply<lanes>(data + line * lineStep, lineStep, n, step);
        for (; line < endLine; ++line)
            apply<1>(data + line * lineStep, lineStep, n, step);
    }
};

// CImg's Gaussian blur along x and then y, with the lines spread over all
// cores. Each row and each column is filtered on its own, from its own values
// only, so the result is CImg's value for value, whatever the split.
void gaussianBlurOnAllCores(CImg<float>& image, float sigma)
{
    if (image.is_empty() || image.depth() != 1 || !(sigma >= 0.5f))
    {
        image.blur(sigma, repeatEdges, true);
        return;
    }
    const RecursiveGaussian gaussian(sigma);
    const int32_t width = int32_t(image.width());
    const int32_t height = int32_t(image.height());
    const int32_t channels = int32_t(image.spectrum());
    float* data = image.data();
    // The rows of every channel lie one after the other.
    if (width > 1)
        forEachRowBand(height * channels, width, [&](int32_t first, int32_t end)
                       { gaussian.applyToLines(data, width, first, end, width, 1); });
    // Neighbouring columns lie side by side: lanes of them step down together.
    if (height > 1)
        forEachRowBand(width, int64_t(height) * channels,
                       [&](int32_t first, int32_t end)
                       {
                           for (int32_t c = 0; c < channels; ++c)
                               gaussian.applyToLines(data + size_t(c) * size_t(width) * size_t(height), 1, first, end,
                                                     height, width);
                       });
}

// One pixel of a diffusion tensor field from its structure tensor
// [xx xy; xy yy]: CImg's closed-form eigen decomposition of a symmetric 2 x 2
// matrix, in its double arithmetic (l2 >= l1, (vx, vy) the eigenvector of
// l2), then its weighting of the two eigenvectors.
struct WeightedTensor
{
    float xx, xy, yy;
};

WeightedTensor weightedTensor(float xx, float xy, float yy, float power1, float power2)
{
    const double a = xx, b = xy, c = xy, d = yy, e = a + d, f = std::sqrt(std::max(e * e - 4 * (a * d - b * c), 0.0)),
                 el1 = 0.5 * (e - f), el2 = 0.5 * (e + f), n = std::sqrt((el2 - a) * (el2 - a) + b * b);
    float vx = 1.0f, vy = 0.0f;
    if (n > 0)
    {
        vx = float(b / n);
        vy = float((el2 - a) / n);
    }
    const float _l1 = float(el1), _l2 = float(el2), l1 = _l1 > 0 ? _l1 : 0, l2 = _l2 > 0 ? _l2 : 0, ux = -vy, uy = vx,
                trace = 1 + l1 + l2, n1 = diffusionTensorWeight(trace, power1),
                n2 = diffusionTensorWeight(trace, power2);
    return {n1 * ux * ux + n2 * vx * vx, n1 * ux * uy + n2 * vx * vy, n1 * uy * uy + n2 * vy * vy};
}

// CImg's diffusion_tensors (sharpness, anisotropy, alpha, sigma, no square
// root) on a 2D image, the blurs, the structure tensors and the eigen
// decompositions spread over all cores. The arithmetic is CImg's, step for
// step (its blurs, its central differences on rows with their neighbours,
// its 2 x 2 eigen decomposition), so the field is the same bit for bit; only
// the global normalisation runs on one core.
void diffusionTensorsOnAllCores(CImg<float>& image, float sharpness, float anisotropy, float alpha, float sigma)
{
    if (image.is_empty() || image.depth() != 1)
    {
        image.diffusion_tensors(sharpness, anisotropy, alpha, sigma, false);
        return;
    }
    const float nsharpness = std::max(sharpness, 1e-5f);
    const float power1 = nsharpness;
    const float power2 = power1 / (1e-7f + 1 - anisotropy);
    const int32_t width = int32_t(image.width());
    const int32_t height = int32_t(image.height());

    // blur(alpha): CImg's isotropic blur is Gaussian for a sigma of at least
    // 0.5; below that, or negative, it goes through CImg itself.
    if (alpha >= 0.5f)
        gaussianBlurOnAllCores(image, alpha);
    else
        image.blur(alpha, repeatEdges, true);
    image.normalize(0.0f, 255.0f);

    // Structure tensors of each band from the band with one row of its
    // neighbours above and below: the differences of the band's own rows are
    // then those of the whole image.
    CImg<float> tensors(unsigned(width), unsigned(height), 1, 3);
    forEachRowBand(height, int64_t(width) * image.spectrum(),
                   [&](int32_t first, int32_t end)
                   {
                       const int32_t top = std::max(first - 1, 0);
                       const int32_t bottom = std::min(end, height - 1);
                       const CImg<float> band = image.get_rows(top, bottom).get_structure_tensors();
                       for (int32_t c = 0; c < 3; ++c)
                           for (int32_t y = first; y < end; ++y)
                               std::copy_n(band.data(0, unsigned(y - top), 0, unsigned(c)), width,
                                           tensors.data(0, unsigned(y), 0, unsigned(c)));
                   });
    if (sigma >= 0.5f)
        gaussianBlurOnAllCores(tensors, sigma);
    else
        tensors.blur(sigma, repeatEdges, true);

    // Per pixel: the eigen decomposition of [Txx Txy; Txy Tyy] and the
    // weighting of its eigenvectors, as CImg writes them.
    forEachRowBand(height, int64_t(width) * 3,
                   [&](int32_t first, int32_t end)
                   {
                       for (int32_t y = first; y < end; ++y)
                       {
                           float* ptrd0 = tensors.data(0, unsigned(y), 0, 0);
                           float* ptrd1 = tensors.data(0, unsigned(y), 0, 1);
                           float* ptrd2 = tensors.data(0, unsigned(y), 0, 2);
                           for (int32_t x = 0; x < width; ++x)
                           {
                               const WeightedTensor t = weightedTensor(ptrd0[x], ptrd1[x], ptrd2[x], power1, power2);
                               ptrd0[x] = t.xx;
                               ptrd1[x] = t.xy;
                               ptrd2[x] = t.yy;
                           }
                       }
                   });
    tensors.move_to(image);
}

// Steps 3 to 6 of the effects' tensor field, from the colour channels already
// at the size the field is computed at; width and height are the image's own.
CImg<float> tensorsFromColourChannels(const CImg<unsigned char>& channels, int32_t width, int32_t height, float a,
                                      float b, bool resizeBack)
{
    CImg<float> field(channels);
    diffusionTensorsOnAllCores(field, 0.0f, 1.0f, b, a + 1.0f);
    field *= tensorScaleOf(width, height);
    if (resizeBack && (int32_t(field.width()) != width || int32_t(field.height()) != height))
        field.resize(width, height, keepSize, keepSize, nearestNeighbour);
    return field;
}

// The field of an image's colour (or a mask's byte in all three channels) at
// the working size, or at the image's own size with fullSize.
template <typename Image>
CImg<float> tensorsOfImage(const Image& image, float a, float b, bool resizeBack, bool fullSize)
{
    int32_t workingWidth = image.width;
    int32_t workingHeight = image.height;
    if (!fullSize)
        tensorWorkingSize(image.width, image.height, workingWidth, workingHeight);
    CImg<unsigned char> channels;
    sampleChannelsToCImgBytes(image, workingWidth, workingHeight, channels);
    return tensorsFromColourChannels(channels, image.width, image.height, a, b, resizeBack);
}

// Float planes of scratch memory from the pixel allocator: large ones are
// mapped with huge pages and kept for the next render, where fresh pages
// would cost more than the work done on them.
class ScratchFloats
{
public:
    explicit ScratchFloats(size_t count)
        : bytes(allocatePixelMemory(count * sizeof(float))), values(reinterpret_cast<float*>(bytes))
    {
        if (bytes == nullptr)
            throw std::bad_alloc();
    }
    ~ScratchFloats() { releasePixelMemory(bytes); }
    ScratchFloats(const ScratchFloats&) = delete;
    ScratchFloats& operator=(const ScratchFloats&) = delete;
    float* data() const { return values; }

private:
    uint8_t* bytes;
    float* values;
};

// The values of a new field, their pages allowed to be huge ones: a fresh
// field of the working size is about 8 MB, some 2000 small pages to fault in.
void prepareFieldValues(std::vector<float>& values, size_t count)
{
    values.clear();
    values.reserve(count);
    constexpr uintptr_t hugePage = uintptr_t(2) << 20;
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(values.data()) + hugePage - 1) & ~(hugePage - 1);
    const uintptr_t end = reinterpret_cast<uintptr_t>(values.data() + count) & ~(hugePage - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
    values.resize(count);
}

// The colours a field is computed from, picked at its size into scratch
// planes, and the field's parameters.
struct TensorSamples
{
    TensorSamples(int32_t w, int32_t h, float a, float b, float s)
        : width(w), height(h), tensorSigma(a + 1.0f), blurSigma(b), scale(s), planes(size_t(w) * size_t(h) * 3)
    {
    }
    int32_t width, height;
    float tensorSigma, blurSigma, scale;
    ScratchFloats planes;
};

// Whether diffusionTensorField takes the field's parameters: CImg's blurs are
// its Gaussian ones only for sigmas of 0.5 and more.
bool bandedFieldTakes(float a, float b)
{
    return b >= 0.5f && a + 1.0f >= 0.5f;
}

// Each value picked as CImg's nearest-neighbour resize picks it, as float.
template <typename Image> void sampleForTensors(const Image& source, TensorSamples& samples)
{
    constexpr size_t bytesPerPixel = std::is_same_v<Image, SxImageRgbaBytes> ? 4 : 1;
    constexpr size_t firstChannel = bytesPerPixel == 4 ? 1 : 0;
    constexpr size_t channelStep = bytesPerPixel == 4 ? 1 : 0;
    const int32_t width = samples.width, height = samples.height;
    const size_t plane = size_t(width) * size_t(height);
    float* const data = samples.planes.data();
    std::vector<size_t> columnOffsets(size_t(width), 0);
    for (int32_t x = 0; x < width; ++x)
        columnOffsets[size_t(x)] =
            size_t(uint64_t(x) * uint64_t(source.width) / uint64_t(width)) * bytesPerPixel + firstChannel;
    forEachRowBand(height, int64_t(width) * 3,
                   [&](int32_t first, int32_t end)
                   {
                       for (int32_t y = first; y < end; ++y)
                       {
                           const uint8_t* row =
                               source.getRow(int32_t(uint64_t(y) * uint64_t(source.height) / uint64_t(height)));
                           float* out = data + size_t(y) * size_t(width);
                           for (int32_t x = 0; x < width; ++x)
                           {
                               const uint8_t* p = row + columnOffsets[size_t(x)];
                               out[x] = p[0];
                               out[plane + size_t(x)] = p[channelStep];
                               out[2 * plane + size_t(x)] = p[2 * channelStep];
                           }
                       }
                   });
}

// The effects' field (CImg's get_diffusion_tensors with sharpness 0 and
// anisotropy 1, times the image's scale) from the picked colours, in passes
// over bands on all cores, with CImg's arithmetic throughout, so the field is
// CImg's bit for bit:
//   1. rows: blur along x;
//   2. columns: blur along y, and find the least and greatest value;
//   3. rows: normalise to 0..255;
//   4. rows: central differences into structure tensors, blur along x;
//   5. columns: blur along y, then per pixel CImg's 2 x 2 eigen
//      decomposition and weighting, scaled.
// Only for parameters that bandedFieldTakes.
void diffusionTensorField(TensorSamples& samples, TensorField& field)
{
    const int32_t width = samples.width, height = samples.height;
    const float scale = samples.scale;
    const size_t plane = size_t(width) * size_t(height);
    float* const data = samples.planes.data();
    const RecursiveGaussian preBlur(samples.blurSigma);
    const RecursiveGaussian tensorBlur(samples.tensorSigma);

    // 1.
    if (width > 1)
        forEachRowBand(height, int64_t(width) * 3,
                       [&](int32_t first, int32_t end)
                       {
                           for (size_t c = 0; c < 3; ++c)
                               preBlur.applyToLines(data + c * plane, width, first, end, width, 1);
                       });

    // 2.
    const int32_t bands = std::max(1, int32_t(std::thread::hardware_concurrency()));
    std::vector<float> least(size_t(bands), std::numeric_limits<float>::max());
    std::vector<float> greatest(size_t(bands), std::numeric_limits<float>::lowest());
    std::atomic<int32_t> nextBand{0};
    forEachRowBand(
        width, int64_t(height) * 3,
        [&](int32_t first, int32_t end)
        {
            if (height > 1)
                for (size_t c = 0; c < 3; ++c)
                    preBlur.applyToLines(data + c * plane, 1, first, end, height, width);
            float m = std::numeric_limits<float>::max(), M = std::numeric_limits<float>::lowest();
            for (size_t c = 0; c < 3; ++c)
                for (int32_t y = 0; y < height; ++y)
                {
                    const float* v = data + c * plane + size_t(y) * size_t(width);
                    for (int32_t x = first; x < end; ++x)
                    {
                        m = std::min(m, v[x]);
                        M = std::max(M, v[x]);
                    }
                }
            const int32_t slot = nextBand.fetch_add(1);
            least[size_t(slot)] = m;
            greatest[size_t(slot)] = M;
        },
        bands);
    const float m = *std::min_element(least.begin(), least.end());
    const float M = *std::max_element(greatest.begin(), greatest.end());

    // 3. CImg's normalize(0, 255), in its float arithmetic.
    const float lowest = 0.0f, highest = 255.0f;
    if (m == M)
        std::fill_n(data, plane * 3, lowest);
    else if (m != lowest || M != highest)
        forEachRowBand(height, int64_t(width) * 3,
                       [&](int32_t first, int32_t end)
                       {
                           for (size_t c = 0; c < 3; ++c)
                           {
                               float* v = data + c * plane + size_t(first) * size_t(width);
                               const size_t count = size_t(end - first) * size_t(width);
                               for (size_t i = 0; i < count; ++i)
                                   v[i] = (float)((v[i] - m) / (M - m) * (highest - lowest) + lowest);
                           }
                       });

    // 4. The differences with the neighbours repeated at the borders, summed
    // over the channels in their order, as CImg's get_structure_tensors.
    const ScratchFloats tensorPlanes(plane * 3);
    float* const tensors = tensorPlanes.data();
    forEachRowBand(height, int64_t(width) * 6,
                   [&](int32_t first, int32_t end)
                   {
                       for (int32_t y = first; y < end; ++y)
                       {
                           const size_t row = size_t(y) * size_t(width);
                           const size_t up = size_t(std::max(y - 1, 0)) * size_t(width);
                           const size_t down = size_t(std::min(y + 1, height - 1)) * size_t(width);
                           float* txx = tensors + row;
                           float* txy = txx + plane;
                           float* tyy = txy + plane;
                           std::fill_n(txx, width, 0.0f);
                           std::fill_n(txy, width, 0.0f);
                           std::fill_n(tyy, width, 0.0f);
                           for (size_t c = 0; c < 3; ++c)
                           {
                               const float* channel = data + c * plane;
                               for (int32_t x = 0; x < width; ++x)
                               {
                                   const int32_t left = std::max(x - 1, 0), right = std::min(x + 1, width - 1);
                                   const float ix = (channel[row + size_t(right)] - channel[row + size_t(left)]) / 2,
                                               iy = (channel[down + size_t(x)] - channel[up + size_t(x)]) / 2;
                                   txx[x] += ix * ix;
                                   txy[x] += ix * iy;
                                   tyy[x] += iy * iy;
                               }
                           }
                       }
                       if (width > 1)
                           for (size_t c = 0; c < 3; ++c)
                               tensorBlur.applyToLines(tensors + c * plane, width, first, end, width, 1);
                   });

    // 5.
    const float power1 = 1e-5f;
    const float power2 = power1 / (1e-7f + 1 - 1.0f);
    field.width = width;
    field.height = height;
    prepareFieldValues(field.values, plane * 3);
    float* const out = field.values.data();
    forEachRowBand(
        width, int64_t(height) * 6,
        [&](int32_t first, int32_t end)
        {
            if (height > 1)
                for (size_t c = 0; c < 3; ++c)
                    tensorBlur.applyToLines(tensors + c * plane, 1, first, end, height, width);
            for (int32_t y = 0; y < height; ++y)
            {
                const size_t row = size_t(y) * size_t(width);
                for (int32_t x = first; x < end; ++x)
                {
                    const size_t i = row + size_t(x);
                    const WeightedTensor t =
                        weightedTensor(tensors[i], tensors[plane + i], tensors[2 * plane + i], power1, power2);
                    out[i] = t.xx * scale;
                    out[plane + i] = t.xy * scale;
                    out[2 * plane + i] = t.yy * scale;
                }
            }
        },
        bands);
}

// The field of an image (or mask) as computeDiffusionTensorsRgba describes it.
template <typename Image>
TensorField tensorFieldOfImage(const Image& image, float a, float b, bool resizeBack, bool fullSize)
{
    int32_t workingWidth = image.width;
    int32_t workingHeight = image.height;
    if (!fullSize)
        tensorWorkingSize(image.width, image.height, workingWidth, workingHeight);
    const bool resized = workingWidth != image.width || workingHeight != image.height;
    TensorField field;
    if (bandedFieldTakes(a, b) && !(resizeBack && resized))
    {
        TensorSamples samples(workingWidth, workingHeight, a, b, tensorScaleOf(image.width, image.height));
        sampleForTensors(image, samples);
        diffusionTensorField(samples, field);
    }
    else
        field = tensorFieldFromCImg(tensorsOfImage(image, a, b, resizeBack, fullSize));
    return field;
}

// Tensors of a one-channel image at the working size, scaled and resized back
// when the working size is smaller; at full size and unscaled otherwise.
CImg<float> structureTensorsOfMask(const CImg<unsigned char>& image, float a)
{
    const int32_t width = int32_t(image.width());
    const int32_t height = int32_t(image.height());
    int32_t workingWidth = 0;
    int32_t workingHeight = 0;
    tensorWorkingSize(width, height, workingWidth, workingHeight);
    if (workingWidth < width)
    {
        CImg<float> field = image.get_resize(workingWidth, workingHeight, keepSize, keepSize, nearestNeighbour)
                                .get_diffusion_tensors(0.0f, 1.0f, 0.0f, a + 1.0f, false);
        field *= tensorScaleOf(width, height);
        field.resize(width, height, keepSize, keepSize, nearestNeighbour);
        return field;
    }
    return image.get_diffusion_tensors(0.0f, 1.0f, 0.0f, a + 1.0f, false);
}

void blurAndSharpen(CImg<unsigned char>& image, float s)
{
    const float sigma = 0.3f * s;
    image.blur(sigma, sigma, sigma, repeatEdges, dericheBlur);
    image.sharpen(4000.0f, false, 1.0f, 0.0f, 0.0f);
}
} // namespace

float diffusionTensorWeight(float trace, float power)
{
    // (1 + l1 + l2)^-power underflows to 0 (below half the least float) for
    // traces of 4 and more once the power is 80 or more: 4^-80 = 2^-160.
    if (trace >= 4.0f && power >= 80.0f)
        return 0.0f;
    return (float)std::pow(trace, -power);
}

// ---- Copies ----------------------------------------------------------------------------

void copyAlphaToCImgBytes(const SxImageAlphaByte& source, CImg<unsigned char>& destination)
{
    destination.assign(unsigned(source.width), unsigned(source.height), 1, 1);
    if (source.pixels != nullptr && !destination.is_empty())
        std::copy(source.pixels, source.pixels + source.byteCount(), destination.data());
}

void copyCImgBytesToAlpha(const CImg<unsigned char>& source, SxImageAlphaByte& destination)
{
    if (!sameSize(source, destination.width, destination.height) || source.spectrum() < 1 ||
        destination.pixels == nullptr)
        return;
    std::copy(source.data(), source.data() + destination.byteCount(), destination.pixels);
}

void copyAlphaToCImgFloat(const SxImageAlphaByte& source, CImg<float>& destination)
{
    destination.assign(unsigned(source.width), unsigned(source.height), 1, 1);
    if (source.pixels == nullptr || destination.is_empty())
        return;
    float* out = destination.data();
    for (size_t i = 0; i < source.byteCount(); ++i)
        out[i] = float(source.pixels[i]) / 255.0f;
}

void copyCImgFloatToAlpha(const CImg<float>& source, SxImageAlphaByte& destination)
{
    if (!sameSize(source, destination.width, destination.height) || source.spectrum() < 1 ||
        destination.pixels == nullptr)
        return;
    const float* in = source.data();
    for (size_t i = 0; i < destination.byteCount(); ++i)
        destination.pixels[i] = unitToByte(in[i]);
}

void copyRgbaToCImgBytes(const SxImageRgbaBytes& source, CImg<unsigned char>& destination)
{
    destination.assign(unsigned(source.width), unsigned(source.height), 1, 3);
    if (source.pixels == nullptr || destination.is_empty())
        return;
    const size_t plane = size_t(source.width) * size_t(source.height);
    unsigned char* red = destination.data();
    unsigned char* green = red + plane;
    unsigned char* blue = green + plane;
    const uint8_t* p = source.pixels;
    for (size_t i = 0; i < plane; ++i, p += 4)
    {
        red[i] = p[1];
        green[i] = p[2];
        blue[i] = p[3];
    }
}

void copyCImgBytesToRgba(const CImg<unsigned char>& source, SxImageRgbaBytes& destination)
{
    if (!sameSize(source, destination.width, destination.height) || source.spectrum() < 3 ||
        destination.pixels == nullptr)
        return;
    const size_t plane = size_t(destination.width) * size_t(destination.height);
    const unsigned char* red = source.data();
    const unsigned char* green = red + plane;
    const unsigned char* blue = green + plane;
    uint8_t* p = destination.pixels;
    for (size_t i = 0; i < plane; ++i, p += 4)
    {
        p[1] = red[i];
        p[2] = green[i];
        p[3] = blue[i];
    }
}

void copyCImgFloatToRgba(const CImg<float>& source, SxImageRgbaBytes& destination)
{
    if (!sameSize(source, destination.width, destination.height) || source.spectrum() < 3 ||
        destination.pixels == nullptr)
        return;
    const size_t plane = size_t(destination.width) * size_t(destination.height);
    const float* red = source.data();
    const float* green = red + plane;
    const float* blue = green + plane;
    uint8_t* p = destination.pixels;
    for (size_t i = 0; i < plane; ++i, p += 4)
    {
        p[0] = 255;
        p[1] = unitToByte(red[i]);
        p[2] = unitToByte(green[i]);
        p[3] = unitToByte(blue[i]);
    }
}

void copyRgbaToCImgFloat(const SxImageRgbaBytes& source, CImg<float>& destination)
{
    destination.assign(unsigned(source.width), unsigned(source.height), 1, 3);
    if (source.pixels == nullptr || destination.is_empty())
        return;
    const size_t plane = size_t(source.width) * size_t(source.height);
    const uint8_t* p = source.pixels;
    for (size_t i = 0; i < plane; ++i, p += 4)
        for (size_t c = 0; c < 3; ++c)
            destination.data()[c * plane + i] = float(p[1 + c]) / 255.0f;
}

void copyCImgFloatToRgbaKeepAlpha(const CImg<float>& source, SxImageRgbaBytes& destination)
{
    if (!sameSize(source, destination.width, destination.height) || source.spectrum() < 3 ||
        destination.pixels == nullptr)
        return;
    const size_t plane = size_t(destination.width) * size_t(destination.height);
    uint8_t* p = destination.pixels;
    for (size_t i = 0; i < plane; ++i, p += 4)
        for (size_t c = 0; c < 3; ++c)
            p[1 + c] = unitToByte(source.data()[c * plane + i]);
}

// ---- Wrappers ------------------------------------------------------------------------------

void cimgBlurRgba(SxImageRgbaBytes& image, float sigma)
{
    runGuarded(
        [&]
        {
            CImg<unsigned char> channels;
            copyRgbaToCImgBytes(image, channels);
            if (channels.is_empty())
                return;
            const float longest = float(std::max({channels.width(), channels.height(), channels.depth()}));
            const float s = sigma >= 0.0f ? sigma : longest * sigma / -100.0f;
            channels.blur(s, s, s, repeatEdges, dericheBlur);
            copyCImgBytesToRgba(channels, image);
        });
}

void cimgQuantizeRgba(SxImageRgbaBytes& image, uint32_t levels)
{
    if (levels == 0)
        return;
    runGuarded(
        [&]
        {
            CImg<unsigned char> channels;
            copyRgbaToCImgBytes(image, channels);
            if (channels.is_empty())
                return;
            channels.quantize(levels, true);
            copyCImgBytesToRgba(channels, image);
        });
}

// ---- Tensor fields ---------------------------------------------------------------------------

TensorField computeDiffusionTensorsRgba(const SxImageRgbaBytes& image, float a, float b, bool resizeBack, bool fullSize)
{
    TensorField result;
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return result;
    runGuarded([&] { result = tensorFieldOfImage(image, a, b, resizeBack, fullSize); });
    return result;
}

TensorField computeDiffusionTensorsMask(const SxImageAlphaByte& mask, float a, float b, bool resizeBack, bool fullSize)
{
    TensorField result;
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return result;
    runGuarded([&] { result = tensorFieldOfImage(mask, a, b, resizeBack, fullSize); });
    return result;
}

struct DiffusionTensorTask::Work
{
    std::unique_ptr<TensorSamples> samples;
    TensorField field;
};

DiffusionTensorTask::DiffusionTensorTask(const SxImageRgbaBytes& image, float a, float b) : work(std::make_unique<Work>())
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    if (!bandedFieldTakes(a, b))
    {
        work->field = computeDiffusionTensorsRgba(image, a, b, false, false);
        return;
    }
    runGuarded(
        [&]
        {
            int32_t workingWidth = 0;
            int32_t workingHeight = 0;
            tensorWorkingSize(image.width, image.height, workingWidth, workingHeight);
            work->samples = std::make_unique<TensorSamples>(workingWidth, workingHeight, a, b,
                                                            tensorScaleOf(image.width, image.height));
            sampleForTensors(image, *work->samples);
        });
    if (work->samples == nullptr)
        return;
    Work* const w = work.get();
    auto compute = [w]
    {
        runGuarded([w] { diffusionTensorField(*w->samples, w->field); });
        w->samples.reset();
    };
    try
    {
        worker = std::thread(compute);
    }
    catch (const std::system_error&)
    {
        compute();
    }
}

DiffusionTensorTask::~DiffusionTensorTask()
{
    if (worker.joinable())
        worker.join();
}

TensorField DiffusionTensorTask::take()
{
    if (worker.joinable())
        worker.join();
    return std::move(work->field);
}

TensorField computeMaskDiffusionTensors(const SxImageAlphaByte& mask)
{
    TensorField result;
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return result;
    runGuarded(
        [&]
        {
            int32_t workingWidth = 0;
            int32_t workingHeight = 0;
            tensorWorkingSize(mask.width, mask.height, workingWidth, workingHeight, 700.0f);
            CImg<float> field(unsigned(mask.width), unsigned(mask.height), 1, 1);
            std::copy(mask.pixels, mask.pixels + mask.byteCount(), field.data());
            field.resize(workingWidth, workingHeight, keepSize, keepSize, nearestNeighbour);
            field.diffusion_tensors(0.0f, 1.0f, 1.1f, 1.1f, false);
            field *= float(mask.width) / float(workingWidth);
            field.resize(mask.width, mask.height, keepSize, keepSize, nearestNeighbour);
            result = tensorFieldFromCImg(field);
        });
    return result;
}

// ---- Anisotropic smoothing ---------------------------------------------------------------

void smoothAnisotropicInPlace(SxImageRgbaBytes& image, float a, float b, int32_t passes)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    runGuarded(
        [&]
        {
            const CImg<float> field = tensorsOfImage(image, a, b, true, false);
            CImg<unsigned char> channels;
            copyRgbaToCImgBytes(image, channels);
            for (int32_t pass = 0; pass < std::max(passes, 1); ++pass)
                channels.blur_anisotropic(field, 60.0f, 0.8f, 30.0f, 1.1f, 0, true);
            copyCImgBytesToRgba(channels, image);
        });
}

void smoothAnisotropicInPlace(SxImageAlphaByte& mask, float a, float b, int32_t passes)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    runGuarded(
        [&]
        {
            const CImg<float> field = tensorsOfImage(mask, a, b, true, false);
            CImg<unsigned char> image;
            copyAlphaToCImgBytes(mask, image);
            image.blur_anisotropic(field, 30.0f, 1.1f, 75.0f, 1.1f, 0, true);
            for (int32_t pass = 1; pass < passes; ++pass)
                image.blur_anisotropic(field, 30.0f, 2.0f, 135.0f, 0.65f, 0, true);
            copyCImgBytesToAlpha(image, mask);
        });
}

void smoothAnisotropic(SxImageAlphaByte& mask, float a, float b, bool preFilter, int32_t kind, int32_t passes)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    const float s = tensorScaleOf(mask.width, mask.height);
    if (preFilter)
    {
        medianFilterAlpha(mask, mask, int32_t(s));
        photocopyAlpha(mask, mask, s * b, 1.0f, 0.2f);
    }
    runGuarded(
        [&]
        {
            CImg<unsigned char> image;
            copyAlphaToCImgBytes(mask, image);
            CImg<float> field = structureTensorsOfMask(image, a);

            float angularStep = 130.0f;
            float precision = 0.65f;
            if (kind == 2)
            {
                angularStep = 70.0f;
                precision = 1.1f;
            }
            else if (kind == 1)
            {
                angularStep = 95.0f;
                precision = 1.1f;
            }

            image.blur_anisotropic(field, 30.0f, 2.0f, angularStep, precision, 0, true);
            for (int32_t pass = 1; pass < passes; ++pass)
            {
                field = image.get_diffusion_tensors(0.0f, 1.0f, 0.0f, a + 1.0f, false);
                image.blur_anisotropic(field, 30.0f, 2.0f, angularStep, precision, 0, true);
            }
            copyCImgBytesToAlpha(image, mask);
        });
}

void smoothAlongStructure(SxImageAlphaByte& mask, float a, float /*ignored*/, bool equalize)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    const float s = tensorScaleOf(mask.width, mask.height);
    medianFilterAlpha(mask, mask, int32_t((s + 1.0f) * 0.5f));
    runGuarded(
        [&]
        {
            CImg<unsigned char> image;
            copyAlphaToCImgBytes(mask, image);
            blurAndSharpen(image, s);

            int32_t workingWidth = 0;
            int32_t workingHeight = 0;
            tensorWorkingSize(mask.width, mask.height, workingWidth, workingHeight);
            image.resize(workingWidth, workingHeight, keepSize, keepSize, nearestNeighbour);
            CImg<float> field = image.get_diffusion_tensors(0.0f, 1.0f, 0.0f, a + 1.0f, false);
            field *= s;
            field.resize(mask.width, mask.height, keepSize, keepSize, nearestNeighbour);

            copyAlphaToCImgBytes(mask, image);
            blurAndSharpen(image, s);
            image.blur_anisotropic(field, 30.0f, 0.8f, 30.0f, 1.1f, 0, true);
            if (equalize)
            {
                image.equalize(256);
                image.normalize(0, 255);
            }
            copyCImgBytesToAlpha(image, mask);
        });
}

// ---- Further CImg filters -----------------------------------------------------------------

namespace
{
void dericheBoth(CImg<float>& image, float sigma)
{
    image.deriche(sigma, 0, 'x', true);
    image.deriche(sigma, 0, 'y', true);
}

// sqrt(gx^2 + gy^2) per value, then the power and the stretch.
void magnitudeAfterBlur(CImg<float>& image, float power, bool normalise)
{
    const CImg<float> gx = image.get_gradient("x", 3)[0];
    const CImg<float> gy = image.get_gradient("y", 3)[0];
    cimg_foroff(image, i) image[i] = std::sqrt(gx[i] * gx[i] + gy[i] * gy[i]);
    if (power != 1.0f)
        image.pow(power);
    // A flat result stays flat: stretching would blow its rounding noise up
    // to the whole range.
    if (normalise && image.max() - image.min() > 1.0e-4f)
        image.normalize(0.0f, 1.0f);
}

// 1 where the gradient is below the threshold and strictly below its four
// neighbours (taken around the position held one pixel inside the image).
CImg<float> watershedSeeds(const CImg<float>& gradient, float threshold)
{
    const int32_t w = int32_t(gradient.width()), h = int32_t(gradient.height());
    CImg<float> seeds(unsigned(w), unsigned(h), 1, 1, 0.0f);
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x)
        {
            const float g = gradient(x, y);
            const int32_t cx = std::clamp(x, 1, std::max(w - 2, 1)), cy = std::clamp(y, 1, std::max(h - 2, 1));
            auto at = [&](int32_t xx, int32_t yy)
            { return gradient(std::clamp(xx, 0, w - 1), std::clamp(yy, 0, h - 1)); };
            if (g < threshold && g < at(cx - 1, cy) && g < at(cx + 1, cy) && g < at(cx, cy - 1) && g < at(cx, cy + 1))
                seeds(x, y) = 1.0f;
        }
    return seeds;
}

CImg<float> greyGradient(const SxImageAlphaByte& grey, float sigma)
{
    CImg<float> gradient;
    copyAlphaToCImgFloat(grey, gradient);
    gradientMagnitudeInPlace(gradient, sigma, 1.0f, false);
    return gradient;
}
} // namespace

void gradientMagnitudeInPlace(CImg<float>& image, float sigma, float power, bool normalise)
{
    if (image.is_empty())
        return;
    runGuarded(
        [&]
        {
            if (sigma > 0.0f)
                image.blur(sigma, sigma, 0.0f, repeatEdges, dericheBlur);
            magnitudeAfterBlur(image, power, normalise);
        });
}

void gradientMagnitude(SxImageRgbaBytes& image, float sigma, float power, bool normalise)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    runGuarded(
        [&]
        {
            CImg<float> channels;
            copyRgbaToCImgFloat(image, channels);
            if (sigma > 0.0f)
                dericheBoth(channels, sigma);
            magnitudeAfterBlur(channels, power, normalise);
            const size_t plane = size_t(image.width) * size_t(image.height);
            uint8_t* p = image.pixels;
            for (size_t i = 0; i < plane; ++i, p += 4)
            {
                const float g = (channels[i] + channels[plane + i] + channels[2 * plane + i]) * 85.0f;
                p[1] = p[2] = p[3] = g >= 255.0f ? 255 : (g > 0.0f ? uint8_t(g) : 0);
            }
        });
}

void gradientMagnitude(SxImageAlphaByte& mask, float sigma, float power, bool normalise)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    runGuarded(
        [&]
        {
            CImg<float> values;
            copyAlphaToCImgFloat(mask, values);
            if (sigma > 0.0f)
                dericheBoth(values, sigma);
            magnitudeAfterBlur(values, power, normalise);
            copyCImgFloatToAlpha(values, mask);
        });
}

void flattenMaskByWatershed(SxImageAlphaByte& mask, float threshold, float sigma)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    runGuarded(
        [&]
        {
            const CImg<float> gradient = greyGradient(mask, sigma);
            CImg<float> labels;
            copyAlphaToCImgFloat(mask, labels);
            if (sigma != 0.0f)
                dericheBoth(labels, sigma);
            labels.mul(watershedSeeds(gradient, threshold / 255.0f));
            labels.watershed(gradient * -1.0f, true);
            copyCImgFloatToAlpha(labels, mask);
        });
}

void flattenByWatershed(SxImageRgbaBytes& image, float threshold, float sigma, int32_t /*ignored*/)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    runGuarded(
        [&]
        {
            SxImageAlphaByte grey(image.width, image.height);
            grey.setGreyFrom(image);
            const CImg<float> gradient = greyGradient(grey, sigma);
            CImg<unsigned char> labels;
            copyRgbaToCImgBytes(image, labels);
            if (sigma != 0.0f)
            {
                CImg<float> blurred(labels);
                dericheBoth(blurred, sigma);
                labels = blurred;
            }
            const CImg<float> seeds = watershedSeeds(gradient, threshold);
            const size_t plane = seeds.size();
            for (int c = 0; c < 3; ++c)
                for (size_t i = 0; i < plane; ++i)
                    labels[size_t(c) * plane + i] = seeds[i] != 0.0f ? labels[size_t(c) * plane + i] : 0;
            labels.watershed(gradient * -1.0f, true);
            copyCImgBytesToRgba(labels, image);
        });
}

void flattenByWatershedDefault(SxImageRgbaBytes& image, float blur)
{
    flattenByWatershed(image, 10.0f, blur, 1);
}

void cimgBilateralRgba(SxImageRgbaBytes& image, float spatialSigma, float rangeSigma, float gridPercent, int32_t passes)
{
    if (image.pixels == nullptr || image.width <= 0 || image.height <= 0 || passes <= 0)
        return;
    runGuarded(
        [&]
        {
            CImg<unsigned char> channels;
            copyRgbaToCImgBytes(image, channels);
            const float longest = float(std::max({channels.width(), channels.height(), channels.depth()}));
            const float sigma = spatialSigma >= 0.0f ? spatialSigma : longest * spatialSigma / -100.0f;
            const float cell = std::max(longest * std::abs(gridPercent) / 100.0f, 1.0f);
            // Filtered in floats and rounded once: on bytes every pass truncates,
            // and even a flat image would darken.
            CImg<float> values(channels);
            for (int32_t pass = 0; pass < passes; ++pass)
            {
                const CImg<float> guide(values);
                values.blur_bilateral(guide, sigma, sigma, sigma, rangeSigma, cell, cell, cell, 256.0f / 32.0f);
            }
            channels = values.round().cut(0.0f, 255.0f);
            copyCImgBytesToRgba(channels, image);
        });
}

void resizeWithCImg(SxImageRgbaBytes& image, int32_t width, int32_t height)
{
    if (width <= 0 || height <= 0 || image.pixels == nullptr || image.width <= 0 || image.height <= 0)
        return;
    runGuarded(
        [&]
        {
            const size_t plane = size_t(image.width) * size_t(image.height);
            CImg<float> channels(unsigned(image.width), unsigned(image.height), 1, 4);
            const uint8_t* p = image.pixels;
            for (size_t i = 0; i < plane; ++i, p += 4)
            {
                channels[i] = p[1];
                channels[plane + i] = p[2];
                channels[2 * plane + i] = p[3];
                channels[3 * plane + i] = p[0];
            }
            channels.resize(width, height, 1, 4, 6, 0);
            resizeInPlace(image, width, height, ResampleMode::noContent);
            if (image.pixels == nullptr || image.width != width || image.height != height)
                return;
            // Lanczos overshoots at edges: held to the byte range.
            auto toByte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 255.0f)); };
            const size_t newPlane = size_t(width) * size_t(height);
            uint8_t* out = image.pixels;
            for (size_t i = 0; i < newPlane; ++i, out += 4)
            {
                out[0] = toByte(channels[3 * newPlane + i]);
                out[1] = toByte(channels[i]);
                out[2] = toByte(channels[newPlane + i]);
                out[3] = toByte(channels[2 * newPlane + i]);
            }
        });
}

// ---- Local contrast of a mask -------------------------------------------------------------------

void enhanceLocalContrastDefault(SxImageAlphaByte& mask)
{
    if (mask.pixels == nullptr || mask.width <= 0 || mask.height <= 0)
        return;
    SxImageRgbaBytes grey(mask.width, mask.height);
    if (grey.pixels == nullptr)
        return;
    grey.setGreyFromAlpha(mask);
    enhanceLocalContrast(grey, grey, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
    // Grey pixels come out grey: any one channel is the new mask.
    grey.copyChannelTo(mask, 1);
}
