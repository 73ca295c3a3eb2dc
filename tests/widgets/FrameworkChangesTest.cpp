/*
 * These tests drive widget classes without a full program: bounds given as text, image buttons,
 * click routing between overlapping pages, fades and file drops. Most cases set up components,
 * change one property such as alpha or enablement, and read back geometry, button state or click
 * counts. The two helpers turn a rendered button into a rectangle that can be compared with exact
 * numbers. The page cases share a fixture in a real window, while others work on free components
 * or call handlers directly.
 */
#include "WindowTestSupport.h"

#include "widgets/core/SxComponent.h"
#include "widgets/core/SxComponentAnimator.h"
#include "widgets/core/SxFrameworkImages.h"
#include "widgets/core/SxTextPropertyComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// The box covered by mostly opaque pixels in a picture.
juce::Rectangle<int> extentOf(const juce::Image& image)
{
    // Alpha 128 and above counts as covered, so faint blended edge pixels do not widen the box. A
    // picture with no such pixel gives the empty rectangle.
    juce::Rectangle<int> box;
    bool any = false;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y).getAlpha() > 127)
            {
                box = any ? box.getUnion({x, y, 1, 1}) : juce::Rectangle<int>(x, y, 1, 1);
                any = true;
            }
    return box;
}

juce::Image solid(int w, int h, juce::Colour colour)
{
    // The image starts uninitialised because the clear that follows writes each pixel of its
    // bounds.
    juce::Image image(juce::Image::ARGB, w, h, false);
    image.clear(image.getBounds(), colour);
    return image;
}

TEST(KeptBoundsExpression, isStoredAppliedAndRewrittenOnlyWhenItHasFourPieces)
{
    juce::Component parent;
    parent.setSize(400, 300);
    SxComponent child("child");
    parent.addAndMakeVisible(child);
    EXPECT_EQ(child.getBoundsExpression(), "");

    // The third and fourth pieces are the right and bottom edges, not a size: left + 90 with left
    // at 210 gives a width of 90, and top + 23 a height of 23.
    child.setBounds(juce::String("210, 3, left + 90, top + 23"));
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(210, 3, 90, 23));
    child.setBounds(5, 6, 7, 8);
    EXPECT_EQ(child.getBoundsExpression(), "210, 3, left + 90, top + 23") << "numeric setters leave the text";

    // Only the second piece is replaced. The others keep their leading space and gain the
    // separator's as well, hence the two spaces before "left" and "top" in the expected text. The
    // bottom is written relative to the top, so moving the top to 40 leaves the height at 23.
    ASSERT_TRUE(SxBounds::rewriteTop(child, 40));
    EXPECT_EQ(child.getBoundsExpression(), "210, 40,  left + 90,  top + 23");
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(210, 40, 90, 23));

    // The positioner follows the parent.
    child.setBounds(juce::String("0, 0, left + parent.width, top + 23"));
    parent.setSize(500, 300);
    EXPECT_EQ(child.getWidth(), 500);

    // The comma inside f(1, 2) makes five pieces when the text is split at commas, and the other
    // text has three. A refused rewrite must leave both the text and the bounds as they were.
    for (const char* notFour : {"f(1, 2), 3, left + 4, top + 5", "1, 2, 3"})
    {
        child.setBounds(juce::String(notFour));
        const auto before = child.getBounds();
        EXPECT_FALSE(SxBounds::rewriteTop(child, 99)) << notFour;
        EXPECT_EQ(child.getBoundsExpression(), notFour);
        EXPECT_EQ(child.getBounds(), before);
    }

    // A sibling that does not exist counts as 0: a bottom of 0, a height of 0.
    child.setBounds(juce::String("10, 0, left + 50, missingSibling.bottom"));
    EXPECT_EQ(child.getHeight(), 0);

    // Siblings are found by their component ID.
    SxComponent bar("bar");
    bar.setComponentID("topBar");
    parent.addAndMakeVisible(bar);
    bar.setBounds(0, 0, 100, 60);
    // The bar ends at y 60, so the top is 60 - 30 = 30 and the bottom 30 + 30 = 60, a height of
    // 30.
    child.setBounds(juce::String("0, topBar.bottom - 30, left + 20, top+30"));
    EXPECT_EQ(child.getBounds(), juce::Rectangle<int>(0, 30, 20, 30));
}

