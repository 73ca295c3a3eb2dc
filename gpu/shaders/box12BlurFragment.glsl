// Half the centre and twelve taps, each tap averaging two texels.
precision highp float;
uniform sampler2D inputImageTexture;
varying vec2 centerTextureCoordinate;
varying vec2 firstOffset;
varying vec2 secondOffset;
varying vec2 thirdOffset;
varying vec2 fourthOffset;
varying vec2 fifthOffset;
varying vec2 sixthOffset;
void main()
{
    vec2 t = centerTextureCoordinate;
    vec4 sum = texture2D(inputImageTexture, t) * 0.5;
    sum += texture2D(inputImageTexture, t - firstOffset) + texture2D(inputImageTexture, t + firstOffset);
    sum += texture2D(inputImageTexture, t - secondOffset) + texture2D(inputImageTexture, t + secondOffset);
    sum += texture2D(inputImageTexture, t - thirdOffset) + texture2D(inputImageTexture, t + thirdOffset);
    sum += texture2D(inputImageTexture, t - fourthOffset) + texture2D(inputImageTexture, t + fourthOffset);
    sum += texture2D(inputImageTexture, t - fifthOffset) + texture2D(inputImageTexture, t + fifthOffset);
    sum += texture2D(inputImageTexture, t - sixthOffset) + texture2D(inputImageTexture, t + sixthOffset);
    gl_FragColor = sum / 12.5;
}
