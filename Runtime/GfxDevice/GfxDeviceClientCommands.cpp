// The client's recorded operations that keep no proxies: render state,
// transforms, textures, shader data, immediate mode, read-back, names and
// compute. Each records its command when its gate is open, else performs the
// operation on the real device.
#include <algorithm>
#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Curves/Color.h"
#include "Runtime/GfxDevice/GfxDeviceClient.h"
#include "Runtime/GfxDevice/GfxDeviceWorker.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
// The fixed arrays of the compute constant-buffer operations.
constexpr uint32_t kClientComputeBufferLimit = 16;

// Callers pass at most 16 buffers; more would overrun the arrays, so the rest
// are left out.
uint32_t ClampComputeBufferCount(uint32_t count)
{
    // Sixteen itself passes unchanged; 17 is logged and comes back as 16. Callers use the returned
    // count for their loops and for the count they record, so that the array and the command
    // agree.
    if (count <= kClientComputeBufferLimit)
        return count;
    // Execution goes on after the message, so a call with 20 buffers is still served for its first
    // 16.
    AssertString("More than 16 compute constant buffers in one call; the rest are ignored");
    return kClientComputeBufferLimit;
}

// The program pointers this client hands out are really its own handles, so the cast only undoes
// the one in CreateComputeProgram. A pointer that came straight from the real device must not be
// passed here, because its bytes would be read as a handle. Null stays null, and callers that read
// the handle test for it first.
ClientComputeProgram* AsComputeHandle(ComputeProgram* program)
{
    return reinterpret_cast<ClientComputeProgram*>(program);
}
} // namespace

// ---- Render state ----

void GfxDeviceClient::SetFrameResourceCount(int32_t count)
{
    // The base body runs on the client object in both modes, so the client's own state follows the
    // call at once and does not depend on when the command is replayed.
    GfxDevice::SetFrameResourceCount(count);
    if (m_Serializing)
        Record<kGfxCommandSetFrameResourceCount>(count);
    else
        m_RealDevice->SetFrameResourceCount(count);
}

// The colour is taken apart into the record, so a recorded clear does not refer to the caller's
// colour object after the call.
void GfxDeviceClient::Clear(uint32_t clearFlags, const ColorRGBAf& color, float depth, int32_t stencil)
{
    if (!m_Serializing)
    {
        m_RealDevice->Clear(clearFlags, color, depth, stencil);
        return;
    }
    GfxCmdClear record = {clearFlags, {color.r, color.g, color.b, color.a}, depth, stencil};
    Record<kGfxCommandClear>(record);
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool invert)
{
    // The comparison is with the client's mirror, so an unchanged value costs neither a command
    // nor a device call. It relies on each change of the mirror being sent on to the real device
    // as well, as the code below does.
    if (static_cast<uint8_t>(invert) == m_InvertProjectionMatrix)
        return;
    // The mirror only: the real device updates its own product.
    ApplyInvertProjection(invert);
    // The qualified name matters: the client's own override would also record an update command or
    // call the real device, while the base body changes just the client's product.
    GfxDevice::UpdateViewProjectionMatrix();
    if (m_Serializing)
        Record<kGfxCommandSetInvertProjectionMatrix>(GfxBool32(invert));
    else
        m_RealDevice->SetInvertProjectionMatrix(invert);
}

void GfxDeviceClient::BlendBarrier()
{
    if (m_Serializing)
        Record<kGfxCommandBlendBarrier>();
    else
        m_RealDevice->BlendBarrier();
}

// The state pointer callers hold is a client record that wraps the real state. When serializing,
// the record itself goes into the command and its real member is not read on this thread; in the
// direct case the real state is unwrapped here. Null is accepted in both cases and stays null.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    const auto* record = reinterpret_cast<const ClientBlendState*>(state);
    if (m_Serializing)
        Record<kGfxCommandSetBlendState>(record);
    else
        m_RealDevice->SetBlendState(record != nullptr ? record->real : nullptr);
}

// Unwraps like SetBlendState: the record when serializing, the real state when direct, null kept
// as null.
void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    const auto* record = reinterpret_cast<const ClientRasterState*>(state);
    if (m_Serializing)
        Record<kGfxCommandSetRasterState>(record);
    else
        m_RealDevice->SetRasterState(record != nullptr ? record->real : nullptr);
}

// The pointer must be a depth state made by this client, since it is cast without a check before
// its real member is read.
void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    const auto* record = reinterpret_cast<const ClientDepthState*>(state);
    if (m_Serializing)
        Record<kGfxCommandSetDepthState>(record);
    else
        m_RealDevice->SetDepthState(record != nullptr ? record->real : nullptr);
}

// The reference value travels next to the record because it is not part of the state object; one
// stencil state can be set with many references.
void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    const auto* record = reinterpret_cast<const ClientStencilState*>(state);
    if (m_Serializing)
        Record<kGfxCommandSetStencilState>(record, stencilRef);
    else
        m_RealDevice->SetStencilState(record != nullptr ? record->real : nullptr, stencilRef);
}

void GfxDeviceClient::SetStencilRefBits(int32_t bits)
{
    // Nothing is recorded or sent to the real device here. The bits are kept once for the device
    // and once for the current recording level, so the level open at the time of the call
    // remembers the last bits set during it.
    m_StencilRefBits = bits;
    m_CurrentLevel->stencilRefBits = bits;
}

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    // The copy is taken before the gate, in both modes, so a getter can answer with the newest
    // value while the command still waits in the stream.
    m_SRGBWrite = enable;
    if (m_Serializing)
        Record<kGfxCommandSetSRGBWrite>(GfxBool32(enable));
    else
        m_RealDevice->SetSRGBWrite(enable);
}

void GfxDeviceClient::SetUserBackfaceMode(bool enable)
{
    // The mirror is an integer and not a bool, so it is stored as exactly 1 or 0.
    m_UserBackfaceMode = enable ? 1 : 0;
    if (m_Serializing)
        Record<kGfxCommandSetUserBackfaceMode>(GfxBool32(enable));
    else
        m_RealDevice->SetUserBackfaceMode(enable);
}

