/*
 * Drives the crop panel in a real window and checks the rectangle the user chooses, the region cut
 * from the photo and what the owner is told. Mouse events are handed straight to the crop area,
 * while clicks, the Escape report and dialog answers travel as posted messages, so those tests run
 * the message loop before looking. Three coordinate systems meet here: units of the crop area on
 * screen, fractions from 0 to 1 of the photo, and whole photo pixels, which photoRegion works out
 * from the fractions.
 */
#include "panels/CropController.h"
#include "panels/CropInsideComponent.h"

#include "imaging/SxImagePixelOps.h"
#include "imaging/SxImageRgbaBytes.h"
#include "support/WaitFor.h"
#include "widgets/core/SxScrollingSegmentController.h"

#include <gtest/gtest.h>

namespace
{
// Lets posted messages such as layout and painting run; without it they would stay queued while
// the test goes on.
void pump(int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil(milliseconds);
}

// Keeps the sources in order, since the source pointer is how an owner tells applying from
// cancelling.
struct RecordingOwner : SxControlChangedCallback
{
    void controlChanged(juce::Component* source) override { reported.push_back(source); }
    std::vector<juce::Component*> reported;
};

// A photo in two halves, dark left and light right, so that drawing shows.
SxRef<SxImageRgbaBytes> photoOf(int width, int height)
{
    // The fill is one even grey of 200, so any other level in a snapshot of the photo comes from
    // what the panel draws over it.
    SxRef<SxImageRgbaBytes> photo = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
    fill(*photo, ColourWord::make(255, 200, 200, 200));
    return photo;
}

// The panel as the main component opens it: photo, owner, a square size,
// then its controls, in a window.
struct CropPanelInWindow
{
    juce::DocumentWindow window{"crop", juce::Colours::black, 0};
    SxRef<SxImageRgbaBytes> photo;
    RecordingOwner owner;
    // Owned by this struct, not by the window, which receives it as non-owned content.
    CropController* panel = new CropController();

    CropPanelInWindow(int photoWidth, int photoHeight, int side)
    {
        photo = photoOf(photoWidth, photoHeight);
        // Photo, owner and size are in place before createControls. The window is shown before it
        // too, because a JUCE component can take the keyboard focus only while it is showing.
        panel->owner = &owner;
        panel->photo = photo.get();
        panel->setSize(side, side);
        window.setUsingNativeTitleBar(false);
        window.setContentNonOwned(panel, true);
        window.setVisible(true);
        panel->createControls();
        pump(20);
    }
    // The panel holds plain pointers to the photo and the owner, so it is deleted here, before
    // those members are destroyed, and after the window has let go of it.
    ~CropPanelInWindow()
    {
        window.clearContentComponent();
        delete panel;
    }
    CropInsideComponent& area() { return *panel->getCropArea(); }

    // Positions are relative to the crop area. pressedAt is where the button went down, so a drag
    // can be measured from there, and the last argument marks the event as a drag.
    void mouse(bool down, juce::Point<float> at, juce::Point<float> pressedAt)
    {
        const juce::MouseEvent e(juce::Desktop::getInstance().getMainMouseSource(), at, {}, 0.0f, 0.0f, 0.0f, 0.0f,
                                 0.0f, &area(), &area(), juce::Time::getCurrentTime(), pressedAt,
                                 juce::Time::getCurrentTime(), 1, !down);
        if (down)
            area().mouseDown(e);
        else
            area().mouseDrag(e);
    }
    // No release is sent, so a test can go on with the same press by calling mouse(false, ...)
    // again.
    void drag(juce::Point<float> from, juce::Point<float> to)
    {
        mouse(true, from, from);
        mouse(false, to, from);
    }
    float width(const PixelBox& b) { return b.right - b.left; }
    float height(const PixelBox& b) { return b.bottom - b.top; }
};

// The sizes are parameters so that a derived fixture can open the panel with another photo or
// side.
struct CropFixture : ::testing::Test, CropPanelInWindow
{
    explicit CropFixture(int photoWidth = 1000, int photoHeight = 800, int side = 500)
        : CropPanelInWindow(photoWidth, photoHeight, side)
    {
    }
};

void expectBox(const PixelBox& box, const PixelBox& expected, float tolerance, const char* what)
{
    EXPECT_NEAR(box.left, expected.left, tolerance) << what;
    EXPECT_NEAR(box.top, expected.top, tolerance) << what;
    EXPECT_NEAR(box.right, expected.right, tolerance) << what;
    EXPECT_NEAR(box.bottom, expected.bottom, tolerance) << what;
}
} // namespace

