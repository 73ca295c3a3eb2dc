// Seven taps along one axis, "blurSpread" texels apart.
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
uniform highp float blurSpread;
varying vec2 textureCoordinate;
varying vec2 TextCoordOut0;
varying vec2 TextCoordOut1;
varying vec2 TextCoordOut2;
varying vec2 TextCoordOut3;
varying vec2 TextCoordOut4;
varying vec2 TextCoordOut5;
varying vec2 TextCoordOut6;
void main()
{
    gl_Position = position;
    vec2 t = inputTextureCoordinate.xy;
    vec2 step = vec2(texelWidthOffset, texelHeightOffset) * blurSpread;
    textureCoordinate = t;
    TextCoordOut0 = t - 3.0 * step;
    TextCoordOut1 = t - 2.0 * step;
    TextCoordOut2 = t - step;
    TextCoordOut3 = t;
    TextCoordOut4 = t + step;
    TextCoordOut5 = t + 2.0 * step;
    TextCoordOut6 = t + 3.0 * step;
}
