#pragma once

#include "effects/layers/TensorBridge.h"
#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "painting/sprites/SpriteSheet.h"

#include <memory>

// Small stand-ins for the brush atlas and the tensor field, shared by the
// stroke-list tests of both effects.
namespace StrokeTestSupport
{
// Two white frames, one square and one twice as wide as high, so that fitted
// sizes differ.
inline std::unique_ptr<SpriteSheet> makeTwoFrameSheet()
{
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(96, 32));
    fill(*image, ColourWord::make(255, 255, 255, 255));
    const juce::String description =
        "<plist><dict><key>count</key><string>2</string>"
        "<key>1_name</key><string>a</string><key>1_x</key><string>0</string><key>1_y</key><string>0</string>"
        "<key>1_width</key><string>32</string><key>1_height</key><string>32</string>"
        "<key>2_name</key><string>b</string><key>2_x</key><string>32</string><key>2_y</key><string>0</string>"
        "<key>2_width</key><string>64</string><key>2_height</key><string>32</string>"
        "</dict></plist>";
    auto sheet = std::make_unique<SpriteSheet>();
    sheet->loadDescription(image, description, 1.0f);
    return sheet;
}

// A field of w × h with the same tensor (Txx, Txy, Tyy) everywhere.
inline TensorField uniformField(int32_t w, int32_t h, float txx, float txy, float tyy)
{
    TensorField field;
    field.width = w;
    field.height = h;
    field.values.assign(size_t(w) * size_t(h) * 3, 0.0f);
    for (size_t i = 0; i < field.planeSize(); ++i)
    {
        field.values[i] = txx;
        field.values[field.planeSize() + i] = txy;
        field.values[2 * field.planeSize() + i] = tyy;
    }
    return field;
}
} // namespace StrokeTestSupport
