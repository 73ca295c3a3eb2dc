// The layer panel in layer mode: the real main component with its layer-mode
// switch on, in a real window, with quick real layers whose painting shows
// which layer is on top.

#include "LayerModeTestComponent.h"
#include "app/GenericAppComponentStretchableLayoutResizerBar.h"
#include "app/MainComponentWidgetHost.h"
#include "app/window/AppTestSupport.h"
#include "effects/layers/EffectRegistry.h"
#include "effects/layers/SubLayer.h"
#include "panels/LayerController.h"
#include "panels/LayerItem.h"
#include "widgets/WindowTestSupport.h"
#include "widgets/controls/SxPopoverAndSegments.h"
#include "widgets/core/SxCallOutBox.h"
#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxScroller.h"

#include <gtest/gtest.h>

using AppTest::idle;
using AppTest::pump;
using AppTest::pumpUntil;

namespace
{
// A quick layer that can be pinned (kept directly above the photo).
class PinnedShade : public ShadeEffect
{
public:
    PinnedShade() : ShadeEffect("Pinned") {}
    bool isPinned() const override { return true; }
    juce::String getClassName() const override { return "PinnedShade"; }
    std::unique_ptr<Layer> createInstance() const override { return std::make_unique<PinnedShade>(); }
};

bool haveProgram(const char* name)
{
    return juce::File("/usr/bin").getChildFile(name).existsAsFile();
}

struct LayerPanelTest : ::testing::Test
{
    MainComponentWidgetHost widgetHost;
    juce::DocumentWindow window{"Zovuviru", juce::Colours::black, 0};
    LayerModeComponent* app = nullptr;
    LayerController* panel = nullptr;
    juce::File folder = TestEnvironment::makeTempFolder("layers");

    LayerPanelTest()
    {
        WidgetHost::install(&widgetHost);
        app = new LayerModeComponent();
        AppTest::buildAsContent(window, *app);
        window.setTopLeftPosition(0, 0);
        window.setVisible(true);
        app->setSize(1024, 768);
        app->initialisationComplete();
        EXPECT_TRUE(WaitFor::state("the panels opened as at start-up", [this]
                                   { return !app->linkedAnimator.isAnimating() && !app->animator.isAnimating(); }));
        pump(200);
        EXPECT_TRUE(WindowTest::waitUntilUnderPointer(*app));
        panel = app->layerPanel;
    }
    ~LayerPanelTest() override
    {
        pumpUntil([this] { return idle(*app); });
        AppTest::AppWindow<LayerModeComponent>::closeAlerts();
        window.clearContentComponent();
        WidgetHost::install(nullptr);
        LayerModeComponent::maximum = -1;
    }

    void load(const juce::File& photo = {})
    {
        const juce::File file =
            photo.existsAsFile() ? photo
                                 : AppTest::writePhoto(*AppTest::gradientPhoto(300, 200), folder.getChildFile("p.png"));
        ASSERT_TRUE(app->loadImageFile(file, false));
        settle();
    }

    // Renders done, rows in place, timers of the panel run out.
    void settle()
    {
        ASSERT_TRUE(pumpUntil(
            [this]
            {
                return idle(*app) && !panel->animator.isAnimating() && !panel->isTimerRunning(1000) &&
                       !panel->isTimerRunning(150);
            }));
        // A render asked for by a posted message has begun once it is handled.
        ASSERT_TRUE(WaitFor::messagesHandled());
        ASSERT_TRUE(pumpUntil([this] { return idle(*app); }));
    }

    // The stack's layers above the photo, top first, by name.
    juce::StringArray stack()
    {
        juce::StringArray names;
        for (int i = app->layerManager->getLayerCount() - 1; i >= 1; --i)
            names.add(app->layerManager->getLayer(i)->getLayerName());
        return names;
    }

    // The rows as they are shown, top first.
    juce::StringArray shownRows()
    {
        std::vector<LayerItem*> rows = panel->getRows();
        std::sort(rows.begin(), rows.end(), [](LayerItem* a, LayerItem* b) { return a->getY() < b->getY(); });
        juce::StringArray names;
        for (LayerItem* row : rows)
            names.add(row->layer->getLayerName());
        return names;
    }

    ShadeEffect& layer(const juce::String& name)
    {
        for (int i = 1; i < app->layerManager->getLayerCount(); ++i)
            if (app->layerManager->getLayer(i)->getLayerName() == name)
                return *static_cast<ShadeEffect*>(app->layerManager->getLayer(i));
        ADD_FAILURE() << "no layer " << name;
        return *static_cast<ShadeEffect*>(app->layerManager->getLayer(1));
    }

    LayerItem* row(const juce::String& name)
    {
        for (LayerItem* item : panel->getRows())
            if (item->layer->getLayerName() == name)
                return item;
        return nullptr;
    }

