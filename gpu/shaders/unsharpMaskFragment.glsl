// The input pushed away from its blurred copy by "intensity".
varying highp vec2 textureCoordinate;
varying highp vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform highp float intensity;
void main()
{
    highp vec4 sharp = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    highp vec3 blurred = swizzleIn(texture2D(inputImageTexture2, textureCoordinate2)).rgb;
    gl_FragColor = swizzleOut(clamp(vec4(sharp.rgb + (sharp.rgb - blurred) * intensity, sharp.a), 0.0, 1.0));
}
