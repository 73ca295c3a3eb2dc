#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

#include "imaging/DiffusionTensors.h"

// The bridge between the program's images and CImg: the structure-tensor
// field that gives the painting effects their stroke directions, anisotropic
// smoothing along such a field, and further filters through CImg (gradients,
// watershed flattening, a bilateral filter, a Lanczos resize). The tensor
// field record, the grey image's own tensors and the streamline smoothing are
// imaging's (imaging/DiffusionTensors.h). Only this bridge's source includes
// CImg in this library; callers that work on CImg images themselves include
// <CImg.h> and use the copies declared here.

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
// Colour bytes / 255 into a float image of three channels, and back (value
// times 255, truncated and held to 0..255) with alpha kept.
void copyRgbaToCImgFloat(const SxImageRgbaBytes& source, cimg_library::CImg<float>& destination);
void copyCImgFloatToRgbaKeepAlpha(const cimg_library::CImg<float>& source, SxImageRgbaBytes& destination);

// ---- CImg wrappers on colour images (alpha kept) -------------------------------------
// A Gaussian blur of the colour bytes; a negative sigma is a percentage of the
// longer side (sigma -10 on 2000 x 1000 blurs with 200).
void cimgBlurRgba(SxImageRgbaBytes& image, float sigma);
// Colour bytes quantized to the number of levels, keeping their range.
void cimgQuantizeRgba(SxImageRgbaBytes& image, uint32_t levels);
// Local contrast enhancement of a mask in place (full local equalisation,
// 45 terms, windows of about 60 / 1024 of the longer side, 0.55 of each
// pixel's own level kept).
void enhanceLocalContrastDefault(SxImageAlphaByte& mask);

// ---- Tensor fields -----------------------------------------------------------------------
// The diffusion tensors of the image's colour: computed at the working size
// (or the image's own size with fullSize), the image blurred by b before the
// structure tensors, these blurred by a + 1; values multiplied by the image's
// scale; with resizeBack the field is resized to the image's size. The
// effects pass (1.75, 1.0, false, false). An empty field on failure.
TensorField computeDiffusionTensorsRgba(const SxImageRgbaBytes& image, float a, float b, bool resizeBack,
                                        bool fullSize);
// computeDiffusionTensorsRgba (image, a, b, false, false) on a thread of its
// own: the colours are picked from the image before the constructor returns,
// so the image may change afterwards. take waits for the field (empty on
// failure); the destructor waits too.
class DiffusionTensorTask
{
public:
    DiffusionTensorTask(const SxImageRgbaBytes& image, float a, float b);
    ~DiffusionTensorTask();
    DiffusionTensorTask(const DiffusionTensorTask&) = delete;
    DiffusionTensorTask& operator=(const DiffusionTensorTask&) = delete;
    TensorField take();

private:
    struct Work;
    std::unique_ptr<Work> work;
    std::thread worker;
};
// The same from a mask, its byte standing for all three colours.
TensorField computeDiffusionTensorsMask(const SxImageAlphaByte& mask, float a, float b, bool resizeBack, bool fullSize);
// The field the mask diffusion follows: the mask's tensors at about 700
// pixels on the longer side (alpha and sigma 1.1), scaled by the mask's width
// over that working width and resized back to the mask's size.
TensorField computeMaskDiffusionTensors(const SxImageAlphaByte& mask);

// The weight of an eigenvector in a diffusion tensor, (1 + l1 + l2)^-power
// for trace = 1 + l1 + l2, as CImg's diffusion_tensors computes it, without
// calling pow where the result is known to underflow to 0.
float diffusionTensorWeight(float trace, float power);

// ---- Anisotropic smoothing (in place) --------------------------------------------------
// Smooths along the picture's own structure; at least one pass. Colour
// images keep their alpha. Nothing changes when the work cannot be done.
void smoothAnisotropicInPlace(SxImageRgbaBytes& image, float a, float b, int32_t passes);
void smoothAnisotropicInPlace(SxImageAlphaByte& mask, float a, float b, int32_t passes);
// Smoothing of a mask whose tensors are recomputed before every further pass;
// kind 1 and 2 smooth with finer angular steps than the others. The pre-filter
// first median-filters the mask and turns it into a photocopy (dark lines on
// white) with a wide blur of b times the mask's scale.
void smoothAnisotropic(SxImageAlphaByte& mask, float a, float b, bool preFilter, int32_t kind, int32_t passes);
// Median, light blur and sharpening, then one smoothing along the structure
// found at the working size; with equalize the result is spread over 0..255.
// The second argument is not used.
void smoothAlongStructure(SxImageAlphaByte& mask, float a, float ignored, bool equalize);

// ---- Further CImg filters -----------------------------------------------------------------
// Replaces a float image by its gradient magnitude sqrt(gx^2 + gy^2), per
// channel: blurred by sigma first when sigma > 0, raised to the power when it
// is not 1, stretched to 0..1 with normalise.
void gradientMagnitudeInPlace(cimg_library::CImg<float>& image, float sigma, float power, bool normalise);
// The grey gradient magnitude (the three channel magnitudes times 85, held
// to 255) in red, green and blue; alpha stays.
void gradientMagnitude(SxImageRgbaBytes& image, float sigma, float power, bool normalise);
// The mask's gradient magnitude times 255, held to 255.
void gradientMagnitude(SxImageAlphaByte& mask, float sigma, float power, bool normalise);
// Flattens the mask into regions: seeds where the gradient is a local minimum
// below threshold / 255 carry the (sigma-blurred) mask value, and the
// watershed floods each region with its seed's value. Threshold 0 finds no
// seed and gives an empty mask.
void flattenMaskByWatershed(SxImageAlphaByte& mask, float threshold, float sigma);
// The same on the colours with the threshold on the 0..1 scale of the
// gradient; alpha stays. The last argument is not used.
void flattenByWatershed(SxImageRgbaBytes& image, float threshold, float sigma, int32_t ignored);
// The colour form with the seed threshold 10, for the segmentation tools.
void flattenByWatershedDefault(SxImageRgbaBytes& image, float blur);
// Bilateral filter of the colour bytes, passes times; a negative spatial
// sigma is a percentage of the longer side, the grid cells are gridPercent
// per cent of it, with 32 cells over the range of values. Alpha stays.
void cimgBilateralRgba(SxImageRgbaBytes& image, float spatialSigma, float rangeSigma, float gridPercent,
                       int32_t passes);
// Lanczos resize of all four bytes; the image takes the new size. A size of
// 0 or less changes nothing.
void resizeWithCImg(SxImageRgbaBytes& image, int32_t width, int32_t height);
