/*
 * Raises local contrast by adaptive histogram equalisation written as a sine series. Since sin(x -
 * u) splits into products of sines and cosines, each term needs a cosine and a sine field of the
 * grey plane, smoothed over a neighbourhood and multiplied by a factor of the pixel's own level.
 * enhanceLocalContrast creates the process, sets the controls, loads the grey plane and runs it.
 * The run prepares the series in a fixed order, then steps through the terms; a step prepares,
 * filters and accumulates its passes, and the last step writes the image. The passes share one
 * work plane and a 16-bit accumulator.
 */
#include "generators/LocalContrast.h"

#include "imaging/SxImageRgbaBytes.h"

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

namespace
{
// The series is evaluated with pi in single precision, as the whole
// enhancer's tables are.
constexpr double pi = 3.1415927410125732;
// 1.0 in the accumulator.
constexpr int32_t unit = 16320;
// The spacing of doubles at 1.0; series and continued fraction stop once a step changes the result
// by no more than this.
constexpr double seriesAccuracy = 2.220446049250313e-15;

// Output is cut at 255 characters; longer lines lose their end but stay terminated.
std::string format(const char* pattern, ...)
{
    char text[256];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(text, sizeof text, pattern, args);
    va_end(args);
    return text;
}

// Gamma(1 + x) for x in 0..1 by the eight-term polynomial (error below 3e-7).
double gammaOnePlus(double x)
{
    static const double b[8] = {-0.577191652, 0.988205891, -0.897056937, 0.918206857,
                                -0.756704078, 0.482199394, -0.193527818, 0.035868343};
    double sum = 0.0;
    // Horner's scheme from the highest power down, with the leading 1 added last. It is exact at
    // both ends: x = 0 gives 1, and at x = 1 the eight coefficients cancel to 0.
    for (int i = 7; i >= 0; --i)
        sum = (sum + b[i]) * x;
    return 1.0 + sum;
}

// 2^(alpha + 1) times the integral over 0..1 of u^alpha sin((k - 1/2) pi u):
// the half-wave sine coefficient of sign(u) (2|u|)^alpha.
double heCoefficient(int32_t k, double alpha)
{
    // The factor 2^(alpha + 1) joins the 2^alpha of (2u)^alpha with the 2 of the sine coefficient.
    // For alpha = 0 and k = 1 the result is 4 / pi, about 1.2732.
    const double scale = std::pow(2.0, alpha + 1.0);
    if (k == 1)
    {
        // Power series of the integral at omega = pi / 2.
        const double x2 = -pi * pi / 4.0;
        // Repeated integration by parts at pi / 2, where the cosine is 0 and the sine 1, leaves
        // this series; each round raises the power of u by two. The continued fraction below suits
        // larger omega, so the lowest term is summed here.
        double term = 1.0 / (alpha + 1.0);
        double sum = term;
        for (int32_t m = 1; m < 200; ++m)
        {
            term *= x2 / ((alpha + 2.0 * m) * (alpha + 2.0 * m + 1.0));
            sum += term;
            if (std::fabs(term) <= seriesAccuracy * std::fabs(sum))
                break;
        }
        return scale * sum;
    }
    // The integral over 0..infinity less the one over 1..infinity; the latter
    // is exp(i omega) times a continued fraction of the incomplete gamma
    // function at s = -i omega.
    const double omega = (k - 0.5) * pi;
    const double a = alpha + 1.0;
    const std::complex<double> s(0.0, -omega);
    const double tiny = 1e-300;
    std::complex<double> b = s + 1.0 - a;
    // Stands in for zero denominators in the modified Lentz evaluation that follows, so that c and
    // d can be inverted at each step.
    std::complex<double> c = 1.0 / tiny;
    std::complex<double> d = 1.0 / b;
    std::complex<double> h = d;
    for (int32_t i = 1; i <= 300; ++i)
    {
        // c and d carry the ratios of successive numerators and denominators, and h collects their
        // products; when a factor delta is 1 to double accuracy, further steps change nothing.
        const double an = -i * (i - a);
        b += 2.0;
        d = an * d + b;
        if (std::abs(d) < tiny)
            d = tiny;
        c = b + an / c;
        if (std::abs(c) < tiny)
            c = tiny;
        d = 1.0 / d;
        const std::complex<double> delta = d * c;
        h *= delta;
        if (std::abs(delta - 1.0) <= seriesAccuracy)
            break;
    }
    // Needs alpha in 0..1, the range of gammaOnePlus. For alpha = 0, k = 2 the tail is 0 and the
    // whole is 1 / omega = 0.2122, which scales to 4 / (3 pi) = 0.4244.
    const double tail = (std::exp(-s) * h).imag();
    const double whole = gammaOnePlus(alpha) * std::sin(a * pi / 2.0) / std::pow(omega, a);
    return scale * (whole - tail);
}

double alternatingSign(int32_t k)
{
    return (k % 2 == 1) ? 1.0 : -1.0;
}

// 16 / pi^2 (+-1) / (2k - 1)^2: the series of the line 2x.
double lineCoefficient(int32_t k)
{
    // Equals heCoefficient with alpha = 1, without the series: 1.621 for k = 1 and -0.180 for k =
    // 2.
    const double odd = 2.0 * k - 1.0;
    return 16.0 / (pi * pi) * alternatingSign(k) / (odd * odd);
}

double roundThroughFloat(double value)
{
    // Rounds to the steps a float has just below 1, so tiny values vanish: 1e-9 becomes exactly 0,
    // since 1 - 1e-9 is 1.0 as a float.
    return 1.0 - double(float(1.0 - value));
}

// Null unless the plane holds 32-bit window sums. At most one of this and shortWorkPlane is
// non-null, and accumulateTerm and outputValue choose their arithmetic by that.
int32_t* workPlane(LocalContrastPlanes& planes)
{
    return planes.workElementSize == 4 ? reinterpret_cast<int32_t*>(planes.work.data.get()) : nullptr;
}

const int32_t* workPlane(const LocalContrastPlanes& planes)
{
    return planes.workElementSize == 4 ? reinterpret_cast<const int32_t*>(planes.work.data.get()) : nullptr;
}

// The 16-bit view of the same buffer, used for raw fields and for diffusion.
int16_t* shortWorkPlane(LocalContrastPlanes& planes)
{
    return planes.workElementSize == 2 ? reinterpret_cast<int16_t*>(planes.work.data.get()) : nullptr;
}

const int16_t* shortWorkPlane(const LocalContrastPlanes& planes)
{
    return planes.workElementSize == 2 ? reinterpret_cast<const int16_t*>(planes.work.data.get()) : nullptr;
}

// An optional byte plane, when it holds a whole image.
const uint8_t* bytePlane(const LocalContrastPlanes& planes, const LocalContrastBuffer& plane)
{
    const size_t count = size_t(planes.width) * size_t(planes.height);
    return plane.data != nullptr && plane.capacity >= count ? plane.data.get() : nullptr;
}

const uint8_t* lowBytePlane(const LocalContrastPlanes& planes)
{
    // Without a low byte the grey byte serves twice, so level v becomes v * 257 and 255 reaches
    // the full 65535.
    const uint8_t* low = bytePlane(planes, planes.lowByte);
    return low != nullptr ? low : planes.grey.data.get();
}

// Fields 1 and 3 are the unfiltered cosine and sine fields; they are mapped and shown without a
// filter pass.
bool isRawField(const LocalContrastOptions& o)
{
    return o.diagnosticField == 1 || o.diagnosticField == 3;
}

// Fields and multipliers are tabulated per grey level; with two-byte samples
// the level's table entries are combined with the low byte's by the
// angle-addition formula.
void buildFieldTables(const LocalContrastOptions& o, LocalContrastPass& pass, double scale)
{
    for (int v = 0; v < 256; ++v)
    {
        const double angle = pass.omega * (v - double(o.inputOffset));
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        if (o.twoBytePrecision)
        {
            // Chosen so that highCos * lowCos + highSin * lowSin is the cosine, or in the sine
            // pass the sine, of the level's angle plus the low byte's share, which is omega * low
            // / 256.
            pass.highCos[size_t(v)] = scale * (pass.cosinePass ? c : s);
            pass.highSin[size_t(v)] = scale * (pass.cosinePass ? -s : c);
            pass.lowCos[size_t(v)] = std::cos(pass.omega * v / 256.0);
            pass.lowSin[size_t(v)] = std::sin(pass.omega * v / 256.0);
        }
        else
            pass.fieldTable[size_t(v)] = int32_t(std::trunc((pass.cosinePass ? c : s) * scale + 0.5));
    }
}

// The scaled field of image row r into `out`.
template <typename T>
void mapFieldRow(const LocalContrastOptions& o, const LocalContrastPass& pass, const LocalContrastPlanes& planes,
                 int32_t r, T* out)
{
    const size_t start = size_t(r) * size_t(planes.width);
    const uint8_t* grey = planes.grey.data.get() + start;
    const int32_t width = planes.width;
    if (!o.twoBytePrecision)
    {
        for (int32_t x = 0; x < width; ++x)
            out[x] = T(pass.fieldTable[grey[x]]);
        return;
    }
    // The scales in use keep the value inside T: at most 32640 for a 16-bit plane.
    const uint8_t* low = lowBytePlane(planes) + start;
    for (int32_t x = 0; x < width; ++x)
        out[x] = T(std::trunc(pass.highCos[grey[x]] * pass.lowCos[low[x]] +
                              pass.highSin[grey[x]] * pass.lowSin[low[x]] + 0.5));
}

// The whole field, image row r into plane row r.
void mapField(const LocalContrastOptions& o, const LocalContrastPass& pass, const LocalContrastPlanes& planes,
              int16_t* plane)
{
    for (int32_t r = 0; r < planes.height; ++r)
        mapFieldRow(o, pass, planes, r, plane + size_t(r) * size_t(planes.width));
}

// Cosine pass: trunc(sin(angle) mC + 0.5); sine pass: trunc(0.5 - (mC
// cos(angle) - mB)). With two-byte samples the high tables take mC sin and
// mC cos (cosine pass) or -mC cos and mC sin (sine pass) of the level.
void buildMultiplierTables(const LocalContrastOptions& o, LocalContrastPass& pass)
{
    // The factor of the pixel's own level x in sin(x - u) = sin x cos u - cos x sin u: the cosine
    // field is multiplied by sin x, the sine field by -cos x.
    const double mantissa = double(pass.coefficientMantissa);
    const double addback = double(pass.addbackMantissa);
    for (int v = 0; v < 256; ++v)
    {
        const double angle = pass.omega * (v - double(o.inputOffset));
        const double c = std::cos(angle);
        const double s = std::sin(angle);
        if (o.twoBytePrecision)
        {
            // These overwrite the high tables the field was made from, so this must follow the
            // filtering. The low tables are reused as buildFieldTables left them for the same
            // omega. The addback is one constant for all levels and is added in accumulateFrom.
            pass.highCos[size_t(v)] = pass.cosinePass ? mantissa * s : -mantissa * c;
            pass.highSin[size_t(v)] = pass.cosinePass ? mantissa * c : mantissa * s;
        }
        else
            pass.multiplierTable[size_t(v)] =
                int32_t(pass.cosinePass ? std::trunc(s * mantissa + 0.5) : std::trunc(0.5 - (mantissa * c - addback)));
    }
}

int16_t* accumulatorPlane(LocalContrastPlanes& planes)
{
    return reinterpret_cast<int16_t*>(planes.accumulator.data.get());
}

const int16_t* accumulatorPlane(const LocalContrastPlanes& planes)
{
    return reinterpret_cast<const int16_t*>(planes.accumulator.data.get());
}

int16_t wrap16(int64_t value)
{
    // Keeps the low 16 bits. Partial sums may run over the range and come back: because the
    // arithmetic is modulo 65536, the total is right whenever the final value fits.
    return int16_t(uint16_t(uint64_t(value) & 0xffffu));
}

// Arithmetic shift either way.
int64_t shiftRight(int64_t value, int32_t shift)
{
    if (shift >= 0)
        return shift >= 63 ? (value < 0 ? -1 : 0) : value >> shift;
    return value * (int64_t(1) << std::min(-shift, 30));
}

// The half sizes a term's windows may have on this image: the row sums need
// width >= 2 hw + 2 and the column sums height >= 2 hh + 1.
int32_t largestHalfWidth(int32_t width)
{
    // Width 10 allows a half width of 4, a window of 9 pixels; widths below 4 allow 0, a window of
    // one pixel.
    return std::max(0, (width - 2) / 2);
}

int32_t largestHalfHeight(int32_t height)
{
    return std::max(0, (height - 1) / 2);
}

// Checks the windows of every term in order, stopping at the first that
// fails, as the report says; then shrinks every window the image cannot hold.
void validateWindows(LocalContrastProcess& process)
{
    LocalContrastOptions& o = process.options;
    if (o.filterKind == 1)
        return; // there the sizes count sweeps, not pixels
    const int32_t width = process.planes.width;
    const int32_t height = process.planes.height;
    // This loop changes nothing and speaks only when verbose; the limits that matter to the filter
    // are enforced in the second loop.
    for (int32_t k = o.firstTerm; k <= o.termCount; ++k)
    {
        std::string message;
        if (2 * o.sineWidth[k] >= width)
            message = format("Sine window width (%3d:%5d) too large for image.", k, o.sineWidth[k]);
        else if (2 * o.cosineHeight[k] >= height)
            message = format("Cosine window height (%3d:%5d) too large for image.", k, o.cosineHeight[k]);
        else if (2 * o.sineHeight[k] >= height)
            message = format("Sine window height (%3d:%5d) too large for image.", k, o.sineHeight[k]);
        else if (2 * o.cosineWidth[k] >= width)
            message = format("Cosine window width (%3d:%5d) too large for image.", k, o.cosineWidth[k]);
        else if (2 * o.sineWidth[k] < 3)
            message = format("Sine window width (%3d:%5d) too small.", k, o.sineWidth[k]);
        else if (2 * o.cosineHeight[k] < 3)
            message = format("Cosine window height (%3d:%5d) too small.", k, o.cosineHeight[k]);
        else if (2 * o.sineHeight[k] < 3)
            message = format("Sine window height (%3d:%5d) too small.", k, o.sineHeight[k]);
        else if (2 * o.cosineWidth[k] < 3)
            message = format("Cosine window width (%3d:%5d) too small.", k, o.cosineWidth[k]);
        if (!message.empty())
        {
            if (o.verbose)
                std::fprintf(stderr, "%s\n", message.c_str());
            break;
        }
    }

    // A window the image cannot hold would be summed outside the planes.
    const int32_t maxHalfWidth = largestHalfWidth(width);
    const int32_t maxHalfHeight = largestHalfHeight(height);
    bool shrunk = false;
    int32_t widest = 0;
    int32_t highest = 0;
    for (int32_t k = 1; k <= o.termCount; ++k)
    {
        // Only the upper limit is applied. On a 20-pixel-wide image a half width of 12 becomes 9,
        // so the window shrinks from 25 to 19 pixels.
        for (int32_t* half : {&o.cosineWidth[k], &o.sineWidth[k]})
        {
            if (*half > maxHalfWidth)
            {
                *half = maxHalfWidth;
                shrunk = true;
            }
            widest = std::max(widest, *half);
        }
        for (int32_t* half : {&o.cosineHeight[k], &o.sineHeight[k]})
        {
            if (*half > maxHalfHeight)
            {
                *half = maxHalfHeight;
                shrunk = true;
            }
            highest = std::max(highest, *half);
        }
    }
    if (shrunk && o.verbose)
        std::fprintf(stderr, "Windows shrunk to at most %d x %d pixels to fit the %d x %d image.\n", 2 * widest + 1,
                     2 * highest + 1, width, height);
}

void initialiseAccumulator(LocalContrastProcess& process)
{
    LocalContrastPlanes& planes = process.planes;
    const LocalContrastOptions& o = process.options;
    // The offset that centres the scale. With pass-through 1, no addback and input offset 127.5 it
    // is -16320, so grey 0 starts at -16320 and grey 255 at 65280 / 2 - 16320 = 16320, that is -1
    // and +1.
    const int16_t c0 =
        wrap16(int64_t(64.0f * (-(255.0f - 2.0f * o.inputOffset) * o.addbackFactor - 255.0f * o.passThrough)));
    const uint8_t* grey = planes.grey.data.get();
    const uint8_t* low = lowBytePlane(planes);
    int16_t* acc = accumulatorPlane(planes);
    if (acc == nullptr)
        return;
    const size_t count = size_t(planes.width) * size_t(planes.height);
    for (size_t i = 0; i < count; ++i)
    {
        // Both precisions use the same scale, the grey level in the high byte, so the constant
        // above fits either.
        const int32_t sample = o.twoBytePrecision ? (int32_t(grey[i]) << 8 | low[i]) : int32_t(grey[i]) << 8;
        acc[i] = wrap16(int64_t(float(sample) * (o.passThrough / 2.0f) + float(c0) + float(acc[i])));
    }
}
} // namespace

