// The pan tool in the top bar, the space bar that holds it, the canvas tools
// on the real image view, and the crop panel from the crop button to Apply,
// Escape or a click outside, on the real main component in a window.

#include "AppTestSupport.h"

#include "app/MainComponentLayerHost.h"
#include "app/MainComponentWidgetHost.h"
#include "effects/layers/SxEllipseTool.h"
#include "panels/CropController.h"
#include "panels/CropInsideComponent.h"
#include "panels/SxPanTool.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxScrollingSegmentController.h"
#include "widgets/core/SxSegmentButton.h"

#include "../../panels/ToolTestView.h"
#include "imaging/SxImageFiles.h"
#include "imaging/SxImagePersistence.h"
#include "imaging/SxImagePixelOps.h"
#include "widgets/core/SxFileChooser.h"

#include <cstring>
#include <optional>

using namespace AppTest;

namespace
{
// The fixture of the tests here: it builds the real main component into a visible window of 1200 x
// 900. The main component type is a parameter, so that a test can override one of the product's
// answers and keep everything else.
template <typename Component> struct Interface
{
    MainComponentWidgetHost host;
    juce::DocumentWindow window{"Zovuviru", juce::Colours::black, 0};
    // Made together with the members, before the constructor's body installs the widget host. What
    // the component builds in its own constructor therefore runs without this host; what
    // buildAsContent starts runs with it.
    Component* app = new Component();
    juce::File folder = TestEnvironment::makeTempFolder("canvas-tools");

    Interface()
    {
        // Only the address of the member is handed over, so the destructor has to take the host
        // out again before the member dies.
        WidgetHost::install(&host);
        buildAsContent(window, *app);
        window.setSize(1200, 900);
        window.setVisible(true);
        pump(50);
    }
    ~Interface()
    {
        // Work still running would reach into a component that is being taken down, so the end
        // waits for it. The result is not checked: the window is cleared and the host taken out
        // even when the wait runs out.
        pumpUntil([this] { return idle(*app); });
        AppWindow<Component>::closeAlerts();
        window.clearContentComponent();
        WidgetHost::install(nullptr);
    }

    // A photo whose pixels tell their column: red = x % 256, green = x / 256.
    void loadColumnPhoto(int width, int height)
    {
        SxRef<SxImageRgbaBytes> photo = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
        for (int y = 0; y < height; ++y)
        {
            // Four bytes a pixel, with alpha first and the three colours after it; columnAt
            // depends on this order.
            uint8_t* p = photo->getRow(y);
            for (int x = 0; x < width; ++x, p += 4)
            {
                p[0] = 255;
                // The column is split over two bytes because one ends at 255. Column 749 becomes
                // 237 here and 2 in the next byte, and columnAt puts it together as 237 + 256 * 2
                // = 749.
                p[1] = uint8_t(x % 256);
                p[2] = uint8_t(x / 256);
                p[3] = uint8_t(y % 256);
            }
        }
        // A failed ASSERT leaves only this helper; the calling test goes on. The pixels must come
        // back from the file exactly, because a colour off by one would read as another column.
        ASSERT_TRUE(app->loadImageFile(writePhoto(*photo, folder.getChildFile("columns.png")), false));
        ASSERT_TRUE(pumpUntil([this] { return idle(*app); }));
    }
    // The inverse of loadColumnPhoto: it tells which column of the loaded photo a pixel came from,
    // wherever the crop has put it. The coordinates must lie inside the image, as nothing here
    // checks them.
    int columnAt(const SxImageRgbaBytes& image, int x, int y) const
    {
        const uint8_t* p = image.getRow(y) + size_t(x) * 4;
        return p[1] + 256 * p[2];
    }

    // Looks through the direct children only and takes the first whose name or component ID
    // matches. The result is null when there is none.
    juce::Component* child(const juce::String& name)
    {
        for (juce::Component* c : app->getChildren())
            if (c->getName() == name || c->getComponentID() == name)
                return c;
        return nullptr;
    }
    // Calls the component's handler for the button directly, with no click to deliver. It does not
    // promise a panel: the tests check cropPanel themselves, and one of them expects it to stay
    // null.
    void openCrop()
    {
        app->controlChanged(app->cropButton);
        pump(20);
    }
    // Looks for the box around the panel rather than for the panel. The two are checked
    // separately, because cropPanel may already be null while a box is still on the screen.
    bool cropBoxShown()
    {
        for (juce::Component* c : app->getChildren())
            if (dynamic_cast<SxCallOutBox*>(c) != nullptr && c->isVisible())
                return true;
        return false;
    }
};

using App = Interface<ShadeAppComponent>;

// Makes Apply ask "Crop Image?" before it cuts, which the plain component in the other tests does
// not do.
class CropClearsLayersComponent : public ShadeAppComponent
{
public:
    bool cropClearsLayers() const override { return true; }
};

// Ends the alert of that title with the given result, as if its button had been pressed, and pumps
// so that whoever waits for the answer gets it. It returns false while no such alert is open, so
// callers can poll it with pumpUntil.
bool answerAlert(const juce::String& title, int answer)
{
    for (int i = juce::TopLevelWindow::getNumTopLevelWindows(); --i >= 0;)
        if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
            if (alert->getName() == title)
            {
                alert->exitModalState(answer);
                pump(30);
                return true;
            }
    return false;
}
} // namespace

