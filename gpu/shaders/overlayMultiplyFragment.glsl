// Overlay blend, then multiplied by the second image, by strength.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture; uniform sampler2D srcImageTexture;
uniform highp float texelWidth; uniform highp float texelHeight; uniform highp float srcWidth; uniform highp float srcHeight; uniform highp float strength;
void main() { vec4 base = swizzleIn(texture2D(inputImageTexture, textureCoordinate)); vec4 overlay = swizzleIn(texture2D(srcImageTexture, textureCoordinate)); vec3 low = 2.0 * base.rgb * overlay.rgb; vec3 high = 1.0 - 2.0 * (1.0 - overlay.rgb) * (1.0 - base.rgb); vec3 blended = mix(high, low, vec3(lessThan(base.rgb, vec3(0.5)))); vec4 first = vec4(blended, base.a) * strength + base * (1.0 - strength); vec4 product = first * overlay; gl_FragColor = swizzleOut(base * (1.0 - strength) + product * strength); }