TEST_F(CropFixture, OpensWithTheWholePhotoSelected)
{
    // Starts at a value that is no mode, so the check below proves that the call wrote it.
    int mode = -1;
    expectBox(panel->getCropRectangle(mode), PixelBox(0.0f, 0.0f, 1.0f, 1.0f), 1e-6f, "right after opening");
    EXPECT_EQ(mode, CropAspectMode::free);
    EXPECT_EQ(panel->getApplyButton()->getName(), "applyButton");
    EXPECT_TRUE(panel->hasKeyboardFocus(false)) << "so that Escape reaches it";
    EXPECT_EQ(panel->getAspectBar()->getSegmentButtons().size(), 2);

    // The photo sits centred with a margin, in its own proportions.
    const PixelBox a = area().getImageArea();
    // Box edges are positions of the first and last pixel, so a side covers right - left + 1 of
    // them. 1000 x 800 gives the ratio 1.25.
    EXPECT_NEAR((a.right - a.left + 1.0f) / (a.bottom - a.top + 1.0f), 1.25f, 0.01f);
    EXPECT_NEAR(a.left + a.right, float(area().getWidth() - 1), 2.0f);
    EXPECT_NEAR(a.top + a.bottom, float(area().getHeight() - 1), 2.0f);
    EXPECT_GE(a.left, 15.0f);

    // Later layouts keep the area.
    area().resetToImage();
    EXPECT_EQ(area().getImageArea(), a);
}

TEST_F(CropFixture, CornerDragsKeepTheOppositeCorner)
{
    area().setNormalisedRectangle(0.1f, 0.1f, 0.9f, 0.9f);
    // Taken in free mode, before any shape is applied; the later drags are all computed from these
    // corners.
    const PixelBox start = area().getCropRectangle();

    // Square: dragged to 120 x 80, it becomes 80 x 80 at the fixed corner.
    area().setAspectMode(CropAspectMode::square);
    // Set again after the change of mode, so that the drag starts from the known corners whatever
    // the new shape did to the rectangle.
    area().setNormalisedRectangle(0.1f, 0.1f, 0.9f, 0.9f);
    drag({start.right, start.bottom}, {start.left + 120.0f, start.top + 80.0f});
    expectBox(area().getCropRectangle(), PixelBox(start.left, start.top, start.left + 80.0f, start.top + 80.0f), 0.01f,
              "square bottom-right");

    // Free: the top-left corner dragged past the bottom-right one stops 20 short.
    area().setAspectMode(CropAspectMode::free);
    area().setNormalisedRectangle(0.1f, 0.1f, 0.9f, 0.9f);
    // The press lands 5 units off the corner on both axes and still takes hold of it, so the
    // corner has a zone around it rather than a single point.
    drag({start.left + 5.0f, start.top - 5.0f}, {start.right + 100.0f, start.bottom + 100.0f});
    expectBox(area().getCropRectangle(), PixelBox(start.right - 20.0f, start.bottom - 20.0f, start.right, start.bottom),
              0.01f, "free top-left past the other corner");

    // A corner never leaves the photo.
    area().setNormalisedRectangle(0.1f, 0.1f, 0.9f, 0.9f);
    // Pulled 400 units out on both axes. The two dragged sides are held at the photo's edges,
    // while left and bottom must stay exactly equal, with no rounding drift.
    drag({start.right, start.top}, {start.right + 400.0f, start.top - 400.0f});
    const PixelBox a = area().getImageArea();
    EXPECT_LE(area().getCropRectangle().right, a.right);
    EXPECT_GE(area().getCropRectangle().top, a.top);
    EXPECT_EQ(area().getCropRectangle().left, start.left);
    EXPECT_EQ(area().getCropRectangle().bottom, start.bottom);
}

