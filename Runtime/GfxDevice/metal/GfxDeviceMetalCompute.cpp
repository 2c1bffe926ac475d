// The Metal device's compute: compute buffers with their counter words and
// the waits before the CPU touches them, kernels from MSL source with their
// thread-group size, their constants in the ring, their resources and the
// dispatches.
#include <algorithm>
#include <cstring>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Platform/Metal/MetalDevice.h"
#include "Platform/Metal/MetalStates.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/metal/ComputeBufferMetal.h"
#include "Runtime/GfxDevice/metal/ConstantBufferRing.h"
#include "Runtime/GfxDevice/metal/GfxDeviceMetal.h"
#include "Runtime/GfxDevice/metal/GpuProgramMetal.h"
#include "Runtime/GfxDevice/metal/MetalStateCaches.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// The last 12 bytes of a program's code are its thread-group size, three 32-bit words, and the
// bytes before them are the shader source. With a size of 1012, the source is the first 1000 bytes
// and the words start at byte 1000.
constexpr size_t kThreadGroupBytes = 12;
constexpr uint32_t kIndirectArgumentBytes = 12;

ComputeProgramMetal* ProgramOf(ComputeProgram* program)
{
    return reinterpret_cast<ComputeProgramMetal*>(program);
}
} // namespace

// Looks up without creating: an unknown identifier gives nullptr, which callers have to check. The
// map owns its records, so a result stays valid until DestroyComputeBuffer or
// ReleaseComputeObjectsMetal deletes it.
ComputeBufferMetal* GfxDeviceMetal::FindComputeBufferMetal(ComputeBufferID identifier)
{
    const auto found = m_ComputeBuffers.find(identifier);
    return found != m_ComputeBuffers.end() ? found->second : nullptr;
}

// Submits what has been encoded so far and goes on in a new command buffer, because Metal takes no
// more commands into a committed one. An open render pass ends first, since a command buffer
// cannot be committed while one of its encoders is open.
void GfxDeviceMetal::CommitForBufferUseMetal(bool wait)
{
    if (m_Commands.renderEncoder != nullptr)
    {
        LoadActiveTargetsOnReopen();
        EndRenderPass();
    }
    m_Commands.Commit(wait);
    m_Commands.NewCommandBuffer(m_Queue);
}

void GfxDeviceMetal::ReleaseComputeObjectsMetal()
{
    for (auto& entry : m_ComputeBuffers)
        KORVA_DELETE(entry.second, MemLabel::GfxDevice);
    m_ComputeBuffers.clear();
}

// Buffers.

void GfxDeviceMetal::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    const AutoreleasePool pool;
    // An identifier that is already in use loses its old record here; overwriting the map entry
    // alone would leak it.
    DestroyComputeBuffer(buffer);
    // The count is widened before the multiplication so that the byte size is a 64-bit product.
    // The flag test is true when either of the two bits in 6 is set: flags 2, 4 and 6 give true,
    // flags 1 gives false.
    auto* record = KORVA_NEW(ComputeBufferMetal, MemLabel::GfxDevice, *m_Device, uint64_t(count) * stride, (flags & 6u) != 0, buffer);
    m_ComputeBuffers[buffer] = record;
}

void GfxDeviceMetal::DestroyComputeBuffer(ComputeBufferID buffer)
{
    const auto found = m_ComputeBuffers.find(buffer);
    if (found == m_ComputeBuffers.end())
        return;
    found->second->Release();
    KORVA_DELETE(found->second, MemLabel::GfxDevice);
    m_ComputeBuffers.erase(found);
}

void GfxDeviceMetal::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    ComputeBufferMetal* record = FindComputeBufferMetal(buffer);
    if (record == nullptr || data == nullptr || record->storage.buffer == nullptr)
        return;
    const AutoreleasePool pool;
    record->WaitForWrites(*this);
    KORVA_ASSERT_MSG(size <= record->DataSize(), "SetComputeBufferData: more bytes than the compute buffer holds");
    // The data begins at dataOffset within the Metal buffer, not at its start. The smaller of the
    // two sizes is written, so an oversized request is cut to the buffer's data. The type is
    // spelled out because size_t and uint64_t are distinct types on Apple platforms and std::min
    // could not deduce one.
    record->storage.Write(data, record->dataOffset, std::min<uint64_t>(size, record->DataSize()));
}

