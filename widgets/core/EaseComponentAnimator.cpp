/*
 * Animates the bounds and alpha of components, with one task per component and one timer for all
 * tasks. animateComponent finds or adds the task, resets it and makes sure the timer runs; a tick
 * hands the elapsed milliseconds to useTimeslice, which changes the proxy if there is one and
 * otherwise the component. A task that returns false has placed its component and is erased, and
 * the timer stops when the list is empty. The linked variant shares this loop and replaces only
 * the stepped bounds and the final placement.
 */
#include "widgets/core/EaseComponentAnimator.h"

#include "widgets/core/EasingCurves.h"

#include <cmath>

EaseComponentAnimator::EaseComponentAnimator() = default;

EaseComponentAnimator::~EaseComponentAnimator()
{
    while (!tasks.empty())
        tasks.pop_back();
}

EaseComponentAnimatorAnimationTask* EaseComponentAnimator::findTaskFor(juce::Component* component) const
{
    for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
        if ((*it)->component.getComponent() == component)
            return it->get();
    return nullptr;
}

void EaseComponentAnimator::addTask(std::unique_ptr<EaseComponentAnimatorAnimationTask> task)
{
    tasks.push_back(std::move(task));
    sendChangeMessage();
}

void EaseComponentAnimator::startTimerIfIdle()
{
    if (!isTimerRunning())
    {
        // The clock is stamped only when the timer was idle, because a running timer needs the old
        // stamp for its other tasks. A task reset at 1006 between ticks at 1000 and 1010 is
        // therefore credited with 10 ms, not 4.
        lastTime = juce::Time::getMillisecondCounter();
        startTimer(10);
    }
}

void EaseComponentAnimator::animateComponent(juce::Component* component, const juce::Rectangle<int>& finalBounds,
                                             float finalAlpha, int milliseconds, bool useProxy, double startSpeed,
                                             double endSpeed, int easingCurve)
{
    if (component == nullptr)
        return;
    component->setPositioner(nullptr);
    EaseComponentAnimatorAnimationTask* task = findTaskFor(component);
    if (task == nullptr)
    {
        addTask(std::make_unique<EaseComponentAnimatorAnimationTask>(component));
        task = tasks.back().get();
    }
    task->reset(finalBounds, finalAlpha, milliseconds, useProxy, startSpeed, endSpeed, easingCurve);
    startTimerIfIdle();
}

void EaseComponentAnimator::fadeOut(juce::Component* component, int milliseconds)
{
    if (component == nullptr)
        return;
    // The destination of a running animation is kept, so a component that fades out during a move
    // still ends up at its target. A duration of zero or less skips the fade and only hides the
    // component.
    if (component->isShowing() && milliseconds > 0)
        animateComponent(component, getComponentDestination(component), 0.0f, milliseconds, true, 1.0, 1.0,
                         EasingCurve::sineOut);
    component->setVisible(false);
}

void EaseComponentAnimator::fadeIn(juce::Component* component, int milliseconds)
{
    if (component == nullptr || (component->isVisible() && component->getAlpha() == 1.0f))
        return;
    // Alpha drops to 0 before the component becomes visible, so it cannot appear at its old alpha
    // first.
    component->setAlpha(0.0f);
    component->setVisible(true);
    animateComponent(component, getComponentDestination(component), 1.0f, milliseconds, false, 1.0, 1.0,
                     EasingCurve::sineIn);
}

void EaseComponentAnimator::cancelAnimation(juce::Component* component, bool moveToEnd)
{
    for (auto it = tasks.begin(); it != tasks.end(); ++it)
        if ((*it)->component.getComponent() == component)
        {
            // This must come before the erase: the task holds the destination, and its proxy
            // decides whether the component is shown again.
            if (moveToEnd)
                (*it)->moveToFinalDestination();
            // Erasing invalidates the iterator, so the loop has to be left at once; a component
            // has at most one task.
            tasks.erase(it);
            sendChangeMessage();
            return;
        }
}

void EaseComponentAnimator::cancelAllAnimations(bool moveToEnd)
{
    if (tasks.empty())
        return;
    if (moveToEnd)
        for (auto it = tasks.rbegin(); it != tasks.rend(); ++it)
            (*it)->moveToFinalDestination();
    tasks.clear();
    sendChangeMessage();
}

