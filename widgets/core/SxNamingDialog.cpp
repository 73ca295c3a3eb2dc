/*
 * Runs two text prompts through one cycle: build out of sight, drop in, take one answer, slide
 * out, delete. Both constructors depend on order: size first, then frame, then text box, then the
 * buttons placed from that box. A click starts the slide and records the button; the animator's
 * change callback acts on it once the slide has ended. That callback belongs to the dialog being
 * ended, so deletion goes through the message queue. The naming dialog hands its text over in a
 * queued message, the text dialog directly at the click.
 */
#include "widgets/core/SxNamingDialog.h"

#include "widgets/core/SxLabel.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxTextButtons.h"
#include "widgets/core/WidgetHost.h"

namespace
{
const char* const allowedNameCharacters = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_- ";
constexpr int maximumNameLength = 20;

// The blue Ok button and the dark Cancel button of both dialogs, side by side
// under the text box.
void addDialogButtons(juce::Component& dialog, juce::Button::Listener& listener, const juce::String& okName,
                      const juce::String& cancelName, const juce::Rectangle<int>& box, SxRoundRectangleButton*& ok,
                      SxRoundRectangleButton*& cancel)
{
    ok = new SxRoundRectangleButton(okName, "Ok", {}, 3, SxArgbColor(255, 79, 195, 212), SxArgbColor(255, 79, 195, 212),
                                    SxArgbColor(255, 81, 196, 212), SxArgbColor(255, 61, 176, 192));
    dialog.addAndMakeVisible(ok);
    // In a 400-pixel dialog Cancel spans x 124 to 195 and Ok starts at 205, a 10-pixel gap around
    // the centre.
    ok->setBounds(dialog.getWidth() / 2 + 5, box.getBottom() + 12, 71, 22);

    cancel = new SxRoundRectangleButton(cancelName, "Cancel", {}, 3, SxArgbColor(255, 75, 75, 75),
                                        SxArgbColor(255, 75, 75, 75), SxArgbColor(255, 79, 195, 212),
                                        SxArgbColor(255, 59, 59, 59));
    dialog.addAndMakeVisible(cancel);
    cancel->setBounds(dialog.getWidth() / 2 - 76, box.getBottom() + 12, 71, 22);

    ok->addListener(&listener);
    cancel->addListener(&listener);
}

// Opens the dialog on the main component just above its top edge; false when
// there is no main component to open on.
bool placeAboveTopEdge(SxComponent& dialog, const juce::String& expression, int width, int height)
{
    juce::Component* main = WidgetHost::current().getMainComponent();
    // The size is set even without a main component, because the constructors lay out the frame
    // and buttons from it either way.
    dialog.setSize(width, height);
    if (main == nullptr)
        return false;
    // The dialog needs its parent before the expression is set, since that refers to the parent's
    // width.
    main->addAndMakeVisible(dialog);
    dialog.setBounds(expression);
    return true;
}

// Lands both dialogs at y -25: -151 + 150 - 24 for the naming dialog, -201 + 200 - 24 for the text
// dialog. The top 25 pixels stay out of sight.
void dropIn(juce::Component& dialog, EaseComponentAnimator& animator)
{
    // A positioner left over from the bounds expression could move the dialog back while it is
    // animated.
    dialog.setPositioner(nullptr);
    const juce::Rectangle<int> bounds = dialog.getBounds();
    animator.animateComponent(&dialog, bounds.withY(bounds.getY() + bounds.getHeight() - 24), 1.0f, 450, false, 0.0,
                              0.0, 10);
}

// The dialog's caption, centred across it at that fraction of its height.
void addCaption(SxComponent& dialog, const juce::String& text, float centreY)
{
    auto* label = makeCaptionLabel("savePresetLabel", text);
    label->setSize(190, 23);
    label->setJustificationType(juce::Justification::centred);
    dialog.addAndMakeVisible(label);
    // Measured against the parent, so the label must already be a child: 0.3 of a 150-pixel dialog
    // puts its centre at y 45.
    label->setCentreRelative(0.5f, centreY);
}

// Focuses the text box and drops the dialog in, modal on the main component.
void showModal(SxComponent& dialog, juce::TextEditor& box, EaseComponentAnimator& animator)
{
    // JUCE asserts when a component that is not on screen asks for the keyboard focus.
    if (box.isShowing())
        box.grabKeyboardFocus();
    dropIn(dialog, animator);
    WidgetHost::current().enterModalComponent(&dialog, true);
}

// Escape answers the dialog as Cancel would and Return as Ok would.
bool answerKey(const juce::KeyPress& key, juce::Button::Listener& dialog, juce::Button* ok, juce::Button* cancel)
{
    // The handler applies its own guards, so a key that comes while the dialog moves is used up
    // without effect.
    if (key == juce::KeyPress::escapeKey)
    {
        dialog.buttonClicked(cancel);
        return true;
    }
    if (key == juce::KeyPress::returnKey)
    {
        dialog.buttonClicked(ok);
        return true;
    }
    return false;
}

// Takes a resting dialog fully past the edge: at height 150, from y -25 to -25 - 150 - 47 = -222.
void slideUp(juce::Component& dialog, EaseComponentAnimator& animator)
{
    dialog.setPositioner(nullptr);
    const juce::Rectangle<int> bounds = dialog.getBounds();
    animator.animateComponent(&dialog, bounds.withY(bounds.getY() - bounds.getHeight() - 47), 1.0f, 400, false, 0.5,
                              0.5, 9);
}
} // namespace

