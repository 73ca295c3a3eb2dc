/*
 * Builds two kinds of captioned row. The first puts one or two tools on a divider image below its
 * title; the second sets a combo box beside its title and passes the box's changes on to one
 * listener. Both lay themselves out completely in the constructor, with bounds given as
 * expressions of the parent's size.
 */
#include "widgets/core/SxToolHoldingComponent.h"

#include "widgets/core/SxComboBox.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxLabel.h"

SxToolHoldingComponent::SxToolHoldingComponent(const juce::String& name, const juce::String& title,
                                               juce::Component* firstTool, juce::Component* secondTool)
    : SxComponent(name)
{
    // A second tool given alone is ignored as well: it is neither stored nor made a child.
    if (firstTool == nullptr)
        return;
    setBounds(juce::String("0, 0, left + parent.width, top + 50"));
    tools.add(firstTool);
    if (secondTool != nullptr)
        tools.add(secondTool);

    SxLabel* label = makeCaptionLabel("SxLabelSliderLabel", title);
    label->setBounds(0, 0, 190, 23);
    label->setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(label);

    auto* divider = new SxImageComponent();
    divider->showImageStretched(secondTool == nullptr ? "tool_divider_1" : "tool_divider_2or4");
    addAndMakeVisible(divider);
    divider->setBounds(juce::String("5, 15, left + 251, top + 47"));

    // The tools are children of the divider, so parent.width below is the divider's 251, not the
    // width of the strip. Two tools start at about 72 and 128, a single one at 100.
    divider->addAndMakeVisible(firstTool);
    if (secondTool == nullptr)
    {
        SxBounds::apply(*firstTool, "100, 0, left + 50, top + 30");
        return;
    }
    SxBounds::apply(*firstTool, "parent.width * 0.385 - (50 / 2), 0, left + 50, top + 30");
    divider->addAndMakeVisible(secondTool);
    SxBounds::apply(*secondTool, "parent.width * 0.61 - (50 / 2), 0, left + 50, top + 30");
}

SxToolHoldingComponent::~SxToolHoldingComponent()
{
    deleteAllChildren();
}

SxLabelComboBox::SxLabelComboBox(const juce::String& name, const juce::String& title,
                                 juce::ComboBox::Listener* listener)
    : SxComponent(name), changeListener(listener)
{
    setBounds(juce::String("0, 0, left + parent.width, top + 20"));
    SxLabel* label = makeCaptionLabel("SxLabelSliderLabel", title);
    label->setBounds(0, 1, 190, 23);
    label->setJustificationType(juce::Justification::centredLeft);
    addAndMakeVisible(label);
    const int textWidth = label->getTextWidth();

    comboBox = new SxComboBox(name);
    comboBox->setColour(juce::PopupMenu::backgroundColourId, juce::Colour(65, 65, 65));
    addAndMakeVisible(comboBox);
    comboBox->addListener(this);
    // The right edge works out as parent.width, since left cancels itself. A caption 60 wide in a
    // row of 200 gives a box from 65 to 200.
    comboBox->setBounds(juce::String(textWidth) + " + 5, 0, left + parent.width - left, top + parent.height");
}

SxLabelComboBox::~SxLabelComboBox()
{
    comboBox->removeListener(this);
    deleteAllChildren();
}

void SxLabelComboBox::addItem(const juce::String& text, int itemId)
{
    comboBox->addItem(text, itemId);
}

void SxLabelComboBox::selectItem(int itemId)
{
    // Notifies, so that a choice made by code reaches changeListener like one made by the user.
    comboBox->setSelectedId(itemId, juce::sendNotification);
}

int SxLabelComboBox::getSelectedId()
{
    return comboBox->getSelectedId();
}

void SxLabelComboBox::comboBoxChanged(juce::ComboBox* box)
{
    // Passes on the inner box, not this row, so a listener that compares pointers must compare
    // with comboBox.
    if (changeListener != nullptr)
        changeListener->comboBoxChanged(box);
}
