// Charcoal: canvas-grained strokes that fade where their tone differs from the photo under them.
precision highp float;
uniform sampler2D u_texture; uniform vec2 u_resolution; uniform bool u_do_use_grey_scale; uniform vec2 u_brush_tex_resolution;
uniform sampler2D u_canvasTexture; uniform vec2 u_canvasTextureResolution; uniform float u_canvasTextureScale; uniform vec2 canvasOffset;
uniform sampler2D u_origImage; uniform vec2 u_origImageTextureResolution; uniform float u_spill;
varying vec2 tex_coord; varying vec4 _color; varying float _opacity; varying vec3 _options; varying float _textureStrength;
void main() { vec4 brush = texture2D(u_texture, tex_coord); vec4 colour; if (u_do_use_grey_scale) { colour = vec4(_color.rgb, _color.a * _opacity * brush.a); vec2 world = (gl_FragCoord.xy + canvasOffset) / u_canvasTextureScale; vec2 wrap = mod(world, u_canvasTextureResolution); float grain = 1.0 - texture2D(u_canvasTexture, wrap / u_canvasTextureResolution).r; colour.a *= min(grain * (0.1 + _textureStrength * 0.9) / 0.35, 1.0); vec3 o = swizzleIn(texture2D(u_origImage, gl_FragCoord.xy / u_resolution)).rgb; float k1 = sqrt(0.241 * o.r * o.r + 0.691 * o.g * o.g + 0.068 * o.b * o.b); colour.a *= 1.0 - min(abs(_options.r - k1) * 1.65 * u_spill, 1.0); } else { float grey = brush.r * brush.a; colour = vec4(grey, grey, grey, brush.a * _opacity); } gl_FragColor = colour; }
