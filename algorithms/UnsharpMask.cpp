/*
 * Sharpens images by adding to each source byte a multiple of its difference from a blurred copy.
 * The destination doubles as the blur's buffer: a blur fills it, then mergeSharpened replaces it
 * with the result, so the source pixels must survive until that last step. unsharpMaskRgba blurs
 * rows and then columns through two line buffers and a LineBlur, while the lighter forms hand the
 * whole image to a box blur. The transfers at the end pack rows and columns alike, so one line
 * blur serves both.
 */
#include "algorithms/UnsharpMask.h"

#include "algorithms/BlurSupport.h"
#include "algorithms/BoxBlurs.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
uint8_t sharpenedByte(uint8_t value, uint8_t blurred, double amount)
{
    // The conversion drops the fraction, and the clamp must come before the narrowing to a byte,
    // which would wrap. With amount 1, value 200 over blur 100 gives 300 and is stored as 255.
    const double v = double(value) + (double(value) - double(blurred)) * amount;
    return uint8_t(std::clamp(int64_t(v), int64_t(0), int64_t(255)));
}

// Every byte of the destination (which holds the blur) against the source.
void mergeSharpened(uint8_t* destination, const uint8_t* source, size_t count, double amount)
{
    // Each blur byte is read just before it is replaced. The source must be a separate buffer, or
    // every difference would be 0.
    for (size_t i = 0; i < count; ++i)
        destination[i] = sharpenedByte(source[i], destination[i], amount);
}

// One line through the blur the radius asks for: the kernel, or three boxes
// that approximate the same Gaussian.
class LineBlur
{
public:
    explicit LineBlur(double radius)
    {
        // A negative radius also takes the kernel, which uses its absolute value. Radius 10 gives
        // 18.8 + 0.5, cut to a box width of 19; radius 10.5 gives 20, the even case in run.
        if (radius < 10.0)
            makeUnsharpKernel(radius, kernel);
        else
            boxWidth = int32_t(std::sqrt(2.0f * 3.14159265f) * 3.0 * radius / 4.0 + 0.5);
    }

    // Blurs `a` (count pixels) into `b`; `a` may be overwritten.
    void run(uint8_t* a, uint8_t* b, int32_t count) const
    {
        // An empty kernel is the mark that the boxes were chosen.
        if (!kernel.empty())
            return convolveLine(kernel.data(), int32_t(kernel.size()), a, b, count, 4);
        if (boxWidth % 2 == 1)
        {
            // Three passes go a to b, b to a and a to b, so the result ends in b and a is spent as
            // scratch.
            boxBlurLine(boxWidth, 0, a, b, count, 4);
            boxBlurLine(boxWidth, 0, b, a, count, 4);
            boxBlurLine(boxWidth, 0, a, b, count, 4);
        }
        else
        {
            // The first two even boxes lean half a pixel in opposite directions, which cancels
            // out; the third is made odd so that it is centred.
            boxBlurLine(boxWidth, -1, a, b, count, 4);
            boxBlurLine(boxWidth, 1, b, a, count, 4);
            boxBlurLine(boxWidth + 1, 0, a, b, count, 4);
        }
    }

private:
    std::vector<double> kernel;
    int32_t boxWidth = 0;
};

template <typename Image, typename Blur>
void unsharpAgainstBoxBlur(Image& destination, const Image& source, double amount, Blur blur)
{
    if (destination.width != source.width || destination.height != source.height)
        return;
    // Blur and merge both read through this image rather than source: when source and destination
    // are one, the blur overwrites pixels that the merge still needs.
    const blur::SourceForReading<Image> reading(source, destination);
    const Image& in = reading.image();
    blur(in, destination);
    mergeSharpened(destination.pixels, in.pixels, in.byteCount(), amount);
}
} // namespace

