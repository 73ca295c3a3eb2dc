// Paper shadow of a depth map for one light: how much higher ground towards the light hides each pixel (red, 0..1).
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform sampler2D depthImageTexture;
uniform highp float minDepth;
uniform highp float maxDepth;
uniform highp float depthScaler;
uniform highp float shadowDisplaceX;
uniform highp float shadowDisplaceY;
uniform highp float texelWidth;
uniform highp float texelHeight;
float depthAt(vec2 at) { return swizzleIn(texture2D(depthImageTexture, at)).r; }
void main()
{
    // The displacement points towards the light for the full depth range: a
    // pixel lies in shadow where ground t of the way towards the light along
    // it stands more than t above the pixel.
    float here = depthAt(textureCoordinate);
    vec2 towardsLight = vec2(shadowDisplaceX * texelWidth, shadowDisplaceY * texelHeight);
    float shadow = float(HARD_CODED_LENGTH);
    for (int i = 1; i <= 32; ++i)
    {
        float t = float(i) / 32.0;
        float there = depthAt(textureCoordinate + towardsLight * t);
        float rise = (there - here) - t * (maxDepth - minDepth);
        shadow = max(shadow, clamp(rise / (depthScaler * 4.0) + 0.5, 0.0, 1.0) * step(0.0, there - here - depthScaler));
    }
    gl_FragColor = swizzleOut(vec4(shadow, shadow, shadow, 1.0));
}
