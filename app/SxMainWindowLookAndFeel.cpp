/*
 * Paints the menu bar, its menus and call-out bubbles in fixed dark greys. The constructor stores
 * the menu colours in the look's colour table, which the inherited item drawing reads, while the
 * backgrounds are filled straight from the constants. An open title and the menu under it share
 * one grey, so they read as one piece.
 */
#include "app/SxMainWindowLookAndFeel.h"

#include "app/MainMenuBar.h"
#include "platform/SystemBell.h"

namespace
{
const juce::Colour menuBackground(0xff404040);
const juce::Colour menuBarBackground(0xff282828);
const juce::Colour highlightedItem(0xff5e5e5e);
const juce::Colour bubbleFill(juce::Colour::greyLevel(0.23f));
} // namespace

SxMainWindowLookAndFeel::SxMainWindowLookAndFeel()
{
    // The version-2 item drawing reads these: highlighted items on #5E5E5E,
    // every item's text whitesmoke.
    setColour(juce::PopupMenu::backgroundColourId, menuBackground);
    setColour(juce::PopupMenu::textColourId, juce::Colours::whitesmoke);
    setColour(juce::PopupMenu::highlightedBackgroundColourId, highlightedItem);
    setColour(juce::PopupMenu::highlightedTextColourId, juce::Colours::whitesmoke);
}

void SxMainWindowLookAndFeel::drawBubble(juce::Graphics& g, juce::BubbleComponent&, const juce::Point<float>& tip,
                                         const juce::Rectangle<float>& body)
{
    juce::Path p;
    // The allowed area is widened to take in the tip, since the arrow has to reach outside the
    // body. The arrow's base is at most 15 pixels and a fifth of either side: a body of 200 by 40
    // gives min(15, 40, 8) = 8.
    p.addBubble(body.reduced(0.5f), body.getUnion(juce::Rectangle<float>(tip.x, tip.y, 1.0f, 1.0f)), tip, 5.0f,
                juce::jmin(15.0f, body.getWidth() * 0.2f, body.getHeight() * 0.2f));
    g.setColour(bubbleFill);
    g.fillPath(p);
    g.setColour(juce::Colours::white.withAlpha(0.8f));
    g.strokePath(p, juce::PathStrokeType(2.0f));
}

void SxMainWindowLookAndFeel::drawPopupMenuBackground(juce::Graphics& g, int, int)
{
    g.setOpacity(1.0f);
    g.fillAll(menuBackground);
}

void SxMainWindowLookAndFeel::drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator,
                                                bool isActive, bool isHighlighted, bool isTicked, bool hasSubMenu,
                                                const juce::String& text, const juce::String& shortcutKeyText,
                                                const juce::Drawable* icon, const juce::Colour*)
{
    const juce::Colour textColour = juce::Colours::whitesmoke;
    // The caller's own text colour for an item is ignored; whitesmoke goes in its place.
    LookAndFeel_V2::drawPopupMenuItem(g, area, isSeparator, isActive, isHighlighted, isTicked, hasSubMenu, text,
                                      shortcutKeyText, icon, &textColour);
}

void SxMainWindowLookAndFeel::drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow)
{
    LookAndFeel_V2::drawPopupMenuUpDownArrow(g, width, height, isScrollUpArrow);
}

void SxMainWindowLookAndFeel::drawMenuBarBackground(juce::Graphics& g, int, int, bool, juce::MenuBarComponent&)
{
    g.setOpacity(1.0f);
    g.fillAll(menuBarBackground);
}

void SxMainWindowLookAndFeel::drawMenuBarItem(juce::Graphics& g, int width, int height, int itemIndex,
                                              const juce::String& itemText, bool isMouseOverItem, bool isMenuOpen, bool,
                                              juce::MenuBarComponent& menuBar)
{
    if (!menuBar.isEnabled())
    {
        // A disabled bar gets half-transparent titles and no highlight, even under the mouse.
        g.setColour(menuBar.findColour(juce::PopupMenu::textColourId).withMultipliedAlpha(0.5f));
    }
    else
    {
        const auto* bar = dynamic_cast<const MainMenuBar*>(&menuBar);
        // A main menu bar can mute its hover highlight; another kind of bar fails the cast and
        // highlights as usual. An open menu's title is filled in either case.
        const bool hovered = isMouseOverItem && (bar == nullptr || !bar->isHoverQuiet());
        if (isMenuOpen || hovered)
            g.fillAll(menuBackground);
        g.setColour(juce::Colours::whitesmoke);
    }
    g.setFont(getMenuBarFont(menuBar, itemIndex, itemText));
    // A long title stays on one line and may be squeezed to 70 percent of its width before it is
    // shortened.
    g.drawFittedText(itemText, 0, 0, width, height, juce::Justification::centred, 1, 0.7f);
}

// The desktop's bell: the framework's alert sound writes a BEL to standard output.
void SxMainWindowLookAndFeel::playAlertSound()
{
    ringSystemBell();
}
