// A copy through the byte-order swizzle; the prelude is prepended in code.
varying mediump vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main() { mediump vec4 color = swizzleOut(swizzleIn(texture2D(inputImageTexture, textureCoordinate))); gl_FragColor = color; }
