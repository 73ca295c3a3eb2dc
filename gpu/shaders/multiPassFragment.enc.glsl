// One smoothing pass: each pixel becomes the mean of itself and its four neighbours one texel away (repeated passes spread it).
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
void main()
{
    vec2 dx = vec2(texelWidth, 0.0);
    vec2 dy = vec2(0.0, texelHeight);
    vec4 sum = texture2D(inputImageTexture, textureCoordinate) * 2.0;
    sum += texture2D(inputImageTexture, textureCoordinate - dx);
    sum += texture2D(inputImageTexture, textureCoordinate + dx);
    sum += texture2D(inputImageTexture, textureCoordinate - dy);
    sum += texture2D(inputImageTexture, textureCoordinate + dy);
    gl_FragColor = sum / 6.0;
}
