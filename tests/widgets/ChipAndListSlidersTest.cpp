/*
 * Checks the slider rows that carry colour chips or an image list: what they write to the bound
 * values, whom they tell and how they lay out. Colours are bound by pointer, so a report from a
 * chip changes the test's own variable, and update() carries the variable back to the chip. Tests
 * of the list rows share a fixture that loads the names of a content pack and stops them when it
 * has too few images.
 */
#include "WindowTestSupport.h"

#include "imaging/ContentPack.h"
#include "widgets/controls/SxChipAndListSliders.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

struct ChangeReports : SxControlChangedCallback
{
    void controlChanged(juce::Component* source) override { sources.push_back(source); }
    std::vector<juce::Component*> sources;
};

const SxArgbColor skyBlue(255, 135, 206, 250);

// Unlike the colour rows, the chip sliders write, report and refresh on every
// report, the colour already held included.
TEST(SxColorChipSelectionSlider, everyReportWritesTellsAndRefreshes)
{
    SxArgbColor edge(255, 10, 20, 30);
    SxColorChipSelectionSlider row("edgeColor", nullptr, "Edge Color", &edge, false, false);
    EXPECT_EQ(row.getChip()->getColor(), skyBlue) << "until the first update";
    EXPECT_EQ(row.getChip()->getName(), "edgeColorColor");
    // The constructor takes the address of edge but does not show its colour; that happens at this
    // first update().
    row.update();
    EXPECT_EQ(row.getChip()->getColor(), edge);

    ChangeReports owner;
    row.owner = &owner;
    const SxArgbColor picked(255, 200, 100, 50);
    for (int i = 0; i < 2; ++i)
    {
        // Gives the chip a colour unlike both edge and picked, so the check at the end of the
        // round passes only if the report refreshed the chip. In the second round edge already
        // equals picked, which shows that an unchanged colour is still reported.
        row.getChip()->setColor(SxArgbColor(255, 1, 1, 1)); // shown, not the model
        row.colorChanged(row.getChip(), picked);
        EXPECT_EQ(edge, picked);
        ASSERT_EQ(owner.sources.size(), size_t(i + 1));
        EXPECT_EQ(owner.sources.back(), &row);
        EXPECT_EQ(owner.sources.back()->getName(), "edgeColor");
        EXPECT_EQ(row.getChip()->getColor(), picked) << "refreshed again, report " << i;
    }
}

TEST(SxColorChipSelectionSlider, captionBesideMovesLabelSliderAndChip)
{
    juce::Component parent;
    parent.setSize(270, 100);
    SxArgbColor colour;
    SxColorChipSelectionSlider above("a", nullptr, "Color", &colour, false, false);
    SxColorChipSelectionSlider beside("b", nullptr, "Color", &colour, false, true);
    parent.addAndMakeVisible(above);
    parent.addAndMakeVisible(beside);
    // The slider ends at 5 + 215 = 220, which leaves a gap of 5 before the chip at 225; the chip
    // ends at 269 in a parent 270 wide. With the caption beside it, the slider starts at 60 and
    // the chip keeps its x but moves up from 16 to 6.
    EXPECT_EQ(above.getSlider()->getBounds(), juce::Rectangle<int>(5, 10, 215, 34));
    EXPECT_EQ(above.getChip()->getBounds(), juce::Rectangle<int>(225, 16, 44, 23));
    EXPECT_EQ(beside.getBounds().getHeight(), 44);
    EXPECT_EQ(beside.getCaption()->getPosition(), juce::Point<int>(0, 5));
    EXPECT_EQ(beside.getSlider()->getX(), 60);
    EXPECT_EQ(beside.getChip()->getBounds(), juce::Rectangle<int>(225, 6, 44, 23));
    // The rows live on the stack, so they are only detached. Calling deleteAllChildren() here
    // would try to free objects that were not made with new.
    parent.removeAllChildren();
}

