/*
 * Stores and restores the settings of a crease and fits it to a line across an image. Loading or
 * editing the settings leaves the derived fields and the noise as they were until prepareCrease
 * runs. creaseReach does that itself after lengthening the segment, and it changes both of its
 * reference arguments.
 */
#include "painting/lighting/SxCreaseData.h"

#include "imaging/PixelBox.h"
#include "imaging/SxPropertySet.h"
#include "imaging/SxSegment.h"

#include <algorithm>
#include <cmath>

SxCreaseData::SxCreaseData()
{
    noise.init(200);
}

void SxCreaseData::saveToPropertySet(SxPropertySet& set, const juce::String& key) const
{
    SxPropertySet nested;
    nested.setIntValue("mCreaseType", creaseType);
    nested.setFloatValue("mDepth", depth);
    nested.setFloatValue("mWidth", width);
    nested.setIntValue("mWayup", wayUp);
    nested.setFloatValue("mFrequency", frequency);
    nested.setIntValue("mSeed", seed);
    nested.setFloatValue("mUneven", unevenness);
    nested.setFloatValue("mBumps", bumps);
    set.storeNestedSet(key, nested);
}

void SxCreaseData::loadFromPropertySet(const SxPropertySet& set, const juce::String& key)
{
    const auto xml = parsePlistText(set.getValue(key));
    if (xml == nullptr)
        return;
    SxPropertySet nested;
    restoreFromPlistXml(nested, *xml);
    // A key missing from the nested set replaces the constructor's value with 0, so a missing
    // depth ends as 0 and not 0.5.
    creaseType = nested.getIntValue("mCreaseType", 0);
    depth = nested.getFloatValue("mDepth", 0.0f);
    width = nested.getFloatValue("mWidth", 0.0f);
    wayUp = nested.getIntValue("mWayup", 0);
    frequency = nested.getFloatValue("mFrequency", 0.0f);
    seed = nested.getIntValue("mSeed", 0);
    unevenness = nested.getFloatValue("mUneven", 0.0f);
    bumps = nested.getFloatValue("mBumps", 0.0f);
}

// The end points must differ, because the length is a divisor. A line from (0, 0) to (3, 4) gives
// length 5, inverse 0.2 and normal (-0.8, 0.6).
void prepareCrease(SxCreaseData& crease, const SxSegment& segment, int seed)
{
    const double dx = double(segment.mPt2.x) - double(segment.mPt1.x);
    const double dy = double(segment.mPt2.y) - double(segment.mPt1.y);
    const double length = std::sqrt(dx * dx + dy * dy);
    crease.length = float(length);
    crease.inverseLength = float(1.0 / length);
    crease.sideSign = crease.wayUp != 0 ? 1.0f : -1.0f;
    crease.normalX = float(-dy) / float(length);
    crease.normalY = float(dx) / float(length);
    crease.noise.setSeed(seed + 33 * crease.seed);
    crease.noise.setScale(crease.frequency / 25.0f * 0.5f);
    crease.noise.setOctaves(7);
}

int creaseReach(SxCreaseData& crease, SxSegment& segment, int width, int height)
{
    const PixelBox box(0.0f, 0.0f, float(width - 1), float(height - 1));
    // The segment is extended before prepareCrease measures it, so crease.length covers the whole
    // line across the image. The crease's own seed is passed in, so a seed of 5 sets the noise to
    // 5 + 33 * 5 = 170.
    segment.extendToBox(box);
    segment.updateCache();
    prepareCrease(crease, segment, crease.seed);

    const SxPoint f = segment.farthestEdgePoint(box, 1.0f);
    // A positive cross product puts the farthest edge point on the wrong side for the scan below,
    // so the line is reversed. Its length stays the same.
    if ((double(f.y) - segment.mPt1.y) * segment.directionX - (double(f.x) - segment.mPt1.x) * segment.directionY > 0.0)
    {
        std::swap(segment.mPt1, segment.mPt2);
        segment.updateCache();
    }

    const double x1 = segment.mPt1.x, y1 = segment.mPt1.y;
    const double ex = segment.directionX, ey = segment.directionY;
    float farthest = 0.0f;
    for (int y = 0; y <= height - 2; ++y)
        for (int x = 0; x <= width - 2; ++x)
        {
            // Signed distances from the line and along it. For a line from (0, 10) pointing along
            // +x, pixel (5, 3) has across = -7 and along = 5, so it counts if the line is longer
            // than 5.
            const double across = ex * (y - y1) - ey * (x - x1);
            const double along = ey * (y - y1) + ex * (x - x1);
            if (across <= 0.0 && along >= 0.0 && along < double(crease.length))
                farthest = std::max(farthest, segment.distanceToPoint(SxPoint(float(x), float(y))));
        }
    // Truncated, so 41.8 becomes 41; 0 when no pixel qualifies.
    return int(farthest);
}
