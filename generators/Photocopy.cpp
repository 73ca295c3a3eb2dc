/*
 * Compares a narrow and a wide Gaussian blur of an image's lightness and turns the ratio of the
 * two into a grey drawing. The public functions check the sizes, copy the lightness into a packed
 * byte plane, let photocopyPlane overwrite that plane, and write it out. Both blurs are recursive
 * filters run down the columns and then along the rows, each line giving a causal and an
 * anti-causal response that are added into bytes. Two histograms of the ratios then set how
 * steeply pixels fall to black or rise to white, so the contrast depends on the whole image.
 */
#include "generators/Photocopy.h"

#include "algorithms/HsvHsl.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// Ratios of narrow to wide blur below this are on the dark side.
constexpr double darkThreshold = 0.75;
// The darkest quarter of the dark side sets the dark ramp.
constexpr double darkFraction = 0.25;
// Ratio bins of 1/1000 covering 0 up to 2.
constexpr int histogramBins = 2000;
// A wide blur this dark or darker is black whatever the narrow one says.
constexpr int maskFloor = 2;

// Holds the constants of one sigma, so that they are worked out once per blur and reused for every
// row and column.
struct IirCoefficients
{
    double nP[5], nM[5], dP[5], dM[5], bdP[5], bdM[5];

    explicit IirCoefficients(double sigma) { computeIirGaussianConstants(sigma, nP, nM, dP, dM, bdP, bdM); }
};

// Radius 2 gives about 0.60, as -2 ln(1/255) is about 11.08. Callers add 1 to their radii, so
// sigma never reaches 0, by which the constants would divide.
double sigmaForRadius(double radius)
{
    // The deviation at which the Gaussian falls to 1/255 at the radius.
    return std::sqrt(radius * radius / (-2.0 * std::log(1.0 / 255.0)));
}

// Causal and anti-causal responses of n samples read every `stride` bytes.
// The buffers hold at least n doubles; samples before the first and after the
// last are taken to repeat the edge sample.
void filterLine(const IirCoefficients& c, const uint8_t* x, int32_t stride, int32_t n, double* yP, double* yM)
{
    // The i = 0 term below reads yP[k] before it is stored, so the buffer needs a defined value.
    // dP[0] is 0, so that term adds nothing.
    std::fill(yP, yP + n, 0.0);
    std::fill(yM, yM + n, 0.0);
    const double first = x[0];
    const double last = x[size_t(n - 1) * size_t(stride)];
    for (int32_t k = 0; k < n; ++k)
    {
        // At most k earlier samples exist. At k = 1 the terms 0 and 1 read real samples, and 2 to
        // 4 fall to the edge loop.
        const int32_t t = std::min(k, 4);
        double y = 0.0;
        for (int32_t i = 0; i <= t; ++i)
            y += c.nP[i] * x[size_t(k - i) * size_t(stride)] - c.dP[i] * yP[k - i];
        // Each missing term assumes an endless run of the edge sample, for which the filter's
        // output has settled. bdP[i] * first is dP[i] times that settled output.
        for (int32_t i = t + 1; i < 5; ++i)
            y += (c.nP[i] - c.bdP[i]) * first;
        yP[k] = y;
    }
    // This pass runs backwards because yM[k] needs yM[k + 1] and later ones. nM[0] is 0, so the
    // sample itself counts in the causal pass only.
    for (int32_t k = n - 1; k >= 0; --k)
    {
        const int32_t t = std::min(n - 1 - k, 4);
        double y = 0.0;
        for (int32_t i = 0; i <= t; ++i)
            y += c.nM[i] * x[size_t(k + i) * size_t(stride)] - c.dM[i] * yM[k + i];
        for (int32_t i = t + 1; i < 5; ++i)
            y += (c.nM[i] - c.bdM[i]) * last;
        yM[k] = y;
    }
}

// The ramp from a histogram walk: the first bin whose running share of the
// count exceeds `share`, or -1 when none does.
int firstBinAbove(const std::vector<int>& bins, int64_t count, double share)
{
    // With 8 ratios counted and a share of 0.25, the bin of the third smallest is returned, since
    // 2/8 does not exceed the share. A share of 1 is never exceeded and gives -1. Callers make
    // sure count is above 0.
    int64_t sum = 0;
    for (int k = 0; k < histogramBins; ++k)
    {
        sum += bins[size_t(k)];
        if (double(sum) / double(count) > share)
            return k;
    }
    return -1;
}

