#include "PresetTestSupport.h"

using namespace PresetTest;

namespace
{
struct PresetStrip : PresetPanelFixture
{
    juce::File portrait = presetRoot().getChildFile("Portrait");

    void showPortrait()
    {
        panel->selectEffectByName("Riro Verir");
        pump(20);
    }
};
} // namespace

TEST_F(PresetStrip, FavouritesFirstThenFileOrderAndThumbnailsPairByExactName)
{
    for (const char* name : {"Acrylic", "Oil", "Sketch"})
        writePlistPreset(portrait.getChildFile(juce::String(name) + ".pre"));
    writeBytes(portrait.getChildFile("Oil.jpg"), jpegBytes(juce::Colours::red));
    // Differs only in case: not Oil's thumbnail.
    writeBytes(portrait.getChildFile("oil.jpg"), jpegBytes(juce::Colours::blue));
    writeBytes(portrait.getChildFile("notes.txt"), jpegBytes(juce::Colours::green));
    open("Sketch;Oil;");
    showPortrait();

    EXPECT_EQ(shownNames(), juce::StringArray({"Oil", "Sketch", "Acrylic"}));
    PresetImageListButton* oil = thumbnail("Oil");
    ASSERT_NE(oil, nullptr);
    EXPECT_EQ(oil->getWidth(), 76);
    EXPECT_EQ(oil->getHeight(), 76);
    EXPECT_TRUE(near(centreColour(oil->getNormalImage()), juce::Colours::red));
    EXPECT_FALSE(thumbnail("Acrylic")->getNormalImage().isValid()) << "no thumbnail, no embedded one";
    ASSERT_NE(oil->label, nullptr);
    EXPECT_EQ(oil->label->getText(), "Oil");
    EXPECT_EQ(oil->label->getBounds().getCentreX(), oil->getBounds().getCentreX());

    // The favourites keep their star; the others show none.
    for (size_t i = 0; i < list().thumbnailButtons.size(); ++i)
    {
        const juce::String name = list().thumbnailButtons[i]->presetFile.getFileNameWithoutExtension();
        EXPECT_EQ(list().favouriteBadges[i]->getAlpha(), name == "Acrylic" ? 0.0f : 1.0f) << name;
        EXPECT_EQ(list().deleteBadges[i]->getAlpha(), 0.0f) << name;
    }
    // Three thumbnails are narrower than the strip: the scroller is centred.
    EXPECT_EQ(list().scroller->getBounds().getCentreX(), list().getWidth() / 2);
}

TEST_F(PresetStrip, StoredFavouritesAreReadAsNames)
{
    struct Case
    {
        const char* stored;
        juce::StringArray names;
    };
    for (const Case& c : {Case{"Oil;Oil Soft;", {"Oil", "Oil Soft"}}, Case{"  Sketch;;Oil;tail", {"Sketch", "Oil"}},
                          Case{"no separator", {}}, Case{"", {}}})
    {
        open(c.stored);
        EXPECT_EQ(list().favouriteNames, c.names) << c.stored;
        delete panel;
        panel = nullptr;
        shown.reset();
    }
}

TEST_F(PresetStrip, EmbeddedThumbnailsAndStoredOffsetsThatCannotBeTrusted)
{
    writeVer3Preset(portrait.getChildFile("Embedded.pre"), jpegBytes(juce::Colours::yellow));
    const int size = int(portrait.getChildFile("Embedded.pre").getSize());
    for (int offset : {0, 8, -1, size + 100})
        writeVer3Preset(portrait.getChildFile("Bad" + juce::String(offset) + ".pre"), jpegBytes(juce::Colours::yellow),
                        offset);
    // A paired thumbnail that does not decode gives way to the embedded one.
    writeVer3Preset(portrait.getChildFile("Broken.pre"), jpegBytes(juce::Colours::cyan));
    portrait.getChildFile("Broken.jpg").replaceWithText("not a picture");
    open();
    showPortrait();

    ASSERT_EQ(list().thumbnailButtons.size(), 6u);
    EXPECT_TRUE(near(centreColour(thumbnail("Embedded")->getNormalImage()), juce::Colours::yellow));
    EXPECT_TRUE(near(centreColour(thumbnail("Broken")->getNormalImage()), juce::Colours::cyan));
    for (int offset : {0, 8, -1, size + 100})
        EXPECT_FALSE(thumbnail("Bad" + juce::String(offset))->getNormalImage().isValid()) << offset;
}

TEST_F(PresetStrip, MissingFolderGivesAnEmptyStripWhereALongPressDoesNothing)
{
    open();
    loadPhoto();
    showPortrait();
    EXPECT_TRUE(list().thumbnailButtons.empty());
    EXPECT_EQ(list().insideComponent, nullptr);
    EXPECT_EQ(list().selectionFrame, nullptr);
    slideOpen();
    // Held until the long press has had its time: its timer has run out (or
    // the press never started one).
    WindowTest::mouseDown(*list().scroller, {20, 20});
    ASSERT_TRUE(WaitFor::state("the long-press time over with the press held",
                               [this] { return !list().isTimerRunning(PresetImageList::longPressTimer); }));
    ASSERT_TRUE(WaitFor::messagesHandled());
    WindowTest::mouseUp(*list().scroller, {20, 20});
    EXPECT_FALSE(list().isShowingBadges());
    EXPECT_FALSE(list().isCurrentlyModal());
}
