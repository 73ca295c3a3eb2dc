// Roughens a blurred mask's edge by displacement: each pixel reads the mask 4 x "edgeScale" texels away, in a direction set by the edge source's red value and "seed", and sharpens it over a narrow soft ramp.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D edgeMapSource;
uniform float edgeScale;
uniform float seed;
uniform highp float texelWidth;
uniform highp float texelHeight;
void main()
{
    float noise = swizzleIn(texture2D(edgeMapSource, textureCoordinate)).r;
    float angle = 6.2831853 * (noise + seed * 0.618);
    vec2 offset = vec2(cos(angle), sin(angle)) * edgeScale * 4.0 * vec2(texelWidth, texelHeight);
    float mask = swizzleIn(texture2D(inputImageTexture, textureCoordinate + offset)).r;
    float v = smoothstep(0.42, 0.58, mask);
    gl_FragColor = swizzleOut(vec4(v, v, v, 1.0));
}