TEST(HalfSizeImageButton, drawsUnscaledImagesAtHalfTheirPixelSizeCentred)
{
    const juce::Colour red(0xffff0000);
    struct Case
    {
        int imageW, imageH;
        bool scaleToFit, keepProportions;
        juce::Rectangle<int> expected;
    };
    // The 45x21 row halves to 22x10 and sits at (100 - 22) / 2 = 39 and (100 - 10) / 2 = 45. In
    // the fitted row 100x50 already fills the width and is centred at y 25; without kept
    // proportions the 30x30 picture stretches over the whole button.
    const Case cases[] = {
        {102, 60, false, false, {24, 35, 51, 30}}, // 100x100 button: x = (100 - 51) / 2
        {45, 21, false, false, {39, 45, 22, 10}},  // odd sizes truncate
        {100, 50, true, true, {0, 25, 100, 50}},   // fitted: scale ignored
        {30, 30, true, false, {0, 0, 100, 100}},
    };
    for (const Case& c : cases)
    {
        HalfSizeImageButton button("b");
        button.setSize(100, 100);
        const juce::Image image = solid(c.imageW, c.imageH, red);
        button.setImages(false, c.scaleToFit, c.keepProportions, image, 1.0f, {}, image, 1.0f, {}, image, 1.0f, {});
        // A snapshot paints the button into an image, so this case needs no window.
        const juce::Image shot = button.createComponentSnapshot(button.getLocalBounds(), false);
        EXPECT_EQ(extentOf(shot), c.expected) << c.imageW << "x" << c.imageH;
    }
}

TEST(QualityImageComponent, drawsWithMediumQualityUnlessChanged)
{
    QualityImageComponent component;
    EXPECT_EQ(component.resamplingQuality, juce::Graphics::mediumResamplingQuality);
}

// Two overlapping pages, as tab pages lie: the shown one at alpha 1 below,
// a hidden one at alpha 0 on top. Each holds a button over the same spot.
struct PagesTest : ::testing::Test
{
    struct CountingButton : public SxFrameworkButton<juce::TextButton>
    {
        using SxFrameworkButton<juce::TextButton>::SxFrameworkButton;
        void clicked() override { ++clicks; }
        int clicks = 0;
    };

    // The window is declared first and so destroyed last, after the pages and buttons that hang in
    // it.
    Window window{300, 200};
    SxComponent shown{"shown"}, hidden{"hidden"};
    CountingButton shownButton{"shownButton"}, hiddenButton{"hiddenButton"};

    PagesTest()
    {
        // The order matters: the page added last lies on top, so hidden covers shown, and both
        // buttons span x 50 to 150 and y 50 to 90.
        for (SxComponent* page : {&shown, &hidden})
        {
            page->setBounds(0, 0, 300, 200);
            window.content().addAndMakeVisible(page);
        }
        shownButton.setBounds(50, 50, 100, 40);
        hiddenButton.setBounds(50, 50, 100, 40);
        shown.addAndMakeVisible(shownButton);
        hidden.addAndMakeVisible(hiddenButton);
        hidden.setAlpha(0.0f);
    }
};

TEST_F(PagesTest, aClickGoesToThePageThatShowsNotToTheTransparentOneOnTop)
{
    EXPECT_EQ(window.content().getComponentAt(juce::Point<int>(60, 60)), &shownButton);
    click(window.content(), {60, 60});
    EXPECT_EQ(shownButton.clicks, 1);
    EXPECT_EQ(hiddenButton.clicks, 0);

    // Swapped: the other page shows.
    hidden.setAlpha(1.0f);
    shown.setAlpha(0.0f);
    click(window.content(), {60, 60});
    EXPECT_EQ(hiddenButton.clicks, 1);
    EXPECT_EQ(shownButton.clicks, 1);

    // A disabled page takes no clicks either: they fall through to the one below.
    hidden.setEnabled(false);
    // The shown page was at alpha 0 since the swap and has to be visible again to receive the
    // click that the disabled page lets through.
    shown.setAlpha(1.0f);
    click(window.content(), {60, 60});
    EXPECT_EQ(shownButton.clicks, 2);
}