void GfxDeviceClient::SetForceCullMode(int32_t cullMode)
{
    // The mode is mirrored and passed on as it comes; no range check is made on the value.
    m_ForceCullMode = cullMode;
    if (m_Serializing)
        Record<kGfxCommandSetForceCullMode>(cullMode);
    else
        m_RealDevice->SetForceCullMode(cullMode);
}

void GfxDeviceClient::SetWireframe(bool wire)
{
    m_Wireframe = wire;
    if (m_Serializing)
        Record<kGfxCommandSetWireframe>(GfxBool32(wire));
    else
        m_RealDevice->SetWireframe(wire);
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    // The base body stores both biases for the client first. The call is qualified because the
    // plain name would enter this function again.
    GfxDevice::SetGlobalDepthBias(bias, slopeBias);
    if (m_Serializing)
        Record<kGfxCommandSetGlobalDepthBias>(bias, slopeBias);
    else
        m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
}

// ---- Transforms and viewport ----

void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // Two copies of the matrix are kept in step: the base body sets the client's at once, and the
    // command or direct call sets the real device's. Leaving out the first would make matrices
    // read back on the main thread stale until the next set.
    GfxDevice::SetWorldMatrix(matrix);
    if (m_Serializing)
        Record<kGfxCommandSetWorldMatrix>(matrix);
    else
        m_RealDevice->SetWorldMatrix(matrix);
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    // This does not recompute the view-projection product through the client's override; callers
    // ask for that with UpdateViewProjectionMatrix once the matrices are set.
    GfxDevice::SetViewMatrix(matrix);
    if (m_Serializing)
        Record<kGfxCommandSetViewMatrix>(matrix);
    else
        m_RealDevice->SetViewMatrix(matrix);
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (m_Serializing)
        Record<kGfxCommandSetProjectionMatrix>(matrix);
    else
        m_RealDevice->SetProjectionMatrix(matrix);
}

void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    // The command has no payload, since the real device works out its product from the view and
    // projection it was given earlier. It must therefore stay behind those matrix commands in the
    // stream; moved ahead of them, it would combine the previous matrices.
    GfxDevice::UpdateViewProjectionMatrix();
    if (m_Serializing)
        Record<kGfxCommandUpdateViewProjectionMatrix>();
    else
        m_RealDevice->UpdateViewProjectionMatrix();
}

// No copy is kept in this function, so the value reaches the real device alone.
void GfxDeviceClient::SetOddNegativeScale(bool oddNegativeScale)
{
    if (m_Serializing)
        Record<kGfxCommandSetOddNegativeScale>(GfxBool32(oddNegativeScale));
    else
        m_RealDevice->SetOddNegativeScale(oddNegativeScale);
}

void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    // The rectangle is copied before the gate, so the client knows the latest viewport even while
    // the render thread is still working with an earlier one.
    m_Viewport = rect;
    if (m_Serializing)
        Record<kGfxCommandSetViewport>(rect);
    else
        m_RealDevice->SetViewport(rect);
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    // The scissor state has three values: it starts at -1 before any scissor call, becomes 1 here
    // and 0 in DisableScissor. The rectangle and the state have to change together, or a reader of
    // the client's copies would pair a new state with an old rectangle.
    m_ScissorState = 1;
    if (m_Serializing)
        Record<kGfxCommandSetScissorRect>(rect);
    else
        m_RealDevice->SetScissorRect(rect);
}

void GfxDeviceClient::DisableScissor()
{
    // Just the state changes; the last rectangle stays in m_ScissorRect.
    m_ScissorState = 0;
    if (m_Serializing)
        Record<kGfxCommandDisableScissor>();
    else
        m_RealDevice->DisableScissor();
}

// ---- Textures and shader data ----

void GfxDeviceClient::SetTextures(ShaderStage stage, int32_t count, const GfxTextureBinding* textures)
{
    if (!m_Serializing)
    {
        m_RealDevice->SetTextures(stage, count, textures);
        return;
    }
    // The count in the command must match the bindings that follow it, because the reader finds
    // the next command by it. A null array or a negative count therefore becomes 0: count 3 with
    // an array writes three bindings, count 3 with null writes none, and count -1 writes none.
    const int32_t written = textures != nullptr ? std::max(count, 0) : 0;
    BeginCommand<kGfxCommandSetTextures>(GfxCmdIntPair{static_cast<int32_t>(stage), written});
    if (written != 0)
    {
        const size_t bytes = sizeof(GfxTextureBinding) * static_cast<size_t>(written);
        // The bindings are copied into the stream, so the caller may reuse its array as soon as
        // the call returns.
        if (void* destination = ReserveGfxArray(*m_CurrentStream, bytes, 4))
            std::memcpy(destination, textures, bytes);
    }
    // A command written in pieces is ended by hand after its last piece. Ending it earlier could
    // publish the count to the render thread before the bindings it announces are there.
    EndCommand(GfxCommandTraits<kGfxCommandSetTextures>::kMarks);
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int32_t dimension, int32_t filter, int32_t wrap, int32_t anisoLevel,
                                       float mipBias, bool hasMipMap, int32_t shadowMode, int32_t colorSpace)
{
    // This gate is wider than the serializing one. A threaded client whose main thread owns the
    // device has the serializing flag off and the threaded flag on, and still records here; the
    // direct call is left to the case where both are off.
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->SetTextureParams(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMap, shadowMode, colorSpace);
        return;
    }
    // The empty braces zero the member between the mip-map byte and the shadow mode, so the bytes
    // written to the stream do not depend on what was on the stack.
    GfxCmdTextureParams record = {texture, dimension,  filter,    wrap, anisoLevel, mipBias, static_cast<uint8_t>(hasMipMap ? 1 : 0),
                                  {},      shadowMode, colorSpace};
    Record<kGfxCommandSetTextureParams>(record);
}

