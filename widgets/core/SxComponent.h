#pragma once

#include "widgets/core/SxCallbacks.h"
#include "widgets/core/SxFrameworkComponent.h"

// The base of every widget. A widget owns the components that are its
// children: its destructor deletes them (grandchildren included) before its
// own members go. Owner, listener and delegate pointers are never owned.
class SxComponent : public SxFrameworkComponent<juce::Component>, public SxUpdateComponent, public SxModelInputCallback
{
public:
    explicit SxComponent(const juce::String& name = {});
    ~SxComponent() override;

    void update() override {}

    // Passes a release outside this modal widget to the modal-input listener.
    void releaseAttemptWhenModal() override;

    // Not owned; set directly by the widget's owner.
    SxModelInputCallback* modalInputListener = nullptr;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SxComponent)
};

// A container that passes update() on to every child that takes updates.
class SxUIComponent : public SxComponent
{
public:
    using SxComponent::SxComponent;
    ~SxUIComponent() override;

    void update() override;
};

// A component whose drawing is done by a delegate (not owned).
class SxPaintComponent : public SxComponent
{
public:
    SxPaintComponent(const juce::String& name, SxPaintDelegate* delegate);
    ~SxPaintComponent() override;

    void paint(juce::Graphics& g) override;

private:
    SxPaintDelegate* delegate;
};

// A modal click catcher: it enters the modal state through the main component
// when it is made (no beep) and deletes itself, with everything it holds,
// when a mouse button is released outside it. Its owner must not keep a
// pointer to it.
class SxInputCloseComponent : public SxComponent
{
public:
    explicit SxInputCloseComponent(const juce::String& name);
    ~SxInputCloseComponent() override;

    void releaseAttemptWhenModal() override;
};
