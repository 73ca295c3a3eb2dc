/*
 * Paints and places tooltips, gates the alert beep and ties alert boxes to a window. One text
 * layout serves both measuring and painting, so a tip's window fits the lines drawn in it. The
 * beep asks the main component each time, and a counter shared by the whole process records those
 * that passed.
 */
#include "app/SxMainLookAndFeel.h"

#include "app/GenericAppComponent.h"
#include "platform/SystemBell.h"
#include "widgets/core/WindowOwner.h"

#include <atomic>

namespace
{
std::atomic<int> alertSounds{0};

juce::TextLayout layoutTip(const juce::String& text, juce::Colour colour)
{
    juce::AttributedString s;
    s.setJustification(juce::Justification::left);
    s.append(text, juce::Font(13.0f, juce::Font::bold), colour);
    juce::TextLayout layout;
    // Lines wrap at 300 pixels at most, with their lengths evened out, so a change here alters
    // both the window size and the painting.
    layout.createLayoutWithBalancedLineLengths(s, 300.0f);
    return layout;
}
} // namespace

void SxMainLookAndFeel::playAlertSound()
{
    GenericAppComponent* main = getMainComponent();
    // Without a main component there is nobody to allow the beep, so it stays silent and
    // uncounted.
    if (main == nullptr || !main->alertSoundEnabled)
        return;
    ++alertSounds;
    // Not the framework's sound: on Linux that is a BEL on standard output.
    ringSystemBell();
}

int SxMainLookAndFeel::getAlertSoundCount()
{
    return alertSounds.load();
}

juce::Point<int> SxMainLookAndFeel::getTooltipSize(const juce::String& tipText)
{
    const juce::TextLayout layout = layoutTip(tipText, juce::Colours::white);
    return {int(layout.getWidth() + 8.0f), int(layout.getHeight() + 8.0f)};
}

juce::Rectangle<int> SxMainLookAndFeel::getTooltipBounds(const juce::String& tipText, juce::Point<int> screenPos,
                                                         juce::Rectangle<int> parentArea)
{
    const juce::Point<int> size = getTooltipSize(tipText);
    const int w = size.x;
    const int h = size.y;
    // The tip opens towards the middle of the area. With an area 1000 wide from 0, a pointer at x
    // 600 and a tip 100 wide, the left edge is 600 - 112 = 488, leaving 12 pixels before the
    // pointer. At exactly the centre it goes right and below.
    return juce::Rectangle<int>(screenPos.x > parentArea.getCentreX() ? screenPos.x - (w + 12) : screenPos.x + 24,
                                screenPos.y > parentArea.getCentreY() ? screenPos.y - (h + 6) : screenPos.y + 6, w, h)
        .constrainedWithin(parentArea);
}

void SxMainLookAndFeel::drawTooltip(juce::Graphics& g, const juce::String& text, int width, int height)
{
    g.setOpacity(1.0f);
    g.fillAll(juce::Colour(0xff424242));
    g.setColour(juce::Colours::white);
    g.drawRect(0, 0, width, height, 1);
    layoutTip(text, juce::Colours::white).draw(g, juce::Rectangle<float>(4.0f, 3.0f, float(width), float(height)));
}

juce::AlertWindow* SxMainLookAndFeel::createAlertWindow(const juce::String& title, const juce::String& message,
                                                        const juce::String& button1, const juce::String& button2,
                                                        const juce::String& button3, juce::MessageBoxIconType iconType,
                                                        int numButtons, juce::Component* associatedComponent)
{
    juce::AlertWindow* box = juce::LookAndFeel_V2::createAlertWindow(title, message, button1, button2, button3,
                                                                     iconType, numButtons, associatedComponent);
    if (box != nullptr)
        tieToOwnerWindow(*box);
    return box;
}
