/*
 * Keeps the segment titles as plain data and builds a row of buttons from them on request. Titles,
 * tooltips, font height and the control's size have to be set before rebuildButtons, which reads
 * them once; a later resize does not work out the widths again. Clicks come back through
 * buttonClicked, which moves the selection and then tells the callback.
 */
#include "widgets/core/SegmentController.h"

#include "widgets/core/SxSegmentButton.h"

SegmentController::SegmentController(bool fullWidth) : fullWidthSegments(fullWidth)
{
}

SegmentController::~SegmentController()
{
    deleteAllChildren();
}

void SegmentController::addSegmentTooltip(const juce::String& tooltip)
{
    segmentTooltips.add(tooltip);
}

void SegmentController::addSegments(const juce::String& title, int count)
{
    // The number follows the titles already there: two more empty ones after two titles become "3"
    // and "4".
    for (int i = 0; i < count; ++i)
        segmentTitles.add(title.isEmpty() ? juce::String(segmentTitles.size() + 1) : title);
}

void SegmentController::deleteButtons()
{
    segmentButtons.clear();
    selectedButton = nullptr;
    delete buttonHolder; // with the buttons on it
    buttonHolder = nullptr;
}

// The rebuild selects the first segment, so an earlier selection is lost.
void SegmentController::setSegmentTitle(int index, const juce::String& title)
{
    segmentTitles.set(index, title);
    deleteButtons();
    rebuildButtons();
}

void SegmentController::clearSegments()
{
    segmentTitles.clear();
    segmentButtons.clear();
    selectedButton = nullptr;
    if (buttonHolder != nullptr)
        buttonHolder->deleteAllChildren();
}

void SegmentController::rebuildButtons()
{
    // A second rebuild must not leave the old row under the new one.
    deleteButtons();
    const int count = segmentTitles.size();
    if (count == 0)
        return;
    // Whole pixels only, so a remainder is left for the last button. At 200 wide with three
    // segments the width is 66 or, when not full width, 63; the last button then gets 68 or 74 and
    // reaches the edge.
    const int width = fullWidthSegments ? getWidth() / count : (getWidth() - 10) / count;

    buttonHolder = new SxComponent();
    addAndMakeVisible(buttonHolder);
    buttonHolder->setBounds("0, 0, parent.width, parent.height");

    int x = 0;
    for (int i = 0; i < count; ++i)
    {
        int buttonWidth = width;
        if (i == count - 1 && x + width < getWidth())
            buttonWidth = getWidth() - x;
        SxSegmentButton* button =
            makeSegmentButton(i, count, segmentTitles[i], buttonWidth, getHeight(), fontHeight, this);
        // Once one tooltip has been added, commonTooltip is no longer used; a segment beyond the
        // list gets an empty one.
        button->setTooltip(segmentTooltips.isEmpty() ? commonTooltip : segmentTooltips[i]);
        buttonHolder->addAndMakeVisible(button);
        button->setTopLeftPosition(x, 0);
        button->addListener(this);
        button->toFront(false);
        segmentButtons.add(button);
        x += width;
    }
    setSelectedSegment(0);
}

void SegmentController::setSelectedSegment(int index)
{
    if (segmentButtons.isEmpty())
        return;
    if (index < 0 || index >= segmentButtons.size())
        index = segmentButtons.size() - 1;
    markSelectedSegment(selectedButton, segmentButtons[index]);
}

int SegmentController::getSelectedSegment() const
{
    for (int i = 0; i < segmentButtons.size(); ++i)
        if (segmentButtons[i]->selected)
            return i;
    return -1;
}

void SegmentController::buttonClicked(juce::Button* button)
{
    if (!clicksEnabled || button == selectedButton)
        return;
    // The segment number is read from the button's name, so the name has to be its index.
    const int index = button->getName().getIntValue();
    // Selected first, so the callback already sees the new selection.
    setSelectedSegment(index);
    if (callback != nullptr)
        callback->segmentSelected(index, this);
}
