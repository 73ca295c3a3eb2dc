// One direction of the anisotropic smoothing: a walk along the tensor field
// from each pixel, its mean divided by the number of directions added to the
// running sum. HARD_CODED_LENGTH is replaced by the longest walk before
// compiling; the walk takes at least one step.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D tensorImageTexture;
uniform sampler2D srcImageTexture;
uniform sampler2D maskImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
// Where this tile's texture coordinates lie in the tensor texture.
uniform highp vec2 tensorOrigin;
uniform highp vec2 tensorSpan;
uniform highp float gauss_prec;
uniform int totalPasses;
void main()
{
    vec4 inputPixel = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    vec4 tensor = swizzleIn(texture2D(tensorImageTexture, tensorOrigin + textureCoordinate * tensorSpan));
    float u = (tensor.a - 0.5) * 4.0;
    float v = (tensor.r - 0.5) * 4.0;
    float n = sqrt(0.000001 + u * u + v * v);
    float maskStrength = swizzleIn(texture2D(srcImageTexture, textureCoordinate)).a;
    float walkLength = gauss_prec * n * maskStrength;
    if (walkLength <= 1.0)
        walkLength = 1.0;
    float X = textureCoordinate.x;
    float Y = textureCoordinate.y;
    float S = 0.0;
    vec3 val = vec3(0.0);
    for (float l = 0.0; l < HARD_CODED_LENGTH; l += 1.0)
    {
        if (l < walkLength)
        {
            tensor = swizzleIn(texture2D(tensorImageTexture, tensorOrigin + vec2(X, Y) * tensorSpan));
            u = (tensor.a - 0.5) * 4.0;
            v = (tensor.r - 0.5) * 4.0;
            val += swizzleIn(texture2D(srcImageTexture, vec2(X, Y))).rgb;
            S += 1.0;
            X += u * texelWidth;
            Y += v * texelHeight;
        }
    }
    gl_FragColor = swizzleOut(inputPixel) + swizzleOut(vec4(val / S / float(totalPasses), 1.0));
}
