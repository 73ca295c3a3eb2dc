// Draws the outline of this entry's region (chosen as in the wet fill) in "outlineColor" over the wet paint: region pixels with a pixel of another region within two texels take the colour at its alpha.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D accumulateWetTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform float colorID;
uniform float perceivedColor;
uniform vec4 outlineColor;
bool inRegion(vec2 at)
{
    vec4 maps = swizzleIn(texture2D(inputImageTexture, at));
    bool named = abs(maps.g - colorID) < 0.0025;
    return named || (maps.g < 0.5 / 255.0 && abs(maps.r - (1.0 - perceivedColor)) < 1.5 / 255.0);
}
void main()
{
    vec4 paint = texture2D(accumulateWetTexture, textureCoordinate);
    vec2 dx = vec2(texelWidth * 2.0, 0.0);
    vec2 dy = vec2(0.0, texelHeight * 2.0);
    bool border = !inRegion(textureCoordinate - dx) || !inRegion(textureCoordinate + dx) ||
                  !inRegion(textureCoordinate - dy) || !inRegion(textureCoordinate + dy);
    vec4 ink = swizzleOut(vec4(outlineColor.rgb, 1.0));
    gl_FragColor = (inRegion(textureCoordinate) && border) ? mix(paint, ink, outlineColor.a) : paint;
}
