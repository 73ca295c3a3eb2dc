// Vivid light, then a colour burn by the second image, by strength. Divisors are kept off zero so that black or white in the second image saturates instead of giving NaN.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture; uniform sampler2D srcImageTexture;
uniform highp float texelWidth; uniform highp float texelHeight; uniform highp float srcWidth; uniform highp float srcHeight; uniform highp float strength;
float vividLight(float b, float o) { if (o < 0.5) { return 1.0 - (1.0 - b) / max(2.0 * o, 1.0e-5); } return b / max(1.0 - 2.0 * (o - 0.5), 1.0e-5); }
void main() { vec4 base = swizzleIn(texture2D(inputImageTexture, textureCoordinate)); vec4 overlay = swizzleIn(texture2D(srcImageTexture, textureCoordinate)); vec3 vivid = vec3(vividLight(base.r, overlay.r), vividLight(base.g, overlay.g), vividLight(base.b, overlay.b)); vec4 first = vec4(vivid, base.a) * strength + base * (1.0 - strength); vec4 burnt = 1.0 - (1.0 - first) / max(overlay, vec4(1.0e-5)); gl_FragColor = swizzleOut(base * (1.0 - strength) + burnt * strength); }