    // A stack of named quick layers (bottom first), each with its own shade,
    // the top one selected, as the add menu leaves it.
    void buildStack(const juce::StringArray& bottomFirst)
    {
        load();
        app->layerManager->getLayer(1)->name = bottomFirst[0];
        static_cast<ShadeEffect*>(app->layerManager->getLayer(1))->shade = 10;
        for (int i = 1; i < bottomFirst.size(); ++i)
        {
            panel->selectItem(panel->getRows().back(), false, true);
            app->addLayerOfStyle(nullptr, i % 2);
            Layer* added = app->layerManager->getLayer(app->layerManager->getLayerCount() - 1);
            added->name = bottomFirst[i];
            static_cast<ShadeEffect*>(added)->shade = 10 + 40 * i;
        }
        panel->update();
        app->layerManager->invalidateAll();
        app->requestFullRender();
        settle();
    }

    // Opens the duplicate menu and clicks its entry.
    void chooseFromDuplicateMenu(int index)
    {
        panel->controlChanged(panel->duplicateButton);
        SxPopoverComboBox* menu = panel->getOpenPopover();
        ASSERT_NE(menu, nullptr);
        ASSERT_EQ(menu->getNumItems(), 3);
        pump(50);
        juce::Component* entry = menuEntry(*menu, index);
        ASSERT_NE(entry, nullptr);
        WindowTest::click(*entry, entry->getLocalBounds().getCentre());
        pump(30);
    }

    static juce::Component* menuEntry(SxPopoverComboBox& menu, int index)
    {
        for (juce::Component* child : menu.getScroller()->getViewedComponent()->getChildren())
            if (child->getName() == juce::String(index))
                return child;
        return nullptr;
    }

    juce::AlertWindow* waitForQuestion()
    {
        juce::AlertWindow* question = nullptr;
        pumpUntil(
            [&]
            {
                for (int i = 0; i < juce::TopLevelWindow::getNumTopLevelWindows(); ++i)
                    if (auto* alert = dynamic_cast<juce::AlertWindow*>(juce::TopLevelWindow::getTopLevelWindow(i)))
                        question = alert;
                return question != nullptr;
            });
        return question;
    }

    void selectOnly(const juce::StringArray& names)
    {
        panel->selectItem(nullptr, false, true);
        for (const juce::String& name : names)
            panel->selectItem(row(name), true, true);
    }

    int shownShade()
    {
        SxImageRgbaBytes* image = app->imageView->getImage();
        return image != nullptr ? image->getRow(image->height / 2)[(image->width / 2) * 4 + 3] : -1;
    }

    // A press held still for the arming time, then steps to the row place's
    // y (container coordinates), then the release: as a hand does it.
    void dragRow(LayerItem& pressed, int toY, int steps = 6)
    {
        juce::Component& container = *panel->getRowContainer();
        const juce::Point<int> start = container.getLocalPoint(&pressed, juce::Point<int>(30, 20));
        const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
        WindowTest::sendMouse(container, start, {});
        WindowTest::sendMouse(container, start, down);
        // Held still until the panel arms the drag (400 ms).
        pump(420);
        ASSERT_TRUE(pumpUntil([this] { return panel->dragArmed; }));
        for (int i = 1; i <= steps; ++i)
        {
            const int y = start.y + (toY - start.y) * i / steps;
            WindowTest::sendMouse(container, {start.x, y}, down);
            pump(20);
        }
        WindowTest::sendMouse(container, {start.x, toY}, {});
        pump(30);
    }

    // The whole window, call-out boxes included.
    juce::Image screen()
    {
        juce::Component* top = app->getTopLevelComponent();
        return top->createComponentSnapshot(top->getLocalBounds());
    }

    // The y (container coordinates) of the centre of row place i from the top.
    int placeCentre(int fromTop) { return fromTop * (LayerItem::rowHeight + 1) + LayerItem::rowHeight / 2; }
};

// ---- the window in layer mode ---------------------------------------------------------------

TEST_F(LayerPanelTest, TheWindowSplitsTheEffectPanelAndRemembersTheSplit)
{
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getComponentID(), "layerContainer");
    EXPECT_EQ(panel->getParentComponent(), app->effectControlComponent);
    ASSERT_NE(app->effectContainer, nullptr);
    EXPECT_EQ(app->effectContainer->getComponentID(), "effectControlComponent");
    EXPECT_FALSE(app->randomizeButton->isVisible()) << "the top bar's randomize button goes in layer mode";
    ASSERT_NE(app->randomizeEffectButton, nullptr);
    EXPECT_TRUE(app->randomizeEffectButton->isVisible());
    EXPECT_EQ(app->effectTitleLabel->getText(), "ADJUST");

