/*
 * Keeps a ring of timed positions for a moving object and turns it into a triangle strip for each
 * camera. UpdateSceneRegistration drops expired points, records a new one if the object moved far
 * enough and queues the renderer again, so expiry goes on while it stands still. PrepareForCamera
 * schedules a geometry job for each trail without usable geometry and stores the chunk, byte
 * offset and vertex count. FillRenderNode copies these into the render node, so it depends on that
 * call coming first. Points are reference counted and copied before a write if a job still holds
 * them.
 */
#include "Runtime/Renderers/TrailRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GfxGeometryJobs.h"
#include "Runtime/Renderers/LineGeometry.h"
#include "Runtime/Renderers/MeshNodeDraws.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Geometry/AABB.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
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

constexpr int32_t kTrailDrawFlags = 0x50001;
constexpr int32_t kTriangleStripTopology = 1;
// Covers the latest PrepareForCamera call alone, over all cameras, since each call starts it again
// from 0.
int32_t s_LastBuildCount = 0;

// One trail's geometry job: its references and what it builds from.
struct TrailGeometryItem
{
    // This and the points each carry a reference taken for the job and given back in
    // TrailGeometryRelease. The other members are plain copies, so the job does not read the
    // renderer itself.
    LineParameters* parameters;
    TrailRenderer::TrailPoints* points;
    int32_t pointCount;
    int32_t newestIndex;
    Vector3f head;
    // Maps world space to the space the strip is laid out in; worldSpace is the way back.
    Matrix4x4f lineSpace;
    Matrix4x4f worldSpace;
};

// The set the device hands each job, then the items, one per job.
struct TrailGeometryJobData
{
    DynamicGeometryJobSet set;
    std::vector<DynamicGeometryJob> jobs;
    std::vector<TrailGeometryItem> items;
};

// Job and item with the same index belong together, because PrepareForCamera adds them in pairs.
void TrailGeometryJob(DynamicGeometryJobSet* jobs, int32_t index)
{
    auto* data = static_cast<TrailGeometryJobData*>(jobs->userData);
    const DynamicGeometryJob& job = jobs->jobs[index];
    TrailGeometryItem& item = data->items[static_cast<size_t>(index)];
    // Without memory to write to, the job builds nothing; its references are still given back by
    // the release function.
    if (job.vertexPointer != nullptr)
    {
        // The head, then the points from the newest back to the oldest.
        const dynamic_array<Vector4f>& ring = item.points->points;
        const int32_t capacity = static_cast<int32_t>(ring.size());
        // Kept per worker: jobs allocating side by side take turns at the allocator.
        thread_local std::vector<Vector3f> t_Positions;
        std::vector<Vector3f>& positions = t_Positions;
        positions.resize(static_cast<size_t>(item.pointCount) + 1);
        positions[0] = item.head;
        for (int32_t i = 0; i < item.pointCount; ++i)
        {
            // In C++ the remainder of a negative number is negative, hence the added capacity.
            // With capacity 4, newest index 1 and i = 3: -2 % 4 = -2, plus 4 is 2, so slot 2.
            const Vector4f& p = ring[static_cast<size_t>(((item.newestIndex - i) % capacity + capacity) % capacity)];
            positions[static_cast<size_t>(i) + 1] = Vector3f(p.x, p.y, p.z);
        }
        BuildLineGeometry(static_cast<LineVertex*>(job.vertexPointer), *item.parameters, item.lineSpace, item.worldSpace, positions.data(),
                          positions.size());
    }
}

// The device passes the set.
void TrailGeometryRelease(void* set)
{
    auto* data = static_cast<TrailGeometryJobData*>(static_cast<DynamicGeometryJobSet*>(set)->userData);
    for (TrailGeometryItem& item : data->items)
    {
        item.points->Release();
        item.parameters->Release();
    }
    // The set passed in is a member of this data, so it is gone as well after this line.
    delete data;
}

