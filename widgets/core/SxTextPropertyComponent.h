#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's text property component, with a file dropped on its label
// taken as a path relative to a base folder that the owner passes (rather
// than a fixed development folder): the first file only, the text handed to
// the property, then the label's editor opened.
class SxTextPropertyComponent : public juce::TextPropertyComponent, public juce::FileDragAndDropTarget
{
public:
    SxTextPropertyComponent(const juce::String& propertyName, int maxNumChars, bool isMultiLine,
                            const juce::File& baseFolder, bool isEditable = true);

    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;

private:
    juce::Label* label() const;

    juce::File baseFolder;
};
