/*
 * Builds a tool bar from its entries and keeps the active tool, the button images and the visible
 * options in step. Entries are added first, then buildLayout() creates the components; before
 * that, selectEntry() only records the choice. Afterwards buttonClicked() either selects another
 * entry or toggles the current one. Buttons and entries are paired by index. Options are only lent
 * to the bar, so they must be detached before its containers are deleted.
 */
#include "addons/tools/SxToolLayoutController.h"

#include "effects/layers/LayerHost.h"
#include "effects/layers/SxTool.h"
#include "widgets/core/SxFrameworkImages.h"
#include "widgets/core/SxImages.h"

#include <algorithm>

SxToolLayoutComponent::~SxToolLayoutComponent() = default;

SxToolLayoutController::SxToolLayoutController() : SxComponent(juce::String()) {}

SxToolLayoutController::~SxToolLayoutController()
{
    // The base deletes the bar's children; the options belong to the entries.
    detachOptions();
}

void SxToolLayoutController::detachOptions()
{
    for (const auto& entry : entries)
        if (entry->optionsComponent != nullptr)
            if (juce::Component* parent = entry->optionsComponent->getParentComponent())
                parent->removeChildComponent(entry->optionsComponent.get());
}

// The bar does not change until buildLayout() runs again. Pointers to earlier entries stay valid,
// since only the owning pointers move when the vector grows.
void SxToolLayoutController::addEntry(std::unique_ptr<SxToolLayoutComponent> entry)
{
    entries.push_back(std::move(entry));
}

// The tool is read at once and must not be null; an entry without one has to come through
// addEntry().
void SxToolLayoutController::addTool(const juce::String& name, std::unique_ptr<juce::Component> options, SxTool* tool)
{
    auto entry = std::make_unique<SxToolLayoutComponent>();
    entry->name = name;
    entry->normalImage = tool->getNormalToolImage();
    entry->overImage = tool->getOverToolImage();
    entry->downImage = tool->getDownToolImage();
    entry->optionsComponent = std::move(options);
    entry->tool = tool;
    addEntry(std::move(entry));
}

HalfSizeImageButton* SxToolLayoutController::buttonFor(const SxToolLayoutComponent* entry) const
{
    // Both sizes limit the search, because buttons is empty before the layout and shorter than
    // entries while it is being built.
    for (size_t i = 0; i < entries.size() && i < buttons.size(); ++i)
        if (entries[i].get() == entry)
            return buttons[i];
    return nullptr;
}

void SxToolLayoutController::showImages(SxToolLayoutComponent& entry, bool asCurrent)
{
    HalfSizeImageButton* button = buttonFor(&entry);
    if (button == nullptr)
        return;
    const juce::Colour none = juce::Colours::transparentBlack;
    // The current tool shows its down image at rest and its normal image pressed.
    button->setImages(false, true, true, asCurrent ? entry.downImage : entry.normalImage, 0.9f, none, entry.overImage,
                      1.0f, none, asCurrent ? entry.normalImage : entry.downImage, 1.0f, none);
}

void SxToolLayoutController::selectEntry(SxToolLayoutComponent* entry)
{
    // Choosing the current entry again changes nothing; switching it off is left to
    // toggleCurrentTool().
    if (entry == nullptr || entry == currentEntry)
        return;
    if (currentEntry != nullptr)
    {
        showImages(*currentEntry, false);
        currentEntry->selected = false;
    }
    currentEntry = entry;
    entry->selected = true;
    if (currentToolComponent == nullptr)
        return;
    // This only detaches the previous options, which their entry still owns.
    currentToolComponent->removeAllChildren();
    if (entry->optionsComponent != nullptr)
    {
        currentToolComponent->addAndMakeVisible(entry->optionsComponent.get());
        entry->optionsComponent->setTopLeftPosition(0, 0);
    }
    LayerHost::current().activateTool(entry->tool, false);
    showImages(*entry, true);
    // toggleCurrentTool() may have hidden the container along with the previous tool.
    currentToolComponent->setVisible(true);
}

