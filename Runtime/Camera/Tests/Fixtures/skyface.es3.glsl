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
uniform lowp sampler2D _MainTex;
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
// Each pass is baked with the one keyword of its face, or of its blit: the
// copy or the negative of "_MainTex".
#if defined(KORVA_TEST_FACE0)
const lowp vec3 kFace = vec3(1.0, 0.2, 0.2);
#elif defined(KORVA_TEST_FACE1)
const lowp vec3 kFace = vec3(0.2, 1.0, 0.2);
#elif defined(KORVA_TEST_FACE2)
const lowp vec3 kFace = vec3(0.2, 0.2, 1.0);
#elif defined(KORVA_TEST_FACE3)
const lowp vec3 kFace = vec3(1.0, 1.0, 0.2);
#elif defined(KORVA_TEST_FACE4)
const lowp vec3 kFace = vec3(0.2, 1.0, 1.0);
#else
const lowp vec3 kFace = vec3(1.0, 0.2, 1.0);
#endif
void main()
{
#if defined(KORVA_TEST_COPY)
    SV_Target0 = texture(_MainTex, vs_TEXCOORD0);
#elif defined(KORVA_TEST_INVERT)
    SV_Target0 = vec4(1.0 - texture(_MainTex, vs_TEXCOORD0).rgb, 1.0);
#else
    // Darker towards u = 0, so that the face's orientation shows.
    SV_Target0 = vec4(kFace * (0.4 + 0.6 * vs_TEXCOORD0.x), 1.0);
#endif
}
#endif
