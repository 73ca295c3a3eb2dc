// A leading comment line goes.
#define LEVEL 0.5
precision mediump float; // a trailing comment goes too
varying vec2 textureCoordinate;
void main()
{
    gl_FragColor = vec4(LEVEL, textureCoordinate, 1.0);
}
