#pragma once

#include "widgets/core/SxComponent.h"

#include <vector>

class SxLayoutComponent;

// Stacked pages of which the one at an index the owner keeps is shown:
// switching cross-fades the pages, and update() gives the controller the
// height of the shown page's content.
class SxTabController : public SxComponent, public juce::MultiTimer
{
public:
    // selectedIndex: not owned; -1 (nothing shown) up to the page count - 1.
    SxTabController(int* selectedIndex, const juce::String& name);
    ~SxTabController() override;

    // Makes count empty pages over the whole controller, transparent.
    virtual void createPages(int count, int spacing, int topMargin);
    // Fades the shown page out and, 210 ms later, the selected one in.
    virtual void showSelectedPage();

    void resized() override;
    void update() override;
    void timerCallback(int timerId) override;

    SxLayoutComponent* getPage(int index) const { return pages[size_t(index)]; }
    int getPageCount() const { return int(pages.size()); }
    int getShownIndex() const { return shownIndex; }

    static constexpr int fadeInTimer = 100;

private:
    int* selectedIndex;
    int shownIndex = -1;
    // The shown page was faded out for an index of -1 (the index stays).
    bool shownPageHidden = false;
    std::vector<SxLayoutComponent*> pages; // children
    juce::ComponentAnimator animator;
    int pageSpacing = 0;
    int pageTopMargin = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxTabController)
};