    // Panel, bar and controls stack without gaps; the bar is 8 pixels.
    app->resized();
    EXPECT_EQ(panel->getY(), 0);
    EXPECT_EQ(app->splitterBar->getY(), panel->getBottom());
    EXPECT_EQ(app->splitterBar->getHeight(), 8);
    EXPECT_EQ(app->effectContainer->getY(), app->splitterBar->getBottom());
    EXPECT_EQ(app->effectContainer->getBottom(), app->effectControlComponent->getHeight());
    const double stored = app->getSettings()->getDoubleValue("layerSplitterBarSize", 0.0);
    EXPECT_NEAR(stored, -double(panel->getHeight()) / app->effectControlComponent->getHeight(), 0.01);
    EXPECT_LT(app->getSettings()->getDoubleValue("controlSplitterBarSize", 0.0), 0.0);

    // Dragging the bar down gives the panel more room and the setting follows.
    const int before = panel->getHeight();
    juce::Component& bar = *app->splitterBar;
    WindowTest::sendMouse(bar, {100, 4}, {});
    WindowTest::sendMouse(bar, {100, 4}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    WindowTest::sendMouse(bar, {100, 60}, juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier));
    WindowTest::sendMouse(bar, {100, 60}, {});
    EXPECT_GT(panel->getHeight(), before + 40);
    EXPECT_NEAR(app->getSettings()->getDoubleValue("layerSplitterBarSize", 0.0),
                -double(panel->getHeight()) / app->effectControlComponent->getHeight(), 0.01);
    WindowTest::saveScreenshot(screen(), "layers-window");
}

// ---- adding, duplicating, removing ------------------------------------------------------------

TEST_F(LayerPanelTest, AddingPutsTheLayerOnTopOrDirectlyAboveTheSelection)
{
    buildStack({"A", "B", "C"});

    struct Case
    {
        const char* selected; // null: nothing
        juce::StringArray expected;
    };
    const Case cases[] = {{nullptr, {"Shade A", "C", "B", "A"}}, {"B", {"C", "Shade B", "B", "A"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.selected != nullptr ? c.selected : "nothing selected");
        if (c.selected != nullptr)
            selectOnly({c.selected});
        else
            panel->selectItem(nullptr, false, true);
        const int snapshots = app->snapshots;
        app->addLayerOfStyle(nullptr, c.selected != nullptr ? 1 : 0);
        settle();
        EXPECT_EQ(stack(), c.expected);
        EXPECT_EQ(shownRows(), c.expected);
        EXPECT_EQ(app->snapshots, snapshots + 1);
        EXPECT_EQ(app->told.back(), app->layerManager->getSelectedLayer()) << "the new layer is selected";
        // Back to the three for the next case.
        panel->removeItem(panel->findItemForLayer(app->layerManager->getSelectedLayer()));
        settle();
    }
}

TEST_F(LayerPanelTest, TheAddMenuListsTheStylesAndAddsTheChosenOne)
{
    load();
    panel->controlChanged(panel->addButton);
    SxPopoverComboBox* menu = panel->getOpenPopover();
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->getName(), "addLayerButtonComboBox");
    ASSERT_EQ(menu->getNumItems(), 2);
    pump(100);
    WindowTest::saveScreenshot(screen(), "layers-add-menu");
    // The second row of the list, as a click chooses it.
    juce::Component* second = menuEntry(*menu, 1);
    ASSERT_NE(second, nullptr);
    WindowTest::click(*second, second->getLocalBounds().getCentre());
    settle();
    EXPECT_EQ(stack(), juce::StringArray({"Shade B", "Shade A"}));
    EXPECT_EQ(menu->getCallOutBox(), nullptr) << "the menu closed";
}

