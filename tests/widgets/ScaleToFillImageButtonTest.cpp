/*
 * These tests check how an image button fits its picture and which dragged files it accepts. The
 * fit is checked twice: as the rectangle calculated for a given button size, and as pixels in a
 * window snapshot. The drop tests call the drag handlers directly and record the path passed to
 * the callback.
 */
#include "WindowTestSupport.h"

#include "widgets/controls/SxScaleToFillImageButton.h"

#include <gtest/gtest.h>

namespace
{
juce::Image square(int side, juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, side, side, true);
    // The temporary Graphics ends with this statement, so drawing is finished before the image is
    // returned.
    juce::Graphics(image).fillAll(colour);
    return image;
}

struct Drop : SxFileDropCallback
{
    void fileDropped(const juce::String& path) override { paths.add(path); }
    juce::StringArray paths;
};
} // namespace

TEST(ScaleToFillImageButton, ImageCoversTheButtonKeepingItsProportions)
{
    SxScaleToFillImageButton button("thumb", nullptr, false);
    const juce::Image image = square(100, juce::Colours::red);
    struct Case
    {
        int w, h;
        bool rescale, keep;
        juce::Rectangle<int> drawn;
    };
    // Covering takes the larger of the two scales. For a 100-pixel square in 200 x 100 that is 2,
    // giving 200 x 200 with y = (100 - 200) / 2 = -50. Without kept proportions the picture is
    // stretched to the button; without rescaling it keeps its size and is centred at x = (200 -
    // 100) / 2 = 50.
    for (const Case& c :
         {Case{200, 100, true, true, {0, -50, 200, 200}}, Case{100, 200, true, true, {-50, 0, 200, 200}},
          Case{76, 76, true, true, {0, 0, 76, 76}}, Case{200, 100, true, false, {0, 0, 200, 100}},
          Case{200, 100, false, true, {50, 0, 100, 100}}})
    {
        // The size must be set before the query, since the rectangle depends on it.
        button.setSize(c.w, c.h);
        button.setImages(false, c.rescale, c.keep, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
        EXPECT_EQ(button.fillBoundsFor(image), c.drawn) << c.w << " x " << c.h << " " << c.rescale << c.keep;
    }
    // A wide picture in a square button: cut at the sides, not letterboxed.
    button.setSize(100, 100);
    juce::Image wide(juce::Image::ARGB, 200, 100, true);
    button.setImages(false, true, true, wide, 1.0f, {}, wide, 1.0f, {}, wide, 1.0f, {});
    // The scales are 0.5 across and 1 down. The larger one keeps the picture at 200 x 100, so x =
    // (100 - 200) / 2 = -50.
    EXPECT_EQ(button.fillBoundsFor(wide), juce::Rectangle<int>(-50, 0, 200, 100));
}

TEST(ScaleToFillImageButton, DrawnCoveringItsWholeAreaInAWindow)
{
    WindowTest::Window window(300, 200, juce::Colours::black);
    SxScaleToFillImageButton button("thumb", nullptr, false);
    juce::Image image(juce::Image::ARGB, 100, 100, true);
    {
        juce::Graphics g(image);
        g.fillAll(juce::Colours::blue);
        g.setColour(juce::Colours::red);
        // At scale 2 these 25 rows become 50 pixels, exactly the part pushed above the button's
        // top edge.
        g.fillRect(0, 0, 100, 25); // the top quarter is cut off in a wide button
    }
    button.setImages(false, true, true, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
    button.setBounds(0, 0, 200, 100);
    window.content().addAndMakeVisible(button);
    const juce::Image shot = window.snapshot();
    // Both the red strip and the black background have a blue value of 0, so 255 proves that the
    // visible part of the picture reaches these points.
    for (juce::Point<int> p : {juce::Point<int>{1, 1}, {199, 1}, {1, 98}, {100, 50}})
        EXPECT_EQ(shot.getPixelAt(p.x, p.y).getBlue(), 255) << p.toString();
    EXPECT_EQ(shot.getPixelAt(250, 50).getBlue(), 0) << "nothing outside the button";
}

TEST(ScaleToFillImageButton, AcceptsPictureFilesOnlyWhileDropsAreOn)
{
    Drop drop;
    SxScaleToFillImageButton on("on", &drop, true), off("off", &drop, false);
    struct Case
    {
        const char* name;
        bool accepted;
    };
    // The comparison ignores case and looks at the end of the path, which is why "/a/jpg" is
    // accepted without a dot.
    for (const Case& c :
         {Case{"/a/photo.TIFF", true}, Case{"/a/photo.jpg", true}, Case{"/a/p.Png", true}, Case{"/a/p.jpeg", true},
          Case{"/a/p.tif", true}, Case{"/a/notes.txt", false}, Case{"/a/jpg", true}, Case{"/a/p.gif", false}})
    {
        EXPECT_EQ(on.isInterestedInFileDrag({c.name}), c.accepted) << c.name;
        EXPECT_FALSE(off.isInterestedInFileDrag({c.name})) << c.name;
    }
    EXPECT_TRUE(on.isInterestedInFileDrag({"/a/notes.txt", "/a/b.png"})) << "any picture among the files";
    // Several files may be dropped together, but only the first path is passed on.
    on.filesDropped({"/a/first.png", "/a/second.png"}, 1, 1);
    EXPECT_EQ(drop.paths, juce::StringArray({"/a/first.png"}));
}
