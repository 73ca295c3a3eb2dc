/*
 * These tests run image lists through opening, choosing and closing inside a real window, and
 * check what their owner is told and when. The fixture installs a recording host with a settings
 * file of its own and places a control strip at the right edge, where the list's panel slides in.
 * Lists are configured through their fields, added to a parent, given bounds and then prepared;
 * clicks and the pumped message loop move them on from there. Reports and modal calls are
 * collected so that order and number can be compared. Pictures come either from a content pack on
 * disk or from small PNGs encoded in memory.
 */
#include "WindowTestSupport.h"

#include "imaging/ContentPack.h"
#include "imaging/ImageCacheFile.h"
#include "imaging/PropertiesFiles.h"
#include "widgets/controls/ImageListVariants.h"
#include "widgets/controls/SxChipAndListSliders.h"
#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxCheckbox.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/SxScroller.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
using namespace WindowTest;

const juce::String pack = "Thumbnail_Artistic_Overlay";

// Every report, with whether the sliding panel had left the window by then.
struct Reports : GenericImageListCallback
{
    // The panel's place is noted at the moment of the report, since looking later could not tell a
    // report made before the slide from one made after it. A null panel counts as gone, which
    // covers lists that drop theirs on closing. The two vectors grow together, so equal positions
    // belong to the same report.
    void imageListItemChosen(GenericImageList* list, int index) override
    {
        indices.push_back(index);
        juce::Component* panel = list->getSlidingPanel();
        panelGone.push_back(panel == nullptr || panel->getParentComponent() == nullptr);
    }
    std::vector<int> indices;
    std::vector<bool> panelGone;
};

// A main component with an effect control panel down its right side, in a
// real window, installed as the widgets' host, with a settings file of its own.
class ImageListWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        settingsFile = juce::File::createTempFile(".settings");
        // Opened as the program opens its settings: written at the end of the
        // pass of the message loop that changed them.
        settings = PropertiesFiles::open(settingsFile, {});
        // The host gets plain pointers to the settings and the window content; the fixture keeps
        // ownership of both.
        host.settings = settings.get();
        host.mainComponent = &window.content();
        controls.setComponentID("effectControlComponent");
        window.content().addAndMakeVisible(controls);
        // In the 900 pixel wide window the strip starts at x 644. The sliding panel is later
        // expected at this same x, y and height.
        controls.setBounds(main().getWidth() - 256, 33, 256, 520);
        row.setBounds(10, 10, 50, 50);
        controls.addAndMakeVisible(row);
    }
    void TearDown() override
    {
        // Removing children only detaches them; they are fixture members or belong to the test
        // bodies, so nothing is deleted here.
        controls.removeAllChildren();
        window.content().removeAllChildren();
        settingsFile.deleteFile();
    }

    juce::Component& main() { return window.content(); }

    // A content-pack list as the finish control makes it, in its place.
    std::unique_ptr<GenericImageList> finishList(bool isLazy = false)
    {
        // The caller owns the list, and the row only displays it. The callback points at the
        // fixture's reports, which outlive a list held in a test body.
        auto list = std::make_unique<GenericImageList>(false, false, "", false);
        list->callback = &reports;
        list->setContentPack(pack);
        list->openerMode = true;
        list->columns = 3;
        list->lazy = isLazy;
        list->title = "Artistic Finish";
        row.addAndMakeVisible(*list);
        list->setBounds(0, 0, 50, 50);
        // Preparing comes last because it builds the opener and thumbnails from the fields, parent
        // and bounds set above.
        list->prepareList();
        return list;
    }

    // Clicks the opener and waits until the panel rests at the right edge.
    static void openAndSettle(GenericImageList& list)
    {
        // A fatal assertion in a helper leaves only the helper, so callers wrap this in
        // ASSERT_NO_FATAL_FAILURE to stop the test as well.
        click(*list.getOpenerButton(), {20, 20});
        ASSERT_TRUE(list.isListOpen());
        // Both conditions are needed for rest: the panel has stopped moving and the list's timer
        // 100 is no longer running.
        ASSERT_TRUE(pumpUntil([&] { return !list.isPanelAnimating() && !list.isTimerRunning(100); }));
    }

    static void waitUntilClosed(GenericImageList& list)
    {
        // Parked has two forms. An ordinary list keeps its panel but takes it out of the window,
        // while a lazy one discards it, so the pointer becomes null.
        ASSERT_TRUE(WaitFor::state(
            "the panel parked", [&]
            { return list.getSlidingPanel() == nullptr || list.getSlidingPanel()->getParentComponent() == nullptr; }));
        ASSERT_TRUE(waitUntilAtRest(list));
    }

    static void clickThumbnail(GenericImageList& list, int index)
    {
        // The index is used unchecked and must be below the number of thumbnails, so a lazy list
        // has to be open first.
        juce::ImageButton* thumbnail = list.getThumbnails()[size_t(index)];
        click(*thumbnail, thumbnail->getLocalBounds().getCentre());
    }

    RecordingHost host;
    Window window{900, 600};
    juce::Component controls, row;
    juce::File settingsFile;
    std::unique_ptr<juce::PropertiesFile> settings;
    Reports reports;
};

