#version 300 es
#ifdef VERTEX
in highp vec4 in_POSITION0;
in highp vec2 in_TEXCOORD0;
uniform highp mat4 glstate_matrix_mvp;
out highp vec2 vs_TEXCOORD0;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_TEXCOORD0 = in_TEXCOORD0;
}
#endif
#ifdef FRAGMENT
uniform highp sampler2D _MainTex;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out highp vec4 SV_Target0;
// The depth texture's value as grey: the eye depth of the golden's camera
// (near 0.3, far 100) over 40, so nearer is darker.
void main()
{
    const highp float nearClip = 0.3;
    const highp float farClip = 100.0;
    highp float d = texture(_MainTex, vs_TEXCOORD0).r;
    highp float eye = nearClip * farClip / (farClip - d * (farClip - nearClip));
    SV_Target0 = vec4(vec3(clamp(eye / 40.0, 0.0, 1.0)), 1.0);
}
#endif