// ---- Buffers and the process ----------------------------------------------------------------------

bool resizeLocalContrastBuffer(LocalContrastBuffer& buffer, size_t count, size_t elementSize, double slack)
{
    // A buffer is kept when it is large enough and not too large for the need: with slack 0.9 and
    // capacity 1000, a need of 950 keeps it and 800 replaces it. A kept buffer retains its old
    // bytes and true is returned only for a replacement, so callers clear it themselves. A need of
    // 0 frees it.
    const size_t needed = count * elementSize;
    if (needed != 0 && needed <= buffer.capacity && double(needed) >= slack * double(buffer.capacity))
        return false;
    // Released before the new allocation, so both blocks do not exist at once.
    buffer.data.reset();
    if (needed != 0)
        buffer.data.reset(new uint8_t[needed]());
    buffer.capacity = needed;
    return true;
}

LocalContrastOptions::LocalContrastOptions() = default;

std::unique_ptr<LocalContrastProcess> createLocalContrastProcess(SxImageRgbaBytes& destination,
                                                                 const SxImageRgbaBytes& source)
{
    auto process = std::make_unique<LocalContrastProcess>();
    // Only pointers are stored; both images must outlive the process.
    process->images.source = &source;
    process->images.destination = &destination;
    LocalContrastOptions& o = process->options;
    o.diagnosticField = 0;
    o.termCount = 10;
    o.hammingWindow = 1;
    o.gaussianSmoother = 1;
    o.windowAddback = 1;
    o.twoBytePrecision = 0;
    o.twoByteGreyOutput = 0;
    o.outputKind = 2;
    // With 2 the coefficients are computed from the equalisation factor; likewise dimensionSource
    // 2 derives the windows of all terms from the one window size.
    o.coefficientSource = 2;
    o.filterKind = 0;
    o.windowWidth = 25;
    o.windowHeight = 25;
    o.addbackFactor = 0.0f;
    o.dimensionSource = 2;
    // Non-zero here and in passThroughGiven makes the series setup keep the values set below or by
    // the controls; 0 would have it choose its own.
    o.prescaleGiven = 2;
    o.passThroughGiven = 2;
    o.addbackMode = 0;
    o.passThrough = 1.0f;
    o.prescale = 1.0f;
    o.heFactor = 0.0f;
    o.inputOffset = 127.5f;
    o.gaussianWidth = 0.0f;
    o.tolerance = 0.0f;
    o.colourMode = 0;
    o.referenceImage = 0;
    o.verbose = 0;
    return process;
}

