#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// The framework's component behaviour as every widget of the program needs
// it, added around the framework rather than inside it:
//  - a component keeps the text of its last bounds expression (SxBounds);
//  - six operations can be overridden through a widget pointer;
//  - a modal widget is also told when a press outside it is released, and
//    that release is not delivered to the component under the mouse;
//  - a component at alpha 0, hidden or disabled (itself or an ancestor)
//    takes no mouse input, and a click-through parent counts only children
//    that are shown and not transparent.
// Every widget base derives from SxFrameworkComponent<framework class>.

namespace SxBounds
{
// Stores the expression text on the component, then applies it as the
// framework does: a positioner re-applies it whenever the parent or a sibling
// named in it moves. Numeric bounds setters leave the stored text alone.
void apply(juce::Component& component, const juce::String& expression);

// The text of the last expression applied through apply(); empty if none.
juce::String getExpression(const juce::Component& component);

// Replaces the y coordinate of the kept expression with a number and applies
// the result. Only an expression of exactly four comma-separated pieces is
// rewritten (spaces inside the pieces are kept); returns false and leaves
// expression and positioner alone otherwise.
bool rewriteTop(juce::Component& component, int y);
} // namespace SxBounds

namespace SxMouseRules
{
// Shown, alpha above 0, and enabled along with every ancestor.
bool takesMouse(const juce::Component& component);

// The hit test of a component that ignores clicks but lets them through to
// its children: only children that are shown and not transparent count.
bool anyChildTakesPoint(juce::Component& component, int x, int y);
} // namespace SxMouseRules

namespace SxModalRelease
{
// Called by a modal widget when the framework reports an input attempt
// outside it. Returns true when it was a mouse press (the release is then
// awaited); false for a drop, which should be treated like a release.
bool notePress(juce::Component& modalComponent);

// True exactly once, for the modal component's awaited release: when the
// component that took the blocked press is asked about with no button down.
bool takeRelease(juce::Component& modalComponent, const juce::Component* target);
} // namespace SxModalRelease

template <class Base> class SxFrameworkComponent : public Base
{
public:
    using Base::Base;

    // Kept bounds expression (see SxBounds).
    using Base::setBounds;
    void setBounds(const juce::String& expression) { SxBounds::apply(*this, expression); }
    juce::String getBoundsExpression() const { return SxBounds::getExpression(*this); }

    // The six operations a widget may override.
    virtual int getWidth() const noexcept { return Base::getWidth(); }
    virtual int getHeight() const noexcept { return Base::getHeight(); }
    virtual void setSize(int width, int height) { Base::setSize(width, height); }
    virtual void addAndMakeVisible(juce::Component* child, int zOrder = -1) { Base::addAndMakeVisible(child, zOrder); }
    void addAndMakeVisible(juce::Component& child, int zOrder = -1) { addAndMakeVisible(&child, zOrder); }
    virtual void setEnabled(bool enabled) { Base::setEnabled(enabled); }
    virtual void setPositioner(juce::Component::Positioner* positioner) { Base::setPositioner(positioner); }

    // Called when a mouse button is released outside this component while it
    // is modal, and for files or text dropped outside it.
    virtual void releaseAttemptWhenModal() {}

    void inputAttemptWhenModal() override
    {
        if (SxModalRelease::notePress(*this))
            Base::inputAttemptWhenModal();
        else
            releaseAttemptWhenModal();
    }

    bool canModalEventBeSentToComponent(const juce::Component* target) override
    {
        if (SxModalRelease::takeRelease(*this, target))
        {
            // May end the modal state or delete this component; the release
            // is swallowed either way.
            releaseAttemptWhenModal();
            return false;
        }
        return Base::canModalEventBeSentToComponent(target);
    }

    bool hitTest(int x, int y) override
    {
        if (!SxMouseRules::takesMouse(*this))
            return false;
        bool self = false, children = false;
        this->getInterceptsMouseClicks(self, children);
        if (!self)
            return children && SxMouseRules::anyChildTakesPoint(*this, x, y);
        return Base::hitTest(x, y);
    }
};

// Buttons additionally compute a hover or pressed state only while they take
// the mouse (shown, not transparent, enabled with their ancestors) and are not
// blocked by a modal component; otherwise they go back to normal.
template <class Base> class SxFrameworkButton : public SxFrameworkComponent<Base>
{
public:
    using SxFrameworkComponent<Base>::SxFrameworkComponent;

    void mouseEnter(const juce::MouseEvent& e) override
    {
        if (takesButtonInput())
            Base::mouseEnter(e);
        else
            this->setState(juce::Button::buttonNormal);
    }
    void mouseExit(const juce::MouseEvent& e) override
    {
        if (takesButtonInput())
            Base::mouseExit(e);
        else
            this->setState(juce::Button::buttonNormal);
    }
    void mouseDown(const juce::MouseEvent& e) override
    {
        if (takesButtonInput())
            Base::mouseDown(e);
        else
            this->setState(juce::Button::buttonNormal);
    }

private:
    bool takesButtonInput() const
    {
        return SxMouseRules::takesMouse(*this) && !this->isCurrentlyBlockedByAnotherModalComponent();
    }
};