bool havePack()
{
    // Twelve pictures make four rows of three, enough for the indices clicked in these tests.
    return getContentPackImageCount(pack) >= 12;
}

TEST_F(ImageListWindow, panelGridAndPlacement)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    auto list = finishList();
    ASSERT_NE(list->getScroller(), nullptr);
    EXPECT_EQ(list->getScroller()->getWidth(), 254);
    EXPECT_EQ(list->itemSize, 67);
    EXPECT_EQ(list->getSpacing(), 13);
    const auto& thumbs = list->getThumbnails();
    ASSERT_EQ(int(thumbs.size()), list->itemCount);
    // Three thumbnails of 67 and four gaps of 13 take 253 of the 254 pixels. The step is 67 + 13 =
    // 80, so the third starts at 13 + 2 * 80 = 173 and the second row at 5 + 80 = 85. The frame
    // stands 3 pixels out on each side: 67 + 6 = 73.
    EXPECT_EQ(thumbs[0]->getBounds(), juce::Rectangle<int>(13, 5, 67, 67));
    EXPECT_EQ(thumbs[2]->getPosition(), juce::Point<int>(173, 5));
    EXPECT_EQ(thumbs[3]->getPosition(), juce::Point<int>(13, 85)) << "three to a row";
    EXPECT_EQ(list->getSelectionFrame()->getBounds(), juce::Rectangle<int>(10, 2, 73, 73));
    EXPECT_EQ(list->getSlidingPanel()->getParentComponent(), nullptr) << "parked until opened";

    ASSERT_NO_FATAL_FAILURE(openAndSettle(*list));
    juce::Component* panel = list->getSlidingPanel();
    EXPECT_EQ(panel->getParentComponent(), &main());
    // The panel is 306 wide but rests at x 644, so its last 50 pixels lie beyond the window's
    // right edge and 256 show.
    EXPECT_EQ(panel->getBounds(), juce::Rectangle<int>(900 - 256, 33, 306, 520));
    EXPECT_EQ(list->getOpenerButton()->getName(), "ImageButtonOpened");
    EXPECT_EQ(host.modalCalls.back(), "enter slideComponent quiet");
    ASSERT_NE(list->getAutoCloseBox(), nullptr);
    EXPECT_TRUE(list->getAutoCloseBox()->isChecked()) << "auto-close is on by default";
    saveScreenshot(window.snapshot(), "image-list-open-panel");
}

// The choice with auto-close on and off; the auto-close box writes the
// setting, and the file is saved at the end of that pass of the message loop.
TEST_F(ImageListWindow, choiceReportsAfterTheSlideOrAtOnce)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    // The order counts: the first pass relies on auto-close being on by default, and the second
    // turns it off with a click on the box.
    for (const bool autoClose : {true, false})
    {
        SCOPED_TRACE(autoClose ? "auto-close on" : "auto-close off");
        reports = {};
        auto list = finishList();
        ASSERT_NO_FATAL_FAILURE(openAndSettle(*list));
        if (!autoClose)
        {
            click(*list->getAutoCloseBox()->getBox(), {5, 5});
            // Saving is deferred to the end of the message loop's pass, so the pass has to finish
            // before the file is read.
            ASSERT_TRUE(WaitFor::messagesHandled());
            // A second, independent reader opens the file. Its fallback is true, so a missing
            // entry would fail the check just as a wrong one would.
            EXPECT_FALSE(juce::PropertiesFile(settingsFile, {}).getBoolValue("shouldCloseImageList", true))
                << "saved at the end of the pass";
        }
        // Comparing juce::Image objects tests whether they share the same pixel data, not whether
        // the pixels look alike, so this copy is enough to notice that the opener got another
        // image.
        const juce::Image before = list->getOpenerButton()->getNormalImage();
        clickThumbnail(*list, 4);
        EXPECT_EQ(list->getSelectedIndex(), 4);
        EXPECT_EQ(list->getSelectionFrame()->getPosition(),
                  list->getThumbnails()[4]->getPosition() - juce::Point<int>(3, 3));
        EXPECT_FALSE(list->getOpenerButton()->getNormalImage() == before) << "the opener shows the choice";
        if (autoClose)
        {
            // With auto-close on, the click itself only selects and starts the slide; the report
            // is held back until the panel has left the window.
            EXPECT_TRUE(reports.indices.empty());
            EXPECT_FALSE(list->isListOpen());
            EXPECT_TRUE(list->isPanelAnimating());
            ASSERT_TRUE(pumpUntil([&] { return !reports.indices.empty(); }));
            EXPECT_TRUE(reports.panelGone[0]) << "reported after the panel has slid out";
        }
        else
        {
            ASSERT_TRUE(pumpUntil([&] { return !reports.indices.empty(); }));
            EXPECT_TRUE(list->isListOpen());
            // Here the report also arrives through the message loop, but the panel is still in the
            // window when it does.
            EXPECT_FALSE(reports.panelGone[0]);
        }
        EXPECT_EQ(reports.indices, std::vector<int>{4});
        ASSERT_TRUE(waitUntilAtRest(*list));
        // The count is taken again once the list is at rest, because a second report from the
        // closing would come later than the first.
        EXPECT_EQ(reports.indices.size(), 1u) << "one report, none for the closing";
        // Puts the setting back to its default so that the pass with auto-close off leaves nothing
        // behind.
        setShouldCloseImageList(true);
    }
}