bool loadLocalContrastSource(LocalContrastProcess& process)
{
    const SxImageRgbaBytes* source = process.images.source;
    const SxImageRgbaBytes* destination = process.images.destination;
    // Checked before any plane is touched. The sizes must agree because the result is written row
    // by row with the source's dimensions.
    if (source == nullptr || destination == nullptr || source->pixels == nullptr || destination->pixels == nullptr ||
        source->width <= 0 || source->height <= 0 || source->width != destination->width ||
        source->height != destination->height)
        return false;
    LocalContrastPlanes& planes = process.planes;
    planes.width = source->width;
    planes.height = source->height;
    const size_t count = size_t(planes.width) * size_t(planes.height);
    planes.grey.data.reset(new uint8_t[count]);
    planes.grey.capacity = count;
    uint8_t* grey = planes.grey.data.get();
    for (int32_t y = 0; y < planes.height; ++y)
    {
        const uint8_t* p = source->getRow(y);
        // The weights add up to 1, so the mean fits a byte; the fraction is dropped and byte 0,
        // the alpha, is not read.
        for (int32_t x = 0; x < planes.width; ++x, p += 4)
            *grey++ = uint8_t(0.212671 * p[1] + 0.71516 * p[2] + 0.072169 * p[3]);
    }
    // Every sample plane is the grey plane; nothing here gives biases.
    planes.lowByte = {};
    planes.biasHorizontal = {};
    planes.biasVertical = {};
    LocalContrastOptions& o = process.options;
    // Replaces the grey output set at creation: the run writes colour, filters by windows and uses
    // single-byte samples. Other choices for these three options have to be made after loading.
    o.outputKind = 0;
    o.filterKind = 0;
    o.twoBytePrecision = 0;
    return true;
}

// ---- The series -------------------------------------------------------------------------------------

void sizeLocalContrastSeries(LocalContrastOptions& o)
{
    o.termCount = std::max(o.termCount, 0);
    // Rounded to tens and larger than the term count: 10 and 15 terms both give 20, 0 gives 10.
    // Terms count from 1, so entry 0 stays unused and index termCount is still inside.
    const int32_t length = o.termCount / 10 * 10 + 10;
    // Three double arrays, then four int arrays.
    resizeLocalContrastBuffer(o.seriesBlock, size_t(length), 3 * sizeof(double) + 4 * sizeof(int32_t), 0.4);
    // A reused block still holds the previous series; clearing the whole capacity makes unset
    // coefficients and window sizes 0.
    std::memset(o.seriesBlock.data.get(), 0, o.seriesBlock.capacity);
    o.seriesLength = length;
    // One block serves seven arrays, 40 bytes per entry, with the doubles in front so that they
    // and the ints stay aligned. The pointers below become stale when the block is replaced.
    auto* doubles = reinterpret_cast<double*>(o.seriesBlock.data.get());
    o.coefficients = doubles;
    o.windowFactors = doubles + length;
    o.addbackCoefficients = doubles + 2 * length;
    auto* ints = reinterpret_cast<int32_t*>(doubles + 3 * length);
    o.cosineWidth = ints;
    o.cosineHeight = ints + length;
    o.sineWidth = ints + 2 * length;
    o.sineHeight = ints + 3 * length;
    o.allocatedTerms = o.termCount;
}

