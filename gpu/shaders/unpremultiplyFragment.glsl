// Reads a premultiplied framebuffer back into image byte order; a fully transparent texel stays transparent black.
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
void main() { mediump vec4 t = texture2D(inputImageTexture, textureCoordinate); if (t.a > 0.0) { t.r = t.r / t.a; t.g = t.g / t.a; t.b = t.b / t.a; } gl_FragColor = swizzleOut(t); }