// Every way of closing without a choice closes and reports nothing.
TEST_F(ImageListWindow, closingWithoutAChoiceReportsNothing)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    struct Case
    {
        const char* how;
        std::function<void(GenericImageList&)> close;
    };
    // Each entry carries its own way to close an open list. The point (100, 300) lies left of the
    // panel, which starts at x 644. The opener is pressed by a direct call because the open panel
    // is modal and would block a click on it.
    const Case cases[] = {
        {"Close",
         [](GenericImageList& l) {
             click(*l.getCloseButton(), {46, 15});
         }},
        {"Escape",
         [](GenericImageList& l)
         {
             // A key press handed to the window's peer goes to the focused component, so the panel
             // must hold the focus for Escape to reach it.
             ASSERT_TRUE(l.getSlidingPanel()->hasKeyboardFocus(false));
             l.getSlidingPanel()->getPeer()->handleKeyPress(juce::KeyPress(juce::KeyPress::escapeKey));
         }},
        {"outside click",
         [this](GenericImageList&) {
             click(main(), {100, 300});
         }},
        {"opener again", [](GenericImageList& l) { l.pressOpenerButton(); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        reports = {};
        // Cleared for each case so that the last entry checked below comes from this closing and
        // not from an earlier one.
        host.modalCalls.clear();
        auto list = finishList();
        ASSERT_NO_FATAL_FAILURE(openAndSettle(*list));
        c.close(*list);
        EXPECT_FALSE(list->isListOpen());
        ASSERT_NO_FATAL_FAILURE(waitUntilClosed(*list));
        // This list is not lazy, so the panel object still exists after closing and may be
        // dereferenced.
        EXPECT_EQ(list->getSlidingPanel()->getParentComponent(), nullptr);
        EXPECT_EQ(list->getOpenerButton()->getName(), "ImageButtonClosed");
        EXPECT_EQ(host.modalCalls.back(), "exit slideComponent");
        EXPECT_TRUE(reports.indices.empty());
    }
}

TEST_F(ImageListWindow, secondOpenerClickDuringTheSlideIsIgnored)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    auto list = finishList();
    click(*list->getOpenerButton(), {20, 20});
    // No message loop runs between the two clicks, so the second one meets the panel while it is
    // still sliding in.
    ASSERT_TRUE(list->isPanelAnimating());
    click(*list->getOpenerButton(), {20, 20}); // blocked by the modal panel: dismisses, which waits for the slide
    EXPECT_TRUE(list->isListOpen());
    ASSERT_TRUE(waitUntilAtRest(*list));
    EXPECT_TRUE(list->isListOpen());
    // The slide ends at its normal resting place, so the extra click neither reversed it nor cut
    // it short.
    EXPECT_EQ(list->getSlidingPanel()->getX(), 900 - 256);
    EXPECT_TRUE(reports.indices.empty());
}

TEST_F(ImageListWindow, selectByNameAndTheRememberedScrollPosition)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    auto list = finishList();
    const int artistic70 = list->itemNames.indexOf("Artistic_70");
    // An index of 3 or more puts the picture below the first row of three, which the scrolling
    // checks further down need. On failure the names found are printed.
    ASSERT_GE(artistic70, 3) << list->itemNames.joinIntoString(",");
    const struct
    {
        juce::String name;
        int expected;
    } cases[] = {
        {"/home/someone/Finishes/Artistic_70.jpg", artistic70},
        {"C:\\Finishes\\Artistic_70.JPG", artistic70},
        {"Artistic_70", artistic70},
        {"no such finish", 0},
        {"", 0},
    };
    for (const auto& c : cases)
    {
        // Starting from 1 makes each result a real change: 1 is neither the fallback 0 nor the
        // wanted index, which is at least 3.
        list->setSelectedIndex(1);
        list->selectByName(c.name);
        // The folder and the ending are dropped for matching, with either kind of slash. A name
        // that is not in the list and an empty one both select the first item.
        EXPECT_EQ(list->getSelectedIndex(), c.expected) << c.name;
    }

    // The panel opens scrolled so that the chosen row shows below one and a
    // half rows; a chosen first row needs no scrolling.
    list->selectByName("Artistic_70");
    // One and a half rows are taken as 67 + 33 = 100 pixels, half of 67 being cut to 33. A
    // thumbnail in the fifth row has its top at 5 + 4 * 80 = 325 and asks for position 225.
    const int top = list->getThumbnails()[size_t(artistic70)]->getY();
    EXPECT_EQ(list->getScrollPosition(), juce::Point<int>(0, top - (67 + 33)));
    ASSERT_NO_FATAL_FAILURE(openAndSettle(*list));
    const SxScroller& scroller = *list->getScroller();
    // A view cannot scroll further than its content height less its own height, so a choice near
    // the end stops at that limit instead of the remembered position.
    const int lowest = scroller.getViewedComponent()->getHeight() - scroller.getViewHeight();
    EXPECT_EQ(scroller.getViewPositionY(), juce::jmin(list->getScrollPosition().y, lowest));
    list->setSelectedIndex(1);
    EXPECT_EQ(list->getScrollPosition(), juce::Point<int>(0, 0));
    list->setSelectedIndex(500); // beyond the thumbnails: only recorded
    EXPECT_EQ(list->getSelectedIndex(), 500);
    // No thumbnail has index 500, so the frame stays round number 1 while the recorded index moves
    // on.
    EXPECT_EQ(list->getSelectionFrame()->getPosition(),
              list->getThumbnails()[1]->getPosition() - juce::Point<int>(3, 3));
}

