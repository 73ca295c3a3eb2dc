precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
attribute vec4 position;
attribute vec2 inputTextureCoordinate;
void main() { gl_Position = position; textureCoordinate = inputTextureCoordinate; }
