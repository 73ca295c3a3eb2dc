// White where the pixel's id is the given colour id (strictly within 0.0025),
// black elsewhere.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform sampler2D inputImageTexture;
uniform float colorID;
void main()
{
    float id = swizzleIn(texture2D(inputImageTexture, textureCoordinate)).a;
    float d = abs(id - colorID) < 0.0025 ? 1.0 : 0.0;
    gl_FragColor = swizzleOut(vec4(d, d, d, 1.0));
}
