/*
 * Declares the painting hooks the framework calls for a main window's menus and bubbles. Each
 * override replaces or wraps its version-2 counterpart, and the look keeps no state beyond the
 * colours set at construction. Components using it must drop it before it is destroyed, because
 * the framework does not own a look.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark look of the main window: its menu bar, the menus opened from it
// and call-out bubbles. Everything else is the framework's version-2 look.
class SxMainWindowLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxMainWindowLookAndFeel();

    void drawBubble(juce::Graphics&, juce::BubbleComponent&, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;
    void drawPopupMenuBackground(juce::Graphics&, int width, int height) override;
    // The text colour argument has no effect: every item is drawn with the look's own.
    void drawPopupMenuItem(juce::Graphics&, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    void drawPopupMenuUpDownArrow(juce::Graphics&, int width, int height, bool isScrollUpArrow) override;
    void drawMenuBarBackground(juce::Graphics&, int width, int height, bool isMouseOverBar,
                               juce::MenuBarComponent&) override;
    void drawMenuBarItem(juce::Graphics&, int width, int height, int itemIndex, const juce::String& itemText,
                         bool isMouseOverItem, bool isMenuOpen, bool isMouseOverBar, juce::MenuBarComponent&) override;
    void playAlertSound() override;
};
