/*
 * Converts single colours between RGB and other spaces, and whole images to and from Lab. The
 * linear spaces each use one constant matrix and its compile-time inverse; the perceptual ones go
 * from sRGB through linear light and XYZ, so the srgbTo... and ...ToSrgb functions only chain two
 * smaller steps. Inputs are taken by value, so a caller may pass the same variables as inputs and
 * outputs. The image functions run the same per-colour code on each shared pixel, with components
 * stored as alpha, red, green, blue or alpha, L*, a*, b*.
 */
#include "algorithms/ColourSpaces.h"

#include "algorithms/SharedPixels.h"

#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageRgbaFloat.h"

#include <algorithm>
#include <cmath>

namespace
{
// X and Z of the reference white for Y = 1. whiteU and whiteV follow from them: 4X / (X + 15 + 3Z)
// = 3.801824 / 19.216718 = 0.19784 and 9 / 19.216718 = 0.46834, so a change to one white value has
// to be carried into these two.
constexpr double whiteX = 0.950456;
constexpr double whiteZ = 1.088754;
constexpr double whiteU = 0.19783940212891712;
constexpr double whiteV = 0.46834220078579497;
// The constants of the cube-root curve and its straight toe belong together: labEpsilon is
// (6/29)^3, labKappaSlope is (29/6)^2 / 3 and labInverseSlope is 1 / labKappaSlope. At labEpsilon
// the line gives 0.068966 + 0.137931 = 0.206897, which is labInverseEdge, so the two pieces meet
// without a jump.
constexpr double labEpsilon = 0.008856451679035631;
constexpr double labKappaSlope = 7.787037037037037;
constexpr double labOffset = 0.13793103448275862;      // 16 / 116
constexpr double labInverseEdge = 0.20689655172413793; // 6 / 29
constexpr double labInverseSlope = 0.12841854934601665;
constexpr double degreesPerRadian = 57.29577951308232;
constexpr double radiansPerDegree = 0.017453292519943295;

// A row-major 3x3 matrix applied to column vectors. It stays an aggregate so that the tables below
// can be brace-initialised as constants.
struct Matrix3
{
    double m[3][3];

    // Sums in double and narrows to float only when storing. The inputs are copies, so writing o1
    // cannot disturb the later rows.
    void apply(float& o1, float& o2, float& o3, double a, double b, double c) const
    {
        o1 = static_cast<float>(m[0][0] * a + m[0][1] * b + m[0][2] * c);
        o2 = static_cast<float>(m[1][0] * a + m[1][1] * b + m[1][2] * c);
        o3 = static_cast<float>(m[2][0] * a + m[2][1] * b + m[2][2] * c);
    }