void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // An empty sheet has nothing to apply, so neither a command nor a device call is made for it.
    if (properties.GetPropertyCount() == 0)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->SetShaderPropertiesCopied(properties);
        return;
    }
    // The sheet writes its flat form straight into the stream.
    const size_t size = properties.GetFlatSize();
    // The command carries the exact size and not the padded one; the reader has to round it up in
    // the same way to find the next command.
    BeginCommand<kGfxCommandSetShaderPropertiesCopied>(static_cast<uint64_t>(size));
    // Rounds up to a multiple of 4 to keep the units that follow aligned. A flat size of 10
    // reserves 12 bytes and leaves two to clear; a size of 8 stays 8 and leaves none.
    const uint32_t reserved = static_cast<uint32_t>((size + 3) & ~size_t(3));
    if (auto* destination = static_cast<uint8_t*>(m_CurrentStream->GetWriteDataPointer(reserved, 4)))
    {
        // The sheet fills the first size bytes and the line after it clears the padding, so old
        // stream contents do not travel with the command.
        properties.CopyToFlat(destination);
        std::memset(destination + size, 0, reserved - size);
    }
    EndCommand(GfxCommandTraits<kGfxCommandSetShaderPropertiesCopied>::kMarks);
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    // Returning before AddRef keeps the reference count balanced: without a command there would be
    // no one to drop the reference.
    if (properties.GetPropertyCount() == 0)
        return;
    if (!m_Serializing)
    {
        m_RealDevice->SetShaderPropertiesShared(properties);
        return;
    }
    // The render thread drops this reference once it has applied the sheet.
    auto* shared = const_cast<ShaderPropertySheet*>(&properties);
    // The pointer goes into the stream and the contents do not, unlike in
    // SetShaderPropertiesCopied. The sheet must not change until the render thread has applied it,
    // since it would see the new values.
    BeginCommand<kGfxCommandSetShaderPropertiesShared>(shared);
    // The reference has to be taken before EndCommand can publish. In the other order the render
    // thread could apply the sheet and drop a reference not yet added, and so free a sheet that is
    // still in use.
    shared->AddRef();
    EndCommand(GfxCommandTraits<kGfxCommandSetShaderPropertiesShared>::kMarks);
}

void GfxDeviceClient::DestroySubProgram(SubProgram* subProgram)
{
    if (!m_Serializing)
    {
        m_RealDevice->DestroySubProgram(subProgram);
        return;
    }
    // Marks the current recording level, and a recording with this mark is not made into a display
    // list. A list can be played repeatedly, while a destruction must happen once.
    TouchResources();
    Record<kGfxCommandDestroySubProgram>(subProgram);
}

void GfxDeviceClient::UpdateConstantBuffer(int32_t id, size_t size, const void* data)
{
    if (!m_Serializing)
    {
        m_RealDevice->UpdateConstantBuffer(id, size, data);
        return;
    }
    // Zeroed first so that bytes not set below have a fixed value. The reader needs hasData as
    // well as size: with size 64 and null data the record still says 64, but no bytes follow it.
    GfxCmdConstantBuffer record = {};
    record.id = id;
    record.size = size;
    record.hasData = data != nullptr ? 1 : 0;
    BeginCommand<kGfxCommandUpdateConstantBuffer>(record);
    if (data != nullptr)
        WriteGfxBytes(*m_CurrentStream, data, size);
    EndCommand(GfxCommandTraits<kGfxCommandUpdateConstantBuffer>::kMarks);
}

// ---- Textures ----

void GfxDeviceClient::WriteUploadData(const void* data, size_t size, uint32_t uploadFlags)
{
    // Bit 0 of the flags picks the by-pointer form, so 1 and 3 send the address and 0 and 2 send
    // the bytes. With the address alone, the caller's memory has to stay valid and unchanged until
    // the render thread has read it.
    WriteBufferData(data, size, (uploadFlags & 1) != 0);
}

void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int32_t dimension)
{
    if (!m_Serializing)
    {
        m_RealDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
        return;
    }
    // The pointer-sized native handle is widened to 64 bits so that the record has one layout
    // whatever the pointer size.
    Record<kGfxCommandRegisterNativeTexture>(GfxCmdNativeTexture{texture, 0, static_cast<uint64_t>(nativeTexture), dimension, 0});
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (m_Serializing)
        Record<kGfxCommandUnregisterNativeTexture>(texture);
    else
        m_RealDevice->UnregisterNativeTexture(texture);
}

