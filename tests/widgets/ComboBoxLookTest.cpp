/*
 * Checks the combo box's label placement, dark painting, menu item sizes and change notices on
 * bare components, without a window. Sizes and colours are compared with fixed numbers, or with
 * numbers computed from the same font.
 */
#include "WindowTestSupport.h"

#include "widgets/core/SxComboBox.h"

#include <gtest/gtest.h>

namespace
{
// Searches the direct children, since the box's text lives in a child label; gives null when there
// is none.
juce::Label* shownLabel(juce::ComboBox& box)
{
    for (auto* child : box.getChildren())
        if (auto* label = dynamic_cast<juce::Label*>(child))
            return label;
    return nullptr;
}

TEST(SxComboBox, placesItsTextAndDrawsInTheDarkLook)
{
    SxComboBox box("box");
    box.setSize(100, 20);
    auto* label = shownLabel(box);
    ASSERT_NE(label, nullptr);
    // The label ends at 1 + 83 = 84, just short of the arrow's area, which starts at 85.
    EXPECT_EQ(label->getBounds(), juce::Rectangle<int>(1, 1, 83, 18));
    EXPECT_EQ(label->getFont().getHeight(), 13.0f);

    juce::Image image(juce::Image::ARGB, 100, 20, true);
    {
        juce::Graphics g(image);
        box.paintEntireComponent(g, false);
    }
    EXPECT_EQ(image.getPixelAt(2, 2), juce::Colour(65, 65, 65));
    // The up arrow of the two: its middle, in the arrow colour.
    const int arrowX = 85 + 15 / 2;
    EXPECT_EQ(image.getPixelAt(arrowX, 7), juce::Colour(180, 180, 180));
}

TEST(SxComboBoxLookAndFeel, idealItemSizes)
{
    SxComboBoxLookAndFeel look;
    struct Case
    {
        bool separator;
        int standard;
        int width, height;
    };
    const juce::Font font(13.0f, juce::Font::plain);
    const int textWidth = font.getStringWidth("Item");
    // A separator takes half the standard height, or 10 without one (24 gives 12). An item without
    // a standard height takes 13 * 1.3 = 16.9, rounded to 17, and twice that is added to its text
    // width.
    const Case cases[] = {
        {true, 0, 50, 10},
        {true, 24, 50, 12},
        {false, 20, textWidth + 40, 20},
        {false, 0, textWidth + 2 * juce::roundToInt(13.0f * 1.3f), juce::roundToInt(13.0f * 1.3f)},
    };
    for (const auto& c : cases)
    {
        int w = 0, h = 0;
        look.getIdealPopupMenuItemSize("Item", c.separator, c.standard, w, h);
        EXPECT_EQ(w, c.width) << c.separator << " " << c.standard;
        EXPECT_EQ(h, c.height) << c.separator << " " << c.standard;
    }
}

TEST(SxComboBox, reselectingTheShownItemAnnouncesNothing)
{
    struct Counter : juce::ComboBox::Listener
    {
        void comboBoxChanged(juce::ComboBox*) override { ++changes; }
        int changes = 0;
    } counter;
    // With the last argument true the label uses a 17 pixel font in the typeface named by the
    // chosen item.
    SxComboBox box("fonts", 0, true);
    box.setSize(200, 20);
    box.addItem("Sans", 1);
    box.addItem("Serif", 2);
    box.addListener(&counter);
    box.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(counter.changes, 1);
    EXPECT_EQ(shownLabel(box)->getText(), "Serif");
    EXPECT_EQ(shownLabel(box)->getFont().getHeight(), 17.0f);
    EXPECT_EQ(shownLabel(box)->getFont().getTypefaceName(), "Serif");
    box.setSelectedId(2, juce::sendNotificationSync);
    EXPECT_EQ(counter.changes, 1);
    // An unknown id clears the shown text, and that counts as a change.
    box.setSelectedId(99, juce::sendNotificationSync);
    EXPECT_EQ(counter.changes, 2);
    EXPECT_EQ(shownLabel(box)->getText(), "");
    box.removeListener(&counter);
}
} // namespace