TEST_F(CropFixture, AMoveStopsAtThePhotosEdgeKeepingItsSize)
{
    area().setNormalisedRectangle(0.2f, 0.2f, 0.6f, 0.6f);
    const PixelBox start = area().getCropRectangle();
    // The middle is far from all corners, so the press moves the rectangle instead of resizing it.
    const juce::Point<float> inside{(start.left + start.right) / 2, (start.top + start.bottom) / 2};
    drag(inside, inside + juce::Point<float>(30.0f, 10.0f));
    expectBox(area().getCropRectangle(),
              PixelBox(start.left + 30.0f, start.top + 10.0f, start.right + 30.0f, start.bottom + 10.0f), 0.01f,
              "a plain move");

    // Continues the earlier press without a new one, so the offset of -900 counts from that press
    // and not from the position reached by the first move. The limit has to apply to the move as a
    // whole: holding back each edge alone would squash the rectangle against the corner.
    mouse(false, inside + juce::Point<float>(-900.0f, -900.0f), inside);
    const PixelBox moved = area().getCropRectangle();
    EXPECT_NEAR(moved.left, area().getImageArea().left, 0.01f);
    EXPECT_NEAR(moved.top, area().getImageArea().top, 0.01f);
    EXPECT_NEAR(width(moved), width(start), 0.01f);
    EXPECT_NEAR(height(moved), height(start), 0.01f);

    // A press outside the rectangle and away from its corners drags nothing.
    drag({moved.right + 60.0f, moved.bottom + 60.0f}, {moved.right + 90.0f, moved.bottom + 90.0f});
    // Compared exactly, since a press that grabs nothing must not even rewrite the rectangle with
    // rounded values.
    EXPECT_EQ(area().getCropRectangle(), moved);
}

TEST_F(CropFixture, SquareOnALandscapePhotoIsCentredAndEightyPercentHigh)
{
    // Segment 1 is the square and segment 0 the free shape; the call takes the place of a click on
    // the bar.
    panel->segmentSelected(1, panel->getAspectBar());
    const PixelBox n = area().getNormalisedRectangle();
    const PixelBox a = area().getImageArea();
    const PixelBox c = area().getCropRectangle();
    // The height of 0.8 leaves 0.1 above and below. On this 1.25 photo a square that high is 0.8 /
    // 1.25 = 0.64 of the width, so in fractions the sides are unequal and squareness is checked in
    // screen units.
    EXPECT_NEAR(n.top, 0.1f, 1e-4f);
    EXPECT_NEAR(n.bottom, 0.9f, 1e-4f);
    EXPECT_NEAR(n.left + n.right, 1.0f, 1e-4f) << "centred";
    EXPECT_NEAR(width(c), height(c), 1.0f) << "square on screen";
    EXPECT_NEAR(height(c), 0.8f * height(a), 1.0f);

    panel->segmentSelected(0, panel->getAspectBar());
    EXPECT_EQ(area().getCropRectangle(), c) << "\"Custom\" keeps the rectangle";
    int mode = -1;
    panel->getCropRectangle(mode);
    EXPECT_EQ(mode, CropAspectMode::free);
}

