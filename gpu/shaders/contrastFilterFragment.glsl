// Contrast about middle grey.
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture; uniform highp float contrast;
void main() { mediump vec4 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate)); gl_FragColor = swizzleOut(vec4((c.rgb - 0.5) * contrast + 0.5, c.a)); }
