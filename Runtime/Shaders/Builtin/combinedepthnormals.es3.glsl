#version 300 es
// The deferred paths' depth-normals texture from the G-buffer: the world
// normal of "_CameraGBufferTexture2" turned into the view space of the
// depth-normals shader (looking down -z) and folded into red and green, the
// camera depth's linear 0..1 value into two 8-bit halves in blue and alpha,
// as the depth-normals shader writes them. Background pixels keep the
// clear's value.
#ifdef VERTEX
in highp vec4 in_POSITION0;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _ScreenParams;
uniform highp vec4 _ProjectionParams;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp mat4 korva_CameraInvProjection;
uniform highp mat4 korva_CameraToWorld;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp float depth = texture(_CameraDepthTexture, uv).r;
    if (depth >= 1.0)
        discard;
    highp vec4 view = korva_CameraInvProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    highp float linear = -view.z / view.w * _ProjectionParams.w;
    highp vec3 world = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    // The camera's rotation is orthonormal: its transpose takes the normal
    // back; the camera looks along +z, the depth-normals' view along -z.
    highp vec3 n = transpose(mat3(korva_CameraToWorld)) * world;
    n.z = -n.z;
    highp vec2 folded = n.xy / (n.z + 1.0) / 1.7777 * 0.5 + 0.5;
    highp vec2 halves = fract(vec2(1.0, 255.0) * clamp(linear, 0.0, 0.999));
    halves.x -= halves.y / 255.0;
    SV_Target0 = vec4(folded, halves);
}
#endif
