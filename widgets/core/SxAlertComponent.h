#pragma once

#include "widgets/core/EaseComponentAnimator.h"
#include "widgets/core/SxComponent.h"
#include "widgets/core/SxImageButton.h"

// The program's own alert boxes. Each drops from the top edge of the main
// component, holds the modal state while it is shown and deletes itself when
// it has gone; nobody deletes one from outside.

// A 600 x 200 notice with the application icon, a title, up to eight lines of
// message and "OK". The listener (may be null) is told with the alert once it
// has slid out of sight.
class SxAlertComponent : public SxComponent,
                         public juce::Button::Listener,
                         public juce::MultiTimer,
                         public SxControlChangedCallback
{
public:
    SxAlertComponent(const juce::String& name, const juce::String& title, const juce::String& message,
                     SxControlChangedCallback* listener);
    ~SxAlertComponent() override;

    // Return and Escape answer as "OK" does, also while the alert still drops in.
    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback(int timerId) override;
    void controlChanged(juce::Component*) override {}

    juce::String getTitle() const { return title; }
    juce::String getMessage() const { return message; }
    juce::Button* getDoneButton() const { return doneButton; }

    EaseComponentAnimator animator;
    SxControlChangedCallback* listener; // not owned

private:
    juce::String title, message;
    SxImageButton* doneButton = nullptr; // child
    bool closing = false;
};

// Draws an alert's message: white, 17 points, at most eight lines.
class SxAlertPaintComponent : public SxComponent
{
public:
    SxAlertPaintComponent();
    void paint(juce::Graphics& g) override;

    juce::String text;
};

// The question a host's plug-in window asks before quitting: "Apply", "Quit"
// or "Cancel". The listener is told with the pressed button (Apply, Quit) or
// the alert (Cancel); the alert deletes itself once the listener has acted.
class SxPluginAlertComponent : public SxComponent,
                               public juce::Button::Listener,
                               public juce::MultiTimer,
                               public SxControlChangedCallback
{
public:
    SxPluginAlertComponent(const juce::String& name, const juce::String& title, const juce::String& message,
                           SxControlChangedCallback* listener);
    ~SxPluginAlertComponent() override;

    // Return answers as "Apply" (the default, blue button) does and Escape as
    // "Cancel", also while the alert still drops in.
    bool keyPressed(const juce::KeyPress& key) override;
    void buttonClicked(juce::Button* button) override;
    void timerCallback(int timerId) override;
    void controlChanged(juce::Component*) override {}

    juce::Button* getApplyButton() const { return applyButton; }
    juce::Button* getQuitButton() const { return quitButton; }
    juce::Button* getCancelButton() const { return cancelButton; }

    EaseComponentAnimator animator;
    SxControlChangedCallback* listener; // not owned

private:
    SxImageButton* applyButton = nullptr;  // child
    SxImageButton* quitButton = nullptr;   // child
    SxImageButton* cancelButton = nullptr; // child
    bool closing = false;
};

// A short message over a picture that fades in, stays 1.5 s, fades out and
// deletes itself; a mouse press removes it at once.
class SxAlertFadeMessage : public SxComponent, public juce::MultiTimer, public SxControlChangedCallback
{
public:
    // A null parent means the main component.
    SxAlertFadeMessage(const juce::String& name, const juce::String& text, void* owner, int fadeMilliseconds,
                       juce::Component* parent);
    ~SxAlertFadeMessage() override;

    void timerCallback(int timerId) override;
    void mouseDown(const juce::MouseEvent& e) override;

    EaseComponentAnimator animator;
    const int duration;
    void* owner; // kept, never used
};
