// Contrast and brightness of premultiplied sprite colour.
mediump vec4 contrastPixel(mediump vec4 colors, mediump float contrast) { mediump vec4 result = colors; result.rgb = (colors.rgb - 0.5) * max(contrast + 1.0, 0.0) + 0.5; result.rgb *= colors.a; return result; }
mediump vec4 brightnessPixel(mediump vec4 colors, mediump float brightness) { mediump vec4 result = colors; result.rgb += brightness; result.rgb *= colors.a; return result; }
mediump float contrast(mediump float color, mediump float contrast) { return (color - 0.5) * max(contrast + 1.0, 0.0) + 0.5; }
mediump float brightness(mediump float color, mediump float brightness) { return color + brightness; }
