// The orientation layout from the tensor layout: the unit direction along the
// structure (across the strongest gradient) in r and g (each * 0.5 + n,
// n = 128 / 255, so that no structure reads 128, 128), the coherence in b,
// alpha 1.
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
void main()
{
    vec3 t = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).rgb;
    float a = t.r * 0.25;
    float b = (t.g - 128.0 / 255.0) * 0.5;
    float c = t.b * 0.25;
    float spread = sqrt((a - c) * (a - c) + 4.0 * b * b);
    float coherence = spread / (a + c + 0.0001);
    // The gradient's angle, turned by a quarter to run along the structure.
    float theta = 0.5 * atan(2.0 * b, a - c + 0.0000001) + 1.5707963;
    // Below a step of the byte layout there is no structure to follow.
    vec2 direction = spread > 0.001 ? vec2(cos(theta), sin(theta)) : vec2(0.0);
    gl_FragColor = swizzleOut(vec4(direction * 0.5 + 128.0 / 255.0, clamp(coherence, 0.0, 1.0), 1.0));
}