void SxToolLayoutController::toggleCurrentTool()
{
    if (currentEntry == nullptr)
        return;
    // The tool's own state decides, so one that was switched off elsewhere comes back with a
    // single click. The entry stays current either way.
    if (currentEntry->tool != nullptr && currentEntry->tool->isSelected())
    {
        showImages(*currentEntry, false);
        LayerHost::current().activateTool(nullptr, false);
        if (currentToolComponent != nullptr)
            currentToolComponent->setVisible(false);
    }
    else
    {
        showImages(*currentEntry, true);
        LayerHost::current().activateTool(currentEntry->tool, false);
        if (currentToolComponent != nullptr)
            currentToolComponent->setVisible(true);
    }
}

void SxToolLayoutController::buildLayout()
{
    if (entries.empty())
        return;
    // The options must leave before the delete, which would take them along with the other
    // children. Pointers obtained earlier from getButtons() and the component getters are dead
    // after this.
    detachOptions();
    buttons.clear();
    currentToolComponent = nullptr;
    delete insideComponent;
    insideComponent = nullptr;

    // currentToolComponent is null here, so the first entry becomes current without its tool being
    // activated; a click on its button does that if the tool is not selected yet.
    if (currentEntry == nullptr)
        selectEntry(entries.front().get());

    insideComponent = new SxComponent(juce::String());
    insideComponent->setComponentID("insideComponent");
    addAndMakeVisible(insideComponent);
    auto* mainTools = new SxComponent(juce::String());
    mainTools->setComponentID("mainToolsComponent");
    // A provisional size, since the width is known only once the buttons are placed.
    mainTools->setSize(1000, 50);
    insideComponent->addAndMakeVisible(mainTools);

    int x = 0;
    int widestOptions = 0;
    for (size_t i = 0; i < entries.size(); ++i)
    {
        SxToolLayoutComponent& entry = *entries[i];
        // The name is the entry's index, which buttonClicked() reads back, so it must stay a plain
        // number.
        auto* button = new HalfSizeImageButton(juce::String(int(i)));
        mainTools->addAndMakeVisible(button);
        const juce::Image& image = entry.normalImage;
        // Two images of 60 by 48 give buttons of 30 by 24 at 0 and 35, and leave x at 70.
        button->setBounds(x, 0, image.getWidth() / 2, image.getHeight() / 2);
        if (entry.tool != nullptr)
            button->setTooltip(entry.tool->getTooltip());
        button->addListener(this);
        buttons.push_back(button);
        showImages(entry, &entry == currentEntry);
        x += button->getWidth() + 5;
        // The widest options set the container's width, so the bar keeps its place when the tool
        // changes.
        if (entry.optionsComponent != nullptr)
            widestOptions = std::max(widestOptions, entry.optionsComponent->getWidth());
    }
    mainTools->setBounds(0, 0, x, getHeight());

    auto* divider = new QualityImageComponent("tool_divider-line");
    divider->setImage(loadInterfaceImage("tool_divider-line"), juce::RectanglePlacement::stretchToFit);
    divider->setBounds(mainTools->getWidth() + 5, 4, 2, 19);
    insideComponent->addAndMakeVisible(divider);

    currentToolComponent = new SxComponent(juce::String());
    currentToolComponent->setComponentID("currentToolComponent");
    insideComponent->addAndMakeVisible(currentToolComponent);
    // With x at 70 the options start at 85, past the divider at 75.
    currentToolComponent->setBounds(juce::String::formatted("%d, 0, left + %d, top + parent.height",
                                                            mainTools->getWidth() + 15, widestOptions));
    if (currentEntry->optionsComponent != nullptr)
    {
        currentToolComponent->addAndMakeVisible(currentEntry->optionsComponent.get());
        currentEntry->optionsComponent->setTopLeftPosition(0, 0);
    }

    // With 200 for the options and 70 for the buttons, the bar starts 100 + 35 = 135 left of the
    // middle and is 285 wide, 15 of it for the divider and its gaps.
    const int toolWidth = currentToolComponent->getWidth();
    const int mainWidth = mainTools->getWidth();
    insideComponent->setBounds(juce::String::formatted("(parent.width / 2) - %d, 0, left + %d, top + parent.height",
                                                       toolWidth / 2 + mainWidth / 2, toolWidth + mainWidth + 15));
}

void SxToolLayoutController::buttonClicked(juce::Button* button)
{
    const int index = button->getName().getIntValue();
    if (index < 0 || size_t(index) >= entries.size())
        return;
    SxToolLayoutComponent* entry = entries[size_t(index)].get();
    if (entry == currentEntry)
        toggleCurrentTool();
    else
        selectEntry(entry);
}
