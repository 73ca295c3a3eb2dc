/*
 * Runs a table of titled filters over one loaded photo, draws the results into a single grid image
 * and writes that as a PNG next to the test executable. The photo's size sets the cell size, so
 * the sheet, the picture positions and the captions all follow from it. The loader and the writer
 * share one reason string, which is printed if either fails.
 */
#include "algorithms/MedianCutPosterizer.h"
#include "algorithms/NewsprintScreen.h"
#include "algorithms/OilPaint.h"
#include "imaging/ImageFileWriter.h"
#include "imaging/SxImageBridge.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImageRgbaBytes.h"
#include "support/TestEnvironment.h"

#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include <functional>

// The sample portrait through the screen, the oil paint, the posterizer and
// the streamline smoothing, side by side in the build folder for a person to
// look at; the test checks only that each panel changed the photo.
TEST(ContactSheet, FiltersOfTheSamplePortrait)
{
    juce::String reason;
    const auto photo =
        loadSxImageFromFile(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg"), &reason);
    ASSERT_NE(photo.get(), nullptr) << reason;
    const int w = photo->width, h = photo->height;

    struct Panel
    {
        const char* title;
        std::function<void(SxImageRgbaBytes&)> filter;
    };
    const std::vector<Panel> panels = {
        {"photo", nullptr},
        {"newsprint: cell 7, oversampling 3, round", [](SxImageRgbaBytes& i) { newsprintScreen(i, i, 7.0f, 3, 1, 0); }},
        {"oil paint: size 9", [](SxImageRgbaBytes& i) { applyOilify(i, 9.0f); }},
        {"posterized: 5 levels", [](SxImageRgbaBytes& i) { posterizeMedianCut(i, 5, false); }},
        {"posterized: 5 levels, dithered", [](SxImageRgbaBytes& i) { posterizeMedianCut(i, 5, true); }},
        {"streamlines: amplitude 40, 30 degrees",
         [](SxImageRgbaBytes& i) { i.smoothAlongMask(40.0f, 0.8f, 30.0f, 1.0f); }},
    };
    // Room for three columns and two rows, each row with a 24 pixel caption strip; a seventh panel
    // would land below the edge unless the height grows too.
    juce::Image sheet(juce::Image::ARGB, w * 3, h * 2 + 2 * 24, true);
    juce::Graphics g(sheet);
    g.fillAll(juce::Colours::black);
    g.setFont(16.0f);
    for (size_t i = 0; i < panels.size(); ++i)
    {
        // A fresh copy keeps one filter's result from feeding the next and leaves the photo intact
        // for the comparison.
        SxImageRgbaBytes panel(*photo);
        // The null filter of the first panel is an empty std::function, which throws if called.
        if (panels[i].filter)
        {
            panels[i].filter(panel);
            EXPECT_NE(std::memcmp(panel.pixels, photo->pixels, panel.byteCount()), 0) << panels[i].title;
        }
        // Panel 4 goes to column 1, row 1: x = w, y = h + 24.
        const int x = int(i % 3) * w, y = int(i / 3) * (h + 24);
        g.drawImageAt(toJuceImage(panel), x, y + 24);
        g.setColour(juce::Colours::white);
        g.drawText(panels[i].title, x + 6, y, w - 12, 24, juce::Justification::centredLeft);
    }
    const juce::File out = juce::File::getSpecialLocation(juce::File::currentExecutableFile)
                               .getParentDirectory()
                               .getChildFile("cpu-filters-contact-sheet.png");
    EXPECT_TRUE(writeImageFile(SxImageRgbaBytes(sheet), out, {}, &reason)) << reason;
}
