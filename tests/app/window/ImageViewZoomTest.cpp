// The image view's zoom, pan, background and pointer routing in a real window.

#include "app/GenericAppDocument.h"
#include "effects/layers/SxTool.h"
#include "imaging/SxImagePixelOps.h"

#include <gtest/gtest.h>

namespace
{
// Keeps the message thread dispatching for the given time. Timers and repaints run only in here,
// so an animation stands still between calls.
void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

SxRef<SxImageRgbaBytes> solid(int width, int height, uint32_t colour)
{
    SxRef<SxImageRgbaBytes> image = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    fill(*image, colour);
    return image;
}

struct ShownView
{
    juce::DocumentWindow window{"view", juce::Colours::black, 0};
    GenericAppDocument* view = new GenericAppDocument();
    // Keeps the photo alive while it is shown, as the view takes no reference of its own on it.
    SxRef<SxImageRgbaBytes> photo;

    explicit ShownView(int imageWidth = 2000, int imageHeight = 1000,
                       uint32_t colour = ColourWord::make(255, 255, 0, 0))
    {
        window.setUsingNativeTitleBar(false);
        window.setTitleBarHeight(0);
        view->setSize(1000, 600);
        window.setContentOwned(view, true);
        window.setVisible(true);
        photo = solid(imageWidth, imageHeight, colour);
        view->setImage(photo.get());
        view->zoomToFit(false);
        pump(30);
    }
    // The snapshot holds the view alone, without the black window behind it, and alpha is kept, so
    // the shadow test can tell untouched margin (alpha 0) from shadow.
    juce::Colour seenAt(int x, int y) { return view->createComponentSnapshot(view->getLocalBounds()).getPixelAt(x, y); }
};

// A canvas tool that writes down what reaches it.
class RecordingTool : public SxTool
{
public:
    RecordingTool() : SxTool("recordingTool", {}, {}, {}) {}
    void toolMouseDown(const SxPointer& p) override { calls.add("down " + juce::String(p.getX())); }
    void toolMouseDrag(const SxPointer& p) override { calls.add("drag " + juce::String(p.getX())); }
    void toolMouseUp(const SxPointer& p) override { calls.add("up " + juce::String(p.getX())); }
    void updateToolCursor() override { ++cursorUpdates; }
    // Marks the top left corner of the view, which lies outside the fitted picture starting at
    // (25, 62.5), so lime found there comes from the tool and not from the photo.
    void paintOverImage(juce::Graphics& g, const PixelBox& area) override
    {
        lastArea = area;
        g.setColour(juce::Colours::lime);
        g.fillRect(0, 0, 4, 4);
    }
    juce::StringArray calls;
    int cursorUpdates = 0;
    PixelBox lastArea;
};

// Builds an event to pass straight to the view's handlers, with no real pointer involved. The
// press position equals the current one, so even a drag made here reports no distance from its
// start.
juce::MouseEvent mouseEvent(GenericAppDocument& view, juce::MouseInputSource source, float x, float y)
{
    return juce::MouseEvent(source, {x, y}, juce::ModifierKeys::leftButtonModifier, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, &view,
                            &view, juce::Time::getCurrentTime(), {x, y}, juce::Time::getCurrentTime(), 1, false);
}
} // namespace

// A factor on a boundary moves a whole step, 0.5 to 0.75 or 0.25, and one in between goes to its
// neighbours, 0.3 to 0.5 or 0.25. The ends differ: zooming in stops at 8 and brings 12 back to 8,
// while zooming out from 20 gives 16, a step that zooming in never yields. Below the range, both
// directions give 0.125.
TEST(ImageViewZoom, StepTablesInBothDirectionsAndTheirEnds)
{
    struct Case
    {
        float from, in, out;
    };
    // From just below, at and above every step boundary.
    const Case cases[] = {{0.1f, 0.125f, 0.125f}, {0.125f, 0.25f, 0.125f}, {0.2f, 0.25f, 0.125f}, {0.25f, 0.5f, 0.125f},
                          {0.3f, 0.5f, 0.25f},    {0.5f, 0.75f, 0.25f},    {0.6f, 0.75f, 0.5f},   {0.75f, 1.0f, 0.5f},
                          {0.9f, 1.0f, 0.75f},    {1.0f, 2.0f, 0.75f},     {1.5f, 2.0f, 1.0f},    {2.0f, 4.0f, 1.0f},
                          {3.0f, 4.0f, 2.0f},     {4.0f, 8.0f, 2.0f},      {6.0f, 8.0f, 4.0f},    {8.0f, 8.0f, 4.0f},
                          {12.0f, 8.0f, 8.0f},    {20.0f, 8.0f, 16.0f}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(GenericAppDocument::zoomInStep(c.from), c.in) << c.from;
        EXPECT_EQ(GenericAppDocument::zoomOutStep(c.from), c.out) << c.from;
    }

    ShownView shown;
    GenericAppDocument& view = *shown.view;
    // Six steps lead from the fitted 0.475 to 8 and seven from there down to 0.125, so the surplus
    // calls check that the ends hold.
    for (int i = 0; i < 12; ++i)
        view.zoomIn();
    EXPECT_EQ(view.getZoom(), 8.0f);
    for (int i = 0; i < 12; ++i)
        view.zoomOut();
    EXPECT_EQ(view.getZoom(), 0.125f);
}