// The panel draws the photo with sides of whole units, never exactly in the
// photo's proportion, so a shape fixed on screen is a few pixels off in the
// photo. The region cut from the photo has the shape exactly, inside the chosen
// rectangle and centred in it: for the centred "Square", after a corner drag,
// and for a fixed ratio other than 1.
TEST(CropShapes, TheRegionOfThePhotoHasExactlyTheShape)
{
    struct Case
    {
        int width, height, side;
        int mode;
    };
    // Landscape, portrait, very wide and odd-sized photos, in panels whose sides do not divide
    // them evenly, so that the drawn photo is rounded differently each time.
    const Case cases[] = {
        {1920, 1280, 600, CropAspectMode::square},
        {1600, 1279, 600, CropAspectMode::square},
        {1280, 1920, 600, CropAspectMode::square},
        {4000, 3000, 533, CropAspectMode::square},
        {5312, 2988, 487, CropAspectMode::square},
        {2400, 600, 600, CropAspectMode::square},
        {601, 1799, 450, CropAspectMode::square},
        {1000, 1000, 500, CropAspectMode::square},
        {3000, 2000, 600, 3},
        {2000, 3000, 600, 6},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height) + " in a panel of " + juce::String(c.side) +
                     ", mode " + juce::String(c.mode));
        CropPanelInWindow open(c.width, c.height, c.side);
        // The bar has only two segments, so the other ratios are set on the area directly.
        if (c.mode == CropAspectMode::square)
            open.panel->segmentSelected(1, open.panel->getAspectBar());
        else
            open.area().setAspectMode(c.mode);
        const float ratio = open.area().getAspectRatio();
        const PixelBox start = open.area().getCropRectangle();
        // Remembered before the loop, because the dragged pass must press on the corner where it
        // was in the centred pass.
        const juce::Point<float> corner{start.right, start.bottom};
        for (const bool dragged : {false, true})
        {
            if (dragged)
                open.drag(corner, corner - juce::Point<float>(37.0f, 23.0f));
            int mode = -1;
            // Fractions of the photo, still carrying the rounding of the screen; photoRegion gets
            // the ratio as well so that it can restore the exact shape.
            const PixelBox chosen = open.panel->getCropRectangle(mode);
            ASSERT_EQ(mode, c.mode);
            const juce::Rectangle<int> region = photoRegion(chosen, ratio, c.width, c.height);
            ASSERT_FALSE(region.isEmpty());
            if (ratio == 1.0f)
            {
                EXPECT_EQ(region.getWidth(), region.getHeight()) << (dragged ? "dragged" : "centred");
            }
            else
            {
                // Sides are whole pixels, so the width can only be the nearest to height x ratio.
                // At a ratio of 1.5, a height of 101 asks for 151.5, and both 151 and 152 pass.
                EXPECT_NEAR(float(region.getWidth()), float(region.getHeight()) * ratio, 0.5f)
                    << (dragged ? "dragged" : "centred");
            }
            // Inside the chosen rectangle, touching it on one axis, centred on the other.
            const juce::Rectangle<float> inPhoto(float(c.width) * chosen.left, float(c.height) * chosen.top,
                                                 float(c.width) * (chosen.right - chosen.left),
                                                 float(c.height) * (chosen.bottom - chosen.top));
            // One pixel of slack on each side allows for rounding the region to whole pixels; the
            // photo's own bounds, checked last, get none.
            EXPECT_TRUE(inPhoto.expanded(1.0f).contains(region.toFloat())) << region.toString();
            // Without this a region that is far too small would pass, as it too has the right
            // shape and lies inside.
            EXPECT_TRUE(std::abs(float(region.getWidth()) - inPhoto.getWidth()) <= 1.0f ||
                        std::abs(float(region.getHeight()) - inPhoto.getHeight()) <= 1.0f)
                << region.toString() << " in " << inPhoto.toString();
            EXPECT_NEAR(region.toFloat().getCentreX(), inPhoto.getCentreX(), 2.0f);
            EXPECT_NEAR(region.toFloat().getCentreY(), inPhoto.getCentreY(), 2.0f);
            EXPECT_TRUE(juce::Rectangle<int>(c.width, c.height).contains(region)) << region.toString();
        }
    }
    // A free rectangle is cut as it is.
    EXPECT_EQ(photoRegion(PixelBox(0.25f, 0.0f, 0.75f, 1.0f), 0.0f, 1000, 800), juce::Rectangle<int>(250, 0, 500, 800));
}