TEST_F(LayerPanelTest, DuplicatingCopiesDirectlyAboveAndNeverPastTheMaximum)
{
    buildStack({"Ground", "Sky", "Top"});
    layer("Sky").shade = 123;

    // One layer: the copy directly above it, selected and rendered.
    selectOnly({"Sky"});
    settle();
    const int snapshots = app->snapshots;
    chooseFromDuplicateMenu(0);
    settle();
    EXPECT_EQ(stack(), juce::StringArray({"Top", "Sky copy", "Sky", "Ground"}));
    EXPECT_EQ(shownRows(), stack());
    EXPECT_TRUE(layer("Sky copy").isSelected());
    EXPECT_FALSE(layer("Sky").isSelected());
    EXPECT_EQ(layer("Sky copy").shade.load(), 123) << "the settings come along";
    EXPECT_GE(layer("Sky copy").renderCount.load(), 1);
    EXPECT_EQ(app->snapshots, snapshots + 1);

    // A pinned layer is never copied.
    panel->addLayerItem(std::make_unique<PinnedShade>(), 0);
    settle();
    selectOnly({"Pinned"});
    const juce::StringArray before = stack();
    chooseFromDuplicateMenu(0);
    settle();
    EXPECT_EQ(stack(), before);
    panel->removeItem(row("Pinned"));
    settle();

    // Three selected: three copies on top, bottom to top, the last alone selected.
    selectOnly({"Ground", "Sky", "Top"});
    chooseFromDuplicateMenu(0);
    settle();
    EXPECT_EQ(stack(), juce::StringArray({"Top copy", "Sky copy", "Ground copy", "Top", "Sky copy", "Sky", "Ground"}));
    EXPECT_EQ(shownRows(), stack());
    ASSERT_EQ(app->layerManager->getSelectedLayers().size(), 1u);
    EXPECT_EQ(app->layerManager->getSelectedLayers().front()->getLayerName(), "Top copy");

    // With a maximum of eight, three selected make one copy and the add and
    // duplicate buttons go off. The panel reads the maximum when it is made:
    // a fresh one over the same stack.
    LayerModeComponent::maximum = 8;
    auto* capped = new LayerController();
    capped->delegate = app;
    capped->layerManager = app->layerManager.get();
    app->effectControlComponent->addAndMakeVisible(capped);
    capped->setBounds(0, 0, 256, 300);
    capped->update();
    selectOnly({"Ground", "Sky", "Top"});
    auto box = std::make_unique<SxPopoverComboBox>("duplicateLayerPopoverBox", 150, 150, false);
    capped->popoverItemChosen(box.get(), 0);
    settle();
    EXPECT_EQ(capped->getRows().size(), 8u) << "one copy, then the maximum";
    EXPECT_EQ(app->layerManager->getLayerCount(), 9);
    EXPECT_FALSE(capped->addButton->isEnabled());
    EXPECT_FALSE(capped->duplicateButton->isEnabled());
    delete capped;
    panel->update();
}

TEST_F(LayerPanelTest, RemovingSelectsTheLayerBelowAndPushesNothingWhenNothingWentAway)
{
    buildStack({"A", "B", "C"});

    struct Case
    {
        const char* removed;
        const char* selectedAfter;
    };
    // The one below; at the bottom, the new bottom one.
    const Case cases[] = {{"B", "A"}, {"A", "C"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.removed);
        selectOnly({c.removed});
        const int snapshots = app->snapshots;
        panel->controlChanged(panel->removeButton);
        settle();
        EXPECT_EQ(stack().indexOf(c.removed), -1);
        EXPECT_EQ(shownRows(), stack());
        ASSERT_NE(app->layerManager->getSelectedLayer(), nullptr);
        EXPECT_EQ(app->layerManager->getSelectedLayer()->getLayerName(), c.selectedAfter);
        EXPECT_EQ(app->told.back(), app->layerManager->getSelectedLayer());
        EXPECT_EQ(app->snapshots, snapshots + 1);
    }

    // Nothing selected: nothing removed and no snapshot.
    panel->selectItem(nullptr, false, true);
    const int snapshots = app->snapshots;
    panel->controlChanged(panel->removeButton);
    EXPECT_EQ(stack(), juce::StringArray({"C"}));
    EXPECT_EQ(app->snapshots, snapshots);

    // The only layer: no rows, and the owner hears null.
    selectOnly({"C"});
    panel->controlChanged(panel->removeButton);
    settle();
    EXPECT_TRUE(panel->getRows().empty());
    EXPECT_EQ(app->layerManager->getLayerCount(), 1);
    EXPECT_EQ(app->told.back(), nullptr);
}

TEST_F(LayerPanelTest, ResetLayersAsksFirstAndCancelChangesNothing)
{
    buildStack({"A", "B"});
    const juce::StringArray before = stack();
    const int snapshots = app->snapshots;
    chooseFromDuplicateMenu(1);
    juce::AlertWindow* question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->getName(), "Reset Layers?");
    EXPECT_EQ(question->getDescription(), "This will clear your layers and set them to the defaults");
    question->exitModalState(0); // Cancel
    // The answer reaches its callback through a posted message.
    ASSERT_TRUE(WaitFor::messagesHandled());
    EXPECT_EQ(stack(), before);
    EXPECT_EQ(shownRows(), before);
    EXPECT_EQ(app->snapshots, snapshots);

    // OK starts again from the photo with the first style.
    chooseFromDuplicateMenu(1);
    question = waitForQuestion();
    ASSERT_NE(question, nullptr);
    question->exitModalState(1);
    settle();
    EXPECT_EQ(stack(), juce::StringArray({"Shade A"}));
    EXPECT_EQ(shownRows(), stack());
}

// ---- selection and rows -----------------------------------------------------------------------------

