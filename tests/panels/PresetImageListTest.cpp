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

    // Slides the strip into view and waits until every thumbnail in it has
    // been painted with its picture.
    testing::AssertionResult showStrip()
    {
        slideOpen();
        return WaitFor::state("every thumbnail in view painted with its picture",
                              [this]
                              {
                                  for (PresetImageListButton* button : list().thumbnailButtons)
                                      if (!button->hasPicture())
                                          return false;
                                  return true;
                              });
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
    ASSERT_TRUE(showStrip());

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
    ASSERT_TRUE(showStrip());

    ASSERT_EQ(list().thumbnailButtons.size(), 6u);
    EXPECT_TRUE(near(centreColour(thumbnail("Embedded")->getNormalImage()), juce::Colours::yellow));
    EXPECT_TRUE(near(centreColour(thumbnail("Broken")->getNormalImage()), juce::Colours::cyan));
    for (int offset : {0, 8, -1, size + 100})
        EXPECT_FALSE(thumbnail("Bad" + juce::String(offset))->getNormalImage().isValid()) << offset;
}

// Preset files come from other painters: a thumbnail is read only once it
// is shown, at the size it is shown at, and one that claims a huge picture
// or comes in more scans than encoders write (each a pass over the whole
// picture while the strip paints) is shown as a damaged one is, as nothing.
TEST_F(PresetStrip, ThumbnailsAreReadWhenShownAtTheSizeShown)
{
    writePlistPreset(portrait.getChildFile("Oil.pre"));
    writeBytes(portrait.getChildFile("Oil.jpg"), jpegBytes(juce::Colours::red, 400, 400));
    // A JPEG whose frame header claims 16384 x 16384 pixels.
    juce::MemoryBlock huge = jpegBytes(juce::Colours::green, 64, 64);
    auto* bytes = static_cast<uint8_t*>(huge.getData());
    for (size_t i = 2; i + 9 < huge.getSize(); ++i)
        if (bytes[i] == 0xFF && bytes[i + 1] == 0xC0)
        {
            bytes[i + 5] = bytes[i + 7] = 0x40; // 0x4000 = 16384
            bytes[i + 6] = bytes[i + 8] = 0;
            break;
        }
    writePlistPreset(portrait.getChildFile("Huge.pre"));
    writeBytes(portrait.getChildFile("Huge.jpg"), huge);
    writeVer3Preset(portrait.getChildFile("Huge inside.pre"), huge);
    writePlistPreset(portrait.getChildFile("Progressive.pre"));
    writeBytes(portrait.getChildFile("Progressive.jpg"), progressiveJpegBytes(juce::Colours::blue, 1024, 0));
    const juce::MemoryBlock manyScans = progressiveJpegBytes(juce::Colours::blue, 1024, 80);
    writePlistPreset(portrait.getChildFile("Scans.pre"));
    writeBytes(portrait.getChildFile("Scans.jpg"), manyScans);
    writeVer3Preset(portrait.getChildFile("Scans inside.pre"), manyScans);
    open();
    showPortrait();
    // Everything the window shows, painted: the closed panel is not in it.
    const juce::Image window = app->createComponentSnapshot(app->getLocalBounds());
    ASSERT_TRUE(window.isValid());
    for (PresetImageListButton* button : list().thumbnailButtons)
        EXPECT_FALSE(button->hasPicture()) << button->presetFile.getFileName() << " read while out of view";

    ASSERT_TRUE(showStrip());
    const juce::Image oil = thumbnail("Oil")->getNormalImage();
    EXPECT_TRUE(near(centreColour(oil), juce::Colours::red));
    EXPECT_EQ(oil.getBounds(),
              juce::Rectangle<int>(PresetImageList::hoverPreviewSide, PresetImageList::hoverPreviewSide))
        << "decoded for the largest place it is shown in, the hover preview";
    EXPECT_FALSE(thumbnail("Huge")->getNormalImage().isValid());
    EXPECT_FALSE(thumbnail("Huge inside")->getNormalImage().isValid());
    EXPECT_TRUE(near(centreColour(thumbnail("Progressive")->getNormalImage()), juce::Colours::blue));
    EXPECT_FALSE(thumbnail("Scans")->getNormalImage().isValid());
    EXPECT_FALSE(thumbnail("Scans inside")->getNormalImage().isValid());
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
