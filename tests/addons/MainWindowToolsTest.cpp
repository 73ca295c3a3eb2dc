// The brush tool, the eyedropper and a tool bar on the product's real main
// component in a window, with the sample portrait in the image view, driven
// by mouse events sent through the window's peer as X delivers them.
// Screenshots go to ./screenshots (the test's working folder).
#include "AddonMainWindow.h"
#include "ToolOwners.h"

#include "addons/tools/SxToolLayoutController.h"
#include "widgets/WindowTestSupport.h"
#include "widgets/core/SxFrameworkImages.h"
#include "widgets/core/SxImages.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
// Red has to be strong and the other two channels weak at once, so white or light grey pixels,
// which are high in all three, do not count as overlay.
bool isRed(juce::Colour c)
{
    return c.getRed() > 150 && c.getGreen() < 90 && c.getBlue() < 90;
}

using MainWindow = AddonMainWindow;

juce::Image icon(const char* name)
{
    return loadInterfaceImage(name);
}
} // namespace

TEST(MainWindowTools, BrushDragPaintsTheOwnersMaskWithRingCursorAndRedOverlay)
{
    MainWindow main;
    // Asserted, because the working image read next gives the mask its size.
    ASSERT_TRUE(main.loadPortrait());
    SxImageRgbaBytes* working = main.app->getWorkingImage();
    ASSERT_NE(working, nullptr);
    // The mask has the size of the working image, so the coordinates that viewToImage returns can
    // index it directly. The owner is declared before the brush that points to it and so outlives
    // it.
    MaskOwner owner(working->width, working->height);

    SxBrushTool brush("brushTool", icon("tool_ellipse"), icon("tool_ellipse_hover"), icon("tool_ellipse_active"),
                      false);
    brush.callback = &owner;
    brush.setBrushSize(60.0f);
    ASSERT_TRUE(main.app->activateTool(&brush, false));
    ASSERT_TRUE(brush.isSelected());
    EXPECT_TRUE(brush.getCursorPicture().isValid());

    GenericAppDocument& view = main.view();
    const juce::Rectangle<int> area = view.getLocalBounds();
    // The drag starts 120 left of and 60 above the centre. Twelve steps of (20, 10) move it by
    // (240, 120), so it ends at the mirrored position on the other side.
    const juce::Point<int> start = area.getCentre() - juce::Point<int>(120, 60);
    WindowTest::mouseMove(view, start);
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NoCursor)) << "the system cursor is hidden";
    WindowTest::mouseDown(view, start);
    juce::Point<int> at = start;
    for (int step = 1; step <= 12; ++step)
    {
        at = start + juce::Point<int>(step * 20, step * 10);
        // A move with the left button held is a drag; the short pump lets the view handle each one
        // before the next is sent.
        WindowTest::sendMouse(view, at, juce::ModifierKeys::leftButtonModifier);
        AppTest::pump(5);
    }
    AppTest::pump(50);
    // Taken before the button is released, because the red overlay is checked both while it shows
    // and after it has gone.
    const juce::Image midDrag = main.snapshot();
    AddonMainWindow::saveScreenshot(midDrag, "brush-mid-drag");

    // The mask is painted along the path, in image pixels.
    for (int step : {0, 6, 12})
    {
        // Start, middle and end of the path are converted from view to image pixels, as zoom and
        // offset make the two differ.
        const SxPoint p = view.viewToImage((start + juce::Point<int>(step * 20, step * 10)).toFloat());
        EXPECT_GT(owner.mask.getRow(int(p.y))[int(p.x)], 100) << step;
    }
    // This point is 120 straight below the start, about 107 view pixels from the slanted path at
    // its nearest.
    const SxPoint away = view.viewToImage((start + juce::Point<int>(0, 120)).toFloat());
    EXPECT_EQ(owner.mask.getRow(int(away.y))[int(away.x)], 0);

    // Red over the path while the button is down, and the ring at the pointer.
    EXPECT_TRUE(isRed(midDrag.getPixelAt(main.inApp(start + juce::Point<int>(60, 30)).x,
                                         main.inApp(start + juce::Point<int>(60, 30)).y)));
    // The ring is drawn 3 px inside a picture of twice the on-screen size.
    const float ringRadius = (2.0f * std::trunc(0.85f * 60.0f) * view.getZoom() - 6.0f) * 0.25f;
    // A one-pixel white line, anti-aliased over two rows, between darker rows.
    auto brightnessBelow = [&](int dy)
    {
        const juce::Point<int> p = main.inApp(at + juce::Point<int>(0, int(ringRadius) + dy));
        return midDrag.getPixelAt(p.x, p.y).getBrightness();
    };
    // The brightest of three rows is taken, so a ring that lands one pixel off through rounding
    // still passes.
    float ring = 0.0f;
    for (int dy = -1; dy <= 1; ++dy)
        ring = std::max(ring, brightnessBelow(dy));
    EXPECT_GT(ring, 0.45f) << "ring radius " << ringRadius;
    // Four pixels inside and four outside the line have to be clearly darker, which tells a thin
    // ring from a bright patch of the picture.
    EXPECT_GT(ring, brightnessBelow(-4) + 0.2f);
    EXPECT_GT(ring, brightnessBelow(4) + 0.2f);

    WindowTest::mouseUp(view, at);
    AppTest::pump(50);
    // The whole drag counts as one stroke, ended by the release.
    EXPECT_EQ(owner.strokesEnded, 1);
    const juce::Image after = main.snapshot();
    const juce::Point<int> onPath = main.inApp(start + juce::Point<int>(60, 30));
    EXPECT_FALSE(isRed(after.getPixelAt(onPath.x, onPath.y))) << "the overlay goes with the release";
    // The window outlives the brush, which is a local declared after it, so the app must let go of
    // the tool before the brush is destroyed.
    main.app->activateTool(nullptr, false);
}

