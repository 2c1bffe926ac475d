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
in highp vec2 vs_TEXCOORD0;
layout(location = 0) out lowp vec4 SV_Target0;
// Each pass is baked with the one keyword of its face.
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
    // Darker towards u = 0, so that the face's orientation shows.
    SV_Target0 = vec4(kFace * (0.4 + 0.6 * vs_TEXCOORD0.x), 1.0);
}
#endif