TEST(SxTwoColorChipSelectionSlider, writesOnlyTheReportingChipsColourButAlwaysTellsAndRefreshes)
{
    SxArgbColor first(255, 1, 1, 1), second(255, 2, 2, 2);
    SxTwoColorChipSelectionSlider row("two", nullptr, "Colors", &first, &second, false);
    ChangeReports owner;
    row.owner = &owner;
    const SxArgbColor picked(255, 9, 9, 9);
    row.colorChanged(row.getSecondChip(), picked);
    EXPECT_EQ(first, SxArgbColor(255, 1, 1, 1));
    EXPECT_EQ(second, picked);
    // This picker is neither of the row's chips. Its report must leave both colours alone, yet it
    // still counts as the second report to the owner.
    SxColorPicker stranger("x", juce::Colours::white, juce::Colours::white, false);
    row.colorChanged(&stranger, SxArgbColor(255, 5, 5, 5));
    EXPECT_EQ(first, SxArgbColor(255, 1, 1, 1));
    EXPECT_EQ(second, picked);
    EXPECT_EQ(owner.sources.size(), 2u);
    EXPECT_EQ(row.getFirstChip()->getColor(), first) << "refreshed";
}

class ContentPackRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Two images are the least the tests can work with, since they use names[0] and names[1].
        // A fatal failure in SetUp() keeps the test body from running, so those indexes are not
        // reached with a shorter list.
        ASSERT_TRUE(getContentPackImageCount(pack) >= 2)
            << "no content pack beside the test executable (the build makes it)";
        names = getContentPackImageNames(pack, false);
    }
    const juce::String pack = "Thumbnail_Artistic_Overlay";
    juce::StringArray names;
};

TEST_F(ContentPackRows, imageListSliderShowsTheChosenThumbnailAndFollowsTheBoundName)
{
    SxLabelImageListSlider row("finishStrength", nullptr, "Finish", pack, "Finishes", false, false,
                               "0, 0, left + parent.width, top + parent.height", true, true, false);
    GenericImageList* list = row.getList();
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getName(), "finishStrength");
    EXPECT_EQ(list->itemCount, names.size());
    EXPECT_EQ(list->columns, 3);
    EXPECT_TRUE(list->openerMode);
    ASSERT_NE(list->getOpenerButton(), nullptr);
    EXPECT_EQ(list->getOpenerButton()->getBounds(), juce::Rectangle<int>(2, 2, 46, 46));
    EXPECT_EQ(list->getOpenerButton()->getName(), "ImageButtonClosed");

    // Index 1 is chosen before the unknown name so that the fall back to 0 is visible as a change;
    // it is chosen again afterwards because the snapshot below is compared with item 1.
    row.selectImageByName(names[1]);
    EXPECT_EQ(list->getSelectedIndex(), 1);
    row.selectImageByName("no such finish");
    EXPECT_EQ(list->getSelectedIndex(), 0) << "an unknown name chooses the first item";
    row.selectImageByName(names[1]);

    // The opener shows the chosen item's thumbnail inside its frame.
    juce::Component parent;
    parent.setSize(270, 60);
    parent.addAndMakeVisible(row);
    const juce::Image shot = list->createComponentSnapshot(list->getLocalBounds(), false);
    const juce::Image thumbnail = list->getItemImage(1);
    ASSERT_TRUE(thumbnail.isValid());
    // Drawn at opacity 0.8 over the opener's dark backdrop.
    const juce::Colour expected =
        juce::Colour(0xff202020)
            .interpolatedWith(thumbnail.getPixelAt(thumbnail.getWidth() / 2, thumbnail.getHeight() / 2), 0.8f);
    // The opener starts at 2 and is 46 wide and high, so its middle is at 2 + 23 = 25. As an
    // example of the mix, an opaque thumbnail channel of 132 over the backdrop's 32 gives about 32
    // + 0.8 * 100 = 112. The tolerance of 40 leaves room for the thumbnail being scaled.
    const juce::Colour centre = shot.getPixelAt(25, 25);
    EXPECT_NEAR(centre.getRed(), expected.getRed(), 40);
    EXPECT_NEAR(centre.getGreen(), expected.getGreen(), 40);
    EXPECT_NEAR(centre.getBlue(), expected.getBlue(), 40);
    saveScreenshot(shot, "image-list-closed-view");

    // update() without a bound name leaves the selection; with one, selects it
    // every time.
    row.update();
    EXPECT_EQ(list->getSelectedIndex(), 1);
    juce::String chosen = names[0];
    // The row keeps a pointer to the string, so chosen must outlive the update() calls that read
    // it.
    row.boundItemName = &chosen;
    row.update();
    EXPECT_EQ(list->getSelectedIndex(), 0);
    // Moves the selection away from the bound name without changing the name. The next update()
    // has to select names[0] again, even though the name is the same as last time.
    list->setSelectedIndex(1);
    row.update();
    EXPECT_EQ(list->getSelectedIndex(), 0);
    parent.removeAllChildren();
}

