/*
 * Loads one photo, runs a list of filters over separate copies of it and draws the results with
 * their titles into a single PNG beside the test executable. Each entry in the panel list pairs a
 * title with a function that changes an image in place; an entry without a function shows the
 * photo as loaded. Filters that produce a grey image are copied back into colour form so that
 * every panel can be drawn the same way.
 */
#include "generators/LocalContrast.h"
#include "generators/Photocopy.h"
#include "generators/WindowFilters.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageAlphaByte.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"
#include "support/TestEnvironment.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

// The sample portrait through the photocopy, the local contrast enhancer, the
// difference of Gaussians and the window median, side by side in the build
// folder for a person to look at; the test checks only that each panel
// changed the photo.
TEST(PhotocopyContrastSheet, GeneratorsOfTheSamplePortrait)
{
    juce::String reason;
    const auto photo =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg"), &reason);
    ASSERT_NE(photo.get(), nullptr) << reason;
    const int w = photo->width, h = photo->height;
    // The radius grows with the width: 24 at 1024 pixels, 12 at 512.
    const float copyRadius = float(w) / 1024.0f * 24.0f;

    auto greyOf = [](const SxImageRgbaBytes& colour)
    {
        SxImageAlphaByte grey(colour.width, colour.height);
        grey.setGreyFrom(colour);
        return grey;
    };
    // Writes each grey byte over red, green and blue and skips the alpha byte in front of them.
    // The image must have at least as many pixels as the grey.
    auto showGrey = [](SxImageRgbaBytes& image, const SxImageAlphaByte& grey)
    {
        for (size_t i = 0; i < grey.byteCount(); ++i)
            std::memset(image.pixels + i * 4 + 1, grey.pixels[i], 3);
    };

    struct Panel
    {
        const char* title;
        std::function<void(SxImageRgbaBytes&)> filter;
    };
    const std::vector<Panel> panels = {
        {"photo", nullptr},
        {"photocopy: radius w/1024 x 24, white .3625",
         [&](SxImageRgbaBytes& i) { photocopyRgba(i, i, copyRadius, 1.0f, 0.3625f); }},
        {"photocopy to grey: same",
         [&](SxImageRgbaBytes& i)
         {
             SxImageAlphaByte grey(i.width, i.height);
             photocopyRgbaToAlpha(i, grey, copyRadius, 1.0f, 0.3625f);
             showGrey(i, grey);
         }},
        {"local contrast: .5, 1, 3, 0, .45",
         [](SxImageRgbaBytes& i) { enhanceLocalContrast(i, i, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f); }},
        {"local contrast of the grey",
         [&](SxImageRgbaBytes& i)
         {
             // The grey is built as a separate image first, so the photo is fully read before it
             // is overwritten.
             i.setGreyFromAlpha(greyOf(i));
             enhanceLocalContrast(i, i, 0.5f, 1.0f, 3.0f, 0.0f, 0.45f);
         }},
        {"difference of Gaussians: radius 2",
         [&](SxImageRgbaBytes& i)
         {
             SxImageAlphaByte grey = greyOf(i);
             differenceOfGaussiansAlpha(grey, grey, 2.0f);
             showGrey(i, grey);
         }},
        {"window median: radius 4", [](SxImageRgbaBytes& i) { medianFilterRgbaWindow(i, i, 4.0f); }},
        {"grey of the photo", [&](SxImageRgbaBytes& i) { i.setGreyFromAlpha(greyOf(i)); }},
    };
    // Eight panels fill four columns by two rows. The sheet height is fixed at two rows, so a
    // ninth panel would be drawn below its edge.
    const int columns = 4;
    juce::Image sheet(juce::Image::ARGB, w * columns, (h + 24) * 2, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colours::black);
    g.setFont(15.0f);
    for (size_t i = 0; i < panels.size(); ++i)
    {
        // A fresh copy for each panel keeps the filters from piling up on one another.
        SxImageRgbaBytes panel(*photo);
        if (panels[i].filter)
        {
            panels[i].filter(panel);
            EXPECT_NE(std::memcmp(panel.pixels, photo->pixels, panel.byteCount()), 0) << panels[i].title;
        }
        // Panel 5 lands in column 1, row 1, at x = w and y = h + 24. The 24 pixels above each
        // picture hold its title.
        const int x = int(i % columns) * w, y = int(i / columns) * (h + 24);
        g.drawImageAt(toJuceImage(panel), x, y + 24);
        g.setColour(juce::Colours::white);
        g.drawText(panels[i].title, x + 6, y, w - 12, 24, juce::Justification::centredLeft);
    }
    const juce::File out = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                               .getParentDirectory()
                               .getChildFile("photocopy-contrast-contact-sheet.png");
    EXPECT_TRUE(writeImageFile(SxImageRgbaBytes(sheet), out, {}, &reason)) << reason;
}
