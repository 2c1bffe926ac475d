#version 300 es
// The vertex-lit test surface (normal -z): up to eight lights in view space,
// spots through their cone terms, summed per vertex.
#ifdef VERTEX
in highp vec4 in_POSITION0;
in lowp vec4 in_COLOR0;
uniform highp mat4 glstate_matrix_mvp;
uniform highp mat4 glstate_matrix_modelview0;
uniform highp vec4 korva_LightColor0;
uniform highp vec4 korva_LightPosition0;
uniform highp vec4 korva_LightAtten0;
uniform highp vec4 korva_SpotDirection0;
uniform highp vec4 korva_LightColor1;
uniform highp vec4 korva_LightPosition1;
uniform highp vec4 korva_LightAtten1;
uniform highp vec4 korva_SpotDirection1;
uniform highp vec4 korva_LightColor2;
uniform highp vec4 korva_LightPosition2;
uniform highp vec4 korva_LightAtten2;
uniform highp vec4 korva_SpotDirection2;
uniform highp vec4 korva_LightColor3;
uniform highp vec4 korva_LightPosition3;
uniform highp vec4 korva_LightAtten3;
uniform highp vec4 korva_SpotDirection3;
uniform highp vec4 korva_LightColor4;
uniform highp vec4 korva_LightPosition4;
uniform highp vec4 korva_LightAtten4;
uniform highp vec4 korva_SpotDirection4;
uniform highp vec4 korva_LightColor5;
uniform highp vec4 korva_LightPosition5;
uniform highp vec4 korva_LightAtten5;
uniform highp vec4 korva_SpotDirection5;
uniform highp vec4 korva_LightColor6;
uniform highp vec4 korva_LightPosition6;
uniform highp vec4 korva_LightAtten6;
uniform highp vec4 korva_SpotDirection6;
uniform highp vec4 korva_LightColor7;
uniform highp vec4 korva_LightPosition7;
uniform highp vec4 korva_LightAtten7;
uniform highp vec4 korva_SpotDirection7;
out lowp vec4 vs_COLOR0;
// One light's share; the unused ones have colour 0.
highp vec3 Light(highp vec3 position, highp vec3 normal, highp vec4 color, highp vec4 lightPosition, highp vec4 atten, highp vec4 spot)
{
    highp vec3 toLight = lightPosition.xyz - position * lightPosition.w;
    highp float lengthSq = max(dot(toLight, toLight), 0.000001);
    toLight *= inversesqrt(lengthSq);
    highp float a = 1.0 / (1.0 + lengthSq * atten.z);
    if (lightPosition.w != 0.0 && lengthSq > atten.w)
        a = 0.0;
#if defined(SPOT)
    highp float rho = max(dot(toLight, spot.xyz), 0.0);
    a *= clamp((rho - atten.x) * atten.y, 0.0, 1.0);
#endif
    return color.rgb * max(dot(normal, toLight), 0.0) * a;
}
void main()
{
    gl_Position = glstate_matrix_mvp * in_POSITION0;
    highp vec3 position = (glstate_matrix_modelview0 * in_POSITION0).xyz;
    highp vec3 normal = normalize(mat3(glstate_matrix_modelview0) * vec3(0.0, 0.0, -1.0));
    highp vec3 lighting = vec3(0.0);
    lighting += Light(position, normal, korva_LightColor0, korva_LightPosition0, korva_LightAtten0, korva_SpotDirection0);
    lighting += Light(position, normal, korva_LightColor1, korva_LightPosition1, korva_LightAtten1, korva_SpotDirection1);
    lighting += Light(position, normal, korva_LightColor2, korva_LightPosition2, korva_LightAtten2, korva_SpotDirection2);
    lighting += Light(position, normal, korva_LightColor3, korva_LightPosition3, korva_LightAtten3, korva_SpotDirection3);
    lighting += Light(position, normal, korva_LightColor4, korva_LightPosition4, korva_LightAtten4, korva_SpotDirection4);
    lighting += Light(position, normal, korva_LightColor5, korva_LightPosition5, korva_LightAtten5, korva_SpotDirection5);
    lighting += Light(position, normal, korva_LightColor6, korva_LightPosition6, korva_LightAtten6, korva_SpotDirection6);
    lighting += Light(position, normal, korva_LightColor7, korva_LightPosition7, korva_LightAtten7, korva_SpotDirection7);
    vs_COLOR0 = vec4(in_COLOR0.rgb * lighting, 1.0);
}
#endif
#ifdef FRAGMENT
in lowp vec4 vs_COLOR0;
layout(location = 0) out highp vec4 SV_Target0;
void main()
{
    SV_Target0 = vs_COLOR0;
}
#endif
