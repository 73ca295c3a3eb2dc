/*
 * Evaluates tone curves through control points. Each evaluation completes the list with end
 * points, solves for the second derivatives, finds the segment holding x and interpolates there.
 * evaluateCurve and buildCurveTable change the caller's list; the four-point form works on its own
 * copy. The spline is solved afresh for each evaluation, so many lookups are better served by the
 * table.
 */
#include "algorithms/Curves.h"

#include "platform/ProblemLog.h"

#include <juce_core/juce_core.h>

#include <algorithm>

namespace
{
constexpr float kStep = 0.003921569f; // 1/255, accumulated by repeated addition

// Repeats the outer y values flat to 0 and 1. A second call changes nothing. An x below 0 would
// end up behind the inserted 0 and make the list fail the order test, which is why buildCurveTable
// clamps first.
void addEndPoints(std::vector<SxPoint>& points)
{
    if (points.empty())
        return;
    if (points.front().x != 0.0f)
        points.insert(points.begin(), SxPoint(0.0f, points.front().y));
    if (points.back().x != 1.0f)
        points.push_back(SxPoint(1.0f, points.back().y));
}

// The value in segment i at x, stepping the position from the segment's
// start in 1/255 steps; the segment's end value when the steps overshoot it.
float segmentValue(float x, const std::vector<SxPoint>& p, const std::vector<float>& s, size_t i)
{
    const float x0 = p[i].x, x1 = p[i + 1].x;
    // The curve is taken at o, the first step at or past x, and not at x itself. From x0 = 0, x =
    // 0.5 is evaluated at 128/255 = 0.50196.
    float o = x0;
    while (o < x)
    {
        o += kStep;
        if (o > x1)
            return std::clamp(p[i + 1].y, 0.0f, 1.0f);
    }
    const float h = x1 - x0;
    const float t = (o - x0) / h;
    const float u = 1.0f - t;
    // Both cubic terms vanish at t = 0 and t = 1, so the curve passes through the control points
    // whatever the second derivatives are.
    const float value =
        ((t * t * t - t) * s[i + 1] + (u * u * u - u) * s[i]) * h * h / 6.0f + p[i + 1].y * t + p[i].y * u;
    return std::clamp(value, 0.0f, 1.0f);
}

// The predicate decides who owns an x lying on a control point: with both ends included the
// earlier segment wins, with the end excluded the later one does.
template <typename Contains>
float evaluate(float x, const std::vector<SxPoint>& points, float outside, Contains&& contains)
{
    const std::vector<float> s = naturalCubicSpline(points);
    if (s.empty())
        return points.size() == 1 ? std::clamp(points[0].y, 0.0f, 1.0f) : std::clamp(x, 0.0f, 1.0f);
    for (size_t i = 0; i + 1 < points.size(); ++i)
        if (contains(points[i].x, x, points[i + 1].x))
            return segmentValue(x, points, s, i);
    return outside;
}
} // namespace

bool curvePointsIncrease(const std::vector<SxPoint>& points)
{
    // Written as a negated greater-than so that a NaN coordinate is refused too.
    for (size_t i = 1; i < points.size(); ++i)
        if (!(points[i].x > points[i - 1].x))
            return false;
    return true;
}

std::vector<float> naturalCubicSpline(const std::vector<SxPoint>& p)
{
    const size_t n = p.size();
    if (n < 2)
        return {};
    if (!curvePointsIncrease(p))
    {
        logProblem("Curves", "control points must have increasing x; the curve stays the identity");
        return {};
    }
    // One equation per point. The first and last rows stay at 1 * s = 0, which makes the spline
    // natural; with two points nothing else remains and the curve is a straight line. For (0,0),
    // (0.5,1), (1,1) the middle row has diagonal 1/3 and right side 0 - 2, giving -6.
    std::vector<float> below(n, 0.0f), diagonal(n, 1.0f), above(n, 0.0f), rhs(n, 0.0f);
    for (size_t i = 1; i + 1 < n; ++i)
    {
        below[i] = (p[i].x - p[i - 1].x) / 6.0f;
        diagonal[i] = (p[i + 1].x - p[i - 1].x) / 3.0f;
        above[i] = (p[i + 1].x - p[i].x) / 6.0f;
        rhs[i] = (p[i + 1].y - p[i].y) / (p[i + 1].x - p[i].x) - (p[i].y - p[i - 1].y) / (p[i].x - p[i - 1].x);
    }
    // Clears the lower band going down, then the upper band going up, leaving a diagonal system to
    // divide out.
    for (size_t j = 1; j < n; ++j)
    {
        const float f = below[j] / diagonal[j - 1];
        diagonal[j] -= f * above[j - 1];
        below[j] = 0.0f;
        rhs[j] -= f * rhs[j - 1];
    }
    for (size_t i = n - 1; i-- > 0;)
    {
        const float f = above[i] / diagonal[i + 1];
        diagonal[i] -= f * below[i + 1];
        above[i] = 0.0f;
        rhs[i] -= f * rhs[i + 1];
    }
    std::vector<float> result(n);
    for (size_t j = 0; j < n; ++j)
        result[j] = rhs[j] / diagonal[j];
    return result;
}

float evaluateCurve(float x, std::vector<SxPoint>& points)
{
    if (points.empty())
        return std::clamp(x, 0.0f, 1.0f);
    addEndPoints(points);
    return evaluate(x, points, points.back().y, [](float a, float v, float b) { return a <= v && v <= b; });
}

float evaluateCurveFourPoints(float x, SxPoint p0, SxPoint p1, SxPoint p2, SxPoint p3)
{
    std::vector<SxPoint> points{p0, p1, p2, p3};
    addEndPoints(points);
    return evaluate(x, points, p3.y, [](float a, float v, float b) { return a <= v && v < b; });
}

std::vector<int> buildCurveTable(std::vector<SxPoint>& points)
{
    for (auto& p : points)
        p.x = std::clamp(p.x, 0.0f, 1.0f);
    addEndPoints(points);
    std::vector<int> table(256);
    // Tested once up front, so a refused list is logged once instead of for each of the 256
    // entries. Clamping can itself cause a refusal: x values of -0.2 and -0.1 both become 0.
    const bool usable = curvePointsIncrease(points);
    for (int i = 0; i < 256; ++i)
        table[size_t(i)] = usable ? int(evaluateCurve(float(i) / 255.0f, points) * 255.0f) : i;
    if (!usable)
        logProblem("Curves", "control points must have increasing x; the table stays the identity");
    return table;
}