int ratioBin(double q)
{
    return std::clamp(int(q * 1000.0), 0, histogramBins - 1);
}

// Turns the lightness plane (width x height, row-major) into the photocopy
// result in place.
void photocopyPlane(std::vector<uint8_t>& sharp, int32_t width, int32_t height, float maskRadius, float sharpness,
                    float whiteFraction)
{
    // Sharpness 0.5 gives radius 6 and sharpness 1 gives 2. The lower bound of 1 keeps the narrow
    // blur from vanishing.
    const double narrowRadius = std::fabs(std::max(1.0, (1.0 - double(sharpness)) * 10.0)) + 1.0;
    const double wideRadius = std::fabs(double(maskRadius)) + 1.0;
    const IirCoefficients narrow(sigmaForRadius(narrowRadius));
    const IirCoefficients wide(sigmaForRadius(wideRadius));

    std::vector<uint8_t> mask(sharp.size());
    // The same four buffers serve columns and rows, so they take the longer side. filterLine
    // clears what it uses.
    const size_t line = size_t(std::max(width, height));
    std::vector<double> narrowP(line), narrowM(line), wideP(line), wideM(line);

    // Down every column: both blurs read the lightness before either writes.
    for (int32_t x = 0; x < width; ++x)
    {
        uint8_t* column = sharp.data() + x;
        filterLine(narrow, column, width, height, narrowP.data(), narrowM.data());
        filterLine(wide, column, width, height, wideP.data(), wideM.data());
        sumIirPassesToBytes(narrowP.data(), narrowM.data(), column, width, height);
        // The mask gets its first values here, straight from the lightness columns, so the row
        // pass finds every byte of it written.
        sumIirPassesToBytes(wideP.data(), wideM.data(), mask.data() + x, width, height);
    }
    // Along every row, each plane in place.
    for (int32_t y = 0; y < height; ++y)
    {
        uint8_t* sharpRow = sharp.data() + size_t(y) * size_t(width);
        uint8_t* maskRow = mask.data() + size_t(y) * size_t(width);
        filterLine(narrow, sharpRow, 1, width, narrowP.data(), narrowM.data());
        sumIirPassesToBytes(narrowP.data(), narrowM.data(), sharpRow, 1, width);
        filterLine(wide, maskRow, 1, width, wideP.data(), wideM.data());
        sumIirPassesToBytes(wideP.data(), wideM.data(), maskRow, 1, width);
    }

    const size_t pixels = sharp.size();
    std::vector<int> bins(histogramBins, 0);

    int64_t count = 0;
    for (size_t i = 0; i < pixels; ++i)
    {
        // A wide blur of 0 has no ratio; skipping it avoids dividing by zero.
        if (mask[i] == 0)
            continue;
        const double q = double(sharp[i]) / double(mask[i]);
        if (q < darkThreshold)
        {
            ++bins[size_t(ratioBin(q))];
            ++count;
        }
    }
    double darkRamp = 1.0;
    if (count > 0)
    {
        // The ramp is the distance below the threshold at which black is reached. If k is 500 the
        // ramp is 0.25: a ratio of 0.5 becomes black, while 0.7 keeps (0.25 - 0.05) / 0.25 = 0.8
        // of its brightness.
        const int k = firstBinAbove(bins, count, darkFraction);
        darkRamp = k < 0 ? 0.0 : darkThreshold - k / 1000.0;
    }

    std::fill(bins.begin(), bins.end(), 0);
    count = 0;
    for (size_t i = 0; i < pixels; ++i)
    {
        if (mask[i] == 0)
            continue;
        const double q = double(sharp[i]) / double(mask[i]);
        // Ratios of 2 and above have no bin and are not counted, yet they still turn white in the
        // last loop, because their distance from the threshold exceeds any ramp found here.
        if (q >= darkThreshold && q < 2.0)
        {
            ++bins[size_t(ratioBin(q))];
            ++count;
        }
    }
    // A white fraction of 0.25 looks for the bin where the share passes 0.75; if that is bin 950
    // the ramp is 0.2. A fraction of 1 leaves the ramp at 0, which turns the whole light side
    // white, and a fraction of 0 finds no bin and gives a ramp of 1.
    const double lightShare = 1.0 - double(whiteFraction);
    double lightRamp = 0.0;
    if (lightShare != 0.0 && count > 0)
    {
        const int k = firstBinAbove(bins, count, lightShare);
        lightRamp = k < 0 ? 1.0 : k / 1000.0 - darkThreshold;
    }

    for (size_t i = 0; i < pixels; ++i)
    {
        const int m = mask[i];
        // This test must come before the division, since it also catches a mask byte of 0.
        if (m <= maskFloor)
        {
            sharp[i] = 0;
            continue;
        }
        const double s = sharp[i];
        const double q = s / m;
        double value;
        if (q < darkThreshold)
        {
            const double factor = darkRamp == 0.0 ? 0.0 : (darkRamp - std::min(darkRamp, darkThreshold - q)) / darkRamp;
            value = s * factor;
        }
        else
        {
            // A factor of 1 means white. A pixel of 100 with factor 0.5 becomes 255 - 155 * 0.5 =
            // 177.5, stored as 177.
            const double factor = lightRamp == 0.0 ? 1.0 : std::min(lightRamp, q - darkThreshold) / lightRamp;
            value = 255.0 - (255.0 - s) * (1.0 - factor);
        }
        sharp[i] = uint8_t(std::clamp(value, 0.0, 255.0));
    }
}

