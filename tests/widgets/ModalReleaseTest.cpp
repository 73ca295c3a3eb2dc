#include "WindowTestSupport.h"

#include "widgets/core/SxComponent.h"

#include <gtest/gtest.h>

namespace
{
using namespace WindowTest;

// Records the order of the modal notices it gets.
class ModalProbe : public SxComponent
{
public:
    using SxComponent::SxComponent;
    void inputAttemptWhenModal() override
    {
        events.add("press");
        SxComponent::inputAttemptWhenModal();
    }
    void releaseAttemptWhenModal() override
    {
        events.add("release");
        SxComponent::releaseAttemptWhenModal();
    }
    juce::StringArray events;
};

// A plain component under the modal widget that counts what reaches it.
class Target : public juce::Component
{
public:
    void mouseDown(const juce::MouseEvent&) override { ++downs; }
    void mouseUp(const juce::MouseEvent&) override { ++ups; }
    int downs = 0, ups = 0;
};

class Listener : public SxModelInputCallback
{
public:
    void inputAttemptedWhileModal(SxComponent* widget) override { told.push_back(widget); }
    std::vector<SxComponent*> told;
};

struct ModalReleaseTest : ::testing::Test
{
    Window window{400, 300};
    Target target;
    RecordingHost host;

    ModalReleaseTest()
    {
        target.setBounds(0, 0, 200, 300);
        window.content().addAndMakeVisible(target);
    }
};

TEST_F(ModalReleaseTest, pressOutsideGoesToThePressNoticeAndTheReleaseToTheReleaseNoticeNotBelow)
{
    ModalProbe modal("probe");
    Listener listener;
    modal.modalInputListener = &listener;
    modal.setBounds(250, 50, 100, 100);
    window.content().addAndMakeVisible(modal);
    modal.enterModalState(false);

    mouseDown(target, {50, 50});
    EXPECT_EQ(modal.events.joinIntoString(","), "press");
    mouseUp(target, {50, 50});
    EXPECT_EQ(modal.events.joinIntoString(","), "press,release");
    EXPECT_EQ(target.downs, 0);
    EXPECT_EQ(target.ups, 0);
    ASSERT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(listener.told[0], &modal);

    // Moving the mouse afterwards is not taken for another release.
    mouseMove(target, {60, 60});
    EXPECT_EQ(modal.events.size(), 2);

    // Without a listener the release is still swallowed and nothing breaks.
    modal.modalInputListener = nullptr;
    click(target, {50, 50});
    EXPECT_EQ(modal.events.joinIntoString(","), "press,release,press,release");
    EXPECT_EQ(target.ups, 0);
    modal.exitModalState(0);

    // Once nothing is modal, clicks arrive as usual.
    click(target, {50, 50});
    EXPECT_EQ(target.downs, 1);
    EXPECT_EQ(target.ups, 1);
}

TEST_F(ModalReleaseTest, clickCatcherLeavesTheModalStateAndDeletesItselfOnTheRelease)
{
    auto* catcher = new SxInputCloseComponent("aboutBox");
    juce::Component::SafePointer<juce::Component> alive(catcher);
    auto* child = new SxComponent("inner");
    juce::Component::SafePointer<juce::Component> childAlive(child);
    catcher->addAndMakeVisible(child);
    Listener listener;
    catcher->modalInputListener = &listener;
    catcher->setBounds(250, 50, 100, 100);
    window.content().addAndMakeVisible(catcher);
    ASSERT_TRUE(catcher->isCurrentlyModal());
    ASSERT_EQ(host.modalCalls, std::vector<juce::String>{"enter aboutBox quiet"});

    // A click inside it does nothing special.
    click(*catcher, {10, 10});
    EXPECT_NE(alive.getComponent(), nullptr);

    mouseDown(target, {50, 50});
    EXPECT_NE(alive.getComponent(), nullptr) << "the press alone must not close it";
    mouseUp(target, {50, 50});
    EXPECT_EQ(alive.getComponent(), nullptr);
    EXPECT_EQ(childAlive.getComponent(), nullptr);
    EXPECT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(host.modalCalls, (std::vector<juce::String>{"enter aboutBox quiet", "exit aboutBox"}));
    EXPECT_EQ(juce::Component::getNumCurrentlyModalComponents(), 0);
    EXPECT_EQ(target.ups, 0);
}
} // namespace

namespace
{
// A drop target below the modal widget.
class DropTarget : public juce::Component, public juce::FileDragAndDropTarget
{
public:
    bool isInterestedInFileDrag(const juce::StringArray&) override { return true; }
    void filesDropped(const juce::StringArray& files, int, int) override { dropped.addArray(files); }
    juce::StringArray dropped;
};

// Files dropped outside a modal widget count as a release outside it: the
// drop is swallowed while the widget stays modal and delivered once the
// notice ended the modal state.
TEST_F(ModalReleaseTest, aDropOutsideIsAReleaseNoticeAndArrivesOnlyIfItEndedTheModalState)
{
    DropTarget dropTarget;
    dropTarget.setBounds(0, 0, 200, 300);
    target.addAndMakeVisible(dropTarget);
    ModalProbe modal("probe");
    modal.setBounds(250, 50, 100, 100);
    window.content().addAndMakeVisible(modal);
    modal.enterModalState(false);

    juce::ComponentPeer* peer = window.content().getPeer();
    ASSERT_NE(peer, nullptr);
    juce::ComponentPeer::DragInfo drop;
    drop.files = {"/tmp/photo.jpg"};
    drop.position = peer->getComponent().getLocalPoint(&dropTarget, juce::Point<int>(50, 50));
    peer->handleDragDrop(drop);
    // The framework reports an input attempt; with no button down it becomes
    // the release notice.
    EXPECT_TRUE(WaitFor::state("the modal probe told of a press and a release",
                               [&] { return modal.events.joinIntoString(",") == "press,release"; }))
        << modal.events.joinIntoString(",");
    EXPECT_TRUE(dropTarget.dropped.isEmpty());

    auto* catcher = new SxInputCloseComponent("aboutBox");
    catcher->setBounds(250, 50, 100, 100);
    window.content().addAndMakeVisible(catcher);
    modal.exitModalState(0);
    juce::Component::SafePointer<juce::Component> alive(catcher);
    peer->handleDragDrop(drop);
    EXPECT_EQ(alive.getComponent(), nullptr);
    EXPECT_TRUE(pumpUntil([&] { return dropTarget.dropped.size() == 1; }));
}
} // namespace