void computeLocalContrastCoefficients(LocalContrastOptions& o)
{
    const int32_t n = o.termCount;
    for (int32_t k = 1; k <= n; ++k)
        o.windowFactors[k] = 1.0;
    if (o.coefficientSource != 2)
        o.heFactor = 0.0f;
    // A diagnostic field shows the last term alone.
    o.firstTerm = o.diagnosticField != 0 ? std::max(n, 1) : 1;
    if (o.prescaleGiven == 0)
        o.prescale = o.coefficientSource == 0 ? 1.7f : 1.0f;
    // The pass-through then follows the equalisation factor and the addback is switched off.
    if (o.passThroughGiven == 0)
    {
        o.passThrough = o.heFactor;
        o.addbackMode = 0;
        o.addbackFactor = 0.0f;
    }
    // Diffusion counts sweeps: the whole window size.
    const int32_t divisor = o.filterKind == 1 ? 1 : 2;
    for (int32_t k = 1; k <= n && o.dimensionSource == 2; ++k)
    {
        // Half sizes by integer division: a window of 25 gives 12, which spans 2 * 12 + 1 = 25
        // pixels again.
        o.cosineWidth[k] = o.sineWidth[k] = o.windowWidth / divisor;
        o.cosineHeight[k] = o.sineHeight[k] = o.windowHeight / divisor;
    }

    for (int32_t k = 1; k <= n; ++k)
    {
        // Source 0 is the series of a plain step, 4 / (pi (2k - 1)), the same as heCoefficient
        // with alpha 0 but without the integral.
        if (o.coefficientSource == 0)
            o.coefficients[k] = 1.2732395 / (2.0 * k - 1.0);
        else if (o.coefficientSource == 2)
            o.coefficients[k] = heCoefficient(k, double(o.heFactor));
        o.coefficients[k] -= double(o.passThrough) * lineCoefficient(k);
    }

    // Tapers the high terms to soften the ripple of a cut-off series: with 10 terms the factor
    // falls from 0.994 at k = 1 to 0.086 at k = 10.
    if (o.hammingWindow)
        for (int32_t k = 1; k <= n; ++k)
            o.windowFactors[k] *= 0.54 + 0.46 * double(std::cos(float(pi / (2.0 * n) * (2.0 * k - 1.0))));
    if (o.gaussianSmoother)
    {
        // The exponent grows with the square of 2k - 1, so high terms fade first: prescale 1 and
        // width 50 give 0.95 for k = 1 and 0.31 for k = 3. Width 0 leaves all factors as they are.
        const double q = -1.8972712322919827e-5 * double(o.prescale) * double(o.prescale) * double(o.gaussianWidth) *
                         double(o.gaussianWidth);
        for (int32_t k = 1; k <= n; ++k)
            o.windowFactors[k] *= std::exp((2.0 * k - 1.0) * (2.0 * k - 1.0) * q);
    }
    // Zero means unset; the finer sample precision gets the tighter limit.
    if (o.tolerance == 0.0f)
        o.tolerance = o.twoBytePrecision ? 1e-5f : 0.0025f;
}

void computeLocalContrastAddback(LocalContrastOptions& o)
{
    for (int32_t k = 1; k <= o.termCount; ++k)
    {
        // Mode 1 needs the coefficients before their window factors, so the addback is taken first
        // and the coefficient windowed at the end of the same round. Calling this twice would
        // window them twice.
        if (o.addbackMode == 1)
            o.addbackCoefficients[k] = double(o.addbackFactor) * o.coefficients[k];
        else if (o.addbackMode == 2)
            o.addbackCoefficients[k] = double(o.addbackFactor) * lineCoefficient(k);
        else
            o.addbackCoefficients[k] = 0.0;
        o.coefficients[k] *= o.windowFactors[k];
    }
}

void finishLocalContrastSeries(LocalContrastOptions& o)
{
    const int32_t n = o.termCount;
    if (o.outputKind == 0 && o.diagnosticField != 0)
        o.outputKind = 1; // a field has no colour
    for (int32_t k = 1; k <= n; ++k)
    {
        // Mode 1 copied unwindowed values, so the factors are applied here, and only when the
        // addback is to be smoothed too.
        if (o.windowAddback)
            o.addbackCoefficients[k] *= o.windowFactors[k];
        o.coefficients[k] = roundThroughFloat(o.coefficients[k]);
        o.addbackCoefficients[k] = roundThroughFloat(o.addbackCoefficients[k]);
    }
    // The highest terms whose magnitudes together stay below the tolerance
    // are not worth a pass.
    o.activeTerms = 1;
    double sum = 0.0;
    // Adds magnitudes from the highest term down, the larger of coefficient and addback each time.
    // With tolerance 0.0025 and last magnitudes 0.002, 0.0008, 0.001 the sums are 0.001, 0.0018,
    // 0.0038, so the term with 0.002 is the last active one.
    for (int32_t k = n; k >= 1; --k)
    {
        const double c = o.coefficients[k];
        const double b = o.addbackCoefficients[k];
        sum += std::fabs(c) > std::fabs(b) ? std::fabs(c) : std::fabs(b);
        if (sum >= double(o.tolerance))
        {
            o.activeTerms = std::min(k, n);
            break;
        }
    }
    if (o.verbose)
        std::fputs(localContrastReport(o).c_str(), stderr);
}

std::string localContrastReport(const LocalContrastOptions& o)
{
    std::string text;
    if (o.coefficientSource == 2)
        text += format("HE factor: %f.\n", double(o.heFactor));
    if (o.outputKind != 2)
        text += "Colour input; ";
    else
        text += o.twoBytePrecision ? "Two-byte gray input; " : "Gray input; ";
    if (o.twoByteGreyOutput)
        text += "two-byte gray output.\n";
    else
        text += o.outputKind != 0 ? "gray output.\n" : "colour output.\n";
    text += o.twoBytePrecision ? "Two-byte precision process.\n" : "Standard precision process.\n";
    if (o.gaussianSmoother)
        text += format("Gaussian smoother width: %f.\n", double(o.gaussianWidth));
    if (o.hammingWindow)
        text += "Hamming windowing of HE series.\n";
    if (o.referenceImage)
        text += "Using separate histogram reference image.\n";
    if (o.dimensionSource == 1)
        text += "Filter dimensions from listfile.\n";
    if (o.coefficientSource == 1)
        text += "HE series coefficients from listfile.\n";
    text += format("Prescale: %f\tInput offset: %f.\n", double(o.prescale), double(o.inputOffset));
    if (o.passThrough > 0.0f)
        text += format("Pass-thru, factor %f.\n", double(o.passThrough));
    if (o.addbackMode == 1)
        text += format("Addback: zero-input, factor %f, ", double(o.addbackFactor));
    else if (o.addbackMode == 2)
        text += format("Addback: local-mean, factor %f, ", double(o.addbackFactor));
    if (o.addbackMode != 0)
        text += o.windowAddback ? "coefficients windowed/blurred.\n" : "coefficients NOT windowed/blurred.\n";
    text += format("Coefficient tolerance %f; active terms %d.\n", double(o.tolerance), o.activeTerms);
    // Indexed by the diagnostic field number; the empty entry keeps field 1 at index 1.
    static const char* const fields[] = {
        "", "DIAGNOSTIC OUTPUT: Raw cosine field.\n", "DIAGNOSTIC OUTPUT: Filtered cosine field.\n",
        "DIAGNOSTIC OUTPUT: Raw sine field.\n", "DIAGNOSTIC OUTPUT: Filtered sine field.\n"};
    if (o.diagnosticField >= 1 && o.diagnosticField <= 4)
        text += fields[o.diagnosticField];
    // Ends with the heading of the table whose rows localContrastTermLine formats, so the columns
    // there must keep this order.
    if (o.filterKind == 1)
        text += "Biased diffusion filtering.\nTerm:  cos-d sin-d; series; addback.\n";
    else
        text += "Window filtering.\nTerm:  cos-w cos-h sin-w sin-h; series; addback.\n";
    return text;
}

std::string localContrastTermLine(const LocalContrastOptions& o, int32_t k)
{
    // An empty string answers a number outside 1..termCount or a series not yet sized.
    if (k < 1 || k > o.termCount || o.coefficients == nullptr)
        return {};
    if (o.filterKind == 1)
        return format("%5u: %5d %5d  %12.6g %12.6g", unsigned(k), o.cosineWidth[k], o.sineWidth[k], o.coefficients[k],
                      o.addbackCoefficients[k]);
    return format("%5u: %5d %5d %5d %5d  %12.6g %12.6g", unsigned(k), o.cosineWidth[k], o.cosineHeight[k],
                  o.sineWidth[k], o.sineHeight[k], o.coefficients[k], o.addbackCoefficients[k]);
}

double evaluateSeries(const LocalContrastOptions& o, double x)
{
    // x is a grey difference divided by 255. The pass-through line that was subtracted from the
    // coefficients is added back, so the sum can be compared with idealCumulation.
    double sum = double(o.passThrough) * 2.0 * x;
    for (int32_t k = 1; k <= o.termCount && o.coefficients != nullptr; ++k)
        sum += o.coefficients[k] * std::sin((k - 0.5) * pi * x * double(o.prescale));
    return sum;
}

