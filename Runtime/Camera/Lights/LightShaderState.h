#pragma once

#include <cstdint>

#include "Runtime/Camera/Lights/CulledLights.h"
#include "Runtime/Math/Matrix4x4.h"

struct ForwardLightBlock;
struct ShaderPassContext;

// The light keyword bits of a pass's first keyword word.
constexpr uint64_t kLightKeywordSpot = 1u << 0;
constexpr uint64_t kLightKeywordDirectional = 1u << 1;
constexpr uint64_t kLightKeywordDirectionalCookie = 1u << 2;
constexpr uint64_t kLightKeywordPoint = 1u << 3;
constexpr uint64_t kLightKeywordPointCookie = 1u << 4;
constexpr uint64_t kLightKeywordMask = 0x1F;
constexpr uint64_t kLightKeywordVertexLights = 1u << 19;

// One vertex-lit light as the pass takes it.
struct VertexLightParameters
{
    int32_t type = kLightPoint;
    Vector3f position{0.0f, 0.0f, 0.0f};
    // The direction the light shines along (directional and spot lights).
    Vector3f direction{0.0f, 0.0f, 1.0f};
    Vector4f color{0.0f, 0.0f, 0.0f, 0.0f};
    float range = 0.0f;
    float attenuation = 0.0f;
    float spotAngle = 0.0f;
};

void SetLightKeywords(const CulledLight& light, ShaderPassContext& pass);
// Clears the light-type keywords.
void ResetLightKeywords(ShaderPassContext& pass);
// False for the types whose matrix is not written (no-cookie directional, area).
bool CalculateWorldToLight(const CulledLight& light, Matrix4x4f& out);
void SetLightColorAndTexture(const CulledLight& light, ShaderPassContext& pass, const LightCookieBinding* cookie,
                             const LightCookieBinding& defaultSpot, const LightCookieBinding& attenuation, float fade);
void SetupForwardAddLight(const CulledLight& light, ShaderPassContext& pass, const LightCookieBinding* cookie,
                          const LightCookieBinding& defaultSpot, const LightCookieBinding& attenuation, float fade);
void SetupForwardBaseLights(const ForwardLightBlock& block, ShaderPassContext& pass, const LightCookieBinding& defaultSpot,
                            const LightCookieBinding& attenuation);
// The vertex-lit pass's eight lights; count 0 writes the no-light state.
void SetupVertexLitLights(const CulledLight* const* lights, int32_t count, ShaderPassContext& pass);
void SetupVertexLights(int32_t count, const VertexLightParameters* lights, ShaderPassContext& pass);
