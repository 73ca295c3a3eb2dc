#pragma once

#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Paper and paint relief for a painted photo: two textures of a numbered set
// in a content pack, picked by the seed, are blended into a height texture
// that shades the photo under one light from azimuth -45 at elevation 55
// degrees. A texture missing from the pack leaves the photo unchanged and is
// logged by name. The watercolour fills tile the pack's pigment and grain
// textures into a mask.

void embossPaperTexture(SxImageRgbaBytes& photo, int seed, float depth, const juce::String& packName,
                        const juce::String& prefix, float textureScale);
// "Gouche1" to "Gouche4", mixed with the photo's own sharpened shading.
void embossGouacheTexture(SxImageRgbaBytes& photo, int seed, float depth, float depthScale,
                          const juce::String& packName, bool lightMix, float textureScale);
// "Realism-1" to "Realism-4", stretched over the photo.
void embossRealismTexture(SxImageRgbaBytes& photo, int seed, float depth, float depthScale,
                          const juce::String& packName);

// "GenNoise_t" tiled at factor x 0.25.
void fillWatercolourNoise(SxImageAlphaByte& target, float factor);
// "GrainF_t" tiled at factor x 0.22, starting tileOffset tiles in.
void fillWatercolourGrain(SxImageAlphaByte& target, int tileOffset, float factor);

// The top-left part of the texture (all of it for a scale of 1 or more, the
// top-left quarter for 0.5) stretched over width x height, inverted.
SxRef<SxImageAlphaByte> fitTextureCropped(const SxImageAlphaByte& texture, int width, int height, float textureScale);
