/*
 * Gives widgets their shared ownership and forwarding behaviour. Destructors delete the child
 * components, update() fans out to children, painting goes to a delegate, and releases outside a
 * modal widget reach its listener.
 */
#include "widgets/core/SxComponent.h"

#include "widgets/core/WidgetHost.h"

SxComponent::SxComponent(const juce::String& name) : SxFrameworkComponent<juce::Component>(name)
{
}

SxComponent::~SxComponent()
{
    // The framework's own destructor only detaches children, so they must be heap-allocated.
    deleteAllChildren();
}

void SxComponent::releaseAttemptWhenModal()
{
    if (modalInputListener != nullptr)
        modalInputListener->inputAttemptedWhileModal(this);
}

SxUIComponent::~SxUIComponent()
{
    deleteAllChildren();
}

void SxUIComponent::update()
{
    // A copy: an update may add or remove children.
    const juce::Array<juce::Component*> children = getChildren();
    // Visits direct children only; deeper ones are reached when a child passes the update on.
    for (juce::Component* child : children)
        if (auto* updatable = dynamic_cast<SxUpdateComponent*>(child))
            updatable->update();
}

SxPaintComponent::SxPaintComponent(const juce::String& name, SxPaintDelegate* paintDelegate)
    : SxComponent(name), delegate(paintDelegate)
{
}

SxPaintComponent::~SxPaintComponent()
{
    deleteAllChildren();
}

void SxPaintComponent::paint(juce::Graphics& g)
{
    if (delegate != nullptr)
        delegate->paintComponent(this, g);
}

SxInputCloseComponent::SxInputCloseComponent(const juce::String& name) : SxComponent(name)
{
    WidgetHost::current().enterModalComponent(this, false);
}

SxInputCloseComponent::~SxInputCloseComponent()
{
    deleteAllChildren();
}

void SxInputCloseComponent::releaseAttemptWhenModal()
{
    WidgetHost::current().exitModalComponent(this);
    if (modalInputListener != nullptr)
        modalInputListener->inputAttemptedWhileModal(this);
    // Must stay last, since no member may be touched afterwards; the listener must not delete this
    // component itself.
    delete this;
}
