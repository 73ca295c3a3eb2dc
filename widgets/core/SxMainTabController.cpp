/*
 * Keeps a stack of pages and switches between them by alpha. Pages are added transparent, and
 * selectPage makes one opaque. The tab strip and the layer are optional and are kept in step when
 * set.
 */
#include "widgets/core/SxMainTabController.h"

#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/SxTabSegmentController.h"

SxMainTabController::SxMainTabController() : SxComponent()
{
}

SxMainTabController::~SxMainTabController()
{
    deleteAllChildren();
}

void SxMainTabController::clearPages()
{
    removeAllChildren();
    pages.clear();
    if (tabStrip != nullptr)
        tabStrip->clearTabs();
    // Without the reset, selecting the same index in the next set of pages would return early.
    shownIndex = -1;
}

void SxMainTabController::addPage(SxMainTabComponent* page)
{
    pages.add(page);
    addAndMakeVisible(page);
    page->setName(page->getTitle());
    page->setBounds("0, 0, parent.width, parent.height");
    page->setAlpha(0.0f);
    if (tabStrip != nullptr)
        if (SxTabSegmentButton* button = page->releaseTabButton())
            tabStrip->addTabButton(button);
}

void SxMainTabController::layoutTabs()
{
    if (tabStrip != nullptr)
        tabStrip->layoutTabs();
}

void SxMainTabController::selectPage(int index, bool remember)
{
    if (index == shownIndex)
        return;
    if (tabStrip != nullptr)
        tabStrip->selectTab(index, false, true);

    if (juce::isPositiveAndBelow(shownIndex, pages.size()))
        pages[shownIndex]->setAlpha(0.0f);
    // JUCE's Array gives null for an index out of range, hence the checks below.
    SxMainTabComponent* page = pages[index];
    if (page != nullptr)
        page->setAlpha(1.0f);

    shownIndex = index;
    if (remember && currentLayer != nullptr)
        currentLayer->rememberSelectedTab(index);
    // Comes last, so a callback that asks for the shown index gets the new one.
    if (page != nullptr)
        page->notifyTabShown();
}

void SxMainTabController::selectPageComponent(SxMainTabComponent* page)
{
    if (juce::isPositiveAndBelow(shownIndex, pages.size()) && pages[shownIndex] == page)
        return;
    // A page that was never added gives -1 and changes nothing.
    const int index = pages.indexOf(page);
    if (index >= 0)
        selectPage(index, true);
}