TEST(PanToolPlace, InTheTopBarAndActiveOnceTheInterfaceIsBuilt)
{
    App ui;
    auto* pan = dynamic_cast<SxPanTool*>(ui.child("panTool"));
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(ui.app->getPanTool(), pan);
    // In a parent 1200 wide the left edge comes to 814 / 2 - 62 + 135 + 60 = 540. The last two
    // terms make the button 50 wide and 30 high.
    EXPECT_EQ(pan->getBoundsExpression(), "(parent.width - 256 - 130)/2 - 62 + 135 + 60, 1, left + 50, top + 30");
    EXPECT_EQ(pan->getTooltip(), "Use this to move the image within the app.");
    EXPECT_TRUE(pan->isSelected());
    // The tool's own flag, the application's active tool and the view's current tool must agree. A
    // tool selected in only one of them would look active without receiving the pointer, or the
    // other way round.
    EXPECT_EQ(ui.app->getActiveTool(), pan);
    EXPECT_EQ(ui.app->imageView->getCurrentTool(), pan);
    EXPECT_NE(std::find(ui.app->tools.begin(), ui.app->tools.end(), pan), ui.app->tools.end());
    EXPECT_TRUE(pan->isEnabled()) << "never disabled, also before a photo";
    // Between zoom in and zoom out, 62 pixels from each.
    EXPECT_EQ(pan->getX() - ui.child("zoomInButton")->getX(), 62);
    EXPECT_EQ(ui.child("zoomOutButton")->getX() - pan->getX(), 62);
}