TEST_F(LayerPanelTest, CtrlClickTogglesAndTellsTheOwnerTheSingleLayerOrNull)
{
    buildStack({"A", "B", "C"});
    selectOnly({"A", "C"});
    const juce::ModifierKeys ctrl(juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::commandModifier);
    const auto ctrlClick = [&](LayerItem& item)
    {
        WindowTest::sendMouse(item, {230, 30}, juce::ModifierKeys(juce::ModifierKeys::commandModifier));
        WindowTest::sendMouse(item, {230, 30}, ctrl);
        WindowTest::sendMouse(item, {230, 30}, juce::ModifierKeys(juce::ModifierKeys::commandModifier));
        pump(20);
    };

    ctrlClick(*row("C"));
    EXPECT_EQ(app->told.back(), &layer("A")) << "two down to one";
    ctrlClick(*row("A"));
    EXPECT_EQ(app->told.back(), nullptr) << "one down to none";
    EXPECT_TRUE(app->layerManager->getSelectedLayers().empty());
    ctrlClick(*row("B"));
    ctrlClick(*row("C"));
    EXPECT_EQ(app->told.back(), nullptr) << "one up to two";

    // A plain click selects alone and leaves the list where it is.
    panel->getScroller()->setViewPosition(0, 0);
    WindowTest::click(*row("A"), {230, 30});
    pump(20);
    EXPECT_EQ(app->layerManager->getSelectedLayers(), std::vector<Layer*>{&layer("A")});
    EXPECT_EQ(app->told.back(), &layer("A"));
    EXPECT_EQ(panel->getScroller()->getViewPositionY(), 0);
    EXPECT_TRUE(row("A")->centerItem->nameLabel->isEditableOnSingleClick());
    EXPECT_FALSE(row("B")->centerItem->nameLabel->isEditableOnSingleClick());
}

TEST_F(LayerPanelTest, RowsMeasureTheirSubLayersAndShowWhatTheLayerIs)
{
    buildStack({"A", "B"});
    Layer& a = layer("A");
    for (int k : {0, 1, 3})
    {
        SCOPED_TRACE(k);
        while (int(a.subLayers.size()) < k)
        {
            auto sub = std::make_unique<SubLayer>();
            sub->name = "fx" + juce::String(int(a.subLayers.size()));
            sub->parent = &a;
            a.addSubLayer(std::move(sub));
        }
        panel->update();
        settle();
        LayerItem& item = *row("A");
        EXPECT_EQ(item.getHeight(), 41 + 26 * k);
        EXPECT_EQ(item.subRowContainer->getY(), 40);
        EXPECT_EQ(item.subRowContainer->getHeight(), 26 * k);
        ASSERT_EQ(int(item.subRows.size()), k);
        if (k > 1)
        {
            EXPECT_LT(item.subRows.back()->getY(), item.subRows.front()->getY()) << "the last sub-layer on top";
        }
        // The row below starts one pixel under the taller row above it.
        EXPECT_EQ(row("A")->getY(), row("B")->getBottom() + 1);
    }

    // A sub-layer of a hidden layer shows dimmed; sub-rows add below the
    // selection and are not renamed.
    a.setVisible(false);
    panel->update();
    SubLayerItem& first = *row("A")->subRows.front();
    EXPECT_EQ(first.visibleCheckbox->getNormalImage(), loadInterfaceImage("layer_dim"));
    EXPECT_FALSE(first.centerItem->nameLabel->isEditableOnSingleClick());
    SubLayerItem* added = row("A")->addSubLayer(std::make_unique<SubLayer>(), -1);
    settle();
    EXPECT_EQ(a.subLayers.back().get(), added->layer);
    EXPECT_EQ(row("A")->getHeight(), 41 + 26 * 4);
    // Moving the bottom sub-row to the top puts its sub-layer last in both lists.
    Layer* bottom = a.subLayers.front().get();
    row("A")->moveSubLayer(3, row("A")->subRows.front());
    EXPECT_EQ(a.subLayers.back().get(), bottom);
    EXPECT_EQ(row("A")->subRows.back()->layer, bottom);

    // A pinned layer shows its lock.
    panel->addLayerItem(std::make_unique<PinnedShade>(), 0);
    settle();
    EXPECT_NE(row("Pinned")->lockIcon, nullptr);
    EXPECT_EQ(row("A")->lockIcon, nullptr);
    selectOnly({"B"});
    panel->update();
    settle();
    panel->getScroller()->setViewPosition(0, 10000);
    pump(50);
    WindowTest::saveScreenshot(panel->createComponentSnapshot(panel->getLocalBounds()), "layers-panel-sub-rows");
    a.setVisible(true);
}