bool SameBits(const Matrix4x4f& a, const Matrix4x4f& b)
{
    // Compares bits and not values: 0 and -0 count as different, which costs one extra build at
    // worst, while identical NaNs count as equal.
    return std::memcmp(a.GetPtr(), b.GetPtr(), sizeof(float) * 16) == 0;
}

void OnTrailTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    TrailRenderer& trail = *static_cast<TrailRenderer*>(receiver);
    // The message carries an int, the type InitializeClass registers this callback with; the two
    // have to agree.
    trail.TransformChanged(data.GetData<int32_t>());
    trail.NoteTransformChanged();
}
} // namespace

// The bounds start inverted, minimum at +infinity and maximum at -infinity, so the first point
// replaces both. The lifetime and distance stay 0 until ResetToDefaults or stored data sets them.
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
    // Gives up the renderer's own reference. A geometry job that still holds the points or
    // parameters keeps them alive until its release.
    m_Points->Release();
    m_Parameters->Release();
}

void TrailRenderer::InitializeClass()
{
    RegisterObjectTransferFunctions(kClassID, ObjectTransfersOf<TrailRenderer>::Get());
    GetMessageHandler().RegisterMessageCallback(GetClassRecordStatic(), kOnTransformChanged, &OnTrailTransformChanged, &PseudoTypes::Int);
    // Registered under the trail's renderer type, which is what allows PrepareForCamera to cast
    // each renderer it gets to TrailRenderer.
    GetWillRenderCallbacks(kTrailRendererType).Register(&TrailRenderer::PrepareForCamera);
    RegisterTrailAnimationBinding();
}

void TrailRenderer::CleanupClass()
{
    GetWillRenderCallbacks(kTrailRendererType).Unregister(&TrailRenderer::PrepareForCamera);
    UnregisterTrailAnimationBinding();
    UnregisterObjectTransferFunctions(kClassID);
}

int32_t TrailRenderer::GetLastBuildCount()
{
    return s_LastBuildCount;
}

