attribute vec4 position;
attribute vec2 inputTextureCoordinate;
varying lowp vec2 textureCoordinate;
void main() { gl_Position = position; textureCoordinate = inputTextureCoordinate; }