TEST(PanToolPlace, SpaceHoldsThePanToolAndGivesTheToolBack)
{
    App ui;
    ui.loadColumnPhoto(400, 300);
    // Declared after the interface and so destroyed before it, while the application is still
    // alive. The test must activate another tool before it ends.
    SxEllipseTool ellipse("ellipseTool", {}, {}, {});
    ui.app->activateTool(&ellipse, false);
    ASSERT_TRUE(ellipse.isSelected());

    EXPECT_TRUE(ui.app->applyTemporaryPan(true));
    EXPECT_EQ(ui.app->getActiveTool(), ui.app->getPanTool());
    EXPECT_FALSE(ellipse.isSelected());
    // A held key repeats. The second call must not take the pan tool for the one to give back, or
    // the release below would bring back pan instead of the ellipse.
    EXPECT_TRUE(ui.app->applyTemporaryPan(true)) << "held: nothing more";
    EXPECT_TRUE(ui.app->applyTemporaryPan(false));
    EXPECT_EQ(ui.app->getActiveTool(), &ellipse);
    EXPECT_TRUE(ellipse.isSelected());

    // Typing a space into a text field is no pan.
    juce::TextEditor editor;
    ui.app->addAndMakeVisible(editor);
    editor.setBounds(10, 40, 100, 20);
    // Focus comes from the window system in its own time, so every round asks again for both the
    // window and the editor.
    ASSERT_TRUE(pumpUntil(
        [&]
        {
            ui.window.toFront(true);
            editor.grabKeyboardFocus();
            return editor.hasKeyboardFocus(false);
        }));
    EXPECT_FALSE(ui.app->applyTemporaryPan(true));
    EXPECT_EQ(ui.app->getActiveTool(), &ellipse);
    ui.app->removeChildComponent(&editor);
    // Lets go of the ellipse, a local of this test, before it is destroyed; the application would
    // otherwise keep a pointer to it.
    ui.app->activateTool(ui.app->getPanTool(), false);
}

TEST(PanToolPlace, AClickOnItsTopBarButtonSwitchesThePanToolOnAndOff)
{
    App ui;
    // A tool's own click asks the application's layer host, as in the program.
    struct InstalledLayerHost
    {
        MainComponentLayerHost host;
        // Installed and removed by a local object, so that a failed ASSERT that leaves the test
        // early removes the host too. Being declared after the interface, it goes before the
        // interface is torn down.
        InstalledLayerHost() { LayerHost::install(&host); }
        ~InstalledLayerHost() { LayerHost::install(nullptr); }
    } layerHost;
    ui.loadColumnPhoto(400, 300);
    SxEllipseTool ellipse("ellipseTool", {}, {}, {});
    ui.app->activateTool(&ellipse, false);
    auto* pan = ui.app->getPanTool();
    ASSERT_NE(pan, nullptr);
    ASSERT_FALSE(pan->isSelected());

    // Clicked as X delivers it: through the window's peer, at the button.
    clickCentre(*dynamic_cast<juce::Component*>(pan));
    EXPECT_TRUE(pumpUntil([pan] { return pan->isSelected(); }, 2000));
    EXPECT_EQ(ui.app->getActiveTool(), pan);
    EXPECT_EQ(ui.app->imageView->getCurrentTool(), pan);
    EXPECT_FALSE(ellipse.isSelected());

    // A second click well after the first, as a painter makes it (two at
    // once are a double click).
    pump(2 * juce::MouseEvent::getDoubleClickTimeout());
    clickCentre(*dynamic_cast<juce::Component*>(pan));
    EXPECT_TRUE(pumpUntil([pan] { return !pan->isSelected(); }, 2000)) << "a second click puts it down again";
    // Switching the tool off by its button leaves no tool at all. Only the release of the space
    // bar gives the earlier tool back.
    EXPECT_EQ(ui.app->getActiveTool(), nullptr);
    // Makes the pan tool the active one again, so that the application ends the test with a tool
    // of its own.
    ui.app->activateTool(pan, false);
}

