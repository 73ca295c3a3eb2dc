// One axis of a bilateral blur: a Gaussian of 18 steps in distance times a
// Gaussian of "range_sigma" in colour difference, per channel. The loop has a
// constant bound (steps beyond the radius break out), as GLSL ES 1.00 asks.
precision highp float;
varying vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform float radius;
uniform float blurMultiply;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
uniform highp float range_sigma;
const float domain_sigma = 18.0;
const float pi = 3.14159;
void main()
{
    vec3 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).rgb;
    vec2 step = vec2(texelWidthOffset, texelHeightOffset) * blurMultiply;
    float spatialScale = 1.0 / (2.0 * pi * domain_sigma * domain_sigma);
    float rangeScale = 1.0 / (range_sigma * range_sigma);
    vec3 sum = vec3(0.0);
    vec3 weights = vec3(0.0);
    for (int k = 0; k < 2001; ++k)
    {
        float i = float(k) - radius;
        if (i > radius)
            break;
        vec3 win = swizzleIn(texture2D(inputImageTexture, textureCoordinate + i * step)).rgb;
        vec3 d = c - win;
        vec3 weight = exp(-(i * i) / (2.0 * domain_sigma * domain_sigma)) * spatialScale * exp(-d * d * rangeScale);
        sum += weight * win;
        weights += weight;
    }
    gl_FragColor = swizzleOut(vec4(sum / weights, 1.0));
}