double idealCumulation(const LocalContrastOptions& o, double x)
{
    // Needed apart because with factor 0 the power below is 1 even at 0; the curve is then a step
    // from -1 to 1 with 0 in the middle. With factor 0.5 and prescale 1, x = 0.125 gives 0.5.
    if (x == 0.0)
        return 0.0;
    const double magnitude = std::pow(2.0 * double(o.prescale) * std::fabs(x), double(o.heFactor));
    return x < 0.0 ? -magnitude : magnitude;
}

// ---- The run ----------------------------------------------------------------------------------------

void runLocalContrast(LocalContrastProcess& process)
{
    LocalContrastOptions& o = process.options;
    // The order is binding: sizing sets the array pointers, the coefficients need them cleared,
    // the addback reads the unwindowed coefficients, and finishing rounds both and finds the
    // active terms.
    sizeLocalContrastSeries(o);
    computeLocalContrastCoefficients(o);
    computeLocalContrastAddback(o);
    finishLocalContrastSeries(o);

    LocalContrastPlanes& planes = process.planes;
    const size_t w = size_t(planes.width);
    const size_t h = size_t(planes.height);
    if (isRawField(o) || o.filterKind == 1)
    {
        planes.workElementSize = 2;
        // One row more than the image, because diffusion sweeps shift the picture by a row and
        // back.
        resizeLocalContrastBuffer(planes.work, w * (h + 1), sizeof(int16_t), 0.45);
    }
    else
    {
        planes.workElementSize = 4;
        // The extra row is the scratch for row sums in filterWindowed.
        resizeLocalContrastBuffer(planes.work, (w + 1) * (h + 1), sizeof(int32_t), 0.9);
    }
    if (planes.work.data != nullptr)
        std::memset(planes.work.data.get(), 0, planes.work.capacity);
    if (o.diagnosticField == 0)
    {
        resizeLocalContrastBuffer(planes.accumulator, w * h, sizeof(int16_t), 0.9);
        // initialiseAccumulator adds to what is there, and a kept buffer would bring the last
        // run's values.
        if (planes.accumulator.data != nullptr)
            std::memset(planes.accumulator.data.get(), 0, planes.accumulator.capacity);
    }
    else
        planes.accumulator = {};

    // Term 0 tells the first step to validate the windows and set up the accumulator.
    process.images.term = 0;
    while (stepLocalContrast(process))
    {
    }
}

bool stepLocalContrast(LocalContrastProcess& process)
{
    LocalContrastImages& images = process.images;
    LocalContrastOptions& o = process.options;
    if (images.term == 0)
    {
        validateWindows(process);
        initialiseAccumulator(process);
        images.term = o.firstTerm;
    }
    // Also reached on the first call when there are no terms; the output is then the pass-through
    // alone. Setting the term to 0 marks the run as finished, so a further call would begin a new
    // one.
    if (images.term > o.termCount)
    {
        writeLocalContrastResult(images, o, process.planes);
        images.term = 0;
        return false;
    }
    // Cosine first, then sine. Each pass overwrites the work plane and the tables, so it must be
    // accumulated before the next begins.
    for (int32_t cosinePass : {1, 0})
    {
        // A diagnostic field is the one pass that makes it.
        if (o.diagnosticField != 0 && cosinePass != (o.diagnosticField <= 2 ? 1 : 0))
            continue;
        process.pass.term = images.term;
        process.pass.cosinePass = cosinePass;
        prepareLocalContrastPass(o, process.pass);
        processLocalContrastPass(o, process.pass, process.planes);
    }
    ++images.term;
    return true;
}

void prepareLocalContrastPass(const LocalContrastOptions& o, LocalContrastPass& pass)
{
    const int32_t k = pass.term;
    const int32_t hw = pass.cosinePass ? o.cosineWidth[k] : o.sineWidth[k];
    const int32_t hh = pass.cosinePass ? o.cosineHeight[k] : o.sineHeight[k];
    // Window sums of full scale 255 * 2^23, or single field values of 255 *
    // 2^7 (diffusion, raw fields).
    const bool windowSums = o.filterKind != 1 && !isRawField(o);
    if (windowSums)
    {
        // Dividing by the window area is split into a table factor and a shift. For 25 x 25
        // pixels, 1 / 625 = 0.8192 * 2^-9, so the table carries 0.8192 and the shift is 9.
        const double area = double(2 * hh + 1) * double(2 * hw + 1);
        int exponentArea = 0;
        const double mantissaArea = std::frexp(1.0 / area, &exponentArea);
        pass.tableScale = float(mantissaArea * 255.0 * 8388608.0);
        pass.tableShift = -exponentArea;
    }
    else
    {
        // 255 * 128, the largest scale step that fits 16-bit samples with their sign.
        pass.tableScale = 32640.0f;
        pass.tableShift = 0;
    }

    // The smallest float keeps a zero coefficient's exponent far below any
    // other: such a term ends up shifted out of reach and adds nothing, and a
    // zero addback never takes the sine pass's shared exponent (a zero split
    // to exponent 0 would scale the coefficient there to nothing). Diffusion
    // needs it as much as window sums do.
    const double fullScale = windowSums ? 255.0 * 8388608.0 : 255.0 * 128.0;
    auto split = [&](double value, int& exponent)
    {
        // Splits a coefficient into a mantissa in 0.5..1 and an exponent, so the integer
        // multiplier keeps its precision however small the term is.
        const float scaled = float(value * 255.0 / fullScale / (255.0 * 64.0)) + FLT_MIN;
        return float(std::frexp(double(scaled), &exponent));
    };
    int exponentC = 0;
    int exponentB = 0;
    const float mantissaC = split(o.coefficients[k], exponentC);
    const float mantissaB = split(o.addbackCoefficients[k], exponentB);
    pass.coefficientMantissa = mantissaC * float(unit);
    pass.addbackMantissa = mantissaB * float(unit);

    // The sine pass adds coefficient and addback in one multiplier, so both need one exponent. The
    // larger wins and the other mantissa is scaled down: exponents -38 and -36 shrink the first to
    // a quarter.
    int32_t h = exponentC;
    if (!pass.cosinePass)
    {
        if (exponentB < exponentC)
            pass.addbackMantissa = float(std::ldexp(double(pass.addbackMantissa), exponentB - exponentC));
        else
        {
            pass.coefficientMantissa = float(std::ldexp(double(pass.coefficientMantissa), exponentC - exponentB));
            h = exponentB;
        }
    }
    pass.coefficientExponent = h;
    // Undoes the mantissa scaling. A coefficient of 1 with window sums has exponent -36 and
    // mantissa 8192, which gives shift 14: a full-scale field of 32640 * 8192 >> 14 is 16320,
    // which is 1.0 in the accumulator.
    pass.productShift = (windowSums ? -22 : -6) - h;
    // The term's angle per grey level, rounded to float. For k = 1 and prescale 1 it is pi / 510,
    // so a difference of 255 levels spans a quarter turn.
    pass.omega = double(float((2.0 * k - 1.0) * pi / 255.0 * double(o.prescale) * 0.5));
}

void processLocalContrastPass(const LocalContrastOptions& o, LocalContrastPass& pass, LocalContrastPlanes& planes)
{
    // A diagnostic field is shown whatever its term's coefficient.
    if (o.diagnosticField == 0 && (pass.productShift >= 32 || pass.term > o.activeTerms))
        return;
    const int32_t k = pass.term;
    const int32_t hw = pass.cosinePass ? o.cosineWidth[k] : o.sineWidth[k];
    const int32_t hh = pass.cosinePass ? o.cosineHeight[k] : o.sineHeight[k];
    if (isRawField(o))
    {
        int16_t* plane = shortWorkPlane(planes);
        if (plane == nullptr)
            return;
        buildFieldTables(o, pass, double(pass.tableScale));
        mapField(o, pass, planes, plane);
    }
    else if (o.filterKind == 1)
        filterByDiffusion(o, pass, planes, hw);
    else
        filterWindowed(o, pass, planes, hw, hh);
    if (o.diagnosticField == 0)
        accumulateTerm(o, pass, planes);
}

