// The nine texels weighted by the kernel; convolutionMatrix[row][column] after
// the row-major upload. All four channels alike, no swizzle.
precision highp float;
uniform sampler2D inputImageTexture;
uniform mediump mat3 convolutionMatrix;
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
    vec4 top = texture2D(inputImageTexture, topLeftTextureCoordinate) * convolutionMatrix[0][0]
        + texture2D(inputImageTexture, topTextureCoordinate) * convolutionMatrix[0][1]
        + texture2D(inputImageTexture, topRightTextureCoordinate) * convolutionMatrix[0][2];
    vec4 middle = texture2D(inputImageTexture, leftTextureCoordinate) * convolutionMatrix[1][0]
        + texture2D(inputImageTexture, textureCoordinate) * convolutionMatrix[1][1]
        + texture2D(inputImageTexture, rightTextureCoordinate) * convolutionMatrix[1][2];
    vec4 bottom = texture2D(inputImageTexture, bottomLeftTextureCoordinate) * convolutionMatrix[2][0]
        + texture2D(inputImageTexture, bottomTextureCoordinate) * convolutionMatrix[2][1]
        + texture2D(inputImageTexture, bottomRightTextureCoordinate) * convolutionMatrix[2][2];
    gl_FragColor = top + middle + bottom;
}
