/*
 * Builds strokes, scales them to another image size, and writes and reads them as a nested
 * property set. The point list handles its own scaling and keys, and this code adds the diameter,
 * colour and drawing values. Saving and loading each end in the derived class's hook, so its extra
 * keys share the nested set.
 */
#include "painting/strokes/SxStroke.h"

#include "imaging/SxPropertySet.h"

#include <utility>

SxStroke::SxStroke()
{
    mLine.points.reserve(2);
}

SxStroke::SxStroke(SxPointList& line, uint32_t colour, float opacity)
    : mLine(std::move(line)), mColor(SxArgbColor::fromWord(colour)), mOpacity(opacity)
{
    // A moved-from vector has no promised content and moved floats keep their values, so both are
    // reset by hand.
    line.points.clear();
    line.referenceWidth = line.referenceHeight = 0.0f;
}

SxStroke::~SxStroke() = default;

void SxStroke::rescale(const SxSize& newSize, const SxSize& oldSize)
{
    mLine.rescale(newSize, oldSize, 1);
    // Going from width 1000 to 500 turns a diameter of 50 into 25; the old width must not be zero.
    mDiameter = newSize.width / oldSize.width * mDiameter;
}

void SxStroke::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    SxPropertySet nested;
    mLine.saveToPropertySet(nested, "mLine");
    nested.setIntValue("mColor.red", mColor.red);
    nested.setIntValue("mColor.green", mColor.green);
    nested.setIntValue("mColor.blue", mColor.blue);
    nested.setIntValue("mColor.alpha", mColor.alpha);
    nested.setFloatValue("mOpacity", mOpacity);
    nested.setFloatValue("mDiameter", mDiameter);
    nested.setFloatValue("mSoftness", mSoftness);
    nested.setIntValue("strokeStyle", strokeStyle);
    saveMoreKeys(nested);
    set.storeNestedSet(key, nested);
}

void SxStroke::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    const auto root = parsePlistText(set.getStringValue(key));
    // Leaves before the first field is written.
    if (root == nullptr)
        return;
    SxPropertySet nested;
    restoreFromPlistXml(nested, *root);
    mLine.loadFromPropertySet(nested, "mLine");
    // Out-of-range numbers keep their low byte, as a byte store does.
    mColor.red = uint8_t(nested.getIntValue("mColor.red", 255));
    // 300, for example, becomes 44.
    mColor.green = uint8_t(nested.getIntValue("mColor.green", 255));
    mColor.blue = uint8_t(nested.getIntValue("mColor.blue", 255));
    mColor.alpha = uint8_t(nested.getIntValue("mColor.alpha", 255));
    mOpacity = nested.getFloatValue("mOpacity", 1.0f);
    mDiameter = nested.getFloatValue("mDiameter", 50.0f);
    mSoftness = nested.getFloatValue("mSoftness", 1.0f);
    strokeStyle = nested.getIntValue("strokeStyle", 0);
    loadMoreKeys(nested);
}