TEST_F(ImageListWindow, lazyListHoldsThumbnailsOnlyWhileOpen)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    auto list = finishList(true);
    EXPECT_TRUE(list->getThumbnails().empty());
    EXPECT_EQ(list->getScroller(), nullptr);
    ASSERT_NE(list->getOpenerButton(), nullptr) << "the opener stays";
    ASSERT_NO_FATAL_FAILURE(openAndSettle(*list));
    EXPECT_EQ(int(list->getThumbnails().size()), list->itemCount);
    // On an open list this call starts the closing slide. The thumbnails must survive it, since
    // they are still on screen while the panel moves.
    list->slideList();
    EXPECT_FALSE(list->getThumbnails().empty()) << "kept until the slide ends";
    ASSERT_TRUE(pumpUntil([&] { return list->getThumbnails().empty(); }));
    // Unlike an ordinary list, a lazy one gives up the panel itself, so the pointer taken before
    // closing must not be used afterwards.
    EXPECT_EQ(list->getSlidingPanel(), nullptr);
    EXPECT_EQ(host.modalCalls.back(), "exit slideComponent");
    ASSERT_NO_FATAL_FAILURE(openAndSettle(*list)); // and again
    EXPECT_EQ(int(list->getThumbnails().size()), list->itemCount);
}

TEST_F(ImageListWindow, multiSelectionTogglesNamesOnly)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    MultiSelectionImageList list("multi", false, false, {});
    list.callback = &reports;
    list.setContentPack(pack);
    list.openerMode = true;
    list.columns = 3;
    row.addAndMakeVisible(list);
    list.setBounds(0, 0, 50, 50);
    list.prepareList();
    EXPECT_EQ(list.getAutoCloseBox(), nullptr);
    ASSERT_NE(list.getCloseButton(), nullptr);
    ASSERT_NO_FATAL_FAILURE(openAndSettle(list));
    // The opener's image and the frame's position are kept from before the clicks, to show that
    // toggling touches neither.
    const juce::Image opener = list.getOpenerButton()->getNormalImage();
    const juce::Point<int> frame = list.getSelectionFrame()->getPosition();
    // The first click adds item 2, the next adds item 5 and the last takes item 2 out again, so
    // one name is left.
    for (int index : {2, 5, 2})
        clickThumbnail(list, index);
    ASSERT_TRUE(waitUntilAtRest(list));
    EXPECT_EQ(list.getSelectedNames(), juce::StringArray(list.itemNames[5]));
    EXPECT_EQ(list.getSelectionFrame()->getPosition(), frame);
    EXPECT_TRUE(list.getOpenerButton()->getNormalImage() == opener);
    EXPECT_TRUE(list.isListOpen());
    EXPECT_TRUE(reports.indices.empty());
    // Toggling is kept apart from the single selection, whose index stays at 0.
    EXPECT_EQ(list.getSelectedIndex(), 0);
}

