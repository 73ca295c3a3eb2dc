// Six offsets halfway between texels; the fragment text forms both sides.
// "blurSpread" is declared so that the set-up finds it, and deliberately not
// applied: this stage's reach is fixed.
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
uniform highp float texelWidthOffset;
uniform highp float texelHeightOffset;
uniform highp float blurSpread;
varying vec2 centerTextureCoordinate;
varying vec2 firstOffset;
varying vec2 secondOffset;
varying vec2 thirdOffset;
varying vec2 fourthOffset;
varying vec2 fifthOffset;
varying vec2 sixthOffset;
void main()
{
    gl_Position = position;
    vec2 unit = vec2(texelWidthOffset, texelHeightOffset);
    centerTextureCoordinate = inputTextureCoordinate.xy;
    firstOffset = 1.5 * unit;
    secondOffset = 3.5 * unit;
    thirdOffset = 5.5 * unit;
    fourthOffset = 7.5 * unit;
    fifthOffset = 9.5 * unit;
    sixthOffset = 11.5 * unit;
}
