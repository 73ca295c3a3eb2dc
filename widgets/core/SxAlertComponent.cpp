/*
 * Shows three kinds of pop-up over the main component: a one-button alert, an alert with Apply,
 * Quit and Cancel, and a message that fades by itself. The constructors do all the work of
 * showing: they attach, build the children and start the animation. From there numbered timers
 * carry each pop-up through landing, answering and removal, and the pop-ups ask for their own
 * deletion, so a listener must not keep a pointer to one. The two alerts share the building and
 * sliding helpers and ignore clicks while they move.
 */
#include "widgets/core/SxAlertComponent.h"

#include "widgets/core/SxImageButton.h"
#include "widgets/core/SxImageComponent.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxLabel.h"
#include "widgets/core/SxNamingDialog.h"
#include "widgets/core/SxPanelComponent.h"
#include "widgets/core/WidgetHost.h"

namespace
{
// Puts the 200 high alert just out of sight, with its bottom edge at -1. The anchored bounds below
// are where dropIn ends, so the two strings and the sums in dropIn have to be changed together.
const char* const alertBounds = "(parent.width / 2) - (width / 2), -201, left + 600, top + 200";
const char* const anchoredAlertBounds = "(parent.width / 2) - (width / 2), -25, left + 600, top + 200";

void addToMainComponent(juce::Component& alert)
{
    // Without a main component the alert stays without a parent, which the constructors check
    // before they animate it or make it modal.
    alert.setSize(600, 200);
    if (juce::Component* main = WidgetHost::current().getMainComponent())
    {
        main->addAndMakeVisible(alert);
        SxBounds::apply(alert, alertBounds);
    }
}

// Both alerts add the frame before their other children, so it lies behind them.
void addFrame(juce::Component& alert)
{
    auto* frame = new SxDialogPanelComponent();
    alert.addAndMakeVisible(frame);
    frame->setSize(alert.getWidth(), alert.getHeight());
    SxBounds::apply(*frame, "0, 0, left + parent.width, top + parent.height");
    frame->buildFrame();
}

SxImageComponent* addIcon(juce::Component& alert, const juce::String& bounds)
{
    auto* icon = new SxImageComponent();
    icon->showImageStretched("icon_png");
    icon->setInterceptsMouseClicks(false, false);
    alert.addAndMakeVisible(icon);
    SxBounds::apply(*icon, bounds);
    return icon;
}

SxLabel* addTitleLabel(juce::Component& alert, const juce::String& text, juce::Justification justification,
                       const juce::String& bounds)
{
    auto* label = new SxLabel("SxAlertLabel", text);
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(justification);
    label->setSize(190, 23);
    alert.addAndMakeVisible(label);
    SxBounds::apply(*label, bounds);
    return label;
}

// A dialog image button at half its artwork's size with its caption on it.
SxImageButton* addDialogButton(juce::Component& alert, juce::Button::Listener& listener, const juce::String& name,
                               const juce::String& normalName, const juce::String& labelName,
                               const juce::String& caption, const juce::String& bounds)
{
    auto* button = new SxImageButton(name);
    const juce::Image normal = loadInterfaceImage(normalName);
    // One picture serves both at rest and under the mouse, told apart by opacity, 0.9 against 1.0.
    // The pressed picture is the blue one for the dark buttons too.
    button->setImages(false, true, true, normal, 0.9f, {}, normal, 1.0f, {},
                      loadInterfaceImage("butn_blu-dialog-r-down"), 1.0f, {});
    // The size comes from the blue picture whichever one is shown, so blue and dark buttons start
    // out equally large.
    const juce::Image sizing = loadInterfaceImage("butn_blu-dialog-r");
    button->setSize(sizing.getWidth() / 2, sizing.getHeight() / 2);
    alert.addAndMakeVisible(button);
    SxBounds::apply(*button, bounds);
    button->addListener(&listener);

    auto* label = makeCaptionLabel(labelName, caption);
    label->setSize(190, 23);
    label->setJustificationType(juce::Justification::centred);
    button->addAndMakeVisible(label);
    // Placed relative to the button, so the button must have its size and the label must be on it
    // by now.
    label->setCentreRelative(0.5f, 0.45f);
    return button;
}

// Moves the alert from y = -201 to -201 + 200 - 24 = -25 in 300 ms, which is the place
// anchoredAlertBounds describes. The positioner goes first so that no relative bounds move the
// alert during the animation.
void dropIn(juce::Component& alert, EaseComponentAnimator& animator)
{
    alert.setPositioner(nullptr);
    const juce::Rectangle<int> bounds = alert.getBounds();
    animator.animateComponent(&alert, bounds.withY(bounds.getY() + bounds.getHeight() - 24), 1.0f, 300, false, 0.5, 0.5,
                              10);
}

// From the landed y = -25 the alert goes to -25 - 200 - 47 = -272, which leaves its bottom edge 72
// above the parent. The way is measured from the current bounds, so it should start only after the
// alert has landed.
void slideOut(juce::Component& alert, EaseComponentAnimator& animator)
{
    alert.setPositioner(nullptr);
    const juce::Rectangle<int> bounds = alert.getBounds();
    animator.animateComponent(&alert, bounds.withY(bounds.getY() - bounds.getHeight() - 47), 1.0f, 300, false, 0.5, 0.5,
                              9);
}
} // namespace