void deleteComponentLater(juce::Component* component)
{
    juce::Component::SafePointer<juce::Component> pointer(component);
    // The safe pointer turns null if the component is deleted before the call runs, and deleting
    // null does nothing.
    juce::MessageManager::callAsync([pointer] { delete pointer.getComponent(); });
}

void answerWhenLanded(juce::Component& box, EaseComponentAnimator& animator, bool closing,
                      juce::Button::Listener& listener, juce::Button* button)
{
    // A closing box keeps its slide, because the end of it leads to the deletion; the dialog's
    // handler then ignores the answer.
    if (!closing)
        animator.cancelAnimation(&box, true);
    listener.buttonClicked(button);
}

// ---- SxNamingDialog ---------------------------------------------------------------

SxNamingDialog::SxNamingDialog(const juce::String& name, SxNamingDialogCallback* dialogOwner,
                               const juce::String& prompt, juce::Component* /*component*/)
    : owner(dialogOwner)
{
    jassert(owner != nullptr);
    setName(name);
    const bool shown = placeAboveTopEdge(*this, "(parent.width / 2) - (width / 2), -151, left+400, top+150", 400, 150);

    setTitle({});
    buildFrame();

    addCaption(*this, prompt, 0.3f);

    nameBox = new juce::TextEditor("presetNameBox", 0);
    nameBox->setPopupMenuEnabled(false);
    nameBox->setInputRestrictions(maximumNameLength, allowedNameCharacters);
    // The box keeps Return and Escape for itself: they answer the dialog from
    // there as they do from anywhere else in it.
    nameBox->onReturnKey = [this] { answerWhenLanded(*this, animator, closing, *this, okButton); };
    // Both buttons are still null here. The lambdas read the fields when a key comes, after
    // addDialogButtons has filled them.
    nameBox->onEscapeKey = [this] { answerWhenLanded(*this, animator, closing, *this, cancelButton); };
    addAndMakeVisible(nameBox);
    nameBox->setSize(150, 25);
    SxBounds::apply(*nameBox, "parent.width / 2 - (width / 2), 60, left+150, top+25");

    // Needs the final bounds of the box: it ends at y 85, which puts the buttons at y 97.
    addDialogButtons(*this, *this, "savePresetDoneButton", "cancelPresetDoneButton", nameBox->getBounds(), okButton,
                     cancelButton);

    if (shown)
        showModal(*this, *nameBox, animator);
}

SxNamingDialog::~SxNamingDialog()
{
    animator.removeChangeListener(this);
    // Stops the movement without jumping to its target, after the listener is gone, so that no
    // callback reaches a dialog being destroyed.
    animator.cancelAllAnimations(false);
}

bool SxNamingDialog::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey)
    {
        answerWhenLanded(*this, animator, closing, *this, key == juce::KeyPress::returnKey ? okButton : cancelButton);
        return true;
    }
    return false;
}

void SxNamingDialog::buttonClicked(juce::Button* button)
{
    // Once closing, the dialog answers nothing more: the owner hears at most once.
    if (button == nullptr || closing || animator.isAnimating(this))
        return;
    // Set before the owner is called, so a second answer arriving from inside nameConfirmed is
    // already refused.
    closing = true;
    // The owner learns at once, before the modal state ends, that a name is coming.
    if (button == okButton && owner != nullptr)
        owner->nameConfirmed(this);
    slideUp(*this, animator);
    juce::Component::unfocusAllComponents();
    clickedButton = button;
    // Registered once clickedButton is set, since the callback ignores any change without it.
    animator.addChangeListener(this);
    WidgetHost::current().exitModalComponent(this);
}

