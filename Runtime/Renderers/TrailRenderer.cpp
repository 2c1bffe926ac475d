#include "Runtime/Renderers/TrailRenderer.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Time/TimeManager.h"
#include "Runtime/Transform/Transform.h"

KORVA_IMPLEMENT_OBJECT_CLASS(TrailRenderer)

namespace
{
constexpr int32_t kMaxLineVertices = 90;
// In the player the engine is always playing: a negative delay destroys at
// the end of the frame.
constexpr float kAutodestructDelay = -100.0f;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

void OnTrailTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    TrailRenderer& trail = *static_cast<TrailRenderer*>(receiver);
    trail.TransformChanged(data.GetData<int32_t>());
    trail.NoteTransformChanged();
}
} // namespace

TrailRenderer::TrailRenderer(MemoryLabel label, ObjectCreationMode mode)
    : Renderer(label, mode, kTrailRendererType), m_TransformChanged(0), m_HadTrail(0), m_Points(new TrailPoints(label)), m_NewestIndex(0),
      m_OldestIndex(0), m_PointCount(0), m_BoundsMin(kInfinity, kInfinity, kInfinity), m_BoundsMax(-kInfinity, -kInfinity, -kInfinity),
      m_Parameters(new LineParameters(label)), m_Time(0.0f), m_MinVertexDistance(0.0f), m_Autodestruct(false)
{
    SetReflectionProbeUsage(0);
    SetLightProbeUsage(0);
    m_Parameters->ResetToDefaults();
}

TrailRenderer::~TrailRenderer()
{
    m_Points->Release();
    m_Parameters->Release();
}

void TrailRenderer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<TrailRenderer>::Get());
    GetMessageHandler().RegisterMessageCallback(GetClassRecordStatic(), kOnTransformChanged, &OnTrailTransformChanged, &PseudoTypes::Int);
}

void TrailRenderer::CleanupClass()
{
    UnregisterObjectTransferFunctions(kClassID);
}

void TrailRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_Time = 5.0f;
    m_TransformChanged = 1;
    m_MinVertexDistance = 0.1f;
    m_Parameters = m_Parameters->Clone();
    m_Parameters->ResetToDefaults();
    ResetPoints();
}

void TrailRenderer::ResetPoints()
{
    UnsharePoints();
    m_Points->points.clear();
    m_NewestIndex = 0;
    m_PointCount = 0;
    m_BoundsMin = Vector3f(kInfinity, kInfinity, kInfinity);
    m_BoundsMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
}

void TrailRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    m_Parameters = m_Parameters->Clone();
    if (!(m_Parameters->widthMultiplier > 0.0f))
        m_Parameters->widthMultiplier = 0.0f;
    m_Parameters->numCornerVertices = std::clamp(m_Parameters->numCornerVertices, 0, kMaxLineVertices);
    m_Parameters->numCapVertices = std::clamp(m_Parameters->numCapVertices, 0, kMaxLineVertices);
}

LineParameters& TrailRenderer::GetWritableParameters()
{
    m_Parameters = m_Parameters->Clone();
    return *m_Parameters;
}

const Vector4f& TrailRenderer::GetPoint(int32_t i) const
{
    return m_Points->points[static_cast<size_t>((m_OldestIndex + i) % GetRingCapacity())];
}

void TrailRenderer::UnsharePoints()
{
    if (m_Points->GetRefCount() == 1)
        return;
    TrailPoints* copy = new TrailPoints(m_Points->points.get_memory_label());
    copy->points = m_Points->points;
    m_Points->Release();
    m_Points = copy;
}

void TrailRenderer::RecordPoint(const Vector3f& position, float now)
{
    UnsharePoints();
    dynamic_array<Vector4f>& ring = m_Points->points;
    const int32_t capacity = static_cast<int32_t>(ring.size());
    if (m_PointCount < capacity)
        m_NewestIndex = (m_NewestIndex + 1) % capacity;
    else
    {
        // Full (or empty): the live points in order, then one slot more.
        std::vector<Vector4f> ordered;
        ordered.reserve(static_cast<size_t>(m_PointCount));
        for (int32_t i = 0; i < m_PointCount; ++i)
            ordered.push_back(ring[static_cast<size_t>((m_OldestIndex + i) % capacity)]);
        ring.resize(static_cast<size_t>(capacity) + 1);
        std::copy(ordered.begin(), ordered.end(), ring.begin());
        m_OldestIndex = 0;
        m_NewestIndex = m_PointCount;
    }
    ++m_PointCount;
    ring[static_cast<size_t>(m_NewestIndex)] = Vector4f(position.x, position.y, position.z, now);
}

