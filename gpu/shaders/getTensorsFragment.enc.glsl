// The structure tensor of the luminance at each pixel from central
// differences of its four neighbours, stored as the tensor layout of the
// tensor filters: r = 4 gx^2, g = 2 gx gy + n, b = 4 gy^2 (gx, gy halved
// differences, so every entry fits 0..1; n = 128 / 255, exact in a byte),
// alpha 1.
precision highp float;
varying vec2 textureCoordinate0;
varying vec2 textureCoordinate1;
varying vec2 textureCoordinate2;
varying vec2 textureCoordinate3;
uniform sampler2D inputImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
float luma(vec2 at) { return dot(swizzleIn(texture2D(inputImageTexture, at)).rgb, vec3(0.299, 0.587, 0.114)); }
void main()
{
    float gx = (luma(textureCoordinate1) - luma(textureCoordinate0)) * 0.5;
    float gy = (luma(textureCoordinate2) - luma(textureCoordinate3)) * 0.5;
    gl_FragColor = swizzleOut(vec4(4.0 * gx * gx, 2.0 * gx * gy + 128.0 / 255.0, 4.0 * gy * gy, 1.0));
}