// ---- SxAlertComponent -------------------------------------------------------------

SxAlertComponent::SxAlertComponent(const juce::String& name, const juce::String& alertTitle,
                                   const juce::String& alertMessage, SxControlChangedCallback* alertListener)
    : SxComponent(juce::String()), listener(alertListener), title(alertTitle), message(alertMessage)
{
    setName(name);
    addToMainComponent(*this);
    addFrame(*this);
    addIcon(*this, "20, 55, left + 120, top + 120");
    addTitleLabel(*this, title, juce::Justification::centred,
                  "(parent.width / 2) - (190 / 2), 35, left + 190, top + 23");

    auto* text = new SxAlertPaintComponent();
    text->text = message;
    addAndMakeVisible(text);
    SxBounds::apply(*text, "150, 55, left + parent.width - 150 - 15, top + 90");

    doneButton = addDialogButton(*this, *this, "sxAlertDoneButton", "butn_blu-dialog-r", "doneLabel", "OK",
                                 "(parent.width / 2) - (97 / 2), parent.height - 31 - 20, left + 97, top + 31");

    // With no parent there is nothing to slide over, and the alert must not become modal while it
    // cannot be seen or answered.
    if (getParentComponent() == nullptr)
        return;
    dropIn(*this, animator);
    // As long as the slide takes, so timer 1 fires when the alert has landed.
    startTimer(1, 300);
    WidgetHost::current().enterModalComponent(this, true);
}

// Timers and animations are stopped before the children go, so neither works on a half-destroyed
// alert.
SxAlertComponent::~SxAlertComponent()
{
    stopTimer(1);
    stopTimer(2);
    stopTimer(3);
    animator.cancelAllAnimations(false);
    deleteAllChildren();
}

bool SxAlertComponent::keyPressed(const juce::KeyPress& key)
{
    // Its one button is both the default and the cancel answer.
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey)
    {
        answerWhenLanded(*this, animator, closing, *this, doneButton);
        return true;
    }
    return false;
}

void SxAlertComponent::buttonClicked(juce::Button*)
{
    // Takes one answer only, and none while the alert is still dropping in, when slideOut would
    // measure from a place halfway.
    if (closing || animator.isAnimating(this))
        return;
    closing = true;
    slideOut(*this, animator);
    // Timer 2 gives the answer when the slide has ended; timer 3 removes the alert 300 ms after
    // that, so it still exists while the listener runs.
    startTimer(2, 300);
    startTimer(3, 600);
}

void SxAlertComponent::timerCallback(int timerId)
{
    // These timers repeat until stopped; stopping first makes each step happen once.
    stopTimer(timerId);
    switch (timerId)
    {
    case 1:
        // From now on a resized window keeps it centred.
        if (!closing && getParentComponent() != nullptr)
            SxBounds::apply(*this, anchoredAlertBounds);
        break;
    case 2:
        // Modal state ends before the listener is called, so what the listener opens or does is
        // not held back by this alert. The listener receives the alert itself, not the button.
        WidgetHost::current().exitModalComponent(this);
        if (listener != nullptr)
            listener->controlChanged(this);
        break;
    case 3:
        setVisible(false);
        deleteComponentLater(this);
        break;
    default:
        break;
    }
}

// ---- SxAlertPaintComponent --------------------------------------------------------

SxAlertPaintComponent::SxAlertPaintComponent() : SxComponent(juce::String())
{
    // Clicks on the text go to the alert behind it.
    setInterceptsMouseClicks(false, false);
}

