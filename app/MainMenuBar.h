#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The main window's menu bar. A closed menu's title goes back to plain: the
// framework marks the title under the pointer as hovered again the moment its
// menu closes, and the pointer is still on the title that was clicked, so
// after Escape the title looked exactly as with its menu open. The hover
// shows again once the pointer moves.
class MainMenuBar : public juce::MenuBarComponent
{
public:
    explicit MainMenuBar(juce::MenuBarModel* model);

    // True from a menu's closing until the pointer moves: the look draws no
    // hover then.
    bool isHoverQuiet() const { return hoverQuiet; }

    void handleCommandMessage(int commandId) override;
    void mouseMove(const juce::MouseEvent& e) override;
    void mouseExit(const juce::MouseEvent& e) override;
    void mouseDown(const juce::MouseEvent& e) override;

private:
    void setHoverQuiet(bool quiet);

    bool hoverQuiet = false;
    juce::Point<int> quietSince; // the pointer where the menu closed
};