TEST_F(PagesTest, aTransparentButtonShowsNoHoverAndCannotBePressed)
{
    hidden.setAlpha(1.0f);
    hiddenButton.setAlpha(0.0f);
    // The event is built by hand and passed straight to the handlers, because normal routing would
    // not pick a button at alpha 0. This checks the button's own refusal, apart from hit testing.
    const juce::MouseEvent event(juce::Desktop::getInstance().getMainMouseSource(), {60, 60}, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &hiddenButton, &hiddenButton, juce::Time::getCurrentTime(), {60, 60},
                                 juce::Time::getCurrentTime(), 1, false);
    // The cast reaches the handlers through juce::Component, where they are public; juce::Button
    // declares them protected.
    static_cast<juce::Component&>(hiddenButton).mouseEnter(event);
    EXPECT_EQ(hiddenButton.getState(), juce::Button::buttonNormal);
    static_cast<juce::Component&>(hiddenButton).mouseDown(event);
    EXPECT_EQ(hiddenButton.getState(), juce::Button::buttonNormal);
    static_cast<juce::Component&>(hiddenButton).mouseUp(event);
    EXPECT_EQ(hiddenButton.clicks, 0);

    // The same button at alpha 1 does take them.
    hiddenButton.setAlpha(1.0f);
    static_cast<juce::Component&>(hiddenButton).mouseEnter(event);
    EXPECT_EQ(hiddenButton.getState(), juce::Button::buttonOver);
}

TEST(ClickThroughParent, countsOnlyChildrenThatShow)
{
    SxComponent parent("parent"), child("child");
    parent.setSize(100, 100);
    parent.setVisible(true);
    child.setBounds(10, 10, 20, 20);
    parent.addAndMakeVisible(child);
    // The parent takes no clicks itself but lets its children take them, so its hit test depends
    // on them: (15, 15) is inside the child's 10 to 30 square, (50, 50) is not.
    parent.setInterceptsMouseClicks(false, true);
    EXPECT_TRUE(parent.hitTest(15, 15));
    EXPECT_FALSE(parent.hitTest(50, 50));
    child.setAlpha(0.0f);
    EXPECT_FALSE(parent.hitTest(15, 15));
}

TEST(SxComponentAnimator, fadeInKeepsThePresentAlphaOnlyWhenAsked)
{
    Window window;
    juce::Component component;
    component.setBounds(0, 0, 50, 50);
    window.content().addAndMakeVisible(component);
    SxComponentAnimator animator;

    component.setAlpha(0.4f);
    animator.fadeIn(&component, 400, true);
    EXPECT_FLOAT_EQ(component.getAlpha(), 0.4f);
    // The lowest alpha seen while polling would reveal a fade that dropped to 0 first, which the
    // start and end values alone could miss.
    float lowest = 1.0f;
    ASSERT_TRUE(WaitFor::state("the end of the fade in from 0.4",
                               [&]
                               {
                                   lowest = juce::jmin(lowest, component.getAlpha());
                                   return !animator.isAnimating(&component);
                               }));
    EXPECT_GE(lowest, 0.4f);
    EXPECT_FLOAT_EQ(component.getAlpha(), 1.0f);

    component.setAlpha(0.4f);
    animator.fadeIn(&component, 400, false);
    // Without the request to keep it, the 0.4 must be gone as soon as the call returns, before the
    // message loop has run.
    EXPECT_LT(component.getAlpha(), 0.1f);
    ASSERT_TRUE(WaitFor::state("the end of the fade in from 0", [&] { return !animator.isAnimating(&component); }));
    EXPECT_FLOAT_EQ(component.getAlpha(), 1.0f);

    // Shown at alpha 1: nothing to do.
    animator.fadeIn(&component, 400, false);
    EXPECT_FALSE(animator.isAnimating(&component));
}

TEST(SxTextPropertyComponent, takesTheFirstDroppedFileRelativeToTheBaseFolder)
{
    const juce::File base("/tmp/zovuviru-art");
    SxTextPropertyComponent property("path", 200, false, base);
    EXPECT_TRUE(property.isInterestedInFileDrag({"/tmp/zovuviru-art/a.png"}));
    // Two files are dropped and the second is ignored. The test creates none of them, so the
    // result comes from the paths: one below the base loses the base's prefix, one outside it
    // climbs out with "..".
    property.filesDropped({"/tmp/zovuviru-art/images/a.png", "/tmp/other/b.png"}, 5, 5);
    EXPECT_EQ(property.getText(), "images/a.png");
    property.filesDropped({"/tmp/elsewhere/c.png"}, 5, 5);
    EXPECT_EQ(property.getText(), "../elsewhere/c.png");
}
} // namespace
