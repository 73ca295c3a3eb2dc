/*
 * Keeps a quiet flag that goes up when a menu closes and down on a real pointer move, an exit from
 * the bar or a press.
 */
#include "app/MainMenuBar.h"

MainMenuBar::MainMenuBar(juce::MenuBarModel* model) : juce::MenuBarComponent(model)
{
}

void MainMenuBar::handleCommandMessage(int commandId)
{
    // The framework sends itself this message when one of its menus closed.
    juce::MenuBarComponent::handleCommandMessage(commandId);
    // Kept in the bar's own coordinates, which mouseMove() converts its events to before
    // comparing.
    quietSince = getMouseXYRelative();
    setHoverQuiet(true);
}

void MainMenuBar::mouseMove(const juce::MouseEvent& e)
{
    // A move event at the same spot is no movement and leaves the bar quiet.
    if (e.getEventRelativeTo(this).getPosition() != quietSince)
        setHoverQuiet(false);
    juce::MenuBarComponent::mouseMove(e);
}

void MainMenuBar::mouseExit(const juce::MouseEvent& e)
{
    if (e.eventComponent == this)
        setHoverQuiet(false);
    juce::MenuBarComponent::mouseExit(e);
}

void MainMenuBar::mouseDown(const juce::MouseEvent& e)
{
    setHoverQuiet(false);
    juce::MenuBarComponent::mouseDown(e);
}

void MainMenuBar::setHoverQuiet(bool quiet)
{
    // Moves arrive constantly; only a change is worth a repaint.
    if (hoverQuiet == quiet)
        return;
    hoverQuiet = quiet;
    repaint();
}
