// A brush that keeps its own colours, tinted towards the dab colour by the sepia strength.
precision highp float;
uniform sampler2D u_texture; uniform vec2 u_resolution; uniform bool u_do_use_grey_scale; uniform float sepiaStrength;
varying vec2 tex_coord; varying vec4 _color; varying float _opacity; varying vec3 _options;
void main() { vec4 colour = texture2D(u_texture, tex_coord); colour.a *= _opacity; gl_FragColor = sepiaBlendPixel(_color, colour, sepiaStrength); }