void GfxDeviceMetal::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    ComputeBufferMetal* record = FindComputeBufferMetal(buffer);
    if (record == nullptr || destination == nullptr || record->storage.buffer == nullptr)
        return;
    const AutoreleasePool pool;
    record->WaitForWrites(*this);
    const auto* contents = static_cast<const uint8_t*>(record->storage.buffer->contents());
    // A request larger than the buffer's data copies what there is and leaves the rest of the
    // destination as it was.
    std::memcpy(destination, contents + record->dataOffset, static_cast<size_t>(std::min<uint64_t>(record->DataSize(), size)));
}

void GfxDeviceMetal::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    ComputeBufferMetal* record = FindComputeBufferMetal(buffer);
    if (record == nullptr)
        return;
    const AutoreleasePool pool;
    record->SetCounter(*this, value);
}

void GfxDeviceMetal::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset)
{
    ComputeBufferMetal* from = FindComputeBufferMetal(source);
    ComputeBufferMetal* to = FindComputeBufferMetal(destination);
    if (from == nullptr || to == nullptr)
        return;
    // Metal allows one open encoder in a command buffer, so the render pass is closed before the
    // counter is copied.
    EndRenderPass();
    CopyMetalBufferCounter(*this, *from, *to, destinationOffset);
}

// Programs.

ComputeProgram* GfxDeviceMetal::CreateComputeProgram(const uint8_t* code, size_t size)
{
    // Every failure returns nullptr. Code shorter than the thread-group words takes the same path
    // as source that does not compile, which also keeps the subtraction of the 12 bytes from
    // wrapping below zero.
    const GraphicsCaps* caps = GetGraphicsCaps();
    if (caps == nullptr || !caps->hasComputeShaders)
        return nullptr;
    const AutoreleasePool pool;
    MTLLibrary* library = code != nullptr && size >= kThreadGroupBytes
                              ? CompileMetalLibrary(*m_Device, m_Classes, reinterpret_cast<const char*>(code), size - kThreadGroupBytes)
                              : nullptr;
    if (library == nullptr)
    {
        PrintConsole("Metal: Failed to create compute library\n");
        return nullptr;
    }
    MTLFunction* function = library->newFunctionWithName("computeMain");
    if (function == nullptr)
    {
        PrintConsole("Metal: Failed to get shader entry point\n");
        return nullptr;
    }
    MTLComputePipelineState* pipeline = m_Caches->GetComputePipelineState(function);
    // A function obtained from newFunctionWithName is owned by the caller; it is not needed once
    // the pipeline has been requested.
    function->release();
    if (pipeline == nullptr)
        return nullptr;
    auto* program = KORVA_NEW(ComputeProgramMetal, MemLabel::GfxDevice);
    // The program holds its own reference to the pipeline next to the one the cache may have;
    // DestroyComputeProgram gives it back.
    program->pipeline = MTLRetain(pipeline);
    std::memcpy(program->threadGroupSize, code + size - kThreadGroupBytes, kThreadGroupBytes);
    // The first factor is widened so that the product is not cut to 32 bits: 65536 * 65536 * 1
    // would come out as 0 there and pass the limit test below.
    const uint64_t threads = uint64_t(program->threadGroupSize[0]) * program->threadGroupSize[1] * program->threadGroupSize[2];
    if (threads > pipeline->maxTotalThreadsPerThreadgroup)
    {
        PrintConsole("Metal: Compute shader has %d threads in a threadgroup which is more than the supported max of %d in this device\n",
                     static_cast<int32_t>(std::min<uint64_t>(threads, INT32_MAX)),
                     static_cast<int32_t>(pipeline->maxTotalThreadsPerThreadgroup));
        // DestroyComputeProgram undoes everything done so far: the cache entry, the retained
        // pipeline and the record. It takes a reference to the handle and clears it, hence the
        // local variable.
        auto* handle = reinterpret_cast<ComputeProgram*>(program);
        DestroyComputeProgram(handle);
        return nullptr;
    }
    return reinterpret_cast<ComputeProgram*>(program);
}

