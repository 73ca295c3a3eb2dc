#pragma once

#include "effects/layers/AddonCallback.h"
#include "imaging/SxImageRgbaBytes.h"
#include "imaging/SxPointList.h"
#include "imaging/SxSmartPtr.h"
#include "painting/strokes/SxStroke.h"

#include <juce_core/juce_core.h>

#include <utility>
#include <vector>

// An add-on that keeps a layer's mask as recorded strokes rather than pixels,
// and what each such add-on keeps beside them: the finished strokes, the
// stroke under way with the points collected since the last incremental draw,
// the fill flag and an image the owner may keep between renders. Because the
// mask is a list of strokes it follows a full-resolution render exactly: the
// strokes are scaled to the large image and the recorded ones are put back
// afterwards.
//
// The tools add points on the message thread while a render may draw the
// strokes on another: every change of these members and every copy a render
// takes happens under `lock`, and the drawing works on the copy.
template <class Stroke> class StrokeListAddon : public AddonCallback
{
public:
    StrokeListAddon(Layer& ownerLayer, bool startFilled) : AddonCallback(ownerLayer), fill(startFilled) {}

    // The style a painting stroke gets (an erasing one has SxStroke::eraseStyle).
    virtual int getPaintStyle() const { return 0; }

    // The points reported since the last incremental draw or take; the
    // collection is emptied.
    virtual SxPointList takePoints()
    {
        const juce::ScopedLock hold(lock);
        SxPointList taken = collectedPoints;
        collectedPoints.points.clear();
        return taken;
    }

    // Flips the fill flag and turns every painting stroke into an erasing one
    // and every erasing one into a painting one.
    virtual void invertMasks()
    {
        const juce::ScopedLock hold(lock);
        fill = !fill;
        for (Stroke& stroke : strokes)
            stroke.strokeStyle = stroke.strokeStyle == SxStroke::eraseStyle ? getPaintStyle() : SxStroke::eraseStyle;
    }

    // Copies, taken under the lock.
    std::vector<Stroke> copyStrokes() const
    {
        const juce::ScopedLock hold(lock);
        return strokes;
    }
    Stroke copyCurrentStroke() const
    {
        const juce::ScopedLock hold(lock);
        return currentStroke;
    }
    bool isStrokeInProgress() const
    {
        const juce::ScopedLock hold(lock);
        return strokeInProgress;
    }
    bool getFill() const
    {
        const juce::ScopedLock hold(lock);
        return fill;
    }

    // An image the owner may keep between renders; the add-on drops it at
    // every new image, rescale and restore.
    SxRef<SxImageRgbaBytes> getCachedImage() const
    {
        const juce::ScopedLock hold(lock);
        return cachedImage;
    }
    void setCachedImage(SxRef<SxImageRgbaBytes> image)
    {
        const juce::ScopedLock hold(lock);
        std::swap(cachedImage, image);
    }

    void rescaleGeometry(const SxImageRgbaBytes* from, const SxImageRgbaBytes* to) override
    {
        freeCachedImage();
        if (from == nullptr || to == nullptr)
            return;
        const SxSize fromSize(float(from->width), float(from->height));
        const SxSize toSize(float(to->width), float(to->height));
        const juce::ScopedLock hold(lock);
        savedStrokes = strokes;
        scaled = true;
        for (Stroke& stroke : strokes)
            stroke.rescale(toSize, fromSize);
    }

    void restoreGeometry(const SxImageRgbaBytes*, const SxImageRgbaBytes*) override
    {
        freeCachedImage();
        const juce::ScopedLock hold(lock);
        // Only what a rescale saved is put back: a restore without one would
        // otherwise throw the strokes away.
        if (!scaled)
            return;
        strokes = std::move(savedStrokes);
        savedStrokes.clear();
        scaled = false;
    }

protected:
    // The strokes a render mode draws, copied under the lock:
    //   0  every finished stroke;
    //   1  the points of the stroke in progress collected since the last call
    //      (a stroke being drawn is painted piece by piece);
    //   2  the whole stroke in progress;
    //   3  every stroke, the one in progress included.
    // Modes 1 and 2 start a new collection of points.
    std::vector<Stroke> strokesForRenderMode(int mode)
    {
        const juce::ScopedLock hold(lock);
        std::vector<Stroke> list;
        switch (mode)
        {
        case 0:
            list = strokes;
            break;
        case 1:
            if (strokeInProgress)
            {
                Stroke recent = currentStroke;
                recent.mLine = collectedPoints;
                list.push_back(std::move(recent));
            }
            collectedPoints.points.clear();
            break;
        case 2:
            if (strokeInProgress)
                list.push_back(currentStroke);
            collectedPoints.points.clear();
            break;
        case 3:
            list = strokes;
            if (strokeInProgress)
                list.push_back(currentStroke);
            break;
        default:
            break;
        }
        return list;
    }

    // Removes every finished stroke; with a fill flag, the mask also starts
    // filled or empty.
    void clearStrokes()
    {
        const juce::ScopedLock hold(lock);
        strokes.clear();
    }
    void clearStrokes(bool filled)
    {
        const juce::ScopedLock hold(lock);
        fill = filled;
        strokes.clear();
    }

    void freeCachedImage()
    {
        // The image goes after the lock is let go.
        SxRef<SxImageRgbaBytes> old;
        const juce::ScopedLock hold(lock);
        std::swap(cachedImage, old);
    }

    mutable juce::CriticalSection lock;
    bool fill;
    bool strokeInProgress = false;
    std::vector<Stroke> strokes;
    Stroke currentStroke;
    SxPointList collectedPoints;

private:
    bool scaled = false;
    SxRef<SxImageRgbaBytes> cachedImage;
    std::vector<Stroke> savedStrokes;
};
