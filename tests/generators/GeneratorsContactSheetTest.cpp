/*
 * Runs the detectors, the segmentation and the mosaic on two sample photos and writes one labelled
 * sheet for each beside the test program. loadSample shrinks a large photo, makePanels turns it
 * into titled images and checks the results as it goes, and writeSheet fits them into a grid of
 * three columns. Filters that write into their input get copies, so the photo and its grey version
 * stay unchanged for the panels that follow.
 */
#include "generators/EdgeDetection.h"
#include "generators/GraphSegmentation.h"
#include "generators/Mosaic.h"
#include "generators/SelectionMasks.h"
#include "generators/SusanEdges.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxImageSampling.h"
#include "support/TestEnvironment.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Owns its image, so the panel stays valid after the working images in makePanels are gone.
struct Panel
{
    juce::String title;
    SxImageRgbaBytes image;
};

SxImageRgbaBytes greyPanel(const SxImageAlphaByte& grey)
{
    SxImageRgbaBytes out(grey.width, grey.height);
    out.setGreyFromAlpha(grey);
    return out;
}

// Every byte the same: the panel shows nothing, which is a fault here.
bool isBlank(const SxImageAlphaByte& grey)
{
    // Compares with the first byte, so an all-white image is blank just like a black one. An image
    // without bytes also counts as blank, and its first byte is then never read.
    return std::all_of(grey.pixels, grey.pixels + grey.byteCount(), [&](uint8_t v) { return v == grey.pixels[0]; });
}

std::vector<Panel> makePanels(const SxImageRgbaBytes& photo, bool withSky)
{
    std::vector<Panel> panels;
    panels.push_back({"photo", SxImageRgbaBytes(photo)});
    SxImageAlphaByte grey(photo.width, photo.height);
    grey.setGreyFrom(photo);

    // buildLineMask rewrites its source, and grey is needed again below.
    SxImageAlphaByte source(grey), lines(photo.width, photo.height);
    // The last argument grows with the photo: a longest side of 1000 gives 1000 / 800 = 1.25.
    buildLineMask(source, lines, 1.0f, 0.3f, 0.0f, true, float(std::max(photo.width, photo.height)) / 800.0f);
    EXPECT_FALSE(isBlank(lines));
    panels.push_back({"buildLineMask: gain 1, detail 0.3", greyPanel(lines)});

    SxImageAlphaByte edges(photo.width, photo.height);
    edgeMapAtSize(grey, edges, 1.0f, 500);
    EXPECT_FALSE(isBlank(edges));
    panels.push_back({"edgeMapAtSize: gain 1, working size 500", greyPanel(edges)});

    // susanEdges leaves its result in the image it is given, so it gets a copy of grey.
    SxImageAlphaByte susan(grey);
    susanEdges(susan);
    EXPECT_FALSE(isBlank(susan));
    panels.push_back({"susanEdges", greyPanel(susan)});

    SxImageAlphaByte sketch(photo.width, photo.height);
    divideByBlur(grey, sketch, 8.0f, 1.2f);
    EXPECT_FALSE(isBlank(sketch));
    panels.push_back({"divideByBlur: radius 8, level 1.2", greyPanel(sketch)});

    SxImageRgbaBytes segments(photo);
    auto forest = segmentRgbaImage(segments, 0.8f, 300.0f, 50);
    for (int32_t i = 0; i < photo.width * photo.height; ++i)
    {
        // findSet leads from a pixel to the element that stands for its whole region, and that
        // element's colour is painted over every pixel of the region.
        const uint32_t colour = forest->elements[size_t(findSet(*forest, i))].colour;
        // Pixel i is taken to start at byte 4 * i, which needs rows without padding. Byte 0 is not
        // written, so it keeps what the segmentation left there.
        uint8_t* p = segments.pixels + size_t(i) * 4;
        p[1] = ColourWord::red(colour);
        p[2] = ColourWord::green(colour);
        p[3] = ColourWord::blue(colour);
    }
    EXPECT_GT(forest->setCount, 20);
    // The pixels move into the panel, so segments must not be read after this.
    panels.push_back({"segments in mean colours: " + juce::String(forest->setCount) + " regions", std::move(segments)});

    SxImageRgbaBytes mosaic(photo);
    SxImageAlphaByte tileMask(photo.width, photo.height);
    renderMosaic(mosaic, &tileMask, 15, 1, 0, 0.65f, 0, false);
    panels.push_back({"renderMosaic: tile 15, spacing 1, neatness 0.65", std::move(mosaic)});
    EXPECT_FALSE(isBlank(tileMask));
    panels.push_back({"mosaic tile mask", greyPanel(tileMask)});

    if (withSky)
    {
        SxImageAlphaByte sky(photo.width, photo.height);
        // Reads the colour photo, since grey no longer holds any hue; 45 with 15 either side
        // covers hues 30 to 60.
        hueRangeMask(photo, sky, 45.0f, 15.0f, 0, 255);
        EXPECT_FALSE(isBlank(sky));
        panels.push_back({"hueRangeMask: hue 45 +/- 15 (the hazy sky's hue)", greyPanel(sky)});
    }
    return panels;
}