void TrailRenderer::PrepareForCamera(BaseRenderer* const* renderers, int32_t count, Camera& camera, const Matrix4x4f& worldToCamera)
{
    // Cleared before the device test, so a call without a device reports 0 and not the count of an
    // earlier call.
    s_LastBuildCount = 0;
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    DynamicVBO* vbo = device.GetDynamicVBO();
    Matrix4x4f cameraToWorld;
    InvertMatrix4x4_General3D(worldToCamera, cameraToWorld);
    const Matrix4x4f worldToClip = camera.GetWorldToClipMatrix();
    const uint32_t cameraMask = camera.GetCullingMask();
    // Deleted here if nothing needs building. Otherwise it passes to the device with the jobs, and
    // TrailGeometryRelease deletes it.
    auto* data = new TrailGeometryJobData();
    std::vector<TrailRenderer*> built;
    uint32_t byteOffset = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        auto* trail = static_cast<TrailRenderer*>(static_cast<Renderer*>(renderers[i]));
        // Geometry is reused if the buffer still holds its chunk and the view, clip matrix and
        // culling mask are the ones it was built for.
        const bool cached = vbo != nullptr && vbo->IsChunkHandleValid(trail->m_Chunk) && SameBits(trail->m_CachedView, worldToCamera) &&
                            SameBits(trail->m_CachedWorldToClip, worldToClip) && trail->m_CachedCameraMask == cameraMask;
        if (cached || trail->m_PointCount <= 0)
            continue;
        trail->m_Parameters->AddRef();
        trail->m_Points->AddRef();
        // The head is the object's current position, so the strip reaches the object even when it
        // has not yet moved far enough to record a point.
        TrailGeometryItem item = {
            trail->m_Parameters, trail->m_Points, trail->m_PointCount, trail->m_NewestIndex, trail->m_WorldMatrix.GetPosition(),
            Matrix4x4f(),        Matrix4x4f()};
        // With alignment 0 the line is laid out in camera space, so the strip depends on the view.
        if (trail->m_Parameters->alignment == 0)
        {
            item.lineSpace = worldToCamera;
            item.worldSpace = cameraToWorld;
        }
        else
        {
            // The world matrix with its translation column replaced by its z column.
            item.worldSpace = trail->m_WorldMatrix;
            for (int row = 0; row < 3; ++row)
                item.worldSpace.Get(row, 3) = trail->m_WorldMatrix.Get(row, 2);
            InvertMatrix4x4_General3D(item.worldSpace, item.lineSpace);
        }
        const uint32_t vertices = static_cast<uint32_t>(GetVertexCount(trail->m_PointCount, *trail->m_Parameters));
        data->items.push_back(item);
        // The pointers are null here and the device fills them in. The vertex count must match
        // what the job writes, so both count the head.
        data->jobs.push_back(DynamicGeometryJob{nullptr, nullptr, vertices, 0, kTrailVertexStride, 0});
        // The strips share one chunk end to end: if the first trail has 42 vertices, the second
        // begins at 42 * kTrailVertexStride.
        trail->m_VertexByteOffset = byteOffset;
        trail->m_VertexCount = vertices;
        byteOffset += vertices * kTrailVertexStride;
        trail->m_CachedView = worldToCamera;
        trail->m_CachedWorldToClip = worldToClip;
        trail->m_CachedCameraMask = cameraMask;
        built.push_back(trail);
    }
    s_LastBuildCount = static_cast<int32_t>(built.size());
    if (built.empty())
    {
        delete data;
        return;
    }
    data->set.fence = device.CreateGeometryJobFence();
    // Set after the loop, because adding jobs can move the vector's storage and leave an earlier
    // pointer dangling.
    data->set.jobs = data->jobs.data();
    data->set.userData = data;
    // Copied out now, because the release function may delete the data once the jobs are
    // scheduled, and the fence is needed after that.
    const uint32_t fence = data->set.fence;
    DynamicVBOChunkHandle chunk;
    device.ScheduleDynamicVBOGeometryJobs(&TrailGeometryJob, &TrailGeometryRelease, &data->set, static_cast<int32_t>(built.size()),
                                          kTriangleStripTopology, &chunk);
    // Each built trail gets the same chunk handle; m_VertexByteOffset tells them apart.
    for (TrailRenderer* trail : built)
        trail->m_Chunk = chunk;
    device.SyncGeometryJob(fence);
}

uint32_t TrailRenderer::FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request)
{
    // The upper limit is one below the largest int32_t, so adding the head point cannot overflow.
    if (m_PointCount < 1 || m_PointCount > 2147483646)
        return uint32_t(-1);
    const uint32_t index = BaseRenderer::FillRenderNode(nodes, request);
    if (index == uint32_t(-1))
        return index;
    RenderNode& node = nodes[index];
    void* record = AllocateRenderNodeData(*request.chunk, sizeof(TrailNodeData));
    if (record == nullptr)
    {
        // The base class has already filled this node, so what it holds is given back before the
        // failure is reported.
        DropNodeHoldings(node);
        return uint32_t(-1);
    }
    // Constructed in memory that belongs to the request's chunk, so nothing here deletes it. The
    // values are copied, and the node does not point back at the trail.
    auto* data = new (record) TrailNodeData{m_Chunk, m_VertexByteOffset, m_VertexCount};
    node.perClassData = data;
    node.singleDraw = &TrailNodeDrawEntry;
    node.customSingleDraw = nullptr;
    node.batchDraw = &TrailNodesBatchDrawEntry;
    node.callbackFlags = kTrailDrawFlags;
    return index;
}

void TrailRenderer::ResetToDefaults()
{
    Renderer::ResetToDefaults();
    m_Time = 5.0f;
    // Makes the next update record a point even if no transform message arrives.
    m_TransformChanged = 1;
    m_MinVertexDistance = 0.1f;
    // Cloned before the reset, so that a job holding the old parameters goes on reading them
    // unchanged.
    m_Parameters = m_Parameters->Clone();
    m_Parameters->ResetToDefaults();
    ResetPoints();
}

