// Where the edge map is set, the accumulated region takes the perceived colour.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp float adjustedFBOWidth;
uniform highp float adjustedFBOHeight;
uniform sampler2D inputImageTexture;
uniform sampler2D accumulateTexture;
uniform float perceivedColor;
void main()
{
    float edge = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).r;
    vec4 acc = swizzleIn(texture2D(accumulateTexture, vec2(textureCoordinate.x * adjustedFBOWidth, textureCoordinate.y * adjustedFBOHeight)));
    if (edge > 0.5)
        acc.r = perceivedColor;
    gl_FragColor = swizzleOut(vec4(acc.rgb, 1.0));
}
