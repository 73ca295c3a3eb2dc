#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxSmartPtr.h"

#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

class SxImageRgbaBytes;

// One named rectangle of a brush atlas with its alpha-weighted mean colour.
struct SpriteFrame
{
    juce::String name;
    // Sheet-image pixels after scaling, clipped to the image; right and bottom
    // inclusive (right = x + width - 1).
    PixelBox bounds{0.0f, 0.0f, -1.0f, -1.0f};
    int firstIndex = 0;                          // where the frame's six indices start in quadIndices
    uint32_t meanColour = 0;                     // bytes A, R, G, B
    float meanLab[4] = {0.0f, 0.0f, 0.0f, 0.0f}; // [1..3] L*, a*, b* of meanColour
    // False when the description lacked one of the frame's numbers or the
    // rectangle does not overlap the image: such a frame keeps its place in
    // the list (sprites name frames by number) but has no size and no pixels.
    bool valid = false;

    int pixelWidth() const { return std::max(1, int(bounds.right - bounds.left + 1.0f)); }
    int pixelHeight() const { return std::max(1, int(bounds.bottom - bounds.top + 1.0f)); }
};

// A brush atlas: one image and the frames a property-list description names
// ("count", then "<n>_name", "<n>_x", "<n>_y", "<n>_width", "<n>_height"
// numbered from 1). While the sheet holds the image, its bytes are in
// R, G, B, A order, ready for texture upload.
class SpriteSheet
{
public:
    SpriteSheet() = default;
    virtual ~SpriteSheet();

    SpriteSheet(const SpriteSheet&) = delete;
    SpriteSheet& operator=(const SpriteSheet&) = delete;

    // Replaces image and frames; the sheet keeps a reference to the image. After
    // setOwnsImage (false) the image is one the sheet shares (a cached brush
    // atlas): it is given back in the byte order it came in when the sheet lets
    // go of it. A text that does not parse leaves the new image with no frames.
    void loadDescription(SxRef<SxImageRgbaBytes> newImage, const juce::String& description, float scaleFactor);
    virtual void setOwnsImage(bool owns);

    // The index must be valid.
    const SpriteFrame& frameAt(int index) const { return frames[size_t(index)]; }
    int frameCount() const { return int(frames.size()); }

    // The frame's size scaled to the box with its aspect kept: the box's height
    // for a frame taller than wide, else its width. (0, 0) for an invalid frame.
    juce::Point<float> fitFrameSize(int index, juce::Point<float> box) const;
    // The smallest side over all valid frames fitted to the box; 50000 when
    // there is none.
    float smallestFittedExtent(juce::Point<float> box) const;
    // A new image with a copy of the frame's pixels in the sheet's current byte
    // order; null for an invalid frame.
    SxRef<SxImageRgbaBytes> frameImage(int index) const;

    SxImageRgbaBytes* getImage() const { return image.get(); }

    std::vector<SpriteFrame> frames;
    SxRef<SxImageRgbaBytes> image;
    bool ownsImage = true;
    bool imageInRgbaOrder = true;
    unsigned int texture = 0; // the uploaded image while a renderer holds it
    // A name under which renderers keep the uploaded image between renders;
    // empty unless the image stays the same for the whole process.
    juce::String textureKey;
    std::vector<std::array<float, 4>> quadVertices; // x, y, u, v; four per frame
    std::vector<uint32_t> quadIndices;              // six per frame

private:
    void letGoOfImage();
    bool imageSwapped = false;
};