juce::Rectangle<int> EaseComponentAnimator::getComponentDestination(juce::Component* component)
{
    if (EaseComponentAnimatorAnimationTask* task = findTaskFor(component))
        return task->destination;
    return component != nullptr ? component->getBounds() : juce::Rectangle<int>();
}

bool EaseComponentAnimator::isAnimating(juce::Component* component) const
{
    // A task whose component has been deleted holds null and would match a null argument, hence
    // the test first.
    return component != nullptr && findTaskFor(component) != nullptr;
}

bool EaseComponentAnimator::isAnimating() const
{
    return !tasks.empty();
}

void EaseComponentAnimator::timerCallback()
{
    const juce::uint32 now = juce::Time::getMillisecondCounter();
    if (lastTime == 0 || lastTime == now)
        lastTime = now;
    // The unsigned subtraction stays right when the millisecond counter wraps: from 4294967286 to
    // 4 gives 14.
    const int elapsed = int(now - lastTime);
    // Counting down lets a finished task be erased without shifting those still to be visited. The
    // size test covers a list that shrinks during a step, as when a component's resize callback
    // cancels animations.
    for (size_t i = tasks.size(); i-- > 0;)
        if (i < tasks.size() && !tasks[i]->useTimeslice(elapsed))
        {
            tasks.erase(tasks.begin() + std::ptrdiff_t(i));
            sendChangeMessage();
        }
    lastTime = now;
    if (tasks.empty())
        stopTimer();
}

void EaseComponentAnimatorLinkedBottomToTopComponent::animateLinkedComponents(
    juce::Component* component, const juce::Rectangle<int>& finalBounds, float finalAlpha, int milliseconds,
    bool useProxy, double startSpeed, double endSpeed, int easingCurve, juce::Component* linkedComponent)
{
    if (component == nullptr)
        return;
    lastLinked = linkedComponent;
    component->setPositioner(nullptr);
    EaseComponentAnimatorAnimationTask* task = findTaskFor(component);
    if (task == nullptr)
    {
        auto linked =
            std::make_unique<EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask>(component, linkedComponent);
        // The plain pointer is taken before ownership moves into the list, as reset still needs
        // it.
        task = linked.get();
        addTask(std::move(linked));
    }
    task->reset(finalBounds, finalAlpha, milliseconds, useProxy, startSpeed, endSpeed, easingCurve);
    startTimerIfIdle();
}

EaseComponentAnimatorAnimationTask::ProxyComponent::ProxyComponent(juce::Component& source)
{
    // The snapshot is taken once, so changes to the source during the animation do not show; paint
    // stretches the picture to the proxy's current bounds.
    image = source.createComponentSnapshot(source.getLocalBounds(), true, 1.0f);
    setBounds(source.getBounds());
    setTransform(source.getTransform());
    setAlpha(source.getAlpha());
    setInterceptsMouseClicks(false, false);
    if (juce::Component* parent = source.getParentComponent())
        parent->addAndMakeVisible(this);
    else if (source.isOnDesktop() && source.getPeer() != nullptr)
        addToDesktop(source.getPeer()->getStyleFlags() | juce::ComponentPeer::windowIgnoresMouseClicks);
    setVisible(true);
    // The proxy takes the source's place in the stacking order and becomes visible there once the
    // source is hidden.
    toBehind(&source);
}

void EaseComponentAnimatorAnimationTask::ProxyComponent::paint(juce::Graphics& g)
{
    g.setOpacity(1.0f);
    g.drawImage(image, getLocalBounds().toFloat());
}

EaseComponentAnimatorAnimationTask::EaseComponentAnimatorAnimationTask(juce::Component* animated) : component(animated)
{
}

EaseComponentAnimatorAnimationTask::~EaseComponentAnimatorAnimationTask()
{
    deleteProxy();
}

void EaseComponentAnimatorAnimationTask::deleteProxy()
{
    // If the parent has already deleted the proxy, the safe pointer yields null and the delete
    // does nothing.
    delete proxy.getComponent();
    proxy = nullptr;
}

