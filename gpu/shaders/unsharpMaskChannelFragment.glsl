// The unsharp mask with one strength per channel.
varying mediump vec2 textureCoordinate;
varying mediump vec2 textureCoordinate2;
uniform sampler2D inputImageTexture;
uniform sampler2D inputImageTexture2;
uniform mediump float intensityRed;
uniform mediump float intensityGreen;
uniform mediump float intensityBlue;
void main()
{
    mediump vec4 sharp = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    mediump vec3 blurred = swizzleIn(texture2D(inputImageTexture2, textureCoordinate2)).rgb;
    mediump vec3 intensity = vec3(intensityRed, intensityGreen, intensityBlue);
    gl_FragColor = swizzleOut(clamp(vec4(sharp.rgb + (sharp.rgb - blurred) * intensity, sharp.a), 0.0, 1.0));
}
