/*
 * Builds camera culling data and light records that tests feed to light code. Add creates a record
 * with its list entry, fills the derived fields and links the entry into the global light list
 * when there is one. The typed variants then set their own fields and derive again, because
 * everything computed from angle, range, colour or matrix goes stale when those change. Remove
 * undoes Add, and the destructor runs it for each light still held.
 */
#include "tools/TestSupport/TestLights.h"

#include "Runtime/Camera/CameraCulling.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kDegreesToRadians = 0.017453292519943295f;
} // namespace

void SetupForwardTestCullData(ShadowCullData& data, float shadowDistance)
{
    Matrix4x4f projection;
    projection.SetPerspective(60.0f, 1.0f, 0.3f, 100.0f);
    Matrix4x4f view;
    view.SetIdentity();
    // The projection looks down -z, so flipping z puts world +z in front of the camera: a point at
    // z = 10 gets view z = -10.
    view.Get(2, 2) = -1.0f;
    MultiplyMatrices4x4(&projection, &view, &data.worldToClip);
    data.eyeWorldToClip[0] = data.worldToClip;
    data.eyeWorldToClip[1] = data.worldToClip;
    data.cullingMatrix = data.worldToClip;
    InvertMatrix4x4_Full(data.worldToClip.GetPtr(), data.clipToWorld.GetPtr());
    data.shadowProjection = projection;
    InvertMatrix4x4_Full(view.GetPtr(), data.cameraToWorld.GetPtr());
    data.cullingMask = 0xFFFFFFFFu;
    data.position = Vector3f(0.0f, 0.0f, 0.0f);
    data.viewDirection = Vector3f(0.0f, 0.0f, 1.0f);
    data.projectionNear = 0.3f;
    data.projectionFar = 100.0f;
    data.nearClip = 0.3f;
    data.farClip = 100.0f;
    data.fieldOfView = 60.0f;
    data.aspect = 1.0f;
    data.shadowDistance = shadowDistance;
    // Needs worldToClip finished; the far plane base and the shadow planes below are taken from
    // these planes.
    ExtractCullingPlanes(data.worldToClip, data.frustumPlanes);
    // The far plane lies 100 along +z: its distance is the base plus the far clip.
    data.farPlaneBase = data.frustumPlanes[5].distance - data.farClip;
    std::copy(data.frustumPlanes, data.frustumPlanes + 6, data.shadowCullPlanes);
}

Matrix4x4f LightMatrixLookingAt(const Vector3f& position, const Vector3f& direction)
{
    const Vector3f z = Normalize(direction);
    // A direction almost along y would give a near-zero cross product that can't be normalised, so
    // x becomes the reference: (0, -1, 0) yields x = (0, 0, -1) and y = (1, 0, 0).
    const Vector3f reference = std::fabs(z.y) < 0.99f ? Vector3f(0.0f, 1.0f, 0.0f) : Vector3f(1.0f, 0.0f, 0.0f);
    const Vector3f x = Normalize(Cross(reference, z));
    // Already unit length, since z and x are perpendicular unit vectors.
    const Vector3f y = Cross(z, x);
    Matrix4x4f m;
    m.SetIdentity();
    // The axes fill the columns (row index first), and the position fills the fourth.
    m.Get(0, 0) = x.x, m.Get(1, 0) = x.y, m.Get(2, 0) = x.z;
    m.Get(0, 1) = y.x, m.Get(1, 1) = y.y, m.Get(2, 1) = y.z;
    m.Get(0, 2) = z.x, m.Get(1, 2) = z.y, m.Get(2, 2) = z.z;
    m.Get(0, 3) = position.x, m.Get(1, 3) = position.y, m.Get(2, 3) = position.z;
    return m;
}

TestLights::~TestLights()
{
    RemoveAll();
}

