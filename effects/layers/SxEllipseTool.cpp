/*
 * Turns presses, drags and releases on the canvas into edits of the owner's ellipse list, and
 * draws that list over the picture. A press picks the mode, the edited index and a snapshot; drags
 * change that one record in place; the release compares it with the snapshot and reports only a
 * real difference. Adding and removing report at once. The list is read and written under
 * detailEllipsesLock, which is dropped before each report. A second finger hands the gesture to
 * the base class's zoom, and editing waits until every finger is up.
 */
#include "effects/layers/SxEllipseTool.h"

#include <cmath>

SxEllipseTool::SxEllipseTool(const juce::String& toolName, const juce::Image& normal, const juce::Image& over,
                             const juce::Image& down)
    : SxTool(toolName, normal, over, down)
{
}

std::vector<DetailEllipse>* SxEllipseTool::ellipses() const
{
    // Null without a callback, which callers take as nothing to edit or draw.
    return callback != nullptr ? callback->getEllipses() : nullptr;
}

void SxEllipseTool::reportChange()
{
    // Outside the lock: the owner's report records undo and refreshes panels.
    if (callback != nullptr)
        callback->ellipsesChanged();
}

void SxEllipseTool::addEllipse(const DetailEllipse& ellipse)
{
    std::vector<DetailEllipse>* list = ellipses();
    if (list == nullptr)
        return;
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        // A full list is left untouched, selection included, and nothing is reported.
        if (int(list->size()) >= maximumCount)
            return;
        for (DetailEllipse& e : *list)
            e.isSelected = false;
        DetailEllipse added = ellipse;
        added.isSelected = true;
        list->push_back(added);
    }
    reportChange();
}

void SxEllipseTool::removeSelectedEllipse(bool force)
{
    std::vector<DetailEllipse>* list = ellipses();
    if (list == nullptr)
        return;
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        // An empty list stays unreported even when forced, so no undo step arises from removing
        // nothing.
        if (list->empty() || (list->size() == 1 && !force))
            return;
        std::vector<DetailEllipse> kept;
        for (const DetailEllipse& e : *list)
            if (!e.isSelected)
                kept.push_back(e);
        // Keeps one ellipse selected while any are left, since only a selected one shows handles
        // and can be dragged.
        if (!kept.empty())
            kept.front().isSelected = true;
        *list = std::move(kept);
        // Indices shift after a removal. A drag still under way now fails its range check instead
        // of editing a neighbour.
        editedIndex = -1;
    }
    reportChange();
}

void SxEllipseTool::setSelected(bool isNowSelected)
{
    // Outlines hidden by an earlier click come back whenever the tool is switched on or off. This
    // has to run before the base call, which overwrites the state compared here.
    if (isNowSelected != isSelected())
        setHidden(false);
    SxTool::setSelected(isNowSelected);
}

