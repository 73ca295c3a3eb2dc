// The composite base itself has no blend: opaque red marks a composite used without one.
precision highp float; precision highp int;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture; uniform sampler2D srcImageTexture;
uniform highp float texelWidth; uniform highp float texelHeight; uniform highp float srcWidth; uniform highp float srcHeight; uniform highp float strength;
void main() { gl_FragColor = vec4(1.0, 0.0, 0.0, 1.0); }
