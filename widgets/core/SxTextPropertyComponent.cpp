/*
 * Turns a dropped file into a relative path in a text property. The drop is declined by the
 * framework's label and taken by this component, which looks the label up anew each time.
 */
#include "widgets/core/SxTextPropertyComponent.h"

SxTextPropertyComponent::SxTextPropertyComponent(const juce::String& propertyName, int maxNumChars, bool isMultiLine,
                                                 const juce::File& folder, bool isEditable)
    : juce::TextPropertyComponent(propertyName, maxNumChars, isMultiLine, isEditable), baseFolder(folder)
{
    // The framework's label would take the drop itself and append the full
    // paths; declining there lets the drop reach this component.
    juce::TextPropertyComponent::setInterestedInFileDrag(false);
}

juce::Label* SxTextPropertyComponent::label() const
{
    // Takes the first direct child that is a label; callers must handle null.
    for (juce::Component* child : getChildren())
        if (auto* found = dynamic_cast<juce::Label*>(child))
            return found;
    return nullptr;
}

bool SxTextPropertyComponent::isInterestedInFileDrag(const juce::StringArray& files)
{
    return !files.isEmpty() && label() != nullptr;
}

void SxTextPropertyComponent::filesDropped(const juce::StringArray& files, int, int)
{
    juce::Label* text = label();
    if (files.isEmpty() || text == nullptr)
        return;
    // With a base folder of /work, a dropped /work/img/a.png becomes img/a.png. The property then
    // gets the text as the label holds it.
    text->setText(juce::File(files[0]).getRelativePathFrom(baseFolder), juce::sendNotificationSync);
    setText(text->getText());
    text->showEditor();
}
