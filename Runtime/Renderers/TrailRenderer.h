#pragma once

#include <cstdint>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Renderers/Renderer.h"

// The trail renderer's stored settings, before trails record points or draw:
// the Renderer part and the seconds a point lives. Its probe settings start
// off. Main thread only.
class TrailRenderer : public Renderer
{
    KORVA_DECLARE_OBJECT_CLASS(TrailRenderer, Renderer)

public:
    static constexpr int32_t kClassID = ClassID::kTrailRenderer;
    static const char* GetTypeString() { return "TrailRenderer"; }

    TrailRenderer(MemoryLabel label, ObjectCreationMode mode);
    ~TrailRenderer() override;

    static void InitializeClass();
    static void CleanupClass();
    static void PostInitializeClass() {}

    // 5 seconds; a trail made without a reset lives 0.
    void ResetToDefaults() override;

    float GetTime() const { return m_Time; }
    void SetTime(float time) { m_Time = time; }

    // Stored form (version 2): the Renderer part, then "m_Time".
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

private:
    float m_Time;
};

template <class TransferFunction> void TrailRenderer::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(2);
    transfer.Transfer(m_Time, "m_Time");
}
