/*
 * Builds the control panel of a bare layer and checks the pages it gets, then follows one value
 * through them. buildControlPanel makes the pages, updateControls refreshes the controls on them
 * and those in updateList, and deleteEffectUI ends both, after which a refresh must reach nothing.
 */
#include "PanelTestSupport.h"

// A layer's control-panel pages are real widget pages.
namespace
{
class TabbedLayer : public Layer
{
public:
    int getTabCount() const override { return tabs; }
    bool wantsScrollingPanel() const override { return scrolls; }
    int tabs = 0;
    bool scrolls = false;
};

// A control outside the pages that re-reads its value on updateControls.
struct CountingControl : SxUpdateComponent
{
    void update() override { ++updates; }
    int updates = 0;
};

TEST(LayerPages, pagesAreNumberedSizedAndOnlyTheFirstIsVisible)
{
    // Zero tabs is the edge case: std::max below expects one page for it, the same as for one tab.
    for (int tabs : {0, 1, 3})
        for (bool scrolls : {false, true})
        {
            SCOPED_TRACE(juce::String(tabs) + (scrolls ? " scrolling" : ""));
            TabbedLayer layer;
            layer.tabs = tabs;
            layer.scrolls = scrolls;
            layer.buildControlPanel();
            const std::vector<SxMainTabComponent*> pages = layer.getTabComponents();
            ASSERT_EQ(int(pages.size()), std::max(1, tabs));
            for (size_t i = 0; i < pages.size(); ++i)
            {
                EXPECT_EQ(pages[i]->getName(), juce::String(int(i)));
                EXPECT_EQ(pages[i]->isVisible(), i == 0);
                // The pages lie on top of each other, which is why no more than one may be
                // visible.
                EXPECT_EQ(pages[i]->getBounds(), juce::Rectangle<int>(0, 0, 256, 1000));
                EXPECT_EQ(pages[i]->getScroller()->isVerticalScrollBarShown(), scrolls);
            }

            // updateControls reaches the controls on the pages and those of updateList.
            float value = 0.25f;
            auto* slider = new SxLabelSlider("slider", nullptr, "Slider", false);
            slider->bindValue(&value);
            // The page takes ownership of the slider, as the SafePointer below confirms.
            pages[0]->addFullWidthItem(slider, false);
            pages[0]->relayout();
            CountingControl outside;
            layer.updateList.push_back(&outside);
            // Changed behind the slider's back, so it can show 0.75 only if updateControls reads
            // the bound value again.
            value = 0.75f;
            layer.updateControls();
            EXPECT_EQ(slider->getSlider()->getValue(), 0.75);
            EXPECT_EQ(outside.updates, 1);

            juce::Component::SafePointer<juce::Component> watched(slider);
            layer.deleteEffectUI();
            EXPECT_TRUE(layer.getTabComponents().empty());
            // The list is emptied without deleting its entries; the counting control lives on the
            // stack.
            EXPECT_TRUE(layer.updateList.empty());
            EXPECT_EQ(watched, nullptr) << "the page deleted its controls";
            layer.updateControls(); // nothing left to reach
            EXPECT_EQ(outside.updates, 1);
        }
}
} // namespace
