#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class SxImageRgbaBytes;

// Local contrast enhancement: every pixel's new brightness is its rank among
// the brightnesses of a square window around it, softened and mixed with the
// pixel's own brightness, and the colour is rebuilt around it. The rank is a
// truncated sine series of the step function, each term evaluated for all
// pixels at once with box sums, so the cost per term does not depend on the
// window size. The run is a small process: options, series, then one
// filtering step per term and the output.

// A buffer that keeps its memory while a smaller size still uses enough of
// it (see resizeLocalContrastBuffer).
struct LocalContrastBuffer
{
    std::unique_ptr<uint8_t[]> data;
    size_t capacity = 0; // bytes
};

// Keeps the buffer when the needed size (count * elementSize) is not zero,
// fits the capacity and is at least slack times it; otherwise frees it and
// allocates exactly the needed size, zeroed (nothing for zero), and the
// capacity becomes that size. Answers whether the buffer was replaced.
bool resizeLocalContrastBuffer(LocalContrastBuffer& buffer, size_t count, size_t elementSize, double slack);

struct LocalContrastImages
{
    const SxImageRgbaBytes* source = nullptr;
    SxImageRgbaBytes* destination = nullptr;
    int32_t term = 0; // 0 = not started
};

// What a run is asked to do. The series arrays are indexed 1..termCount.
struct LocalContrastOptions
{
    LocalContrastOptions();

    // 0 none; 1 raw cosine field, 2 filtered cosine field, 3 raw sine field,
    // 4 filtered sine field of the last term, written as grey instead of the
    // result.
    int32_t diagnosticField = 0;
    int32_t termCount = 240;
    int32_t firstTerm = 0;
    int32_t allocatedTerms = 0;
    int32_t activeTerms = 0;
    uint8_t verbose = 1;
    uint8_t hammingWindow = 0;
    uint8_t gaussianSmoother = 0;
    uint8_t windowAddback = 1;
    uint8_t twoBytePrecision = 0;  // samples are grey + lowByte / 256
    uint8_t twoByteGreyOutput = 0; // grey output with 16 bits
    int32_t outputKind = 0;        // 0 colour output, 1 grey output, 2 grey input and output
    int32_t coefficientSource = 0; // 0 step function (full equalisation), 1 as given, 2 from the HE factor

    // One block of seriesLength entries: three double and four int arrays.
    LocalContrastBuffer seriesBlock;
    int32_t seriesLength = 0;
    double* coefficients = nullptr;
    double* windowFactors = nullptr;
    double* addbackCoefficients = nullptr;
    int32_t* cosineWidth = nullptr; // half sizes: a window spans 2h + 1 pixels; sweeps in diffusion
    int32_t* cosineHeight = nullptr;
    int32_t* sineWidth = nullptr;
    int32_t* sineHeight = nullptr;

    int32_t filterKind = 0; // 0 window sums, 1 biased diffusion
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
    float addbackFactor = 0.0f;
    int32_t dimensionSource = 0; // 1 per-term sizes as given, 2 every term from windowWidth and windowHeight
    int32_t prescaleGiven = 0;
    int32_t passThroughGiven = 0;
    int32_t addbackMode = 0; // 0 none, 1 zero-input, 2 local mean
    float passThrough = 0.0f;
    float prescale = 0.0f;
    float heFactor = 0.0f; // 0 full equalisation, 1 identity
    float inputOffset = 127.5f;
    float gaussianWidth = 0.0f;
    float tolerance = 0.0f;
    int32_t colourMode = 0;     // 0..8, see writeLocalContrastResult
    int32_t referenceImage = 0; // a separate histogram reference image was given
};

// The working values of one pass of one term.
struct LocalContrastPass
{
    int32_t tableShift = 0;
    int32_t coefficientExponent = 0;
    float tableScale = 0.0f;
    float coefficientMantissa = 0.0f;
    int32_t cosinePass = 0;
    int32_t term = 0;
    int32_t productShift = 0;
    std::array<int32_t, 256> fieldTable{};
    std::array<int32_t, 256> multiplierTable{};
    // Two-byte precision: f(omega (hi + lo / 256 - o)) = A[hi] C[lo] + B[hi] D[lo].
    std::array<double, 256> highCos{}; // A
    std::array<double, 256> highSin{}; // B
    std::array<double, 256> lowCos{};  // C
    std::array<double, 256> lowSin{};  // D
    float addbackMantissa = 0.0f;
    double omega = 0.0;
};

struct LocalContrastPlanes
{
    int32_t width = 0;
    int32_t height = 0;
    LocalContrastBuffer grey; // one byte per pixel
    // Optional byte planes of the same size. The low bytes of two-byte
    // samples (the grey plane itself when empty); the horizontal and vertical
    // biases of diffusion (127.5, the plain average, when empty).
    LocalContrastBuffer lowByte;
    LocalContrastBuffer biasHorizontal;
    LocalContrastBuffer biasVertical;
    // Window sums: (width + 1) x (height + 1) 32-bit values, row 0 scratch.
    // Diffusion and raw fields: width x (height + 1) 16-bit values.
    LocalContrastBuffer work;
    int32_t workElementSize = 4;
    LocalContrastBuffer accumulator; // width x height 16-bit, 16320 stands for 1.0
};

