// Darkens the rim of this entry's region (chosen as in the wet fill) with another glaze of "outlineColor" at its alpha, weighted by the share of the eight pixels two texels away that lie outside the region: a soft wet edge.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D accumulateWetTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform float colorID;
uniform float perceivedColor;
uniform vec4 outlineColor;
float outside(vec2 at)
{
    vec4 maps = swizzleIn(texture2D(inputImageTexture, at));
    bool named = abs(maps.g - colorID) < 0.0025;
    bool unnamedOfThisBrightness = maps.g < 0.5 / 255.0 && abs(maps.r - (1.0 - perceivedColor)) < 1.5 / 255.0;
    return (named || unnamedOfThisBrightness) ? 0.0 : 1.0;
}
void main()
{
    vec4 paint = texture2D(accumulateWetTexture, textureCoordinate);
    vec2 dx = vec2(texelWidth * 2.0, 0.0);
    vec2 dy = vec2(0.0, texelHeight * 2.0);
    float around = outside(textureCoordinate - dx) + outside(textureCoordinate + dx) +
                   outside(textureCoordinate - dy) + outside(textureCoordinate + dy) +
                   outside(textureCoordinate - dx - dy) + outside(textureCoordinate + dx - dy) +
                   outside(textureCoordinate - dx + dy) + outside(textureCoordinate + dx + dy);
    float weight = outside(textureCoordinate) > 0.5 ? 0.0 : min(around / 4.0, 1.0);
    vec4 ink = swizzleOut(vec4(outlineColor.rgb, 1.0));
    gl_FragColor = mix(paint, ink, outlineColor.a * weight);
}
