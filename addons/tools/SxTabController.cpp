/*
 * Shows one of several stacked pages by fading their alpha, driven by an index the owner changes
 * through a shared pointer. A change takes effect when showSelectedPage() or update() runs: the
 * old page starts to fade out at once, and the timer later fades in whichever page is selected by
 * then. Only the timer moves shownIndex, so it still names the old page during a switch.
 */
#include "addons/tools/SxTabController.h"

#include "widgets/core/SxLayoutComponent.h"
#include "widgets/core/SxLayoutController.h"

SxTabController::SxTabController(int* selected, const juce::String& name) : SxComponent(name), selectedIndex(selected)
{
}

SxTabController::~SxTabController()
{
    stopTimer(fadeInTimer);
    animator.cancelAllAnimations(false);
}

void SxTabController::createPages(int count, int spacing, int topMargin)
{
    pages.clear();
    pageSpacing = spacing;
    pageTopMargin = topMargin;
    for (int i = 0; i < count; ++i)
    {
        auto* page = new SxLayoutComponent(true, false);
        page->rebuildScroller(spacing, topMargin);
        page->setBounds("0, 0, left + parent.width, top + parent.height");
        pages.push_back(page);
        addAndMakeVisible(page);
        page->setAlpha(0.0f);
    }
}

void SxTabController::showSelectedPage()
{
    const int selected = *selectedIndex;
    // With page 2 shown, index -1 fades it out but shownIndex stays 2; shownPageHidden lets a
    // return to 2 get past this test.
    if (shownIndex == selected && !(shownPageHidden && selected >= 0))
        return;
    if (shownIndex >= 0 && shownIndex < int(pages.size()))
    {
        SxLayoutComponent* page = pages[size_t(shownIndex)];
        animator.animateComponent(page, page->getBounds(), 0.0f, 200, false, 1.0, 1.0);
        shownPageHidden = selected < 0;
    }
    if (selected >= 0)
        startTimer(fadeInTimer, 210);
}

void SxTabController::timerCallback(int timerId)
{
    // The timer would repeat, and one fade-in is enough.
    stopTimer(timerId);
    const int selected = *selectedIndex;
    if (selected == -1)
        return;
    if (timerId == fadeInTimer && selected >= 0 && selected < int(pages.size()))
    {
        SxLayoutComponent* page = pages[size_t(selected)];
        animator.animateComponent(page, page->getBounds(), 1.0f, 200, false, 1.0, 1.0);
    }
    shownIndex = selected;
    shownPageHidden = false;
}

void SxTabController::resized()
{
    for (SxLayoutComponent* page : pages)
    {
        page->setPositioner(nullptr);
        page->setBounds(0, 0, getWidth(), getHeight());
    }
}

void SxTabController::update()
{
    // Pages are updated first because the height read below comes from their content.
    for (SxLayoutComponent* page : pages)
        page->update();
    showSelectedPage();
    const int selected = *selectedIndex;
    // With nothing selected there is no page to measure.
    if (selected < 0 || selected >= int(pages.size()))
        return;
    const int height = pages[size_t(selected)]->getController()->getContentHeight();
    juce::StringArray parts;
    parts.addTokens(getBoundsExpression(), ",", "");
    if (parts.size() == 4)
    {
        juce::StringArray kept;
        for (int i = 0; i < 3; ++i)
            kept.add(parts[i].removeCharacters(" "));
        // Only the height is replaced: 0, 10, left + 300, top + 50 becomes 0, 10, left+300, top +
        // 420 for a height of 420.
        setBounds(kept.joinIntoString(", ") + ", top + " + juce::String(height));
    }
    setSize(getWidth(), height);
}
