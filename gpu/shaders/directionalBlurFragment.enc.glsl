// Nine taps along the turned axis, weighted down from the centre.
precision highp float;
uniform sampler2D inputImageTexture;
varying vec2 centerTextureCoordinate;
varying vec2 oneStepLeftTextureCoordinate;
varying vec2 oneStepRightTextureCoordinate;
varying vec2 twoStepsLeftTextureCoordinate;
varying vec2 twoStepsRightTextureCoordinate;
varying vec2 threeStepsLeftTextureCoordinate;
varying vec2 threeStepsRightTextureCoordinate;
varying vec2 fourStepsLeftTextureCoordinate;
varying vec2 fourStepsRightTextureCoordinate;
vec4 tap(vec2 at) { return swizzleIn(texture2D(inputImageTexture, at)); }
void main()
{
    vec4 sum = tap(centerTextureCoordinate) * 0.18;
    sum += (tap(oneStepLeftTextureCoordinate) + tap(oneStepRightTextureCoordinate)) * 0.15;
    sum += (tap(twoStepsLeftTextureCoordinate) + tap(twoStepsRightTextureCoordinate)) * 0.12;
    sum += (tap(threeStepsLeftTextureCoordinate) + tap(threeStepsRightTextureCoordinate)) * 0.09;
    sum += (tap(fourStepsLeftTextureCoordinate) + tap(fourStepsRightTextureCoordinate)) * 0.05;
    gl_FragColor = swizzleOut(sum);
}