void writeSheet(const std::vector<Panel>& panels, int cellWidth, int cellHeight, const juce::String& name)
{
    const int columns = 3, titleHeight = 24;
    // Rounds up, so a part-filled last row still gets its space: 8 panels give 10 / 3 = 3 rows,
    // and 9 give 11 / 3 = 3.
    const int rows = (int(panels.size()) + columns - 1) / columns;
    juce::Image sheet(juce::Image::ARGB, cellWidth * columns, (cellHeight + titleHeight) * rows, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colours::black);
    g.setFont(16.0f);
    for (size_t i = 0; i < panels.size(); ++i)
    {
        // Panel 4 goes to column 1 of row 1; with cells of 512 by 600 that is x = 512 and y = 624.
        const int x = int(i % columns) * cellWidth, y = int(i / columns) * (cellHeight + titleHeight);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        // The image is scaled to fit the cell with its proportions kept, so panels of another
        // shape leave black bars instead of being stretched.
        g.drawImage(toJuceImage(panels[i].image),
                    juce::Rectangle<float>(float(x), float(y + titleHeight), float(cellWidth), float(cellHeight)),
                    juce::RectanglePlacement::centred);
        g.setColour(juce::Colours::white);
        g.drawText(panels[i].title, x + 6, y, cellWidth - 12, titleHeight, juce::Justification::centredLeft);
    }
    const juce::File out =
        juce::File::getSpecialLocation(juce::File::currentExecutableFile).getParentDirectory().getChildFile(name);
    juce::String reason;
    EXPECT_TRUE(writeImageFile(SxImageRgbaBytes(sheet), out, {}, &reason)) << reason;
}

SxRef<SxImageRgbaBytes> loadSample(const char* name, int32_t longestSide)
{
    juce::String reason;
    auto photo =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile(juce::String("samples/") + name), &reason);
    // An ASSERT would not compile here because it returns without a value. The failure is recorded
    // and null goes back to the caller, which must stop before using it.
    EXPECT_NE(photo.get(), nullptr) << reason;
    if (photo && std::max(photo->width, photo->height) > longestSide)
    {
        // One factor for both sides keeps the proportions: 2000 by 1000 with a limit of 1000 gives
        // 0.5, so 1000 by 500. Smaller photos are not enlarged.
        const float f = float(longestSide) / float(std::max(photo->width, photo->height));
        resizeInPlace(*photo, int32_t(float(photo->width) * f), int32_t(float(photo->height) * f),
                      ResampleMode::areaAverage);
    }
    return photo;
}
} // namespace

// The detectors, the segmentation and the mosaic on the portrait and the
// landscape, written into the build folder for a person to look at; the
// test checks only that no panel came out blank.
TEST(GeneratorsContactSheet, PortraitAndLandscape)
{
    const auto portrait = loadSample("grace_hopper.jpg", 1000);
    ASSERT_NE(portrait.get(), nullptr);
    writeSheet(makePanels(*portrait, false), 512, 600, "generators-contact-sheet-portrait.png");

    const auto landscape = loadSample("seeding_by_Clements_Engelhardt.jpg", 1000);
    ASSERT_NE(landscape.get(), nullptr);
    // The hue panel is asked for with this photo alone, which makes nine panels and fills the
    // grid.
    writeSheet(makePanels(*landscape, true), 1000, 562, "generators-contact-sheet-landscape.png");
}