void GfxDeviceClient::UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, size_t dataSize, int32_t width,
                                      int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t usageMode,
                                      int32_t colorSpace)
{
    // Records when either flag is set, so a threaded client sends its uploads through the stream
    // even while the main thread owns the device.
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->UploadTexture2D(texture, dimension, data, dataSize, width, height, format, mipCount, uploadFlags, usageMode,
                                      colorSpace);
        return;
    }
    // The mark comes before the command and affects just the level being recorded. It makes
    // EndRecording refuse a list that would carry the upload along with it.
    TouchResources();
    BeginCommand<kGfxCommandUploadTexture2D>(GfxCmdUpload2D{texture, dimension, static_cast<int32_t>(dataSize), width, height, format,
                                                            mipCount, uploadFlags, usageMode, colorSpace});
    // The record goes in first because it tells the reader the data size and, through the flags,
    // whether an address or the bytes come next. Record and payload must be given the same flags,
    // or the reader would take one form for the other.
    WriteUploadData(data, dataSize, uploadFlags);
    EndCommand(GfxCommandTraits<kGfxCommandUploadTexture2D>::kMarks);
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t mipLevel, int32_t x,
                                             int32_t y, int32_t width, int32_t height, int32_t format, int32_t colorSpace)
{
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->UploadTextureSubData2D(texture, data, dataSize, mipLevel, x, y, width, height, format, colorSpace);
        return;
    }
    TouchResources();
    BeginCommand<kGfxCommandUploadTextureSubData2D>(
        GfxCmdUploadSubData2D{texture, static_cast<int32_t>(dataSize), mipLevel, x, y, width, height, format, colorSpace});
    // There are no upload flags here, so the data never goes by address and the caller may release
    // it after the call. With the default ring of 0x800000 bytes, half is 4194304: a payload of
    // 5000000 bytes is streamed in chunks and one of 1000000 is copied in place.
    WriteBufferData(data, dataSize, false);
    EndCommand(GfxCommandTraits<kGfxCommandUploadTextureSubData2D>::kMarks);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t dataSize, size_t faceDataSize, int32_t size,
                                        int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace)
{
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->UploadTextureCube(texture, data, dataSize, faceDataSize, size, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    TouchResources();
    BeginCommand<kGfxCommandUploadTextureCube>(GfxCmdUploadCube{texture, static_cast<int32_t>(dataSize), static_cast<int32_t>(faceDataSize),
                                                                size, format, mipCount, uploadFlags, colorSpace});
    // The whole of dataSize is written in one run; the face size in the record is there for the
    // reader to divide it by.
    WriteUploadData(data, dataSize, uploadFlags);
    EndCommand(GfxCommandTraits<kGfxCommandUploadTextureCube>::kMarks);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t dataSize, int32_t width, int32_t height, int32_t depth,
                                      int32_t format, int32_t mipCount, uint32_t uploadFlags)
{
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->UploadTexture3D(texture, data, dataSize, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    TouchResources();
    BeginCommand<kGfxCommandUploadTexture3D>(
        GfxCmdUpload3D{texture, static_cast<int32_t>(dataSize), width, height, depth, format, mipCount, uploadFlags});
    // For a volume the payload length comes from dataSize as given and is not checked against the
    // dimensions.
    WriteUploadData(data, dataSize, uploadFlags);
    EndCommand(GfxCommandTraits<kGfxCommandUploadTexture3D>::kMarks);
}

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceDataSize, int32_t width, int32_t height,
                                           int32_t sliceCount, int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace)
{
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->UploadTexture2DArray(texture, data, sliceDataSize, width, height, sliceCount, format, mipCount, uploadFlags,
                                           colorSpace);
        return;
    }
    TouchResources();
    BeginCommand<kGfxCommandUploadTexture2DArray>(
        GfxCmdUpload2DArray{texture, 0, sliceDataSize, width, height, sliceCount, format, mipCount, uploadFlags, colorSpace, 0});
    // The caller gives the size of one slice, so the payload is the product: 5 slices of 4096
    // bytes make 20480. The count is widened before multiplying, which keeps the product out of
    // 32-bit arithmetic on 64-bit targets, and a negative count gives 0 bytes instead of a huge
    // unsigned size.
    WriteUploadData(data, sliceDataSize * static_cast<size_t>(std::max(sliceCount, 0)), uploadFlags);
    EndCommand(GfxCommandTraits<kGfxCommandUploadTexture2DArray>::kMarks);
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceDataSize, int32_t size, int32_t cubeCount,
                                             int32_t format, int32_t mipCount, uint32_t uploadFlags, int32_t colorSpace)
{
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->UploadTextureCubeArray(texture, data, faceDataSize, size, cubeCount, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    TouchResources();
    BeginCommand<kGfxCommandUploadTextureCubeArray>(
        GfxCmdUploadCubeArray{texture, 0, faceDataSize, size, cubeCount, format, mipCount, uploadFlags, colorSpace});
    // Each cube has 6 faces and the size given is that of one face with its data, so 2 cubes of
    // 1024-byte faces make 6 * 1024 * 2 = 12288 bytes.
    WriteUploadData(data, 6 * faceDataSize * static_cast<size_t>(std::max(cubeCount, 0)), uploadFlags);
    EndCommand(GfxCommandTraits<kGfxCommandUploadTextureCubeArray>::kMarks);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // Deletion follows the serializing flag alone, unlike the uploads: when the main thread owns
    // the device, it is performed at once.
    if (m_Serializing)
    {
        TouchResources();
        Record<kGfxCommandDeleteTexture>(texture);
    }
    else
    {
        m_RealDevice->DeleteTexture(texture);
    }
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->CopyTexture(source, destination);
        return;
    }
    TouchResources();
    // Both ids are narrowed into a plain pair of integers, source first; the reader depends on
    // that order.
    Record<kGfxCommandCopyTexture>(GfxCmdIntPair{static_cast<int32_t>(source), static_cast<int32_t>(destination)});
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved,
                                         TextureID destination, int32_t destinationElement, int32_t destinationMip,
                                         int32_t destinationReserved)
{
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->CopyTextureElement(source, sourceElement, sourceMip, sourceReserved, destination, destinationElement, destinationMip,
                                         destinationReserved);
        return;
    }
    TouchResources();
    // The record is a flat array of eight integers: four for the source, then the same four for
    // the destination. The position is the only thing that tells them apart, so a change of order
    // here has to be made in the reader too.
    Record<kGfxCommandCopyTextureElement>(
        GfxCmdCopyElement{{static_cast<int32_t>(source), sourceElement, sourceMip, sourceReserved, static_cast<int32_t>(destination),
                           destinationElement, destinationMip, destinationReserved}});
}

void GfxDeviceClient::CopyTextureRegion(TextureID source, int32_t sourceElement, int32_t sourceMip, int32_t sourceReserved, int32_t sourceX,
                                        int32_t sourceY, int32_t width, int32_t height, TextureID destination, int32_t destinationElement,
                                        int32_t destinationMip, int32_t destinationReserved, int32_t destinationX, int32_t destinationY)
{
    if (!m_Serializing && !m_Threaded)
    {
        m_RealDevice->CopyTextureRegion(source, sourceElement, sourceMip, sourceReserved, sourceX, sourceY, width, height, destination,
                                        destinationElement, destinationMip, destinationReserved, destinationX, destinationY);
        return;
    }
    TouchResources();
    // Fourteen integers in a fixed order: the source id, element, mip and reserved value, the
    // source corner, the width and height, then the destination's four values and its corner. The
    // size is given once and serves both sides.
    Record<kGfxCommandCopyTextureRegion>(GfxCmdCopyRegion{{static_cast<int32_t>(source), sourceElement, sourceMip, sourceReserved, sourceX,
                                                           sourceY, width, height, static_cast<int32_t>(destination), destinationElement,
                                                           destinationMip, destinationReserved, destinationX, destinationY}});
}