// Each way of closing the colour-picker list reports once, with the index.
TEST_F(ImageListWindow, colourPickerListReportsEveryClosing)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    SxArgbColor colour(255, 10, 20, 30);
    // The last field says when to insist that the panel was gone by the time of the report. Where
    // it is false the timing is left open, and only the number of reports and the index are
    // checked.
    struct Case
    {
        const char* how;
        bool popOver;
        std::function<void(GenericImageList&)> close;
        bool afterTheSlide;
    };
    const Case cases[] = {
        {"Close", false,
         [](GenericImageList& l) {
             click(*l.getCloseButton(), {46, 15});
         },
         false},
        {"outside click", false,
         [this](GenericImageList&) {
             click(main(), {100, 300});
         },
         true},
        {"pop-over dismissed", true,
         [this](GenericImageList&) {
             click(main(), {100, 300});
         },
         false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.how);
        reports = {};
        // The list gets the address of the colour, which is declared outside the loop and so
        // outlives the lists made here.
        SxColorPickerImageList list("unused", "Paper Color", &colour, false, c.popOver, "0, 0, left + 300, top + 360");
        list.callback = &reports;
        list.setContentPack(pack);
        list.openerMode = true;
        list.columns = 3;
        list.title = "Papers";
        list.lazy = true; // never for this list
        row.addAndMakeVisible(list);
        list.setBounds(0, 0, 50, 50);
        list.prepareList();
        ASSERT_NE(list.getColourRow(), nullptr);
        EXPECT_EQ(list.getColourRow()->getPicker()->getColor(), colour);
        // Index 3 is chosen before opening, so the value reported on closing can be told apart
        // from the default 0.
        list.setSelectedIndex(3);
        click(*list.getOpenerButton(), {20, 20});
        ASSERT_TRUE(pumpUntil([&] { return !list.isPanelAnimating() && !list.isTimerRunning(100); }));
        // In the pop-over form the colour row sits in the pop-over's own panel. In the sliding
        // form it takes room above the scroller, which begins at y 70 and is 520 - 71 - 70 = 379
        // high, leaving 71 pixels below it.
        if (c.popOver)
        {
            ASSERT_NE(list.getPopOverBox(), nullptr);
            EXPECT_TRUE(list.getPopOverBox()->isShowing());
            EXPECT_EQ(list.getColourRow()->getParentComponent(), static_cast<juce::Component*>(list.getPopOverPanel()));
        }
        else
            EXPECT_EQ(list.getScroller()->getBounds(), juce::Rectangle<int>(2, 70, 254, 520 - 71 - 70));
        saveScreenshot(window.snapshot(), juce::String("colour-picker-list-") + (c.popOver ? "popover" : "panel"));
        c.close(list);
        EXPECT_FALSE(list.isListOpen());
        ASSERT_NO_FATAL_FAILURE(waitUntilClosed(list));
        // One entry with the unchanged index: a closing is reported even though no thumbnail was
        // clicked.
        EXPECT_EQ(reports.indices, std::vector<int>{3});
        if (c.afterTheSlide)
        {
            EXPECT_TRUE(reports.panelGone[0]);
        }
        EXPECT_NE(list.getColourRow(), nullptr) << "never lazy";
    }
}

// Embedded pictures for the lists that read only the embedded arrays.
struct EmbeddedPictures
{
    // The blocks are created once at their final number. Each picture is written in the first loop
    // and the addresses are taken in the second, because a block may move its memory while it
    // grows.
    explicit EmbeddedPictures(int count) : blocks(size_t(count))
    {
        for (int i = 0; i < count; ++i)
        {
            juce::Image picture(juce::Image::RGB, 40, 40, true);
            // The hues are spread evenly, for example 0, 0.25, 0.5 and 0.75 for four pictures, so
            // neighbours are easy to tell apart in screenshots.
            picture.clear(picture.getBounds(), juce::Colour::fromHSV(float(i) / float(count), 0.7f, 0.9f, 1.0f));
            // The stream trims the block to the bytes written when it is destroyed at the end of
            // each turn, so the sizes read afterwards are exact.
            juce::MemoryOutputStream out(blocks[size_t(i)], false);
            juce::PNGImageFormat().writeImageToStream(picture, out);
        }
        for (auto& block : blocks)
        {
            data.push_back(block.getData());
            sizes.push_back(int(block.getSize()));
            // The address has already been added when the name is formed, so numbering starts at
            // 1: Picture1 has index 0.
            names.add("Picture" + juce::String(int(data.size())));
        }
    }
    // The framework's image cache knows in-memory pictures by their address:
    // the cached pictures go with the blocks, or a later test's block at the
    // same address would be shown this test's picture.
    ~EmbeddedPictures() { juce::ImageCache::releaseUnusedImages(); }

    // This owns the bytes; data points into it and sizes matches it by index. Lists receive the
    // raw arrays, so this object has to stay alive as long as a list made from it.
    std::vector<juce::MemoryBlock> blocks;
    std::vector<const void*> data;
    std::vector<int> sizes;
    juce::StringArray names;
};

