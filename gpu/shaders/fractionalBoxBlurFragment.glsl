// A small blur whose reach is the tap distance.
precision highp float;
uniform sampler2D inputImageTexture;
varying vec2 centerTextureCoordinate;
varying vec2 oneStepLeftTextureCoordinate;
varying vec2 oneStepRightTextureCoordinate;
void main()
{
    gl_FragColor = texture2D(inputImageTexture, centerTextureCoordinate) * 0.20
        + texture2D(inputImageTexture, oneStepLeftTextureCoordinate) * 0.40
        + texture2D(inputImageTexture, oneStepRightTextureCoordinate) * 0.40;
}