// The rectangle is given in fractions of the photo. For 1000 columns, 0.25 to 0.75 means columns
// 250 up to but not including 750: 500 columns, the last of them 749.
TEST(CropActions, ACropOfTheMiddleHalfKeepsColumns250To749)
{
    App ui;
    ui.loadColumnPhoto(1000, 800);
    ASSERT_TRUE(ui.app->cropButton->isEnabled());
    ui.openCrop();
    ASSERT_NE(ui.app->cropPanel, nullptr);
    EXPECT_TRUE(ui.cropBoxShown());
    EXPECT_TRUE(ui.app->cropPanel->hasKeyboardFocus(false));
    // The panel is as wide as the smaller of 1200 / 1.5 = 800 and 900 / 1.5 = 600, so 600 here.
    const int side = int(std::min(1200 / 1.5, 900 / 1.5));
    EXPECT_EQ(ui.app->cropPanel->getWidth(), side);
    // getCropRectangle returns the rectangle and writes the shape into its argument.
    int mode = -1;
    EXPECT_EQ(ui.app->cropPanel->getCropRectangle(mode), PixelBox(0.0f, 0.0f, 1.0f, 1.0f));

    ui.app->cropPanel->setAspectMode(PixelBox(0.25f, 0.0f, 0.75f, 1.0f), CropAspectMode::free);
    ui.app->cropPanel->getApplyButton()->triggerClick();
    // The button's click arrives as a message, so nothing has happened yet when triggerClick
    // returns. Both conditions are needed: the panel may be gone while the new photo is still
    // being worked on.
    ASSERT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr && idle(*ui.app); }));

    // Taken only now, because a crop puts another image in the place of the one loaded.
    const SxImageRgbaBytes& photo = *ui.app->fullSizeImage;
    ASSERT_EQ(photo.width, 500);
    ASSERT_EQ(photo.height, 800);
    EXPECT_EQ(ui.columnAt(photo, 0, 10), 250);
    EXPECT_EQ(ui.columnAt(photo, 499, 700), 749);
    EXPECT_FALSE(ui.cropBoxShown());
    // The working image may have another size than the photo, so only the proportion is compared:
    // 500 / 800 = 0.625.
    EXPECT_NEAR(float(ui.app->workingImage->width) / float(ui.app->workingImage->height), 500.0f / 800.0f, 0.01f)
        << "the new photo is the document";

    // Reopened, the panel shows the previous rectangle and shape; the
    // unedited photo is what it crops again.
    ui.openCrop();
    ASSERT_NE(ui.app->cropPanel, nullptr);
    const PixelBox again = ui.app->cropPanel->getCropRectangle(mode);
    EXPECT_NEAR(again.left, 0.25f, 1e-4f);
    EXPECT_NEAR(again.right, 0.75f, 1e-4f);
    EXPECT_EQ(mode, CropAspectMode::free);
    // Both edges of the area belong to it, hence the + 1. The whole photo gives 1000 / 800 = 1.25;
    // the cropped one would give 0.625.
    const PixelBox shown = ui.app->cropPanel->getCropArea()->getImageArea();
    EXPECT_NEAR((shown.right - shown.left + 1.0f) / (shown.bottom - shown.top + 1.0f), 1.25f, 0.01f)
        << "the whole unedited photo again";
    ui.app->cropPanel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    ASSERT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr; }));

    // A new photo forgets the remembered crop.
    ui.loadColumnPhoto(300, 200);
    ui.openCrop();
    ASSERT_NE(ui.app->cropPanel, nullptr);
    EXPECT_EQ(ui.app->cropPanel->getCropRectangle(mode), PixelBox(0.0f, 0.0f, 1.0f, 1.0f));
    ui.app->cropPanel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr; })) << "the crop panel never closed";
}