TEST_F(ImageListWindow, colourPickerRowReportsTheClosingAndShowsTheNewColour)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    // Embedded items: three small pictures of their own.
    EmbeddedPictures pictures(3);
    SxArgbColor colour(255, 10, 20, 30);
    SxLabelImageListSliderWithColorPickerInImageList slider(
        "paperTexture", nullptr, "Paper", "Paper Color", &colour, 3, pictures.data.data(), {"Red", "Green", "Blue"},
        pictures.sizes.data(), "Papers", false, false, "0, 0, left + parent.width, top + parent.height");
    juce::Component panelArea;
    controls.addAndMakeVisible(panelArea);
    panelArea.setBounds(0, 100, 256, 80);
    panelArea.addAndMakeVisible(slider);
    SxColorPickerImageList* list = slider.getList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getName(), "paperTexture");
    // The slider fills the 256 pixel wide area, which puts the list at x 256 - 5 - 50 - 5 = 196.
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(256 - 5 - 50 - 5, 10, 50, 50));
    list->callback = &reports;
    // There are two selecting calls on this row, and only the second reaches the list; mixing them
    // up would silently leave the selection at 0.
    slider.selectImageByName("Blue");
    EXPECT_EQ(list->getSelectedIndex(), 0) << "this row's own select does nothing";
    slider.selectListImageByName("Blue");
    EXPECT_EQ(list->getSelectedIndex(), 2);

    click(*list->getOpenerButton(), {20, 20});
    ASSERT_TRUE(pumpUntil([&] { return !list->isPanelAnimating() && !list->isTimerRunning(100); }));
    SxLabelColorPicker* picker = list->getColourRow();
    const SxArgbColor chosen(255, 200, 40, 40);
    // The picker's change is delivered by a direct call instead of mouse input. It must reach the
    // test's own colour variable, whose address the row was given.
    picker->colorChanged(picker->getPicker(), chosen);
    EXPECT_EQ(colour, chosen);
    click(*list->getCloseButton(), {46, 15});
    ASSERT_NO_FATAL_FAILURE(waitUntilClosed(*list));
    EXPECT_EQ(reports.indices, std::vector<int>{2});

    // The owner reads and changes the colour; the row's update shows it.
    colour = SxArgbColor(255, 1, 2, 3);
    slider.update();
    EXPECT_EQ(picker->getPicker()->getColor(), colour);
    // Detaches the slider before the local components go out of scope.
    panelArea.removeAllChildren();

    SxLabelImageListSliderWithColorPickerInImageList bare("b", nullptr, {}, "Paper Color", &colour, 3,
                                                          pictures.data.data(), {"Red", "Green", "Blue"},
                                                          pictures.sizes.data(), "Papers", false,
                                                          false, {});
    // This row has no list and just one child. The three calls below have no result to compare;
    // they check that the row copes without a list.
    EXPECT_EQ(bare.getList(), nullptr);
    EXPECT_EQ(bare.getNumChildComponents(), 1);
    bare.selectListImageByName("Red");
    bare.update();
    bare.addLayerListener(nullptr);
}

TEST_F(ImageListWindow, multiSelectionRowBuildsTheVariant)
{
    EmbeddedPictures pictures(4);
    SxLabelMultiSelectionImageListSlider slider("brushes", nullptr, "Brushes", 4, pictures.data.data(), pictures.names,
                                                pictures.sizes.data(), "Brush Set", false, false,
                                                "0, 0, left + parent.width, top + parent.height", true, false);
    controls.addAndMakeVisible(slider);
    slider.setBounds(0, 100, 256, 60);
    ASSERT_NE(slider.getList(), nullptr);
    EXPECT_EQ(slider.getList()->getName(), "brushes");
    // The list ends one pixel short of the row's right edge: 256 - 50 - 1 = 205.
    EXPECT_EQ(slider.getList()->getBounds(), juce::Rectangle<int>(256 - 50 - 1, 10, 50, 50));
    EXPECT_FALSE(slider.getList()->selectionFrameShown);
    EXPECT_EQ(slider.getList()->getAutoCloseBox(), nullptr);
    // Names count from 1 and indices from 0, so Picture3 is index 2. Here the row's own select
    // does reach the list, unlike in the colour-picker row.
    slider.selectImageByName("Picture3");
    EXPECT_EQ(slider.getList()->getSelectedIndex(), 2);
    controls.removeChildComponent(&slider);
    SxLabelMultiSelectionImageListSlider bare("b", nullptr, {}, 4, pictures.data.data(), pictures.names,
                                              pictures.sizes.data(), "Brush Set", false, false, {}, true, true);
    EXPECT_EQ(bare.getList(), nullptr);
    // With no list in the row there is nothing to select or refresh, and both calls simply have to
    // return.
    bare.selectImageByName("Picture1");
    bare.update();
}

TEST_F(ImageListWindow, horizontalListGridInline)
{
    EmbeddedPictures pictures(5);
    SxHorizontalMobileImageList list("strip");
    list.itemCount = 5;
    list.itemImageData = pictures.data.data();
    list.itemDataSizes = pictures.sizes.data();
    list.itemNames = pictures.names;
    main().addAndMakeVisible(list);
    list.setBounds(0, 300, 600, 120);
    list.prepareList();
    EXPECT_EQ(list.itemSize, 100);
    // The width holds one row of five: 15 + 5 * 115 = 590. Each thumbnail is 108 wide with a step
    // of 115, so 7 pixels separate neighbours and the last one ends at 15 + 460 + 108 = 583.
    EXPECT_EQ(list.getInnerComponent()->getWidth(), 590);
    ASSERT_EQ(list.getThumbnails().size(), 5u);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(list.getThumbnails()[size_t(i)]->getBounds(), juce::Rectangle<int>(15 + 115 * i, 5, 108, 108)) << i;
    // A click reports at once when there is no opener.
    list.callback = &reports;
    clickThumbnail(list, 3);
    ASSERT_TRUE(pumpUntil([&] { return !reports.indices.empty(); }));
    EXPECT_EQ(reports.indices, std::vector<int>{3});
    saveScreenshot(window.snapshot(), "horizontal-image-list");
    // The list is local to this test, so it leaves the window content before it is destroyed.
    main().removeChildComponent(&list);
}