void GfxDeviceMetal::DestroyComputeProgram(ComputeProgram*& handle)
{
    ComputeProgramMetal* program = ProgramOf(handle);
    if (program == nullptr)
        return;
    // The cache is told while the program's reference still keeps the pipeline alive. Both
    // remembered pointers are cleared as well: a later pipeline could be given the same address,
    // and SetComputePipelineIfChanged would then take it for the one already set.
    m_Caches->ForgetComputePipeline(program->pipeline);
    if (m_CurrentComputeProgram == program)
        m_CurrentComputeProgram = nullptr;
    if (m_LastComputePipeline == program->pipeline)
        m_LastComputePipeline = nullptr;
    MTLRelease(program->pipeline);
    KORVA_DELETE(program, MemLabel::GfxDevice);
    handle = nullptr;
}

void GfxDeviceMetal::CreateComputeConstantBuffers(uint32_t count, const uint32_t*, ComputeBufferID* outIDs)
{
    // Compute constants live in the constant ring: no buffers of their own.
    for (uint32_t i = 0; outIDs != nullptr && i < count; ++i)
        outIDs[i] = 0;
}

// Nothing to free, since CreateComputeConstantBuffers hands out zeros.
void GfxDeviceMetal::DestroyComputeConstantBuffers(uint32_t, const ComputeBufferID*)
{
}

// Works in two passes over the same list: the first reserves a block for each accepted bind point,
// the second copies the bytes and binds. Negative bind points are skipped silently, too large ones
// with a message. Belongs between PrepareComputeResource and the dispatch, as the bindings go to
// the open encoder.
void GfxDeviceMetal::UpdateComputeConstantBuffers(uint32_t count, const ComputeBufferID*, uint32_t, size_t, const uint8_t* data,
                                                  const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints)
{
    if (data == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr)
        return;
    // A buffer binds at its own bind point, whatever its place in the list.
    // The whole block is laid out before any bytes go in, so that moving to
    // the next ring buffer cannot drop them.
    bool any = false;
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t bind = bindPoints[i];
        if (bind < 0)
            continue;
        if (bind >= ConstantBufferRing::kBindIndices)
        {
            PrintConsole("Metal: constant buffer bind index %d is out of range\n", bind);
            continue;
        }
        // The layout starts at the first accepted buffer, so a list without one leaves the ring
        // untouched.
        if (!any)
        {
            m_Ring->EndFrame();
            m_Ring->BeginLayout();
            any = true;
        }
        m_Ring->AddConstantBuffer(0, static_cast<int32_t>(sizes[i]), bind);
    }
    if (!any)
        return;
    m_Ring->EndLayout();
    for (uint32_t i = 0; i < count; ++i)
    {
        const int32_t bind = bindPoints[i];
        // Has to reject exactly what the first pass rejected, because those entries have no block
        // to copy into.
        if (bind < 0 || bind >= ConstantBufferRing::kBindIndices)
            continue;
        std::memcpy(m_Ring->BlockAddress(0, bind), data + offsets[i], sizes[i]);
        m_Ring->BindConstantBuffer(m_Commands, 0, bind);
    }
    m_Ring->EndFrame();
}

// Does nothing without a program or an open encoder. Comparing with the last pipeline saves
// setting the same one twice in one encoder.
void GfxDeviceMetal::SetComputePipelineIfChanged()
{
    if (m_CurrentComputeProgram == nullptr || m_Commands.computeEncoder == nullptr ||
        m_CurrentComputeProgram->pipeline == m_LastComputePipeline)
        return;
    m_LastComputePipeline = m_CurrentComputeProgram->pipeline;
    m_Commands.computeEncoder->setComputePipelineState(m_LastComputePipeline);
}

void GfxDeviceMetal::UpdateComputeResources(const void* textures, const void*, const void* buffers, const void* randomWrites)
{
    SetComputePipelineIfChanged();
    if (const auto* list = static_cast<const ComputeTextureListMetal*>(textures); list != nullptr)
    {
        for (uint32_t i = 0; i < list->count; ++i)
        {
            if (list->textures[i] == 0)
                continue;
            // The low 16 bits are the index, so a bind point of 0x00010003 binds at 3. Stage 0 is
            // the compute stage here; the draw code starts its stage loops at 1.
            const int32_t index = static_cast<int32_t>(list->bindPoints[i] & 0xFFFFu);
            const GfxTextureBinding binding = {index, index, list->textures[i]};
            SetTextures(static_cast<ShaderStage>(0), 1, &binding);
        }
    }
    if (const auto* list = static_cast<const ComputeBufferListMetal*>(buffers); list != nullptr)
    {
        for (uint32_t i = 0; i < list->count; ++i)
            BindComputeBufferMetal(*this, list->buffers[i], list->bindPoints[i], false);
    }
    if (const auto* list = static_cast<const ComputeRandomWriteListMetal*>(randomWrites); list != nullptr)
    {
        for (uint32_t i = 0; i < list->count; ++i)
        {
            const uint32_t bind = list->bindPoints[i];
            // The flag bit chooses between two parallel arrays: with it, entry i is a texture
            // whose index is the remaining bits; without it, entry i is a buffer bound with the
            // random-write argument set to true.
            if ((bind & kComputeBindTexture) != 0)
            {
                const int32_t index = static_cast<int32_t>(bind & ~kComputeBindTexture);
                const GfxTextureBinding binding = {index, index, list->textures[i]};
                SetTextures(static_cast<ShaderStage>(0), 1, &binding);
            }
            else
                BindComputeBufferMetal(*this, list->buffers[i], bind, true);
        }
    }
}