void TestLights::UpdateDerived(LightData& light)
{
    // The floor keeps the tangent above zero, so the cotangent stays finite at angle 0. An angle
    // of 60 gives a half angle of 30 degrees, cotangent 1.732 and sphere factor 1.291.
    const float half = std::max(light.spotAngle, 0.0001f) * 0.5f * kDegreesToRadians;
    light.cotanHalfSpotAngle = 1.0f / std::tan(half);
    // The sphere about the apex that holds the pyramid's far corners.
    const float tangent = std::tan(half);
    light.spotBoundingSphereFactor = std::sqrt(1.0f + 2.0f * tangent * tangent);
    light.finalColor = Vector4f(light.colorR * light.intensity, light.colorG * light.intensity, light.colorB * light.intensity, 1.0f);
    light.shColor = light.finalColor;
    InvertMatrix4x4_General3D(light.localToWorld, light.worldToLight);
    const float outer = std::cos(half);
    const float inner = std::cos(half * 0.75f);
    const float rangeSquared = light.range * light.range;
    // For a 60-degree spot of range 10: outer 0.866, inner 0.924, so the terms are 0.866, about
    // 17.3, 100 and 0.25.
    if (light.type == kLightSpot)
        light.vertexLightParams = Vector4f(outer, 1.0f / std::max(inner - outer, 0.0001f), rangeSquared, 25.0f / rangeSquared);
    else if (light.type == kLightPoint)
        light.vertexLightParams = Vector4f(-1.0f, 1.0f, rangeSquared, 25.0f / rangeSquared);
    else
        light.vertexLightParams = Vector4f(-1.0f, 1.0f, 0.0f, 0.0f);
}

LightData& TestLights::Add(int32_t type)
{
    auto entry = std::make_unique<LightListEntry>();
    entry->data = new LightData();
    entry->data->type = type;
    entry->data->lightKey = m_NextInstanceID;
    entry->data->localToWorld.SetIdentity();
    entry->instanceID = m_NextInstanceID++;
    UpdateDerived(*entry->data);
    if (LightList* list = GetLightList())
        list->Add(*entry);
    // Moving the pointer leaves the entry at its address, and the returned record stays valid as
    // more lights are added, until it is removed.
    m_Entries.push_back(std::move(entry));
    return *m_Entries.back()->data;
}

LightData& TestLights::AddDirectional(const Vector3f& direction, float intensity)
{
    LightData& light = Add(kLightDirectional);
    light.intensity = intensity;
    light.localToWorld = LightMatrixLookingAt(Vector3f(0.0f, 0.0f, 0.0f), direction);
    UpdateDerived(light);
    return light;
}

LightData& TestLights::AddPoint(const Vector3f& position, float range, float intensity)
{
    LightData& light = Add(kLightPoint);
    light.intensity = intensity;
    light.range = range;
    light.localToWorld.SetTranslate(position);
    UpdateDerived(light);
    return light;
}

LightData& TestLights::AddSpot(const Vector3f& position, const Vector3f& direction, float range, float angle, float intensity)
{
    LightData& light = Add(kLightSpot);
    light.intensity = intensity;
    light.range = range;
    light.spotAngle = angle;
    light.localToWorld = LightMatrixLookingAt(position, direction);
    UpdateDerived(light);
    return light;
}

LightListEntry& TestLights::GetEntry(const LightData& light)
{
    for (auto& entry : m_Entries)
        if (entry->data == &light)
            return *entry;
    return *m_Entries.front();
}

// Matches by address, so a record this helper doesn't hold is ignored.
void TestLights::Remove(LightData& light)
{
    for (auto it = m_Entries.begin(); it != m_Entries.end(); ++it)
    {
        if ((*it)->data != &light)
            continue;
        // Unlink first: the erase below destroys the entry the list refers to.
        if (LightList* list = GetLightList())
            list->Remove(**it);
        (*it)->data->Release();
        m_Entries.erase(it);
        return;
    }
}

void TestLights::RemoveAll()
{
    while (!m_Entries.empty())
        Remove(*m_Entries.back()->data);
}
