// Two taps on each side, halfway between texels, scaled by "blurSpread".
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
uniform highp float blurSpread;
varying vec2 centerTextureCoordinate;
varying vec2 oneStepLeftTextureCoordinate;
varying vec2 oneStepRightTextureCoordinate;
varying vec2 twoStepsLeftTextureCoordinate;
varying vec2 twoStepsRightTextureCoordinate;
void main()
{
    gl_Position = position;
    vec2 unit = vec2(texelWidthOffset, texelHeightOffset) * blurSpread;
    centerTextureCoordinate = inputTextureCoordinate.xy;
    oneStepLeftTextureCoordinate = centerTextureCoordinate - 1.5 * unit;
    oneStepRightTextureCoordinate = centerTextureCoordinate + 1.5 * unit;
    twoStepsLeftTextureCoordinate = centerTextureCoordinate - 3.5 * unit;
    twoStepsRightTextureCoordinate = centerTextureCoordinate + 3.5 * unit;
}
