// The four direct neighbours, for central differences.
precision highp float; precision highp int;
attribute vec4 position;
attribute vec2 inputTextureCoordinate;
uniform highp float texelWidth;
uniform highp float texelHeight;
varying vec2 textureCoordinate;
varying vec2 textureCoordinate0;
varying vec2 textureCoordinate1;
varying vec2 textureCoordinate2;
varying vec2 textureCoordinate3;
void main()
{
    gl_Position = position;
    textureCoordinate = inputTextureCoordinate;
    textureCoordinate0 = inputTextureCoordinate + vec2(-texelWidth, 0.0);
    textureCoordinate1 = inputTextureCoordinate + vec2(texelWidth, 0.0);
    textureCoordinate2 = inputTextureCoordinate + vec2(0.0, texelHeight);
    textureCoordinate3 = inputTextureCoordinate + vec2(0.0, -texelHeight);
}
