/*
 * Draws the call-out box's outline in the program's dark look and brings every way of closing it
 * to one dismissal. Painting rebuilds the outline from the box's present position, its first child
 * and the stored target area. Escape, an outside release and hiding all end in
 * releaseAttemptWhenModal, where the dismissed flag and the cleared owner pointer keep the owner
 * from being told twice.
 */
#include "widgets/core/SxCallOutBox.h"

#include "widgets/core/WidgetHost.h"

#include <cmath>

namespace
{
constexpr float defaultArrowSize = 16.0f; // the framework box's default
constexpr float contentGap = 4.5f;
} // namespace

// A copy of the target area is kept because outlinePath has to find the arrow's side again. The
// movement watcher is given this same component, which is how hiding the box reaches
// componentVisibilityChanged.
SxCallOutBox::SxCallOutBox(juce::Component& content, juce::Rectangle<int> areaToPointTo, juce::Component* parent,
                           bool /*frameworkFlag*/)
    : SxFrameworkComponent<juce::CallOutBox>(content, areaToPointTo, parent), juce::ComponentMovementWatcher(this),
      targetArea(areaToPointTo)
{
}

SxCallOutBox::~SxCallOutBox() = default;

juce::Path SxCallOutBox::outlinePath() const
{
    const int border = getBorderSize();
    const float halfWidth = float(getWidth() / 2);
    const float halfHeight = float(getHeight() / 2);
    const float arrowIndent = float(border) - defaultArrowSize;
    const juce::Point<float> centre = getBounds().toFloat().getCentre();

    // The four points the framework may aim at, with where the box centre
    // lies for each; the one matching the box's place is the arrow's tip.
    const juce::Point<float> targets[4] = {{float(targetArea.getCentreX()), float(targetArea.getBottom())},
                                           {float(targetArea.getRight()), float(targetArea.getCentreY())},
                                           {float(targetArea.getX()), float(targetArea.getCentreY())},
                                           {float(targetArea.getCentreX()), float(targetArea.getY())}};
    // Each offset is the distance between the real centre and the one that side would give. With a
    // border of 20 the indent is 4, so a box 100 high below a target ending at y = 200 has its
    // centre at 200 + 50 - 4 = 246 and offset 0 for the first entry. On a tie the earlier entry
    // stays chosen.
    const float offsets[4] = {
        std::abs(centre.y - (targets[0].y + halfHeight - arrowIndent)),
        std::abs(centre.x - (targets[1].x + halfWidth - arrowIndent)),
        std::abs(centre.x - (targets[2].x - (halfWidth - arrowIndent))),
        std::abs(centre.y - (targets[3].y - (halfHeight - arrowIndent))),
    };
    int chosen = 0;
    for (int i = 1; i < 4; ++i)
        if (offsets[i] < offsets[chosen])
            chosen = i;

    juce::Path path;
    const juce::Component* content = getNumChildComponents() > 0 ? getChildComponent(0) : nullptr;
    const juce::Rectangle<float> body =
        content != nullptr ? content->getBounds().toFloat().expanded(contentGap) : getLocalBounds().toFloat();
    // The target is in the same coordinates as the box's bounds, so subtracting the position makes
    // the tip local, as the path must be for painting.
    path.addBubble(body, getLocalBounds().toFloat(), targets[chosen] - getPosition().toFloat(),
                   getLookAndFeel().getCallOutBoxCornerSize(*this), defaultArrowSize * 0.7f);
    return path;
}

void SxCallOutBox::paint(juce::Graphics& g)
{
    const juce::Path outline = outlinePath();
    g.setColour(juce::Colour(58, 58, 58).withAlpha(backgroundAlpha));
    g.fillPath(outline);
    g.setColour(juce::Colours::white.withAlpha(juce::uint8(204)));
    g.strokePath(outline, juce::PathStrokeType(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
}

bool SxCallOutBox::keyPressed(const juce::KeyPress& key)
{
    if (key.getKeyCode() != juce::KeyPress::escapeKey)
        return false;
    releaseAttemptWhenModal();
    return true;
}

void SxCallOutBox::inputAttemptWhenModal()
{
    // The press outside neither beeps nor closes: the release that follows
    // does. A drop counts as that release.
    if (!SxModalRelease::notePress(*this))
        releaseAttemptWhenModal();
}

void SxCallOutBox::releaseAttemptWhenModal()
{
    // Set before the box is hidden: setVisible(false) calls componentVisibilityChanged at once,
    // which would otherwise start a second dismissal.
    dismissed = true;
    WidgetHost& host = WidgetHost::current();
    if (host.isQuitRequested())
        return;
    host.exitModalComponent(this);
    setVisible(false);
    // The owner is cleared before the call and no member is touched after it, since the box may be
    // gone by then.
    if (SxControlChangedCallback* toTell = std::exchange(owner, nullptr))
        toTell->controlChanged(this); // may delete this box
}

void SxCallOutBox::componentVisibilityChanged()
{
    // The watcher also reports when a parent is hidden; isVisible looks at the box's own flag, so
    // only hiding the box itself counts.
    if (!isVisible() && !dismissed)
        releaseAttemptWhenModal();
}
