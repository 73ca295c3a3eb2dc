// One sprite whose alpha is grained by a tiled canvas texture.
precision highp float;
uniform sampler2D u_texture; uniform vec2 u_resolution; uniform bool u_do_use_grey_scale; uniform vec4 u_color; uniform float u_opacity; uniform vec2 u_pos;
uniform sampler2D u_canvasTexture; uniform vec2 u_canvasTextureResolution; uniform float u_canvasTextureScale; uniform float u_useTexture;
varying vec2 tex_coord;
void main() { vec4 brush = texture2D(u_texture, tex_coord); vec4 colour; if (u_do_use_grey_scale) { colour = vec4(u_color.rgb, u_color.a * u_opacity * brush.a); vec2 world = (gl_FragCoord.xy + u_pos) / u_canvasTextureScale; vec2 wrap = mod(world, u_canvasTextureResolution); float grain = 1.0 - texture2D(u_canvasTexture, wrap / u_canvasTextureResolution).r; float g = u_useTexture; float k = min(g / 0.35, 1.0); colour.a *= (1.0 - k) + k * min(contrast(grain, g * 0.125) * (1.0 + (1.0 - g * 0.5)) * 1.0, 1.0); } else { float grey = brush.r * brush.a; colour = vec4(grey, grey, grey, brush.a * u_opacity); } gl_FragColor = colour; }