void SxEllipseTool::toolMouseDown(const SxPointer& pointer)
{
    if (view == nullptr)
        return;
    const std::size_t count = view->getActivePointers().size();
    if (count == 2)
    {
        // Stays set until no finger is left, so the finger that remains after a zoom cannot start
        // or continue an edit.
        pinching = true;
        SxTool::toolMouseDown(pointer);
    }
    if (count != 1 || pinching)
        return;

    pressed = true;
    pressPoint = pointer.position;
    handleMode = idleMode;
    editedIndex = -1;
    std::vector<DetailEllipse>* list = ellipses();
    if (list == nullptr)
        return;

    // Handles are measured in view pixels, so they are equally easy to hit at any zoom;
    // containment is tested in image pixels.
    const SxPoint imagePoint = view->viewToImage(pressPoint);
    const juce::ScopedLock lock(detailEllipsesLock);
    for (std::size_t i = 0; i < list->size(); ++i)
    {
        DetailEllipse& e = (*list)[i];
        if (!e.isSelected)
        {
            handleMode = idleMode;
            continue;
        }
        // Taken before any drag, as the release compares the edited record with it.
        pressSnapshot = e;
        e.updateTrigCache();
        // Side handles 0..3, then the centre: the first of equal distances wins.
        SxPoint handles[5];
        for (int side = 0; side < 4; ++side)
            handles[side] = view->imageToView(e.getSideMidpoint(side));
        handles[4] = view->imageToView({e.centerX, e.centerY});
        int nearest = -1;
        // The comparison below is strict, so a handle exactly 30 view pixels away is missed, while
        // one at 29.9 is taken.
        float nearestDistance = handleHitRadius;
        for (int h = 0; h < 5; ++h)
        {
            const float distance = pressPoint.getDistanceFrom(handles[h]);
            if (distance < nearestDistance)
            {
                nearest = h;
                nearestDistance = distance;
            }
        }
        // Side handles 0..3 double as their mode values. The centre is handle 4 but mode 5, hence
        // the mapping.
        if (nearest >= 0)
            handleMode = nearest == 4 ? moveMode : nearest;
        else
            handleMode = e.containsPoint(imagePoint) ? moveMode : idleMode;
        // Keeps the grabbed spot under the pointer. With the centre at (100, 100) and a press at
        // (110, 95) the offset is (-10, 5), so a drag to (150, 95) puts the centre at (140, 100).
        moveOffset = SxPoint(e.centerX, e.centerY) - imagePoint;
        if (handleMode != idleMode)
        {
            editedIndex = int(i);
            break;
        }
    }
    if (handleMode != idleMode || list->empty())
        return;

    // Nothing of the selected ellipse was hit: a press inside another one
    // only selects it; the next press edits it.
    for (std::size_t i = 0; i < list->size(); ++i)
    {
        if (!(*list)[i].containsPoint(imagePoint))
            continue;
        // Leaving idle mode here stops the release from taking the press for a click on empty
        // canvas. editedIndex remains -1, so this press moves nothing.
        for (std::size_t j = 0; j < list->size(); ++j)
            if (j != i && (*list)[j].isSelected)
            {
                (*list)[j].isSelected = false;
                handleMode = selectionChangedMode;
            }
        (*list)[i].isSelected = true;
        pressSnapshot = (*list)[i];
        break;
    }
}

void SxEllipseTool::toolMouseDrag(const SxPointer& pointer)
{
    if (view == nullptr)
        return;
    if (view->getActivePointers().size() == 2)
        SxTool::toolMouseDrag(pointer);
    if (pinching || !pressed)
        return;
    juce::Component& component = view->getViewComponent();
    std::vector<DetailEllipse>* list = ellipses();
    if (handleMode == idleMode || handleMode == selectionChangedMode || list == nullptr)
    {
        component.repaint();
        return;
    }

    {
        const juce::ScopedLock lock(detailEllipsesLock);
        // The lock was free between the press and this drag, so the list may have become shorter
        // since.
        if (editedIndex < 0 || editedIndex >= int(list->size()))
            return;
        DetailEllipse& e = (*list)[std::size_t(editedIndex)];
        const SxPoint p = pointer.position;
        const SxPoint centre(e.centerX, e.centerY);
        // Angles are taken in view pixels but the radius d in image pixels, because the radii are
        // stored at image scale.
        const SxPoint c = view->imageToView(centre);
        const double dx = double(p.x - c.x);
        const double dy = double(p.y - c.y);
        const SxPoint q = view->viewToImage(p);
        const float d = q.getDistanceFrom(centre);
        const bool keepProportions = pointer.modifiers.isShiftDown();
        const double pi = juce::MathConstants<double>::pi;
        switch (handleMode)
        {
        case side0Mode:
        case side2Mode:
            // The y axis lines up with the pointer (its other end comes
            // under the pointer for side 0: the same ellipse).
            e.orientation = -std::atan2(dx, dy) + (handleMode == side2Mode ? pi : 0.0);
            // At 20 image pixels or less the drag still turns the ellipse but leaves its size
            // alone.
            if (d > minimumRadius)
            {
                // Scale the other radius first, while the old one is still there to divide by.
                // Radii 40 and 80 with d = 120 become 60 and 120.
                if (keepProportions)
                    e.radiusX *= d / e.radiusY;
                e.radiusY = d;
            }
            break;
        case side1Mode:
        case side3Mode:
            // atan2(dx, dy) measures from the downward y axis. A pointer straight right of the
            // centre gives pi/2, so side 1 gets orientation 0; one straight left gives side 3 a
            // full turn, 2 pi. Angles are not wrapped.
            e.orientation = pi / 2.0 - std::atan2(dx, dy) + (handleMode == side3Mode ? pi : 0.0);
            if (d > minimumRadius)
            {
                if (keepProportions)
                    e.radiusY *= d / e.radiusX;
                e.radiusX = d;
            }
            break;
        case moveMode:
            e.centerX = q.x + moveOffset.x;
            e.centerY = q.y + moveOffset.y;
            pressPoint = p;
            break;
        default:
            break;
        }
        // The cache must match the new orientation before the lock is released and the render can
        // read the record.
        e.updateTrigCache();
    }
    component.repaint();
}

