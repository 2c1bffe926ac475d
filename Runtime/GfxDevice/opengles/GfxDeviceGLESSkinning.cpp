// The device's GPU-skinning slots over transform feedback
// (TransformFeedbackSkinning.h).
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/opengles/DrawBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/TransformFeedbackSkinning.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

void DrawBufferGLES::EnsureWholeStorage()
{
    if (m_ContentSize == 0)
        return;
    EnsureStorage(m_ContentSize);
    // A pooled buffer may have a name but no storage yet.
    m_Data->EnsureStorage(static_cast<uint32_t>(m_ContentSize));
}

// Null comes back when the capabilities are absent or report no GPU skinning, so a caller has to
// test the result before relying on this path.
GpuSkinPoseBuffer* GfxDeviceGLES::CreateGPUSkinPoseBuffer()
{
    const GraphicsCaps* caps = m_Api.GetCaps();
    if (caps == nullptr || !caps->hasGPUSkinning)
        return nullptr;
    return KORVA_NEW(TransformFeedbackSkinPoseBuffer, MemLabel::GfxDevice);
}

void GfxDeviceGLES::DeleteGPUSkinPoseBuffer(GpuSkinPoseBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    // The cast is unchecked: it holds because CreateGPUSkinPoseBuffer makes this very type, under
    // the same memory label the delete below uses.
    auto* pose = static_cast<TransformFeedbackSkinPoseBuffer*>(buffer);
    // Goes before the delete, while the pointer still names a live buffer.
    ForgetSkinPoseBuffer(pose);
    KORVA_DELETE(pose, MemLabel::GfxDevice);
}

void GfxDeviceGLES::UpdateSkinPoseBuffer(GpuSkinPoseBuffer* buffer, const Matrix4x4f* bones, int32_t boneCount)
{
    if (buffer != nullptr)
        UpdateSkinPoseBufferGLES(*this, *static_cast<TransformFeedbackSkinPoseBuffer*>(buffer), bones, boneCount);
}

// A null pose passes through the cast unchanged and reaches SkinOnGPUGLES as null, whereas
// UpdateSkinPoseBuffer stops at a null buffer.
void GfxDeviceGLES::SkinOnGPU(const VertexStreamSource& source, GfxBuffer* influences, GpuSkinPoseBuffer* pose, GfxBuffer* destination,
                              int32_t vertexCount, int32_t bonesPerVertex, uint32_t channelMask, bool flush)
{
    SkinOnGPUGLES(*this, source, influences, static_cast<TransformFeedbackSkinPoseBuffer*>(pose), destination, vertexCount, bonesPerVertex,
                  channelMask, flush);
}