// "Square" picked on the panel's bar cuts a square of the photo, centred in
// the rectangle shown, whatever the photo's proportion against the whole units
// the panel draws it with; the painting saved from it is square too.
TEST(CropActions, SquareCutsASquareOfThePhotoAndSavesASquarePainting)
{
    App ui;
    struct Case
    {
        int width, height;
        bool save;
    };
    // All cases run in one interface, so each also starts from a load that has to forget the
    // square of the case before.
    const Case cases[] = {{1920, 1280, true}, {1600, 1279, false}, {1280, 1920, false},
                          {2400, 600, false}, {601, 1799, false},  {1000, 1000, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(juce::String(c.width) + " x " + juce::String(c.height));
        ui.loadColumnPhoto(c.width, c.height);
        ui.openCrop();
        ASSERT_NE(ui.app->cropPanel, nullptr);
        ui.app->cropPanel->getAspectBar()->getSegmentButtons()[1]->triggerClick();
        int mode = -1;
        // The click on the bar is delivered later. Applying before the mode has changed would cut
        // the rectangle shown before it.
        ASSERT_TRUE(pumpUntil(
            [&]
            {
                ui.app->cropPanel->getCropRectangle(mode);
                return mode == CropAspectMode::square;
            }));
        // Read before Apply, since the panel no longer exists afterwards.
        const PixelBox chosen = ui.app->cropPanel->getCropRectangle(mode);
        ui.app->cropPanel->getApplyButton()->triggerClick();
        ASSERT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr && idle(*ui.app); }));

        const SxImageRgbaBytes& photo = *ui.app->fullSizeImage;
        EXPECT_EQ(photo.width, photo.height);
        // For 1920 x 1280 the shorter side is 1280: the square should be 1024 pixels, give or take
        // 12.8.
        const int shorter = std::min(c.width, c.height);
        EXPECT_NEAR(photo.height, 0.8 * shorter, 0.01 * shorter) << "80 % of the shorter side";
        // The centre in columns of the loaded photo. If it is column 960 and the cut is 1024 wide,
        // the first column should be 448, as 448 + 512 = 960; two columns are allowed for
        // rounding.
        const float chosenCentre = (chosen.left + chosen.right) / 2.0f * float(c.width);
        EXPECT_NEAR(float(ui.columnAt(photo, 0, 0)) + float(photo.width) / 2.0f, chosenCentre, 2.0f)
            << "centred in the rectangle shown";
        // The columns between the two ends must be as many as the pixels: the photo is cut, not
        // scaled. A cut of 1024 from column 448 ends at column 1471.
        EXPECT_EQ(ui.columnAt(photo, photo.width - 1, 0), ui.columnAt(photo, 0, 0) + photo.width - 1);
        if (!c.save)
            continue;
        const juce::File painting = ui.folder.getChildFile("square.png");
        // Answers the file chooser in place of a person. It is cleared after the save, so that a
        // later chooser does not get this path.
        SxFileChooser::setTestAnswer(painting.getFullPathName());
        // Empty until the callback has run, which tells a save still under way from one that
        // failed. The callback writes into this local, so the test waits for it here.
        std::optional<bool> written;
        ui.app->savePhoto([&](bool ok) { written = ok; });
        ASSERT_TRUE(pumpUntil([&] { return written.has_value() && idle(*ui.app); }));
        SxFileChooser::clearTestAnswer();
        ASSERT_TRUE(*written);
        juce::String reason;
        const SxRef<SxImageRgbaBytes> saved = loadSxImageFromFile(painting, &reason);
        ASSERT_TRUE(saved) << reason;
        EXPECT_EQ(saved->width, photo.width);
        EXPECT_EQ(saved->height, photo.width);
    }
}

// A product that paints photos of at least 16 x 16 pixels.
class SixteenPixelsAtLeastComponent : public ShadeAppComponent
{
public:
    // Raises the limit far enough for crops of a 40 x 40 photo to fall on either side of it.
    int getSmallestPaintableSide() const override { return 16; }
};

