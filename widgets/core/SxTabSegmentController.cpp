/*
 * Runs a row of tab buttons that picks the page of its owner. Buttons are collected with
 * addTabButton, placed in one holder by layoutTabs, which also selects the first of them, and
 * deleted by clearTabs. A click floats the tab's title and goes on to selectTab, which swaps the
 * images of the old and new tab, tells the owner if asked to, and repaints. The highlight is drawn
 * from the position of selectedTab, so that pointer must be null or a live button.
 */
#include "widgets/core/SxTabSegmentController.h"

#include "widgets/core/SxMainTabController.h"
#include "widgets/core/SxTabTextAnimationComponent.h"

namespace
{
juce::Colour toColour(SxArgbColor c)
{
    return juce::Colour(c.red, c.green, c.blue, c.alpha);
}

constexpr int messageOffset = -5;
constexpr int messageFadeIn = 300;
} // namespace

SxTabSegmentButton::SxTabSegmentButton() : HalfSizeImageButton()
{
}

void SxTabSegmentButton::showUnselectedImages()
{
    setImages(false, true, true, normalImage, 1.0f, {}, normalImage, 1.0f, {}, downImage, 1.0f, {});
}

void SxTabSegmentButton::showSelectedImages()
{
    setImages(false, true, true, selectedImage, 1.0f, {}, selectedImage, 1.0f, {}, selectedImage, 1.0f, {});
}

SxTabSegmentController::SxTabSegmentController() : SxComponent()
{
}

SxTabSegmentController::~SxTabSegmentController()
{
    // Buttons not laid out yet have no parent, so only the array reaches them. A deleted JUCE
    // component leaves its parent, so deleteAllChildren does not meet these again.
    for (juce::Button* button : tabButtons)
        delete button;
    tabButtons.clear();
    deleteAllChildren();
}

void SxTabSegmentController::addTabButton(juce::Button* button)
{
    button->addListener(this);
    // The index is taken before the add, so the first button is "0". buttonClicked reads it back,
    // so the name must stay as it is.
    button->setName(juce::String(tabButtons.size()));
    tabButtons.add(button);
}

void SxTabSegmentController::selectTab(int index, bool notify, bool remember)
{
    if (index < 0 || index >= tabButtons.size())
        return;

    if (selectedTab != nullptr)
    {
        if (auto* tab = dynamic_cast<SxTabSegmentButton*>(selectedTab))
            tab->showUnselectedImages();
        selectedTab->setInterceptsMouseClicks(true, true);
    }

    selectedTab = tabButtons[index];
    if (auto* tab = dynamic_cast<SxTabSegmentButton*>(selectedTab))
        tab->showSelectedImages();
    // Takes no clicks until the next selection gives them back above.
    selectedTab->setInterceptsMouseClicks(false, false);

    if (notify && owner != nullptr)
        owner->selectPage(index, remember);
    repaint();
}

void SxTabSegmentController::clearTabs()
{
    for (juce::Button* button : tabButtons)
        delete button;
    tabButtons.clear();
    selectedTab = nullptr;
    if (tabHolder != nullptr)
    {
        tabHolder->removeAllChildren();
        delete tabHolder;
        tabHolder = nullptr;
    }
}

void SxTabSegmentController::layoutTabs()
{
    if (tabButtons.isEmpty() || tabHolder != nullptr)
        return;

    const int count = tabButtons.size();
    auto* first = dynamic_cast<SxTabSegmentButton*>(tabButtons[0]);
    const int tabWidth = first != nullptr ? first->selectedImage.getWidth() / 2 : tabButtons[0]->getWidth();
    // Each tab brings one full spacing, half on either side. Three tabs 40 wide with spacing 14
    // make 162: they start at 7, 61 and 115, and the last ends 7 before the edge.
    const int width = count * tabWidth + count * tabSpacing;

    tabHolder = new SxComponent();
    addAndMakeVisible(tabHolder);
    if (centred)
        tabHolder->setBounds(
            juce::String::formatted("(parent.width / 2) - (%d), 0, left + %d, top + parent.height", width / 2, width));
    else
        tabHolder->setBounds(juce::String::formatted("0, 0, left + %d, top + parent.height", width));

    int x = tabSpacing / 2;
    for (juce::Button* tab : tabButtons)
    {
        tabHolder->addAndMakeVisible(tab);
        tab->setTopLeftPosition(x, int(float(tabHolder->getHeight() - tab->getHeight()) * 0.5f));
        x += tab->getWidth() + tabSpacing;
    }
    if (selectedTab == nullptr)
        selectedTab = tabButtons[0];

    tabHolder->setVisible(hideWithSingleTab && count >= 2);
    // Starts on the first tab whatever was selected before; the owner is told, with remember
    // false.
    selectTab(0, true, false);
}

void SxTabSegmentController::buttonClicked(juce::Button* button)
{
    if (owner == nullptr || button == selectedTab)
        return;
    const int index = button->getName().getIntValue();

    // The message deletes itself when it has faded out.
    auto* message = new SxTabTextAnimationComponent();
    auto* tab = dynamic_cast<SxTabSegmentButton*>(tabButtons[index]);
    message->setMessageText(tab != nullptr ? tab->title : juce::String());
    // The text must be set before this, since the placement measures it.
    message->placeMessageNear(button, messageOffset);
    message->showMessage(messageFadeIn);

    selectTab(index, true, true);
}

void SxTabSegmentController::paint(juce::Graphics& g)
{
    g.fillAll(toColour(backgroundColour));
    if (selectedTab == nullptr || tabHolder == nullptr || (hideWithSingleTab && tabButtons.size() < 2))
        return;
    g.setColour(toColour(selectionColour));
    // The tab's x is relative to the holder, so the holder's x is added. With spacing 14, a tab 40
    // wide gets a highlight 54 wide, 7 beyond it on both sides.
    g.fillRect(tabHolder->getX() + selectedTab->getX() - tabSpacing / 2, 0, selectedTab->getWidth() + tabSpacing,
               tabHolder->getHeight());
}
