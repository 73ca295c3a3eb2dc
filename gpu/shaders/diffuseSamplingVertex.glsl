// The eight neighbours at "diffuse" texels from the centre.
precision highp float; precision highp int;
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform float diffuse;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 topLeftTextureCoordinate;
varying vec2 topRightTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 bottomLeftTextureCoordinate;
varying vec2 bottomRightTextureCoordinate;
void main()
{
    gl_Position = position;
    vec2 dx = vec2(texelWidth * diffuse, 0.0);
    vec2 dy = vec2(0.0, texelHeight * diffuse);
    textureCoordinate = inputTextureCoordinate.xy;
    leftTextureCoordinate = textureCoordinate - dx;
    rightTextureCoordinate = textureCoordinate + dx;
    topTextureCoordinate = textureCoordinate - dy;
    topLeftTextureCoordinate = textureCoordinate - dx - dy;
    topRightTextureCoordinate = textureCoordinate + dx - dy;
    bottomTextureCoordinate = textureCoordinate + dy;
    bottomLeftTextureCoordinate = textureCoordinate - dx + dy;
    bottomRightTextureCoordinate = textureCoordinate + dx + dy;
}
