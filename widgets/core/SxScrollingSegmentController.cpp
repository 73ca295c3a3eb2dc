/*
 * Builds a row of segment buttons inside a horizontal scroller and keeps its selection and arrows
 * up to date. Titles are collected first; rebuildSegments then turns them into a strip under one
 * holder component, using the control's height at that moment. A click on a segment moves the
 * selection mark and then tells the callback, while a click on an arrow asks the scroller for an
 * animated move. The scroller reports its visible area back here, and that decides which arrows
 * show.
 */
#include "widgets/core/SxScrollingSegmentController.h"

#include "widgets/core/SxFrameworkImages.h"
#include "widgets/core/SxImages.h"
#include "widgets/core/SxScroller.h"
#include "widgets/core/SxSegmentButton.h"

namespace
{
constexpr int arrowRoom = 60; // both arrows

HalfSizeImageButton* makeArrow(const char* name, const char* image)
{
    const juce::String base(image);
    auto* arrow = new HalfSizeImageButton(name);
    // The three states differ by a suffix on the image name: tool_arrowL, tool_arrowL-hover and
    // tool_arrowL-down.
    arrow->setImages(false, false, true, loadInterfaceImage(base), 1.0f, {}, loadInterfaceImage(base + "-hover"), 1.0f,
                     {}, loadInterfaceImage(base + "-down"), 1.0f, {});
    return arrow;
}

void addDecoration(juce::Component& holder, const char* image, const juce::String& bounds)
{
    auto* decoration = new QualityImageComponent();
    decoration->setImage(loadInterfaceImage(image), juce::RectanglePlacement::stretchToFit);
    // Added to the holder before the bounds are applied, since the bounds strings refer to the
    // parent.
    holder.addAndMakeVisible(decoration);
    SxBounds::apply(*decoration, bounds);
}
} // namespace

SxScrollingSegmentController::SxScrollingSegmentController(bool centre) : centreScroller(centre)
{
}

SxScrollingSegmentController::~SxScrollingSegmentController()
{
    deleteStrip();
    deleteAllChildren();
}

// The pointers into the strip are cleared before the holder is deleted, so that updateArrows and
// resized find null and return if they are called meanwhile. The titles stay, which lets
// rebuildSegments build the strip again from them. Calling it with no strip is fine, as deleting
// null does nothing.
void SxScrollingSegmentController::deleteStrip()
{
    // The scroller reports its last moves while it dies: not to this control.
    if (scroller != nullptr)
        scroller->callback = nullptr;
    scroller = nullptr;
    leftArrowButton = rightArrowButton = nullptr;
    contentComponent = nullptr;
    segmentButtons.clear();
    selectedButton = nullptr;
    delete holder;
    holder = nullptr;
}

juce::Button* SxScrollingSegmentController::getLeftArrow() const
{
    return leftArrowButton;
}

juce::Button* SxScrollingSegmentController::getRightArrow() const
{
    return rightArrowButton;
}

// Records the title; its button appears with the next rebuildSegments.
void SxScrollingSegmentController::addSegment(const juce::String& title)
{
    segmentTitles.add(title);
}

// Forgets the buttons without deleting them: they stay on the strip until it is rebuilt or
// destroyed. Until a rebuild, getSelectedSegment returns -1 and setSelectedSegment does nothing.
void SxScrollingSegmentController::clearSegments()
{
    segmentButtons.clear();
    segmentTitles.clear();
}

