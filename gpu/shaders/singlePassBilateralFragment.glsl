// A bilateral blur over a fixed window of 26 x 26 half-texel-centred taps.
// "radius" is declared for the set-up and not used: the window is fixed.
precision highp float;
varying vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform float radius;
uniform float blurMultiply;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp float range_sigma;
const float domain_sigma = 18.0;
const float pi = 3.14159;
void main()
{
    vec3 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).rgb;
    vec2 step = vec2(texelWidth, texelHeight) * blurMultiply;
    float spatialScale = 1.0 / (2.0 * pi * domain_sigma * domain_sigma);
    float rangeScale = 1.0 / (range_sigma * range_sigma);
    vec3 sum = vec3(0.0);
    vec3 weights = vec3(0.0);
    for (float j = -12.5; j <= 12.5; j += 1.0)
    {
        for (float i = -12.5; i <= 12.5; i += 1.0)
        {
            vec3 win = swizzleIn(texture2D(inputImageTexture, textureCoordinate + vec2(i, j) * step)).rgb;
            vec3 d = c - win;
            vec3 weight = exp(-(i * i + j * j) / (2.0 * domain_sigma * domain_sigma)) * spatialScale * exp(-d * d * rangeScale);
            sum += weight * win;
            weights += weight;
        }
    }
    gl_FragColor = swizzleOut(vec4(sum / weights, 1.0));
}
