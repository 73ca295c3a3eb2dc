/*
 * Draws the combo box, its pop-up menu and bubbles in flat dark colours. The framework calls these
 * methods while it lays out and paints; sizes are asked for first through
 * getIdealPopupMenuItemSize, and drawPopupMenuItem then fits its content into the row it is given.
 * Both hold the font to the row height divided by 1.3. In font-list mode the item's text also
 * selects its font from a list of installed fonts that is read on first use.
 */
#include "widgets/core/SxComboBoxLookAndFeel.h"
#include "platform/SystemBell.h"
#include "widgets/core/KeptUntilShutdown.h"

#include <algorithm>

namespace
{
// The installed fonts, listed once while the framework runs.
const juce::Array<juce::Font>& installedFonts()
{
    // Listing fonts is slow, so it waits for the first font-list item to be drawn. Fonts installed
    // later do not appear while the list is kept.
    static KeptUntilShutdown<juce::Array<juce::Font>> fonts;
    if (fonts.get() == nullptr)
        juce::Font::findFonts(fonts.make());
    return *fonts.get();
}

// The name must match exactly; without a match the item is drawn in the framework's default font.
juce::Font installedFontNamed(const juce::String& name)
{
    for (const auto& font : installedFonts())
        if (font.getTypefaceName() == name)
            return font;
    return juce::Font();
}
} // namespace

void SxComboBoxLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble,
                                       const juce::Point<float>& tip, const juce::Rectangle<float>& body)
{
    juce::Path p;
    // The outer area is stretched to take in the tip, so the arrow has room to reach it. Its base
    // is held to a fifth of the body: for 100 x 40 it is min(15, 20, 8) = 8.
    p.addBubble(body.reduced(0.5f), body.getUnion(juce::Rectangle<float>(tip.x, tip.y, 1.0f, 1.0f)), tip, 5.0f,
                std::min({15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f}));
    g.setColour(bubble.findColour(juce::BubbleComponent::backgroundColourId));
    g.fillPath(p);
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.strokePath(p, juce::PathStrokeType(2.0f));
}

void SxComboBoxLookAndFeel::drawComboBox(juce::Graphics& g, int, int, bool, int bx, int by, int bw, int bh,
                                         juce::ComboBox& box)
{
    g.fillAll(box.findColour(juce::ComboBox::backgroundColourId));
    if (!box.isEnabled())
        return;
    const float x = float(bx), y = float(by), w = float(bw), h = float(bh);
    juce::Path arrows;
    // Two triangles point away from each other with a tenth of the height between them. In a 20 x
    // 20 button area the upper spans y 5 to 9 and the lower 11 to 15, both from x 6 to 14.
    arrows.addTriangle(x + w * 0.5f, y + h * 0.25f, x + w * 0.7f, y + h * 0.45f, x + w * 0.3f, y + h * 0.45f);
    arrows.addTriangle(x + w * 0.5f, y + h * 0.75f, x + w * 0.7f, y + h * 0.55f, x + w * 0.3f, y + h * 0.55f);
    g.setColour(box.findColour(juce::ComboBox::arrowColourId));
    g.fillPath(arrows);
}

juce::Font SxComboBoxLookAndFeel::getComboBoxFont(juce::ComboBox&)
{
    return juce::Font(13.0f, juce::Font::plain);
}

juce::Label* SxComboBoxLookAndFeel::createComboBoxTextBox(juce::ComboBox&)
{
    // The combo box takes ownership of the label returned here.
    return new juce::Label(juce::String(), juce::String());
}

juce::Colour SxComboBoxLookAndFeel::getComboBoxTextColour(juce::ComboBox& box)
{
    return box.findColour(juce::ComboBox::textColourId);
}

void SxComboBoxLookAndFeel::positionComboBoxText(juce::ComboBox& box, juce::Label& label)
{
    // Leaves the right end free for the arrows: a 100 x 20 box gets a label 83 wide and 18 high.
    // The font is set as well, so a new layout replaces the one that SxComboBox::setSelectedId
    // chose.
    label.setBounds(1, 1, box.getWidth() - box.getHeight() + 3, box.getHeight() - 2);
    label.setFont(getComboBoxFont(box));
}

void SxComboBoxLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.fillAll(findColour(juce::PopupMenu::backgroundColourId));
}

juce::Font SxComboBoxLookAndFeel::getPopupMenuFont()
{
    return juce::Font(13.0f, juce::Font::plain);
}

void SxComboBoxLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                              bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                              const juce::String& text, const juce::String&,
                                              const juce::Drawable* icon, const juce::Colour* textColourToUse)
{
    if (isSeparator)
    {
        auto r = area.reduced(5, 0);
        // Each removeFromTop shortens r, so the two lines land under one another: in a row 10 high
        // the dark one is at y = 4 and the light one at y = 5.
        r.removeFromTop(r.getHeight() / 2 - 1);
        g.setColour(juce::Colour(0x33000000));
        g.fillRect(r.removeFromTop(1));
        g.setColour(juce::Colour(0x66ffffff));
        g.fillRect(r.removeFromTop(1));
        return;
    }

    juce::Colour textColour = textColourToUse != nullptr ? *textColourToUse
                                                         : findColour(juce::PopupMenu::textColourId);
    auto r = area.reduced(1);
    if (isHighlighted)
    {
        g.setColour(findColour(juce::PopupMenu::highlightedBackgroundColourId));
        g.fillRect(r);
        // Highlighting overrides even a colour passed in for the item. The dimming for inactive
        // items comes afterwards and so acts on either colour.
        textColour = findColour(juce::PopupMenu::highlightedTextColourId);
    }
    if (!isActive)
        textColour = textColour.withMultipliedAlpha(0.3f);
    g.setColour(textColour);

    juce::Font font = fontListMode ? installedFontNamed(text) : getPopupMenuFont();
    // A row 22 high leaves 20 after the margin, so fonts above about 15.4 are reduced. This
    // matters in font-list mode, where the font does not come from getPopupMenuFont.
    const float maxHeight = float(r.getHeight()) / 1.3f;
    if (font.getHeight() > maxHeight)
        font.setHeight(maxHeight);
    g.setFont(font);

    // The column is cut off even without an icon or tick, which keeps all texts aligned. At a
    // height of 20 it is 25 wide, and an icon takes precedence over a tick.
    auto iconArea = r.removeFromLeft(r.getHeight() * 5 / 4).reduced(3).toFloat();
    if (icon != nullptr)
        icon->drawWithin(g, iconArea, juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize,
                         1.0f);
    else if (isTicked)
    {
        const auto tick = getTickShape(1.0f);
        g.fillPath(tick, tick.getTransformToScaleToFit(iconArea, true));
    }

    if (hasSubMenu)
    {
        const float a = 0.6f * getPopupMenuFont().getAscent();
        // Taking the arrow's strip out of r also ends the text before it.
        const float x = float(r.removeFromRight(int(a)).getX());
        const float middle = float(r.getCentreY());
        juce::Path arrow;
        arrow.addTriangle(x, middle - a / 2, x, middle + a / 2, x + 0.6f * a, middle);
        g.fillPath(arrow);
    }

    r.removeFromRight(3);
    g.drawFittedText(text, r, juce::Justification::centredLeft, 1, 0.7f);
}

void SxComboBoxLookAndFeel::drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    const float h = float(height), hw = float(width) / 2.0f;
    // The flat side is at y1 and the point at y2: for a height of 20, an up arrow has its base at
    // 12 and its point at 6.
    const float y1 = isScrollUpArrow ? h * 0.6f : h * 0.3f;
    const float y2 = isScrollUpArrow ? h * 0.3f : h * 0.6f;
    juce::Path p;
    p.addTriangle(hw - h * 0.3f, y1, hw + h * 0.3f, y1, hw, y2);
    g.setColour(juce::Colour(0, 255, 255));
    g.fillPath(p);
}

void SxComboBoxLookAndFeel::getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator,
                                                      int standardMenuItemHeight, int& idealWidth, int& idealHeight)
{
    if (isSeparator)
    {
        idealWidth = 50;
        idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight / 2 : 10;
        return;
    }
    juce::Font font = getPopupMenuFont();
    if (standardMenuItemHeight > 0 && font.getHeight() > float(standardMenuItemHeight) / 1.3f)
        font.setHeight(float(standardMenuItemHeight) / 1.3f);
    // Without a standard height, the 13 high font gives 16.9, rounded to 17, and 34 pixels are
    // added to the text width. That covers the icon column of 5/4 of the height. The width is
    // measured in the menu font in font-list mode too; drawFittedText squeezes a wider text.
    idealHeight = standardMenuItemHeight > 0 ? standardMenuItemHeight : juce::roundToInt(font.getHeight() * 1.3f);
    idealWidth = font.getStringWidth(text) + idealHeight * 2;
}

// The desktop's bell: the framework's alert sound writes a BEL to standard output.
void SxComboBoxLookAndFeel::playAlertSound()
{
    ringSystemBell();
}
