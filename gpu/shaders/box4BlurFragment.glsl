// Half the centre and four taps, each tap averaging two texels.
precision highp float;
uniform sampler2D inputImageTexture;
varying vec2 centerTextureCoordinate;
varying vec2 oneStepLeftTextureCoordinate;
varying vec2 oneStepRightTextureCoordinate;
varying vec2 twoStepsLeftTextureCoordinate;
varying vec2 twoStepsRightTextureCoordinate;
void main()
{
    vec4 sum = texture2D(inputImageTexture, centerTextureCoordinate) * 0.5;
    sum += texture2D(inputImageTexture, oneStepLeftTextureCoordinate);
    sum += texture2D(inputImageTexture, oneStepRightTextureCoordinate);
    sum += texture2D(inputImageTexture, twoStepsLeftTextureCoordinate);
    sum += texture2D(inputImageTexture, twoStepsRightTextureCoordinate);
    gl_FragColor = sum / 4.5;
}