void filterWindowed(const LocalContrastOptions& o, LocalContrastPass& pass, LocalContrastPlanes& planes, int32_t hw,
                    int32_t hh)
{
    const int32_t width = planes.width;
    const int32_t height = planes.height;
    int32_t* work = workPlane(planes);
    if (work == nullptr || width <= 0 || height <= 0)
        return;
    // Never sum outside the planes, whatever the caller asks.
    hw = std::clamp(hw, 0, (width - 1) / 2);
    hh = std::clamp(hh, 0, (height - 1) / 2);
    const int32_t across = 2 * hw + 1;
    const int32_t down = 2 * hh + 1;

    // The field table, scaled so that every row sum and every window sum
    // stays below 255 * 2^23: a row sum is the row mean times 255 * 2^23 *
    // m, m in [0.5, 1), and the shift makes the column of row sums add up to
    // the window mean times 255 * 2^23.
    int exponentArea = 0;
    // For 25 x 25 the row factor is 25 * 0.8192 = 20.48 = 0.64 * 2^5, so g is 5 and the row shift
    // 9 - 5 = 4. A full row sum is then 0.64 of full scale, and 25 of them shifted by 4 make
    // exactly 1.0. For a single pixel the row shift is -1, a doubling.
    const double mantissaArea = std::frexp(1.0 / (double(down) * double(across)), &exponentArea);
    int g = 0;
    std::frexp(double(across) * mantissaArea, &g);
    buildFieldTables(o, pass, double(pass.tableScale) * std::ldexp(1.0, -g));
    const int32_t rowShift = pass.tableShift - g;

    // Image row r lives in plane row r + 1; plane row 0 is scratch.
    const size_t stride = size_t(width);
    int32_t* scratch = work;
    for (int32_t r = 0; r < height; ++r)
    {
        int32_t* row = work + size_t(r + 1) * stride;
        mapFieldRow(o, pass, planes, r, row);

        // Row sums of `across` values, windows clamped inside the row.
        int64_t sum = 0;
        for (int32_t x = 0; x < across; ++x)
            sum += row[x];
        for (int32_t x = 0; x < width; ++x)
        {
            // Near the borders the window stops moving instead of shrinking, so the sum covers the
            // same number of pixels everywhere and one scale fits all.
            const int32_t start = std::clamp(x - hw, 0, width - across);
            // Adds the entering value and drops the leaving one, but only when the window has
            // moved by one; while it rests at either border the sum is kept.
            if (start > 0 && start == x - hw)
                sum += int64_t(row[start + across - 1]) - int64_t(row[start - 1]);
            // Goes to the scratch row because the unsummed values of this row are still needed as
            // leaving values further right.
            scratch[x] = int32_t(shiftRight(sum, rowShift));
        }
        std::memcpy(row, scratch, stride * sizeof(int32_t));
    }

    // Column sums of `down` rows, image row r's into plane row r. Plane row
    // q is read for the last time at step q + hh (as the leaving row), so
    // each step's sums wait in a ring of hh + 1 rows until their plane row
    // is free.
    std::vector<int64_t> columns(stride, 0);
    // The first window, image rows 0 to down - 1, which lie one plane row lower because of the
    // scratch row.
    for (int32_t r = 0; r < down; ++r)
    {
        const int32_t* row = work + size_t(r + 1) * stride;
        for (int32_t x = 0; x < width; ++x)
            columns[size_t(x)] += row[x];
    }
    const size_t ringRows = size_t(hh) + 1;
    std::vector<int32_t> ring(ringRows * stride);
    // Row q waits in slot q % (hh + 1). At most hh + 1 rows are pending, so a slot is written out
    // before its next use.
    auto flush = [&](int32_t q)
    { std::memcpy(work + size_t(q) * stride, &ring[(size_t(q) % ringRows) * stride], stride * sizeof(int32_t)); };
    for (int32_t r = 0; r < height; ++r)
    {
        const int32_t start = std::clamp(r - hh, 0, height - down);
        if (start > 0 && start == r - hh)
        {
            // The new last image row start + down - 1 and the dropped image row start - 1, both
            // one plane row further down.
            const int32_t* entering = work + size_t(start + down) * stride;
            const int32_t* leaving = work + size_t(start) * stride;
            for (int32_t x = 0; x < width; ++x)
                columns[size_t(x)] += int64_t(entering[x]) - int64_t(leaving[x]);
        }
        int32_t* pending = &ring[(size_t(r) % ringRows) * stride];
        for (int32_t x = 0; x < width; ++x)
            pending[x] = int32_t(columns[size_t(x)]);
        // This step was the last to read plane row r - hh, so its result may now replace it.
        if (r - hh >= 0)
            flush(r - hh);
    }
    // The last hh rows have no later step to release them and are written out here.
    for (int32_t q = std::max(0, height - hh); q < height; ++q)
        flush(q);
}

void filterByDiffusion(const LocalContrastOptions& o, LocalContrastPass& pass, LocalContrastPlanes& planes,
                       int32_t sweeps)
{
    const int32_t width = planes.width;
    const int32_t height = planes.height;
    int16_t* plane = shortWorkPlane(planes);
    if (plane == nullptr || width <= 0 || height <= 0)
        return;
    buildFieldTables(o, pass, double(pass.tableScale));
    mapField(o, pass, planes, plane);

    const size_t stride = size_t(width);
    const uint8_t* biasH = bytePlane(planes, planes.biasHorizontal);
    const uint8_t* biasV = bytePlane(planes, planes.biasVertical);
    // Sweeps work in one plane with a spare row: even sweeps move the picture down a row, odd
    // sweeps move it back up, and walking against the shift keeps unread rows intact.
    auto rowAt = [&](int32_t position) { return plane + size_t(position) * stride; };
    // Image row r, centred at plane row `from`, diffused into plane row `to`
    // (one row away): the row there is needed by no later step of the sweep.
    auto diffuseRow = [&](int32_t r, int32_t from, int32_t to)
    {
        const int16_t* up = rowAt(from - 1);
        const int16_t* centre = rowAt(from);
        const int16_t* down = rowAt(from + 1);
        int16_t* out = rowAt(to);
        const uint8_t* h = biasH != nullptr ? biasH + size_t(r) * stride : nullptr;
        const uint8_t* u = biasV != nullptr ? biasV + size_t(r) * stride : nullptr;
        for (int32_t x = 1; x + 1 < width; ++x)
        {
            // Without biases every neighbour weighs 256 of 2048.
            const int32_t left = h != nullptr ? 511 - 2 * h[x] : 256;
            const int32_t right = h != nullptr ? 2 * h[x] + 1 : 256;
            const int32_t below = u != nullptr ? 2 * u[x] + 1 : 256;
            const int32_t above = u != nullptr ? 511 - 2 * u[x] : 256;
            // `out` may be `down` or `up`: its element x is read before it is written.
            out[x] = int16_t(
                (1024 * centre[x] + left * centre[x - 1] + right * centre[x + 1] + below * down[x] + above * up[x]) >>
                11);
        }
        // The outer columns lack a neighbour and keep their values, as the first and last rows do
        // in each sweep.
        out[0] = centre[0];
        out[width - 1] = centre[width - 1];
    };
    const size_t rowBytes = stride * sizeof(int16_t);
    for (int32_t sweep = 0; sweep < sweeps; ++sweep)
    {
        if (sweep % 2 == 0)
        {
            // Bottom up, image rows from plane rows 0..height - 1 into 1..height.
            std::memcpy(rowAt(height), rowAt(height - 1), rowBytes);
            for (int32_t r = height - 2; r >= 1; --r)
                diffuseRow(r, r, r + 1);
            if (height > 1)
                std::memcpy(rowAt(1), rowAt(0), rowBytes);
        }
        else
        {
            // Top down, back from plane rows 1..height into 0..height - 1.
            std::memcpy(rowAt(0), rowAt(1), rowBytes);
            for (int32_t r = 1; r + 1 < height; ++r)
                diffuseRow(r, r + 1, r);
            if (height > 1)
                std::memcpy(rowAt(height - 1), rowAt(height), rowBytes);
        }
    }
    // An odd number of sweeps ends one row low; accumulateTerm expects image row r in plane row r.
    // The ranges overlap, hence memmove.
    if (sweeps > 0 && sweeps % 2 == 1)
        std::memmove(rowAt(0), rowAt(1), size_t(height) * rowBytes);
}

