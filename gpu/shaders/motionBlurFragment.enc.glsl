// A blur along a line: equal taps one texel step apart from -length to
// +length along the direction "angle" (radians), scaled by the texel steps.
// HARD_CODED_LENGTH is replaced by the length before compiling.
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
uniform highp float angle;
void main()
{
    vec2 step = vec2(cos(angle) * texelWidthOffset, sin(angle) * texelHeightOffset);
    const float reach = abs(HARD_CODED_LENGTH);
    vec4 sum = vec4(0.0);
    float count = 0.0;
    for (float i = -reach; i <= reach; i += 1.0)
    {
        sum += swizzleIn(texture2D(inputImageTexture, textureCoordinate + step * i));
        count += 1.0;
    }
    gl_FragColor = swizzleOut(sum / count);
}
