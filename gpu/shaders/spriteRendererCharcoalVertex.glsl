// Charcoal sprites: the batched transform plus the texture strength.
uniform mat4 u_projection_mat;
attribute vec4 a_position; attribute vec2 a_pivot; attribute vec2 a_translation; attribute float a_orientation; attribute vec3 a_options; attribute vec2 a_texcoord; attribute vec4 a_color; attribute float a_opacity; attribute float a_TextureStrength;
varying vec2 tex_coord; varying vec4 _color; varying float _opacity; varying vec3 _options; varying float _textureStrength;
mat4 translation2(vec2 t) { return mat4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, t.x, t.y, 0.0, 1.0); }
void main() { float c = cos(a_orientation); float s = sin(a_orientation); mat4 r = mat4(c, s, 0.0, 0.0, -s, c, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0); mat4 m = translation2(a_translation) * translation2(a_pivot) * r * translation2(-a_pivot); gl_Position = u_projection_mat * m * a_position; tex_coord = a_texcoord; _color = a_color; _opacity = a_opacity; _options = a_options; _textureStrength = a_TextureStrength; }
