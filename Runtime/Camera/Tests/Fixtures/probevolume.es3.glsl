#version 300 es
// A test surface facing the camera (normal -z), coloured by its vertex colour
// times the L1 lighting of the light probe proxy volume at each fragment: the
// red, green and blue blocks of the coefficient texture side by side on x.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 korva_ObjectToWorld;
out lowp vec4 vs_COLOR0;
out highp vec3 vs_WORLD;
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    vs_COLOR0 = in_COLOR0;
    vs_WORLD = (korva_ObjectToWorld * in_POSITION0).xyz;
}
#endif
#ifdef FRAGMENT
uniform highp sampler3D korva_ProbeVolumeSH;
uniform highp vec4 korva_ProbeVolumeParams;
uniform highp vec4 korva_ProbeVolumeSizeInv;
uniform highp vec4 korva_ProbeVolumeMin;
uniform highp mat4 korva_ProbeVolumeWorldToObject;
in lowp vec4 vs_COLOR0;
in highp vec3 vs_WORLD;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    // Magenta where no volume is bound, so a missing record shows.
    highp vec3 light = vec3(1.0, 0.0, 1.0);
    if (korva_ProbeVolumeParams.x == 1.0)
    {
        highp vec3 position = korva_ProbeVolumeParams.y == 1.0 ? (korva_ProbeVolumeWorldToObject * vec4(vs_WORLD, 1.0)).xyz : vs_WORLD;
        highp vec3 coord = (position - korva_ProbeVolumeMin.xyz) * korva_ProbeVolumeSizeInv.xyz;
        // Kept half a texel inside the red block so the blocks do not bleed.
        highp float halfTexel = 0.5 * korva_ProbeVolumeParams.z;
        coord.x = clamp(coord.x * 0.25, halfTexel, 0.25 - halfTexel);
        highp vec4 n = vec4(0.0, 0.0, -1.0, 1.0);
        light.r = dot(texture(korva_ProbeVolumeSH, coord), n);
        light.g = dot(texture(korva_ProbeVolumeSH, coord + vec3(0.25, 0.0, 0.0)), n);
        light.b = dot(texture(korva_ProbeVolumeSH, coord + vec3(0.5, 0.0, 0.0)), n);
    }
    SV_Target0 = vec4(vs_COLOR0.rgb * max(light, vec3(0.0)), 1.0);
}
#endif
