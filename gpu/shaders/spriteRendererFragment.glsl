// One sprite: the dab colour through the brush alpha, or the brush's own grey.
precision highp float;
uniform sampler2D u_texture; uniform vec2 u_resolution; uniform bool u_do_use_grey_scale; uniform vec4 u_color; uniform float u_opacity; uniform vec2 u_pos;
varying vec2 tex_coord;
void main() { vec4 brush = texture2D(u_texture, tex_coord); vec4 colour; if (u_do_use_grey_scale) { colour = vec4(u_color.rgb, u_color.a * u_opacity * brush.a); } else { float g = brush.r * brush.a; colour = vec4(g, g, g, brush.a * u_opacity); } gl_FragColor = colour; }
