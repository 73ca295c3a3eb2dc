/*
 * Checks the thumbnail strip of the preset panel and the delete and favourite badges on it, using
 * mouse events and real preset files on disk. A test writes its presets, opens the panel with a
 * photo loaded, acts on a thumbnail or badge and then compares the strip, the files, the stored
 * favourites and the calls recorded from the panel. Showing badges makes the list modal, and they
 * can be brought up by the remove button, by a long press or by a direct toggle. The strip
 * animates and is rebuilt on the way, so tests wait for it to rest and look badges up again by
 * name.
 */
#include "PresetTestSupport.h"

#include "widgets/core/SxCallOutBox.h"

using namespace PresetTest;

namespace
{
// A photo is loaded and the panel is open, so thumbnails and badges can be pressed.
struct PresetBadges : PresetPanelFixture
{
    // The presets go into this folder, whose contents the strip lists once openWith has selected
    // the effect "Riro Verir".
    juce::File portrait = presetRoot().getChildFile("Portrait");

    // The files have to exist before the panel is opened and the effect selected, since the strip
    // is filled from the folder. Favourites are passed in their stored form, each name closed by a
    // semicolon, as in "Sketch;".
    void openWith(const juce::StringArray& names, const juce::String& favourites = {})
    {
        for (const juce::String& name : names)
        {
            writePlistPreset(portrait.getChildFile(name + ".pre"));
            writeBytes(portrait.getChildFile(name + ".jpg"), jpegBytes(juce::Colours::orange));
        }
        open(favourites);
        loadPhoto();
        panel->selectEffectByName("Riro Verir");
        slideOpen();
    }

    // Badges have no name of their own here: the badge at index i belongs to the thumbnail at
    // index i, so the thumbnail's file name finds it. Returns null when no thumbnail has the name.
    // A result must not be kept across a rebuild of the strip.
    juce::Component* badgeOf(const std::vector<juce::Component*>& badges, const juce::String& name)
    {
        for (size_t i = 0; i < list().thumbnailButtons.size(); ++i)
            if (list().thumbnailButtons[i]->presetFile.getFileNameWithoutExtension() == name)
                return badges[i];
        return nullptr;
    }

    void clickCentre(juce::Component& component)
    {
        // Apart enough not to be read as a double click on a strip just rebuilt.
        pump(150);
        WindowTest::click(component, component.getLocalBounds().getCentre());
        // Gives the messages set off by the click time to be handled before the caller checks the
        // result.
        pump(150);
    }

    // Calls the panel's click handler with a temporary button that carries just the name, so the
    // real button need not be found. It returns after waiting for the list to come to rest,
    // because the badges fade.
    void pressRemoveButton()
    {
        juce::TextButton remove("removePresetButton");
        panel->buttonClicked(&remove);
        EXPECT_TRUE(listAtRest());
    }
};
} // namespace

TEST_F(PresetBadges, ChoosingAThumbnailReportsItAndFramesIt)
{
    openWith({"Acrylic", "Oil", "Sketch"});
    PresetImageListButton* sketch = thumbnail("Sketch");
    ASSERT_NE(sketch, nullptr);
    clickCentre(*sketch);
    ASSERT_EQ(recorded.chosen.size(), 1);
    EXPECT_EQ(recorded.chosen[0], portrait.getChildFile("Sketch.pre"));
    ASSERT_TRUE(listAtRest());
    ASSERT_NE(list().selectionFrame, nullptr);
    EXPECT_TRUE(list().isSelectionFrameShown());
    // The frame lies on the chosen thumbnail, so both have the same top left corner.
    EXPECT_EQ(list().selectionFrame->getPosition(), sketch->getPosition());

    // A new photo forgets the previews and takes the frame away.
    panel->clearPresets();
    ASSERT_TRUE(listAtRest());
    EXPECT_FALSE(list().isSelectionFrameShown());
}