RectInt GfxDeviceClient::CreateSparseTexture(TextureID texture, int32_t dimension, int32_t width, int32_t height, int32_t format,
                                             int32_t mipCount)
{
    if (!m_Serializing)
        return m_RealDevice->CreateSparseTexture(texture, dimension, width, height, format, mipCount);
    TouchResources();
    // The tile size starts at 1 by 1, which is what the caller gets when the command writes
    // nothing into it.
    RectInt tile;
    tile.width = 1;
    tile.height = 1;
    Record<kGfxCommandCreateSparseTexture>(
        GfxCmdSparseTexture{{static_cast<int32_t>(texture), dimension, width, height, format, mipCount}, &tile});
    // The command holds the address of this local, so the marks of the command have to make
    // EndCommand wait until it has been executed. Without that wait the function would return the
    // starting value, and the render thread would later write into a stack frame that is gone.
    return tile;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data,
                                              size_t size, int32_t rowPitch)
{
    if (!m_Serializing)
    {
        m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, size, rowPitch);
        return;
    }
    TouchResources();
    // The recorded size doubles as the sign of a payload. Null data with size 256 is recorded as
    // size 0 with nothing after it, so the reader does not look for bytes that were not written.
    const bool hasData = data != nullptr && size != 0;
    BeginCommand<kGfxCommandUploadSparseTextureTile>(
        GfxCmdSparseTile{texture, tileX, tileY, mip, hasData ? static_cast<int32_t>(size) : 0, rowPitch});
    if (hasData)
        WriteBufferData(data, size, false);
    EndCommand(GfxCommandTraits<kGfxCommandUploadSparseTextureTile>::kMarks);
}

// ---- Names ----

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (!m_Serializing)
    {
        m_RealDevice->SetTextureName(texture, name);
        return;
    }
    TouchResources();
    // The length counts the terminator: a name of four letters gives 5, and null and an empty name
    // both give 1. It is recorded ahead of the text, so it has to agree with what WriteName puts
    // in the stream.
    const int32_t length = static_cast<int32_t>((name != nullptr ? std::strlen(name) : 0) + 1);
    BeginCommand<kGfxCommandSetTextureName>(GfxCmdTextureName{texture, length});
    WriteName(name);
    EndCommand(GfxCommandTraits<kGfxCommandSetTextureName>::kMarks);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (!m_Serializing)
    {
        // The real device knows nothing of the client's surface records, so the direct path
        // translates the surface. The recorded path passes the client's record as it is and leaves
        // the translation to the replay.
        m_RealDevice->SetRenderSurfaceName(RealSurface(surface), name);
        return;
    }
    TouchResources();
    const int32_t length = static_cast<int32_t>((name != nullptr ? std::strlen(name) : 0) + 1);
    BeginCommand<kGfxCommandSetRenderSurfaceName>(GfxCmdObjectName{surface, length, 0});
    WriteName(name);
    EndCommand(GfxCommandTraits<kGfxCommandSetRenderSurfaceName>::kMarks);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (!m_Serializing)
    {
        // Buffers are wrapped like surfaces, hence the translation in the direct case only.
        m_RealDevice->SetBufferName(RealBuffer(buffer), name);
        return;
    }
    TouchResources();
    const int32_t length = static_cast<int32_t>((name != nullptr ? std::strlen(name) : 0) + 1);
    BeginCommand<kGfxCommandSetBufferName>(GfxCmdObjectName{buffer, length, 0});
    WriteName(name);
    EndCommand(GfxCommandTraits<kGfxCommandSetBufferName>::kMarks);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (!m_Serializing)
    {
        // Programs reach this function without a client wrapper, so the same pointer serves both
        // paths.
        m_RealDevice->SetGpuProgramName(program, name);
        return;
    }
    TouchResources();
    const int32_t length = static_cast<int32_t>((name != nullptr ? std::strlen(name) : 0) + 1);
    BeginCommand<kGfxCommandSetGpuProgramName>(GfxCmdObjectName{program, length, 0});
    WriteName(name);
    EndCommand(GfxCommandTraits<kGfxCommandSetGpuProgramName>::kMarks);
}

// ---- Immediate mode ----

