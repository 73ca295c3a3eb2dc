#pragma once

// The easing curves of the eased animations, in single precision: each gives
// the value at elapsed time t of a change from b by c over the duration d.
namespace EasingCurve
{
enum : int
{
    sineIn,
    sineOut,
    sineInOut,
    quadIn,
    quadOut,
    quadInOut,
    circIn,
    circOut,
    circInOut,
    backIn,
    backOut,
    backInOut,
    elasticIn,
    elasticOut,
    elasticInOut,
    bounceIn,
    bounceOut,
    bounceInOut,
    count
};
} // namespace EasingCurve

// The curve with that number at time t; 0 for a number outside 0..17.
float easeValue(int curve, float t, float b, float c, float d);

float easeInSine(float t, float b, float c, float d);
float easeOutSine(float t, float b, float c, float d);
float easeInOutSine(float t, float b, float c, float d);
float easeInQuad(float t, float b, float c, float d);
float easeOutQuad(float t, float b, float c, float d);
float easeInOutQuad(float t, float b, float c, float d);
float easeInCirc(float t, float b, float c, float d);
float easeOutCirc(float t, float b, float c, float d);
float easeInOutCirc(float t, float b, float c, float d);
float easeInBack(float t, float b, float c, float d);
float easeOutBack(float t, float b, float c, float d);
float easeInOutBack(float t, float b, float c, float d);
float easeInElastic(float t, float b, float c, float d);
float easeOutElastic(float t, float b, float c, float d);
float easeInOutElastic(float t, float b, float c, float d);
float easeInBounce(float t, float b, float c, float d);
float easeOutBounce(float t, float b, float c, float d);
float easeInOutBounce(float t, float b, float c, float d);
