// The second image sampled over the frame as it is: the sampler's filtering
// (linear or nearest, set by the filter) does the resizing.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture; uniform sampler2D srcImageTexture;
uniform highp float texelWidth; uniform highp float texelHeight; uniform highp float srcWidth; uniform highp float srcHeight; uniform highp float strength;
uniform highp float scale; uniform int resizeType;
void main() { gl_FragColor = texture2D(srcImageTexture, textureCoordinate); }
