#pragma once

// Boolean operations on polygons of any number of contours, with holes and
// self-intersections: difference, intersection, exclusive-or and union of a
// subject and a clip polygon, by a bottom-to-top scanbeam sweep in double
// precision. The result is a list of closed contours, each with a hole flag.
//
// The records are plain C structures owned by the caller; their arrays live on
// the C heap. A caller starts every polygon empty ({0, nullptr, nullptr}),
// fills it with clipAddContour, runs clipPolygons and frees all three
// polygons with clipFreePolygon. Calls on different polygons are independent.

struct ClipVertex
{
    double x;
    double y;
};

struct ClipContour
{
    int vertexCount;
    ClipVertex* vertices;
};

struct ClipPolygon
{
    int contourCount;
    int* holeFlags; // one per contour, non-zero for a hole
    ClipContour* contours;
};

enum class ClipOperation
{
    difference = 0, // subject minus clip
    intersection = 1,
    exclusiveOr = 2,
    unionOf = 3,
};

// Appends a copy of the contour and its hole flag. False, with the polygon as
// it was, when memory runs out.
bool clipAddContour(ClipPolygon* polygon, const ClipContour* contour, int hole);

// Computes the operation into result, which receives new arrays. The result
// may be the subject or the clip itself: that polygon is freed before the
// result is written. Any other result must come in empty. False with an empty
// result when memory runs out or a coordinate is not finite.
bool clipPolygons(ClipOperation operation, const ClipPolygon* subject, const ClipPolygon* clip, ClipPolygon* result);

// Frees the contours' vertex arrays, the hole flags and the contour array;
// the polygon is empty afterwards.
void clipFreePolygon(ClipPolygon* polygon);
