#pragma once

class SxImageRgbaBytes;
class SxImageRgbaFloat;
class SxImageAlphaByte;
struct TensorField;

// Whole-image routines of the structure-tensor filters: the orientation image
// of a photo, smoothing along it (alone or followed by a motion blur and two
// sharpenings), and the anisotropic walks along a float tensor field. Tiled
// like the other routines (tensor images at their own resolution, tiles
// scaled by tensor width / image width), tiles cut from an untouched copy so
// that padding never sees a neighbour's result. They bracket their own use of
// the shared context and take no lock; false, logged, when a GPU step failed.
// Orientation and tensor images have the byte layout of GPUImageTensorFilters.h.

// How the orientation chain blurs its tensors for a tensor blur.
struct TensorBlurSetting
{
    float spread = 0.0f;
    int passCount = 0;
};
// Up to 12: spread blur / 8, one pass; above: blur / 20, trunc(blur / 10 + 1) passes.
TensorBlurSetting tensorBlurSetting(float tensorBlur);

// A tile edge and overlap for the image and for a tensor image k times as wide.
struct TensorTilePlan
{
    int edge = 0;
    int overlap = 0;
    int tensorEdge = 0;
    int tensorOverlap = 0;
};
// Smoothing along an orientation image: padded by trunc(2 x length x document scale).
TensorTilePlan anisotropicSmoothTilePlan(int edge, float length, float documentScale, float k);
// The anisotropic walks on an image of width x height: padded by trunc(25 s)
// with s = max(width, height) / 1024, or by the longest walk's reach when
// that is farther, so that no walk leaves its tile's padding.
TensorTilePlan anisotropicTilePlan(int edge, int width, int height, float k, float amplitude, float precision);

// Replaces the image by its orientation image: unless keepSize, the image is
// first resized to its fit into 1000 x 1000 plus one pixel each way (2000 x
// 1000 gives 1001 x 501); then a Gaussian blur of blurRadius, the tensors,
// their blur and the angle, as one chain over tiles of at most 2000.
bool gpuTensorAngles(SxImageRgbaBytes& image, float blurRadius, float tensorBlur, bool keepSize);

// Smooths the image along an orientation image of any size, at most
// trunc(length) steps each way, each step the document scale.
bool gpuAnisotropicSmoothRgba(SxImageRgbaBytes& image, const SxImageRgbaBytes& orientation, float length,
                              float documentScale);

// The smoothing, then a motion blur, an unsharp mask and a sharpening of the
// Lab lightness alone, from source into destination (no larger than the
// source, whose size drives the tiling).
bool gpuSmoothSharpenRgba(SxImageRgbaBytes& destination, const SxImageRgbaBytes& source,
                          const SxImageRgbaBytes& orientation, float length, float motionLength, float motionAngle,
                          float unsharpRadius, float unsharpIntensity, float lightnessRadius,
                          float lightnessIntensity, float documentScale);

// The mean of walks along the tensor field over a full turn of directions
// (angle step degrees apart), opaque. Without a field, the diffusion tensors
// of the image's grey; a field of another size is read at its own resolution.
// The mask (image size) scales each pixel's walk; 0 keeps the colour. An
// amplitude of 0 changes nothing; an angle step outside (0, 360] is refused,
// logged, with the image unchanged. Where the GPU takes no 2000-pixel
// textures the streamline smoothing runs on the CPU instead, without the mask.
bool gpuAnisotropicRgba(SxImageRgbaBytes& image, float amplitude, float stepLength, float angleStep,
                        float precision, const TensorField* field, const SxImageAlphaByte* mask);

// One walk per pixel along the field turned by the start angle (radians).
bool gpuAnisotropicSinglePassRgba(SxImageRgbaBytes& image, float amplitude, float stepLength, float precision,
                                  const TensorField* field, const SxImageAlphaByte* mask, float startAngle);

// The anisotropic walks over one tile (column i, row j of tiles of the given
// edge) of the image, pasted back into it. The tensor image holds (0, a, b, c)
// per pixel and may have another size than the image. Without a mask the
// tile keeps the image's own alpha as the walk's strength.
bool gpuAnisotropicTile(SxImageRgbaBytes& image, float amplitude, float stepLength, float angleStep, float precision,
                        const SxImageRgbaFloat& tensors, const SxImageAlphaByte* mask, int& i, int& j, int edge);
