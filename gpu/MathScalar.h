#pragma once

// Scalar helpers of the vector and matrix maths. The tolerance of every
// approximate comparison is 1/64.
constexpr float kMathEpsilon = 0.015625f;
constexpr float kMathPi = 3.14159265358979f;

inline float square(float x)
{
    return x * x;
}

// The conversion factors are the short decimal forms, as the sprite code has
// always used them; they are not the floats nearest pi/180 and 180/pi.
inline float degreesToRadians(float degrees)
{
    return degrees * 0.017453f;
}
inline float radiansToDegrees(float radians)
{
    return radians * 57.29578f;
}

inline float scalarMin(float a, float b)
{
    return a < b ? a : b;
}
inline float scalarMax(float a, float b)
{
    return a > b ? a : b;
}

// True when b lies strictly within 1/64 of a.
inline bool almostEqual(float a, float b)
{
    return a - kMathEpsilon < b && b < a + kMathEpsilon;
}
