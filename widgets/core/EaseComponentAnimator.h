#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class EaseComponentAnimatorAnimationTask;

// Moves, resizes and fades components like the framework's animator, but
// along one of the numbered easing curves (EasingCurves.h), on a 10 ms timer.
// Animating a component that is already animating restarts from where it is.
// A change message goes out whenever a task is added or removed.
class EaseComponentAnimator : public juce::ChangeBroadcaster, private juce::Timer
{
public:
    EaseComponentAnimator();
    // Deletes every task without moving components to their final states.
    ~EaseComponentAnimator() override;

    // The speeds are accepted for the framework animator's signature and do
    // not influence the motion. Removes the component's positioner, so that
    // its bounds expression does not undo the animation.
    virtual void animateComponent(juce::Component* component, const juce::Rectangle<int>& finalBounds, float finalAlpha,
                                  int milliseconds, bool useProxy, double startSpeed, double endSpeed, int easingCurve);

    // Fades a showing component out through a proxy (curve 1), then hides it.
    void fadeOut(juce::Component* component, int milliseconds);
    // Fades a component in from alpha 0 (curve 0), unless it is shown at alpha 1.
    void fadeIn(juce::Component* component, int milliseconds);

    void cancelAnimation(juce::Component* component, bool moveToEnd);
    void cancelAllAnimations(bool moveToEnd);

    // The destination of the component's animation, else its present bounds.
    juce::Rectangle<int> getComponentDestination(juce::Component* component);
    bool isAnimating(juce::Component* component) const;
    bool isAnimating() const;

protected:
    EaseComponentAnimatorAnimationTask* findTaskFor(juce::Component* component) const;
    // Appends a new task (announcing it) and starts the timer when it is not running.
    void addTask(std::unique_ptr<EaseComponentAnimatorAnimationTask> task);
    void startTimerIfIdle();

private:
    void timerCallback() override;

    std::vector<std::unique_ptr<EaseComponentAnimatorAnimationTask>> tasks;
    juce::uint32 lastTime = 0;
};

// Keeps the bottom edge of the animated component on the top edge of a
// linked component while it moves (a side panel sliding above another).
class EaseComponentAnimatorLinkedBottomToTopComponent : public EaseComponentAnimator
{
public:
    virtual void animateLinkedComponents(juce::Component* component, const juce::Rectangle<int>& finalBounds,
                                         float finalAlpha, int milliseconds, bool useProxy, double startSpeed,
                                         double endSpeed, int easingCurve, juce::Component* linkedComponent);

    juce::Component* getLastLinkedComponent() const { return lastLinked; }

private:
    juce::Component* lastLinked = nullptr;
};

// One animated component: where it started, where it goes, along which curve.
class EaseComponentAnimatorAnimationTask
{
public:
    // Shows a snapshot of the animated component in its place while the real
    // one is hidden.
    class ProxyComponent : public juce::Component
    {
    public:
        explicit ProxyComponent(juce::Component& source);
        void paint(juce::Graphics& g) override;

        juce::Image image;
    };

    explicit EaseComponentAnimatorAnimationTask(juce::Component* component);
    virtual ~EaseComponentAnimatorAnimationTask();

    virtual void reset(const juce::Rectangle<int>& finalBounds, float finalAlpha, int milliseconds, bool useProxy,
                       double startSpeed, double endSpeed, int easingCurve);
    // True while the animation goes on.
    virtual bool useTimeslice(int elapsed);
    virtual void moveToFinalDestination();

    juce::Component::SafePointer<juce::Component> component;
    // The proxy is a child of the component's parent, which may delete it.
    juce::Component::SafePointer<ProxyComponent> proxy;
    juce::Rectangle<int> destination;
    double destinationAlpha = 1.0;
    int elapsedMs = 0, durationMs = 1;
    double startLeft = 0, startTop = 0, startRight = 0, startBottom = 0;
    double startAlpha = 1.0;
    bool moves = false, changesAlpha = false;
    int easingCurve = 0;

protected:
    float ease(double start, double end) const;
    // The bounds at the present elapsed time.
    virtual juce::Rectangle<int> steppedBounds() const;
    void deleteProxy();
};

class EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask : public EaseComponentAnimatorAnimationTask
{
public:
    EaseComponentAnimatorLinkedBottomToTopComponentAnimationTask(juce::Component* component,
                                                                 juce::Component* linkedComponent);

    void moveToFinalDestination() override;

    juce::Component* linkedComponent;

protected:
    juce::Rectangle<int> steppedBounds() const override;
};
