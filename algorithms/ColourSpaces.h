#pragma once

#include <cstdint>

class SxImageRgbaBytes;
class SxImageRgbaFloat;
class SxImageAlphaByte;

// Floating-point colour-space conversions of single colours. Every one has the
// form f(out1, out2, out3, in1, in2, in3) with the components in the order of
// its name; RGB is 0..1 unless noted. Arithmetic is in double precision.
// XYZ uses the D65 white with Y normalised to 1.

void rgbToYuv(float& y, float& u, float& v, float r, float g, float b);
void yuvToRgb(float& r, float& g, float& b, float y, float u, float v);
// Studio range: Y 16..235, Cb and Cr 16..240.
void rgbToYCbCr(float& y, float& cb, float& cr, float r, float g, float b);
void yCbCrToRgb(float& r, float& g, float& b, float y, float cb, float cr);
// Full range, all three 0..1.
void rgbToJpegYCbCr(float& y, float& cb, float& cr, float r, float g, float b);
void jpegYCbCrToRgb(float& r, float& g, float& b, float y, float cb, float cr);
void rgbToYPbPr(float& y, float& pb, float& pr, float r, float g, float b);
void yPbPrToRgb(float& r, float& g, float& b, float y, float pb, float pr);
void rgbToYDbDr(float& y, float& db, float& dr, float r, float g, float b);
void yDbDrToRgb(float& r, float& g, float& b, float y, float db, float dr);
void rgbToYiq(float& y, float& i, float& q, float r, float g, float b);
void yiqToRgb(float& r, float& g, float& b, float y, float i, float q);

// Hue in degrees, the rest 0..1. The HSV and HSL forms are in HsvHsl.h.
void rgbToHsi(float& h, float& s, float& i, float r, float g, float b);
void hsiToRgb(float& r, float& g, float& b, float h, float s, float i);

void srgbToXyz(float& x, float& y, float& z, float r, float g, float b);
// A colour outside the gamut is lifted by white until no component is negative;
// components above 1 are left as they are.
void xyzToSrgb(float& r, float& g, float& b, float x, float y, float z);
void xyzToLab(float& l, float& a, float& b, float x, float y, float z);
void labToXyz(float& x, float& y, float& z, float l, float a, float b);
void xyzToLuv(float& l, float& u, float& v, float x, float y, float z);
void luvToXyz(float& x, float& y, float& z, float l, float u, float v);
// Hue in degrees.
void xyzToLch(float& l, float& c, float& h, float x, float y, float z);
void lchToXyz(float& x, float& y, float& z, float l, float c, float h);
// CAT02 cone responses.
void xyzToLms(float& l, float& m, float& s, float x, float y, float z);
void lmsToXyz(float& x, float& y, float& z, float l, float m, float s);

void srgbToLab(float& l, float& a, float& b, float r, float g, float bl);
void labToSrgb(float& r, float& g, float& b, float l, float a, float bl);
void srgbToLuv(float& l, float& u, float& v, float r, float g, float b);
void luvToSrgb(float& r, float& g, float& b, float l, float u, float v);
void srgbToLch(float& l, float& c, float& h, float r, float g, float b);
void lchToSrgb(float& r, float& g, float& b, float l, float c, float h);
void srgbToLms(float& l, float& m, float& s, float r, float g, float b);
void lmsToSrgb(float& r, float& g, float& b, float l, float m, float s);

// L*, a*, b* of a colour word (alpha in the low byte, which is ignored) into
// record[1..3]; record[0] is not written.
void pixelToLab(uint32_t pixel, float* record);

// A Lab image holds per pixel: alpha as the byte value 0..255, L* (0..100), a*, b*.
// Both directions cover the pixels the two images share.
void rgbaToLabImage(const SxImageRgbaBytes& source, SxImageRgbaFloat& destination);
// Bytes are truncated and limited to 0..255 (colours outside the sRGB gamut).
void labImageToRgba(SxImageRgbaBytes& destination, const SxImageRgbaFloat& source);
// Moves the L* plane to and from a grey image (L* 100 = byte 255).
void labLightnessToAlpha(const SxImageRgbaFloat& lab, SxImageAlphaByte& destination);
void alphaToLabLightness(SxImageRgbaFloat& lab, const SxImageAlphaByte& source);