TEST(ImageViewZoom, StepsKeepTheImagePointUnderTheCentre)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view;
    RecordingTool tool;
    view.setCurrentTool(&tool);
    const SxPoint centre(500.0f, 300.0f);
    const SxPoint before = view.viewToImage(centre);
    view.zoomIn();
    EXPECT_EQ(view.getZoom(), 0.5f);
    EXPECT_NEAR(view.viewToImage(centre).x, before.x, 1e-3);
    EXPECT_NEAR(view.viewToImage(centre).y, before.y, 1e-3);
    EXPECT_EQ(tool.cursorUpdates, 1) << "the tool rebuilds its cursor after a zoom";
    // The tool is destroyed before the view, being declared after it, so the view must let go of
    // its pointer first.
    view.setCurrentTool(nullptr);

    view.zoomToActualSize();
    EXPECT_EQ(view.getZoom(), 1.0f);
    // Centring at zoom 1 gives (1000 - 2000) / 2 = -500 and (600 - 1000) / 2 = -200; box
    // conversion is then a plain shift by this offset.
    EXPECT_EQ(view.getOffset(), juce::Point<float>(-500.0f, -200.0f)) << "picture centred";
    const PixelBox inView = view.imageBoxToView(PixelBox(0.0f, 0.0f, 10.0f, 10.0f));
    EXPECT_EQ(inView, PixelBox(-500.0f, -200.0f, -490.0f, -190.0f));
    EXPECT_EQ(view.viewBoxToImage(inView), PixelBox(0.0f, 0.0f, 10.0f, 10.0f));
}

TEST(ImageViewZoom, PanStopsWithFortyFivePixelsInView)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view; // fitted: zoom 0.475, picture 950 x 475 at (25, 62.5)
    SxPoint step(10000.0f, 0.0f);
    // Moves the picture and writes the remaining step back through its argument. From 25 the
    // offset would reach 10025, but it stops at 955 and x comes back as 0.
    view.constrainPan(step);
    EXPECT_EQ(step.x, 0.0f) << "the step that hit the limit is used up";
    EXPECT_EQ(view.getOffset().x, 1000.0f - 45.0f) << "left edge stops at view width - 45";

    step = {-100000.0f, -100000.0f};
    view.constrainPan(step);
    EXPECT_FLOAT_EQ(view.getOffset().x, 45.0f - 950.0f) << "right edge stops 45 px inside the left";
    // The vertical limit follows the same rule with the picture's height: 45 - 475 = -430.
    EXPECT_FLOAT_EQ(view.getOffset().y, 45.0f - 475.0f);

    step = {20.0f, 30.0f}; // free movement passes unchanged
    view.constrainPan(step);
    EXPECT_EQ(step, SxPoint(20.0f, 30.0f));
    EXPECT_FLOAT_EQ(view.getOffset().x, 45.0f - 950.0f + 20.0f);

    // A zoom step without animation keeps within the same limits.
    view.zoomStepUpFrom(2.0f, false);
    EXPECT_EQ(view.getZoom(), 4.0f);
    EXPECT_GE(view.getOffset().x, 45.0f - 2000.0f * 4.0f);
    EXPECT_LE(view.getOffset().x, 1000.0f - 45.0f);
}

TEST(ImageViewZoom, AnimationEndsExactlyAtTheTarget)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view;
    view.zoomToActualSize();
    view.zoomToFit(true);
    EXPECT_EQ(view.getZoom(), 1.0f) << "the animation starts on the timer";
    juce::Array<float> zooms;
    const juce::uint32 end = juce::Time::getMillisecondCounter() + 20000;
    while (view.isTimerRunning(GenericAppDocument::animationTimer) && juce::Time::getMillisecondCounter() < end)
    {
        pump(5);
        // Collects distinct factors only. A jump from 1 straight to 0.475 could give two at most,
        // so a third proves a frame in between.
        zooms.addIfNotAlreadyThere(view.getZoom());
    }
    EXPECT_FALSE(view.isTimerRunning(GenericAppDocument::animationTimer)) << "the animation never ended";
    EXPECT_GT(zooms.size(), 2) << "several frames in between";
    EXPECT_FLOAT_EQ(view.getZoom(), 0.475f);
    // The same fit without animation has a y offset of 62.5; here it ends on 62.
    EXPECT_EQ(view.getOffset(), juce::Point<float>(25.0f, 62.0f)) << "offsets are whole pixels while animating";

    // Around a view point: the zoom reaches exactly the factor.
    view.animateZoomTo(2.0f, {100.0f, 100.0f}, true);
    const juce::uint32 until = juce::Time::getMillisecondCounter() + 20000;
    while (view.isTimerRunning(GenericAppDocument::animationTimer) && juce::Time::getMillisecondCounter() < until)
        pump(5);
    EXPECT_FALSE(view.isTimerRunning(GenericAppDocument::animationTimer)) << "the animation never ended";
    EXPECT_FLOAT_EQ(view.getZoom(), 2.0f);
}

