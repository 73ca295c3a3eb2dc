#pragma once

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Sharpening by unsharp masking: every byte, alpha included, is pushed away
// from a blurred copy by the amount, clamp(v + (v - blurred) * amount). There
// is no threshold. Destination and source have one size and may be one image.

// Blurs with a Gaussian kernel below radius 10 and with three box passes
// (whose cost does not grow with the radius) from 10.
void unsharpMaskRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount);
// Lighter forms against the box blur at radius * 1.75.
void unsharpMaskRgbaBox(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount);
void unsharpMaskRgbaBoxTo(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source, double radius, double amount);
void unsharpMaskAlpha(SxImageAlphaByte& destination, const SxImageAlphaByte& source, double radius, double amount);

// The Gaussian of standard deviation |radius| + 1 reaching twice that,
// sampled 50 times per tap and normalised to sum 1; returns its odd length.
int32_t makeUnsharpKernel(double radius, std::vector<double>& kernel);

// One line of pixels of bytesPerPixel bytes through the kernel; taps that fall
// off the line are left out and the rest renormalised. Rounded to nearest.
void convolveLine(const double* kernel, int32_t kernelLength, const uint8_t* source, uint8_t* destination,
                  int32_t pixelCount, int32_t bytesPerPixel);
// A rounded box mean of the given width along one line, clipped to it. An
// even width cannot be centred: offset -1 takes the extra pixel after the
// centre, +1 before it (other offsets write nothing for even widths).
void boxBlurLine(int32_t boxWidth, int32_t offset, const uint8_t* source, uint8_t* destination, int32_t pixelCount,
                 int32_t bytesPerPixel);

// Row and column transfers between images and line buffers; no bounds checks
// except that column reads give 0 outside the image.
void getRgbaRow(const SxImageRgbaBytes& image, uint8_t* buffer, int32_t y);
void setRgbaRow(SxImageRgbaBytes& image, const uint8_t* buffer, int32_t y);
void getAlphaRow(const SxImageAlphaByte& image, uint8_t* buffer, int32_t y);
void setAlphaRow(SxImageAlphaByte& image, const uint8_t* buffer, int32_t y);
void getRgbaColumn(const SxImageRgbaBytes& image, uint32_t* words, int32_t x);
void setRgbaColumn(SxImageRgbaBytes& image, const uint32_t* words, int32_t x);
void getRgbaColumnBytes(const SxImageRgbaBytes& image, uint8_t* bytes, int32_t x);
void setRgbaColumnBytes(SxImageRgbaBytes& image, const uint8_t* bytes, int32_t x);
void getPixelBytes(const SxImageRgbaBytes& image, uint8_t* bytes, int32_t x, int32_t y);
void setPixelBytes(SxImageRgbaBytes& image, const uint8_t* bytes, int32_t x, int32_t y);