void TrailRenderer::ResetPoints()
{
    UnsharePoints();
    m_Points->points.clear();
    // m_OldestIndex can keep its value: the ring is empty now, so the next RecordPoint takes its
    // growing branch, which sets it to 0.
    m_NewestIndex = 0;
    m_PointCount = 0;
    m_BoundsMin = Vector3f(kInfinity, kInfinity, kInfinity);
    m_BoundsMax = Vector3f(-kInfinity, -kInfinity, -kInfinity);
}

void TrailRenderer::CheckConsistency()
{
    Renderer::CheckConsistency();
    m_Parameters = m_Parameters->Clone();
    // Written as "not greater than" so that NaN, which fails every comparison, also becomes 0.
    if (!(m_Parameters->widthMultiplier > 0.0f))
        m_Parameters->widthMultiplier = 0.0f;
    m_Parameters->numCornerVertices = std::clamp(m_Parameters->numCornerVertices, 0, kMaxLineVertices);
    m_Parameters->numCapVertices = std::clamp(m_Parameters->numCapVertices, 0, kMaxLineVertices);
}

// The reference is good until the next call that clones the parameters, so it should be used at
// once and not stored.
LineParameters& TrailRenderer::GetWritableParameters()
{
    m_Parameters = m_Parameters->Clone();
    return *m_Parameters;
}

// Index 0 is the oldest point and i must be below the point count; an empty ring has no valid
// index. With capacity 6 and the oldest in slot 4, i = 3 gives 7 % 6 = slot 1.
const Vector4f& TrailRenderer::GetPoint(int32_t i) const
{
    return m_Points->points[static_cast<size_t>((m_OldestIndex + i) % GetRingCapacity())];
}

void TrailRenderer::UnsharePoints()
{
    // A count of 1 means the renderer is the sole holder and may write in place. A higher count
    // means a job may be reading, so the ring is copied and the old one is left to it.
    if (m_Points->GetRefCount() == 1)
        return;
    TrailPoints* copy = new TrailPoints(m_Points->points.get_memory_label());
    copy->points = m_Points->points;
    m_Points->Release();
    m_Points = copy;
}

