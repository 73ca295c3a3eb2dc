/*
 * Shows a picture at half size over a darkened main component until the user clicks. A setting for
 * each key records the showing, so later calls do nothing unless forced. The overlay deletes
 * itself on the click, so the pointer from showIfDue() must not be kept beyond that.
 */
#include "addons/wizard/SxWizardController.h"

#include "widgets/core/WidgetHost.h"

SxWizardController::SxWizardController() : SxComponent(juce::String())
{
}

SxWizardController* SxWizardController::showIfDue(const juce::Image& picture, const juce::String& key, bool force)
{
    WidgetHost& host = WidgetHost::current();
    juce::PropertiesFile* settings = host.getSettings();
    juce::Component* main = host.getMainComponent();
    // A key that was never stored counts as due, and so does every call without settings.
    const bool due = settings == nullptr || settings->getBoolValue(settingKey(key), true);
    if ((!due && !force) || main == nullptr)
        return nullptr;

    auto* overlay = new SxWizardController();
    main->addAndMakeVisible(overlay);
    overlay->toFront(false);
    overlay->setBounds("0, 0, left + parent.width, top + parent.height");
    overlay->repaint();
    overlay->picture = picture;
    if (settings != nullptr)
    {
        // An empty value reads back as false: shown once, even if the program
        // is closed while the picture is up.
        settings->setValue(settingKey(key), juce::String());
    }
    host.enterModalComponent(overlay, false);
    return overlay;
}

juce::Rectangle<int> SxWizardController::pictureArea(juce::Rectangle<int> overlay, const juce::Image& picture)
{
    // A picture of 800 by 600 in an overlay of 1000 by 700 becomes 400 by 300 at (300, 200).
    const int w = picture.getWidth() / 2, h = picture.getHeight() / 2;
    return {overlay.getWidth() / 2 - w / 2, overlay.getHeight() / 2 - h / 2, w, h};
}

void SxWizardController::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour::fromRGBA(0, 0, 0, 195));
    if (!picture.isValid())
        return;
    const juce::Rectangle<int> area = pictureArea(getLocalBounds(), picture);
    g.setOpacity(1.0f);
    g.drawImage(picture, area.getX(), area.getY(), area.getWidth(), area.getHeight(), 0, 0, picture.getWidth(),
                picture.getHeight());
    g.setColour(juce::Colour(150, 150, 150));
    g.drawRoundedRectangle(area.toFloat(), 7.0f, 5.0f);
}

void SxWizardController::mouseDown(const juce::MouseEvent&)
{
    // The modal state ends while the object still exists; after the delete no member may be
    // touched.
    WidgetHost::current().exitModalComponent(this);
    delete this;
}