void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    // The immediate calls each record a small command of their own and keep no copy in the client.
    // Their meaning lies in their order: a colour or normal applies to the vertices after it, so
    // the stream has to keep the order of the calls.
    if (m_Serializing)
        Record<kGfxCommandImmediateVertex>(GfxCmdVector3{x, y, z});
    else
        m_RealDevice->ImmediateVertex(x, y, z);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (m_Serializing)
        Record<kGfxCommandImmediateNormal>(GfxCmdVector3{x, y, z});
    else
        m_RealDevice->ImmediateNormal(x, y, z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (m_Serializing)
        Record<kGfxCommandImmediateColor>(GfxCmdVector4{r, g, b, a});
    else
        m_RealDevice->ImmediateColor(r, g, b, a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (m_Serializing)
        Record<kGfxCommandImmediateTexCoordAll>(GfxCmdVector3{x, y, z});
    else
        m_RealDevice->ImmediateTexCoordAll(x, y, z);
}

void GfxDeviceClient::ImmediateTexCoord(int32_t unit, float x, float y, float z)
{
    // The unit comes first in the record, which is what sets it apart from the command that sets
    // all units.
    if (m_Serializing)
        Record<kGfxCommandImmediateTexCoord>(GfxCmdTexCoord{unit, x, y, z});
    else
        m_RealDevice->ImmediateTexCoord(unit, x, y, z);
}

void GfxDeviceClient::ImmediateBegin(int32_t topology, const void* channels)
{
    if (!m_Serializing)
    {
        m_RealDevice->ImmediateBegin(topology, channels);
        return;
    }
    // The second value tells the reader whether one more 32-bit word follows. With null channels
    // it is 0 and the command ends there.
    BeginCommand<kGfxCommandImmediateBegin>(GfxCmdImmediateBegin{topology, channels != nullptr ? 1 : 0});
    // Only the description's first word is read.
    if (channels != nullptr)
        WriteGfxUnit<uint32_t>(*m_CurrentStream, *static_cast<const uint32_t*>(channels));
    EndCommand(GfxCommandTraits<kGfxCommandImmediateBegin>::kMarks);
}

void GfxDeviceClient::ImmediateEnd()
{
    if (m_Serializing)
        Record<kGfxCommandImmediateEnd>();
    else
        m_RealDevice->ImmediateEnd();
}

// ---- Read-back ----

bool GfxDeviceClient::CaptureScreenshot(int32_t x, int32_t y, int32_t width, int32_t height, uint8_t* rgba32)
{
    if (!m_Serializing)
        return m_RealDevice->CaptureScreenshot(x, y, width, height, rgba32);
    // Starting at 0 makes the answer false unless the command reports success. The address of this
    // local and that of the caller's pixel buffer both go into the command, so it must have been
    // executed before the function returns; the wait belongs to the command's marks.
    uint8_t result = 0;
    Record<kGfxCommandCaptureScreenshot>(GfxCmdScreenshot{x, y, width, height, rgba32, &result});
    return result != 0;
}

bool GfxDeviceClient::ReadbackImage(ImageReference& image, int32_t left, int32_t bottom, int32_t width, int32_t height, int32_t destX,
                                    int32_t destY)
{
    if (!m_Serializing)
        return m_RealDevice->ReadbackImage(image, left, bottom, width, height, destX, destY);
    uint8_t result = 0;
    // The image goes by address and is filled by whoever executes the command, so the caller must
    // not touch it from another thread during the call.
    Record<kGfxCommandReadbackImage>(GfxCmdReadback{&image, left, bottom, width, height, destX, destY, &result});
    return result != 0;
}

// ---- Compute and procedural draws ----

void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    if (!m_Serializing)
    {
        m_RealDevice->SetComputeBufferData(buffer, data, size);
        return;
    }
    TouchResources();
    // The size precedes the data so that the reader knows how much to take from the stream.
    BeginCommand<kGfxCommandSetComputeBufferData>(buffer, static_cast<uint64_t>(size));
    // The bytes pass through the stream itself and never as an address, so the caller's memory is
    // free again after the call.
    m_CurrentStream->WriteStreamingData(data, static_cast<uint32_t>(size), 4, 4096);
    EndCommand(GfxCommandTraits<kGfxCommandSetComputeBufferData>::kMarks);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    // The destination is written when the command is executed, so the memory must stay valid until
    // then.
    if (m_Serializing)
        Record<kGfxCommandGetComputeBufferData>(buffer, static_cast<uint64_t>(size), destination);
    else
        m_RealDevice->GetComputeBufferData(buffer, destination, size);
}

