/*
 * Exercises rows that pair captions with thumbnail lists, built either from PNG data in memory or
 * from a named content pack. A test constructs a row, adds it to a sized parent where positions
 * matter, then checks bounds, list contents and selection. The in-memory tests share one set of
 * three pictures that lives for the whole run, and the pack tests take their expected names from a
 * fixture. Rows are locals, so they are detached from the parent rather than deleted by it.
 */
#include "WindowTestSupport.h"

#include "imaging/ContentPack.h"
#include "widgets/controls/SxColorPickerRows.h"
#include "widgets/controls/SxLabelImageLists.h"

#include <gtest/gtest.h>

namespace
{
// Position string resolved against the parent, with right and bottom given as expressions. In a
// parent 300 wide the right edge is 0 + 300; the height the tests expect is the row's own 60, even
// though the parent is 100 tall.
const juce::String wholeParent = "0, 0, left + parent.width, top + parent.height";

// Three small PNGs in memory, standing in for images compiled into the program.
struct EmbeddedItems
{
    EmbeddedItems()
    {
        // Pictures cached under addresses that blocks of earlier tests had
        // are let go, or these blocks could be shown one of them.
        juce::ImageCache::releaseUnusedImages();
        // Same order as names, so index 0 is red, 1 is green and 2 is blue.
        const juce::Colour colours[] = {juce::Colours::red, juce::Colours::green, juce::Colours::blue};
        for (int i = 0; i < 3; ++i)
        {
            juce::Image image(juce::Image::ARGB, 8, 8, false);
            // The image is created without clearing, so its pixels are undefined until this fill.
            image.clear(image.getBounds(), colours[i]);
            juce::MemoryOutputStream out(blocks[i], false);
            juce::PNGImageFormat().writeImageToStream(image, out);
            // The stream may reserve more than it has written, and flushing trims the block to the
            // real length. It has to come before getData and getSize, as trimming can also move
            // the memory.
            out.flush();
            data[i] = blocks[i].getData();
            sizes[i] = int(blocks[i].getSize());
        }
    }
    // The blocks own the bytes that data points into, so a copy of this struct would still point
    // into the original's blocks.
    juce::MemoryBlock blocks[3];
    const void* data[3] = {};
    int sizes[3] = {};
    const char* names[3] = {"red", "green", "blue"};
};

// Kept for the whole run, like data compiled into the program: the framework's
// image cache knows in-memory images by their address, so blocks freed and
// reallocated between tests could come back as another test's picture.
const EmbeddedItems& embeddedItems()
{
    static const EmbeddedItems items;
    return items;
}

TEST(SxLabelImageList, embeddedItemsCaptionAndPlacement)
{
    const EmbeddedItems& items = embeddedItems();
    juce::Component parent;
    parent.setSize(300, 100);
    SxLabelImageList row("paperTexture", "Paper", 3, items.data, items.names, items.sizes, "Papers", false, false,
                         wholeParent, false, false);
    // The position string refers to the parent's size, so bounds are checked only once the row has
    // a parent.
    parent.addAndMakeVisible(row);

    EXPECT_EQ(row.getName(), "") << "the row stays unnamed";
    EXPECT_EQ(row.getBounds(), juce::Rectangle<int>(0, 0, 300, 60));
    GenericImageList* list = row.getList();
    EXPECT_EQ(list->getName(), "paperTexture");
    // Right-aligned with a gap of 5: 300 - 5 - 50 = 245. With top 10 and height 50, the list ends
    // at the row's bottom edge of 60.
    EXPECT_EQ(list->getBounds(), juce::Rectangle<int>(245, 10, 50, 50));
    EXPECT_EQ(list->itemNames, juce::StringArray({"red", "green", "blue"}));
    EXPECT_EQ(list->itemCount, 3);
    EXPECT_EQ(list->title, "Papers");
    EXPECT_FALSE(list->numberBadge);
    EXPECT_FALSE(list->selectionFrameShown);
    // Index 2 must decode to the third picture, which shows that data, names and sizes stay in
    // step.
    EXPECT_EQ(list->getItemImage(2).getPixelAt(4, 4), juce::Colours::blue);
    EXPECT_EQ(row.getCaption()->getName(), "SxLabelSliderLabel");
    EXPECT_EQ(row.getCaption()->getBounds(), juce::Rectangle<int>(80, 25, 150, 23));
    // Both start as true, so the false seen below must have been written by the call.
    bool clicks = true, childClicks = true;
    row.getCaption()->getInterceptsMouseClicks(clicks, childClicks);
    EXPECT_FALSE(clicks);

    row.selectImageAtIndex(2);
    EXPECT_EQ(list->getSelectedIndex(), 2);
    // Folder and extension are ignored when matching, leaving green, which is index 1.
    row.selectImageByName("/some/folder/green.jpg");
    EXPECT_EQ(list->getSelectedIndex(), 1);

    // With a count of zero the null arrays are acceptable, and the list ends up without
    // thumbnails.
    SxLabelImageList empty("e", "Empty", 0, nullptr, nullptr, nullptr, "None", false, false, wholeParent, true, true);
    EXPECT_EQ(empty.getList()->itemCount, 0);
    EXPECT_TRUE(empty.getList()->getThumbnails().empty());
    parent.removeAllChildren();
}

TEST(SxLabelDualImageList, firstListFollowsTheFirstCaptionsText)
{
    const EmbeddedItems& items = embeddedItems();
    // Two captions of different length show that the list's position is worked out from the text
    // and is not a constant.
    for (const char* caption : {"Ab", "A much longer first caption"})
    {
        juce::Component parent;
        parent.setSize(400, 100);
        SxLabelDualImageList row("first", caption, 3, items.data, items.names, items.sizes, "First list", "Second", 2,
                                 items.data, items.names, items.sizes, "Second list", false, false, wholeParent);
        parent.addAndMakeVisible(row);
        // The width depends on the font, so it is measured rather than written down. A text 30
        // wide would put the list at 50.
        const int width = row.getFirstCaption()->getTextWidth();
        EXPECT_GT(width, 5);
        EXPECT_EQ(row.getFirstList()->getBounds(), juce::Rectangle<int>(width + 20, 10, 50, 50)) << caption;
        EXPECT_EQ(row.getFirstCaption()->getBounds(), juce::Rectangle<int>(2, 25, 190, 23));
        EXPECT_EQ(row.getSecondCaption()->getBounds(), juce::Rectangle<int>(270, 25, 68, 23));
        EXPECT_EQ(row.getSecondList()->getBounds(), juce::Rectangle<int>(349, 10, 50, 50));
        EXPECT_EQ(row.getFirstList()->getName(), "first");
        EXPECT_EQ(row.getSecondList()->getName(), "First list") << "named with the first list's title";
        // The second list was given a count of 2, so it takes red and green and leaves out blue.
        EXPECT_EQ(row.getSecondList()->itemCount, 2);
        row.selectSecondImageByName("green");
        EXPECT_EQ(row.getSecondList()->getSelectedIndex(), 1);
        EXPECT_EQ(row.getFirstList()->getSelectedIndex(), 0);
        parent.removeAllChildren();
    }
}

TEST(SxLabelImageListWithColorPickerInImageList, showsAlphaOnTheColourRowsChip)
{
    const EmbeddedItems& items = embeddedItems();
    // Passed to the row by address, so it is declared first and outlives the row.
    SxArgbColor colour(255, 10, 20, 30);
    SxLabelImageListWithColorPickerInImageList row("ignored", "Paint", "Colour", &colour, 3, items.data, items.names,
                                                   items.sizes, "Paints", false, false, wholeParent);
    SxColorPickerImageList* list = row.getList();
    EXPECT_EQ(list->title, "Paints");
    EXPECT_TRUE(list->numberBadge);
    EXPECT_TRUE(list->selectionFrameShown);
    // Fatal, because the following lines dereference the colour row.
    ASSERT_NE(list->getColourRow(), nullptr);
    EXPECT_FALSE(list->getColourRow()->getPicker()->getShowAlpha());
    row.setColorRowShowAlpha(true);
    EXPECT_TRUE(list->getColourRow()->getPicker()->getShowAlpha());
    list->clearList();
    row.setColorRowShowAlpha(false); // no colour row now: nothing to change
    row.selectImageAtIndex(1);
    EXPECT_EQ(list->getSelectedIndex(), 1);
}

class PackRows : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running. Two images are the minimum
        // because the test selects names[1].
        ASSERT_TRUE(getContentPackImageCount(pack) >= 2)
            << "no content pack beside the test executable (the build makes it)";
        names = getContentPackImageNames(pack, false);
    }
    const juce::String pack = "Thumbnail_Artistic_Overlay";
    juce::StringArray names;
};

TEST_F(PackRows, contentPackFormsTakeThePacksItems)
{
    SxArgbColor colour(255, 1, 2, 3);
    SxLabelImageList single("finish", "Finish", pack, "Finishes", false, false, wholeParent, true, true);
    EXPECT_EQ(single.getList()->itemCount, names.size());
    SxMobileLabelDualImageListColorPicker dual("a", "First", pack, "A", "Second", pack, "B", "Colour", &colour, false,
                                               false, wholeParent);
    // The second list and the colour list are one object, so selecting by name in the second is
    // visible through getColourList.
    EXPECT_EQ(dual.getSecondList(), dual.getColourList());
    EXPECT_EQ(dual.getColourList()->itemCount, names.size());
    dual.update(); // no colour row yet: nothing to refresh
    dual.selectSecondImageByName(names[1]);
    EXPECT_EQ(dual.getColourList()->getSelectedIndex(), 1);

    juce::Component parent;
    parent.setSize(400, 100);
    parent.addAndMakeVisible(dual);
    // The same right alignment in a wider parent: 400 - 5 - 50 = 345.
    EXPECT_EQ(dual.getColourList()->getBounds(), juce::Rectangle<int>(345, 10, 50, 50));
    parent.removeAllChildren();
}
} // namespace
