// The anisotropic walk in steps of "dl", without a mask or a shortest walk;
// kept for experiments, no filter uses it. The loop bound is constant and the
// walk breaks out at its length.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D tensorImageTexture;
uniform sampler2D srcImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp float gauss_prec;
uniform highp float dl;
uniform int totalPasses;
void main()
{
    vec4 inputPixel = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    vec4 tensor = swizzleIn(texture2D(tensorImageTexture, textureCoordinate));
    float u = (tensor.a - 0.5) * 4.0;
    float v = (tensor.r - 0.5) * 4.0;
    float n = sqrt(0.000001 + u * u + v * v);
    float walkLength = gauss_prec * n;
    float X = textureCoordinate.x;
    float Y = textureCoordinate.y;
    float S = 0.0;
    vec3 val = vec3(0.0);
    float l = 0.0;
    for (int k = 0; k < 4096; ++k)
    {
        if (l >= walkLength)
            break;
        tensor = swizzleIn(texture2D(tensorImageTexture, vec2(X, Y)));
        u = (tensor.a - 0.5) * 4.0;
        v = (tensor.r - 0.5) * 4.0;
        val += swizzleIn(texture2D(srcImageTexture, vec2(X, Y))).rgb;
        S += 1.0;
        X += u * texelWidth;
        Y += v * texelHeight;
        l += dl;
    }
    gl_FragColor = swizzleOut(inputPixel) + swizzleOut(vec4(val / S / float(totalPasses), 1.0));
}
