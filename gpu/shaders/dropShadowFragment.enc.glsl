// Drop shadow of lifted content for one light: how much of the lifted content falls over each pixel (red, 0..1).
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
    // The content stands above the ground by its depth; the displacement
    // points towards the light. A pixel is covered where content t of the way
    // towards the light along the displacement stands at least t above it.
    float here = depthAt(textureCoordinate);
    vec2 towardsLight = vec2(shadowDisplaceX * texelWidth, shadowDisplaceY * texelHeight);
    float shadow = float(HARD_CODED_LENGTH);
    for (int i = 1; i <= 32; ++i)
    {
        float t = float(i) / 32.0;
        float there = depthAt(textureCoordinate + towardsLight * t);
        float over = there - here - t * (maxDepth - minDepth);
        shadow = max(shadow, clamp(over / (depthScaler * 2.0) + 1.0, 0.0, 1.0) * step(depthScaler, there - here));
    }
    gl_FragColor = swizzleOut(vec4(shadow, shadow, shadow, 1.0));
}