// Opens the encoder that constants, resources and the dispatch go into, so it comes first in the
// sequence. The render pass and an earlier compute encoder end before that, because encoders of
// one command buffer cannot overlap.
void GfxDeviceMetal::PrepareComputeResource(ComputeProgram* handle)
{
    ComputeProgramMetal* program = ProgramOf(handle);
    if (program == nullptr || m_Commands.commandBuffer == nullptr)
        return;
    const AutoreleasePool pool;
    EndRenderPass();
    m_Commands.EndComputeEncoder();
    // The command buffer returns an autoreleased encoder; without the retain it could vanish when
    // the local pool drains at the end of this method.
    m_Commands.computeEncoder = MTLRetain(m_Commands.commandBuffer->computeCommandEncoder());
    InvalidateState();
    m_CurrentComputeProgram = program;
    // A new encoder has no pipeline set. Forgetting the last one makes the next check set it again
    // even for the same program.
    m_LastComputePipeline = nullptr;
}

// The group counts multiply the program's own group size: 4 x 4 x 1 groups of 8 x 8 x 1 threads
// run 32 x 32 x 1 threads. The pipeline is checked again here for a dispatch that had no
// UpdateComputeResources before it.
void GfxDeviceMetal::DispatchComputeGroupsMetal(const ComputeProgramMetal& program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    if (m_Commands.computeEncoder == nullptr)
        return;
    SetComputePipelineIfChanged();
    m_Commands.computeEncoder->dispatchThreadgroups_threadsPerThreadgroup(
        MTLSize{groupsX, groupsY, groupsZ}, MTLSize{program.threadGroupSize[0], program.threadGroupSize[1], program.threadGroupSize[2]});
}

void GfxDeviceMetal::DispatchComputeProgram(ComputeProgram* handle, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    const ComputeProgramMetal* program = ProgramOf(handle);
    if (program == nullptr)
        return;
    DispatchComputeGroupsMetal(*program, groupsX, groupsY, groupsZ);
    // The encoder closes with its dispatch, so the next one needs PrepareComputeResource again.
    m_Commands.EndComputeEncoder();
}

void GfxDeviceMetal::DispatchComputeProgramIndirect(ComputeProgram* handle, ComputeBufferID arguments, uint32_t offset)
{
    const ComputeProgramMetal* program = ProgramOf(handle);
    if (program == nullptr)
        return;
    // Read on the CPU while encoding, without waiting for the GPU; never
    // outside the buffer's data.
    if (const ComputeBufferMetal* record = FindComputeBufferMetal(arguments); record != nullptr && record->storage.buffer != nullptr)
    {
        // The sum is made in 64 bits; in 32 bits an offset of 0xFFFFFFF8 plus 12 would wrap to 4
        // and pass. With 12 bytes of data, offset 0 is accepted and offset 4 is not.
        if (uint64_t(offset) + kIndirectArgumentBytes > record->DataSize())
            PrintConsole("Metal: indirect arguments at %u lie outside compute buffer %d\n", offset, static_cast<int32_t>(arguments));
        else
        {
            uint32_t groups[3];
            std::memcpy(groups, static_cast<const uint8_t*>(record->storage.buffer->contents()) + record->dataOffset + offset,
                        sizeof(groups));
            DispatchComputeGroupsMetal(*program, groups[0], groups[1], groups[2]);
        }
    }
    // Reached with missing or rejected arguments too, so the encoder is closed even when nothing
    // was dispatched.
    m_Commands.EndComputeEncoder();
}
