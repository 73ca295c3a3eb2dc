/*
 * Drives the user interface one small step per tick. A tick is spent on a pending skip, on
 * confirming a crop, or on an action, in that order of priority; actions come from a queue that is
 * refilled from the plan whenever it runs dry, or from the slider mode. Actions find their targets
 * by searching the live component tree at that moment, so a control that is absent simply makes
 * the step do nothing. Skips and crop confirmations are not added to the action count.
 */
#include "addons/addons/TestAutomatedAddon.h"

#include "effects/layers/Layer.h"
#include "effects/layers/LayerManager.h"
#include "imaging/SxRandom.h"
#include "panels/CropController.h"
#include "panels/PresetImageList.h"
#include "panels/PresetPanelHost.h"
#include "widgets/controls/SxSlider.h"
#include "widgets/core/SxMainTabComponent.h"
#include "widgets/core/WidgetHost.h"

namespace
{
// The first shown descendant of that type (and name, when one is given).
template <typename Type> Type* findDescendant(juce::Component* root, const juce::String& name = {})
{
    if (root == nullptr)
        return nullptr;
    for (juce::Component* child : root->getChildren())
    {
        // A child is tested before its own descendants, so the match nearest the front of this
        // depth-first walk wins. Components that are not showing are passed over, which keeps the
        // driver from clicking what a user could not see.
        if (auto* match = dynamic_cast<Type*>(child);
            match != nullptr && child->isShowing() && (name.isEmpty() || child->getName() == name))
            return match;
        if (Type* found = findDescendant<Type>(child, name))
            return found;
    }
    return nullptr;
}

// The children from the last to the first, then each of those children's
// own descendants gathered the same way.
void collectBelow(juce::Component& parent, std::vector<juce::Component*>& into)
{
    // A whole level is added before any descent. For children A and B, where A holds A1 and A2,
    // the result is B, A, A2, A1. The slider indices in the log follow this order, not the order
    // on screen.
    std::vector<juce::Component*> level;
    for (int i = parent.getNumChildComponents(); --i >= 0;)
        level.push_back(parent.getChildComponent(i));
    into.insert(into.end(), level.begin(), level.end());
    for (juce::Component* child : level)
        collectBelow(*child, into);
}

int randomIndex(int count)
{
    // The count must be at least 1, which the callers ensure by checking for an empty list first.
    // With a count of 5, a draw of 0.5 gives int(2.5) = 2, and the limit keeps a draw of 1.0 at 4
    // instead of 5.
    return juce::jlimit(0, count - 1, int(systemRandomFloat() * float(count)));
}
} // namespace

TestAutomatedAddon::TestAutomatedAddon() = default;
TestAutomatedAddon::~TestAutomatedAddon() = default;

void TestAutomatedAddon::tick()
{
    if (paused)
        return;
    if (skipCount > 0)
    {
        --skipCount;
        return;
    }
    if (cropPending)
    {
        // The flag is cleared before the search, so a crop panel that cannot be found costs one
        // tick and is not waited for.
        cropPending = false;
        if (auto* crop = findDescendant<CropController>(WidgetHost::current().getMainComponent()))
            if (juce::Button* apply = crop->getApplyButton())
                apply->triggerClick();
        return;
    }
    if (sliderMode)
    {
        moveRandomSlider();
    }
    else
    {
        if (actionQueue.isEmpty())
            actionQueue = buildActionPlan();
        // A derived driver may return an empty plan, so the queue is tested again after the
        // refill. Such a tick runs no action but still counts.
        if (!actionQueue.isEmpty())
        {
            const int action = actionQueue.getFirst();
            // The entry leaves the queue before it runs, so an action that alters the queue works
            // on the remaining entries.
            actionQueue.remove(0);
            runAction(action);
        }
    }
    ++actionCount;
    if (countLabel != nullptr)
        countLabel->setText("Testing Action Count : " + juce::String(actionCount), juce::dontSendNotification);
}

juce::Array<int> TestAutomatedAddon::buildActionPlan()
{
    // The plan holds 23 steps and ends with a save. The crop step also uses a tick of its own for
    // the confirmation, which takes nothing from the queue, so one round without skips or extra
    // actions lasts 24 ticks. The zoom actions 12 and 13 are not in it and run only when something
    // else asks for them.
    juce::Array<int> plan{10, 10, 11, 1, 1, 2, 3, 10, 11, 4, 4, 10, 10, 11, 10, 4, 5, 6, 2, 1, 4, 4, 0};
    plan.addArray(extraActions());
    return plan;
}

juce::Array<int> TestAutomatedAddon::extraActions()
{
    return {};
}

void TestAutomatedAddon::runAction(int action)
{
    performAction(action);
}

