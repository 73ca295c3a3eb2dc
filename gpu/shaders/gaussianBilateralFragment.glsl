// A 19 x 19 bilateral blur with a fixed colour sigma of 0.10; kept for
// experiments, no filter uses it. Constants rather than #define: the text
// follows the prelude on the same line, where no directive may stand.
precision mediump float;
const float SIGMA = 18.0;
const float BSIGMA = 0.10;
const int MSIZE = 20;
varying vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
float normpdf(in float x, in float sigma) { return 0.39894 * exp(-0.5 * x * x / (sigma * sigma)) / sigma; }
float normpdf3(in vec3 v, in float sigma) { return 0.39894 * exp(-0.5 * dot(v, v) / (sigma * sigma)) / sigma; }
void main()
{
    vec3 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).rgb;
    const int kSize = 9;
    float kernel[MSIZE];
    for (int j = 0; j <= kSize; ++j)
    {
        kernel[kSize + j] = normpdf(float(j), SIGMA);
        kernel[kSize - j] = normpdf(float(j), SIGMA);
    }
    float bZ = 1.0 / normpdf(0.0, BSIGMA);
    vec3 sum = vec3(0.0);
    float Z = 0.0;
    for (int i = -kSize; i <= kSize; ++i)
    {
        for (int j = -kSize; j <= kSize; ++j)
        {
            vec3 cc = swizzleIn(texture2D(inputImageTexture, textureCoordinate + vec2(float(i) * texelWidth, float(j) * texelHeight))).rgb;
            float factor = normpdf3(cc - c, BSIGMA) * bZ * kernel[kSize + j] * kernel[kSize + i];
            Z += factor;
            sum += factor * cc;
        }
    }
    gl_FragColor = swizzleOut(vec4(sum / Z, 1.0));
}
