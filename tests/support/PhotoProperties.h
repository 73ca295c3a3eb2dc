#pragma once

#include "imaging/ImageCodecProperties.h"

#include <juce_core/juce_core.h>

#include <algorithm>

// Whether two decoded photos' properties say the same: the kept JPEG segments
// by their contents (each decode holds a list of its own, which compares as
// a different object), everything else as values.
inline bool samePhotoProperties(juce::NamedValueSet a, juce::NamedValueSet b)
{
    const auto& segmentsA = ImageCodecProperties::jpegSegmentsOf(a);
    const auto& segmentsB = ImageCodecProperties::jpegSegmentsOf(b);
    const bool sameSegments = std::equal(segmentsA.begin(), segmentsA.end(), segmentsB.begin(), segmentsB.end(),
                                         [](const JpegMarkerSegment& x, const JpegMarkerSegment& y)
                                         { return x.marker == y.marker && x.payload == y.payload; });
    if (!sameSegments)
        return false;
    ImageCodecProperties::setJpegSegments(a, {});
    ImageCodecProperties::setJpegSegments(b, {});
    return a == b;
}
