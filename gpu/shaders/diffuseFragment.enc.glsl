// One diffusion pass: each pixel takes the colour of the centre or one of its eight neighbours at "diffuse" texels, chosen by a hash of its place, "seed" and the pass.
precision highp float; precision highp int;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 topLeftTextureCoordinate;
varying vec2 topRightTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 bottomLeftTextureCoordinate;
varying vec2 bottomRightTextureCoordinate;
uniform sampler2D inputImageTexture;
uniform float seed;
uniform int filterPass;
float hash(vec2 p) { return fract(sin(dot(p, vec2(12.9898, 78.233)) + seed * 0.618 + float(filterPass) * 1.414) * 43758.5453); }
void main()
{
    float pick = floor(hash(floor(gl_FragCoord.xy)) * 9.0);
    vec2 at = textureCoordinate;
    if (pick < 1.0) at = leftTextureCoordinate;
    else if (pick < 2.0) at = rightTextureCoordinate;
    else if (pick < 3.0) at = topTextureCoordinate;
    else if (pick < 4.0) at = bottomTextureCoordinate;
    else if (pick < 5.0) at = topLeftTextureCoordinate;
    else if (pick < 6.0) at = topRightTextureCoordinate;
    else if (pick < 7.0) at = bottomLeftTextureCoordinate;
    else if (pick < 8.0) at = bottomRightTextureCoordinate;
    gl_FragColor = texture2D(inputImageTexture, at);
}
