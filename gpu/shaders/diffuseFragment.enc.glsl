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
    // Every candidate is read at its own varying coordinate and the pick is
    // made among the colours: a coordinate chosen per pixel would jump
    // between neighbours and make the sampler blend.
    vec4 c0 = texture2D(inputImageTexture, textureCoordinate);
    vec4 c1 = texture2D(inputImageTexture, leftTextureCoordinate);
    vec4 c2 = texture2D(inputImageTexture, rightTextureCoordinate);
    vec4 c3 = texture2D(inputImageTexture, topTextureCoordinate);
    vec4 c4 = texture2D(inputImageTexture, bottomTextureCoordinate);
    vec4 c5 = texture2D(inputImageTexture, topLeftTextureCoordinate);
    vec4 c6 = texture2D(inputImageTexture, topRightTextureCoordinate);
    vec4 c7 = texture2D(inputImageTexture, bottomLeftTextureCoordinate);
    vec4 c8 = texture2D(inputImageTexture, bottomRightTextureCoordinate);
    float pick = floor(hash(floor(gl_FragCoord.xy)) * 9.0);
    vec4 colour = c0;
    if (pick < 1.0) colour = c1;
    else if (pick < 2.0) colour = c2;
    else if (pick < 3.0) colour = c3;
    else if (pick < 4.0) colour = c4;
    else if (pick < 5.0) colour = c5;
    else if (pick < 6.0) colour = c6;
    else if (pick < 7.0) colour = c7;
    else if (pick < 8.0) colour = c8;
    gl_FragColor = colour;
}
