/*
 * Checks the tool button: what selecting it does to its listeners, images and view, how a click is
 * passed to the installed host, how its option controls are refreshed, and how a two-finger pinch
 * moves and zooms the view. The tool does not select itself when clicked; it asks the host, and
 * selection comes through setSelected. Small recorders stand in for the listeners, the host and
 * the option controls.
 */
#include "effects/layers/LayerHost.h"
#include "effects/layers/SxTool.h"

#include "ToolTestView.h"

#include <gtest/gtest.h>

namespace
{
juce::Image plain(juce::Colour colour)
{
    juce::Image image(juce::Image::ARGB, 8, 8, true);
    image.clear(image.getBounds(), colour);
    return image;
}

// Several recorders share one log, so the order between listeners can be checked. The log is held
// by reference and must outlive them.
struct SelectionRecorder : SxToolCallback
{
    explicit SelectionRecorder(std::vector<juce::String>& sink, juce::String who) : log(sink), name(std::move(who)) {}
    void toolSelected(SxTool* tool, bool selected) override
    {
        log.push_back(name + " " + tool->getName() + (selected ? " on" : " off"));
    }
    std::vector<juce::String>& log;
    juce::String name;
};

// Installs itself for its own lifetime and takes itself out again, so that no later test reaches a
// destroyed host. It only records the request and selects nothing.
struct ActivationHost : LayerHost
{
    ActivationHost() { LayerHost::install(this); }
    ~ActivationHost() override { LayerHost::install(nullptr); }
    bool activateTool(SxTool* tool, bool flag) override
    {
        asked.push_back(tool);
        (void)flag;
        return true;
    }
    std::vector<SxTool*> asked;
};

struct UpdateCounter : SxComponent
{
    void update() override { ++updates; }
    int updates = 0;
};
} // namespace

TEST(SxTool, SelectionTellsListenersSwapsImagesAndLetsGoOfTheView)
{
    // juce::Image compares by shared pixel data, not by content, so the checks below ask for these
    // very images back.
    const juce::Image normal = plain(juce::Colours::red), over = plain(juce::Colours::green),
                      down = plain(juce::Colours::blue);
    SxTool tool("brush", normal, over, down);
    EXPECT_EQ(tool.getName(), "brush");
    EXPECT_FALSE(tool.isSelected());
    EXPECT_EQ(tool.getToolUIComponent()->getName(), "toolUIComponent");
    EXPECT_EQ(tool.getToolUIComponent()->getParentComponent(), nullptr) << "the tool strip adds it, not the tool";
    bool self = true, children = true;
    tool.getInterceptsMouseClicks(self, children);
    EXPECT_FALSE(self || children);

    std::vector<juce::String> log;
    SelectionRecorder strip(log, "strip"), owner(log, "owner");
    tool.toolStripListener = &strip;
    tool.ownerListener = &owner;
    ToolTestView view;
    // The link is needed in both directions: the tool must know the view, and the view must point
    // at the tool, for deselecting to clear view.tool.
    tool.setView(&view);
    view.tool = &tool;

    tool.setSelected(true);
    EXPECT_EQ(log, (std::vector<juce::String>{"strip brush on", "owner brush on"}));
    EXPECT_EQ(tool.getNormalImage(), down);
    EXPECT_EQ(tool.getOverImage(), down);
    EXPECT_EQ(view.tool, &tool);

    // A cursor other than the normal one, so that the reset on deselecting is visible.
    view.setMouseCursor(juce::MouseCursor::CrosshairCursor);
    tool.setSelected(false);
    EXPECT_EQ(tool.getNormalImage(), normal);
    EXPECT_EQ(tool.getOverImage(), over);
    EXPECT_EQ(tool.getDownImage(), down);
    EXPECT_EQ(view.tool, nullptr) << "deselected while the view pointed at it";
    EXPECT_EQ(view.getMouseCursor(), juce::MouseCursor(juce::MouseCursor::NormalCursor));

    // A tool that was not selected leaves the view's tool alone.
    SxTool other("other", normal, over, down);
    other.setView(&view);
    view.tool = &other;
    other.setSelected(false);
    EXPECT_EQ(view.tool, &other);
}

TEST(SxTool, ItsButtonClickTogglesItThroughTheFrame)
{
    ActivationHost host;
    SxTool tool("brush", {}, {}, {});
    tool.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    // The host did not select the tool, so it is done here; the second click then finds it
    // selected and asks for nullptr, meaning no tool.
    tool.setSelected(true);
    tool.triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil(50);
    EXPECT_EQ(host.asked, (std::vector<SxTool*>{&tool, nullptr}));
}

TEST(SxTool, RefreshingTheOptionsUpdatesTheirControls)
{
    SxTool tool("brush", {}, {}, {});
    UpdateCounter a, b;
    // Not an SxComponent, and placed between the two counters: the refresh must pass over it and
    // still reach b.
    juce::Component plainChild;
    tool.getToolUIComponent()->addChildComponent(a);
    tool.getToolUIComponent()->addChildComponent(plainChild);
    tool.getToolUIComponent()->addChildComponent(b);
    tool.refreshToolUI();
    EXPECT_EQ(a.updates, 1);
    EXPECT_EQ(b.updates, 1);
}

TEST(SxTool, TouchScreenPinchZoomsNoFurtherOutThanHalfTheFit)
{
    ToolTestView view;
    view.setSize(1000, 800); // a 1000 x 800 picture: fit 1
    view.zoom = 1.0f;
    SxTool tool("brush", {}, {}, {});
    view.tool = &tool;
    tool.setSelected(true);

    auto pinchTo = [&view](SxPoint finger1End)
    {
        // The fingers start 100 apart with their midpoint at 150, and the first one ends at 101.
        // Ending the second at 103 leaves a span of 2, a factor of 0.02, which is held at 0.5,
        // half the fit of 1. Ending it at 2101 gives a span of 2000, a factor of 20, which is held
        // at 3.
        Finger f0{0, {100.0f, 100.0f}}, f1{1, {200.0f, 100.0f}};
        view.pointerDown(f0.press());
        view.pointerDown(f1.press());
        view.pointerDrag(f1.at(finger1End));
        view.pointerDrag(f0.at({101.0f, 100.0f}));
        view.pointerUp(f1.at(finger1End));
        view.pointerUp(f0.at({101.0f, 100.0f}));
    };
    pinchTo({103.0f, 100.0f});
    EXPECT_TRUE(view.zoomRequests.empty()) << "the base pinch sleeps outside touch mode";

    view.touch = true;
    pinchTo({103.0f, 100.0f});
    EXPECT_EQ(view.offset, SxPoint(-48.0f, 0.0f)) << "the midpoint went from 150 to (101 + 103) / 2";
    pinchTo({2101.0f, 100.0f});
    EXPECT_EQ(view.zoomRequests, (std::vector<float>{0.5f, 3.0f}));
}
