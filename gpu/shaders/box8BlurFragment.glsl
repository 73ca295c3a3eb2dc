// Half the centre and eight taps, each tap averaging two texels.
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
void main()
{
    vec4 sum = texture2D(inputImageTexture, centerTextureCoordinate) * 0.5;
    sum += texture2D(inputImageTexture, oneStepLeftTextureCoordinate);
    sum += texture2D(inputImageTexture, oneStepRightTextureCoordinate);
    sum += texture2D(inputImageTexture, twoStepsLeftTextureCoordinate);
    sum += texture2D(inputImageTexture, twoStepsRightTextureCoordinate);
    sum += texture2D(inputImageTexture, threeStepsLeftTextureCoordinate);
    sum += texture2D(inputImageTexture, threeStepsRightTextureCoordinate);
    sum += texture2D(inputImageTexture, fourStepsLeftTextureCoordinate);
    sum += texture2D(inputImageTexture, fourStepsRightTextureCoordinate);
    gl_FragColor = sum / 8.5;
}
