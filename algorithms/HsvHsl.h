#pragma once

#include <cstdint>

// Every HSV, HSL and HLS conversion of the program, on one hue formula and one
// HSL back step. The forms differ only in scale and rounding:
// - floats: RGB 0..1, hue in degrees, nothing rounded;
// - ints in degrees (palette jitter, hue snapping, texture generators): rounded;
// - ints on the 0..255 hue circle (the six-sector hue-saturation adjustment):
//   rounded;
// - HLS pixel bytes (blend modes, hue shift, tone curves): truncated.
// The last two share every formula; they stay two functions because the blend
// modes truncate where the hue-saturation adjustment rounds, and both results
// are what their images have always been.

// Hue of r, g, b in sixths of the circle, -1..5, before any wrap; max and delta
// are those of the triple and delta is not 0.
double hueSixths(double r, double g, double b, double max, double delta);

// Unrounded HSL of 0..255 components: hue in units of sixth per sixth of the
// circle, wrapped into 0..wrap; saturation and lightness 0..255.
void hslComponents(int r, int g, int b, double sixth, double wrap, double& h, double& s, double& l);
// The two HSL middle values (0..2) from lightness and saturation 0..255.
void hslMiddles(int l, int s, double& m1, double& m2);
// One channel of the HSL back step before rounding (0..1): hue on a circle of
// six sixths, wrapped once.
double hslChannelLevel(double m1, double m2, double hue, double sixth);

// Ints in place: red, green and blue go in, the model's components come out in
// the same three ints.
void rgbToHsv(int& r, int& g, int& b);
void hsvToRgb(int& h, int& s, int& v);
void rgbToHsl(int& r, int& g, int& b);
void hslToRgb(int& h, int& s, int& l);
int hslChannelValue(double m1, double m2, double hue);
void rgbToHsl255(int& r, int& g, int& b);
int hslChannelValue255(double m1, double m2, double hue);
int rgbLightness(int r, int g, int b);

// A pixel is four bytes: alpha, then red, green, blue. Its HLS form keeps alpha
// in byte 0 and puts hue, lightness and saturation (each 0..255, hue on a
// circle where red is 0, green 85, blue 170) in bytes 1-3.
void rgbToHlsPixel(uint8_t* pixel);
void hlsToRgbPixel(uint8_t* pixel);
int hlsChannelValue(double m1, double m2, double hue);
// (max + min) / 2 of the colour bytes of a colour word.
int hlsLightness(uint32_t pixel);

// Floats: hue in degrees, the rest 0..1.
void rgbToHsvFloat(float& h, float& s, float& v, float r, float g, float b);
void hsvFloatToRgb(float& r, float& g, float& b, float h, float s, float v);
void rgbToHslFloat(float& h, float& s, float& l, float r, float g, float b);
void hslFloatToRgb(float& r, float& g, float& b, float h, float s, float l);