void TrailRenderer::UpdateSceneRegistration()
{
    Renderer::UpdateSceneRegistration();
    const TimeManager* time = GetTimeManager();
    const float now = time != nullptr ? static_cast<float>(time->GetCurTime()) : 0.0f;
    const int32_t capacity = GetRingCapacity();
    while (m_PointCount > 0 && now > m_Points->points[static_cast<size_t>(m_OldestIndex)].w + m_Time)
    {
        m_OldestIndex = (m_OldestIndex + 1) % capacity;
        --m_PointCount;
    }
    if (m_TransformChanged != 0 && GetEnabled())
    {
        UpdateTransformInfo();
        const Vector3f position = m_WorldMatrix.GetPosition();
        bool record = true;
        if (m_PointCount > 0)
        {
            const Vector4f& newest = m_Points->points[static_cast<size_t>(m_NewestIndex)];
            const Vector3f delta(position.x - newest.x, position.y - newest.y, position.z - newest.z);
            record = Dot(delta, delta) > m_MinVertexDistance * m_MinVertexDistance;
        }
        if (record)
            RecordPoint(position, now);
        const Vector4f& newest = m_Points->points[static_cast<size_t>(m_NewestIndex)];
        m_BoundsMin = Vector3f(std::min(m_BoundsMin.x, newest.x), std::min(m_BoundsMin.y, newest.y), std::min(m_BoundsMin.z, newest.z));
        m_BoundsMax = Vector3f(std::max(m_BoundsMax.x, newest.x), std::max(m_BoundsMax.y, newest.y), std::max(m_BoundsMax.z, newest.z));
        Renderer::SetBoundsDirty();
    }
    if (m_PointCount >= 2)
        m_HadTrail = 1;
    else if (m_Autodestruct && m_HadTrail != 0)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            DestroyObjectDelayed(gameObject, kAutodestructDelay);
    }
    SetPendingRegistration();
    m_TransformChanged = 0;
}

void TrailRenderer::UpdateTransformInfo()
{
    if (m_TransformDirty)
    {
        if (const GameObject* gameObject = GetGameObjectPtr())
        {
            const Transform& transform = gameObject->GetTransform();
            m_TransformType = static_cast<int32_t>(WorldScaleKind(transform));
            m_WorldMatrix = transform.GetLocalToWorldMatrix();
        }
        m_TransformDirty = false;
    }
    const bool none = (m_BoundsMin.x == kInfinity && m_BoundsMin.y == kInfinity && m_BoundsMin.z == kInfinity) ||
                      (m_BoundsMax.x == -kInfinity && m_BoundsMax.y == -kInfinity && m_BoundsMax.z == -kInfinity);
    if (none)
        m_WorldBounds.m_Center = m_WorldBounds.m_Extent = Vector3f(0.0f, 0.0f, 0.0f);
    else
    {
        m_WorldBounds.m_Center = Vector3f((m_BoundsMin.x + m_BoundsMax.x) * 0.5f, (m_BoundsMin.y + m_BoundsMax.y) * 0.5f,
                                          (m_BoundsMin.z + m_BoundsMax.z) * 0.5f);
        m_WorldBounds.m_Extent = Vector3f((m_BoundsMax.x - m_BoundsMin.x) * 0.5f, (m_BoundsMax.y - m_BoundsMin.y) * 0.5f,
                                          (m_BoundsMax.z - m_BoundsMin.z) * 0.5f);
    }
    Matrix4x4f inverse;
    if (InvertMatrix4x4_General3D(m_WorldMatrix, inverse))
        TransformAABBSlow(m_WorldBounds, inverse, m_LocalBounds);
    else
        m_LocalBounds = m_WorldBounds;
    m_BoundsDirty = false;
}

size_t TrailRenderer::GetVertexCount(int32_t pointCount, const LineParameters& parameters)
{
    if (pointCount < 1)
        return 0;
    const size_t n = static_cast<size_t>(pointCount);
    size_t count = 2 * (n + 1) + 2 * (n - 1) * static_cast<size_t>(std::max(parameters.numCornerVertices, 0));
    if (parameters.numCapVertices >= 1)
        count += 4 * static_cast<size_t>(parameters.numCapVertices) + 8;
    return count;
}

void TrailRenderer::ConvertVersion1(float startWidth, float endWidth, const TrailDetail::DeprecatedColors* colors)
{
    LineParameters& parameters = *m_Parameters;
    const float widest = std::max(startWidth, endWidth);
    parameters.widthMultiplier = widest > 1.0f ? widest : 1.0f;
    const AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, startWidth / parameters.widthMultiplier),
                                              AnimationCurve::Keyframe(1.0f, endWidth / parameters.widthMultiplier)};
    parameters.widthCurve.Assign(keys, keys + 2);
    if (colors == nullptr)
        return;
    GradientColorKey colorKeys[5];
    GradientAlphaKey alphaKeys[5];
    for (int i = 0; i < 5; ++i)
    {
        const ColorRGBA32& c = colors->colors[i];
        const float t = static_cast<float>(i) * 0.25f;
        colorKeys[i] = {ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f), t};
        alphaKeys[i] = {c.a / 255.0f, t};
    }
    parameters.colorGradient.SetColorKeys(colorKeys, 5);
    parameters.colorGradient.SetAlphaKeys(alphaKeys, 5);
}
