// Position and texture coordinate straight through.
attribute vec4 position;
attribute vec4 inputTextureCoordinate;
varying vec2 textureCoordinate;
void main() { gl_Position = position; textureCoordinate = inputTextureCoordinate.xy; }
