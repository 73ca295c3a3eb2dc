// Brush-atlas frame descriptions: every frame must stay inside the sheet image
// and every query must stay defined, whatever the text says.
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/Utf8Text.h"
#include "painting/sprites/Sprite.h"
#include "painting/sprites/SpriteSheet.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Width, height and scale take one byte each, and size - 3 below must not wrap; exactly three
    // bytes leave an empty description.
    if (size < 3)
        return 0;
    // Each side is 1 to 64, never 0: byte 130 gives 1 + 2 = 3.
    const int width = 1 + data[0] % 64, height = 1 + data[1] % 64;
    const float scale = float(data[2]) / 64.0f;
    auto image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    for (size_t i = 0; i < image->byteCount(); ++i)
        image->pixels[i] = uint8_t(i * 37);
    SpriteSheet sheet;
    sheet.loadDescription(image, Utf8Text::fromBytes(data + 3, size - 3), scale);
    for (int i = 0; i < sheet.frameCount(); ++i)
    {
        const SpriteFrame& f = sheet.frameAt(i);
        // Right and bottom may reach the last pixel's index only: 9 in a sheet 10 wide. Frames not
        // marked valid skip this check but still go through the calls below.
        if (f.valid && (f.bounds.left < 0 || f.bounds.top < 0 || f.bounds.right > float(width - 1) ||
                        f.bounds.bottom > float(height - 1) || f.pixelWidth() < 1 || f.pixelHeight() < 1))
            std::abort();
        const juce::Point<float> fitted = sheet.fitFrameSize(i, {40.0f, 40.0f});
        if (!std::isfinite(fitted.x) || !std::isfinite(fitted.y))
            std::abort();
        (void)sheet.frameImage(i);
        Sprite sprite;
        sprite.setFrame(sheet, i);
    }
    // Asked outside the loop, so it must be finite even with no frames.
    if (!std::isfinite(sheet.smallestFittedExtent({40.0f, 40.0f})))
        std::abort();
    return 0;
}