TEST(CropActions, ACropTooSmallToPaintIsRefusedAndThePhotoStays)
{
    Interface<SixteenPixelsAtLeastComponent> ui;
    ui.loadColumnPhoto(40, 40);
    // The address tells whether the photo was kept or replaced. The accepted crop stands last in
    // the list, because after it the application no longer has this image.
    const SxImageRgbaBytes* photo = ui.app->fullSizeImage.get();
    struct Case
    {
        PixelBox box;
        bool refused;
    };
    // About 8 x 8, 40 x 12 and 20 x 20 pixels of the photo.
    for (const Case& c : {Case{PixelBox(0.0f, 0.0f, 0.2f, 0.2f), true}, Case{PixelBox(0.0f, 0.0f, 1.0f, 0.3f), true},
                          Case{PixelBox(0.0f, 0.0f, 0.5f, 0.5f), false}})
    {
        ui.openCrop();
        ASSERT_NE(ui.app->cropPanel, nullptr);
        ui.app->cropPanel->setAspectMode(c.box, CropAspectMode::free);
        ui.app->cropPanel->getApplyButton()->triggerClick();
        ASSERT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr && idle(*ui.app); }));
        // Closes the alerts and returns their texts. Done in every round, so that the next round
        // counts only its own.
        const juce::StringArray alerts = AppWindow<ShadeAppComponent>::closeAlerts();
        if (!c.refused)
        {
            EXPECT_TRUE(alerts.isEmpty()) << alerts.joinIntoString("\n");
            EXPECT_NE(ui.app->fullSizeImage.get(), photo) << "cropped";
            continue;
        }
        ASSERT_EQ(alerts.size(), 1);
        // The match begins after the size of the crop, which depends on rounding, and holds the
        // limit from getSmallestPaintableSide.
        EXPECT_TRUE(alerts[0].contains("pixels, which is too small to paint (at least 16 x 16 pixels)")) << alerts[0];
        EXPECT_EQ(ui.app->fullSizeImage.get(), photo) << "the photo stays";
    }
}

TEST(CropActions, EscapeAndAClickOutsideLeaveThePhotoAndRenderNothing)
{
    App ui;
    ui.loadColumnPhoto(600, 400);
    const SxImageRgbaBytes* photo = ui.app->fullSizeImage.get();
    // The count after the load is the baseline: a cancelled crop that rendered even the same
    // picture again would raise it.
    const int renders = ui.app->current()->renderCount;
    for (const bool escape : {true, false})
    {
        ui.openCrop();
        ASSERT_NE(ui.app->cropPanel, nullptr);
        // Moves the rectangle off the whole photo, so that there is a change for the cancel to
        // drop and for the reopened panel to have forgotten.
        ui.app->cropPanel->setAspectMode(PixelBox(0.1f, 0.1f, 0.5f, 0.5f), CropAspectMode::square);
        if (escape)
        {
            EXPECT_TRUE(ui.app->cropPanel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
        }
        else
        {
            // What a release outside the box does.
            for (juce::Component* c : ui.app->getChildren())
                if (auto* box = dynamic_cast<SxCallOutBox*>(c))
                    box->releaseAttemptWhenModal();
        }
        // Both ways out must end alike, with the panel gone and its box no longer shown.
        ASSERT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr && !ui.cropBoxShown(); }))
            << (escape ? "Escape" : "outside");
        // Whatever the closing posted or timed has had its turn.
        ASSERT_TRUE(handleMessagesPostedSoFar() && letRunningTimersFire());
        EXPECT_EQ(ui.app->fullSizeImage.get(), photo);
        EXPECT_EQ(ui.app->current()->renderCount, renders);
        // A modal component left behind would keep input from the rest of the window.
        EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
        EXPECT_TRUE(ui.app->controlsEnabled);
    }
    // Nothing was remembered either.
    ui.openCrop();
    int mode = -1;
    EXPECT_EQ(ui.app->cropPanel->getCropRectangle(mode), PixelBox(0.0f, 0.0f, 1.0f, 1.0f));
    ui.app->cropPanel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr; })) << "the crop panel never closed";
}

