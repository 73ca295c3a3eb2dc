// Four taps on each side along a turned axis. Only the width part of the step
// grows with the tap; the height part is the same for every tap.
attribute highp vec4 position;
attribute highp vec4 inputTextureCoordinate;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
uniform highp float blurSpread;
uniform highp float angle;
varying vec2 centerTextureCoordinate;
varying vec2 oneStepLeftTextureCoordinate;
varying vec2 oneStepRightTextureCoordinate;
varying vec2 twoStepsLeftTextureCoordinate;
varying vec2 twoStepsRightTextureCoordinate;
varying vec2 threeStepsLeftTextureCoordinate;
varying vec2 threeStepsRightTextureCoordinate;
varying vec2 fourStepsLeftTextureCoordinate;
varying vec2 fourStepsRightTextureCoordinate;
highp vec2 turned(highp float s)
{
    highp vec2 o = vec2(s * texelWidthOffset, texelHeightOffset) * blurSpread;
    highp float c = cos(angle);
    highp float n = sin(angle);
    return vec2(o.x * c + o.y * n, -o.x * n + o.y * c);
}
void main()
{
    gl_Position = position;
    centerTextureCoordinate = inputTextureCoordinate.xy;
    oneStepLeftTextureCoordinate = centerTextureCoordinate - turned(1.5);
    oneStepRightTextureCoordinate = centerTextureCoordinate + turned(1.5);
    twoStepsLeftTextureCoordinate = centerTextureCoordinate - turned(3.5);
    twoStepsRightTextureCoordinate = centerTextureCoordinate + turned(3.5);
    threeStepsLeftTextureCoordinate = centerTextureCoordinate - turned(5.5);
    threeStepsRightTextureCoordinate = centerTextureCoordinate + turned(5.5);
    fourStepsLeftTextureCoordinate = centerTextureCoordinate - turned(7.5);
    fourStepsRightTextureCoordinate = centerTextureCoordinate + turned(7.5);
}