TEST_F(CropFixture, ARestoredCropWinsOverTheCentredShape)
{
    // On this photo the box is 500 x 800 pixels, so it is not square. It must come back unchanged
    // all the same: restoring sets the mode and the selected segment without fitting the rectangle
    // to the shape.
    panel->setAspectMode(PixelBox(0.25f, 0.0f, 0.75f, 1.0f), CropAspectMode::square);
    int mode = -1;
    expectBox(panel->getCropRectangle(mode), PixelBox(0.25f, 0.0f, 0.75f, 1.0f), 1e-5f, "restored");
    EXPECT_EQ(mode, CropAspectMode::square);
    EXPECT_EQ(panel->getAspectBar()->getSelectedSegment(), 1);
}

TEST_F(CropFixture, EveryShapeFitsInsideTheDraggedSize)
{
    // Wide, tall and even sizes, so that for each shape both the width and the height get to be
    // the limiting side.
    const juce::Point<float> sizes[] = {
        {120.0f, 80.0f}, {80.0f, 120.0f}, {300.0f, 40.0f}, {40.0f, 300.0f}, {100.0f, 100.0f}};
    for (int mode = 1; mode <= 6; ++mode)
    {
        area().setAspectMode(mode);
        const float ratio = area().getAspectRatio();
        for (const juce::Point<float> dragged : sizes)
        {
            // The result is the largest size of the given ratio, width over height, within the
            // dragged one: as a square, 300 x 40 becomes 40 x 40.
            const juce::Point<float> fitted = area().constrainSize(dragged);
            EXPECT_LE(fitted.x, dragged.x + 1e-3f) << "mode " << mode << " " << dragged.toString();
            EXPECT_LE(fitted.y, dragged.y + 1e-3f) << "mode " << mode << " " << dragged.toString();
            EXPECT_NEAR(fitted.x / fitted.y, ratio, 1e-3f) << "mode " << mode;
            const bool touchesASide = std::abs(fitted.x - dragged.x) < 1e-3f || std::abs(fitted.y - dragged.y) < 1e-3f;
            EXPECT_TRUE(touchesASide) << "as large as fits, mode " << mode << " " << dragged.toString();
        }
    }
    area().setAspectMode(9);
    EXPECT_EQ(area().getAspectRatio(), 1.0f) << "an unknown mode is square";
    // The free shape has no ratio to keep, so the dragged size passes through as it is.
    area().setAspectMode(CropAspectMode::free);
    EXPECT_EQ(area().constrainSize({120.0f, 80.0f}), juce::Point<float>(120.0f, 80.0f));
}

