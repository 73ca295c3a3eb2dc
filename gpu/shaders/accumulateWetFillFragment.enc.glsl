// Glazes "fillColor" over the accumulated wet paint where the packed maps give this entry's region (the id map, green, is "colorID", or no id was written and the brightness map, red, is the entry's 1 - "perceivedColor"); darker pigment ("perceivedColor" is the darkness) lays denser.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D accumulateWetTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform float colorID;
uniform float perceivedColor;
uniform vec4 fillColor;
void main()
{
    vec4 maps = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    vec4 paint = texture2D(accumulateWetTexture, textureCoordinate);
    bool named = abs(maps.g - colorID) < 0.0025;
    bool unnamedOfThisBrightness = maps.g < 0.5 / 255.0 && abs(maps.r - (1.0 - perceivedColor)) < 1.5 / 255.0;
    vec4 pigment = swizzleOut(vec4(fillColor.rgb, 1.0));
    float density = fillColor.a * (0.7 + 0.3 * perceivedColor);
    gl_FragColor = (named || unnamedOfThisBrightness) ? mix(paint, pigment, density) : paint;
}