void SxAlertPaintComponent::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    g.setColour(juce::Colour(250, 250, 250));
    const juce::Font font(17.0f, juce::Font::plain);
    g.setFont(font);
    // Lines 0.85 of the font height apart, at most eight of them.
    juce::GlyphArrangement glyphs;
    // The last argument is added to the font height for each line: at height 17 it is -2.55, which
    // gives a step of 14.45. The first baseline is one ascent down, so the text begins at the top
    // edge.
    glyphs.addJustifiedText(font, text, 0.0f, font.getAscent(), float(getWidth()), juce::Justification::left,
                            0.85f * font.getHeight() - font.getHeight());
    // The eighth baseline lies seven steps below the first; the half pixel absorbs rounding.
    const float lastBaseline = font.getAscent() + 7.0f * 0.85f * font.getHeight() + 0.5f;
    // Runs backwards because removing a glyph shifts those after it.
    for (int i = glyphs.getNumGlyphs(); --i >= 0;)
        if (glyphs.getGlyph(i).getBaselineY() > lastBaseline)
            glyphs.removeRangeOfGlyphs(i, 1);
    glyphs.draw(g);
}

// ---- SxPluginAlertComponent -------------------------------------------------------

SxPluginAlertComponent::SxPluginAlertComponent(const juce::String& name, const juce::String& title,
                                               const juce::String& message, SxControlChangedCallback* alertListener)
    : SxComponent(juce::String()), listener(alertListener)
{
    setName(name);
    addToMainComponent(*this);
    addFrame(*this);
    addIcon(*this, "40, 40, 170, 170");
    addTitleLabel(*this, title, juce::Justification::left, "220, 35, left + 190, top + 23");
    auto* text = addTitleLabel(*this, message, juce::Justification::left, "220, 55, 600, top + 70");
    // The button row is 10 below the message's bottom edge. It is written into the bounds as a
    // fixed number, so the message must have its bounds first.
    const juce::String row = juce::String(text->getBottom() + 10);

    const juce::Image blue = loadInterfaceImage("butn_blu-dialog-r");
    const juce::Image dark = loadInterfaceImage("butn_blk-dialog-r");
    // Pictures are twice the size they are shown at. If both were 194 wide in the 600 wide alert,
    // Apply would start at 600 - 97 - 30 = 473, Quit at 600 - 194 - 40 = 366 and Cancel at 194.
    const juce::String half = juce::String(blue.getWidth() / 2);
    const juce::String halfHeight = juce::String(blue.getHeight() / 2);
    applyButton =
        addDialogButton(*this, *this, "pluginQuitAlertApplyButton", "butn_blu-dialog-r", "doneLabel", "Apply",
                        "parent.width - " + half + " - 30, " + row + ", left + " + half + ", top + " + halfHeight);
    quitButton = addDialogButton(*this, *this, "pluginQuitAlertQuitButton", "butn_blk-dialog-r", "quitLabel", "Quit",
                                 "parent.width - " + juce::String(dark.getWidth()) + " - 40, " + row + ", left + " +
                                     half + ", top + " + halfHeight);
    cancelButton = addDialogButton(
        *this, *this, "pluginQuitAlertCancelButton", "butn_blk-dialog-r", "cancelLabel", "Cancel",
        "0 + " + juce::String(dark.getWidth()) + ", " + row + ", left + " + half + ", top + " + halfHeight);

    if (getParentComponent() == nullptr)
        return;
    dropIn(*this, animator);
    startTimer(1, 300);
    WidgetHost::current().enterModalComponent(this, true);
}

SxPluginAlertComponent::~SxPluginAlertComponent()
{
    // Every timer number this class starts has to be in this list.
    for (int id : {1, 2, 3, 20})
        stopTimer(id);
    animator.cancelAllAnimations(false);
    deleteAllChildren();
}

bool SxPluginAlertComponent::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::returnKey || key == juce::KeyPress::escapeKey)
    {
        // Return answers Apply and Escape answers Cancel; Quit has no key.
        answerWhenLanded(*this, animator, closing, *this,
                         key == juce::KeyPress::returnKey ? applyButton : cancelButton);
        return true;
    }
    return false;
}