TEST_F(PresetBadges, DeleteBadgesRemoveThePresetWithItsThumbnailUntilTheLastEndsTheModalState)
{
    // "Sketch" starts as a favourite, so that its delete also has to clear it from the favourites.
    openWith({"Acrylic", "Oil", "Sketch"}, "Sketch;");
    // A second file whose name differs in case alone. The test relies on a file system that tells
    // the two apart; otherwise this would write over the thumbnail itself.
    portrait.getChildFile("sketch.jpg").replaceWithText("another preset's name in other letters");
    pressRemoveButton();
    ASSERT_TRUE(list().isShowingBadges());
    EXPECT_TRUE(list().isCurrentlyModal());

    clickCentre(*badgeOf(list().deleteBadges, "Sketch"));
    EXPECT_FALSE(portrait.getChildFile("Sketch.pre").exists());
    EXPECT_FALSE(portrait.getChildFile("Sketch.jpg").exists());
    EXPECT_TRUE(portrait.getChildFile("sketch.jpg").exists()) << "names pair exactly";
    ASSERT_EQ(recorded.removedFiles.size(), 1);
    EXPECT_EQ(recorded.removedFiles[0], portrait.getChildFile("Sketch.pre"));
    // A click on a badge must not reach the thumbnail under it and choose the preset.
    EXPECT_TRUE(recorded.chosen.isEmpty());
    EXPECT_FALSE(list().favouriteNames.contains("Sketch"));
    EXPECT_EQ(shownNames(), juce::StringArray({"Acrylic", "Oil"}));
    // Rebuilt with its badges shown and usable: the next one goes at once.
    EXPECT_TRUE(list().isShowingBadges());
    // Full opacity straight after the rebuild, without another fade in, is what lets the next
    // cross be clicked without a wait.
    EXPECT_EQ(list().deleteBadges[0]->getAlpha(), 1.0f);
    EXPECT_TRUE(list().isCurrentlyModal());

    // Each badge is looked up at the moment it is needed, because the delete before it rebuilt the
    // strip.
    clickCentre(*badgeOf(list().deleteBadges, "Oil"));
    clickCentre(*badgeOf(list().deleteBadges, "Acrylic"));
    EXPECT_TRUE(list().thumbnailButtons.empty());
    EXPECT_FALSE(list().isCurrentlyModal()) << "the last delete ends the modal state";
    // One report for each of the three deletes; the last two add to the first.
    EXPECT_EQ(recorded.removedFiles.size(), 3);
}

TEST_F(PresetBadges, RemoveButtonShowsDeleteBadgesOnlyThenHidesThem)
{
    openWith({"Acrylic", "Oil", "Sketch"}, "Oil;");
    // The remove button works as a switch: this press shows the crosses and the one further down
    // hides them and ends the modal state.
    pressRemoveButton();
    EXPECT_TRUE(list().isShowingBadges());
    for (size_t i = 0; i < list().thumbnailButtons.size(); ++i)
    {
        const bool favourite = list().thumbnailButtons[i]->presetFile.getFileNameWithoutExtension() == "Oil";
        EXPECT_EQ(list().deleteBadges[i]->getAlpha(), 1.0f);
        // Opacity 0 means hidden here. "Oil" has its star because it is a favourite, not because
        // the badges are shown, and so it keeps it after they are hidden.
        EXPECT_EQ(list().favouriteBadges[i]->getAlpha(), favourite ? 1.0f : 0.0f) << "delete-only: no new stars";
    }
    pressRemoveButton();
    EXPECT_FALSE(list().isShowingBadges());
    EXPECT_FALSE(list().isCurrentlyModal());
    for (juce::Component* badge : list().deleteBadges)
        EXPECT_EQ(badge->getAlpha(), 0.0f);
    EXPECT_EQ(badgeOf(list().favouriteBadges, "Oil")->getAlpha(), 1.0f) << "a favourite keeps its star";
}