TEST_F(LayerPanelTest, HidingWhatNothingAboveNeedsRendersQuietlyShowingANeededLayerDoesNot)
{
    buildStack({"A", "B"});
    const auto overlayShown = [this]
    { return app->activityOverlay != nullptr && app->activityOverlay->getParentComponent() != nullptr; };
    const auto toggle = [&](const char* name)
    {
        juce::Button& box = *row(name)->visibleCheckbox;
        WindowTest::click(box, box.getLocalBounds().getCentre());
    };

    // The top layer: nothing above it renders again.
    int snapshots = app->snapshots;
    toggle("B");
    EXPECT_FALSE(layer("B").isVisible());
    EXPECT_FALSE(overlayShown());
    EXPECT_EQ(app->snapshots, snapshots + 1);
    settle();
    EXPECT_EQ(shownShade(), layer("A").shade.load()) << "the painting no longer shows B";

    // Shown again while it needs a render: the overlay is up.
    layer("B").shade = 200;
    layer("B").setNeedsRender(true);
    layer("B").delayMilliseconds = 200;
    toggle("B");
    EXPECT_TRUE(layer("B").isVisible());
    EXPECT_TRUE(overlayShown());
    settle();
    EXPECT_EQ(shownShade(), 200);
    layer("B").delayMilliseconds = 0;
}

TEST_F(LayerPanelTest, RenamingTheSelectedRowChangesTheNameOnlyAndClickingAnotherNameSelectsIt)
{
    buildStack({"A", "B"});
    selectOnly({"B"});
    const int snapshots = app->snapshots;
    const int renders = layer("B").renderCount;
    SxLabel& label = *row("B")->centerItem->nameLabel;
    label.showEditor();
    ASSERT_NE(label.getCurrentTextEditor(), nullptr);
    label.getCurrentTextEditor()->setText("Clouds", false);
    label.hideEditor(false);
    pump(50);
    EXPECT_EQ(layer("Clouds").getLayerName(), "Clouds");
    EXPECT_EQ(app->snapshots, snapshots);
    EXPECT_EQ(layer("Clouds").renderCount.load(), renders);
    EXPECT_TRUE(idle(*app));

    // A click on an unselected row's name selects that row.
    SxLabel& other = *row("A")->centerItem->nameLabel;
    WindowTest::click(other, other.getLocalBounds().getCentre());
    pump(30);
    EXPECT_TRUE(layer("A").isSelected());
    EXPECT_FALSE(layer("Clouds").isSelected());
    EXPECT_EQ(other.getCurrentTextEditor(), nullptr) << "no editing yet";
}

// ---- drag reordering --------------------------------------------------------------------------------

TEST_F(LayerPanelTest, DraggingMovesOneRowOrTheSelectedBlockAndTheStackFollows)
{
    buildStack({"D", "C", "B", "A"});

    // A and C selected, C dragged down until the block's place is 2.
    selectOnly({"A", "C"});
    settle();
    dragRow(*row("C"), placeCentre(3) + 4);
    settle();
    EXPECT_EQ(stack(), juce::StringArray({"B", "D", "A", "C"}));
    EXPECT_EQ(shownRows(), stack());
    EXPECT_EQ(shownShade(), layer("B").shade.load()) << "the painting follows the new order";

    // One unselected row up by one place swaps it with the row above.
    selectOnly({"A"});
    settle();
    dragRow(*row("D"), placeCentre(0));
    settle();
    EXPECT_EQ(stack(), juce::StringArray({"D", "B", "A", "C"}));
    EXPECT_EQ(shownRows(), stack());
    EXPECT_EQ(shownShade(), layer("D").shade.load());
}

TEST_F(LayerPanelTest, TheTopRowDraggedToTheBottomRendersEverythingOnceAndADropInPlaceNothing)
{
    buildStack({"C", "B", "A"});
    panel->selectItem(nullptr, false, true);
    settle();

    struct Case
    {
        const char* dragged;
        int toY;
        int steps;
        juce::StringArray expected;
        bool renders;
    };
    // The top row to the bottom; then a row moved a little within its own place.
    const Case cases[] = {{"A", placeCentre(2) + 6, 6, {"B", "C", "A"}, true},
                          {"C", placeCentre(1) + 10, 1, {"B", "C", "A"}, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.dragged);
        const int snapshots = app->snapshots;
        const int photoRenders = layer("B").renderCount + layer("C").renderCount + layer("A").renderCount;
        dragRow(*row(c.dragged), c.toY, c.steps);
        settle();
        EXPECT_EQ(stack(), c.expected);
        EXPECT_EQ(shownRows(), c.expected);
        const int renders = layer("B").renderCount + layer("C").renderCount + layer("A").renderCount;
        if (c.renders)
        {
            EXPECT_EQ(app->snapshots, snapshots + 1);
            EXPECT_EQ(renders, photoRenders + 3) << "every layer painted again, once";
        }
        else
        {
            EXPECT_EQ(app->snapshots, snapshots);
            EXPECT_EQ(renders, photoRenders);
        }
    }
}

