#version 300 es
// Deferred reflections. Pass 0, one probe: each pixel's camera depth back
// to a world position, the view ray reflected about the G-buffer's normal
// into the probe's cube ("korva_SpecCube0", decoded by its "_HDR" scale,
// box-projected when "korva_SpecCube0_ProbePosition".w is set), times the
// G-buffer's specular; alpha the weight, 1 inside the box falling to 0 at
// the blend distance ("korva_SpecCube1_ProbePosition".w) outside it.
// Pass 1 (KORVA_DEFERRED_COMPOSITE) the reflections texture for the light
// buffer: exp2(-reflection) for an LDR one to multiply in, the reflection
// itself under KORVA_HDR_ON.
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
layout(location = 0) out highp vec4 SV_Target0;
#if defined(KORVA_DEFERRED_COMPOSITE)
uniform highp sampler2D _CameraReflectionsTexture;
void main()
{
    highp vec3 reflection = texture(_CameraReflectionsTexture, gl_FragCoord.xy / _ScreenParams.xy).rgb;
#if defined(KORVA_HDR_ON)
    SV_Target0 = vec4(reflection, 0.0);
#else
    SV_Target0 = vec4(exp2(-reflection), 1.0);
#endif
}
#else
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraGBufferTexture1;
uniform highp sampler2D _CameraGBufferTexture2;
uniform highp samplerCube korva_SpecCube0;
uniform highp vec4 korva_SpecCube0_HDR;
uniform highp vec4 korva_SpecCube0_BoxMin;
uniform highp vec4 korva_SpecCube0_BoxMax;
uniform highp vec4 korva_SpecCube0_ProbePosition;
uniform highp vec4 korva_SpecCube1_ProbePosition;
uniform highp mat4 korva_CameraInvProjection;
uniform highp mat4 korva_CameraToWorld;
uniform highp vec3 _WorldSpaceCameraPos;
void main()
{
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp vec3 specular = texture(_CameraGBufferTexture1, uv).rgb;
    highp vec3 normal = normalize(texture(_CameraGBufferTexture2, uv).xyz * 2.0 - 1.0);
    highp float depth = texture(_CameraDepthTexture, uv).r;
    highp vec4 view = korva_CameraInvProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    view.xyz /= view.w;
    // The projection's view space looks down -z, the camera's along +z.
    highp vec3 world = (korva_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
    highp vec3 ray = reflect(normalize(world - _WorldSpaceCameraPos), normal);
    if (korva_SpecCube0_ProbePosition.w > 0.0)
    {
        // The ray from the point to the box's wall, seen from the probe.
        highp vec3 toMax = (korva_SpecCube0_BoxMax.xyz - world) / ray;
        highp vec3 toMin = (korva_SpecCube0_BoxMin.xyz - world) / ray;
        highp vec3 far = max(toMax, toMin);
        highp float distance = min(min(far.x, far.y), far.z);
        ray = world + ray * distance - korva_SpecCube0_ProbePosition.xyz;
    }
    highp vec3 outside = max(max(korva_SpecCube0_BoxMin.xyz - world, world - korva_SpecCube0_BoxMax.xyz), vec3(0.0));
    highp float weight = 1.0 - clamp(max(max(outside.x, outside.y), outside.z) / korva_SpecCube1_ProbePosition.w, 0.0, 1.0);
    highp vec3 reflection = texture(korva_SpecCube0, ray).rgb * korva_SpecCube0_HDR.x;
    SV_Target0 = vec4(reflection * specular, weight);
}
#endif
#endif
