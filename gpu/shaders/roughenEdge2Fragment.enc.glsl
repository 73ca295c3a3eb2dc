// Second roughening of a blurred mask's edge: as the first, guided by the edge source's green value.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D edgeMapSource;
uniform float edgeScale;
uniform float seed;
void main()
{
    float mask = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).r;
    float noise = swizzleIn(texture2D(edgeMapSource, textureCoordinate)).g;
    float n = 0.5 + 0.5 * sin(6.2831853 * (noise + seed * 0.377));
    float v = smoothstep(0.42, 0.58, mask + (n - 0.5) * edgeScale * 0.8);
    gl_FragColor = swizzleOut(vec4(v, v, v, 1.0));
}
