#pragma once

#include "imaging/PixelBox.h"
#include "imaging/SxPoint.h"
#include "imaging/SxPointList.h"

#include <cstdint>
#include <vector>

class SxImageAlphaByte;
class SxImageRgbaBytes;

// Free functions on points, polylines and boxes shared across the program,
// and the fit scaling that maps positions and sizes kept relative to one
// image size onto another.

// How rescalePointBetweenSizes maps between sizes; other values leave the
// point unchanged.
using FitMode = int;
namespace FitModes
{
constexpr FitMode stretch = 1;        // each axis by its own ratio
constexpr FitMode cover = 2;          // both by the larger ratio
constexpr FitMode contain = 3;        // both by the smaller ratio
constexpr FitMode containCentred = 4; // smaller ratio, centred in the target
} // namespace FitModes

float squareOf(float x);
bool pointIsZero(const SxPoint& p);
void clampPointToBox(SxPoint& p, const PixelBox& box);
float pointDistance(const SxPoint& a, const SxPoint& b);
float pointDistanceSquared(const SxPoint& a, const SxPoint& b);
SxPoint pointMidpoint(const SxPoint& a, const SxPoint& b);
// Distance of p from the infinite line through a and b (a must differ from b).
float pointLineDistance(const SxPoint& p, const SxPoint& a, const SxPoint& b);
float vectorLength(const SxPoint& v);
// (-y, x), or (y, -x) when flipped.
SxPoint perpendicularVector(const SxPoint& v, bool flipped);
// Turns v by angle radians: (x·c + y·s, y·c − x·s).
void rotateVector(SxPoint& v, float angle);
void rotatePointAround(SxPoint& p, float angle, const SxPoint& centre);

// Maps a position or a size from an image of the source size to one of the
// target size.
void rescalePointBetweenSizes(SxPoint& p, const SxSize& target, const SxSize& source, FitMode mode);

// The cubic through four equally spaced points: p1 at t = 0, p2 at t = 1.
SxPoint cubicInterpolatePoint(const SxPoint& p0, const SxPoint& p1, const SxPoint& p2, const SxPoint& p3, float t);

void translatePoints(std::vector<SxPoint>& points, const SxPoint& offset);

// Replaces the points by a cubic curve through them, 20 samples per segment
// (the last point itself is not kept).
void smoothPolylineSpline(SxPointList& list);
// Pulls each interior point towards the midpoint of its neighbours by weight.
void relaxPolyline(std::vector<SxPoint>& points, float weight);
// Drops points closer than spacing to the last kept point; the last point
// always stays.
void thinPolyline(SxPointList& list, float spacing);
// Splits every segment into count equal parts (count at most 32767).
SxPointList subdividePolyline(const SxPointList& list, int count);
// Thins the list in place, then returns points spacing apart along it
// (corners are cut), ending with the last point.
std::vector<SxPoint> resamplePolyline(SxPointList& list, float spacing);
// Removes sharp turns and steps shorter than 4 pixels.
void simplifyPolyline(std::vector<SxPoint>& points);

// Fills the polygon's interior (edge columns and the bottom row excluded);
// closes the polygon in place first by appending its first point.
void fillPolygon(std::vector<SxPoint>& points, SxImageAlphaByte& image, uint8_t value);
// Draws the list, thinned to 1-pixel spacing, as lines of value 255 (every
// leg, the first one included).
void drawPointListAlpha(const SxPointList& list, SxImageAlphaByte& image);
// The same in opaque white on a colour image.
void drawPointListRgba(const SxPointList& list, SxImageRgbaBytes& image);

// Separating-axis test of two convex polygons.
bool polygonsOverlap(const std::vector<SxPoint>& a, const std::vector<SxPoint>& b);

// Makes v unit length and returns its former length.
float normaliseVector3(SxVector3& v);

// A random point on the border of a box of the box's size at the origin.
SxPoint randomPointOnBoxEdge(const PixelBox& box);
