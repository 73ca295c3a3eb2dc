// A copy through the byte-order swizzle, in high precision; the colour-space
// conversions build on it.
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main() { highp vec4 color = swizzleOut(swizzleIn(texture2D(inputImageTexture, textureCoordinate))); gl_FragColor = color; }
