/*
 * Carries widget requests to the main component, looked up on each call. Only the modal pair has a
 * WidgetHost fallback for when there is none; the other commands are then dropped and the queries
 * give false or null.
 */
#include "app/MainComponentWidgetHost.h"

#include "app/GenericAppComponent.h"
#include "app/GenericAppDocument.h"

juce::Component* MainComponentWidgetHost::getMainComponent()
{
    // The leading :: picks the free function; without it this member would call itself without
    // end.
    return ::getMainComponent();
}

// Modal components work without a main component too: the base class then takes over, here and in
// exitModalComponent().
void MainComponentWidgetHost::enterModalComponent(juce::Component* component, bool beep)
{
    if (GenericAppComponent* main = ::getMainComponent())
        main->enterModalComponent(component, beep);
    else
        WidgetHost::enterModalComponent(component, beep);
}

void MainComponentWidgetHost::exitModalComponent(juce::Component* component)
{
    if (GenericAppComponent* main = ::getMainComponent())
        main->exitModalComponent(component);
    else
        WidgetHost::exitModalComponent(component);
}

void MainComponentWidgetHost::controlChanged(juce::Component* source)
{
    if (GenericAppComponent* main = ::getMainComponent())
        main->controlChanged(source);
}

bool MainComponentWidgetHost::isQuitRequested() const
{
    GenericAppComponent* main = ::getMainComponent();
    return main != nullptr && main->quitRequested;
}

juce::PropertiesFile* MainComponentWidgetHost::getSettings()
{
    GenericAppComponent* main = ::getMainComponent();
    return main != nullptr ? main->getSettings() : nullptr;
}

void MainComponentWidgetHost::restoreDefaultPresets()
{
    if (GenericAppComponent* main = ::getMainComponent())
        main->restoreDefaultPresets();
}

void MainComponentWidgetHost::showToolTipsIfEnabled()
{
    if (GenericAppComponent* main = ::getMainComponent())
        main->showToolTipsIfEnabled();
}

void MainComponentWidgetHost::hideToolTips()
{
    if (GenericAppComponent* main = ::getMainComponent())
        main->hideToolTips();
}

void MainComponentWidgetHost::setUsesImageLocation(bool useImageLocation)
{
    // Only sets the main component's field; a value given while there is none is not remembered
    // for later.
    if (GenericAppComponent* main = ::getMainComponent())
        main->usesImageLocation = useImageLocation;
}

void MainComponentWidgetHost::focusImageView()
{
    GenericAppComponent* main = ::getMainComponent();
    // JUCE expects a component to be on screen when it takes the keyboard focus, so a view that is
    // hidden, or inside a hidden parent, is left alone.
    if (main != nullptr && main->imageView != nullptr && main->imageView->isShowing())
        main->imageView->grabKeyboardFocus();
}