// Ends the dialog after the slide. Ok empties it and posts the text, leaving the deletion to the
// message; Cancel only schedules the deletion.
void SxNamingDialog::changeListenerCallback(juce::ChangeBroadcaster*)
{
    // The animator also announces the slide's start; only its end counts.
    if (clickedButton == nullptr || animator.isAnimating(this))
        return;
    animator.removeChangeListener(this);
    if (clickedButton == okButton)
    {
        // Copied out now, because deleteAllChildren destroys the box.
        const juce::String text = nameBox->getText();
        // The title label belongs to the panel, not to its children.
        if (getTitleLabel() != nullptr)
            removeChildComponent(getTitleLabel());
        deleteAllChildren();
        nameBox = nullptr;
        okButton = cancelButton = nullptr;
        // With this null, a further change notification returns at the guard instead of posting
        // the text twice.
        clickedButton = nullptr;
        (new SxNameDialogPassMessage(this, text))->post();
        return;
    }
    deleteComponentLater(this);
}

SxNameDialogPassMessage::SxNameDialogPassMessage(SxNamingDialog* d, const juce::String& t) : dialog(d), text(t)
{
}

void SxNameDialogPassMessage::messageCallback()
{
    WidgetHost::current().focusImageView();
    // The dialog may have been deleted while the message was queued; the text is then dropped.
    SxNamingDialog* d = dialog.getComponent();
    if (d == nullptr)
        return;
    if (d->owner != nullptr)
        d->owner->nameEntered(text, d);
    // Asked for again rather than using d, since the owner may have deleted the dialog inside
    // nameEntered.
    delete dialog.getComponent();
}

// ---- SxTextEditSimpleDialog -------------------------------------------------------

SxTextEditSimpleDialog::SxTextEditSimpleDialog(const juce::String& name, SxNamingDialogCallback* dialogOwner,
                                               const juce::String& text, const juce::Font& font, bool multiLine)
    : owner(dialogOwner)
{
    setName(name);
    const bool shown = placeAboveTopEdge(*this, "(parent.width / 2) - (width / 2), -201, left+400, top+200", 400, 200);

    setTitle({});
    buildFrame();

    addCaption(*this, "Edit Text", 0.212f);

    textBox = new juce::TextEditor("SxRipTextItemTextEditor");
    textBox->setTextToShowWhenEmpty("Bubble Text....", juce::Colour(105, 105, 105));
    textBox->setMultiLine(multiLine, true);
    // Return typed in the box goes into the text, so it does not answer as Ok from there.
    textBox->setReturnKeyStartsNewLine(true);
    textBox->setTooltip("Type text here.");
    textBox->setFont(font);
    textBox->setText(text, false);
    textBox->applyFontToAllText(font);
    textBox->moveCaretToEnd();
    // setLookAndFeel takes no ownership, so the dialog keeps the look alive for as long as the box
    // uses it.
    textBoxLook = std::make_unique<SxScrollerLookAndFeel>();
    textBox->setLookAndFeel(textBoxLook.get());
    textBox->setScrollBarThickness(10);
    addAndMakeVisible(textBox);
    textBox->setSize(370, 86);
    SxBounds::apply(*textBox, "parent.width / 2 - (370 / 2), 50, left+370, top+86");

    addDialogButtons(*this, *this, "SxTextEditSimpleDialogDoneButton", "cancelSxTextEditSimpleDialogDoneButton",
                     textBox->getBounds(), okButton, cancelButton);

    if (shown)
        showModal(*this, *textBox, animator);
}

SxTextEditSimpleDialog::~SxTextEditSimpleDialog()
{
    animator.removeChangeListener(this);
    animator.cancelAllAnimations(false);
    // The box goes before its look.
    if (textBox != nullptr)
        textBox->setLookAndFeel(nullptr);
    if (getTitleLabel() != nullptr)
        removeChildComponent(getTitleLabel());
    // Left to the base destructor, this would come too late: textBoxLook is destroyed before that
    // runs.
    deleteAllChildren();
}

bool SxTextEditSimpleDialog::keyPressed(const juce::KeyPress& key)
{
    return answerKey(key, *this, okButton, cancelButton);
}

// Both answers slide out alike; only Ok reads the box, and the owner is called last, when the
// closing state is complete.
void SxTextEditSimpleDialog::buttonClicked(juce::Button* button)
{
    if (button == nullptr || closing || animator.isAnimating(this))
        return;
    slideUp(*this, animator);
    closing = true;
    clickedButton = button;
    animator.addChangeListener(this);
    juce::Component::unfocusAllComponents();
    if (owner != nullptr && button == okButton)
        owner->nameEntered(textBox->getText(), this);
}

void SxTextEditSimpleDialog::changeListenerCallback(juce::ChangeBroadcaster*)
{
    if (clickedButton == nullptr || animator.isAnimating(this))
        return;
    animator.removeChangeListener(this);
    // The modal state lasts until the slide has ended here, whereas the naming dialog leaves it at
    // the click.
    WidgetHost::current().exitModalComponent(this);
    setVisible(false);
    deleteComponentLater(this);
}
