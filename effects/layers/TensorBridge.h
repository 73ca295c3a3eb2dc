#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// The bridge between the program's images and CImg: the structure-tensor
// field that gives the painting effects their stroke directions, anisotropic
// smoothing along such a field, and a few thin CImg wrappers. Only this
// bridge's own source includes CImg; callers that work on CImg images
// themselves include <CImg.h> and use the copies declared here.
namespace cimg_library
{
template <typename T> struct CImg;
}

// A field of 2 x 2 symmetric tensors, planar like a CImg image of spectrum 3:
// all Txx values, then all Txy, then all Tyy, each plane row by row.
struct TensorField
{
    int32_t width = 0;
    int32_t height = 0;
    std::vector<float> values;

    bool isEmpty() const { return width <= 0 || height <= 0 || values.empty(); }
    size_t planeSize() const { return size_t(width) * size_t(height); }
    float at(int32_t channel, int32_t x, int32_t y) const
    {
        return values[size_t(channel) * planeSize() + size_t(y) * size_t(width) + size_t(x)];
    }
    float txx(int32_t x, int32_t y) const { return at(0, x, y); }
    float txy(int32_t x, int32_t y) const { return at(1, x, y); }
    float tyy(int32_t x, int32_t y) const { return at(2, x, y); }
};

// max(width, height) / 1024 of an image: 1 for a 1024-pixel photo.
float tensorScaleOf(int32_t width, int32_t height);

// The size the tensors are computed at: the image fitted into 1000 x 1000 with
// its aspect kept (may enlarge), plus one pixel each way. 4000 x 3000 gives
// 1001 x 751.
void tensorWorkingSize(int32_t width, int32_t height, int32_t& workingWidth, int32_t& workingHeight);

// ---- Copies between the program's images and CImg -------------------------------
// The CImg image is resized to the source where it is the destination. Copies
// into the program's images need the same width and height and change nothing
// otherwise. Float values are 0..1 for bytes 0..255; out-of-range floats are
// clamped.
void copyAlphaToCImgBytes(const SxImageAlphaByte& source, cimg_library::CImg<unsigned char>& destination);
void copyCImgBytesToAlpha(const cimg_library::CImg<unsigned char>& source, SxImageAlphaByte& destination);
void copyAlphaToCImgFloat(const SxImageAlphaByte& source, cimg_library::CImg<float>& destination);
void copyCImgFloatToAlpha(const cimg_library::CImg<float>& source, SxImageAlphaByte& destination);
// Red, green and blue go to channels 0, 1, 2; alpha stays behind.
void copyRgbaToCImgBytes(const SxImageRgbaBytes& source, cimg_library::CImg<unsigned char>& destination);
// Colour replaced, alpha kept.
void copyCImgBytesToRgba(const cimg_library::CImg<unsigned char>& source, SxImageRgbaBytes& destination);
// Colour replaced, alpha set to 255.
void copyCImgFloatToRgba(const cimg_library::CImg<float>& source, SxImageRgbaBytes& destination);

// Between a tensor field and the float CImg image of spectrum 3 that CImg's
// smoothing takes.
void tensorFieldToCImg(const TensorField& field, cimg_library::CImg<float>& destination);
TensorField tensorFieldFromCImg(const cimg_library::CImg<float>& source);

// ---- CImg wrappers on colour images (alpha kept) -------------------------------------
// A Gaussian blur of the colour bytes; a negative sigma is a percentage of the
// longer side (sigma -10 on 2000 x 1000 blurs with 200).
void cimgBlurRgba(SxImageRgbaBytes& image, float sigma);
// Colour bytes quantized to the number of levels, keeping their range.
void cimgQuantizeRgba(SxImageRgbaBytes& image, uint32_t levels);

// ---- Tensor fields -----------------------------------------------------------------------
// The diffusion tensors of the image's colour: computed at the working size
// (or the image's own size with fullSize), the image blurred by b before the
// structure tensors, these blurred by a + 1; values multiplied by the image's
// scale; with resizeBack the field is resized to the image's size. The
// effects pass (1.75, 1.0, false, false). An empty field on failure.
TensorField computeDiffusionTensorsRgba(const SxImageRgbaBytes& image, float a, float b, bool resizeBack,
                                        bool fullSize);
// The same from a mask, its byte standing for all three colours.
TensorField computeDiffusionTensorsMask(const SxImageAlphaByte& mask, float a, float b, bool resizeBack, bool fullSize);
// The tensors of a mask at its own size, unscaled.
TensorField computeDiffusionTensors(const SxImageAlphaByte& mask);

// ---- Anisotropic smoothing (in place) --------------------------------------------------
// Smooths along the picture's own structure; at least one pass. Colour
// images keep their alpha. Nothing changes when the work cannot be done.
void smoothAnisotropicInPlace(SxImageRgbaBytes& image, float a, float b, int32_t passes);
void smoothAnisotropicInPlace(SxImageAlphaByte& mask, float a, float b, int32_t passes);
// Smoothing of a mask whose tensors are recomputed before every further pass;
// kind 1 and 2 smooth with finer angular steps than the others. The pre-filter
// median-filters the mask first.
void smoothAnisotropic(SxImageAlphaByte& mask, float a, float b, bool preFilter, int32_t kind, int32_t passes);
// Median, light blur and sharpening, then one smoothing along the structure
// found at the working size; with equalize the result is spread over 0..255.
// The second argument is not used.
void smoothAlongStructure(SxImageAlphaByte& mask, float a, float ignored, bool equalize);
