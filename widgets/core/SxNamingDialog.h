#pragma once

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/SxTextButtons.h"

class SxScrollerLookAndFeel;

// Small modal dialogs that drop from the top edge of the main component, ask
// for a text and hand it to their owner. Constructing one opens it; it
// deletes itself once it has closed, so nobody else ever deletes it.

// A one-line name (at most 20 letters, digits, "_", "-" and spaces) with Ok and
// Cancel. Ok tells the owner at the click that a name is coming
// (nameConfirmed), and the name through an SxNameDialogPassMessage once the
// closing slide has ended; Cancel tells nobody.
class SxNamingDialog : public SxDialogPanelComponent, public juce::Button::Listener, public juce::ChangeListener
{
public:
    // The component argument is not used: the dialog always opens on the main
    // component. The owner must not be null.
    SxNamingDialog(const juce::String& name, SxNamingDialogCallback* owner, const juce::String& prompt,
                   juce::Component* component);
    ~SxNamingDialog() override;

    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    juce::TextEditor* getNameBox() const { return nameBox; }
    juce::Button* getOkButton() const { return okButton; }
    juce::Button* getCancelButton() const { return cancelButton; }
    bool isClosing() const { return closing; }

    SxNamingDialogCallback* owner;
    EaseComponentAnimator animator;

private:
    juce::TextEditor* nameBox = nullptr;            // child
    SxRoundRectangleButton* okButton = nullptr;     // child
    SxRoundRectangleButton* cancelButton = nullptr; // child
    juce::Button* clickedButton = nullptr;
    bool closing = false;
};

// Carries a naming dialog's text to its owner on the message thread, then
// deletes the dialog.
class SxNameDialogPassMessage : public juce::CallbackMessage
{
public:
    SxNameDialogPassMessage(SxNamingDialog* dialog, const juce::String& text);
    void messageCallback() override;

    juce::Component::SafePointer<SxNamingDialog> dialog;
    juce::String text;
};

// A larger, optionally multi-line text with Ok and Cancel; Ok tells the owner
// (which may be null) at the click.
class SxTextEditSimpleDialog : public SxDialogPanelComponent, public juce::Button::Listener, public juce::ChangeListener
{
public:
    SxTextEditSimpleDialog(const juce::String& name, SxNamingDialogCallback* owner, const juce::String& text,
                           const juce::Font& font, bool multiLine);
    ~SxTextEditSimpleDialog() override;

    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button* button) override;
    void changeListenerCallback(juce::ChangeBroadcaster* source) override;

    juce::TextEditor* getTextBox() const { return textBox; }
    juce::Button* getOkButton() const { return okButton; }
    juce::Button* getCancelButton() const { return cancelButton; }

    SxNamingDialogCallback* owner;
    EaseComponentAnimator animator;

private:
    juce::TextEditor* textBox = nullptr;            // child
    SxRoundRectangleButton* okButton = nullptr;     // child
    SxRoundRectangleButton* cancelButton = nullptr; // child
    juce::Button* clickedButton = nullptr;
    bool closing = false;
    std::unique_ptr<SxScrollerLookAndFeel> textBoxLook;
};

// Deletes the component once the message that is being handled now has
// finished (a widget that ends itself from inside its own callbacks).
void deleteComponentLater(juce::Component* component);

// A key that answers a box dropping in from the top edge (a naming dialog, an
// alert) comes while it still moves, where a click is not taken: typed at
// once after the key that opened it. The box lands at once and takes the
// answer there, as the button would at rest, before the keys typed after it.
void answerWhenLanded(juce::Component& box, EaseComponentAnimator& animator, bool closing,
                      juce::Button::Listener& listener, juce::Button* button);
