#pragma once

#include "widgets/core/SxColorComponent.h"
#include "widgets/core/SxLabel.h"

// A whole number shown as a label on a dark field; a click turns it into a
// one-line editor of at most four characters (digits and signs), and Return
// or leaving the editor hands the typed text and its value clamped to the
// limits to the owner.
class EditableNumber : public SxComponent, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    // The owner is required and not owned.
    EditableNumber(const juce::String& initialText, EditableNumberCallback* owner);
    ~EditableNumber() override;

    // Both limits truncated toward zero.
    virtual void setLimits(double minimum, double maximum);
    virtual void reservedHook() {}
    // The editor's text as a whole number (a sign and leading digits; 0 when
    // there are none): the minimum when it lies below the minimum, else at
    // most the maximum.
    virtual int getClampedValue();

    void mouseDown(const juce::MouseEvent&) override {}
    void mouseDrag(const juce::MouseEvent&) override {}
    // Enters editing.
    void mouseUp(const juce::MouseEvent&) override;

    void buttonClicked(juce::Button*) override {}
    void textEditorTextChanged(juce::TextEditor&) override {}
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override {}
    void textEditorFocusLost(juce::TextEditor&) override;

    SxLabel* getLabel() const { return label; }
    juce::TextEditor* getEditor() const { return editor; }
    SxColorComponent* getHighlight() const { return highlight; }

private:
    // Leaves editing: the label shows the typed text, then the owner hears it.
    void finishEditing(bool returnPressed);

    SxLabel* label = nullptr;               // child
    juce::TextEditor* editor = nullptr;     // child
    EditableNumberCallback* owner;          // not owned
    SxColorComponent* background = nullptr; // child
    SxColorComponent* highlight = nullptr;  // child
    juce::String text;
    int32_t minimum = -100, maximum = 100;
};