TEST_F(PresetBadges, DragScrollsAndLongPressShowsBadgesWithoutChoosing)
{
    juce::StringArray names;
    // Twenty thumbnails make the strip long enough to scroll. The two-digit numbers keep the order
    // by name equal to the order by number, as "Style 10" would otherwise come before "Style 2".
    for (int i = 0; i < 20; ++i)
        names.add("Style " + juce::String(i).paddedLeft('0', 2));
    openWith(names);
    PresetImageListButton* first = thumbnail("Style 03");
    ASSERT_NE(first, nullptr);
    const juce::Point<int> p = first->getLocalBounds().getCentre();

    const int before = list().scroller->getViewPositionX();
    WindowTest::mouseDown(*first, p);
    // Nine pixels to the left with the button held is read as a drag. It pulls the content left,
    // so the view position grows, and the release that follows must not count as a click on the
    // thumbnail.
    WindowTest::sendMouse(*first, p - juce::Point<int>(9, 0), juce::ModifierKeys::leftButtonModifier);
    WindowTest::mouseUp(*first, p - juce::Point<int>(9, 0));
    // The strip may glide on after the drag: wait until it rests.
    ASSERT_TRUE(WaitFor::state("the strip at rest after the drag",
                               [this]
                               {
                                   return !list().scroller->isTimerRunning(SxScroller::glideTimer) &&
                                          !list().scroller->isTimerRunning(SxScroller::scrollAnimationTimer);
                               }));
    EXPECT_GT(list().scroller->getViewPositionX(), before) << "the strip scrolled";
    EXPECT_TRUE(recorded.chosen.isEmpty());

    PresetImageListButton* held = thumbnail("Style 05");
    const juce::Point<int> q = held->getLocalBounds().getCentre();
    // Taken before the press, so the measured time cannot come out shorter than the hold itself.
    // The unsigned difference also stays right when the millisecond counter wraps around.
    const juce::uint32 pressed = juce::Time::getMillisecondCounter();
    WindowTest::mouseDown(*held, q);
    ASSERT_TRUE(
        WaitFor::state("the badges shown by a press held for a second", [this] { return list().isShowingBadges(); }));
    EXPECT_GE(juce::Time::getMillisecondCounter() - pressed, 1000u) << "shown before the second was up";
    ASSERT_TRUE(listAtRest());
    // The button comes up on the same thumbnail it went down on, which would normally be a click.
    // After a long press it must neither choose the preset nor hide the badges.
    WindowTest::mouseUp(*held, q);
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_TRUE(recorded.chosen.isEmpty());
    EXPECT_TRUE(list().isShowingBadges());
    // "Style 05" is no favourite, so its star is there because of the long press; the remove
    // button would have shown its cross alone.
    EXPECT_EQ(badgeOf(list().favouriteBadges, "Style 05")->getAlpha(), 1.0f) << "stars come with a long press";

    // A click on a thumbnail hides them and chooses it.
    clickCentre(*held);
    EXPECT_FALSE(list().isShowingBadges());
    EXPECT_EQ(recorded.chosen.size(), 1);
}

TEST_F(PresetBadges, FavouringWhileShownKeepsTheBadgesAndHidingMovesItToTheFront)
{
    openWith({"Acrylic", "Oil", "Sketch"});
    // Toggled directly and not with the remove button, since the stars of presets that are no
    // favourites are needed here.
    list().toggleBadges();
    ASSERT_TRUE(listAtRest());
    clickCentre(*badgeOf(list().favouriteBadges, "Sketch"));
    EXPECT_TRUE(list().isShowingBadges());
    EXPECT_EQ(static_cast<SxImageButton*>(badgeOf(list().favouriteBadges, "Sketch"))->normalImageName,
              "butn_favorite_active");
    // The setting is written at the press on the star, while the order of the strip waits until
    // the badges are hidden. Moving thumbnails earlier would shift the badges under the pointer.
    EXPECT_EQ(app->getSettings()->getValue("presetFavString"), "Sketch;");
    EXPECT_EQ(shownNames(), juce::StringArray({"Acrylic", "Oil", "Sketch"})) << "not before hiding";

    list().toggleBadges();
    ASSERT_TRUE(listAtRest());
    // Favourites come first, and the others keep their order by name behind them.
    EXPECT_EQ(shownNames(), juce::StringArray({"Sketch", "Acrylic", "Oil"}));

    // And back: a second press on the star forgets it.
    list().toggleBadges();
    ASSERT_TRUE(listAtRest());
    // The star is found by name again because "Sketch" now stands first. Taking away the one
    // favourite leaves an empty setting.
    clickCentre(*badgeOf(list().favouriteBadges, "Sketch"));
    EXPECT_EQ(app->getSettings()->getValue("presetFavString"), "");
}

