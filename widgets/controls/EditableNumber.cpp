/*
 * Shows a number as text and lays an editor over it while the user types. A mouse release on the
 * field copies the label's text into the editor, shows it and gives it the focus. Return and loss
 * of focus both end in finishEditing, which copies the text back to the label and calls the owner
 * without a null check, so the owner must outlive the field.
 */
#include "widgets/controls/EditableNumber.h"

namespace
{
const juce::String wholeParent = "0, 0, left + parent.width, top + parent.height";

SxColorComponent* addFill(juce::Component& parent, SxArgbColor colour)
{
    auto* fill = new SxColorComponent();
    fill->setColor(colour);
    parent.addAndMakeVisible(fill);
    fill->setBounds(wholeParent);
    return fill;
}
} // namespace

EditableNumber::EditableNumber(const juce::String& initialText, EditableNumberCallback* numberOwner)
    : owner(numberOwner), text(initialText)
{
    background = addFill(*this, SxArgbColor(255, 65, 65, 65));
    highlight = addFill(*this, SxArgbColor(255, 255, 255, 255));
    highlight->setVisible(false);

    label = new SxLabel({}, {});
    label->setText(initialText, juce::dontSendNotification);
    addAndMakeVisible(label);
    label->setBounds(wholeParent);
    label->setFont(juce::Font(12.0f, juce::Font::plain));
    label->setJustificationType(juce::Justification::right);
    label->setColour(juce::Label::textColourId, juce::Colours::white);
    // The label covers the whole field, so clicks land on it; listening to it brings them to
    // mouseUp.
    label->addMouseListener(this, true);

    editor = new juce::TextEditor("EditableNumberTextEditor", 0);
    addChildComponent(editor);
    SxBounds::apply(*editor, wholeParent);
    editor->setMultiLine(false);
    editor->addListener(this);
    editor->setBorder(juce::BorderSize<int>(0));
    editor->setText(initialText, true);
    editor->applyFontToAllText(juce::Font(12.0f));
    editor->setSelectAllWhenFocused(true);
    editor->setInputRestrictions(4, "0123456789+-");
}

EditableNumber::~EditableNumber()
{
    // The listeners are removed while the label and the editor still exist.
    editor->removeListener(this);
    label->removeMouseListener(this);
    deleteAllChildren();
}

void EditableNumber::setLimits(double newMinimum, double newMaximum)
{
    minimum = int32_t(newMinimum);
    maximum = int32_t(newMaximum);
}

int EditableNumber::getClampedValue()
{
    // With the default limits of -100 and 100, "250" gives 100 and "-500" gives -100.
    const float value = float(editor->getText().getIntValue());
    if (float(minimum) > value)
        return minimum;
    return int(std::min(float(maximum), value));
}

void EditableNumber::mouseUp(const juce::MouseEvent&)
{
    highlight->setVisible(true);
    editor->setText(label->getText(), true);
    editor->setVisible(true);
    editor->grabKeyboardFocus();
}

void EditableNumber::textEditorReturnKeyPressed(juce::TextEditor&)
{
    finishEditing(true);
}

void EditableNumber::textEditorFocusLost(juce::TextEditor&)
{
    finishEditing(false);
}

void EditableNumber::finishEditing(bool returnPressed)
{
    // The label takes the text as typed, not the clamped value: "250" stays on show while the
    // owner gets "250" and 100.
    const juce::String typed = editor->getText();
    label->setText(typed, juce::dontSendNotification);
    // Hiding the focused editor takes its focus away, so Return is followed
    // by the focus-lost report for the same entry.
    editor->setVisible(false);
    if (returnPressed)
        owner->numberChanged(typed, getClampedValue());
    else
        owner->numberTextEntered(typed, getClampedValue());
    highlight->setVisible(false);
}