TEST_F(ContentPackRows, compactLayoutAndRowsBuiltWithoutACaption)
{
    juce::Component parent;
    parent.setSize(270, 100);
    SxLabelImageListSlider compact("c", nullptr, "Finish", pack, "Finishes", false, false, {}, true, true, true);
    parent.addAndMakeVisible(compact);
    // The compact row is 50 high, just enough for the list, which sits at the right and ends at
    // 219 + 50 = 269. The slider starts at 100.
    EXPECT_EQ(compact.getBounds(), juce::Rectangle<int>(0, 3, 270, 50));
    EXPECT_EQ(compact.getList()->getBounds(), juce::Rectangle<int>(219, 0, 50, 50));
    EXPECT_EQ(compact.getSlider()->getX(), 100);

    // Without a caption: a bare slider whose list operations skip the list.
    SxLabelImageListSlider bare("b", nullptr, {}, pack, "Finishes", false, false, {}, true, true, false);
    EXPECT_EQ(bare.getNumChildComponents(), 1);
    EXPECT_EQ(bare.getList(), nullptr);
    // From here on the calls have no expected result: they pass by returning although there is no
    // list, and the two-slider row below is put through its setters in the same way.
    bare.selectImageByName(names[0]);
    bare.update();
    SxLabelImageListTwoSliders bareTwo("t", nullptr, {}, "Second", ImageListItems::fromContentPack(pack), "T", false);
    EXPECT_EQ(bareTwo.getNumChildComponents(), 1);
    float value = 0.3f;
    bareTwo.bindSecondValue(&value);
    bareTwo.setSliderEnabled(false);
    bareTwo.addLayerListener(nullptr);
    bareTwo.selectImageByName(names[0]);
    bareTwo.update();
    parent.removeAllChildren();
}

TEST_F(ContentPackRows, chipAndListRowTellsItsOwnerAboutTheChip)
{
    SxArgbColor colour(255, 1, 2, 3);
    SxColorChipImageListSlider row("paper", nullptr, "Paper", &colour, ImageListItems::fromContentPack(pack), "Papers",
                                   false);
    ChangeReports owner;
    row.owner = &owner;
    row.colorChanged(row.getChip(), SxArgbColor(255, 4, 5, 6));
    ASSERT_EQ(owner.sources.size(), 1u);
    // The source is the chip here, not the row as in SxColorChipSelectionSlider, so an owner that
    // compares sources must look for the chip or its name.
    EXPECT_EQ(owner.sources[0], row.getChip());
    EXPECT_EQ(owner.sources[0]->getName(), "paperColor");
    EXPECT_EQ(colour, SxArgbColor(255, 4, 5, 6));
    EXPECT_EQ(row.getList()->getName(), "ImageListMainComponent") << "this row keeps the list's own name";
}
} // namespace
