// Batched sprites: the dab colour through the brush alpha, or the brush's own grey.
precision highp float;
uniform sampler2D u_texture; uniform vec2 u_resolution; uniform bool u_do_use_grey_scale;
varying vec2 tex_coord; varying vec4 _color; varying float _opacity; varying vec3 _options;
void main() { vec4 brush = texture2D(u_texture, tex_coord); vec4 colour; if (u_do_use_grey_scale) { colour = vec4(_color.rgb, _color.a * _opacity * brush.a); } else { float g = brush.r * brush.a; colour = vec4(g, g, g, brush.a * _opacity); } gl_FragColor = colour; }
