/*
 * Implements a page that forwards its items to its layout controller and looks after its own tab
 * button. The button is owned here until releaseTabButton hands it over; a weak pointer still
 * reaches it afterwards, so setName can keep its title current. Items are also recorded for
 * updates before they are passed on.
 */
#include "widgets/core/SxMainTabComponent.h"

#include "widgets/core/SxImages.h"
#include "widgets/core/SxLayoutController.h"
#include "widgets/core/SxTabSegmentController.h"

SxMainTabComponent::SxMainTabComponent(bool isFullWidth, bool scrollable) : SxLayoutComponent(isFullWidth, scrollable)
{
    fullWidth = false;
    const juce::Image home = loadInterfaceImage("icon_tab_home");
    const juce::Image homeDown = loadInterfaceImage("icon_tab_home_down");
    installTabButton(home, 1.0f, homeDown, homeDown);
}

SxMainTabComponent::~SxMainTabComponent()
{
    deleteAllChildren();
}

// Replacing the owned button deletes the previous one if it was never handed over. The new one
// takes half the size of the normal picture and the page's present title.
void SxMainTabComponent::installTabButton(const juce::Image& normal, float normalOpacity, const juce::Image& down,
                                          const juce::Image& selected)
{
    // A button already handed to a strip belongs to it and is left alone.
    ownedTabButton = std::make_unique<SxTabSegmentButton>();
    tabButton = ownedTabButton.get();
    tabButton->setSize(normal.getWidth() / 2, normal.getHeight() / 2);
    tabButton->setName("SxHomeTabButton");
    tabButton->setImages(false, true, true, normal, normalOpacity, {}, normal, 1.0f, {}, down, 1.0f, {});
    tabButton->normalImage = normal;
    tabButton->downImage = down;
    tabButton->selectedImage = selected;
    tabButton->title = title;
}

SxTabSegmentButton* SxMainTabComponent::getTabButton() const
{
    return tabButton.getComponent();
}

SxTabSegmentButton* SxMainTabComponent::releaseTabButton()
{
    // Only ownership moves: getTabButton keeps working until the button's new owner deletes it.
    return ownedTabButton.release();
}

void SxMainTabComponent::setName(const juce::String& newName)
{
    SxLayoutComponent::setName(newName);
    title = newName;
    if (tabButton != nullptr)
        tabButton->title = newName;
}

void SxMainTabComponent::rebuildScroller(int spacing, int topMargin)
{
    forgetAllForUpdates();
    SxLayoutComponent::rebuildScroller(spacing, topMargin);
}

void SxMainTabComponent::setHomeButtonImages(const juce::Image& normal, const juce::Image& down,
                                             const juce::Image& selected)
{
    installTabButton(normal, 0.9f, down, selected);
    // The new button has already copied the old title. Call setName before the page is added,
    // because addPage passes the emptied title on to the button.
    title = {};
}

void SxMainTabComponent::appendItem(juce::Component* item)
{
    recordForUpdates(item);
    getController()->appendItem(item);
}

void SxMainTabComponent::addItemTriple(juce::Component* first, juce::Component* second, juce::Component* third,
                                       bool keepOwnBounds)
{
    // The controller wraps the three in one row, so they are recorded singly here.
    for (juce::Component* item : {first, second, third})
        recordForUpdates(item);
    getController()->addItemTriple(first, second, third, keepOwnBounds);
}

SxSlider* SxMainTabComponent::findSliderByName(const juce::String& name) const
{
    return getController()->findSliderByName(name);
}

void SxMainTabComponent::notifyTabShown()
{
    if (callback != nullptr)
        callback->mainTabShown(this);
}