void TrailRenderer::RecordPoint(const Vector3f& position, float now)
{
    // Has to come before the ring reference is taken, since it may replace m_Points.
    UnsharePoints();
    dynamic_array<Vector4f>& ring = m_Points->points;
    const int32_t capacity = static_cast<int32_t>(ring.size());
    // A free slot follows the newest point, because oldest + count equals newest + 1 modulo the
    // capacity. This also holds when all points have expired.
    if (m_PointCount < capacity)
        m_NewestIndex = (m_NewestIndex + 1) % capacity;
    else
    {
        // Full (or empty): the live points in order, then one slot more.
        std::vector<Vector4f> ordered;
        ordered.reserve(static_cast<size_t>(m_PointCount));
        // With capacity 3 and the oldest in slot 1, slots 1, 2, 0 are copied to 0, 1, 2 and the
        // new point goes into slot 3. In an empty ring the loop does not run, so nothing is
        // divided by a capacity of 0.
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
    // Points are stored in time order, so the loop can stop at the first live one. Running this
    // before the recording lets a new point reuse a freed slot.
    while (m_PointCount > 0 && now > m_Points->points[static_cast<size_t>(m_OldestIndex)].w + m_Time)
    {
        m_OldestIndex = (m_OldestIndex + 1) % capacity;
        --m_PointCount;
    }
    if (m_TransformChanged != 0 && GetEnabled())
    {
        // Brings m_WorldMatrix up to date first; otherwise the position read next could be that of
        // an earlier frame.
        UpdateTransformInfo();
        const Vector3f position = m_WorldMatrix.GetPosition();
        bool record = true;
        if (m_PointCount > 0)
        {
            const Vector4f& newest = m_Points->points[static_cast<size_t>(m_NewestIndex)];
            const Vector3f delta(position.x - newest.x, position.y - newest.y, position.z - newest.z);
            // Compares squares, which saves the root. A move of exactly the minimum distance is
            // not recorded.
            record = Dot(delta, delta) > m_MinVertexDistance * m_MinVertexDistance;
        }
        if (record)
            RecordPoint(position, now);
        // Looked up again because RecordPoint may have replaced the ring and moved the newest
        // index. The box only grows here: expired points stay inside it until ResetPoints.
        const Vector4f& newest = m_Points->points[static_cast<size_t>(m_NewestIndex)];
        m_BoundsMin = Vector3f(std::min(m_BoundsMin.x, newest.x), std::min(m_BoundsMin.y, newest.y), std::min(m_BoundsMin.z, newest.z));
        m_BoundsMax = Vector3f(std::max(m_BoundsMax.x, newest.x), std::max(m_BoundsMax.y, newest.y), std::max(m_BoundsMax.z, newest.z));
        // UpdateTransformInfo ran before the newest point was added to the box, so the bounds it
        // computed have to be worked out again.
        Renderer::SetBoundsDirty();
    }
    if (m_PointCount >= 2)
        m_HadTrail = 1;
    else if (m_Autodestruct && m_HadTrail != 0)
    {
        if (GameObject* gameObject = GetGameObjectPtr())
            DestroyObjectDelayed(gameObject, kAutodestructDelay);
    }
    // Queued on every run, moved or not, because expiry and autodestruction must go on while the
    // object stands still.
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
    // Infinities of both signs would add up to NaN in the centre, so a trail without points gets
    // an empty box at the origin.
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
    // The points are in world space, so the local box comes from the world box through the
    // inverse. A matrix without an inverse, such as one with zero scale, leaves the world box in
    // its place.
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
    // Two vertices for each of the n + 1 positions, the head included, and two per corner vertex
    // at each of the n - 1 inner ones. Negative corner counts are cut to 0, as the cast would turn
    // them into huge numbers.
    size_t count = 2 * (n + 1) + 2 * (n - 1) * static_cast<size_t>(std::max(parameters.numCornerVertices, 0));
    if (parameters.numCapVertices >= 1)
        count += 4 * static_cast<size_t>(parameters.numCapVertices) + 8;
    return count;
}

void TrailRenderer::ConvertVersion1(float startWidth, float endWidth, const TrailDetail::DeprecatedColors* colors)
{
    LineParameters& parameters = *m_Parameters;
    const float widest = std::max(startWidth, endWidth);
    // At least 1, so the divisions below cannot divide by 0. Widths 0.5 and 0.25 keep multiplier 1
    // and keys 0.5 and 0.25; widths 2 and 0 give multiplier 2 and keys 1 and 0.
    parameters.widthMultiplier = widest > 1.0f ? widest : 1.0f;
    const AnimationCurve::Keyframe keys[2] = {AnimationCurve::Keyframe(0.0f, startWidth / parameters.widthMultiplier),
                                              AnimationCurve::Keyframe(1.0f, endWidth / parameters.widthMultiplier)};
    parameters.widthCurve.Assign(keys, keys + 2);
    // Without stored colours the widths are converted and the gradient stays as it is.
    if (colors == nullptr)
        return;
    GradientColorKey colorKeys[5];
    GradientAlphaKey alphaKeys[5];
    for (int i = 0; i < 5; ++i)
    {
        const ColorRGBA32& c = colors->colors[i];
        // Spreads the five colours evenly over the trail: 0, 0.25, 0.5, 0.75 and 1.
        const float t = static_cast<float>(i) * 0.25f;
        colorKeys[i] = {ColorRGBAf(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, c.a / 255.0f), t};
        alphaKeys[i] = {c.a / 255.0f, t};
    }
    parameters.colorGradient.SetColorKeys(colorKeys, 5);
    parameters.colorGradient.SetAlphaKeys(alphaKeys, 5);
}
