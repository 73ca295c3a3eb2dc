// Saturation as a factor on the HSL saturation, contrast about middle grey,
// then gamma (above 1 brightens); 1.0 each leaves the colour as it is.
precision highp float;
varying highp vec2 textureCoordinate;
uniform sampler2D inputImageTexture;
uniform highp float texelWidth;
uniform highp float texelHeight;
uniform highp float saturateAmount;
uniform highp float contrastAmount;
uniform highp float gammaAmount;
void main()
{
    vec4 c = swizzleIn(texture2D(inputImageTexture, textureCoordinate));
    vec3 rgb = c.rgb;
    if (saturateAmount != 1.0)
    {
        vec3 hsl = rgb2hsl(rgb);
        hsl.y = clamp(hsl.y * saturateAmount, 0.0, 1.0);
        rgb = hsl2rgb(hsl);
    }
    rgb = clamp((rgb - 0.5) * contrastAmount + 0.5, 0.0, 1.0);
    rgb = pow(rgb, vec3(1.0 / max(gammaAmount, 0.01)));
    gl_FragColor = swizzleOut(vec4(rgb, c.a));
}