void TestAutomatedAddon::performAction(int action)
{
    switch (action)
    {
    case 0:
        log("Image Save Hires");
        invokeCommand(savePhotoCommand);
        break;
    case 1:
        if (auto* list = findDescendant<PresetImageList>(WidgetHost::current().getMainComponent());
            list != nullptr && !list->thumbnailButtons.empty())
        {
            // The button index also selects the file name for the log. When there are fewer files
            // than buttons the name is left empty, but the click has already been requested.
            const int index = randomIndex(int(list->thumbnailButtons.size()));
            list->thumbnailButtons[size_t(index)]->triggerClick();
            const juce::Array<juce::File> presets = list->findPresetFiles({});
            log("Clicking Preset : " +
                (index < presets.size() ? presets[index].getFileNameWithoutExtension() : juce::String()));
        }
        break;
    case 2:
        log("Randomized Global");
        clickButton("randomizeButton");
        break;
    case 3:
        log("Crop");
        // The click is delivered later as a message, so the panel cannot be confirmed here; the
        // flag leaves that to the next tick.
        cropPending = true;
        clickButton("cropButton");
        break;
    case 4:
        // An index of 0 is a real slider, so only -1 counts as nothing moved. The step is then
        // silent in the log.
        if (const int index = moveSliderOfCurrentLayer(); index >= 0)
            log("Moved Slider : " + juce::String(index));
        break;
    case 5:
        log("Undo");
        invokeCommand(undoCommand);
        break;
    case 6:
        log("Redo");
        invokeCommand(redoCommand);
        break;
    case 12:
        log("Zoom In");
        clickButton("zoomInButton");
        break;
    case 13:
        log("Zoom Out");
        clickButton("zoomOutButton");
        break;
    default:
        // The plan's 10 and 11 are pauses that still count as steps.
        break;
    }
}

void TestAutomatedAddon::moveRandomSlider()
{
    // Draws below 0.5 save: 0.499 becomes 49 and saves, while 0.5 becomes 50 and moves a slider.
    // This save goes through the button, whereas action 0 uses the command.
    if (int(systemRandomFloat() * 100.0f) <= 49)
    {
        log("Image Save Hires");
        clickButton("savePhotoButton");
        return;
    }
    if (const int index = moveSliderOfCurrentLayer(); index >= 0)
        log("Moved Slider : " + juce::String(index));
}

void TestAutomatedAddon::log(const juce::String& text)
{
    if (logLabel != nullptr)
        logLabel->setText(text, juce::dontSendNotification);
}

juce::Button* TestAutomatedAddon::findButton(const juce::String& name) const
{
    return findDescendant<juce::Button>(WidgetHost::current().getMainComponent(), name);
}

bool TestAutomatedAddon::clickButton(const juce::String& name)
{
    juce::Button* button = findButton(name);
    if (button == nullptr)
        return false;
    button->triggerClick();
    return true;
}

// The false argument runs the command before this returns, unlike clickButton, whose click arrives
// later through the message queue. A main component that is not a command target makes this a
// no-op.
void TestAutomatedAddon::invokeCommand(int command)
{
    // Through the main component's command target, as the menu and the keys
    // reach it; a command that is disabled now does nothing, as for the user.
    if (auto* target = dynamic_cast<juce::ApplicationCommandTarget*>(WidgetHost::current().getMainComponent()))
        target->invoke(juce::ApplicationCommandTarget::InvocationInfo(command), false);
}

Layer* TestAutomatedAddon::currentLayer() const
{
    // An effect layer without an owner, or whose owner has no selection, stands for itself.
    Layer* effect = PresetPanelHost::current().getEffectLayer();
    if (effect != nullptr && effect->owner != nullptr)
        if (Layer* selected = effect->owner->getSelectedLayer())
            return selected;
    return effect;
}

int TestAutomatedAddon::moveSliderOfCurrentLayer()
{
    Layer* layer = currentLayer();
    if (layer == nullptr)
        return -1;
    const std::vector<SxMainTabComponent*> pages = layer->getTabComponents();
    if (pages.empty() || pages.front() == nullptr)
        return -1;
    std::vector<juce::Component*> below;
    collectBelow(*pages.front(), below);
    std::vector<SxSliderBase*> sliders;
    // Visibility is not tested here, so hidden sliders of the page can be chosen too, unlike the
    // buttons found by findDescendant.
    for (juce::Component* component : below)
        if (auto* slider = dynamic_cast<SxSliderBase*>(component))
            sliders.push_back(slider);
    if (sliders.empty())
        return -1;
    const int index = randomIndex(int(sliders.size()));
    // The slider keeps the value inside its own range.
    sliders[size_t(index)]->setValue(double(systemRandomFloat()), juce::sendNotificationAsync);
    return index;
}
