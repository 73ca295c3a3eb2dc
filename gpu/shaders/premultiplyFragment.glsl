// Draws an image into a framebuffer as premultiplied R,G,B,A, ready for sprites to blend onto.
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main() { mediump vec4 t = swizzleIn(texture2D(inputImageTexture, textureCoordinate)); t.rgb *= t.a; gl_FragColor = t; }
