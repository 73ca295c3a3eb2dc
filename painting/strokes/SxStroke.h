#pragma once

#include "imaging/SxArgbColor.h"
#include "imaging/SxPointList.h"

#include <juce_core/juce_core.h>

#include <cstdint>

class SxPropertySet;

// One recorded or generated brush stroke: dab centres in image pixels, the
// size of the image they refer to, and how the dabs are drawn. Held by value
// in lists; the hand-tint stroke derives from it, rescales its own data too
// and adds its keys to the saved set. The field names are the saved keys.
class SxStroke
{
public:
    SxStroke();
    // Takes over the points and reference size of line, which is left empty.
    SxStroke(SxPointList& line, uint32_t colour, float opacity);
    virtual ~SxStroke();

    SxStroke(const SxStroke&) = default;
    SxStroke& operator=(const SxStroke&) = default;
    SxStroke(SxStroke&&) = default;
    SxStroke& operator=(SxStroke&&) = default;

    // Scales the points each axis by its own ratio and the diameter by the
    // width ratio; softness and opacity stay.
    virtual void rescale(const SxSize& newSize, const SxSize& oldSize);
    // A nested set under key: "mLine", "mColor.red"/".green"/".blue"/".alpha",
    // "mOpacity", "mDiameter", "mSoftness", "strokeStyle".
    void saveToPropertySet(SxPropertySet& set, const juce::String& key) const;
    // Missing keys take 255 for colour bytes, 1 for opacity and softness, 50
    // for the diameter and 0 for the style; a key without a nested set leaves
    // the stroke as it is.
    void loadFromPropertySet(const SxPropertySet& set, const juce::String& key);

    void setDiameter(float value) { mDiameter = value; }
    float getDiameter() const { return mDiameter; }
    void setSoftness(float value) { mSoftness = value; }
    float getSoftness() const { return mSoftness; }
    void setOpacity(float value) { mOpacity = value; }
    float getOpacity() const { return mOpacity; }
    // Colour words (bytes A, R, G, B in memory order).
    void setColour(uint32_t colourWord) { mColor = SxArgbColor::fromWord(colourWord); }
    uint32_t getColour() const { return mColor.toWord(); }

    static constexpr int eraseStyle = 1;

    SxPointList mLine;
    SxArgbColor mColor{255, 255, 255, 255};
    float mOpacity = 1.0f; // up to 1 a fraction; painters take larger values as a byte level
    float mDiameter = 10.0f;
    float mSoftness = 1.0f;
    int strokeStyle = 0; // eraseStyle erases, anything else paints

protected:
    // A derived stroke's own keys, written into the nested set after the
    // stroke's keys, and read from it after them.
    virtual void saveMoreKeys(SxPropertySet& nested) const { (void)nested; }
    virtual void loadMoreKeys(const SxPropertySet& nested) { (void)nested; }
};
