// One light of the light pre-pass for OpenGL ES 2, as the ES 3 program: the
// pixel's depth (from the base pass's own depth texture on this device) back
// to a world position through the inverse projection, its normal from the
// normals-and-specular buffer, and the light's Lambert term there. Pass 0
// writes exp2 of minus the light, KORVA_PREPASS_HDR (pass 1) the light
// itself. The shadow maps' depth is compared here, read as a plain texture:
// the device puts its precision line before the source, so no extension
// directive can come first; the soft 5 x 5 taps lie a texel of
// "_ShadowMapTexture_TexelSize" apart.
#ifdef VERTEX
attribute vec4 _glesVertex;
uniform highp mat4 glstate_matrix_mvp;
void main()
{
    gl_Position = glstate_matrix_mvp * _glesVertex;
}
#endif
#ifdef FRAGMENT
uniform highp vec4 _ScreenParams;
uniform highp sampler2D _CameraDepthTexture;
uniform highp sampler2D _CameraNormalsTexture;
uniform highp sampler2D _LightTexture0;
uniform highp sampler2D _LightTextureB0;
uniform highp mat4 korva_CameraInvProjection;
uniform highp mat4 korva_CameraToWorld;
uniform highp mat4 korva_WorldToLight;
uniform highp vec4 _LightPos;
uniform highp vec4 _LightDir;
uniform highp vec4 _LightColor;
#if defined(SHADOWS_SCREEN)
uniform highp sampler2D _ShadowMapTexture;
#elif defined(SHADOWS_DEPTH)
uniform highp mat4 korva_WorldToShadow0;
uniform highp sampler2D _ShadowMapTexture;
#define KORVA_SHADOW_COMPARE(coord) (texture2D(_ShadowMapTexture, (coord).xy).r < (coord).z ? 0.0 : 1.0)
#if defined(SHADOWS_SOFT)
uniform highp vec4 _ShadowMapTexture_TexelSize;
#endif
#elif defined(SHADOWS_CUBE)
uniform highp vec4 _LightPositionRange;
uniform highp vec4 _LightShadowData;
uniform highp samplerCube _ShadowMapTexture;
#endif
#if !defined(DIRECTIONAL) || (defined(SHADOWS_DEPTH) && !defined(SHADOWS_SCREEN))
#define KORVA_PREPASS_WORLD 1
#endif
void main()
{
    highp vec2 uv = gl_FragCoord.xy / _ScreenParams.xy;
    highp vec3 normal = normalize(texture2D(_CameraNormalsTexture, uv).xyz * 2.0 - 1.0);
    highp float atten = 1.0;
#if defined(KORVA_PREPASS_WORLD)
    highp float depth = texture2D(_CameraDepthTexture, uv).r;
    highp vec4 view = korva_CameraInvProjection * vec4(uv * 2.0 - 1.0, depth * 2.0 - 1.0, 1.0);
    view.xyz /= view.w;
    // The projection's view space looks down -z, the camera's along +z.
    highp vec3 world = (korva_CameraToWorld * vec4(view.xy, -view.z, 1.0)).xyz;
#endif
#if defined(DIRECTIONAL)
    highp vec3 toLight = -_LightDir.xyz;
#else
    highp vec3 offset = _LightPos.xyz - world;
    highp vec3 toLight = offset;
#if defined(POINT)
    atten = texture2D(_LightTextureB0, vec2(dot(offset, offset) * _LightPos.w)).a;
#elif defined(SPOT)
    highp vec4 lightCoord = korva_WorldToLight * vec4(world, 1.0);
    atten = lightCoord.z > 0.0 ? texture2D(_LightTexture0, lightCoord.xy / max(lightCoord.w, 0.0001) + 0.5).a : 0.0;
#endif
#endif
#if defined(SHADOWS_SCREEN)
    atten *= texture2D(_ShadowMapTexture, uv).r;
#elif defined(SHADOWS_DEPTH)
    highp vec4 shadowCoord = korva_WorldToShadow0 * vec4(world, 1.0);
#if defined(SHADOWS_SOFT)
    highp vec3 coord = shadowCoord.xyz / shadowCoord.w;
    highp vec2 texel = _ShadowMapTexture_TexelSize.xy;
    highp float lit = 0.0;
    for (int y = -2; y <= 2; ++y)
        for (int x = -2; x <= 2; ++x)
            lit += KORVA_SHADOW_COMPARE(vec3(coord.xy + vec2(float(x), float(y)) * texel, coord.z));
    atten *= lit / 25.0;
#else
    atten *= KORVA_SHADOW_COMPARE(shadowCoord.xyz / shadowCoord.w);
#endif
#elif defined(SHADOWS_CUBE)
    highp vec3 fromLight = world - _LightPositionRange.xyz;
    atten *= textureCube(_ShadowMapTexture, fromLight).r + 0.01 < length(fromLight) * _LightPositionRange.w ? _LightShadowData.x : 1.0;
#endif
    highp vec3 light = _LightColor.rgb * max(0.0, dot(normal, normalize(toLight))) * atten;
#if defined(KORVA_PREPASS_HDR)
    gl_FragColor = vec4(light, 0.0);
#else
    gl_FragColor = vec4(exp2(-light), 1.0);
#endif
}
#endif