TEST_F(PresetBadges, HoverShowsTheLargePreviewAndLeavingClosesIt)
{
    openWith({"Acrylic", "Oil"});
    PresetImageListButton* oil = thumbnail("Oil");
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    WindowTest::mouseMove(*oil, oil->getLocalBounds().getCentre());
    // The box existing and the box being on screen are two separate steps: the time is taken at
    // the first, and the wait below covers the second.
    ASSERT_TRUE(AppTest::pumpUntil([] { return PresetImageListButton::getHoverPreviewBox() != nullptr; }));
    const juce::uint32 appeared = juce::Time::getMillisecondCounter() - start;
    ASSERT_TRUE(WaitFor::state("the hover preview showing",
                               []
                               {
                                   // Asked for anew on each poll, since the box may have gone
                                   // between two polls.
                                   SxCallOutBox* shownBox = PresetImageListButton::getHoverPreviewBox();
                                   return shownBox != nullptr && shownBox->isShowing();
                               }));
    SxCallOutBox* box = PresetImageListButton::getHoverPreviewBox();
    ASSERT_NE(oil->hoverComponent, nullptr);
    EXPECT_EQ(oil->hoverComponent->getWidth(), 300);
    EXPECT_EQ(oil->hoverComponent->getHeight(), 300);
    bool titled = false;
    for (juce::Component* child : oil->hoverComponent->getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            titled = label->getName() == "presetHoverOverLabel" && label->getText() == "Oil";
    EXPECT_TRUE(titled);
    EXPECT_EQ(box->getParentComponent(), app);
    // Both sides are in the app component's coordinates: the box is its child, and the thumbnail's
    // screen position is made relative to the app's. The box may reach less than 5 pixels into the
    // thumbnail.
    EXPECT_LT(box->getBounds().getBottom(), oil->getScreenPosition().y - app->getScreenPosition().y + 5)
        << "above the thumbnail";
    WindowTest::saveScreenshot(app->createComponentSnapshot(app->getLocalBounds()), "preset-hover-preview");
    std::printf("hover preview appeared after %u ms\n", appeared);

    // Moving onto the scroller behind the thumbnail is what counts as leaving it.
    WindowTest::mouseMove(*list().scroller, {2, 2});
    EXPECT_TRUE(WaitFor::state("the hover preview closed on leaving",
                               [] { return PresetImageListButton::getHoverPreviewBox() == nullptr; }));
    EXPECT_EQ(oil->hoverComponent, nullptr);
}

// As in the window: the strip is the main component's preset panel, so the
// modal state of the badges switches the main controls off, and the painter
// reaches the remove button and a badge with the pointer, passing over the
// thumbnail on the way.
TEST_F(PresetBadges, RemoveButtonThenCrossDeletesThePresetInTheMainWindow)
{
    openWith({"Acrylic", "Mine", "Oil"});
    // With the panel hooked up, the main component reacts to the list's modal state as it would in
    // the window. Without this the test would not show whether the badges stay enabled while the
    // main controls are off.
    app->presetPanel = panel;
    // A failed ASSERT returns from the test at once, so the pointer is cleared by a destructor,
    // which runs on that path too. Otherwise the app would keep a pointer to the fixture's panel.
    struct Unhook
    {
        PresetAppComponent* app;
        ~Unhook() { app->presetPanel = nullptr; }
    } unhook{app};
    // Searches the children depth first and gives null when nothing matches. It has to be a
    // std::function captured by reference, because a lambda held in an auto variable could not
    // call itself by name.
    std::function<juce::Component*(juce::Component*)> named = [&](juce::Component* in) -> juce::Component*
    {
        for (juce::Component* child : in->getChildren())
            if (child->getName() == "removePresetButton")
                return child;
            else if (juce::Component* deeper = named(child))
                return deeper;
        return nullptr;
    };
    juce::Component* remove = named(panel);
    ASSERT_NE(remove, nullptr);
    // A click on the real button, unlike pressRemoveButton, so that the pointer's whole path to
    // the panel is covered.
    clickCentre(*remove);
    ASSERT_TRUE(list().isShowingBadges());
    ASSERT_TRUE(listAtRest());

    PresetImageListButton* mine = thumbnail("Mine");
    ASSERT_NE(mine, nullptr);
    // Passing over the thumbnail starts its hover handling, which must not get in the way of the
    // click on the cross.
    WindowTest::mouseMove(*mine, mine->getLocalBounds().getCentre());
    juce::Component* cross = badgeOf(list().deleteBadges, "Mine");
    ASSERT_NE(cross, nullptr);
    EXPECT_TRUE(cross->isEnabled()) << "the badges of the modal strip take clicks";
    clickCentre(*cross);

    EXPECT_FALSE(portrait.getChildFile("Mine.pre").exists());
    EXPECT_FALSE(portrait.getChildFile("Mine.jpg").exists());
    EXPECT_EQ(shownNames(), juce::StringArray({"Acrylic", "Oil"}));
    EXPECT_TRUE(list().isShowingBadges()) << "the next one can go at once";
    EXPECT_TRUE(recorded.chosen.isEmpty()) << "the click chose no preset";
    WindowTest::saveScreenshot(app->createComponentSnapshot(app->getLocalBounds()), "preset-deleted");
}