void SxEllipseTool::toolMouseUp(const SxPointer& pointer)
{
    if (view == nullptr)
        return;
    const std::size_t count = view->getActivePointers().size();
    if (count == 0 && !pinching && pressed)
    {
        // Only an unmoved click on empty canvas toggles the outlines. Any other release shows
        // them, even if they were hidden before.
        setHidden(handleMode == idleMode && !pointer.moved ? !isHidden() : false);
        view->getViewComponent().repaint();
        if (handleMode != idleMode && handleMode != selectionChangedMode)
        {
            bool changed = false;
            if (std::vector<DetailEllipse>* list = ellipses())
            {
                const juce::ScopedLock lock(detailEllipsesLock);
                if (editedIndex >= 0 && editedIndex < int(list->size()))
                {
                    const DetailEllipse& e = (*list)[std::size_t(editedIndex)];
                    const DetailEllipse& s = pressSnapshot;
                    // A handle pressed and released in place leaves all five values equal, so no
                    // report is made.
                    changed = e.centerX != s.centerX || e.centerY != s.centerY || e.radiusX != s.radiusX ||
                              e.radiusY != s.radiusY || e.orientation != s.orientation;
                }
            }
            if (changed)
                reportChange();
            pressPoint = {};
        }
    }
    if (count == 1)
        SxTool::toolMouseUp(pointer);
    if (count == 0)
        pinching = false;
    pressed = false;
}

void SxEllipseTool::paintOverImage(juce::Graphics& g, const PixelBox& imageArea)
{
    (void)imageArea;
    std::vector<DetailEllipse>* list = ellipses();
    if (view == nullptr || list == nullptr || isHidden())
        return;
    // Drawing from a copy keeps the lock short, so painting does not hold up a render that waits
    // for the list.
    std::vector<DetailEllipse> shown;
    {
        const juce::ScopedLock lock(detailEllipsesLock);
        shown = *list;
    }
    const juce::PathStrokeType shadowStroke(3.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    const juce::PathStrokeType lineStroke(2.0f, juce::PathStrokeType::mitered, juce::PathStrokeType::butt);
    for (const DetailEllipse& e : shown)
    {
        // The outline is built upright from its four side points, then turned about the centre in
        // view space. A centre at (200, 100) with view radii 50 and 30 gives a box at (150, 70),
        // 100 by 60.
        DetailEllipse upright = e;
        upright.orientation = 0.0;
        upright.updateTrigCache();
        const SxPoint top = view->imageToView(upright.getSideMidpoint(0));
        const SxPoint right = view->imageToView(upright.getSideMidpoint(1));
        const SxPoint bottom = view->imageToView(upright.getSideMidpoint(2));
        const SxPoint left = view->imageToView(upright.getSideMidpoint(3));
        const SxPoint centre = view->imageToView({e.centerX, e.centerY});
        juce::Path outline;
        outline.addEllipse(left.x, top.y, right.x - left.x, bottom.y - top.y);
        outline.applyTransform(juce::AffineTransform::rotation(float(e.orientation), centre.x, centre.y));
        // The wider grey stroke goes first and shows as a thin rim around the white one, which
        // keeps the line visible on bright pictures.
        g.setColour(juce::Colour::fromRGBA(128, 128, 128, 150));
        g.strokePath(outline, shadowStroke);
        g.setColour(juce::Colour::fromRGBA(255, 255, 255, 150));
        g.strokePath(outline, lineStroke);
    }
    // A second pass, so that no outline covers the handles.
    for (DetailEllipse& e : shown)
    {
        if (!e.isSelected)
            continue;
        e.updateTrigCache();
        SxPoint handles[5];
        for (int side = 0; side < 4; ++side)
            handles[side] = view->imageToView(e.getSideMidpoint(side));
        handles[4] = view->imageToView({e.centerX, e.centerY});
        for (const SxPoint& h : handles)
        {
            // The grey disc is 16 across and the white one 14, leaving a rim one pixel wide.
            g.setColour(juce::Colour::fromRGB(128, 128, 128));
            g.fillEllipse(h.x - 8.0f, h.y - 8.0f, 16.0f, 16.0f);
            g.setColour(juce::Colours::white);
            g.fillEllipse(h.x - 7.0f, h.y - 7.0f, 14.0f, 14.0f);
        }
    }
}
