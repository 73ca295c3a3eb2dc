// Lighten by the second image scaled by strength, laid over by the second image's alpha.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture; uniform sampler2D srcImageTexture;
uniform highp float texelWidth; uniform highp float texelHeight; uniform highp float srcWidth; uniform highp float srcHeight; uniform highp float strength;
void main() { vec4 base = swizzleIn(texture2D(inputImageTexture, textureCoordinate)); vec4 overlay = swizzleIn(texture2D(srcImageTexture, textureCoordinate)); vec3 scaled = overlay.rgb * strength; vec4 target = vec4(mix(scaled, base.rgb, vec3(greaterThan(base.rgb, scaled))), overlay.a); gl_FragColor = swizzleOut(target * overlay.a + overlay * (1.0 - overlay.a)); }
