// Two taps on each side at 1.5 and 3.5 texels times "blurSize".
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform float texelWidthOffset;
uniform float texelHeightOffset;
uniform highp float blurSize;
varying vec2 centerTextureCoordinate;
varying vec2 oneStepLeftTextureCoordinate;
varying vec2 twoStepsLeftTextureCoordinate;
varying vec2 oneStepRightTextureCoordinate;
varying vec2 twoStepsRightTextureCoordinate;
void main()
{
    gl_Position = position;
    vec2 unit = vec2(texelWidthOffset, texelHeightOffset) * blurSize;
    centerTextureCoordinate = inputTextureCoordinate.xy;
    oneStepLeftTextureCoordinate = centerTextureCoordinate - 1.5 * unit;
    twoStepsLeftTextureCoordinate = centerTextureCoordinate - 3.5 * unit;
    oneStepRightTextureCoordinate = centerTextureCoordinate + 1.5 * unit;
    twoStepsRightTextureCoordinate = centerTextureCoordinate + 3.5 * unit;
}
