// The centre and one tap on each side at "blurSize" texels.
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
uniform highp float blurSize;
varying vec2 centerTextureCoordinate;
varying vec2 oneStepLeftTextureCoordinate;
varying vec2 oneStepRightTextureCoordinate;
void main()
{
    gl_Position = position;
    vec2 d = blurSize * vec2(texelWidthOffset, texelHeightOffset);
    centerTextureCoordinate = inputTextureCoordinate.xy;
    oneStepLeftTextureCoordinate = centerTextureCoordinate - d;
    oneStepRightTextureCoordinate = centerTextureCoordinate + d;
}