void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    if (m_Serializing)
        Record<kGfxCommandSetComputeBufferCounterValue>(buffer, value);
    else
        m_RealDevice->SetComputeBufferCounterValue(buffer, value);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset)
{
    if (m_Serializing)
        Record<kGfxCommandCopyComputeBufferCount>(source, destination, destinationOffset);
    else
        m_RealDevice->CopyComputeBufferCount(source, destination, destinationOffset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // One flag covers textures and buffers at every index. It is set whatever id is passed, even
    // 0, and no index is remembered, so it goes back to false through ClearRandomWriteTargets and
    // not by unbinding a single target.
    m_RandomWriteActive = true;
    if (m_Serializing)
        Record<kGfxCommandSetRandomWriteTargetTexture>(index, texture);
    else
        m_RealDevice->SetRandomWriteTargetTexture(index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    m_RandomWriteActive = true;
    if (m_Serializing)
        Record<kGfxCommandSetRandomWriteTargetBuffer>(index, buffer);
    else
        m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    // All targets are dropped together, which is why a single flag is enough for the client.
    m_RandomWriteActive = false;
    if (m_Serializing)
        Record<kGfxCommandClearRandomWriteTargets>();
    else
        m_RealDevice->ClearRandomWriteTargets();
}

ComputeProgram* GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    // A handle is made in both modes, so callers hold the same kind of pointer whether or not the
    // device runs threaded, and the caller has it at once, before any real program exists.
    auto* handle = static_cast<ClientComputeProgram*>(KORVA_MALLOC_ALIGNED(MemLabel::GfxThread, sizeof(ClientComputeProgram), 16));
    // The allocation is raw memory and no constructor runs, so the member has to be set by hand.
    // When serializing it stays null on this side until the replayed command fills it in.
    handle->real = nullptr;
    if (m_Serializing)
    {
        // Playing the creation a second time would make another program for the same handle, so a
        // recording that contains it must not become a list.
        TouchResources();
        BeginCommand<kGfxCommandCreateComputeProgram>(handle, static_cast<uint64_t>(size));
        m_CurrentStream->WriteStreamingData(code, static_cast<uint32_t>(size), 4, 4096);
        EndCommand(GfxCommandTraits<kGfxCommandCreateComputeProgram>::kMarks);
    }
    else
    {
        handle->real = m_RealDevice->CreateComputeProgram(code, size);
    }
    // The cast hides the handle behind the public type; AsComputeHandle reverses it in the other
    // compute calls.
    return reinterpret_cast<ComputeProgram*>(handle);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    // Destroying null does nothing, so a pointer cleared by an earlier call may be passed again.
    if (program == nullptr)
        return;
    ClientComputeProgram* handle = AsComputeHandle(program);
    if (m_Serializing)
    {
        // The render thread destroys the program and frees the handle.
        Record<kGfxCommandDestroyComputeProgram>(handle);
    }
    else
    {
        // The real program is read out of the handle, so it has to be destroyed before the handle
        // is freed. The label matches the one used for the allocation.
        m_RealDevice->DestroyComputeProgram(handle->real);
        KORVA_FREE(MemLabel::GfxThread, handle);
    }
    // The handle is gone, or belongs to the render thread from here on, so the caller's pointer is
    // cleared to keep it from being used again. Other copies of the pointer are not reached by
    // this.
    program = nullptr;
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgram* program, const void* constantBuffers, const void* resources,
                                                     const void* samplers, bool flag)
{
    if (program == nullptr)
        return;
    ClientComputeProgram* handle = AsComputeHandle(program);
    if (!m_Serializing)
    {
        m_RealDevice->ResolveComputeProgramResources(handle->real, constantBuffers, resources, samplers, flag);
        return;
    }
    // The three tables are recorded as addresses and their contents are not copied here, so they
    // must stay valid until the command has been executed.
    GfxCmdResolveCompute record = {handle, constantBuffers, resources, samplers, static_cast<uint8_t>(flag ? 1 : 0), {}};
    Record<kGfxCommandResolveComputeProgramResources>(record);
}

// Gives null for an id that is not registered. Client ids start at 1, so 0, which marks a buffer
// that was not made, is not found either.
ClientComputeConstantBuffer* GfxDeviceClient::FindComputeConstantBuffer(ComputeBufferID id) const
{
    const auto found = m_ComputeConstantBuffers.find(id);
    return found != m_ComputeConstantBuffers.end() ? found->second : nullptr;
}

void GfxDeviceClient::CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ComputeBufferID* outIDs)
{
    // The ids of the buffers left out are 0, as for a device without compute.
    for (uint32_t i = kClientComputeBufferLimit; i < count; ++i)
        outIDs[i] = 0;
    // The clamp has to follow the loop above, which needs the full count: for 18 buffers it zeroes
    // entries 16 and 17, and the rest of the function then makes the first 16.
    count = ClampComputeBufferCount(count);
    ClientComputeConstantBuffer* handles[kClientComputeBufferLimit] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        auto* handle =
            static_cast<ClientComputeConstantBuffer*>(KORVA_MALLOC_ALIGNED(MemLabel::GfxThread, sizeof(ClientComputeConstantBuffer), 16));
        // A real id of 0 means not made yet. As with the compute programs the memory is raw, so
        // each member is set here.
        handle->real = 0;
        // The size is kept in the handle because the recorded command carries the handles alone;
        // the caller's size array does not go into the stream.
        handle->size = sizes[i];
        handles[i] = handle;
        // The client's own names, so that the process-wide ids stay as they
        // would be without it.
        outIDs[i] = m_NextComputeConstantBuffer++;
        // Registered before the real buffer exists, so an update or destruction issued straight
        // after can find the handle while the creation is still queued. The stream's order then
        // makes sure the creation is replayed first.
        m_ComputeConstantBuffers[outIDs[i]] = handle;
    }
    if (m_Serializing)
    {
        // The count is followed by exactly that many handle pointers.
        BeginCommand<kGfxCommandCreateComputeConstantBuffers>(static_cast<int32_t>(count));
        for (uint32_t i = 0; i < count; ++i)
            WriteGfxUnit<ClientComputeConstantBuffer*>(*m_CurrentStream, handles[i]);
        EndCommand(GfxCommandTraits<kGfxCommandCreateComputeConstantBuffers>::kMarks);
        return;
    }
    ComputeBufferID real[kClientComputeBufferLimit] = {};
    // The real ids land in a local array and then in the handles. The caller keeps the client's
    // ids, so the same id works in both modes.
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, real);
    for (uint32_t i = 0; i < count; ++i)
        handles[i]->real = real[i];
}

