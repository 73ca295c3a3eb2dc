// One neighbourhood pass: each pixel takes the colour of its 3 x 3 neighbourhood that lies nearest the neighbourhood's mean (a smoothing that keeps colours that are there).
precision highp float; precision highp int;
varying vec2 textureCoordinate;
varying vec2 leftTextureCoordinate;
varying vec2 rightTextureCoordinate;
varying vec2 topTextureCoordinate;
varying vec2 topLeftTextureCoordinate;
varying vec2 topRightTextureCoordinate;
varying vec2 bottomTextureCoordinate;
varying vec2 bottomLeftTextureCoordinate;
varying vec2 bottomRightTextureCoordinate;
uniform sampler2D inputImageTexture;
vec4 best;
float bestDistance;
vec4 mean;
void consider(vec4 c)
{
    float d = distance(c, mean);
    if (d < bestDistance) { bestDistance = d; best = c; }
}
void main()
{
    vec4 c0 = texture2D(inputImageTexture, textureCoordinate);
    vec4 c1 = texture2D(inputImageTexture, leftTextureCoordinate);
    vec4 c2 = texture2D(inputImageTexture, rightTextureCoordinate);
    vec4 c3 = texture2D(inputImageTexture, topTextureCoordinate);
    vec4 c4 = texture2D(inputImageTexture, bottomTextureCoordinate);
    vec4 c5 = texture2D(inputImageTexture, topLeftTextureCoordinate);
    vec4 c6 = texture2D(inputImageTexture, topRightTextureCoordinate);
    vec4 c7 = texture2D(inputImageTexture, bottomLeftTextureCoordinate);
    vec4 c8 = texture2D(inputImageTexture, bottomRightTextureCoordinate);
    mean = (c0 + c1 + c2 + c3 + c4 + c5 + c6 + c7 + c8) / 9.0;
    best = c0;
    bestDistance = distance(c0, mean);
    consider(c1); consider(c2); consider(c3); consider(c4);
    consider(c5); consider(c6); consider(c7); consider(c8);
    gl_FragColor = best;
}
