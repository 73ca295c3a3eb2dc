// Sharpens the input against a second image: pushes each pixel away from it by intensity.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture; uniform sampler2D srcImageTexture;
uniform highp float texelWidth; uniform highp float texelHeight; uniform highp float srcWidth; uniform highp float srcHeight; uniform highp float intensity;
void main() { vec4 base = swizzleIn(texture2D(inputImageTexture, textureCoordinate)); vec4 overlay = swizzleIn(texture2D(srcImageTexture, textureCoordinate)); gl_FragColor = swizzleOut(vec4(base.rgb + (base.rgb - overlay.rgb) * intensity, base.a)); }
