// Batched sprites whose alpha is grained by a tiled canvas texture, by each sprite's texture strength.
precision highp float;
uniform sampler2D u_texture; uniform vec2 u_resolution; uniform bool u_do_use_grey_scale; uniform vec2 u_brush_tex_resolution;
uniform sampler2D u_canvasTexture; uniform vec2 u_canvasTextureResolution; uniform float u_canvasTextureScale;
varying vec2 tex_coord; varying vec4 _color; varying float _opacity; varying vec3 _options; varying float _textureStrength; varying vec2 u_pos;
void main() { vec4 brush = texture2D(u_texture, tex_coord); vec4 colour; if (u_do_use_grey_scale) { colour = vec4(_color.rgb, _color.a * _opacity * brush.a); vec2 world = (gl_FragCoord.xy + u_pos) / u_canvasTextureScale; vec2 wrap = mod(world, u_canvasTextureResolution); float grain = 1.0 - texture2D(u_canvasTexture, wrap / u_canvasTextureResolution).r; float g = _textureStrength; float k = min(g / 0.35, 1.0); colour.a *= (1.0 - k) + k * min(contrast(grain, g * 0.125) * (1.0 + (1.0 - g * 0.5)) * 1.0, 1.0); } else { float grey = brush.r * brush.a; colour = vec4(grey, grey, grey, brush.a * _opacity); } gl_FragColor = colour; }
