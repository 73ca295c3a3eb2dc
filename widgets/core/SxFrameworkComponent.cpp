/*
 * Lays out components from text expressions, decides which components take the mouse, and matches
 * a press outside a modal component to its release. Bounds expressions are kept as a component
 * property, so one coordinate can later be rewritten from the stored text. The press is held in
 * one shared record: notePress fills it, and takeRelease clears it once the matching release
 * arrives.
 */
#include "widgets/core/SxFrameworkComponent.h"

#include <optional>

namespace
{
const juce::Identifier boundsExpressionKey("boundsExpression");

// The press outside a modal widget whose release is still to come. One
// pointer is enough: a desktop program has one mouse.
struct PendingRelease
{
    juce::Component::SafePointer<juce::Component> modal;
    juce::Component::SafePointer<juce::Component> pressed;
    std::optional<juce::MouseInputSource> source;
};
PendingRelease pending; // message thread only
} // namespace

namespace SxBounds
{
void apply(juce::Component& component, const juce::String& expression)
{
    component.getProperties().set(boundsExpressionKey, expression);
    juce::RelativeRectangle(expression).applyToComponent(component);
}

juce::String getExpression(const juce::Component& component)
{
    return component.getProperties()[boundsExpressionKey].toString();
}

// Splits at every comma, so an expression such as "max(a, b), 0, 50, 20" gives five pieces and is
// refused unchanged, as is a component with no stored expression. With y = 5, "10, 20, 30, 40"
// keeps its left, right and bottom.
bool rewriteTop(juce::Component& component, int y)
{
    juce::StringArray pieces;
    pieces.addTokens(getExpression(component), ",", "");
    if (pieces.size() != 4)
        return false;
    apply(component, pieces[0] + ", " + juce::String(y) + ", " + pieces[2] + ", " + pieces[3]);
    return true;
}
} // namespace SxBounds

namespace SxMouseRules
{
bool takesMouse(const juce::Component& component)
{
    return component.isVisible() && component.getAlpha() > 0.0f && component.isEnabled();
}

bool anyChildTakesPoint(juce::Component& component, int x, int y)
{
    for (int i = component.getNumChildComponents(); --i >= 0;)
    {
        juce::Component& child = *component.getChildComponent(i);
        // Enabled state is not tested here, unlike in takesMouse: a disabled child still covers
        // the point.
        if (!child.isVisible() || child.getAlpha() <= 0.0f)
            continue;
        const juce::Point<int> local = child.getLocalPoint(&component, juce::Point<int>(x, y));
        if (child.getLocalBounds().contains(local) && child.hitTest(local.x, local.y))
            return true;
    }
    return false;
}
} // namespace SxMouseRules

namespace SxModalRelease
{
bool notePress(juce::Component& modalComponent)
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumDraggingMouseSources(); ++i)
    {
        juce::MouseInputSource* source = desktop.getDraggingMouseSource(i);
        if (source->getComponentUnderMouse() != nullptr)
        {
            pending = {&modalComponent, source->getComponentUnderMouse(), *source};
            return true;
        }
    }
    return false;
}

bool takeRelease(juce::Component& modalComponent, const juce::Component* target)
{
    // The modal test must come first: with nothing pending it fails, so the empty source is never
    // dereferenced. A deleted component also reads as null and matches nothing.
    if (pending.modal.getComponent() != &modalComponent || target == nullptr ||
        pending.pressed.getComponent() != target || pending.source->isDragging())
        return false;
    pending = {};
    return true;
}
} // namespace SxModalRelease
