#pragma once

#include "imaging/SxPoint.h"

#include <vector>

// Tone curves through control points in the unit square (x in, y out), by a
// natural cubic spline. Control points must have strictly increasing x: a
// list with equal or falling x would divide by zero in the solver, so it is
// refused (logged) and the curve is the identity.

// True when every x is greater than the one before.
bool curvePointsIncrease(const std::vector<SxPoint>& points);

// The second derivatives of the spline, one per point; empty for fewer than
// two points or a refused list.
std::vector<float> naturalCubicSpline(const std::vector<SxPoint>& points);

// The curve at x, clamped to 0..1. End points (0, first y) and (1, last y)
// are added to the list when its ends are not at 0 and 1. An x in no segment
// gives the last y; a refused list gives x.
float evaluateCurve(float x, std::vector<SxPoint>& points);
// The same for four points given one by one (a segment includes its start
// and not its end; an x in none gives p3's y).
float evaluateCurveFourPoints(float x, SxPoint p0, SxPoint p1, SxPoint p2, SxPoint p3);

// 256 entries trunc(curve(i / 255) × 255). Control x values are first clamped
// to 0..1 and the end points added. A refused list gives the identity table.
std::vector<int> buildCurveTable(std::vector<SxPoint>& points);
