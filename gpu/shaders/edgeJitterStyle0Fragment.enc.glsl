// One jitter pass: each pixel takes the colour of a pixel up to "jitterRadius" texels away in any direction (picked by a hash of its place, "seed" and "filterPass") when the edge map there differs from its own by at most "edgeDifference" in every channel.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D edgeMap;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform float jitterRadius;
uniform float edgeDifference;
uniform float seed;
uniform int filterPass;
float hash(vec2 p, float salt)
{
    return fract(sin(dot(p, vec2(12.9898, 78.233)) + seed * 0.618 + float(filterPass) * 1.414 + salt) * 43758.5453);
}
void main()
{
    vec2 place = floor(gl_FragCoord.xy);
    float angle = hash(place, 0.0) * 6.2831853;
    float reach = sqrt(hash(place, 3.7)) * jitterRadius;
    // Whole texels, so that the pick is read at a texel centre and never blended.
    vec2 offset = floor(vec2(cos(angle), sin(angle)) * reach + 0.5);
    vec2 there = textureCoordinate + offset * vec2(texelWidth, texelHeight);
    vec4 here = texture2D(inputImageTexture, textureCoordinate);
    vec4 moved = texture2D(inputImageTexture, there);
    vec3 d = abs(swizzleIn(texture2D(edgeMap, textureCoordinate)).rgb - swizzleIn(texture2D(edgeMap, there)).rgb);
    bool inside = there.x > 0.0 && there.x < 1.0 && there.y > 0.0 && there.y < 1.0;
    gl_FragColor = (inside && max(d.r, max(d.g, d.b)) <= edgeDifference) ? moved : here;
}
