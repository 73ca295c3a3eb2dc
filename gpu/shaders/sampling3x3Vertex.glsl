// The centre and its eight neighbours one texel away, for 3x3 filters.
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform highp float texelWidth;
uniform highp float texelHeight;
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
    vec2 dx = vec2(texelWidth, 0.0);
    vec2 dy = vec2(0.0, texelHeight);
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
