// Glazes "fillColor" over the accumulated wet paint over this entry's region (the id map, green, is "colorID", or no id was written and the brightness map, red, is the entry's 1 - "perceivedColor"), as densely as the share of the 3 x 3 neighbourhood (2 texels apart) in the region, so that neighbouring glazes blend softly at their edges; darker pigment ("perceivedColor" is the darkness) lays denser.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D accumulateWetTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform float colorID;
uniform float perceivedColor;
uniform vec4 fillColor;
float inRegion(vec2 at)
{
    vec4 maps = swizzleIn(texture2D(inputImageTexture, at));
    bool named = abs(maps.g - colorID) < 0.0025;
    bool unnamedOfThisBrightness = maps.g < 0.5 / 255.0 && abs(maps.r - (1.0 - perceivedColor)) < 1.5 / 255.0;
    return (named || unnamedOfThisBrightness) ? 1.0 : 0.0;
}
void main()
{
    vec4 paint = texture2D(accumulateWetTexture, textureCoordinate);
    float share = 0.0;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i)
            share += inRegion(textureCoordinate + vec2(float(i) * texelWidth, float(j) * texelHeight) * 2.0);
    vec4 pigment = swizzleOut(vec4(fillColor.rgb, 1.0));
    float density = fillColor.a * (0.7 + 0.3 * perceivedColor) * share / 9.0;
    gl_FragColor = mix(paint, pigment, density);
}