void SxScrollingSegmentController::rebuildSegments()
{
    // A second rebuild replaces the strip instead of stacking a new one on it.
    deleteStrip();
    holder = new SxComponent();
    addAndMakeVisible(holder);
    holder->setBounds("0, 0, left + parent.width, top + parent.height");
    const int h = getHeight();
    const int count = segmentTitles.size();

    scroller = new SxScroller("SxScrollingSegementControllerScroller");
    holder->addAndMakeVisible(scroller);
    scroller->setComponentID("PresetScrollerComponent");
    scroller->setInterceptsMouseClicks(true, true);
    scroller->setBounds("40, 0, left + parent.width-80, top + parent.height");
    scroller->setScrollBarsShown(false, true);
    // The horizontal bar is allowed above but gets no thickness: 0 falls back to the default width
    // of the look and feel, which is 0 too.
    scroller->setScrollBarThickness(0);
    scroller->horizontal = true;
    // Reports may come in from here on, while the arrows are still null; updateArrows ignores them
    // until the parts exist.
    scroller->callback = this;
    scroller->setAlwaysOnTop(true);

    contentComponent = new SxComponent();
    // The flag true hands the content over to the scroller, which deletes it.
    scroller->setViewedComponent(contentComponent, true);
    contentComponent->setBounds("0, 0, left + " + juce::String(count * segmentWidth) + ", top + parent.height");
    // Sized once: a positioner would put the strip back at x 0 whenever the
    // scroller moves it.
    contentComponent->setPositioner(nullptr);
    contentComponent->addMouseListener(scroller, true);
    contentComponent->setVisible(true);

    addDecoration(*holder, "ui_butn-bar_shadowtop", "1, 0, left + parent.width - 2, top + 2");
    addDecoration(*holder, "ui_butn-bar_shadowbottom",
                  "1, 0 + " + juce::String(h) + ", left + parent.width - 2, top + 2");
    addDecoration(*holder, "ui_butn-bar_preset", "1, 0, left + parent.width - 2, top + " + juce::String(h));

    leftArrowButton = makeArrow("leftArrowButton", "tool_arrowL");
    // Added without being shown; updateArrows makes an arrow visible once there is something to
    // scroll to on its side.
    holder->addChildComponent(leftArrowButton);
    leftArrowButton->setBounds("0, 0, left + 30, top + " + juce::String(h));
    rightArrowButton = makeArrow("rightArrowButton", "tool_arrowR");
    holder->addChildComponent(rightArrowButton);
    rightArrowButton->setBounds("parent.width-30, 0, left + 30, top + " + juce::String(h));
    leftArrowButton->addListener(this);
    rightArrowButton->addListener(this);

    int x = 0;
    for (int i = 0; i < count; ++i)
    {
        // The button's name is its index as text, which buttonClicked reads back, so the order in
        // segmentButtons must stay that of the titles.
        SxSegmentButton* button = makeSegmentButton(i, count, segmentTitles[i], segmentWidth, h, 12, this);
        contentComponent->addAndMakeVisible(button);
        button->setTopLeftPosition(x, 0);
        button->addListener(this);
        button->toFront(false);
        segmentButtons.add(button);
        x += segmentWidth;
    }

    if (centreScroller)
    {
        // Replaces the inset bounds set above. Four segments of 50 are 200 wide and start 100 left
        // of the middle. The next resized sets the bounds again without regard to centreScroller.
        const double width = double(count * segmentWidth);
        scroller->setBounds(
            juce::String::formatted("(parent.width / 2) - %f, 0, left + %f, top + parent.height", width / 2.0, width));
    }
    // Marks the first segment without telling the callback; with no titles it does nothing.
    setSelectedSegment(0);
}

void SxScrollingSegmentController::setSelectedSegment(int index)
{
    if (!juce::isPositiveAndBelow(index, segmentButtons.size()))
        return;
    markSelectedSegment(selectedButton, segmentButtons[index]);
}

int SxScrollingSegmentController::getSelectedSegment() const
{
    for (int i = 0; i < segmentButtons.size(); ++i)
        if (segmentButtons[i]->selected)
            return i;
    return -1;
}

void SxScrollingSegmentController::updateArrows(juce::Rectangle<int> area)
{
    if (leftArrowButton == nullptr || rightArrowButton == nullptr || contentComponent == nullptr)
        return;
    // The area is in content coordinates. With content 500 wide, a view from 100 to 300 shows both
    // arrows, and one from 300 to 500 shows the left arrow alone.
    rightArrowButton->setVisible(area.getRight() < contentComponent->getWidth());
    leftArrowButton->setVisible(area.getX() != 0);
}

void SxScrollingSegmentController::scrollerVisibleAreaChanged(SxScroller*, juce::Rectangle<int> visibleArea)
{
    updateArrows(visibleArea);
}

void SxScrollingSegmentController::resized()
{
    if (scroller == nullptr)
        return;
    const int contentWidth = contentComponent->getWidth();
    // Content that leaves more than the room for both arrows is centred without them. In a control
    // 400 wide the limit is 340: a strip of 300 is centred, one of 340 gets 30 pixels kept free at
    // each side.
    if (contentWidth < getWidth() - arrowRoom)
    {
        leftArrowButton->setVisible(false);
        rightArrowButton->setVisible(false);
        scroller->setBounds("(parent.width / 2) - (width / 2), 0, left + " + juce::String(contentWidth) + ", top + " +
                            juce::String(scroller->getHeight()));
    }
    else
    {
        updateArrows(scroller->getViewArea());
        scroller->setBounds("30, 0, left + parent.width-60, top + " + juce::String(scroller->getHeight()));
    }
}

void SxScrollingSegmentController::buttonClicked(juce::Button* button)
{
    // The arrows page the strip; they are not segments and report nothing.
    if (button == leftArrowButton || button == rightArrowButton)
    {
        // One page is the visible width: with the view at 100 and 200 wide, right aims at 300 and
        // left at -100, where the view stops at 0.
        const int page = scroller->getViewWidth();
        const int step = button == leftArrowButton ? -page : page;
        scroller->scrollToAnimated({scroller->getViewPositionX() + step, scroller->getViewPositionY()}, false, true);
        return;
    }
    // Set through setEnabled. The arrows are dealt with above, so a disabled control can still be
    // paged.
    if (!clicksEnabled)
        return;
    const int index = button->getName().getIntValue();
    setSelectedSegment(index);
    // Also reported when the clicked segment was already selected.
    if (callback != nullptr)
        callback->segmentSelected(index, this);
}
