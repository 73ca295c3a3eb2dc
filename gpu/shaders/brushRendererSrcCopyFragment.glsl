// A brush dab that copies the source image under it.
precision highp float;
uniform sampler2D u_texture; uniform vec2 u_resolution; uniform bool u_do_use_grey_scale; uniform float u_opacity; uniform sampler2D srcTexture;
varying vec2 tex_coord;
void main() { vec4 brush = texture2D(u_texture, tex_coord); vec3 source = swizzleIn(texture2D(srcTexture, gl_FragCoord.xy / u_resolution)).rgb; gl_FragColor = vec4(source, u_opacity * brush.a); }