void GfxDeviceClient::DestroyComputeConstantBuffers(uint32_t count, const ComputeBufferID* ids)
{
    count = ClampComputeBufferCount(count);
    ClientComputeConstantBuffer* handles[kClientComputeBufferLimit] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        // The lookup has to come before the erase, which removes the entry it needs. An id given
        // twice in one call, such as 5 and 5, finds its handle the first time and null the second,
        // so the handle is not released twice.
        handles[i] = FindComputeConstantBuffer(ids[i]);
        // The map is changed on this thread in both modes; the render thread gets the handles and
        // does not need the map.
        m_ComputeConstantBuffers.erase(ids[i]);
    }
    if (m_Serializing)
    {
        // The render thread frees the handles.
        BeginCommand<kGfxCommandDestroyComputeConstantBuffers>(static_cast<int32_t>(count));
        // Null entries for unknown ids are written too, so that the number of pointers still
        // matches the recorded count.
        for (uint32_t i = 0; i < count; ++i)
            WriteGfxUnit<ClientComputeConstantBuffer*>(*m_CurrentStream, handles[i]);
        EndCommand(GfxCommandTraits<kGfxCommandDestroyComputeConstantBuffers>::kMarks);
        return;
    }
    ComputeBufferID real[kClientComputeBufferLimit] = {};
    for (uint32_t i = 0; i < count; ++i)
    {
        // The real id is saved before the handle goes, since the device call after the loop needs
        // it. An unknown buffer is passed on as 0.
        real[i] = handles[i] != nullptr ? handles[i]->real : 0;
        KORVA_FREE(MemLabel::GfxThread, handles[i]);
    }
    m_RealDevice->DestroyComputeConstantBuffers(count, real);
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    // The caller chooses the id of an ordinary compute buffer, and it means the same to the client
    // and the real device. There is no handle or map entry here, in contrast to the compute
    // constant buffers.
    if (m_Serializing)
        Record<kGfxCommandCreateComputeBuffer>(buffer, static_cast<uint64_t>(count), static_cast<uint64_t>(stride), flags);
    else
        m_RealDevice->CreateComputeBuffer(buffer, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    // An id of 0 names no buffer and is dropped before it can become a command.
    if (buffer == 0)
        return;
    if (m_Serializing)
        Record<kGfxCommandDestroyComputeBuffer>(buffer);
    else
        m_RealDevice->DestroyComputeBuffer(buffer);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(uint32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask, size_t size,
                                                   const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                   const int32_t* bindPoints)
{
    count = ClampComputeBufferCount(count);
    if (!m_Serializing)
    {
        // The direct path has to translate each client id into the real one, because the real
        // device never saw the client's ids. An unknown id becomes 0 and keeps its place, so
        // sizes, offsets, bind points and the bits of the dirty mask still line up by index.
        ComputeBufferID real[kClientComputeBufferLimit] = {};
        for (uint32_t i = 0; i < count; ++i)
        {
            const ClientComputeConstantBuffer* handle = FindComputeConstantBuffer(buffers[i]);
            real[i] = handle != nullptr ? handle->real : 0;
        }
        m_RealDevice->UpdateComputeConstantBuffers(count, real, dirtyMask, size, data, sizes, offsets, bindPoints);
        return;
    }
    // The layout is the count and the mask, four units for each buffer, the data size and then the
    // data. For two buffers that makes eight units between the mask and the size.
    BeginCommand<kGfxCommandUpdateComputeConstantBuffers>(static_cast<int32_t>(count), dirtyMask);
    for (uint32_t i = 0; i < count; ++i)
    {
        // The handle is recorded and not its real id, which may still be 0 at this point when the
        // creation is waiting in the stream. The replay reads it after the creation has run.
        WriteGfxUnit<ClientComputeConstantBuffer*>(*m_CurrentStream, FindComputeConstantBuffer(buffers[i]));
        WriteGfxUnit<uint32_t>(*m_CurrentStream, sizes[i]);
        WriteGfxUnit<uint32_t>(*m_CurrentStream, offsets[i]);
        WriteGfxUnit<int32_t>(*m_CurrentStream, bindPoints[i]);
    }
    // All buffers share one block of data with a single size; the offsets recorded above say where
    // each one's part begins.
    WriteGfxUnit<uint64_t>(*m_CurrentStream, size);
    m_CurrentStream->WriteStreamingData(data, static_cast<uint32_t>(size), 4, 4096);
    EndCommand(GfxCommandTraits<kGfxCommandUpdateComputeConstantBuffers>::kMarks);
}

void GfxDeviceClient::UpdateComputeResources(const void* textures, const void* samplers, const void* buffers, const void* randomWrites)
{
    // Four addresses are recorded and nothing behind them is copied here, so the tables have to
    // outlive the execution of the command.
    if (m_Serializing)
        Record<kGfxCommandUpdateComputeResources>(GfxCmdComputeResources{textures, samplers, buffers, randomWrites});
    else
        m_RealDevice->UpdateComputeResources(textures, samplers, buffers, randomWrites);
}

void GfxDeviceClient::PrepareComputeResource(ComputeProgram* program)
{
    if (program == nullptr)
        return;
    // The handle goes into the command, and its real program is read on this thread in the direct
    // case alone, where creation has set it at once.
    if (m_Serializing)
        Record<kGfxCommandPrepareComputeResource>(AsComputeHandle(program));
    else
        m_RealDevice->PrepareComputeResource(AsComputeHandle(program)->real);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgram* program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    // Without a program there is nothing to run, so the dispatch is dropped in both modes; group
    // counts are passed on unchecked.
    if (program == nullptr)
        return;
    if (m_Serializing)
        Record<kGfxCommandDispatchComputeProgram>(AsComputeHandle(program), groupsX, groupsY, groupsZ);
    else
        m_RealDevice->DispatchComputeProgram(AsComputeHandle(program)->real, groupsX, groupsY, groupsZ);
}

void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID arguments, uint32_t offset)
{
    if (program == nullptr)
        return;
    // The program needs its handle resolved, but the argument buffer is an ordinary compute buffer
    // whose id is passed through unchanged.
    if (m_Serializing)
        Record<kGfxCommandDispatchComputeProgramIndirect>(AsComputeHandle(program), arguments, offset);
    else
        m_RealDevice->DispatchComputeProgramIndirect(AsComputeHandle(program)->real, arguments, offset);
}

void GfxDeviceClient::DrawProcedural(int32_t topology, int32_t vertexCount, int32_t instanceCount)
{
    // The procedural draws here follow the serializing flag. The counts are recorded as they are,
    // without testing for zero or negative values.
    if (m_Serializing)
        Record<kGfxCommandDrawProcedural>(topology, vertexCount, instanceCount);
    else
        m_RealDevice->DrawProcedural(topology, vertexCount, instanceCount);
}

void GfxDeviceClient::DrawProceduralIndirect(int32_t topology, ComputeBufferID arguments, uint32_t offset)
{
    if (m_Serializing)
        Record<kGfxCommandDrawProceduralIndirect>(topology, arguments, offset);
    else
        m_RealDevice->DrawProceduralIndirect(topology, arguments, offset);
}

void GfxDeviceClient::DrawProceduralIndexed(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount,
                                            int32_t fifth)
{
    // The recorded form carries the client's buffer wrapper and the direct form the real buffer.
    // Swapping them would hand the real device an object it did not make.
    if (m_Serializing)
        Record<kGfxCommandDrawProceduralIndexed>(topology, AsThreadedBuffer(indexBuffer), indexCount, instanceCount, fifth);
    else
        m_RealDevice->DrawProceduralIndexed(topology, RealBuffer(indexBuffer), indexCount, instanceCount, fifth);
}

void GfxDeviceClient::DrawProceduralIndexedIndirect(int32_t topology, GfxBuffer* indexBuffer, ComputeBufferID arguments, uint32_t offset)
{
    // Two kinds of buffer meet here: the index buffer is wrapped and needs translating for the
    // direct call, while the argument buffer is an id valid on both sides.
    if (m_Serializing)
        Record<kGfxCommandDrawProceduralIndexedIndirect>(topology, AsThreadedBuffer(indexBuffer), arguments, offset);
    else
        m_RealDevice->DrawProceduralIndexedIndirect(topology, RealBuffer(indexBuffer), arguments, offset);
}