namespace
{
// Window sums give their high 16 bits (arithmetic), diffusion its value.
inline int64_t filteredValue(const int32_t* sums, size_t i)
{
    // Brings full scale 255 * 2^23 down to 32640, the scale of the 16-bit fields; the product
    // shift's -22 against -6 accounts for these 16 bits.
    return sums[i] >> 16;
}

inline int64_t filteredValue(const int16_t* field, size_t i)
{
    return field[i];
}

// One loop per plane type and sample precision: no branch per pixel.
template <bool twoByte, typename Plane>
void accumulateFrom(const Plane* plane, const LocalContrastPass& pass, const LocalContrastPlanes& planes, int16_t* acc)
{
    const uint8_t* grey = planes.grey.data.get();
    const uint8_t* low = lowBytePlane(planes);
    // Used by the two-byte branch alone; in single-byte precision the multiplier table already
    // contains the addback.
    const double addback = pass.cosinePass ? 0.0 : double(pass.addbackMantissa);
    const int32_t shift = pass.productShift;
    // Half of the divisor makes the shift round to nearest; without a right shift there is nothing
    // to round.
    const int64_t half = shift >= 1 ? int64_t(1) << (shift - 1) : 0;
    const size_t count = size_t(planes.width) * size_t(planes.height);
    for (size_t i = 0; i < count; ++i)
    {
        int64_t multiplier = 0;
        if constexpr (twoByte)
            multiplier = int64_t(std::trunc(pass.highCos[grey[i]] * pass.lowCos[low[i]] +
                                            pass.highSin[grey[i]] * pass.lowSin[low[i]] + addback + 0.5));
        else
            multiplier = pass.multiplierTable[grey[i]];
        // The product is formed in 64 bits and only the running total is folded to 16.
        acc[i] = wrap16(int64_t(acc[i]) + shiftRight(half + filteredValue(plane, i) * multiplier, shift));
    }
}

template <typename Plane>
void accumulateFrom(const Plane* plane, const LocalContrastOptions& o, const LocalContrastPass& pass,
                    const LocalContrastPlanes& planes, int16_t* acc)
{
    if (o.twoBytePrecision)
        accumulateFrom<true>(plane, pass, planes, acc);
    else
        accumulateFrom<false>(plane, pass, planes, acc);
}
} // namespace

void accumulateTerm(const LocalContrastOptions& o, LocalContrastPass& pass, LocalContrastPlanes& planes)
{
    const int32_t* sums = workPlane(planes);
    const int16_t* field = shortWorkPlane(planes);
    int16_t* acc = accumulatorPlane(planes);
    if ((sums == nullptr && field == nullptr) || acc == nullptr)
        return;
    // Replaces the field tables, so the filter for this pass must have finished.
    buildMultiplierTables(o, pass);
    if (sums != nullptr)
        accumulateFrom(sums, o, pass, planes, acc);
    else
        accumulateFrom(field, o, pass, planes, acc);
}

// ---- Output -------------------------------------------------------------------------------------------

int32_t limitLuminanceToGamut(float& x, float& y, int32_t& luminance, bool desaturate)
{
    // The white point towards which colours are moved. Lines drawn from it to the corners of the
    // colour triangle decide which channel reaches 255 first.
    const double whiteX = 0.3128;
    const double whiteY = 0.329;
    const double dx = double(x);
    const double dy = double(y);
    const double dz = 1.0 - dx - dy;

    enum Channel
    {
        red,
        green,
        blue
    } channel;
    if (dy > whiteY)
        channel = (dx > whiteX && (dy - whiteY) < (dx - whiteX) * 0.176247 / 0.10651899999999997) ? red : green;
    else
        channel = ((dy - whiteY) * 0.008145999999999987 / -0.17480500000000002 > (dx - whiteX)) ? blue : red;

    // That channel's value per unit of luminance at this chromaticity; 255 divided by it is the
    // greatest luminance that can be shown.
    double value = 0.0;
    if (channel == red)
        value = 3.240479 * dx / dy - 1.53715 - 0.498535 * dz / dy;
    else if (channel == green)
        value = 1.876992 - 0.969256 * dx / dy + 0.041556 * dz / dy;
    else
        value = 1.057311 * dz / dy + 0.055648 * dx / dy - 0.204043;
    // A chromaticity at or beyond the channel's zero line shows any luminance.
    const double limit = 255.0 / value;
    const int32_t largest = (value > 0.0 && limit < double(INT_MAX)) ? int32_t(limit) : INT_MAX;

    if (largest >= luminance)
        return 0;
    // Keeps the chromaticity and gives up brightness. The return value is 0 because x and y are
    // unchanged, so the caller goes on scaling its own X and Z.
    if (!desaturate)
    {
        luminance = largest;
        return 0;
    }
    // At full luminance only white fits, so the search along the line is skipped.
    if (luminance >= 255)
    {
        x = float(whiteX);
        y = float(whiteY);
        luminance = 255;
        return luminance - largest;
    }
    // Walks from the colour towards white along a straight line of slope m and solves for the y at
    // which the limiting channel is exactly 255 at the wanted luminance. The non-zero return tells
    // the caller to use the new x and y.
    const double m = (whiteX - dx) / (whiteY - dy);
    const double r = 255.0 / double(luminance);
    double t = 0.0;
    if (channel == red)
        t = (3.739014 * dx - 3.739014 * m * dy - 0.498535) / (r - 3.739014 * m + 1.53715 - 0.498535);
    else if (channel == green)
        t = (1.010812 * m * dy - 1.010812 * dx + 0.041556) / (r + 1.010812 * m - 1.876992 + 0.041556);
    else
        t = (1.001663 * m * dy - 1.001663 * dx + 1.057311) / (r + 1.001663 * m + 0.204043 + 1.057311);
    x = float((t - dy) * m + dx);
    y = float(t);
    return luminance - largest;
}

