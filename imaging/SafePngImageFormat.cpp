#include "imaging/SafePngImageFormat.h"

#include "imaging/ImageLimits.h"

#include <png.h>

#include <vector>

juce::Image SafePngImageFormat::decodeImage(juce::InputStream& input)
{
    juce::MemoryBlock block;
    input.readIntoMemoryBlock(block);
    if (block.getSize() == 0)
        return {};

    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_memory(&png, block.getData(), block.getSize()) == 0)
        return {};
    if (!isSaneImageSize(png.width, png.height))
    {
        png_image_free(&png);
        return {};
    }

    const bool hasAlpha = (png.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    png.format = hasAlpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    const int width = int(png.width);
    const int height = int(png.height);
    const size_t rowBytes = size_t(width) * (hasAlpha ? 4 : 3);
    std::vector<uint8_t> pixels(rowBytes * size_t(height));
    if (png_image_finish_read(&png, nullptr, pixels.data(), png_int_32(rowBytes), nullptr) == 0)
    {
        png_image_free(&png);
        return {};
    }

    juce::Image image(hasAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, false, juce::SoftwareImageType());
    juce::Image::BitmapData bitmap(image, juce::Image::BitmapData::writeOnly);
    for (int y = 0; y < height; ++y)
    {
        const uint8_t* in = pixels.data() + size_t(y) * rowBytes;
        uint8_t* out = bitmap.getLinePointer(y);
        if (!hasAlpha)
        {
            memcpy(out, in, rowBytes);
            continue;
        }
        // The framework keeps ARGB premultiplied.
        for (int x = 0; x < width; ++x, in += 4)
        {
            juce::PixelARGB p(in[3], in[2], in[1], in[0]);
            p.premultiply();
            reinterpret_cast<juce::PixelARGB*>(out)[x] = p;
        }
    }
    return image;
}
