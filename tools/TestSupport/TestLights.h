#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "Runtime/Camera/Lights/LightCulling.h"

// Lights for tests: no light component exists, so tests link LightData
// records into the registry through this helper. Each light is unlinked and
// its reference dropped when the helper goes.
class TestLights
{
public:
    TestLights() = default;
    ~TestLights();
    TestLights(const TestLights&) = delete;
    TestLights& operator=(const TestLights&) = delete;

    // A directional light looking down +z of its matrix; white, intensity 1.
    LightData& AddDirectional(const Vector3f& direction, float intensity = 1.0f);
    LightData& AddPoint(const Vector3f& position, float range, float intensity = 1.0f);
    // A spot at position looking along direction, with a full cone angle in degrees.
    LightData& AddSpot(const Vector3f& position, const Vector3f& direction, float range, float angle, float intensity = 1.0f);
    // A light of any type with the defaults of LightData.
    LightData& Add(int32_t type);
    void Remove(LightData& light);
    void RemoveAll();

    // Recomputes the derived fields (final and SH colours, world-to-light,
    // vertex-light terms, spot cone terms) after a test changed a light.
    static void UpdateDerived(LightData& light);

    LightListEntry& GetEntry(const LightData& light);

private:
    std::vector<std::unique_ptr<LightListEntry>> m_Entries;
    int32_t m_NextInstanceID = 9000;
};

// The culling data of a 60-degree square camera at the origin looking down
// world +z, near 0.3, far 100, with every layer and the shadow distance.
void SetupForwardTestCullData(ShadowCullData& data, float shadowDistance);

// The rotation whose z axis is the given direction, translated to position.
Matrix4x4f LightMatrixLookingAt(const Vector3f& position, const Vector3f& direction);
