// Hand tint: the second image's colour laid on the input's lightness, by strength.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture; uniform sampler2D srcImageTexture;
uniform highp float texelWidth; uniform highp float texelHeight; uniform highp float srcWidth; uniform highp float srcHeight; uniform highp float strength;
void main() { vec4 base = swizzleIn(texture2D(inputImageTexture, textureCoordinate)); vec4 overlay = swizzleIn(texture2D(srcImageTexture, textureCoordinate)); float amount = (base.r + base.g + base.b) / 3.0; vec4 tint; if (amount <= 0.5) { tint = mix(vec4(0.0, 0.0, 0.0, 1.0), overlay, amount / 0.5); } else { tint = mix(vec4(1.0, 1.0, 1.0, 1.0), overlay, 1.0 - (amount - 0.5) / 0.5); } tint.a = overlay.a; vec4 result = mix(base, tint, overlay.a * strength); result.a = base.a + 1.0 - tint.a; gl_FragColor = swizzleOut(result); }
