/*
 * Declares the hooks through which JUCE draws a combo box and its pop-up menu. The box asks for
 * its label, positions it and paints itself; an opening menu measures its items before painting
 * them, so the measuring and drawing methods need to agree on font and margins.
 */
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The dark look of SxComboBox and its pop-up menu. In font-list mode each
// menu item is drawn in the installed font its text names.
class SxComboBoxLookAndFeel : public juce::LookAndFeel_V2
{
public:
    SxComboBoxLookAndFeel() = default;

    // A plain flag: changing it triggers no repaint or new layout, so set it before the menu
    // opens.
    bool fontListMode = false;

    void drawBubble(juce::Graphics& g, juce::BubbleComponent& bubble, const juce::Point<float>& tip,
                    const juce::Rectangle<float>& body) override;

    void drawComboBox(juce::Graphics& g, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                      int buttonW, int buttonH, juce::ComboBox& box) override;
    juce::Font getComboBoxFont(juce::ComboBox& box) override;
    // The combo box takes ownership of the returned label, so it must be a new, non-null one.
    juce::Label* createComboBoxTextBox(juce::ComboBox& box) override;
    virtual juce::Colour getComboBoxTextColour(juce::ComboBox& box);
    void positionComboBoxText(juce::ComboBox& box, juce::Label& label) override;

    void drawPopupMenuBackground(juce::Graphics& g, int width, int height) override;
    void drawPopupMenuItem(juce::Graphics& g, const juce::Rectangle<int>& area, bool isSeparator, bool isActive,
                           bool isHighlighted, bool isTicked, bool hasSubMenu, const juce::String& text,
                           const juce::String& shortcutKeyText, const juce::Drawable* icon,
                           const juce::Colour* textColour) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrow(juce::Graphics& g, int width, int height, bool isScrollUpArrow) override;
    // The two references carry the result back.
    void getIdealPopupMenuItemSize(const juce::String& text, bool isSeparator, int standardMenuItemHeight,
                                   int& idealWidth, int& idealHeight) override;
    void playAlertSound() override;
};