    // The exact inverse (by cofactors), so that the back conversions are the
    // forward ones undone to double precision.
    constexpr Matrix3 inverse() const
    {
        // The cofactors of the first row serve twice: they expand the determinant here and,
        // divided by it, become the first column of the inverse.
        const double c00 = m[1][1] * m[2][2] - m[1][2] * m[2][1];
        const double c01 = m[1][2] * m[2][0] - m[1][0] * m[2][2];
        const double c02 = m[1][0] * m[2][1] - m[1][1] * m[2][0];
        const double det = m[0][0] * c00 + m[0][1] * c01 + m[0][2] * c02;
        // Zero-initialised because a constexpr function may not leave a local uninitialised before
        // C++20.
        Matrix3 r{};
        r.m[0][0] = c00 / det;
        r.m[1][0] = c01 / det;
        r.m[2][0] = c02 / det;
        r.m[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
        r.m[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
        r.m[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
        r.m[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
        r.m[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
        r.m[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
        return r;
    }
};

// In each luma/chroma matrix the first row holds the luma weights and the two chroma rows sum to
// zero (within rounding), so greys get no chroma: 0.615 - 0.515 - 0.1 = 0. An edited coefficient
// must keep that sum. The inverses are evaluated at compile time, where a determinant of zero
// would stop the build.
constexpr Matrix3 yuvMatrix{{{0.299, 0.587, 0.114}, {-0.147, -0.289, 0.436}, {0.615, -0.515, -0.1}}};
constexpr Matrix3 yuvInverse = yuvMatrix.inverse();
// The luma row sums to 219, the span from 16 to 235, so this matrix already scales 0..1 input to
// byte-sized output.
constexpr Matrix3 yCbCrMatrix{{{65.481, 128.553, 24.966}, {-37.797, -74.203, 112.0}, {112.0, -93.786, -18.214}}};
constexpr Matrix3 yCbCrInverse = yCbCrMatrix.inverse();
constexpr Matrix3 jpegMatrix{{{0.299, 0.587, 0.114}, {-0.1687367, -0.331264, 0.5}, {0.5, -0.418688, -0.081312}}};
constexpr Matrix3 jpegInverse = jpegMatrix.inverse();
constexpr Matrix3 yDbDrMatrix{{{0.299, 0.587, 0.114}, {-0.45, -0.883, 1.333}, {-1.333, 1.116, 0.217}}};
constexpr Matrix3 yDbDrInverse = yDbDrMatrix.inverse();
constexpr Matrix3 yiqMatrix{{{0.299, 0.587, 0.114}, {0.595716, -0.274453, -0.321263}, {0.211456, -0.522591, 0.311135}}};
constexpr Matrix3 yiqInverse = yiqMatrix.inverse();
// Each row sums to 1, so X = Y = Z = 1 maps to three equal responses of 1.
constexpr Matrix3 lmsMatrix{{{0.7328, 0.4296, -0.1624}, {-0.7036, 1.6975, 0.0061}, {0.003, 0.0136, 0.9834}}};
constexpr Matrix3 lmsInverse = lmsMatrix.inverse();

constexpr Matrix3 srgbToXyzMatrix{{{0.41239558896741424, 0.3575834307637148, 0.18049264738170157},
                                   {0.21258623078559555, 0.7151703037034108, 0.07220049864333623},
                                   {0.019297215491746945, 0.11918386458084854, 0.9504971251315798}}};
// Rounded to four decimals and not derived with inverse(), so a trip from sRGB to XYZ and back
// returns close to the start but not exactly to it.
constexpr Matrix3 xyzToSrgbMatrix{{{3.2406, -1.5372, -0.4986}, {-0.9689, 1.8758, 0.0415}, {0.0557, -0.204, 1.057}}};

// Undoes the sRGB transfer curve. Negative input takes the straight branch, so pow is not given a
// negative base. The result is rounded to float precision although it is returned as double.
double linearise(double c)
{
    const double v = c <= 0.0404482362771076 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    return static_cast<float>(v);
}

// The reverse of linearise. The switch point is linearise's own seen from the linear side:
// 0.0404482 / 12.92 = 0.0031307. Nothing is clamped, so input above 1 gives output above 1.
double compand(float c)
{
    if (c <= 0.0031306684425005883)
        return 12.92 * c;
    return 1.055 * std::pow(c, 0.41666666f) - 0.055;
}

// The cube root, with a straight line near zero where the root would be infinitely steep. An input
// of 0 gives 16 / 116, which xyzToLab turns into a lightness of 0.
double labF(double t)
{
    if (t >= labEpsilon)
        return std::pow(static_cast<float>(t), 0.33333334f);
    return labKappaSlope * t + labOffset;
}

// Inverse of labF, choosing the branch by the function value instead of the input. 16 / 116 comes
// back as 0, and smaller values give negative results along the line.
double labG(double t)
{
    if (t >= labInverseEdge)
        return t * t * t;
    return (t - labOffset) * labInverseSlope;
}

// Takes four bytes in image order; argb[0] is alpha and is not read.
void bytesToLab(const uint8_t* argb, float& l, float& a, float& b)
{
    float x;
    float y;
    float z;
    srgbToXyz(x, y, z, argb[1] / 255.0f, argb[2] / 255.0f, argb[3] / 255.0f);
    xyzToLab(l, a, b, x, y, z);
}
} // namespace

void rgbToYuv(float& y, float& u, float& v, float r, float g, float b)
{
    yuvMatrix.apply(y, u, v, r, g, b);
}

void yuvToRgb(float& r, float& g, float& b, float y, float u, float v)
{
    yuvInverse.apply(r, g, b, y, u, v);
}

// Written out rather than using apply, because the offsets are added in double before narrowing.
// White gives Y = 16 + 219 = 235 and pure blue gives Cb = 128 + 112 = 240.
void rgbToYCbCr(float& y, float& cb, float& cr, float r, float g, float b)
{
    const Matrix3& m = yCbCrMatrix;
    y = static_cast<float>(16.0 + m.m[0][0] * r + m.m[0][1] * g + m.m[0][2] * b);
    cb = static_cast<float>(128.0 + m.m[1][0] * r + m.m[1][1] * g + m.m[1][2] * b);
    cr = static_cast<float>(128.0 + m.m[2][0] * r + m.m[2][1] * g + m.m[2][2] * b);
}

void yCbCrToRgb(float& r, float& g, float& b, float y, float cb, float cr)
{
    // The offsets must come off before the matrix, since the inverse only undoes the linear part.
    yCbCrInverse.apply(r, g, b, y - 16.0, cb - 128.0, cr - 128.0);
}

// Chroma is shifted by 0.5 to bring -0.5..0.5 into 0..1, so a grey has cb and cr of 0.5 (within
// rounding).
void rgbToJpegYCbCr(float& y, float& cb, float& cr, float r, float g, float b)
{
    const Matrix3& m = jpegMatrix;
    y = static_cast<float>(m.m[0][0] * r + m.m[0][1] * g + m.m[0][2] * b);
    cb = static_cast<float>(m.m[1][0] * r + m.m[1][1] * g + m.m[1][2] * b + 0.5);
    cr = static_cast<float>(m.m[2][0] * r + m.m[2][1] * g + m.m[2][2] * b + 0.5);
}

void jpegYCbCrToRgb(float& r, float& g, float& b, float y, float cb, float cr)
{
    jpegInverse.apply(r, g, b, y, cb - 0.5, cr - 0.5);
}

// Shares the matrix of the JPEG form but leaves chroma centred on 0, in -0.5..0.5. A change to
// jpegMatrix affects both pairs.
void rgbToYPbPr(float& y, float& pb, float& pr, float r, float g, float b)
{
    jpegMatrix.apply(y, pb, pr, r, g, b);
}

void yPbPrToRgb(float& r, float& g, float& b, float y, float pb, float pr)
{
    jpegInverse.apply(r, g, b, y, pb, pr);
}

void rgbToYDbDr(float& y, float& db, float& dr, float r, float g, float b)
{
    yDbDrMatrix.apply(y, db, dr, r, g, b);
}

void yDbDrToRgb(float& r, float& g, float& b, float y, float db, float dr)
{
    yDbDrInverse.apply(r, g, b, y, db, dr);
}

void rgbToYiq(float& y, float& i, float& q, float r, float g, float b)
{
    yiqMatrix.apply(y, i, q, r, g, b);
}

void yiqToRgb(float& r, float& g, float& b, float y, float i, float q)
{
    yiqInverse.apply(r, g, b, y, i, q);
}

// Intensity is the plain mean, saturation is how far the smallest component lies below it, and hue
// is the angle of the colour around the grey axis.
void rgbToHsi(float& h, float& s, float& i, float r, float g, float b)
{
    const double intensity = (double(r) + g + b) / 3.0;
    i = static_cast<float>(intensity);
    // Black would divide by zero below. The negated test also catches NaN; i is already stored at
    // this point.
    if (!(intensity > 0.0))
    {
        h = 0.0f;
        s = 0.0f;
        return;
    }
    s = static_cast<float>(1.0 - std::min({r, g, b}) / intensity);
    // atan2 returns -180..180, so negative angles are moved up a full turn. Pure blue gives
    // atan2(-0.866, -0.5) = -120, stored as 240. A grey has both arguments 0 and gets hue 0.
    double hue = std::atan2(0.866025403784439 * (double(g) - b), (2.0 * r - g - b) / 2.0) * degreesPerRadian;
    if (hue < 0.0)
        hue += 360.0;
    h = static_cast<float>(hue);
}

// Splits the circle into three 120-degree sectors. In each, one component is the minimum d, one
// comes from k, and the last is what remains of 3 * intensity, which keeps the mean equal to i.
// For h = 240, s = 1, i = 1/3: green is 0, blue is 1/3 * (1 + 1 / 0.5) = 1 and red is 0.
void hsiToRgb(float& r, float& g, float& b, float h, float s, float i)
{
    // Wraps any finite hue into one turn: 360 becomes 0 and -90 becomes 270.
    const double hue = h - 360.0 * std::floor(h / 360.0);
    const double intensity = i;
    const double d = (1.0 - s) * intensity;
    // Expects an angle within its sector, 0 to 120. The divisor is then the cosine of at most 60
    // degrees, at least 0.5, and cannot reach zero.
    auto k = [&](double degrees)
    {
        return intensity *
               (1.0 + s * std::cos(degrees * radiansPerDegree) / std::cos((60.0 - degrees) * radiansPerDegree));
    };
    double rr;
    double gg;
    double bb;
    if (hue < 120.0)
    {
        bb = d;
        rr = k(hue);
        gg = 3.0 * intensity - rr - bb;
    }
    else if (hue < 240.0)
    {
        rr = d;
        gg = k(hue - 120.0);
        bb = 3.0 * intensity - rr - gg;
    }
    else
    {
        gg = d;
        bb = k(hue - 240.0);
        rr = 3.0 * intensity - gg - bb;
    }
    r = static_cast<float>(rr);
    g = static_cast<float>(gg);
    b = static_cast<float>(bb);
}

void srgbToXyz(float& x, float& y, float& z, float r, float g, float b)
{
    srgbToXyzMatrix.apply(x, y, z, linearise(r), linearise(g), linearise(b));
}

void xyzToSrgb(float& r, float& g, float& b, float x, float y, float z)
{
    float c[3];
    xyzToSrgbMatrix.apply(c[0], c[1], c[2], x, y, z);
    // The lift is done on linear values, before compand, by taking the lowest component from all
    // three: (-0.1, 0.5, 0.2) becomes (0, 0.6, 0.3). Differences between components are kept,
    // while the colour becomes lighter.
    const float lowest = std::min({c[0], c[1], c[2]});
    if (lowest < 0.0f)
        for (float& v : c)
            v -= lowest;
    r = static_cast<float>(compand(c[0]));
    g = static_cast<float>(compand(c[1]));
    b = static_cast<float>(compand(c[2]));
}

// Y is not divided because the white has Y = 1. There labF gives 1 and L* is 116 - 16 = 100.
void xyzToLab(float& l, float& a, float& b, float x, float y, float z)
{
    const double fx = labF(x / whiteX);
    const double fy = labF(y);
    const double fz = labF(z / whiteZ);
    l = static_cast<float>(116.0 * fy - 16.0);
    a = static_cast<float>(500.0 * (fx - fy));
    b = static_cast<float>(200.0 * (fy - fz));
}

// Solves the three equations of xyzToLab backwards. fy has to come first, as a* and b* are stored
// only as differences from it.
void labToXyz(float& x, float& y, float& z, float l, float a, float b)
{
    const double fy = (l + 16.0) / 116.0;
    const double fx = fy + a / 500.0;
    const double fz = fy - b / 200.0;
    x = static_cast<float>(whiteX * labG(fx));
    y = static_cast<float>(labG(fy));
    z = static_cast<float>(whiteZ * labG(fz));
}

void xyzToLuv(float& l, float& u, float& v, float x, float y, float z)
{
    // The shared denominator is 0 for black. The chromaticities are then set to 0, which does no
    // harm because the lightness factor is 0 as well.
    const double den = double(x) + 15.0 * y + 3.0 * z;
    const double uPrime = den > 0.0 ? 4.0 * x / den : 0.0;
    const double vPrime = den > 0.0 ? 9.0 * y / den : 0.0;
    const double lightness = 116.0 * labF(y) - 16.0;
    l = static_cast<float>(lightness);
    u = static_cast<float>(13.0 * lightness * (uPrime - whiteU));
    v = static_cast<float>(13.0 * lightness * (vPrime - whiteV));
}

void luvToXyz(float& x, float& y, float& z, float l, float u, float v)
{
    const double yy = labG((l + 16.0) / 116.0);
    double uu = u;
    double vv = v;
    // u and v carry a factor of l, removed here. At l = 0 the division is skipped; yy is then 0
    // and scales x and z down to black.
    if (l != 0.0f)
    {
        uu /= l;
        vv /= l;
    }
    const double uPrime = uu / 13.0 + whiteU;
    const double vPrime = vv / 13.0 + whiteV;
    // X and Z are rebuilt from the chromaticities relative to Y: X = 9u'Y / 4v' and Z = (12 - 3u'
    // - 20v')Y / 4v', here with the division by 4 carried out.
    x = static_cast<float>(9.0 * uPrime / (4.0 * vPrime) * yy);
    y = static_cast<float>(yy);
    z = static_cast<float>(((3.0 - 0.75 * uPrime) / vPrime - 5.0) * yy);
}

// The polar form of Lab: c is the distance from the grey axis and h the angle, moved from
// -180..180 into 0..360. a = 0, b = -10 gives -90 and so 270.
void xyzToLch(float& l, float& c, float& h, float x, float y, float z)
{
    float a;
    float b;
    xyzToLab(l, a, b, x, y, z);
    c = static_cast<float>(std::sqrt(double(a) * a + double(b) * b));
    double hue = std::atan2(double(b), double(a)) * 180.0 / 3.141592653589793;
    if (hue < 0.0)
        hue += 360.0;
    h = static_cast<float>(hue);
}

void lchToXyz(float& x, float& y, float& z, float l, float c, float h)
{
    // No wrapping is needed, since sine and cosine repeat each turn.
    const double angle = h * radiansPerDegree;
    labToXyz(x, y, z, l, static_cast<float>(c * std::cos(angle)), static_cast<float>(c * std::sin(angle)));
}

void xyzToLms(float& l, float& m, float& s, float x, float y, float z)
{
    lmsMatrix.apply(l, m, s, x, y, z);
}

void lmsToXyz(float& x, float& y, float& z, float l, float m, float s)
{
    lmsInverse.apply(x, y, z, l, m, s);
}

void srgbToLab(float& l, float& a, float& b, float r, float g, float bl)
{
    float x, y, z;
    srgbToXyz(x, y, z, r, g, bl);
    xyzToLab(l, a, b, x, y, z);
}

void labToSrgb(float& r, float& g, float& b, float l, float a, float bl)
{
    float x, y, z;
    labToXyz(x, y, z, l, a, bl);
    xyzToSrgb(r, g, b, x, y, z);
}

void srgbToLuv(float& l, float& u, float& v, float r, float g, float b)
{
    float x, y, z;
    srgbToXyz(x, y, z, r, g, b);
    xyzToLuv(l, u, v, x, y, z);
}

void luvToSrgb(float& r, float& g, float& b, float l, float u, float v)
{
    float x, y, z;
    luvToXyz(x, y, z, l, u, v);
    xyzToSrgb(r, g, b, x, y, z);
}

void srgbToLch(float& l, float& c, float& h, float r, float g, float b)
{
    float x, y, z;
    srgbToXyz(x, y, z, r, g, b);
    xyzToLch(l, c, h, x, y, z);
}

void lchToSrgb(float& r, float& g, float& b, float l, float c, float h)
{
    float x, y, z;
    lchToXyz(x, y, z, l, c, h);
    xyzToSrgb(r, g, b, x, y, z);
}

void srgbToLms(float& l, float& m, float& s, float r, float g, float b)
{
    float x, y, z;
    srgbToXyz(x, y, z, r, g, b);
    xyzToLms(l, m, s, x, y, z);
}

void lmsToSrgb(float& r, float& g, float& b, float l, float m, float s)
{
    float x, y, z;
    lmsToXyz(x, y, z, l, m, s);
    xyzToSrgb(r, g, b, x, y, z);
}

void pixelToLab(uint32_t pixel, float* record)
{
    // Unpacks the word into the byte order bytesToLab reads, so a single pixel and a whole image
    // go through the same conversion.
    const uint8_t argb[4] = {ColourWord::alpha(pixel), ColourWord::red(pixel), ColourWord::green(pixel),
                             ColourWord::blue(pixel)};
    bytesToLab(argb, record[1], record[2], record[3]);
}

void rgbaToLabImage(const SxImageRgbaBytes& source, SxImageRgbaFloat& destination)
{
    forEachSharedPixel<4, 4>(source, destination,
                             [](const uint8_t* in, float* out)
                             {
                                 // Alpha is copied as a number without scaling; labImageToRgba
                                 // relies on that when it writes it back as a byte.
                                 out[0] = in[0];
                                 bytesToLab(in, out[1], out[2], out[3]);
                             });
}

void labImageToRgba(SxImageRgbaBytes& destination, const SxImageRgbaFloat& source)
{
    // forEachSharedPixel takes the source first, the reverse of this function's own parameter
    // order.
    forEachSharedPixel<4, 4>(source, destination,
                             [](const float* in, uint8_t* out)
                             {
                                 float r, g, b;
                                 labToSrgb(r, g, b, in[1], in[2], in[3]);
                                 out[0] = truncatedByte(in[0]);
                                 out[1] = truncatedByte(r * 255.0);
                                 out[2] = truncatedByte(g * 255.0);
                                 out[3] = truncatedByte(b * 255.0);
                             });
}

void labLightnessToAlpha(const SxImageRgbaFloat& lab, SxImageAlphaByte& destination)
{
    // Reads only the lightness: 50 gives 127.5, stored as 127.
    forEachSharedPixel<4, 1>(lab, destination,
                             [](const float* in, uint8_t* out) { *out = truncatedByte(in[1] / 100.0 * 255.0); });
}

void alphaToLabLightness(SxImageRgbaFloat& lab, const SxImageAlphaByte& source)
{
    // Writes only out[1]. Alpha, a* and b* stay as they were, so a processed lightness plane can
    // be put back into the Lab image it came from.
    forEachSharedPixel<1, 4>(source, lab,
                             [](const uint8_t* in, float* out) { out[1] = static_cast<float>(*in / 255.0 * 100.0); });
}