TEST_F(ImageListWindow, horizontalStripOpensAndClosesAtOnce)
{
    EmbeddedPictures pictures(6);
    for (const bool autoClose : {true, false})
    {
        SCOPED_TRACE(autoClose ? "auto-close on" : "auto-close off");
        // Written directly here, as this case is about what the strip does with the setting and
        // not about the box that changes it.
        setShouldCloseImageList(autoClose);
        reports = {};
        SxHorizontalMobileImageList list("strip");
        list.callback = &reports;
        list.itemCount = 6;
        list.itemImageData = pictures.data.data();
        list.itemDataSizes = pictures.sizes.data();
        list.itemNames = pictures.names;
        list.openerMode = true;
        list.rows = 1;
        list.title = "Strip";
        row.addAndMakeVisible(list);
        list.setBounds(0, 0, 50, 50);
        list.prepareList();
        click(*list.getOpenerButton(), {20, 20});
        juce::Component* strip = list.getSlidingPanel();
        // Checked straight after the click without running the message loop, because this variant
        // appears in place with no slide.
        ASSERT_EQ(strip->getParentComponent(), &main());
        // The strip spans the window's full width and ends 10 pixels above its bottom edge: 600 -
        // 120 - 10 = 470.
        EXPECT_EQ(strip->getBounds(), juce::Rectangle<int>(0, 600 - 120 - 10, 900, 120));
        EXPECT_EQ(list.getOpenerButton()->getName(), "ImageButtonClosed") << "keeps its name";
        EXPECT_FALSE(list.isPanelAnimating());
        if (autoClose)
            saveScreenshot(window.snapshot(), "horizontal-image-list-strip");
        clickThumbnail(list, 1);
        if (autoClose)
        {
            // The strip is out of the window when the click returns, while the report still waits
            // for the message loop. The pointer stays usable because the list is not lazy and
            // keeps its panel.
            EXPECT_EQ(strip->getParentComponent(), nullptr) << "removed at once";
            EXPECT_EQ(host.modalCalls.back(), "exit slideComponent");
            EXPECT_TRUE(reports.indices.empty());
            ASSERT_TRUE(pumpUntil([&] { return !reports.indices.empty(); }));
        }
        else
        {
            ASSERT_TRUE(pumpUntil([&] { return !reports.indices.empty(); }));
            EXPECT_EQ(strip->getParentComponent(), &main());
            // A choice leaves the strip open when auto-close is off, so it is closed explicitly.
            // The single entry compared below shows that this adds no report.
            list.dismissList();
            EXPECT_EQ(strip->getParentComponent(), nullptr);
        }
        EXPECT_EQ(reports.indices, std::vector<int>{1});
        row.removeChildComponent(&list);
    }
    setShouldCloseImageList(true);
}

// Without an opener the thumbnails sit in the list; the framed form draws its
// own frame and hands "Close" to its cancel listener. A rebuild replaces the
// frame instead of stacking a second one.
TEST_F(ImageListWindow, framedInlineListAndItsRebuild)
{
    EmbeddedPictures pictures(7);
    // Records who sent each cancel, so both the number of calls and the sender's name can be
    // checked.
    struct Cancel : SxControlChangedCallback
    {
        void controlChanged(juce::Component* source) override { sources.push_back(source); }
        std::vector<juce::Component*> sources;
    } cancel;
    GenericImageList list(false, false, {}, true);
    list.cancelListener = &cancel;
    list.callback = &reports;
    list.itemCount = 7;
    list.itemImageData = pictures.data.data();
    list.itemDataSizes = pictures.sizes.data();
    list.itemNames = pictures.names;
    list.columns = 2;
    list.title = "Framed";
    main().addAndMakeVisible(list);
    list.setBounds(20, 20, 256, 400);
    list.prepareList();
    // The number of children after the first build is the measure for the rebuild: leftovers from
    // the old grid or frame would raise it.
    const int children = list.getNumChildComponents();
    // The title takes the top 30 pixels and the bottom 73 are left free, so the scroller is 400 -
    // 73 - 30 = 297 high.
    EXPECT_EQ(list.getScroller()->getBounds(), juce::Rectangle<int>(0, 30, 254, 400 - 73 - 30));
    saveScreenshot(window.snapshot(), "framed-inline-image-list");
    click(*list.getCloseButton(), {46, 15});
    ASSERT_EQ(cancel.sources.size(), 1u);
    EXPECT_EQ(cancel.sources[0]->getName(), "ImageListCancel");
    clickThumbnail(list, 3);
    ASSERT_TRUE(pumpUntil([&] { return !reports.indices.empty(); }));
    EXPECT_EQ(reports.indices, std::vector<int>{3});
    // Changing the columns rebuilds the grid. Item 3 moves from second in its row of two to first
    // in a row of three, so the frame has to be placed again from the kept index.
    list.setColumnCount(3);
    EXPECT_EQ(list.getNumChildComponents(), children);
    EXPECT_EQ(list.getSelectedIndex(), 3);
    EXPECT_EQ(list.getSelectionFrame()->getPosition(), list.getThumbnails()[3]->getPosition() - juce::Point<int>(3, 3));
    main().removeChildComponent(&list);
}

