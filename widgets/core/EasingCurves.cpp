/*
 * Maps elapsed time to an eased position by plain arithmetic, keeping no state between calls. The
 * curves work on the fraction t / d, so d must not be zero, and they are shaped for t from 0 to d.
 * easeValue reaches them by number through a table, and the in and in-out bounce curves are worked
 * out from easeOutBounce.
 */
#include "widgets/core/EasingCurves.h"

#include <juce_core/juce_core.h>

#include <cmath>

namespace
{
constexpr float pi = juce::MathConstants<float>::pi;
constexpr float halfPi = juce::MathConstants<float>::halfPi;
constexpr float twoPi = juce::MathConstants<float>::twoPi;
constexpr float overshoot = 1.70158f;
constexpr float overshootInOut = 2.5949094f; // 1.70158 * 1.525
} // namespace

float easeInSine(float t, float b, float c, float d)
{
    return b + c - c * std::cos(t / d * halfPi);
}

float easeOutSine(float t, float b, float c, float d)
{
    return b + c * std::sin(t / d * halfPi);
}

float easeInOutSine(float t, float b, float c, float d)
{
    return b - (c / 2) * (std::cos(pi * t / d) - 1);
}

float easeInQuad(float t, float b, float c, float d)
{
    const float p = t / d;
    return b + c * p * p;
}

float easeOutQuad(float t, float b, float c, float d)
{
    // Halfway, p is 0.5 and the result is b + 0.75 * c: most of the change comes early.
    const float p = t / d;
    return b - c * p * (p - 2);
}

float easeInOutQuad(float t, float b, float c, float d)
{
    // q runs from 0 to 2, one unit for each half. Both formulas give b + c / 2 at q = 1, so the
    // halves join without a jump.
    const float q = 2 * t / d;
    if (q < 1)
        return b + (c / 2) * q * q;
    return b - (c / 2) * ((q - 1) * (q - 3) - 1);
}

float easeInCirc(float t, float b, float c, float d)
{
    // p must stay within -1..1, or the root is taken of a negative number and gives NaN. At p =
    // 0.6 the root is 0.8 and a fifth of the change is done.
    const float p = t / d;
    return b - c * (std::sqrt(1 - p * p) - 1);
}

float easeOutCirc(float t, float b, float c, float d)
{
    const float r = t / d - 1;
    return b + c * std::sqrt(1 - r * r);
}

float easeInOutCirc(float t, float b, float c, float d)
{
    const float q = 2 * t / d;
    if (q < 1)
        return b - (c / 2) * (std::sqrt(1 - q * q) - 1);
    const float r = q - 2;
    return b + (c / 2) * (std::sqrt(1 - r * r) + 1);
}

float easeInBack(float t, float b, float c, float d)
{
    // The cubic goes negative first: near p = 0.42 the value is about a tenth of c on the far side
    // of b.
    const float p = t / d;
    return b + c * p * p * ((overshoot + 1) * p - overshoot);
}

float easeOutBack(float t, float b, float c, float d)
{
    const float r = t / d - 1;
    return b + c * (r * r * ((overshoot + 1) * r + overshoot) + 1);
}

float easeInOutBack(float t, float b, float c, float d)
{
    const float q = 2 * t / d;
    if (q < 1)
        return b + (c / 2) * (q * q * ((overshootInOut + 1) * q - overshootInOut));
    const float r = q - 2;
    return b + (c / 2) * (r * r * ((overshootInOut + 1) * r + overshootInOut) + 2);
}

float easeInElastic(float t, float b, float c, float d)
{
    // Testing t before the division returns b even when d is 0 as well. The formula itself would
    // start about 0.0005 * c away from b.
    if (t == 0)
        return b;
    const float p = t / d;
    if (p == 1)
        return b + c;
    // A quarter period of shift makes the sine -1 at r = 0, so the swing ends on b + c.
    const float period = 0.3f * d, shift = period / 4;
    const float r = p - 1;
    return b - c * std::pow(2.0f, 10 * r) * std::sin((r * d - shift) * twoPi / period);
}

float easeOutElastic(float t, float b, float c, float d)
{
    if (t == 0)
        return b;
    const float p = t / d;
    if (p == 1)
        return b + c;
    // Here the shift makes the sine -1 at p = 0, which cancels c and starts the curve at b.
    const float period = 0.3f * d, shift = period / 4;
    return b + c + c * std::pow(2.0f, -10 * p) * std::sin((p * d - shift) * twoPi / period);
}

float easeInOutElastic(float t, float b, float c, float d)
{
    if (t == 0)
        return b;
    const float q = 2 * t / d;
    if (q == 2)
        return b + c;
    const float period = 0.45f * d, shift = period / 4;
    const float r = q - 1;
    if (q < 1)
        return b - (c / 2) * std::pow(2.0f, 10 * r) * std::sin((r * d - shift) * twoPi / period);
    return b + c + (c / 2) * std::pow(2.0f, -10 * r) * std::sin((r * d - shift) * twoPi / period);
}

float easeOutBounce(float t, float b, float c, float d)
{
    // Four parabolas of the same steepness, each moved to its own low point. The first reaches 1
    // at p = 1 / 2.75; the second falls to 0.75 at p = 0.545 and is back at 1 at p = 0.727.
    float p = t / d;
    if (p < 0.36363637f)
        return b + c * (7.5625f * p * p);
    if (p < 0.72727275f)
    {
        p -= 0.54545456f;
        return b + c * (7.5625f * p * p + 0.75f);
    }
    if (double(p) < 2.5 / 2.75)
    {
        p -= 0.8181818f;
        return b + c * (7.5625f * p * p + 0.9375f);
    }
    p -= 0.95454544f;
    return b + c * (7.5625f * p * p + 0.984375f);
}

float easeInBounce(float t, float b, float c, float d)
{
    // The out curve run backwards. It starts from 0 so that it yields a bare distance to take from
    // b + c; at t = 0 that distance is c, which leaves b.
    return b + c - easeOutBounce(d - t, 0, c, d);
}

float easeInOutBounce(float t, float b, float c, float d)
{
    if (t < d / 2)
        return b + (c - easeOutBounce(d - 2 * t, 0, c, d)) / 2;
    return b + easeOutBounce(2 * t - d, 0, c, d) / 2 + c / 2;
}

float easeValue(int curve, float t, float b, float c, float d)
{
    using Curve = float (*)(float, float, float, float);
    // The order must match the EasingCurve numbers, since the number is the index.
    static const Curve curves[EasingCurve::count] = {
        easeInSine,    easeOutSine,    easeInOutSine,    easeInQuad,   easeOutQuad,   easeInOutQuad,
        easeInCirc,    easeOutCirc,    easeInOutCirc,    easeInBack,   easeOutBack,   easeInOutBack,
        easeInElastic, easeOutElastic, easeInOutElastic, easeInBounce, easeOutBounce, easeInOutBounce,
    };
    if (curve < 0 || curve >= EasingCurve::count)
        return 0.0f;
    return curves[curve](t, b, c, d);
}