// A large photo is kept for the crop panel on a thread: the panel opened
// straight after the load, and after a second load, reads the photo that was
// loaded last, whole.
TEST(CropActions, TheCropReadsTheLargePhotoLoadedLast)
{
    App ui;
    auto makePhoto = [&ui](int width, int height, uint8_t shade, const char* name)
    {
        SxRef<SxImageRgbaBytes> photo = SxRef<SxImageRgbaBytes>::adopt(new SxImageRgbaBytes(width, height));
        // Each photo is one plain colour of its own, so that pixels of the first cannot pass for
        // those of the second.
        fill(*photo, ColourWord::make(255, shade, uint8_t(255 - shade), 40));
        // The very last byte gets a value that the fill has in no channel. A copy that stopped
        // short of the end would differ here.
        photo->getRow(height - 1)[size_t(width - 1) * 4 + 3] = 7;
        return writePhoto(*photo, ui.folder.getChildFile(name));
    };
    const juce::File first = makePhoto(2400, 1800, 10, "first.png");
    const juce::File second = makePhoto(1800, 2400, 200, "second.png");
    // No wait between the two loads or before the panel opens: the work of the first may still be
    // running when the second starts, which is the case under test.
    ASSERT_TRUE(ui.app->loadImageFile(first, false));
    ASSERT_TRUE(ui.app->loadImageFile(second, false));
    ui.openCrop();
    ASSERT_NE(ui.app->cropPanel, nullptr);
    const SxImageRgbaBytes& kept = *ui.app->cropSourceImage;
    const SxImageRgbaBytes& photo = *ui.app->fullSizeImage;
    // Both photos have 4,320,000 pixels, so only width and height tell them apart by size. A kept
    // copy of the first would be 2400 x 1800.
    ASSERT_EQ(kept.width, 1800);
    ASSERT_EQ(kept.height, 2400);
    EXPECT_EQ(std::memcmp(kept.pixels, photo.pixels, kept.byteCount()), 0);
    ui.app->cropPanel->keyPressed(juce::KeyPress(juce::KeyPress::escapeKey));
    EXPECT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr; })) << "the crop panel never closed";
}

TEST(CropActions, WithoutTheUneditedPhotoNoPanelOpens)
{
    App ui;
    ui.loadColumnPhoto(300, 200);
    // The photo as it was loaded is read back from this file when the crop panel opens. Without it
    // the panel must stay away and one alert must say why.
    ASSERT_TRUE(getTemporaryFolder().getChildFile("origBeforeEdit.tmp").deleteFile());
    ui.openCrop();
    EXPECT_EQ(ui.app->cropPanel, nullptr);
    EXPECT_FALSE(ui.cropBoxShown());
    const juce::StringArray alerts = AppWindow<ShadeAppComponent>::closeAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_TRUE(alerts[0].contains("could not be read")) << alerts[0];
}

TEST(CropActions, CropImageIsAskedWhenCroppingClearsLayers)
{
    Interface<CropClearsLayersComponent> ui;
    ui.loadColumnPhoto(400, 300);
    // Kept to show that a declined question leaves the very same image in place.
    const SxImageRgbaBytes* photo = ui.app->fullSizeImage.get();

    ui.openCrop();
    ui.app->cropPanel->setAspectMode(PixelBox(0.0f, 0.0f, 0.5f, 1.0f), CropAspectMode::free);
    ui.app->cropPanel->getApplyButton()->triggerClick();
    // The click comes through the message queue; the question follows it.
    ASSERT_TRUE(pumpUntil([] { return answerAlert("Crop Image?", 0); })) << "\"Crop Image?\" was never asked";
    ASSERT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr && !ui.cropBoxShown(); }));
    // Answer 0 declines the crop but still closes the panel, so the second attempt below opens it
    // anew and sets its rectangle again.
    EXPECT_EQ(ui.app->fullSizeImage.get(), photo) << "declined: nothing cut";

    ui.openCrop();
    ui.app->cropPanel->setAspectMode(PixelBox(0.0f, 0.0f, 0.5f, 1.0f), CropAspectMode::free);
    ui.app->cropPanel->getApplyButton()->triggerClick();
    // The click comes through the message queue; the question follows it.
    ASSERT_TRUE(pumpUntil([] { return answerAlert("Crop Image?", 1); })) << "\"Crop Image?\" was never asked";
    ASSERT_TRUE(pumpUntil([&ui] { return ui.app->cropPanel == nullptr && idle(*ui.app); }));
    // Answer 1 accepts: the left half of 400 columns is 200.
    EXPECT_EQ(ui.app->fullSizeImage->width, 200);
}

