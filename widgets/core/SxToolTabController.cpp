/*
 * Lays out the buttons of the application's and the selected layer's tools in a row, followed by a
 * divider and the options of the current tool. Everything about tools comes from the source; the
 * strip owns only its divider, options holder and blocking cover. rebuildToolStrip detaches all
 * children, settles which tool is current, places the buttons and activates that tool. Between
 * rebuilds, toolSelected swaps the options shown.
 */
#include "widgets/core/SxToolTabController.h"

#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"

#include <algorithm>

namespace
{
constexpr int toolStep = 39;

bool listHas(const std::vector<SxTool*>& tools, const SxTool* tool)
{
    return std::find(tools.begin(), tools.end(), tool) != tools.end();
}
} // namespace

SxToolTabController::SxToolTabController(SxToolStripSource* toolSource) : SxComponent(), source(toolSource)
{
}

SxToolTabController::~SxToolTabController()
{
    // The tool buttons and options belong to their tools, not to the strip.
    if (toolOptionsHolder != nullptr)
        toolOptionsHolder->removeAllChildren();
    removeAllChildren();
    delete blockingComponent;
    delete divider;
    delete toolOptionsHolder;
}

void SxToolTabController::setEnabled(bool enabled)
{
    // Any old cover goes first, so disabling twice does not stack two. The new one is added last
    // and lies over the whole strip.
    delete blockingComponent;
    blockingComponent = nullptr;
    if (!enabled)
    {
        blockingComponent = new SxComponent("blockingComponent");
        addAndMakeVisible(blockingComponent);
        blockingComponent->setBounds("0, 0, left + parent.width, top + parent.height");
    }
    SxComponent::setEnabled(enabled);
}

void SxToolTabController::rebuildToolStrip(bool includeLayerTools, bool showToolOptions)
{
    // Detaches without deleting, as the buttons belong to their tools. On the early returns below
    // the strip stays empty, and its own parts are kept until the next full rebuild or the
    // destructor.
    removeAllChildren();
    if (source == nullptr)
        return;
    const std::vector<SxTool*> appTools = source->getApplicationTools();
    const bool hasLayer = source->hasSingleSelectedLayer();
    const std::vector<SxTool*> layerTools = hasLayer ? source->getSelectedLayerTools() : std::vector<SxTool*>();
    if (appTools.empty() && layerTools.empty())
        return;

    // The current tool may come from a layer that is no longer selected. It is only compared by
    // address here, and is dropped before it is passed to the source.
    if (!listHas(appTools, currentTool) && !listHas(layerTools, currentTool))
        currentTool = nullptr;
    if (hasLayer)
    {
        SxTool* active = source->getSelectedLayerActiveTool();
        // The layer's active tool replaces a current tool only if that one is missing or no longer
        // selected.
        if (active != nullptr && (currentTool == nullptr || !source->isToolSelected(currentTool)))
            currentTool = active;
    }
    if (currentTool == nullptr)
    {
        // Falls back on the pan tool, then on the layer's first tool; with neither, currentTool
        // stays null and nothing is activated.
        currentTool = source->getPanTool();
        if (currentTool == nullptr && hasLayer && !layerTools.empty())
            currentTool = layerTools.front();
    }

    int x = 0;
    const auto place = [this, &x](SxTool* tool)
    {
        juce::Component* button = source->getToolButton(tool);
        // A tool without a button leaves no gap, because x has not moved yet.
        if (button == nullptr)
            return;
        addAndMakeVisible(button);
        source->setToolCallback(tool, this);
        SxBounds::apply(*button, juce::String::formatted("%d, 3, left + 24, top + 24", x));
        x += toolStep;
    };
    for (SxTool* tool : appTools)
        place(tool);
    if (includeLayerTools && hasLayer)
        for (SxTool* tool : layerTools)
            place(tool);

    // Three placed buttons stand at 0, 39 and 78 and leave x at 117, so the divider starts at 120
    // and the options at 140.
    x += 3;
    // The strip's own parts were only detached above: the old ones go now.
    delete divider;
    auto* image = new SxImageComponent();
    image->setImage(loadInterfaceImage("icon_vert_divider"), juce::RectanglePlacement::stretchToFit);
    divider = image;
    addAndMakeVisible(divider);
    SxBounds::apply(*divider, juce::String::formatted("%d, 3, left + 2, top + 23", x));

    if (toolOptionsHolder != nullptr)
    {
        // The options belong to their tools, so they are detached before the holder is deleted.
        toolOptionsHolder->removeAllChildren();
        delete toolOptionsHolder;
    }
    toolOptionsHolder = new SxComponent("toolInsideUIComponent");
    addChildComponent(toolOptionsHolder);
    toolOptionsHolder->setBounds(juce::String::formatted("%d, 0, left + parent.width, top + 24 + 3", x + 20));
    toolOptionsHolder->setVisible(showToolOptions);

    if (currentTool != nullptr)
    {
        // The new holder must exist by now: toolSelected returns at once without one, should
        // activation call it.
        source->activateTool(currentTool);
        if (juce::Component* options = source->getToolOptions(currentTool))
            toolOptionsHolder->addAndMakeVisible(options);
    }
    // A strip rebuilt while disabled stays covered.
    if (blockingComponent != nullptr)
        addAndMakeVisible(blockingComponent);
}

void SxToolTabController::toolSelected(SxTool* tool, bool selected)
{
    if (toolOptionsHolder == nullptr)
        return;
    toolOptionsHolder->removeAllChildren();
    if (!selected || source == nullptr)
        return;
    // Only an application tool becomes current here; a layer tool just shows its options.
    if (listHas(source->getApplicationTools(), tool))
        currentTool = tool;
    if (juce::Component* options = source->getToolOptions(tool))
        toolOptionsHolder->addAndMakeVisible(options);
}