namespace
{
uint8_t toByte(double value)
{
    return uint8_t(std::clamp(std::trunc(value), 0.0, 255.0));
}

// One colour pixel around the new brightness e (G = e held to 0..255).
void rebuildColour(uint8_t* out, int32_t r, int32_t g0, int32_t b, int32_t e, int32_t grey, int32_t mode)
{
    const double y = 0.212671 * r + 0.71516 * g0 + 0.072169 * b;
    const int32_t largestChannel = std::max({r, g0, b});
    // Weight of the plain grey for dark pixels: 1 at black, about 0.52 when the largest channel is
    // 50. It is applied below a largest channel of 127, in modes 1, 3, 6 and 8.
    const float dark = std::pow((255.0f - float(largestChannel)) / 255.0f, 3.0f);
    double channels[3] = {double(r), double(g0), double(b)};

    if (mode >= 0 && mode <= 3)
    {
        // X and Z rows as the enhancer has always used them (not the
        // textbook sRGB matrix): changing them would change every colour.
        const int32_t bigX = int32_t(0.392453 * r + 0.37758 * g0 + 0.180423 * b);
        const int32_t bigZ = int32_t(0.009334 * r + 0.119193 * g0 + 0.950227 * b);
        const int32_t bigY = int32_t(y);
        int32_t newX = 0;
        int32_t newZ = 0;
        // Only brightening can push a channel past 255 through the luminance, so only this branch
        // asks for the gamut limit; it may lower e or change the chromaticity. Modes 0 and 1
        // desaturate, 2 and 3 lower the brightness.
        if (bigY < e)
        {
            const float total = float(bigX + bigY + bigZ);
            float cx = float(bigX) / total;
            float cy = float(bigY) / total;
            if (limitLuminanceToGamut(cx, cy, e, mode == 0 || mode == 1) != 0)
            {
                newX = int32_t(double(e) * double(cx) / double(cy));
                newZ = int32_t((1.0 - double(cx) - double(cy)) * double(e) / double(cy));
            }
            else
            {
                // Scaling X and Z with the luminance keeps the chromaticity, and so the hue.
                newX = bigX * e / bigY;
                newZ = bigZ * e / bigY;
            }
        }
        else
        {
            e = std::max(e, 0);
            newX = bigX * e / bigY;
            newZ = bigZ * e / bigY;
        }
        channels[0] = std::trunc(3.240479 * newX - 1.53715 * e - 0.498535 * newZ + 0.5);
        channels[1] = std::trunc(-0.969256 * newX + 1.876992 * e + 0.041556 * newZ + 0.5);
        channels[2] = std::trunc(0.055648 * newX - 0.204043 * e + 1.057311 * newZ + 0.5);
        for (double& c : channels)
            c = std::clamp(c, 0.0, 255.0);
    }
    else if (mode >= 5 && mode <= 8)
    {
        // Keeps the differences from the mean and rescales them to the room at the new grey. For
        // 200, 100, 50 the mean is 117 and the differences 83, -17, -67; at grey 150 the scale is
        // 7035 / 9247 = 0.76, giving 213, 137, 99. The added 1 prevents a division by 0.
        const int32_t a = int32_t(y);
        const int32_t d[3] = {r - a, g0 - a, b - a};
        const int32_t dmax = std::max({d[0], d[1], d[2]});
        const int32_t dmin = std::abs(std::min({d[0], d[1], d[2]}));
        const double scale =
            double(std::min(dmax * grey, (255 - grey) * dmin)) / double(std::min(dmax * a, (255 - a) * dmin) + 1);
        for (int i = 0; i < 3; ++i)
            channels[i] = std::trunc(d[i] * scale + grey);
        if (mode >= 7)
        {
            // Fades to grey close to white: the eighth power is 1 for pure white but only 0.004 at
            // half brightness.
            const double s = std::pow((r + g0 + b) / 765.0, 8.0);
            for (double& c : channels)
                c = std::trunc(c * (1.0 - s) + grey * s);
        }
    }
    if ((mode == 1 || mode == 3 || mode == 6 || mode == 8) && largestChannel < 127)
        for (double& c : channels)
            c = std::trunc(c * (1.0 - double(dark)) + grey * double(dark));

    // Byte 0 is left alone, so the destination keeps its own alpha.
    out[1] = toByte(channels[0]);
    out[2] = toByte(channels[1]);
    out[3] = toByte(channels[2]);
}

// The value to show, 16320 standing for 1.0: the accumulator, or a
// diagnostic field from the work plane (window sums of full scale 255 *
// 2^23, single values of 255 * 2^7).
int32_t outputValue(const LocalContrastOptions& o, const LocalContrastPlanes& planes, size_t i)
{
    if (o.diagnosticField == 0)
    {
        const int16_t* acc = accumulatorPlane(planes);
        return acc != nullptr ? acc[i] : 0;
    }
    // 255 * 2^23 >> 17 and 32640 >> 1 are both 16320, so fields and accumulator share the same
    // output scale.
    if (const int32_t* sums = workPlane(planes))
        return sums[i] >> 17;
    if (const int16_t* field = shortWorkPlane(planes))
        return field[i] >> 1;
    return 0;
}

void writeGreyResult(SxImageRgbaBytes& destination, const LocalContrastOptions& o, const LocalContrastPlanes& planes)
{
    for (int32_t y = 0; y < planes.height; ++y)
    {
        uint8_t* out = destination.getRow(y);
        for (int32_t x = 0; x < planes.width; ++x, out += 4)
        {
            const int32_t value = outputValue(o, planes, size_t(y) * size_t(planes.width) + size_t(x));
            if (o.twoByteGreyOutput)
            {
                // Spreads -16320..16320 over 0..65280, with the high byte in red and green and the
                // low byte in blue.
                const int32_t wide = std::clamp(value * 2 + 32640, 0, 65535);
                out[1] = out[2] = uint8_t(wide >> 8);
                out[3] = uint8_t(wide & 0xff);
            }
            else
            {
                // 16448 is where the shifted value would reach 256. The value 0 becomes 127.
                const int32_t grey = value >= 16448 ? 255 : value < -unit ? 0 : (value + unit) >> 7;
                out[1] = out[2] = out[3] = uint8_t(grey);
            }
        }
    }
}
} // namespace

void writeLocalContrastResult(const LocalContrastImages& images, const LocalContrastOptions& o,
                              const LocalContrastPlanes& planes)
{
    if (images.source == nullptr || images.destination == nullptr)
        return;
    if (o.outputKind != 0)
    {
        writeGreyResult(*images.destination, o, planes);
        return;
    }
    const int16_t* acc = accumulatorPlane(planes);
    if (acc == nullptr)
        return;
    for (int32_t y = 0; y < planes.height; ++y)
    {
        const uint8_t* in = images.source->getRow(y);
        uint8_t* out = images.destination->getRow(y);
        const int16_t* accRow = acc + size_t(y) * size_t(planes.width);
        for (int32_t x = 0; x < planes.width; ++x, in += 4, out += 4)
        {
            // May be negative here; rebuildColour receives that and raises it to 0 in its
            // darkening branch, while the plain grey is held to 0 at once.
            const int32_t e = std::min((int32_t(accRow[x]) + unit) / 128, 255);
            const int32_t grey = std::max(e, 0);
            // Read into locals before anything is written, so the source pixel may be the
            // destination pixel.
            const int32_t r = in[1], g0 = in[2], b = in[3];
            // Such pixels have too little colour to rescale. The limits also keep rebuildColour's
            // integer luminance at 1 or more, since red 6, green 2 or blue 15 alone give 1.28,
            // 1.43 or 1.08, and it divides by that value.
            const bool nearBlack = r < 5.20209854658134 && g0 < 1.898288494882264 && b < 14.356364921226566;
            if ((r == g0 && g0 == b) || nearBlack || o.colourMode == 4)
            {
                out[1] = out[2] = out[3] = uint8_t(grey);
                continue;
            }
            // An unknown mode passes the source colour through unchanged.
            if (o.colourMode < 0 || o.colourMode > 8)
            {
                out[1] = uint8_t(r);
                out[2] = uint8_t(g0);
                out[3] = uint8_t(b);
                continue;
            }
            rebuildColour(out, r, g0, b, e, grey, o.colourMode);
        }
    }
}

int32_t localContrastWindowSize(int32_t width, int32_t height, float windowAmount)
{
    const float longer = float(std::max(width, height));
    // Scales with the longer side so the effect looks alike at any resolution: amount 0.5 on 2048
    // pixels gives 60 * 2 = 120.
    return int32_t((windowAmount * 100.0f + 10.0f) * (longer * (1.0f / 1024.0f)));
}

void applyLocalContrastControls(LocalContrastProcess& process, float windowAmount, float strength, float terms,
                                float smoothing, float keep)
{
    LocalContrastOptions& o = process.options;
    const SxImageRgbaBytes* image = process.images.destination;
    // Sized from the destination, which loading later requires to match the source.
    const int32_t window = image != nullptr ? localContrastWindowSize(image->width, image->height, windowAmount) : 0;
    o.windowWidth = window;
    o.windowHeight = window;
    // At most 15 terms for a control of 1; 0 leaves the pass-through only.
    o.termCount = int32_t(terms * 15.0f);
    // Strength 1 gives factor 0, the step of full equalisation. Strength 0 with keep 0 gives
    // factor and pass-through 1, where the coefficients cancel to about 0 and the brightness stays
    // nearly as it was. The series expects strength within 0..1.
    o.heFactor = 1.0f - strength;
    o.passThrough = 1.0f - keep;
    o.gaussianWidth = smoothing * 100.0f;
    o.colourMode = 1;
    // Zero makes the coefficient setup choose the tolerance for the precision in use.
    o.tolerance = 0.0f;
}

void enhanceLocalContrast(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float windowAmount,
                          float strength, float terms, float smoothing, float keep)
{
    std::unique_ptr<LocalContrastProcess> process = createLocalContrastProcess(destination, source);
    applyLocalContrastControls(*process, windowAmount, strength, terms, smoothing, keep);
    // Missing pixels or unequal sizes end here with the destination unwritten.
    if (!loadLocalContrastSource(*process))
        return;
    runLocalContrast(*process);
}
