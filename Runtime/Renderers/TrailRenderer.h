#pragma once

#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Math/Vector4.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Renderers/LineParameters.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Utilities/ThreadSharedObject.h"

namespace TrailDetail
{
// The five colours of a version 1 trail, "m_Color[0]" to "m_Color[4]".
struct DeprecatedColors
{
    ColorRGBA32 colors[5];
    static const char* GetTypeString() { return "DeprecatedColors"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[5] = {"m_Color[0]", "m_Color[1]", "m_Color[2]", "m_Color[3]", "m_Color[4]"};
        for (int i = 0; i < 5; ++i)
            transfer.Transfer(colors[i], kNames[i]);
    }
};
} // namespace TrailDetail

// A ribbon behind a moving object: each frame it records its transform's
// position when it moved farther than the minimum distance, forgets points
// older than m_Time, and can destroy its game object once its last points
// expired. Main thread; the points are shared copy-on-write with the jobs
// that build geometry from them.
class Camera;

class TrailRenderer : public Renderer
{
    KORVA_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)

public:
    static constexpr int32_t kClassID = ClassID::kTrailRenderer;
    static const char* GetTypeString() { return "TrailRenderer"; }

    // The recorded points as a ring: x, y, z and the game time of each.
    class TrailPoints : public ThreadSharedObject
    {
    public:
        explicit TrailPoints(MemoryLabel label) : points(label) {}
        dynamic_array<Vector4f> points;
    };

    TrailRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // 5 seconds, 0.1 apart, default style, no points.
    void ResetToDefaults() override;
    // A width multiplier not above 0 (or NaN) becomes 0; corner and cap
    // vertex counts 0 to 90.
    void CheckConsistency() override;
    // The base's registration, then expiry, recording and autodestruction;
    // the trail stays listed so that it updates every frame.
    void UpdateSceneRegistration() override;
    // The world matrix of its own transform; bounds the box of the points
    // recorded since the last reset.
    void UpdateTransformInfo() override;
    void NoteTransformChanged() { m_TransformChanged = 1; }

    // No node while there are no points; else the trail's node, drawn from
    // this frame's geometry chunk as a strip.
    uint32_t FillRenderNode(RenderNode* nodes, const RenderNodeFillRequest& request) override;
    // The will-render callback of renderer type 5: builds, on geometry jobs
    // into one chunk, the strips of the trails that have no geometry for
    // this camera in this frame, and waits for them.
    static void PrepareForCamera(BaseRenderer* const* renderers, int32_t count, Camera& camera, const Matrix4x4f& worldToCamera);
    // How many trails the last PrepareForCamera built.
    static int32_t GetLastBuildCount();
    const DynamicVBOChunkHandle& GetGeometryChunk() const { return m_Chunk; }

    // The vertices of the geometry of pointCount points (the current position
    // is added as the head).
    static size_t GetVertexCount(int32_t pointCount, const LineParameters& parameters);

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }
    float GetMinVertexDistance() const { return m_MinVertexDistance; }
    void SetMinVertexDistance(float distance) { m_MinVertexDistance = distance; }
    bool GetAutodestruct() const { return m_Autodestruct; }
    void SetAutodestruct(bool autodestruct) { m_Autodestruct = autodestruct; }
    const LineParameters& GetParameters() const { return *m_Parameters; }
    // The caller's own copy, for writing.
    LineParameters& GetWritableParameters();
    int32_t GetPointCount() const { return m_PointCount; }
    int32_t GetRingCapacity() const { return static_cast<int32_t>(m_Points->points.size()); }
    // Live point i, 0 the oldest.
    const Vector4f& GetPoint(int32_t i) const;
    bool GetHadTrail() const { return m_HadTrail != 0; }

    // Stored form (version 2): the Renderer part, "m_Time", "m_Parameters",
    // "m_MinVertexDistance", "m_Autodestruct"; version 1's "m_StartWidth",
    // "m_EndWidth" and "m_Colors" are converted.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    void ResetPoints();
    void UnsharePoints();
    void RecordPoint(const Vector3f& position, float now);
    void ConvertVersion1(float startWidth, float endWidth, const TrailDetail::DeprecatedColors* colors);

    uint8_t m_TransformChanged;
    uint8_t m_HadTrail;
    TrailPoints* m_Points;
    int32_t m_NewestIndex;
    int32_t m_OldestIndex;
    int32_t m_PointCount;
    Vector3f m_BoundsMin;
    Vector3f m_BoundsMax;
    LineParameters* m_Parameters;
    float m_Time;
    float m_MinVertexDistance;
    bool m_Autodestruct;
    DynamicVBOChunkHandle m_Chunk;
    uint32_t m_VertexByteOffset = 0;
    uint32_t m_VertexCount = 0;
    Matrix4x4f m_CachedView;
    Matrix4x4f m_CachedWorldToClip;
    uint32_t m_CachedCameraMask = 0;
};

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Time, "m_Time");
    if constexpr (TransferFunction::kIsReading)
        m_Parameters = m_Parameters->Clone();
    transfer.Transfer(*m_Parameters, "m_Parameters");
    transfer.Transfer(m_MinVertexDistance, "m_MinVertexDistance");
    transfer.Transfer(m_Autodestruct, "m_Autodestruct");
    if constexpr (requires {
                      transfer.IsVersionAtMost(1);
                      transfer.TransferIfStored(m_Time, "");
                  })
    {
        if (transfer.IsVersionAtMost(1))
        {
            float startWidth = 1.0f;
            float endWidth = 1.0f;
            TrailDetail::DeprecatedColors colors;
            transfer.TransferIfStored(startWidth, "m_StartWidth");
            transfer.TransferIfStored(endWidth, "m_EndWidth");
            const bool haveColors = transfer.TransferIfStored(colors, "m_Colors");
            ConvertVersion1(startWidth, endWidth, haveColors ? &colors : nullptr);
        }
    }
    if constexpr (TransferFunction::kIsReading)
    {
        if (!m_Autodestruct)
            m_HadTrail = 0;
    }
}