// Empty images and null pixels fail as well, so filterLine gets at least one sample per line.
template <typename A, typename B> bool sameSize(const A& a, const B& b)
{
    return a.width == b.width && a.height == b.height && a.width > 0 && a.height > 0 && a.pixels != nullptr &&
           b.pixels != nullptr;
}

// Pixels are alpha, red, green, blue; alpha in p[0] plays no part in the lightness.
std::vector<uint8_t> lightnessOf(const SxImageRgbaBytes& source)
{
    std::vector<uint8_t> plane(size_t(source.width) * size_t(source.height));
    size_t i = 0;
    for (int32_t y = 0; y < source.height; ++y)
    {
        const uint8_t* p = source.getRow(y);
        for (int32_t x = 0; x < source.width; ++x, p += 4)
            plane[i++] = uint8_t(std::clamp(rgbLightness(p[1], p[2], p[3]), 0, 255));
    }
    return plane;
}
} // namespace

void computeIirGaussianConstants(double sigma, double* nP, double* nM, double* dP, double* dM, double* bdP, double* bdM)
{
    // Two damped sine and cosine pairs stand in for half a Gaussian, with decays b0, b1 and
    // frequencies w0, w1. Sigma enters only through these values, so the work per sample is the
    // same for any blur. Sigma must not be 0.
    const double pi = 3.14159265358979323846;
    const double div = std::sqrt(2.0 * pi) * sigma;
    const double b0 = -1.783 / sigma, b1 = -1.723 / sigma;
    const double w0 = 0.6318 / sigma, w1 = 1.997 / sigma;
    const double a0 = 1.6803 / div, a1 = 3.735 / div;
    const double c0 = -0.6803 / div, c1 = -0.2598 / div;
    const double cw0 = std::cos(w0), sw0 = std::sin(w0), cw1 = std::cos(w1), sw1 = std::sin(w1);

    nP[0] = a0 + c0;
    nP[1] = std::exp(b1) * (c1 * sw1 - (c0 + 2.0 * a0) * cw1) + std::exp(b0) * (a1 * sw0 - (2.0 * c0 + a0) * cw0);
    nP[2] = 2.0 * std::exp(b0 + b1) * ((a0 + c0) * cw1 * cw0 - a1 * cw1 * sw0 - c1 * cw0 * sw1) +
            c0 * std::exp(2.0 * b0) + a0 * std::exp(2.0 * b1);
    nP[3] = std::exp(b1 + 2.0 * b0) * (c1 * sw1 - c0 * cw1) + std::exp(b0 + 2.0 * b1) * (a1 * sw0 - a0 * cw0);
    nP[4] = 0.0;

    dP[0] = 0.0;
    dP[1] = -2.0 * std::exp(b1) * cw1 - 2.0 * std::exp(b0) * cw0;
    dP[2] = 4.0 * cw1 * cw0 * std::exp(b0 + b1) + std::exp(2.0 * b1) + std::exp(2.0 * b0);
    dP[3] = -2.0 * cw0 * std::exp(b0 + 2.0 * b1) - 2.0 * cw1 * std::exp(b1 + 2.0 * b0);
    dP[4] = std::exp(2.0 * b0 + 2.0 * b1);

    nM[0] = 0.0;
    for (int i = 0; i < 5; ++i)
        dM[i] = dP[i];
    // Subtracting dP[i] * nP[0] removes the centre sample from the anti-causal side, so that
    // adding both passes counts it once. This needs nP and dP finished first.
    for (int i = 1; i < 5; ++i)
        nM[i] = nP[i] - dP[i] * nP[0];

    // For constant input the causal output settles at a times the input and the anti-causal one at
    // b times it. The 1 stands for the output's own coefficient, which dP[0] leaves out.
    double sumNP = 0.0, sumNM = 0.0, sumDP = 0.0;
    for (int i = 0; i < 5; ++i)
    {
        sumNP += nP[i];
        sumNM += nM[i];
        sumDP += dP[i];
    }
    const double a = sumNP / (1.0 + sumDP);
    const double b = sumNM / (1.0 + sumDP);
    for (int i = 0; i < 5; ++i)
    {
        bdP[i] = dP[i] * a;
        bdM[i] = dM[i] * b;
    }
}