struct LocalContrastProcess
{
    LocalContrastImages images;
    LocalContrastOptions options;
    LocalContrastPass pass;
    LocalContrastPlanes planes;
};

// The one entry point. Controls: window amount a (window = (100a + 10) / 1024
// of the longer side), strength (1 = full equalisation), terms (15 per unit),
// smoothing (histogram smoothing, 100 grey levels per unit) and keep (share
// of the pixel's own brightness taken away: pass-through 1 - keep). Source
// and destination have the same size and may be one image; the destination's
// alpha is not written. Different sizes leave the destination alone.
void enhanceLocalContrast(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, float windowAmount,
                          float strength, float terms, float smoothing, float keep);

// The window side for the window amount: (100a + 10) / 1024 of the longer
// side, in whole pixels.
int32_t localContrastWindowSize(int32_t width, int32_t height, float windowAmount);
// Sets the options for enhanceLocalContrast's five controls (colour mode 1).
void applyLocalContrastControls(LocalContrastProcess& process, float windowAmount, float strength, float terms,
                                float smoothing, float keep);

// A process with the defaults of a run (full HE-factor series, Hamming
// window, Gaussian smoothing on, pass-through 1, window filtering, grey input
// and output, colour mode 0, verbose off).
std::unique_ptr<LocalContrastProcess> createLocalContrastProcess(SxImageRgbaBytes& destination,
                                                                 const SxImageRgbaBytes& source);
// The grey plane: trunc(0.212671 R + 0.71516 G + 0.072169 B), and the
// options a colour image needs: colour output, window filtering, one-byte
// samples (a caller may change them afterwards). False when the images are
// empty or differ in size.
bool loadLocalContrastSource(LocalContrastProcess& process);
// Series, report (when verbose), planes, then every term and the output.
void runLocalContrast(LocalContrastProcess& process);

// The stages of the series, in the order runLocalContrast calls them.
void sizeLocalContrastSeries(LocalContrastOptions& options);
void computeLocalContrastCoefficients(LocalContrastOptions& options);
void computeLocalContrastAddback(LocalContrastOptions& options);
void finishLocalContrastSeries(LocalContrastOptions& options);
// The report of the options and the series, one line per item, as the
// standard error stream gets it when verbose.
std::string localContrastReport(const LocalContrastOptions& options);
// One term's line of the series table that follows the report's header
// line (no newline).
std::string localContrastTermLine(const LocalContrastOptions& options, int32_t term);

// The series and its target curve at x (in units of 255 grey levels).
double evaluateSeries(const LocalContrastOptions& options, double x);
double idealCumulation(const LocalContrastOptions& options, double x);

// True while terms remain: the first call checks the windows (shrinking any
// the image cannot hold) and starts the accumulator; each further call runs
// one term's cosine and sine passes; the call after the last term writes the
// destination and answers false.
bool stepLocalContrast(LocalContrastProcess& process);
void prepareLocalContrastPass(const LocalContrastOptions& options, LocalContrastPass& pass);
void processLocalContrastPass(const LocalContrastOptions& options, LocalContrastPass& pass,
                              LocalContrastPlanes& planes);
// Box sums of the pass's field over windows of half size hw x hh, clamped
// inside the image, into the 32-bit work plane's rows 0..height - 1.
void filterWindowed(const LocalContrastOptions& options, LocalContrastPass& pass, LocalContrastPlanes& planes,
                    int32_t hw, int32_t hh);
// The pass's field (32640 stands for 1.0) into the 16-bit work plane's rows
// 0..height - 1, then `sweeps` steps of biased diffusion: every inner pixel
// becomes (1024 C + (511 - 2h) L + (2h + 1) R + (2u + 1) D + (511 - 2u) U)
// >> 11 of its old value and its neighbours (h, u the bias bytes); border
// pixels keep their values.
void filterByDiffusion(const LocalContrastOptions& options, LocalContrastPass& pass, LocalContrastPlanes& planes,
                       int32_t sweeps);
// Adds the pass's term to the accumulator from the filtered field: window
// sums from the 32-bit plane, diffused values from the 16-bit one.
void accumulateTerm(const LocalContrastOptions& options, LocalContrastPass& pass, LocalContrastPlanes& planes);

// Turns the accumulator into brightness and rebuilds each pixel's colour
// (mode 0..3 keep the chromaticity, 4 grey, 5..8 keep the chroma offsets;
// 1, 3, 6 and 8 pull dark pixels toward the new grey, 7 and 8 bright ones;
// 0 and 1 desaturate toward white where the brightness leaves the gamut; a
// negative mode keeps the colour). Grey output (outputKind 1 or 2) writes
// the grey into bytes 1..3, or with twoByteGreyOutput the 16-bit grey as
// high, high, low byte. Bytes 1..3 of the destination only.
void writeLocalContrastResult(const LocalContrastImages& images, const LocalContrastOptions& options,
                              const LocalContrastPlanes& planes);

// For chromaticity (x, y) and luminance (0..255): when the luminance is more
// than the chromaticity can show, desaturate moves (x, y) toward white until
// it fits (white at 255 and above), otherwise the luminance is lowered to the
// largest that fits. Answers how much it was above that largest, when it
// desaturated; else 0.
int32_t limitLuminanceToGamut(float& x, float& y, int32_t& luminance, bool desaturate);