void EaseComponentAnimatorAnimationTask::reset(const juce::Rectangle<int>& finalBounds, float finalAlpha,
                                               int milliseconds, bool useProxy, double, double, int curve)
{
    elapsedMs = 0;
    // At least 1, because useTimeslice divides by the duration.
    durationMs = juce::jmax(1, milliseconds);
    destination = finalBounds;
    destinationAlpha = finalAlpha;
    easingCurve = curve;
    juce::Component* c = component.getComponent();
    if (c == nullptr)
        return;
    moves = finalBounds != c->getBounds();
    changesAlpha = finalAlpha != c->getAlpha();
    // Start values come from the component itself, which stays in place during a proxy run while
    // only the proxy moves.
    startLeft = c->getX();
    startTop = c->getY();
    startRight = c->getRight();
    startBottom = c->getBottom();
    startAlpha = c->getAlpha();
    deleteProxy();
    if (useProxy)
        proxy = new ProxyComponent(*c);
    // Without a proxy the component is made visible, even if it was hidden before.
    c->setVisible(!useProxy);
}

float EaseComponentAnimatorAnimationTask::ease(double start, double end) const
{
    // The curve takes a start and a change, not an end: going from 100 to 40 passes 100 and -60.
    return easeValue(easingCurve, float(elapsedMs), float(start), float(end) - float(start), float(durationMs));
}

juce::Rectangle<int> EaseComponentAnimatorAnimationTask::steppedBounds() const
{
    const int x = int(ease(startLeft, destination.getX()));
    const int y = int(ease(startTop, destination.getY()));
    // Left and top are truncated, right and bottom rounded up, so that no partly covered pixel is
    // cut off: 10.6 to 50.2 becomes 10 to 51, a width of 41.
    const int right = int(std::ceil(ease(startRight, destination.getRight())));
    const int bottom = int(std::ceil(ease(startBottom, destination.getBottom())));
    return {x, y, right - x, bottom - y};
}

bool EaseComponentAnimatorAnimationTask::useTimeslice(int elapsed)
{
    // With both pointers null the step falls through to the end, and the task is dropped.
    juce::Component* target =
        proxy != nullptr ? static_cast<juce::Component*>(proxy.getComponent()) : component.getComponent();
    if (target != nullptr)
    {
        elapsedMs += elapsed;
        const double progress = double(elapsedMs) / double(durationMs);
        if (progress >= 0.0 && progress < 1.0)
        {
            bool busy = false;
            if (moves)
            {
                const juce::Rectangle<int> bounds = steppedBounds();
                // Reaching the destination does not count as busy, so a pure move can finish
                // before its duration is over. A task that changes neither bounds nor alpha
                // finishes on its first slice.
                if (bounds != destination)
                {
                    target->setBounds(bounds);
                    busy = true;
                }
            }
            if (changesAlpha)
            {
                target->setAlpha(ease(startAlpha, destinationAlpha));
                // A changing alpha keeps the task alive for the full duration, even when the
                // bounds have already arrived.
                return true;
            }
            if (busy)
                return true;
        }
    }
    moveToFinalDestination();
    return false;
}

void EaseComponentAnimatorAnimationTask::moveToFinalDestination()
{
    juce::Component* c = component.getComponent();
    if (c == nullptr)
        return;
    c->setAlpha(float(destinationAlpha));
    c->setBounds(destination);
    // Only a proxy run hid the component, so only then is visibility set here; a final alpha of 0,
    // as after fadeOut, leaves it hidden.
    if (proxy != nullptr)
        c->setVisible(destinationAlpha > 0);
}

EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::
    EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask(juce::Component* animated, juce::Component* linked)
    : EaseComponentAnimatorAnimationTask(animated), linkedComponent(linked)
{
}

juce::Rectangle<int> EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::steppedBounds() const
{
    // The right edge is truncated, not rounded up, and the bottom stays on
    // the linked component's top.
    const int x = int(ease(startLeft, destination.getX()));
    const int y = int(ease(startTop, destination.getY()));
    const int right = int(ease(startRight, destination.getRight()));
    // The linked component's top is read afresh at each step, so it may move too: a top of 300 and
    // y 120 give height 180. Without a linked component the destination's height is used.
    const int height = linkedComponent != nullptr ? linkedComponent->getY() - y : destination.getHeight();
    return {x, y, right - x, height};
}

void EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask::moveToFinalDestination()
{
    // The base class sets alpha, bounds and visibility first; the height is then corrected, so the
    // destination's own height does not count. With y 100 and the linked top at 260 it becomes
    // 160.
    EaseComponentAnimatorAnimationTask::moveToFinalDestination();
    juce::Component* c = component.getComponent();
    if (c != nullptr && linkedComponent != nullptr)
        c->setBounds(destination.withHeight(linkedComponent->getY() - destination.getY()));
}