int32_t makeUnsharpKernel(double radius, std::vector<double>& kernel)
{
    const double s = std::abs(radius) + 1.0;
    const double reach = 2.0 * s;
    // Radius 1 gives s = 2 and reach = 4, so n = 2 * 4 + 1 = 9 taps. Radius 0 still gives 5 taps,
    // so it blurs too.
    const int32_t n = std::max(2 * int32_t(std::ceil(reach - 0.5)) + 1, 1);
    const int32_t c = n / 2;
    const double twoVariance = 2.0 * s * s;
    kernel.assign(size_t(n), 0.0);
    for (int32_t i = c + 1; i < n; ++i)
    {
        const double base = double(i - c) - 0.5;
        double sum = 0.0;
        for (int k = 1; k <= 50; ++k)
        {
            const double x = base + 0.02 * k;
            // Samples past the reach add nothing, yet the sum is still divided by 50, so the
            // outermost tap fades with the part of its pixel that lies inside.
            if (x <= reach)
                sum += std::exp(-(x * x) / twoVariance);
        }
        kernel[size_t(i)] = kernel[size_t(2 * c - i)] = sum / 50.0;
    }
    // The centre tap is sampled from -0.5 to 0.5 with both ends included, hence 51 samples.
    double centre = 0.0;
    for (int k = 0; k <= 50; ++k)
    {
        const double x = 0.02 * k - 0.5;
        centre += std::exp(-(x * x) / twoVariance);
    }
    kernel[size_t(c)] = centre / 51.0;
    double total = 0.0;
    for (double tap : kernel)
        total += tap;
    for (double& tap : kernel)
        tap /= total;
    return n;
}

void convolveLine(const double* kernel, int32_t n, const uint8_t* source, uint8_t* destination, int32_t count,
                  int32_t bytesPerPixel)
{
    // Source and destination must not overlap, because later pixels still read up to c pixels
    // back.
    const int32_t c = n / 2;
    for (int32_t p = 0; p < count; ++p)
    {
        // The taps that fall on the line: source pixels p - c .. p + c inside it.
        const int32_t first = std::max(p - c, 0);
        const int32_t last = std::min(p + c, count - 1);
        // With all taps on the line the weights already sum to 1, so only pixels near the ends
        // need the division by weight. With 5 taps, pixel 0 uses taps 2 to 4 only.
        const bool whole = first == p - c && last == p + c;
        double weight = 0.0;
        if (!whole)
            for (int32_t j = first; j <= last; ++j)
                weight += kernel[j - p + c];
        for (int32_t b = 0; b < bytesPerPixel; ++b)
        {
            double value = 0.0;
            for (int32_t j = first; j <= last; ++j)
                value += kernel[j - p + c] * double(source[size_t(j) * size_t(bytesPerPixel) + size_t(b)]);
            if (!whole)
                value /= weight;
            destination[size_t(p) * size_t(bytesPerPixel) + size_t(b)] = uint8_t(std::clamp(value + 0.5, 0.0, 255.0));
        }
    }
}

void boxBlurLine(int32_t w, int32_t offset, const uint8_t* source, uint8_t* destination, int32_t length,
                 int32_t bytesPerPixel)
{
    int32_t output;
    // The start is negative by the number of pixels the window reaches ahead: width 5 starts at
    // -2, so lead is at 2 when output gets to 0. For width 20, offset -1 covers 9 pixels before
    // and 10 after, and offset 1 the reverse.
    if (w % 2 == 1)
        output = -(w - 1) / 2;
    else if (offset == 1)
        output = 1 - w / 2;
    else if (offset == -1)
        output = -w / 2;
    else
        return;
    // The running sum holds the pixels after trail up to and including lead, so each step adds one
    // pixel and removes one, whatever the width. Trail reads source pixels behind the output, so
    // blurring in place would subtract altered values.
    int32_t lead = 0;
    int32_t trail = -w;
    uint32_t accumulator[4] = {};
    const int32_t channels = std::min(bytesPerPixel, 4);
    for (; output < length; ++lead, ++output, ++trail)
    {
        for (int32_t b = 0; b < channels; ++b)
        {
            if (lead < length)
                accumulator[b] += source[size_t(lead) * size_t(bytesPerPixel) + size_t(b)];
            if (trail >= 0)
                accumulator[b] -= source[size_t(trail) * size_t(bytesPerPixel) + size_t(b)];
        }
        if (output >= 0)
        {
            // Counts only the window's pixels that lie on the line. Width 5 at output 0 has lead 2
            // and trail -3, giving 2 - (-1) = 3. Adding half of it before dividing rounds to
            // nearest.
            const uint32_t coverage = uint32_t(std::min(lead, length - 1) - std::max(trail, -1));
            for (int32_t b = 0; b < channels; ++b)
                destination[size_t(output) * size_t(bytesPerPixel) + size_t(b)] =
                    uint8_t((accumulator[b] + coverage / 2) / coverage);
        }
    }
}

void unsharpMaskRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount)
{
    if (destination.width != source.width || destination.height != source.height || source.byteCount() == 0)
        return;
    const blur::SourceForReading<SxImageRgbaBytes> reading(source, destination);
    const SxImageRgbaBytes& in = reading.image();
    const LineBlur lineBlur(radius);
    const int32_t longest = std::max(in.width, in.height);
    // Both buffers fit the longer side, so they serve rows and columns alike.
    std::vector<uint8_t> a(size_t(longest) * 4), b(size_t(longest) * 4);

    for (int32_t y = 0; y < in.height; ++y)
    {
        getRgbaRow(in, a.data(), y);
        lineBlur.run(a.data(), b.data(), in.width);
        setRgbaRow(destination, b.data(), y);
    }
    // Columns are read from the destination, which now holds the blurred rows; reading the source
    // here would lose the horizontal blur.
    for (int32_t x = 0; x < in.width; ++x)
    {
        getRgbaColumnBytes(destination, a.data(), x);
        lineBlur.run(a.data(), b.data(), in.height);
        setRgbaColumnBytes(destination, b.data(), x);
    }
    mergeSharpened(destination.pixels, in.pixels, in.byteCount(), amount);
}

void unsharpMaskRgbaBox(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount)
{
    unsharpAgainstBoxBlur(destination, source, amount,
                          [radius](const SxImageRgbaBytes& in, SxImageRgbaBytes& out)
                          { boxBlurRgba(in, out, float(radius * 1.75)); });
}

void unsharpMaskRgbaBoxTo(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount)
{
    unsharpMaskRgbaBox(destination, source, radius, amount);
}

void unsharpMaskAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, double radius, double amount)
{
    unsharpAgainstBoxBlur(destination, source, amount,
                          [radius](const SxImageAlphaByte& in, SxImageAlphaByte& out)
                          { boxBlurAlpha(in, out, float(radius * 1.75)); });
}

// ---- Row and column transfers ----------------------------------------------------------------

void getRgbaRow(const SxImageRgbaBytes& image, uint8_t* buffer, int32_t y)
{
    std::memcpy(buffer, image.getRow(y), size_t(image.width) * 4);
}

void setRgbaRow(SxImageRgbaBytes& image, const uint8_t* buffer, int32_t y)
{
    std::memcpy(image.getRow(y), buffer, size_t(image.width) * 4);
}

void getAlphaRow(const SxImageAlphaByte& image, uint8_t* buffer, int32_t y)
{
    std::memcpy(buffer, image.getRow(y), size_t(image.width));
}

void setAlphaRow(SxImageAlphaByte& image, const uint8_t* buffer, int32_t y)
{
    std::memcpy(image.getRow(y), buffer, size_t(image.width));
}

void getRgbaColumn(const SxImageRgbaBytes& image, uint32_t* words, int32_t x)
{
    for (int32_t y = 0; y < image.height; ++y)
        words[y] = image.getPixel(x, y);
}

void setRgbaColumn(SxImageRgbaBytes& image, const uint32_t* words, int32_t x)
{
    for (int32_t y = 0; y < image.height; ++y)
        image.setPixel(words[y], x, y);
}

void getRgbaColumnBytes(const SxImageRgbaBytes& image, uint8_t* bytes, int32_t x)
{
    // Pixels go through words into four bytes each, so the line blur sees a column as it sees a
    // row. The load in setRgbaColumnBytes must undo this store.
    for (int32_t y = 0; y < image.height; ++y)
        ColourWord::store(bytes + size_t(y) * 4, image.getPixel(x, y));
}

void setRgbaColumnBytes(SxImageRgbaBytes& image, const uint8_t* bytes, int32_t x)
{
    for (int32_t y = 0; y < image.height; ++y)
        image.setPixel(ColourWord::load(bytes + size_t(y) * 4), x, y);
}

void getPixelBytes(const SxImageRgbaBytes& image, uint8_t* bytes, int32_t x, int32_t y)
{
    std::memcpy(bytes, image.getRow(y) + size_t(x) * 4, 4);
}

void setPixelBytes(SxImageRgbaBytes& image, const uint8_t* bytes, int32_t x, int32_t y)
{
    std::memcpy(image.getRow(y) + size_t(x) * 4, bytes, 4);
}