TEST(MainWindowTools, ToolBarSwitchesToolsAndOptionsOnTheRealView)
{
    MainWindow main;
    ASSERT_TRUE(main.loadPortrait());
    SxImageRgbaBytes* working = main.app->getWorkingImage();
    MaskOwner maskOwner(working->width, working->height);
    PickOwner pickOwner;
    SxBrushTool brush("brushTool", icon("tool_ellipse"), icon("tool_ellipse_hover"), icon("tool_ellipse_active"),
                      false);
    brush.callback = &maskOwner;
    SxEyeDropperTool dropper("eyeDropperTool", icon("tool_pan-clear"), icon("tool_pan-hover"), icon("tool_pan-down"),
                             &pickOwner);
    brush.setTooltip("Brush");
    dropper.setTooltip("Eyedropper");

    // Returns an owning pointer that the bar's entry takes over. The width matters, because the
    // bar's layout is computed from it.
    auto options = [](const juce::String& text, int width)
    {
        auto label = std::make_unique<juce::Label>(text, text);
        label->setColour(juce::Label::textColourId, juce::Colours::white);
        label->setSize(width, 30);
        return label;
    };
    auto bar = std::make_unique<SxToolLayoutController>();
    bar->addTool("brush", options("Size 60, soft", 130), &brush);
    bar->addTool("eyedropper", options("Click to pick", 120), &dropper);
    // Plain pointers for the checks below. The entries keep owning the options even while they
    // have no parent, so these stay valid when the tools change.
    juce::Component* brushOptions = bar->getEntries()[0]->optionsComponent.get();
    juce::Component* dropperOptions = bar->getEntries()[1]->optionsComponent.get();
    main.app->addAndMakeVisible(*bar);
    bar->setBounds(0, 840, 250, 34); // on the plain background left of the picture
    // Called after setBounds because the content is centred in the bar's width.
    bar->buildLayout();
    AppTest::pump(50);

    // Layout: half-size buttons 5 apart, the divider, the options, centred.
    const auto& buttons = bar->getButtons();
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_EQ(buttons[0]->getBounds(), juce::Rectangle<int>(0, 0, 50, 27));
    // 50 for the first button plus a gap of 5 puts the second at 55. It ends at 83, and 5 more
    // give the 88 used in the next checks.
    EXPECT_EQ(buttons[1]->getBounds(), juce::Rectangle<int>(55, 0, 28, 28));
    EXPECT_EQ(buttons[0]->getTooltip(), "Brush");
    SxComponent* current = bar->getCurrentToolComponent();
    EXPECT_EQ(current->getBounds(), juce::Rectangle<int>(88 + 15, 0, 130, 34));
    // The left edge is 125 - (65 + 44) = 16: half the bar's width less half the options and half
    // the 88 of buttons. The gap of 15 counts in the total width of 233 but not in the centring,
    // so the content ends at 249.
    EXPECT_EQ(bar->getInsideComponent()->getBounds(), juce::Rectangle<int>(125 - (65 + 44), 0, 88 + 130 + 15, 34));
    // The first entry is current as soon as the bar is built, although no tool is active yet.
    EXPECT_EQ(bar->getCurrentEntry(), bar->getEntries()[0].get());
    EXPECT_EQ(brushOptions->getParentComponent(), current);
    EXPECT_FALSE(brush.isSelected()) << "building the bar activates nothing";
    AddonMainWindow::saveScreenshot(main.snapshot().getClippedImage(bar->getBounds()), "tool-bar");

    // The current tool's button twice: on (it was off), off, on again.
    for (bool expectOn : {true, false, true})
    {
        WindowTest::click(*buttons[0], {25, 13});
        AppTest::pump(30);
        EXPECT_EQ(brush.isSelected(), expectOn);
        EXPECT_EQ(main.app->getActiveTool(), expectOn ? static_cast<SxTool*>(&brush) : nullptr);
        EXPECT_EQ(current->isVisible(), expectOn);
        EXPECT_EQ(brushOptions->getParentComponent(), current) << "the options stay attached";
    }

    // Another tool's button: highlight, options and the active tool move.
    WindowTest::click(*buttons[1], {14, 14});
    AppTest::pump(30);
    EXPECT_EQ(bar->getCurrentEntry(), bar->getEntries()[1].get());
    EXPECT_TRUE(bar->getEntries()[1]->selected);
    EXPECT_FALSE(bar->getEntries()[0]->selected);
    EXPECT_TRUE(dropper.isSelected());
    EXPECT_FALSE(brush.isSelected());
    EXPECT_EQ(main.app->getActiveTool(), &dropper);
    EXPECT_EQ(dropperOptions->getParentComponent(), current);
    EXPECT_EQ(brushOptions->getParentComponent(), nullptr);
    // Comparing two juce::Image objects tests whether they share the same pixel data, so this
    // proves that the button uses the tool's own image and not a lookalike.
    EXPECT_TRUE(buttons[1]->getNormalImage() == dropper.getDownToolImage()) << "the current tool shows its down image";
    EXPECT_TRUE(buttons[0]->getNormalImage() == brush.getNormalToolImage());
    AddonMainWindow::saveScreenshot(main.snapshot().getClippedImage(bar->getBounds()), "tool-bar-eyedropper");

    // The eyedropper near the right edge of the zoomed-in picture.
    GenericAppDocument& view = main.view();
    // Zooms until the picture exceeds the view by 30 percent both ways, so it should also fill the
    // view near the right edge. The limit of 20 ends the loop if the zoom stops growing.
    for (int i = 0; i < 20 && (view.getImageSize().x * view.getZoom() < float(view.getWidth()) * 1.3f ||
                               view.getImageSize().y * view.getZoom() < float(view.getHeight()) * 1.3f);
         ++i)
        view.zoomIn();
    const juce::Point<int> nearRight(view.getWidth() - 12, 200);
    WindowTest::mouseMove(view, nearRight);
    AppTest::pump(50);
    const juce::Image shot = main.snapshot();
    AddonMainWindow::saveScreenshot(shot, "eyedropper-near-right-edge");
    juce::Rectangle<int> swatch;
    ASSERT_TRUE(dropper.swatchBounds(nearRight, swatch));
    // The pointer is 12 from the right edge, which leaves no room beside it, so the swatch is kept
    // inside the view with a margin of 6.
    EXPECT_EQ(swatch.getRight(), view.getWidth() - 6);
    // The top edge is 30 above the pointer's y of 200.
    EXPECT_EQ(swatch.getY(), 170);
    // One pixel in from the left edge at half height, where the swatch's outline runs.
    const juce::Point<int> ringPoint = main.inApp({swatch.getX() + 1, swatch.getCentreY()});
    EXPECT_GT(shot.getPixelAt(ringPoint.x, ringPoint.y).getBrightness(), 0.7f) << "white ring";

    WindowTest::click(view, nearRight);
    AppTest::pump(30);
    ASSERT_EQ(pickOwner.picks.size(), 1u);
    // The owner gets the point in image coordinates. An exact match is expected, since both sides
    // convert the same view position at the same zoom.
    EXPECT_EQ(pickOwner.picks[0].point, view.viewToImage(nearRight.toFloat()));

    main.app->activateTool(nullptr, false);
    // The app shows the bar but does not own it, so the bar is detached before its unique_ptr
    // deletes it.
    main.app->removeChildComponent(bar.get());
}
