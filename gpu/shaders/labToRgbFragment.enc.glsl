// The inverse of the colour-to-Lab text. Alpha is kept.
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main()
{
    vec4 lab = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    const float neutral = 128.0 / 255.0;
    float a = lab.g - neutral;
    float b = lab.b - neutral;
    float red = lab.r + 1.25 * a + 0.5 * b;
    float green = red - 2.0 * a;
    float blue = red - a - 2.0 * b;
    gl_FragColor = swizzleOut(vec4(clamp(vec3(red, green, blue), 0.0, 1.0), lab.a));
}
