#pragma once

#include "widgets/core/SxComponent.h"
#include "widgets/core/TabAndToolInterfaces.h"

class SxMainTabComponent;
class SxTabSegmentController;

// The page stack of the control panel: the current layer's pages lie on top
// of each other over the whole controller and the shown page is the only
// one at alpha 1 (pages at alpha 0 take no mouse input). The pages belong to
// their layer; clearPages only detaches them.
class SxMainTabController : public SxComponent, public juce::MultiTimer
{
public:
    SxMainTabController();
    ~SxMainTabController() override;

    virtual void clearPages();
    virtual void addPage(SxMainTabComponent* page);
    virtual void layoutTabs();
    // Shows the page at the index; with remember, the layer keeps the choice.
    virtual void selectPage(int index, bool remember);
    virtual void selectPageComponent(SxMainTabComponent* page);

    void timerCallback(int) override {}

    int getShownIndex() const { return shownIndex; }
    const juce::Array<SxMainTabComponent*>& getPages() const { return pages; }

    // Set by the application frame; not owned.
    SxTabLayer* currentLayer = nullptr;
    SxTabSegmentController* tabStrip = nullptr;

private:
    int shownIndex = -1;
    juce::Array<SxMainTabComponent*> pages;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxMainTabController)
};