TEST_F(LayerPanelTest, APinnedLayerGoesBackDirectlyAboveThePhotoAfterAnyDrag)
{
    buildStack({"B", "A"});
    panel->addLayerItem(std::make_unique<PinnedShade>(), 0);
    app->layerManager->keepPinnedLayerFirst();
    panel->update();
    panel->selectItem(nullptr, false, true);
    settle();
    ASSERT_EQ(stack(), juce::StringArray({"A", "B", "Pinned"}));
    app->requestFullRender();
    settle();

    // A pinned row does not move; dragging A below it leaves the pinned layer first.
    const int pinnedRenders = layer("Pinned").renderCount;
    dragRow(*row("A"), placeCentre(2) + 6);
    settle();
    EXPECT_EQ(stack(), juce::StringArray({"B", "A", "Pinned"}));
    EXPECT_EQ(shownRows(), stack());
    EXPECT_EQ(layer("Pinned").renderCount.load(), pinnedRenders) << "the render starts from layer 2";

    const juce::StringArray before = stack();
    dragRow(*row("Pinned"), placeCentre(0));
    settle();
    EXPECT_EQ(stack(), before) << "the pinned row stays";
}

TEST_F(LayerPanelTest, AQuickDragScrollsTheListAndTheGripArmsAtOnce)
{
    buildStack({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    SxScroller& scroller = *panel->getScroller();
    ASSERT_GT(panel->getRowContainer()->getHeight(), scroller.getHeight()) << "a list longer than its view";
    panel->selectItem(nullptr, false, true);
    scroller.setViewPosition(0, 0);
    settle();

    // Press and move at once: the list scrolls, the stack stays.
    const juce::StringArray before = stack();
    juce::Component& container = *panel->getRowContainer();
    const juce::ModifierKeys down(juce::ModifierKeys::leftButtonModifier);
    const juce::Point<int> start = scroller.getLocalPoint(row("8"), juce::Point<int>(30, 20));
    WindowTest::sendMouse(scroller, start, {});
    WindowTest::sendMouse(scroller, start, down);
    for (int i = 1; i <= 6; ++i)
        WindowTest::sendMouse(scroller, start.translated(0, -12 * i), down);
    WindowTest::sendMouse(scroller, start.translated(0, -72), {});
    pumpUntil([&] { return !scroller.isTimerRunning(SxScroller::glideTimer); });
    EXPECT_GT(scroller.getViewPositionY(), 20);
    EXPECT_EQ(stack(), before);
    EXPECT_FALSE(layer("8").isSelected()) << "a scroll is no click";
    scroller.setViewPosition(0, 0);
    settle();

    // A step into the grip strip moves the top row without waiting.
    LayerItem& top = *row("10");
    const juce::Point<int> grip = container.getLocalPoint(&top, juce::Point<int>(120, 30));
    WindowTest::sendMouse(container, grip, {});
    WindowTest::sendMouse(container, grip, down);
    WindowTest::sendMouse(container, {120, 5}, down);
    EXPECT_TRUE(panel->dragArmed);
    for (int i = 1; i <= 4; ++i)
        WindowTest::sendMouse(container, {120, 5 + 21 * i}, down);
    WindowTest::sendMouse(container, {120, 5 + 84}, {});
    settle();
    EXPECT_EQ(stack()[0], "9");
    EXPECT_EQ(stack()[1], "10");
}

// ---- end to end -------------------------------------------------------------------------------------------

// Real X input (xdotool) on the real window: three layers from the add menu,
// a rename, a hidden layer, a drag to the top, and undo.
TEST_F(LayerPanelTest, EndToEndWithRealInput)
{
    ASSERT_TRUE(haveProgram("xdotool")) << "xdotool is not installed (scripts/install-deps installs it)";
    load(TestEnvironment::sourceDir().getChildFile("samples/grace_hopper.jpg"));
    const auto onScreen = [](juce::Component& c, juce::Point<int> p) { return c.localPointToGlobal(p); };
    const auto xdo = [](const juce::String& command) { return WindowTest::runWhilePumping("xdotool " + command); };
    const auto clickAt = [&](juce::Point<int> p)
    { return xdo("mousemove --sync " + juce::String(p.x) + " " + juce::String(p.y) + " click 1"); };

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE(clickAt(onScreen(*panel->addButton, panel->addButton->getLocalBounds().getCentre())));
        ASSERT_TRUE(WaitFor::state(
            "the add menu open", [this]
            { return panel->getOpenPopover() != nullptr && panel->getOpenPopover()->getCallOutBox() != nullptr; }));
        SxPopoverComboBox* menu = panel->getOpenPopover();
        juce::Component* content = menu->getScroller()->getViewedComponent();
        juce::Component* entry = nullptr;
        for (juce::Component* child : content->getChildren())
            if (child->getName() == juce::String(i % 2))
                entry = child;
        ASSERT_NE(entry, nullptr);
        if (i == 0)
            WindowTest::saveScreenshot(screen(), "layers-e2e-menu");
        ASSERT_TRUE(clickAt(onScreen(*entry, entry->getLocalBounds().getCentre())));
        ASSERT_TRUE(WaitFor::state("layer " + juce::String(i + 1) + " added from the menu",
                                   [this, i] { return panel->getRows().size() == size_t(i + 2); }));
        settle();
    }
    ASSERT_EQ(panel->getRows().size(), 4u);
    for (int i = 1; i <= 4; ++i)
        static_cast<ShadeEffect*>(app->layerManager->getLayer(i))->shade = 30 * i;
    app->layerManager->invalidateAll();
    app->requestFullRender();
    settle();

    // Rename the selected (top) row: one click on its name, type, Return.
    // The panel may build its rows afresh while the window works (a layer's
    // controls shown again do that): only the layers are held across it.
    LayerItem& top = *panel->getRows().back();
    Layer* const topLayer = top.layer;
    SxLabel& name = *top.centerItem->nameLabel;
    ASSERT_TRUE(clickAt(onScreen(name, name.getLocalBounds().getCentre())));
    ASSERT_TRUE(WaitFor::state("the name's editor open", [&name] { return name.getCurrentTextEditor() != nullptr; }));
    ASSERT_TRUE(xdo("key --clearmodifiers ctrl+a type --delay 20 Evening"));
    ASSERT_TRUE(xdo("key Return"));
    EXPECT_TRUE(
        WaitFor::state("the top layer renamed Evening", [topLayer] { return topLayer->getLayerName() == "Evening"; }))
        << topLayer->getLayerName();

    // Hide the second from the top.
    LayerItem& second = *panel->getRows()[2];
    Layer* const secondLayer = second.layer;
    ASSERT_TRUE(clickAt(onScreen(*second.visibleCheckbox, second.visibleCheckbox->getLocalBounds().getCentre())));
    EXPECT_TRUE(WaitFor::state("the second layer hidden", [secondLayer] { return !secondLayer->isVisible(); }));
    settle();
    EXPECT_EQ(shownShade(), 120);
    WindowTest::saveScreenshot(screen(), "layers-e2e-before-drag");

    // Drag the bottom row to the top: press, hold, drag, release.
    Layer* bottom = panel->getRows().front()->layer;
    const juce::Point<int> grab = onScreen(*panel->getRows().front(), {40, 30});
    const juce::Point<int> destination = onScreen(*panel->getRowContainer(), {40, 10});
    // The press is held until the panel has armed the drag, however late a
    // busy machine hands it the press.
    ASSERT_TRUE(xdo("mousemove --sync " + juce::String(grab.x) + " " + juce::String(grab.y) + " mousedown 1"));
    ASSERT_TRUE(WaitFor::state("the row drag armed by the held press", [this] { return panel->dragArmed; }));
    juce::String drag;
    for (int step = 1; step <= 8; ++step)
        drag += " mousemove " + juce::String(grab.x) + " " +
                juce::String(grab.y + (destination.y - grab.y) * step / 8) + " sleep 0.05";
    drag += " sleep 0.1 mouseup 1";
    ASSERT_TRUE(xdo(drag.trimStart()));
    EXPECT_TRUE(WaitFor::state("the dragged row on top of the stack",
                               [&] { return app->layerManager->getLayer(4) == bottom; }));
    settle();
    ASSERT_EQ(app->layerManager->getLayer(4), bottom) << "the bottom layer is on top of the stack";
    EXPECT_EQ(shownRows()[0], bottom->getLayerName());
    EXPECT_EQ(shownShade(), 30) << "the painting follows the new order";
    WindowTest::saveScreenshot(screen(), "layers-e2e-after-drag");
    WindowTest::saveScreenshot(panel->createComponentSnapshot(panel->getLocalBounds()), "layers-panel");

    // Undo puts the order back, painting included. It rebuilds the stack from
    // its snapshot, so the layer objects held so far are gone: keep what is
    // compared.
    const juce::String bottomClass = bottom->getClassName();
    app->undo();
    settle();
    EXPECT_EQ(app->layerManager->getLayer(1)->getClassName(), bottomClass);
    EXPECT_EQ(shownRows()[0], "Evening");
    EXPECT_EQ(shownShade(), 120);
    EXPECT_EQ(panel->getRows().size(), 4u);
}
} // namespace
