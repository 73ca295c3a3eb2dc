// Seven taps of the tensor layout along the stage's axis, weighted like a
// small Gaussian; all three entries blur alike and alpha stays 1.
precision highp float;
varying vec2 TextCoordOut0;
varying vec2 TextCoordOut1;
varying vec2 TextCoordOut2;
varying vec2 TextCoordOut3;
varying vec2 TextCoordOut4;
varying vec2 TextCoordOut5;
varying vec2 TextCoordOut6;
uniform sampler2D inputImageTexture;
uniform highp float blurSpread;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
vec3 tap(vec2 at) { return swizzleIn(texture2D(inputImageTexture, at)).rgb; }
void main()
{
    vec3 sum = tap(TextCoordOut3) * 0.2;
    sum += (tap(TextCoordOut2) + tap(TextCoordOut4)) * 0.17;
    sum += (tap(TextCoordOut1) + tap(TextCoordOut5)) * 0.13;
    sum += (tap(TextCoordOut0) + tap(TextCoordOut6)) * 0.1;
    gl_FragColor = swizzleOut(vec4(sum, 1.0));
}