void sumIirPassesToBytes(const double* causal, const double* antiCausal, uint8_t* destination, int32_t step,
                         int32_t count)
{
    // Both responses are already complete in doubles, so the destination may be the line they were
    // computed from.
    for (int32_t k = 0; k < count; ++k)
        destination[size_t(k) * size_t(step)] = uint8_t(std::clamp(causal[k] + antiCausal[k], 0.0, 255.0));
}

void photocopyRgba(const SxImageRgbaBytes& source, SxImageRgbaBytes& destination, float maskRadius, float sharpness,
                   float whiteFraction)
{
    if (!sameSize(source, destination))
        return;
    std::vector<uint8_t> plane = lightnessOf(source);
    photocopyPlane(plane, source.width, source.height, maskRadius, sharpness, whiteFraction);
    // Each pixel's alpha is read where it is written, so one image can be
    // both source and destination.
    size_t i = 0;
    for (int32_t y = 0; y < source.height; ++y)
    {
        const uint8_t* s = source.getRow(y);
        uint8_t* d = destination.getRow(y);
        for (int32_t x = 0; x < source.width; ++x, s += 4, d += 4)
        {
            const uint8_t grey = plane[i++];
            d[0] = s[0];
            d[1] = d[2] = d[3] = grey;
        }
    }
}

void photocopyRgbaToAlpha(const SxImageRgbaBytes& source, SxImageAlphaByte& destination, float maskRadius,
                          float sharpness, float whiteFraction)
{
    if (!sameSize(source, destination))
        return;
    std::vector<uint8_t> plane = lightnessOf(source);
    photocopyPlane(plane, source.width, source.height, maskRadius, sharpness, whiteFraction);
    // The plane is copied as one block, so the destination must hold its rows in order without
    // gaps.
    std::copy(plane.begin(), plane.end(), destination.pixels);
}

void photocopyAlpha(const SxImageAlphaByte& source, SxImageAlphaByte& destination, float maskRadius, float sharpness,
                    float whiteFraction)
{
    if (!sameSize(source, destination))
        return;
    // The alpha bytes take the place of the lightness. The copy keeps the source intact until the
    // result is written, and byteCount() must equal width times height, by which photocopyPlane
    // indexes.
    std::vector<uint8_t> plane(source.pixels, source.pixels + source.byteCount());
    photocopyPlane(plane, source.width, source.height, maskRadius, sharpness, whiteFraction);
    std::copy(plane.begin(), plane.end(), destination.pixels);
}
