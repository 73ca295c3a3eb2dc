/*
 * Checks the variant of the preset panel whose segments are the sub-folders of the preset root
 * instead of effects. Each test first lays out folders and preset files on disk, then opens the
 * panel and compares its segments, the names in the strip and the calls recorded from it. The
 * order matters, because the panel takes its segments from the folders it finds when it is built.
 */
#include "PresetTestSupport.h"

#include "panels/PresetManagerCategory.h"

using namespace PresetTest;

namespace
{
struct PresetCategories : PresetPanelFixture
{
    // Null until openCategories has run, which a test does after it has written its folders.
    PresetManagerCategory* categories = nullptr;

    void openCategories()
    {
        categories = new PresetManagerCategory();
        open({}, categories);
    }
};
} // namespace

TEST_F(PresetCategories, FoldersAreTheSegments)
{
    struct Case
    {
        std::function<void()> make;
        juce::StringArray folders;
    };
    const Case cases[] = {
        {[] {}, {}},                                                               // no preset root at all
        {[] { presetRoot().createDirectory(); }, {}},                              // no sub-folder
        {[] { presetRoot().getChildFile("loose.pre").replaceWithText("x"); }, {}}, // a file is no folder
        {[]
         {
             // Made in the opposite order to the one expected, so the order of creation cannot
             // pass for sorting.
             presetRoot().getChildFile("b").createDirectory();
             presetRoot().getChildFile("A").createDirectory();
         },
         {"A", "b"}}, // case ignored
    };
    for (const Case& c : cases)
    {
        // Every case starts without a preset root, so nothing from the case before is listed; the
        // first one leaves it that way.
        presetRoot().deleteRecursively();
        c.make();
        juce::StringArray names;
        for (const juce::File& folder : listPresetCategoryFolders())
            names.add(folder.getFileName());
        EXPECT_EQ(names, c.folders) << c.folders.joinIntoString(",");
    }
}

TEST_F(PresetCategories, WithoutFoldersOneUserPresetsSegmentReadsItsOwnFolder)
{
    writePlistPreset(presetRoot().getChildFile("loose.pre"));
    openCategories();
    PresetSegmentController* bar = categories->getEffectBar();
    ASSERT_EQ(bar->getNumSegments(), 1);
    EXPECT_EQ(static_cast<juce::Label*>(bar->getSegmentButton(0)->findChildWithID("SxTiledButtonsLabel"))->getText(),
              "User Presets");
    EXPECT_EQ(list().folderName, "User Presets");
    // The fallback segment stands for a real path below the root, even though that folder has not
    // been created.
    EXPECT_EQ(list().presetFolderFor({}), presetRoot().getChildFile("User Presets"));
    EXPECT_TRUE(list().thumbnailButtons.empty()) << "the missing folder is empty; the loose file is not in it";
    EXPECT_EQ(categories->getEffectPresetsFolder(), presetRoot().getChildFile("User Presets"));
    for (juce::Component* c : categories->getChildren())
        if (c->getName() == "randomizeEffectButton")
        {
            EXPECT_FALSE(c->isVisible());
        }
    EXPECT_EQ(categories->getChangeAppButton(), nullptr) << "one category: no app switch";
}

TEST_F(PresetCategories, ChoosingAFolderShowsItsPresetsAndTellsTheOwnerOnce)
{
    // Two folders, with "A" as segment 0 and "b" as segment 1. The strip opens on the first
    // segment, so "Late" is not shown until the click.
    writePlistPreset(presetRoot().getChildFile("b").getChildFile("Late.pre"));
    writePlistPreset(presetRoot().getChildFile("A").getChildFile("Early.pre"));
    writePlistPreset(presetRoot().getChildFile("A").getChildFile("Second.pre"));
    openCategories();
    slideOpen();
    EXPECT_EQ(shownNames(), juce::StringArray({"Early", "Second"}));
    SxImageButton* b = categories->getEffectBar()->getSegmentButton(1);
    WindowTest::click(*b, b->getLocalBounds().getCentre());
    pump(50);
    EXPECT_EQ(shownNames(), juce::StringArray({"Late"}));
    // Exactly one report, carrying the index of the segment. The effects list stays empty because
    // choosing a folder does not choose an effect.
    EXPECT_EQ(recorded.shownFolders, std::vector<int>{1});
    EXPECT_TRUE(recorded.effects.empty());
    EXPECT_EQ(categories->getEffectPresetsFolder(), presetRoot().getChildFile("b"));
    // A refresh keeps the folder.
    categories->buildPanel();
    EXPECT_EQ(shownNames(), juce::StringArray({"Late"}));
}

TEST_F(PresetCategories, TwoCategoriesOfferTheChangeAppButton)
{
    // Set before openCategories builds the panel: with more than one category there is something
    // to switch between, so the button is made.
    recorded.categoryNames = {"Paint", "Sketch"};
    writePlistPreset(presetRoot().getChildFile("A").getChildFile("Early.pre"));
    openCategories();
    juce::Button* change = categories->getChangeAppButton();
    ASSERT_NE(change, nullptr);
    EXPECT_EQ(change->getBounds(), juce::Rectangle<int>(50, 3, 120, 22));
    EXPECT_EQ(change->getTooltip(), "Choose which application you would like to use.");
    // Disabling the panel has to reach the button, and enabling it has to bring the button back.
    categories->setEnabled(false);
    EXPECT_FALSE(change->isEnabled());
    categories->setEnabled(true);
    EXPECT_TRUE(change->isEnabled());
    // findChildWithID looks at direct children alone, so the holder is reached in two steps.
    auto* holder = categories->findChildWithID("mainInsideComponent")->findChildWithID("scrollerParent");
    EXPECT_EQ(holder->getX(), 30);
}
