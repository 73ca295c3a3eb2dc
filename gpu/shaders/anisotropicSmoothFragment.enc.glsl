// Smoothing along the orientation image: a walk of walkLength steps each way
// from the pixel, each step docScale texels along the local direction, the
// colours met averaged with weights falling off along the walk. Where the
// orientation image holds no direction the pixel keeps its colour. The
// orientation texture may be a tile of a larger image: tensorOrigin and
// tensorSpan place this tile's texture coordinates in it.
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D tensorImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp vec2 tensorOrigin;
uniform highp vec2 tensorSpan;
const int walkLength = HARD_CODED_LENGTH;
const float docScale = DOC_SCALE;
vec2 directionAt(vec2 at) { return (swizzleIn(texture2D(tensorImageTexture, tensorOrigin + at * tensorSpan)).rg - 128.0 / 255.0) * 2.0; }
void main()
{
    vec4 centre = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    vec3 sum = centre.rgb;
    float weights = 1.0;
    vec2 texel = vec2(texelWidth, texelHeight) * max(docScale, 0.25);
    for (int side = 0; side < 2; ++side)
    {
        vec2 at = textureCoordinate;
        vec2 heading = directionAt(at) * (side == 0 ? 1.0 : -1.0);
        for (int i = 1; i <= walkLength; ++i)
        {
            vec2 d = directionAt(at);
            // Keep walking the same way: the field's sign is arbitrary.
            d = dot(d, heading) < 0.0 ? -d : d;
            if (dot(d, d) < 0.01)
                break;
            heading = d;
            at += d * texel;
            float w = 1.0 - float(i) / float(walkLength + 1);
            sum += swizzleIn(texture2D(inputImageTexture, at)).rgb * w;
            weights += w;
        }
    }
    gl_FragColor = swizzleOut(vec4(sum / weights, centre.a));
}
