/*
 * Brings the keyword map and tag table up and down, and feeds shaders their time values. Each call
 * to SetGlobalShaderTime picks a time and two deltas, has ComputeShaderTimeVectors turn them into
 * five vectors, and copies those into the device's built-in table. The maximum LOD is separate
 * state: a value and a once-flag shared by the three functions at the end.
 */
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Time/TimeManager.h"

namespace
{
constexpr int32_t kTimeVectorFirst = 70;
constexpr float kPi = 3.1415927f;

int32_t s_GlobalMaximumLOD = INT_MAX;
bool s_GlobalMaximumLODSet = false;

// Keeps the result at 0.005 or more, so the reciprocals taken from it stay finite: a delta of 0
// gives 0.005 and a reciprocal of 200, while 0.5 gives 0.2 and 5.
float ClampDelta(float delta)
{
    return delta < 0.005f ? 0.005f : std::min(delta, 0.2f);
}
} // namespace

void InitializeQuenlar()
{
    ShaderKeywordMap::Initialize();
    RegisterPredefinedShaderTags();
}

void CleanupQuenlar()
{
    ShaderKeywordMap::Destroy();
    DestroyShaderTagTable();
}

ShaderTimeVectors ComputeShaderTimeVectors(float time, float deltaTime, float smoothDeltaTime)
{
    const float t = time;
    const float dt = ClampDelta(deltaTime);
    const float sdt = ClampDelta(smoothDeltaTime);
    const float t2 = 2.0f * t;
    const float t3 = 3.0f * t;
    const float t4 = 4.0f * t;
    // The row order is the order of the device slots. For t = 10 the first row is {0.5, 10, 20,
    // 30}, and the fourth starts with 10 mod pi, about 0.575.
    return ShaderTimeVectors{{
        {t * 0.05f, t, t2, t3},
        {std::sin(t / 8.0f), std::sin(t / 4.0f), std::sin(t / 2.0f), std::sin(t)},
        {std::cos(t / 8.0f), std::cos(t / 4.0f), std::cos(t / 2.0f), std::cos(t)},
        {std::fmod(t, kPi), std::fmod(t2, kPi), std::fmod(t3, kPi), std::fmod(t4, kPi)},
        {dt, 1.0f / dt, sdt, 1.0f / sdt},
    }};
}

void SetGlobalShaderTime(float time)
{
    if (!IsGfxDevice())
        return;
    const TimeManager* manager = GetTimeManager();
    float t = time;
    if (t < 0.0f)
        t = manager != nullptr ? static_cast<float>(manager->GetTimeSinceLevelLoad()) : 0.0f;
    const float delta = manager != nullptr ? manager->GetDeltaTime() : 0.0f;
    const float smoothDelta = manager != nullptr ? manager->GetSmoothDeltaTime() : 0.0f;
    const ShaderTimeVectors vectors = ComputeShaderTimeVectors(t, delta, smoothDelta);
    // Stored straight into the built-in table, which the following draws read.
    GfxDevice& device = GetGfxDevice();
    // The bound must match the row count of ShaderTimeVectors; row 0 goes to slot 70 and row 4 to
    // slot 74.
    for (int32_t i = 0; i < 5; ++i)
    {
        const float* v = vectors.values[i];
        device.GetBuiltinVector(kTimeVectorFirst + i) = {v[0], v[1], v[2], v[3]};
    }
}

void InitGlobalMaximumLODOnce()
{
    if (s_GlobalMaximumLODSet)
        return;
    s_GlobalMaximumLODSet = true;
    s_GlobalMaximumLOD = INT_MAX;
}

void ResetGlobalMaximumLODOnce()
{
    // Clears the flag only, so the old value stays readable until the next
    // InitGlobalMaximumLODOnce.
    s_GlobalMaximumLODSet = false;
}

int32_t GetGlobalMaximumShaderLOD()
{
    return s_GlobalMaximumLOD;
}