TEST(PanToolOnTheView, RecordsDriveTheRealView)
{
    App ui;
    ui.loadColumnPhoto(1000, 800);
    GenericAppDocument& view = *ui.app->imageView;
    // Showing an effect lets go of the tool (an effect may bring its own).
    ui.app->activateTool(ui.app->getPanTool(), false);
    ASSERT_EQ(view.getCurrentTool(), ui.app->getPanTool());
    // The zoom at fit, before any gesture. The last double click of the test has to come back to
    // it.
    const float fit = view.getZoom();
    const SxPoint start = view.getOffset();

    // Within 8 pixels nothing moves; beyond, the picture follows; a press on
    // the view's first column pans too.
    Finger finger{0, {0.0f, 100.0f}};
    view.pointerDown(finger.press());
    // Exactly 8 pixels still counts as within the limit.
    view.pointerDrag(finger.at({8.0f, 100.0f}));
    EXPECT_EQ(view.getOffset(), start);
    view.pointerDrag(finger.at({20.0f, 110.0f}));
    // The picture moves by the whole way from the press, 20 and 10; the first 8 pixels are not
    // taken off.
    EXPECT_EQ(view.getOffset(), start + SxPoint(20.0f, 10.0f));
    view.pointerUp(finger.at({20.0f, 110.0f}));

    // Two fingers spreading far zoom to 3 before the view snaps it to 4; closing in, 0.125 snaps to 0.25.
    for (const auto& [end, snapped] : {std::pair<float, float>{5000.0f, 4.0f}, {102.0f, 0.25f}})
    {
        // The fingers start 100 apart and end 5000 - 101 = 4899 apart in the first round and 102 -
        // 101 = 1 apart in the second, far past either limit.
        Finger f0{0, {100.0f, 100.0f}}, f1{1, {200.0f, 100.0f}};
        view.pointerDown(f0.press());
        view.pointerDown(f1.press());
        view.pointerDrag(f1.at({end, 100.0f}));
        view.pointerDrag(f0.at({101.0f, 100.0f}));
        EXPECT_FLOAT_EQ(view.getZoom(), snapped) << end;
        // Both fingers are lifted and the animation has ended before the next round, so that its
        // gesture starts from a view at rest.
        view.pointerUp(f1.at({end, 100.0f}));
        view.pointerUp(f0.at({101.0f, 100.0f}));
        ASSERT_TRUE(pumpUntil([&view] { return !view.isTimerRunning(GenericAppDocument::animationTimer); }))
            << "the snap never ended";
    }

    // At fit the zoom is within 0.1 of the comfortable one: a double click
    // doubles that around the click; at the doubled zoom it fits again.
    const juce::Component& c = view;
    const SxPoint shown = view.getImageSize(); // the working image
    // The zoom at which the picture fills at most 85 % of the view either way. For instance, 1000
    // x 800 in a view of 1000 x 600 gives the smaller of 0.85 and 0.6375.
    const float comfortable = std::min(float(c.getWidth()) * 0.85f / shown.x, float(c.getHeight()) * 0.85f / shown.y);
    view.zoomToFit(false);
    // The first double click doubles the zoom only from close to the comfortable one, so this must
    // hold before the loop.
    ASSERT_LT(std::abs(view.getZoom() - comfortable), 0.1f);
    // The order matters: the second double click starts from the doubled zoom that the first one
    // left, and only from there does it lead back to fit.
    for (const float expected : {2.0f * comfortable, fit})
    {
        Finger twice{0, {300.0f, 250.0f}, 2};
        view.pointerDown(twice.press());
        view.pointerUp(twice.press());
        // The zoom moves there in an animation; read earlier, it would be a value on the way.
        ASSERT_TRUE(pumpUntil([&view] { return !view.isTimerRunning(GenericAppDocument::animationTimer); }));
        EXPECT_NEAR(view.getZoom(), expected, 1e-3f);
    }
}
