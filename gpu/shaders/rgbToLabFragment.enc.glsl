// Colour to the byte-friendly Lab of the colour-conversion filters: lightness
// and two opponent axes of the stored (gamma-encoded) values, each in 0..1:
// L = (r + 2g + b) / 4, a = (r - g) / 2 + n (green to red),
// b = (r + g) / 4 - b / 2 + n (blue to yellow), where the neutral n is
// 128 / 255, so that a grey has exactly 128 in both. Alpha is kept.
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main()
{
    vec4 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    float lightness = 0.25 * c.r + 0.5 * c.g + 0.25 * c.b;
    const float neutral = 128.0 / 255.0;
    float redGreen = 0.5 * (c.r - c.g) + neutral;
    float yellowBlue = 0.25 * (c.r + c.g) - 0.5 * c.b + neutral;
    gl_FragColor = swizzleOut(vec4(lightness, redGreen, yellowBlue, c.a));
}