void SxPluginAlertComponent::buttonClicked(juce::Button* button)
{
    if (closing || animator.isAnimating(this))
        return;
    closing = true;
    slideOut(*this, animator);
    // Modal state ends at once here, before the slide is over, because Apply calls its listener
    // straight away.
    WidgetHost::current().exitModalComponent(this);
    // The listener tells the answers apart by what it receives: applyButton at once, quitButton
    // after 300 ms, or the alert itself after 300 ms for Cancel.
    if (button == applyButton)
    {
        // Deleted once the listener has acted on the answer.
        deleteComponentLater(this);
        if (listener != nullptr)
            listener->controlChanged(button);
    }
    else if (button == quitButton)
        startTimer(20, 300);
    else
    {
        startTimer(2, 300);
        startTimer(3, 600);
    }
}

void SxPluginAlertComponent::timerCallback(int timerId)
{
    stopTimer(timerId);
    switch (timerId)
    {
    case 1:
        // Skipped once an answer is given, so the slide out is not undone.
        if (!closing && getParentComponent() != nullptr)
            SxBounds::apply(*this, anchoredAlertBounds);
        break;
    case 2:
        if (listener != nullptr)
            listener->controlChanged(this);
        break;
    case 3:
        setVisible(false);
        deleteComponentLater(this);
        break;
    case 20:
        // Deletion is only requested here, so quitButton is still valid when the listener gets it
        // on the next line.
        deleteComponentLater(this);
        if (listener != nullptr)
            listener->controlChanged(quitButton);
        break;
    default:
        break;
    }
}

// ---- SxAlertFadeMessage -----------------------------------------------------------

SxAlertFadeMessage::SxAlertFadeMessage(const juce::String& name, const juce::String& text, void* messageOwner,
                                       int fadeMilliseconds, juce::Component* parent)
    : SxComponent(juce::String()), duration(fadeMilliseconds), owner(messageOwner)
{
    setName(name);
    // A null parent means the main component; if there is none either, the message stays without a
    // parent and is not seen.
    if (parent == nullptr)
        parent = WidgetHost::current().getMainComponent();
    if (parent != nullptr)
    {
        parent->addAndMakeVisible(this);
        // Covers the whole parent, and the picture and label let clicks through, so a click
        // anywhere on it reaches mouseDown.
        SxBounds::apply(*this, "0, 0, left + parent.width, top + parent.height");
    }
    // Stays transparent until timer 1 starts the fade, so it does not flash up at full strength.
    setAlpha(0.0f);

    auto* picture = new SxImageComponent();
    picture->showImageStretched("activity-window2");
    picture->setInterceptsMouseClicks(false, false);
    const juce::Image artwork = loadInterfaceImage("activity-window2");
    picture->setSize(artwork.getWidth() / 2, artwork.getHeight() / 2);
    addAndMakeVisible(picture);
    picture->setCentreRelative(0.5f, 0.45f);

    auto* label = new SxLabel("SxAlertFadeMessageLabel", text);
    label->setFont(juce::Font(26.0f, juce::Font::plain));
    label->setColour(juce::Label::textColourId, juce::Colour(250, 250, 250));
    label->setJustificationType(juce::Justification::centred);
    label->setInterceptsMouseClicks(false, false);
    label->setSize(190, 40);
    picture->addAndMakeVisible(label);
    label->setCentreRelative(0.5f, 0.5f);

    // One millisecond puts off the fade until the constructor has returned and the message loop
    // runs again.
    startTimer(1, 1);
}

SxAlertFadeMessage::~SxAlertFadeMessage()
{
    for (int id : {1, 2, 3})
        stopTimer(id);
    animator.cancelAllAnimations(false);
    deleteAllChildren();
}

void SxAlertFadeMessage::timerCallback(int timerId)
{
    stopTimer(timerId);
    switch (timerId)
    {
    case 1:
        animator.fadeIn(this, duration);
        // Counted from the start of the fade in, so the message stands fully visible for 1500 ms.
        // With a duration of 500, the fade out starts after 2000 ms and timer 3 removes the
        // message 500 ms later.
        startTimer(2, duration + 1500);
        break;
    case 2:
        animator.fadeOut(this, duration);
        startTimer(3, duration);
        break;
    case 3:
        setVisible(false);
        deleteComponentLater(this);
        break;
    default:
        break;
    }
}

void SxAlertFadeMessage::mouseDown(const juce::MouseEvent&)
{
    // A click ends the message early from whatever stage it is in. The timers are stopped first,
    // so that no later step fades it or asks for its deletion a second time.
    for (int id : {1, 2, 3})
        stopTimer(id);
    animator.cancelAllAnimations(false);
    setVisible(false);
    // Deletion is put off because the message is still handling its own mouse event.
    deleteComponentLater(this);
}