TEST(ImageViewZoom, ResizingKeepsThePictureAroundTheCentre)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view;
    const juce::Point<float> before = view.getOffset();
    view.setSize(1200, 500);
    // Half of each size change goes into the offset: 200 wider gives +100, 100 lower gives -50, so
    // (25, 62.5) becomes (125, 12.5).
    EXPECT_EQ(view.getOffset(), before + juce::Point<float>(100.0f, -50.0f));
}

TEST(ImageViewZoom, ShadowAroundAndCheckerboardBehindTransparentPixels)
{
    ShownView shown(400, 400, ColourWord::make(0, 0, 0, 0));
    shown.view->zoomToActualSize(); // picture at (300, 100) - (699, 499)
    pump(30);
    // The checkerboard shows through: two cells of different grey.
    const juce::Colour a = shown.seenAt(304, 104), b = shown.seenAt(312, 104);
    EXPECT_NE(a, b);
    // Eight pixels sideways reach the neighbouring cell; eight more downwards cross a second
    // border and return to the first grey.
    EXPECT_EQ(shown.seenAt(304, 104), shown.seenAt(312, 112)) << "cells of 8 pixels alternate";
    // The shadow darkens the margin just outside the picture, not far away.
    EXPECT_GT(shown.seenAt(500, 505).getAlpha(), 40);
    EXPECT_GT(shown.seenAt(705, 300).getAlpha(), 40);
    // 61 pixels below the picture's last row, and in the next check 50 left of its first column,
    // the shadow has ended; the checks above sit only 6 pixels outside.
    EXPECT_EQ(shown.seenAt(500, 560).getAlpha(), 0);
    EXPECT_EQ(shown.seenAt(250, 300).getAlpha(), 0);
}

TEST(ImageViewZoom, PointersReachOnlyASelectedToolWhileAnImageIsShown)
{
    ShownView shown;
    GenericAppDocument& view = *shown.view;
    RecordingTool tool;
    view.setCurrentTool(&tool);
    juce::MouseInputSource mouse = juce::Desktop::getInstance().getMainMouseSource();

    // (10, 10) lies beside the fitted picture, so the later calls also show that a selected tool
    // gets pointers from the margin.
    view.mouseDown(mouseEvent(view, mouse, 10.0f, 10.0f));
    EXPECT_TRUE(tool.calls.isEmpty()) << "a tool that is not selected gets nothing";

    tool.setSelected(true);
    view.mouseDown(mouseEvent(view, mouse, 10.0f, 10.0f));
    ASSERT_EQ(view.getActivePointers().size(), 1u);
    EXPECT_EQ(tool.getView(), &view) << "the tool is told its view before each call";
    view.mouseDrag(mouseEvent(view, mouse, 30.0f, 10.0f));
    EXPECT_EQ(view.getActivePointers().size(), 1u) << "a drag replaces its pointer's entry";
    EXPECT_EQ(view.getActivePointers()[0].getX(), 30);
    // Releasing removes the pointer from the active list, yet the tool still receives the up call
    // with its position.
    view.mouseUp(mouseEvent(view, mouse, 30.0f, 10.0f));
    EXPECT_TRUE(view.getActivePointers().empty());
    EXPECT_EQ(tool.calls, juce::StringArray({"down 10", "drag 30", "up 30"}));

    // The tool's marks are painted over the picture, with the picture's box.
    pump(30);
    EXPECT_EQ(shown.seenAt(1, 1), juce::Colours::lime);
    // The box arrives in view coordinates: 25 is the fitted offset, not the image's own left edge
    // at 0.
    EXPECT_EQ(tool.lastArea.left, 25.0f);

    view.setImage(nullptr);
    view.mouseDown(mouseEvent(view, mouse, 10.0f, 10.0f));
    EXPECT_EQ(tool.calls.size(), 3) << "no image: no routing";
    view.setCurrentTool(nullptr);
}