// The time from a click on the opener to the first frame of the open panel,
// printed for the record (no limits here).
TEST_F(ImageListWindow, openingTimePrinted)
{
    ASSERT_TRUE(havePack()) << "no content pack beside the test executable (the build makes it)";
    // A lazy list decodes nothing before the click: the first round decodes
    // the pack's thumbnails, the second finds them in the image cache.
    ImageCache::store().releaseUnused();
    // Lazy lists must come first: a list that is built up front loads its thumbnails before the
    // clock starts, and would fill the cache for the lazy rounds.
    for (const bool isLazy : {true, false})
        for (int round = 1; round <= 2; ++round)
        {
            auto list = finishList(isLazy);
            const double start = juce::Time::getMillisecondCounterHiRes();
            click(*list->getOpenerButton(), {20, 20});
            // Forces the waiting repaints to be painted now, so that the measured time includes
            // the first frame and not just the handling of the click.
            list->getSlidingPanel()->getPeer()->performAnyPendingRepaintsNow();
            const double elapsed = juce::Time::getMillisecondCounterHiRes() - start;
            std::printf("[ opening ] %s list, round %d: %.1f ms to the first frame\n", isLazy ? "lazy" : "built", round,
                        elapsed);
            // The panel is already sliding in, so the click made inside this helper is ignored,
            // and the helper then waits for the slide to end.
            ASSERT_NO_FATAL_FAILURE(openAndSettle(*list));
            list->slideList();
            // The list is destroyed at the end of the round, so its closing slide is allowed to
            // finish first.
            ASSERT_NO_FATAL_FAILURE(waitUntilClosed(*list));
        }
}
} // namespace

namespace
{
TEST(GenericImageListFiles, findJpegFilesIgnoresTheEndingsCase)
{
    // The random part keeps runs from meeting in the same folder. The folder lies beside the test
    // executable, where the search is expected to look up a bare name.
    const juce::String name = "imageListJpegs" + juce::String(juce::Random::getSystemRandom().nextInt(1000000));
    const juce::File folder = juce::File::getSpecialLocation(juce::File::currentExecutableFile).getSiblingFile(name);
    // Creating a file also makes its missing parent folders, which is how "deep" appears. The last
    // three names must not be found: a longer ending, another type, and a name that is "jpg"
    // without a dot.
    for (const char* file : {"a.jpg", "b.JPG", "deep/c.Jpg", "d.jpeg", "e.png", "jpg"})
        ASSERT_TRUE(folder.getChildFile(file).create());
    juce::StringArray found;
    for (const juce::File& file : GenericImageList::findJpegFiles(name))
        found.add(file.getRelativePathFrom(folder));
    // The order in which a folder is listed is not fixed, so the names are sorted before
    // comparing.
    found.sort(false);
    EXPECT_EQ(found, juce::StringArray({"a.jpg", "b.JPG", "deep/c.Jpg"}));
    EXPECT_TRUE(GenericImageList::findJpegFiles(name + "-missing").isEmpty());
    folder.deleteRecursively();
}

// An image button that tests clicks against its image's alpha (the panels'
// Close buttons) takes clicks where its image is opaque, and only there.
TEST(HalfSizeImageButtonAlpha, clicksLandOnOpaquePixelsOnly)
{
    Window window(200, 100);
    // The image starts fully transparent. The inner block gives it an opaque middle from 20 to 60
    // across and 10 to 30 down, and ends the drawing context before the image is used.
    juce::Image ring(juce::Image::ARGB, 80, 40, true);
    {
        juce::Graphics g(ring);
        g.setColour(juce::Colours::orange);
        g.fillRect(20, 10, 40, 20);
    }
    HalfSizeImageButton button("ring");
    // The last argument is the alpha a pixel needs for a click to count. The image and the button
    // are both 80x40, so a position in the button is the same position in the image.
    button.setImages(false, true, true, ring, 1.0f, {}, ring, 1.0f, {}, ring, 1.0f, {}, 0.5f);
    window.content().addAndMakeVisible(button);
    button.setBounds(10, 10, 80, 40);
    int clicks = 0;
    // The counter is captured by reference and lives in this test, so it must not be moved into a
    // narrower scope than the clicks below.
    button.onClick = [&clicks] { ++clicks; };
    pump(100);
    click(button, {5, 5});
    EXPECT_EQ(clicks, 0) << "transparent corner";
    click(button, {40, 20});
    EXPECT_EQ(clicks, 1) << "opaque middle";
    window.content().removeAllChildren();
}
} // namespace