TEST_F(CropFixture, EscapeReportsACancelNotTheApplyButton)
{
    // True tells JUCE that the key was used; other keys return false and go on to whoever else
    // wants them.
    EXPECT_TRUE(panel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_FALSE(panel->keyPressed(juce::KeyPress('a')));
    EXPECT_TRUE(owner.reported.empty()) << "after the key, not inside it";
    ASSERT_TRUE(WaitFor::messagesHandled());
    // The panel itself as the source means a cancel, the apply button means an apply. An owner has
    // nothing but this pointer to tell them apart.
    EXPECT_EQ(owner.reported, (std::vector<juce::Component*>{panel}));
    EXPECT_EQ(panel->getApplyButton()->getName(), "applyButton");
    EXPECT_TRUE(panel->isShowing()) << "the owner closes it";
}

TEST_F(CropFixture, ApplyReportsTheButtonOrAsksFirst)
{
    panel->getApplyButton()->triggerClick(); // a posted click
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(owner.reported, (std::vector<juce::Component*>{panel->getApplyButton()}));

    // Finds the open question by its title and closes it with the given result. It returns false
    // when there is no such window, so a dialog that never opened fails the test instead of being
    // passed over.
    auto answerCropImage = [](int answer)
    {
        for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
            if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                if (alert->getName() == "Crop Image?")
                {
                    alert->exitModalState(answer);
                    return true;
                }
        return false;
    };
    // With this set, a click on the button opens the question and the owner hears nothing until it
    // is answered.
    panel->confirmsBeforeCropping = true;
    for (const int answer : {0, 1})
    {
        // Emptied for each round, otherwise the report of the previous click would be mistaken for
        // one made before the answer.
        owner.reported.clear();
        panel->getApplyButton()->triggerClick();
        ASSERT_TRUE(WaitFor::messagesHandled());
        EXPECT_TRUE(owner.reported.empty()) << "asked first";
        ASSERT_TRUE(answerCropImage(answer));
        // The answer reaches its callback through a posted message.
        ASSERT_TRUE(WaitFor::messagesHandled());
        // Answer 1 confirms and is reported like a plain apply; 0 declines and is reported with
        // the panel as the source, the same as Escape.
        juce::Component* expected = answer == 1 ? static_cast<juce::Component*>(panel->getApplyButton()) : panel;
        EXPECT_EQ(owner.reported, (std::vector<juce::Component*>{expected})) << "answer " << answer;
    }
}

TEST_F(CropFixture, ThePhotoIsDarkenedOutsideTheRectangle)
{
    area().setNormalisedRectangle(0.25f, 0.25f, 0.75f, 0.75f);
    pump(30);
    // Renders the area into an image, so the check does not depend on the window being uncovered
    // on the desktop.
    const juce::Image shot = area().createComponentSnapshot(area().getLocalBounds());
    const PixelBox a = area().getImageArea(), c = area().getCropRectangle();
    // One channel is enough because the photo is grey.
    auto grey = [&shot](float x, float y) { return shot.getPixelAt(int(x), int(y)).getRed(); };
    const float midX = (c.left + c.right) / 2, midY = (c.top + c.bottom) / 2;
    EXPECT_NEAR(grey(midX, midY), 200, 3) << "inside at full brightness";
    // Near the photo's corner and well outside the rectangle. Together the two limits ask for a
    // dimmed photo: clearly below its 200, yet not black.
    EXPECT_LT(grey(a.left + 5.0f, a.top + 5.0f), 120) << "outside darkened";
    EXPECT_GT(grey(a.left + 5.0f, a.top + 5.0f), 40);
    EXPECT_GT(grey(midX, c.top), 240) << "the white edge";

    // For looking at the artwork: ZOV_SCREENSHOT_DIR=<folder>.
    const juce::String folder = juce::SystemStats::getEnvironmentVariable("ZOV_SCREENSHOT_DIR", {});
    // Without the variable no file is written, so ordinary runs leave nothing behind.
    if (folder.isNotEmpty())
    {
        juce::FileOutputStream out(juce::File(folder).getChildFile("crop-panel.png"));
        // A JUCE file stream opens an existing file at its end. Going back to the start and
        // truncating replaces an earlier picture instead of appending to it.
        out.setPosition(0);
        out.truncate();
        juce::PNGImageFormat().writeImageToStream(panel->createComponentSnapshot(panel->getLocalBounds()), out);
    }
}

namespace
{
struct TinyPhotoCrop : CropFixture
{
    // So small a panel leaves no room for the margins.
    TinyPhotoCrop() : CropFixture(1000, 800, 110) {}
};
} // namespace

TEST_F(TinyPhotoCrop, AnyPhotoSizeGivesAnAreaAndTheWholeRectangle)
{
    const PixelBox a = area().getImageArea();
    // The height limits the fit here, so the width follows from it: 85 % of the area's height,
    // less one for the inclusive edges, times the photo's ratio of 1.25.
    EXPECT_NEAR(a.right - a.left + 1.0f, 0.85f * (area().getHeight() - 1.0f) * 1.25f, 3.0f) << "85 % of the fit";
    EXPECT_LT(a.left, a.right);
    EXPECT_LT(a.top, a.bottom);
    int mode = -1;
    // However small the drawn photo is, the fractions must still span it fully, so applying at
    // once would keep the whole photo.
    expectBox(panel->getCropRectangle(mode), PixelBox(0.0f, 0.0f, 1.0f, 1.0f), 1e-6f, "tiny photo");
}
