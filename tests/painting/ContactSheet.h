#pragma once

// Contact sheets of the painting tests: pictures side by side with their
// titles, written into the build folder for a person to look at.
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxSmartPtr.h"

#include <gtest/gtest.h>
#include <juce_graphics/juce_graphics.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace ContactSheet
{
using Tiles = std::vector<std::pair<juce::String, SxRef<SxImageRgbaBytes>>>;

// How the tiles are laid: tile size, tiles in a row, and the height and font
// of the title strip under each tile.
struct Layout
{
    int tileWidth;
    int tileHeight;
    int columns;
    int labelHeight;
    float fontHeight;
};

// The tiles on dark grey, 8 pixels apart, as build/<fileName> (replaced).
inline void write(const Tiles& tiles, const Layout& layout, const juce::String& fileName)
{
    const int w = layout.tileWidth, h = layout.tileHeight, label = layout.labelHeight;
    const int rows = int((tiles.size() + size_t(layout.columns) - 1) / size_t(layout.columns));
    juce::Image sheet(juce::Image::ARGB, layout.columns * (w + 8) + 8, rows * (h + label + 8) + 8, true);
    {
        juce::Graphics g(sheet);
        g.fillAll(juce::Colour(0xff202020));
        for (size_t i = 0; i < tiles.size(); ++i)
        {
            const int x = 8 + int(i % size_t(layout.columns)) * (w + 8);
            const int y = 8 + int(i / size_t(layout.columns)) * (h + label + 8);
            g.drawImageAt(toJuceImage(*tiles[i].second), x, y);
            g.setColour(juce::Colours::white);
            g.setFont(layout.fontHeight);
            g.drawText(tiles[i].first, x, y + h, w, label, juce::Justification::centredLeft);
        }
    }
    const SxImageRgbaBytes sheetImage(sheet);
    const juce::File out = juce::File(ZOV_BUILD_DIR).getChildFile(fileName);
    out.deleteFile();
    EXPECT_TRUE(writeImageFile(sheetImage, out));
}

// The mean difference of two images of one size, per byte: how far a tile
// moved from the photo it was made from.
inline double meanDifference(const SxImageRgbaBytes& a, const SxImageRgbaBytes& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.byteCount(); ++i)
        sum += std::abs(int(a.pixels[i]) - int(b.pixels[i]));
    return sum / double(a.byteCount());
}
} // namespace ContactSheet
