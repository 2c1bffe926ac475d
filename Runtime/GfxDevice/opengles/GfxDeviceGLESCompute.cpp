// Compute programs, compute buffers, random-write targets and the memory
// barriers between shader writes and later reads.

#include <climits>
#include <cstring>
#include <string>

#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
// Compute work is tracked on one logical clock: buffers and textures carry the time of their last
// write, each barrier kind carries the time it was last issued, and comparing the two decides
// whether a barrier is due. Binding calls queue barriers and stamp upcoming writes, then the flush
// just before a draw or dispatch issues the queued bits and advances the clock, so resources must
// be bound before that flush. CPU uploads, readbacks and copies issue their barriers at once.
// Append and counter values live in slots of one shared buffer while bound and in a buffer's own
// small counter buffer otherwise. Storage comes from the buffer pool and goes back to it on
// destruction or replacement.
constexpr uint32_t kCounterBytes = 4;
// Room for 256 counters of 4 bytes each.
constexpr uint32_t kSharedCounterBytes = 1024;
// Passed as the binding, this makes BindComputeBuffer skip the storage bind but still do the
// barrier and counter work.
constexpr uint32_t kNoBinding = UINT32_MAX;
} // namespace

// The create functions test this first, so without compute support the buffer maps stay empty and
// the lookups in the other methods simply find nothing.
bool GfxDeviceGLES::HasCompute() const
{
    const GraphicsCaps* caps = m_Api.GetCaps();
    return caps != nullptr && caps->hasComputeShaders;
}

// ---- Barriers ----

void GfxDeviceGLES::IssueBarrierIfNeeded(int32_t kind, uint64_t writeTime)
{
    // A barrier issued at or after the write already covers it. For example, a dispatch bound at
    // counter 5 stamps its write 6 and its flush moves the counter to 6; the first readback issues
    // a barrier with time 6, and a second readback sees 6 >= 6 and returns.
    if (m_Barriers.times[kind] >= writeTime)
        return;
    m_Api.glMemoryBarrier(kBarrierBits[kind]);
    // The stamp takes the old counter value and the counter then moves on, so a write stamped
    // later compares as newer than this barrier.
    m_Barriers.times[kind] = m_Barriers.counter++;
    // The bit is dropped from the queue because the next flush would otherwise issue the same
    // barrier again.
    m_Barriers.pending &= ~kBarrierBits[kind];
}

// Must run once before each draw or dispatch, after the resources are bound, because the write
// stamps made while binding count on this one advance of the counter.
void GfxDeviceGLES::FlushPendingBarriers()
{
    if (m_Barriers.pending != 0)
    {
        // Kinds outside the allowed set are not lost: they stay pending until a flush that allows
        // them or an immediate barrier of that kind.
        const uint32_t issued = m_Barriers.pending & m_Barriers.allowed;
        if (issued != 0)
        {
            m_Api.glMemoryBarrier(issued);
            for (int32_t kind = 0; kind < kBarrierKindCount; ++kind)
            {
                // Only kinds really issued get a new time. Stamping a held-back kind would make
                // later checks believe its writes were already visible.
                if ((issued & kBarrierBits[kind]) != 0)
                    m_Barriers.times[kind] = m_Barriers.counter;
            }
            m_Barriers.pending &= ~issued;
        }
    }
    // N advances also without pending bits: a write bound for this draw or
    // dispatch (W = N + 1) is then newer than any barrier before it and not
    // newer than the first barrier after it.
    ++m_Barriers.counter;
    m_Barriers.written = false;
    // The draw set is the default, so a dispatch has to choose its own set before every flush.
    m_Barriers.allowed = kBarrierDrawSet;
}

void GfxDeviceGLES::BindRandomWriteTexture(TextureID texture, int32_t unit)
{
    if (texture == 0)
        return;
    auto found = m_Textures.find(texture);
    if (found == m_Textures.end())
        return;
    TextureRecordGLES& record = found->second;
    // The check needs the time of the previous write, so it has to come before the new stamp on
    // the next line.
    AddPendingBarrierIfNeeded(kBarrierImageAccess, record.writeTime);
    // One ahead of the counter because the write happens after the coming flush, which may stamp
    // its own barriers with the current value.
    record.writeTime = m_Barriers.counter + 1;
    m_Barriers.written = true;
    // Binds mip level 0 with all its layers, so array, cube and 3D textures can be written at any
    // layer.
    m_Api.glBindImageTexture(static_cast<GLuint>(unit), record.name, 0, GL_TRUE, 0, GL_READ_WRITE, record.internalFormat);
}

// Binds the storage, queues barriers against the last write, and then moves the buffer's counter
// into the shared slot the shader expects. It changes the clock only where a counter has to be
// copied at once; the rest waits for the flush.
void GfxDeviceGLES::BindComputeBuffer(ComputeBufferID buffer, uint32_t binding, int32_t counterBinding, int32_t counterOffset,
                                      bool markRead, bool markWritten)
{
    auto found = m_ComputeBuffers.find(buffer);
    if (found == m_ComputeBuffers.end())
        return;
    ComputeBufferGLES& record = found->second;
    if (binding != kNoBinding)
        m_Api.BindStorageBuffer(static_cast<int>(binding), record.data->GetName());
    if (markRead)
        record.data->MarkUsedByDraw();
    // As with textures, the old write time is tested before markWritten replaces it.
    AddPendingBarrierIfNeeded(kBarrierStorage, record.writeTime);
    // Buffers with the lowest flag bit also queue the command barrier, which can remain pending
    // through flushes whose allowed set leaves it out.
    if ((record.flags & 1) != 0)
        AddPendingBarrierIfNeeded(kBarrierCommand, record.writeTime);
    if (markWritten)
    {
        record.writeTime = m_Barriers.counter + 1;
        m_Barriers.written = true;
        record.data->MarkWritten();
    }
    // Everything below concerns the counter, so buffers without one, or shaders that do not use
    // it, are finished here.
    if (counterBinding < 0 || counterOffset < 0 || record.counter == nullptr)
        return;
    // The shader fixes the byte offset of its counter, and that offset selects the slot: offset 8
    // gives slot 2. Several counters at one binding point must therefore sit in the same GL
    // buffer, which is why the shared buffer exists.
    const int32_t slot = counterOffset / static_cast<int32_t>(kCounterBytes);
    if (slot >= kCounterSlots)
        return;
    // Set only after the null check on the counter above, so CopyComputeBufferCount can take a
    // non-negative binding as proof that a counter buffer exists.
    record.counterBinding = counterBinding;
    record.counterOffset = counterOffset;
    // Acquired on the first counter bind and kept until ReleaseComputeObjects.
    if (m_SharedCounters == nullptr)
        m_SharedCounters = GetBufferPoolGLES().AcquireBuffer(kSharedCounterBytes, kDataBufferUsageCounters, true);
    const uint32_t sharedName = m_SharedCounters->GetName();
    const ComputeBufferID owner = m_CounterSlots[slot];
    if (owner != 0 && owner != buffer)
    {
        // The slot's previous tenant keeps its count in its own buffer.
        auto other = m_ComputeBuffers.find(owner);
        if (other != m_ComputeBuffers.end())
        {
            // Issued now instead of queued, because the copy that follows runs immediately and not
            // at the next flush.
            IssueBarrierIfNeeded(kBarrierAtomicCounter, other->second.counterTime);
            m_Api.CopyBufferSubData(sharedName, other->second.counter->GetName(), static_cast<size_t>(slot) * kCounterBytes, 0,
                                    kCounterBytes);
            // With -1 the evicted buffer's count is read from its own counter buffer, and its next
            // bind copies the value back into a slot.
            other->second.counterSlot = -1;
        }
        m_CounterSlots[slot] = 0;
    }
    // The count has to be brought in only if this buffer does not already hold the slot. Copying
    // from its own counter buffer on every bind would overwrite the live value with an old one.
    if (m_CounterSlots[slot] != buffer)
    {
        IssueBarrierIfNeeded(kBarrierAtomicCounter, record.counterTime);
        // A buffer that already has another slot is copied slot to slot, since its own counter
        // buffer may be out of date. Going from slot 0 to slot 2 copies bytes 0-3 to bytes 8-11;
        // the slots differ here, so the ranges never overlap, which GL requires within one buffer.
        if (record.counterSlot >= 0)
            m_Api.CopyBufferSubData(sharedName, sharedName, static_cast<size_t>(record.counterSlot) * kCounterBytes,
                                    static_cast<size_t>(slot) * kCounterBytes, kCounterBytes);
        else
            m_Api.CopyBufferSubData(record.counter->GetName(), sharedName, 0, static_cast<size_t>(slot) * kCounterBytes, kCounterBytes);
    }
    else
        AddPendingBarrierIfNeeded(kBarrierAtomicCounter, record.counterTime);
    record.counterTime = m_Barriers.counter;
    // Frees the slot the count moved away from, so one buffer does not appear as the owner of two
    // slots.
    if (record.counterSlot >= 0 && record.counterSlot != slot && m_CounterSlots[record.counterSlot] == buffer)
        m_CounterSlots[record.counterSlot] = 0;
    record.counterSlot = slot;
    m_CounterSlots[slot] = buffer;
    m_Api.BindAtomicCounterBuffer(counterBinding, sharedName);
}

// ---- Compute buffers ----

const ComputeBufferGLES* GfxDeviceGLES::FindComputeBuffer(ComputeBufferID buffer) const
{
    auto found = m_ComputeBuffers.find(buffer);
    return found != m_ComputeBuffers.end() ? &found->second : nullptr;
}

void GfxDeviceGLES::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    if (!HasCompute() || buffer == 0)
        return;
    // Re-using an id first returns the old storage to the pool and frees its counter slot and
    // random-write bindings. Overwriting the map entry directly would leak all of these.
    DestroyComputeBuffer(buffer);
    GLESBufferPool& pool = GetBufferPoolGLES();
    ComputeBufferGLES record;
    record.count = count;
    record.stride = stride;
    record.flags = flags;
    record.data = pool.AcquireBuffer(static_cast<uint32_t>(count * stride), kDataBufferUsageCompute, true);
    // Either of these two flag bits gives the buffer a counter of its own; without one the pointer
    // is expected to stay null, which the other methods test for.
    if ((flags & 6) != 0)
        record.counter = pool.AcquireBuffer(kCounterBytes, kDataBufferUsageCompute, true);
    m_ComputeBuffers[buffer] = record;
}

void GfxDeviceGLES::DestroyComputeBuffer(ComputeBufferID buffer)
{
    auto found = m_ComputeBuffers.find(buffer);
    if (found == m_ComputeBuffers.end())
        return;
    GLESBufferPool& pool = GetBufferPoolGLES();
    ComputeBufferGLES& record = found->second;
    pool.ReleaseBuffer(record.data);
    if (record.counter != nullptr)
        pool.ReleaseBuffer(record.counter);
    // A stale owner left here would make a later buffer with the same id look as if its count were
    // already in the slot, and the copy would be skipped.
    if (record.counterSlot >= 0 && m_CounterSlots[record.counterSlot] == buffer)
        m_CounterSlots[record.counterSlot] = 0;
    // Draw targets store ids, not pointers, so they are cleared too. Otherwise a new buffer under
    // the same id would be written by draws it was never set for.
    for (int32_t slot = 0; slot < kRandomWriteSlots; ++slot)
    {
        if (m_RandomWriteBuffers[slot] == buffer)
            m_RandomWriteBuffers[slot] = 0;
    }
    m_ComputeBuffers.erase(found);
}

// The result is the GL buffer name widened to a pointer, not an address to read from. It can
// change when SetComputeBufferData replaces the storage, so callers should fetch it again after an
// upload.
void* GfxDeviceGLES::GetNativeComputeBufferPointer(ComputeBufferID buffer)
{
    const ComputeBufferGLES* record = FindComputeBuffer(buffer);
    return record != nullptr ? reinterpret_cast<void*>(static_cast<uintptr_t>(record->data->GetName())) : nullptr;
}

void GfxDeviceGLES::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    auto found = m_ComputeBuffers.find(buffer);
    if (found == m_ComputeBuffers.end() || data == nullptr)
        return;
    ComputeBufferGLES& record = found->second;
    // Storage that is still in flight or too small is exchanged for another pool buffer, so the
    // upload neither disturbs queued GPU work nor runs past the end.
    if (record.data->IsInFlight() || record.data->GetSize() < size)
    {
        GLESBufferPool& pool = GetBufferPoolGLES();
        pool.ReleaseBuffer(record.data);
        record.data = pool.AcquireBuffer(static_cast<uint32_t>(size), kDataBufferUsageCompute, false);
    }
    else
        IssueBarrierIfNeeded(kBarrierBufferUpdate, record.writeTime);
    record.data->Upload(0, static_cast<uint32_t>(size), data);
    // Every place that stamps a barrier advances the counter afterwards, so this value is newer
    // than any barrier issued so far, including the one just above.
    record.writeTime = m_Barriers.counter;
    AddPendingBarrierIfNeeded(kBarrierBufferUpdate, m_Barriers.counter);
}

// Shader writes are made visible before mapping. The caller must keep size within the buffer, and
// if mapping fails the destination is left untouched.
void GfxDeviceGLES::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    auto found = m_ComputeBuffers.find(buffer);
    if (found == m_ComputeBuffers.end() || destination == nullptr || size == 0)
        return;
    ComputeBufferGLES& record = found->second;
    IssueBarrierIfNeeded(kBarrierBufferUpdate, record.writeTime);
    const void* mapped = record.data->Map(0, static_cast<uint32_t>(size), GL_MAP_READ_BIT);
    if (mapped == nullptr)
        return;
    std::memcpy(destination, mapped, size);
    record.data->Unmap();
}

void GfxDeviceGLES::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    auto found = m_ComputeBuffers.find(buffer);
    if (found == m_ComputeBuffers.end() || found->second.counter == nullptr)
        return;
    ComputeBufferGLES& record = found->second;
    // The value goes to both places the count can live. The own buffer alone would not be enough
    // while the count sits in a shared slot, because shaders and CopyComputeBufferCount then use
    // the slot.
    record.counter->Upload(0, kCounterBytes, &value);
    if (record.counterSlot >= 0 && m_SharedCounters != nullptr)
        m_SharedCounters->Upload(static_cast<uint32_t>(record.counterSlot) * kCounterBytes, kCounterBytes, &value);
}

void GfxDeviceGLES::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t destinationOffset)
{
    auto from = m_ComputeBuffers.find(source);
    auto to = m_ComputeBuffers.find(destination);
    // A source whose counter has no binding yet is ignored, as is any unknown id.
    if (from == m_ComputeBuffers.end() || to == m_ComputeBuffers.end() || from->second.counterBinding < 0 || m_SharedCounters == nullptr)
        return;
    // All three run before the copy because it reads the source's count and writes into the
    // destination's data.
    IssueBarrierIfNeeded(kBarrierBufferUpdate, from->second.writeTime);
    IssueBarrierIfNeeded(kBarrierAtomicCounter, from->second.counterTime);
    IssueBarrierIfNeeded(kBarrierBufferUpdate, to->second.writeTime);
    // The slot is the current count while the buffer holds one, so slot 3 is read at byte 12.
    // After eviction the value is in the buffer's own counter at byte 0.
    if (from->second.counterSlot >= 0)
        m_Api.CopyBufferSubData(m_SharedCounters->GetName(), to->second.data->GetName(),
                                static_cast<size_t>(from->second.counterSlot) * kCounterBytes, destinationOffset, kCounterBytes);
    else
        m_Api.CopyBufferSubData(from->second.counter->GetName(), to->second.data->GetName(), 0, destinationOffset, kCounterBytes);
}

// ---- Random-write targets of draws ----

void GfxDeviceGLES::SetRandomWriteTarget(int32_t index, TextureID texture, ComputeBufferID buffer)
{
    if (index < 0 || index >= kRandomWriteSlots)
    {
        WarningString("Random write target index out of bounds");
        return;
    }
    m_RandomWriteTextures[index] = texture;
    m_RandomWriteBuffers[index] = buffer;
    // Tracks the upper end of the range that the draw and clear loops visit. Setting a slot to 0
    // does not lower it; only ClearRandomWriteTargets does.
    if (index > m_RandomWriteHighest)
        m_RandomWriteHighest = index;
}

void GfxDeviceGLES::SetRandomWriteTargetTexture(int32_t index, TextureID texture)
{
    // Passing 0 for the buffer removes one set earlier at this index, so a slot holds one kind of
    // target at a time.
    SetRandomWriteTarget(index, texture, 0);
}

void GfxDeviceGLES::SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer)
{
    // The texture must be zeroed here, because the draw looks at textures first and a leftover one
    // would hide the buffer.
    SetRandomWriteTarget(index, 0, buffer);
}

void GfxDeviceGLES::ClearRandomWriteTargets()
{
    for (int32_t slot = 0; slot <= m_RandomWriteHighest; ++slot)
    {
        m_RandomWriteTextures[slot] = 0;
        m_RandomWriteBuffers[slot] = 0;
    }
    m_RandomWriteHighest = -1;
}

bool GfxDeviceGLES::HasActiveRandomWriteTarget()
{
    // True once any valid slot has been set since the last clear, even if it was set to 0 or its
    // buffer has since been destroyed.
    return m_RandomWriteHighest != -1;
}

void GfxDeviceGLES::BindRandomWriteTargetsForDraw()
{
    if (HasCompute())
    {
        // A buffer target needs a parameter of the same index in the current program to learn its
        // counter binding and offset, so with no parameters set no buffer targets are bound.
        const int32_t bufferParams =
            m_CurrentParameters != nullptr ? static_cast<int32_t>(m_CurrentParameters->GetBufferParams().size()) : 0;
        for (int32_t slot = 0; slot <= m_RandomWriteHighest; ++slot)
        {
            if (m_RandomWriteTextures[slot] != 0)
                BindRandomWriteTexture(m_RandomWriteTextures[slot], slot);
            else if (m_RandomWriteBuffers[slot] != 0 && slot < bufferParams)
            {
                // The program's buffer parameter of that index names the counter.
                const GpuProgramParameters::BufferParameter& parameter = m_CurrentParameters->GetBufferParams()[slot];
                BindComputeBuffer(m_RandomWriteBuffers[slot], static_cast<uint32_t>(slot), parameter.unused0, parameter.unused1, false,
                                  true);
            }
        }
    }
    // Runs even without compute support or targets, since the clock has to advance for each draw,
    // and after the loop so that barriers queued by the binds precede the draw.
    FlushPendingBarriers();
}

// ---- Compute resources ----

void GfxDeviceGLES::ResolveComputeProgramResources(ComputeProgram* program, const void* constantBuffers, const void* resources,
                                                   const void* samplers, bool keep)
{
    if (program == nullptr || resources == nullptr)
        return;
    // The interface passes the caller's lists as const; they are its outputs.
    auto& kernel = *const_cast<ComputeKernelResourcesGLES*>(static_cast<const ComputeKernelResourcesGLES*>(resources));
    auto* buffers = const_cast<std::vector<ComputeConstantBufferRecordGLES>*>(
        static_cast<const std::vector<ComputeConstantBufferRecordGLES>*>(constantBuffers));
    auto* uniforms =
        const_cast<std::vector<ComputeUniformRecordGLES>*>(static_cast<const std::vector<ComputeUniformRecordGLES>*>(samplers));
    kernel.constantBufferBindings.clear();
    if (!keep)
    {
        kernel.textures.clear();
        kernel.texturePairs.clear();
        kernel.buffers.clear();
        kernel.randomWrites.clear();
    }
    SetProgram(program->program, false, 0);
    GpuProgramParameters parameters;
    DiscoverProgramParameters(m_Api, program->program, parameters, nullptr);
    // GL writes three integers for this query, so the destination needs room for x, y and z.
    m_Api.glGetProgramiv(program->program, GL_COMPUTE_WORK_GROUP_SIZE, kernel.threadGroupSize);

    const auto uniformOf = [](const GpuProgramParameters::ValueParameter& value)
    { return ComputeUniformRecordGLES{value.name, value.type, value.index, value.arraySize, value.rowCount, value.columnCount}; };
    if (uniforms != nullptr)
    {
        // Appended without clearing, so the caller's list can gather the uniforms of several calls
        // and may then hold repeats.
        for (const GpuProgramParameters::ValueParameter& value : parameters.GetValueList().params)
            uniforms->push_back(uniformOf(value));
    }
    for (const GpuProgramParameters::ConstantBuffer& block : parameters.GetConstantBuffers())
    {
        if (buffers != nullptr)
        {
            ComputeConstantBufferRecordGLES* entry = nullptr;
            // Blocks are merged by name across calls, so a block found in two kernels keeps a
            // single entry.
            for (ComputeConstantBufferRecordGLES& candidate : *buffers)
            {
                if (candidate.name == block.name)
                {
                    entry = &candidate;
                    break;
                }
            }
            if (entry == nullptr)
                entry = &buffers->emplace_back(ComputeConstantBufferRecordGLES{block.name, block.size, {}});
            // The members are filled in once. A second kernel with the same block would otherwise
            // append them again.
            if (entry->params.empty())
            {
                for (const GpuProgramParameters::ValueParameter& value : block.values.params)
                    entry->params.push_back(uniformOf(value));
            }
        }
        kernel.constantBufferBindings.push_back({block.name, -1, block.bindIndex, 0, 0});
    }

    const auto& textures = parameters.GetTextureParams();
    if (!keep)
    {
        for (const GpuProgramParameters::TextureParameter& texture : textures)
        {
            kernel.textures.push_back({texture.name, -1, texture.index, 0, 0});
            // One pair per texture, at the same index. The loop below depends on the two lists
            // staying aligned.
            kernel.texturePairs.emplace_back(4u, 0u);
        }
    }
    else
    {
        // Runs backwards because erasing an entry shifts those after it, and they have already
        // been visited.
        for (size_t i = kernel.textures.size(); i-- > 0;)
        {
            ComputeResourceRecordGLES& record = kernel.textures[i];
            const GpuProgramParameters::TextureParameter* match = nullptr;
            for (const GpuProgramParameters::TextureParameter& texture : textures)
            {
                if (texture.name == record.secondName)
                {
                    match = &texture;
                    break;
                }
            }
            if (match != nullptr)
            {
                // Only the low 16 bits are replaced and the upper half is kept: 0x00020003 matched
                // to index 5 becomes 0x00020005.
                record.unit = static_cast<int32_t>((static_cast<uint32_t>(record.unit) & 0xFFFF0000u) |
                                                   (static_cast<uint32_t>(match->index) & 0xFFFFu));
                if (i < kernel.texturePairs.size())
                    kernel.texturePairs[i].second = static_cast<uint32_t>(match->index);
                continue;
            }
            // Textures the program does not report are removed so they are not bound later, along
            // with their pair. Buffers and images without a match keep their records unchanged.
            kernel.textures.erase(kernel.textures.begin() + static_cast<std::ptrdiff_t>(i));
            if (i < kernel.texturePairs.size())
                kernel.texturePairs.erase(kernel.texturePairs.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    const auto findByName = [](std::vector<ComputeResourceRecordGLES>& list, int32_t name) -> ComputeResourceRecordGLES*
    {
        for (ComputeResourceRecordGLES& record : list)
            if (record.name == name)
                return &record;
        return nullptr;
    };
    for (const GpuProgramParameters::BufferParameter& buffer : parameters.GetBufferParams())
    {
        // A negative binding means no counter, and the offset is then forced to -1 as well, which
        // makes BindComputeBuffer stop before its counter part.
        const bool counter = buffer.unused0 >= 0;
        const int32_t counterBinding = counter ? buffer.unused0 : -1;
        const int32_t counterOffset = counter ? buffer.unused1 : -1;
        if (!keep)
        {
            kernel.buffers.push_back({buffer.name, -1, buffer.index, counterBinding, counterOffset});
            continue;
        }
        ComputeResourceRecordGLES* record = findByName(kernel.buffers, buffer.name);
        // A buffer the kernel writes may be listed under randomWrites instead, so both lists are
        // searched.
        if (record == nullptr)
            record = findByName(kernel.randomWrites, buffer.name);
        if (record != nullptr)
        {
            record->unit = buffer.index;
            record->fourth = counterBinding;
            record->fifth = counterOffset;
        }
    }
    for (const GpuProgramParameters::UAVParameter& image : parameters.GetUAVParams())
    {
        if (!keep)
            kernel.randomWrites.push_back({image.name, -1, image.index, 0, 0});
        else if (ComputeResourceRecordGLES* record = findByName(kernel.randomWrites, image.name); record != nullptr)
            record->unit = image.index;
    }
}

// Call before the dispatch: it only binds and queues, and the dispatch issues the barriers. Read
// lists are handled before random writes, so a resource used both ways is compared with its
// earlier write and not with the stamp for this dispatch. Null lists are skipped.
void GfxDeviceGLES::UpdateComputeResources(const void* textures, const void*, const void* buffers, const void* randomWrites)
{
    if (const auto* list = static_cast<const ComputeResourceListGLES<ComputeTextureBindingGLES>*>(textures); list != nullptr)
    {
        for (uint32_t i = 0; i < list->count; ++i)
        {
            const ComputeTextureBindingGLES& binding = list->items[i];
            const TextureRecordGLES* record = binding.texture != 0 ? FindTexture(binding.texture) : nullptr;
            if (record == nullptr)
                continue;
            AddPendingBarrierIfNeeded(kBarrierTextureFetch, record->writeTime);
            BindTextureUnit(record->name, record->dimension, binding.unit, binding.samplerKind);
        }
    }
    if (const auto* list = static_cast<const ComputeResourceListGLES<ComputeBufferBindingGLES>*>(buffers); list != nullptr)
    {
        for (uint32_t i = 0; i < list->count; ++i)
        {
            const ComputeBufferBindingGLES& binding = list->items[i];
            BindComputeBuffer(binding.buffer, binding.binding, binding.counterBinding, binding.counterOffset, true, false);
        }
    }
    if (const auto* list = static_cast<const ComputeResourceListGLES<ComputeRandomWriteGLES>*>(randomWrites); list != nullptr)
    {
        for (uint32_t i = 0; i < list->count; ++i)
        {
            const ComputeRandomWriteGLES& target = list->items[i];
            // The top bit marks a texture and the other 31 bits hold the image unit, so the bit
            // pattern 0x80000002 is negative and binds image unit 2. Non-negative units are buffer
            // bindings.
            if (target.unit < 0)
                BindRandomWriteTexture(target.id, target.unit & 0x7FFFFFFF);
            else
                BindComputeBuffer(target.id, static_cast<uint32_t>(target.unit), target.counterBinding, target.counterOffset, false, true);
        }
    }
}

// ---- Programs and dispatch ----

ComputeProgram* GfxDeviceGLES::CreateComputeProgram(const uint8_t* code, size_t size)
{
    if (!HasCompute() || code == nullptr)
        return nullptr;
    // The code comes with a length and need not end in a zero byte, but the compile call takes a C
    // string, so a terminated copy is made.
    const std::string text(reinterpret_cast<const char*>(code), size);
    uint32_t shader = m_Api.CompileShader(static_cast<int>(GLESShaderStage::Compute), text.c_str());
    if (!m_Api.CheckShader(shader))
        return nullptr;
    uint32_t program = m_Api.CreateComputeProgram(shader);
    // The linked program no longer needs the shader object.
    m_Api.DeleteShader(shader);
    if (!m_Api.CheckProgram(program))
    {
        ErrorString("ERROR: Unable to link compute shader!");
        return nullptr;
    }
    // The caller owns the result and gives it back through DestroyComputeProgram.
    return new ComputeProgram{program};
}

void GfxDeviceGLES::DestroyComputeProgram(ComputeProgram*& program)
{
    if (program == nullptr)
        return;
    m_Api.DeleteProgram(program->program);
    delete program;
    // Clears the caller's own pointer, so a repeated call returns at once.
    program = nullptr;
}

void GfxDeviceGLES::DispatchComputeProgram(ComputeProgram* program, uint32_t groupsX, uint32_t groupsY, uint32_t groupsZ)
{
    if (program == nullptr)
        return;
    SetProgram(program->program, false, 0);
    // Has to be set right before the flush, because every flush resets it to the draw set.
    m_Barriers.allowed = kBarrierDispatchSet;
    FlushPendingBarriers();
    m_Api.DispatchCompute(static_cast<int>(groupsX), static_cast<int>(groupsY), static_cast<int>(groupsZ));
}

// The offset is a byte position in the argument buffer. An unknown buffer or null program returns
// before any state changes, so the clock does not advance.
void GfxDeviceGLES::DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID arguments, uint32_t offset)
{
    const ComputeBufferGLES* record = FindComputeBuffer(arguments);
    if (program == nullptr || record == nullptr)
        return;
    SetProgram(program->program, false, 0);
    // GL reads the group counts as a command: a shader write to them needs the
    // command barrier, which the dispatch set alone leaves out.
    AddPendingBarrierIfNeeded(kBarrierCommand, record->writeTime);
    m_Barriers.allowed = kBarrierDispatchSet | GL_COMMAND_BARRIER_BIT;
    FlushPendingBarriers();
    m_Api.DispatchComputeIndirect(record->data->GetName(), offset);
}

// ---- Uniforms ----

void GfxDeviceGLES::SetComputeUniform(ComputeProgram* program, const void* parameter, size_t count, const void* data)
{
    if (program == nullptr || parameter == nullptr || data == nullptr)
        return;
    const ComputeUniformGLES& uniform = *static_cast<const ComputeUniformGLES*>(parameter);
    // Non-arrays may report a size of 0 and count as one element.
    const int32_t arraySize = uniform.arraySize > 0 ? uniform.arraySize : 1;
    const int64_t expected = int64_t(uniform.rows) * uniform.columns * arraySize;
    // The count is in bytes and each element takes 4. A 4x4 matrix array of 2 expects 32 elements,
    // or 128 bytes. Too much data is cut off by passing arraySize to GL, while too little is
    // refused because GL would read past the end of it.
    const int64_t given = static_cast<int64_t>(count / 4);
    if (given > expected)
        WarningString(Format("ComputeShader: Trying to set uniform with %i elements whereas only %i were expected. The excess data is "
                             "being discarded.",
                             static_cast<int>(given), static_cast<int>(expected)));
    else if (given < expected)
    {
        ErrorString(Format("ComputeShader: Trying to set uniform with %i elements whereas %i were expected. Could not set uniform.",
                           static_cast<int>(given), static_cast<int>(expected)));
        return;
    }
    const GLuint name = program->program;
    const GLint location = uniform.location;
    const int32_t rows = uniform.rows;
    const int32_t columns = uniform.columns;
    // The tables below are indexed by rows - 1, so other values would read outside them.
    if (rows < 1 || rows > 4)
        return;
    if (uniform.type == 0 && columns <= 1)
    {
        // The program-uniform calls name the program directly, so it need not be the one in use.
        // The entry points for 1 to 4 components share one signature and fit one table.
        const PFNGLPROGRAMUNIFORM1FVPROC vectors[4] = {m_Api.glProgramUniform1fv, m_Api.glProgramUniform2fv, m_Api.glProgramUniform3fv,
                                                       m_Api.glProgramUniform4fv};
        vectors[rows - 1](name, location, arraySize, static_cast<const GLfloat*>(data));
    }
    else if (uniform.type == 0)
    {
        // By columns, then rows: GL names matrices columns first.
        const PFNGLPROGRAMUNIFORMMATRIX2FVPROC matrices[3][3] = {
            {m_Api.glProgramUniformMatrix2fv, m_Api.glProgramUniformMatrix2x3fv, m_Api.glProgramUniformMatrix2x4fv},
            {m_Api.glProgramUniformMatrix3x2fv, m_Api.glProgramUniformMatrix3fv, m_Api.glProgramUniformMatrix3x4fv},
            {m_Api.glProgramUniformMatrix4x2fv, m_Api.glProgramUniformMatrix4x3fv, m_Api.glProgramUniformMatrix4fv}};
        // Columns are at least 2 in this branch, which completes the index check. Three columns
        // and four rows select matrices[1][2], the 3x4 call. GL_FALSE means the data is already
        // stored column by column.
        if (rows >= 2 && columns <= 4)
            matrices[columns - 2][rows - 2](name, location, arraySize, GL_FALSE, static_cast<const GLfloat*>(data));
    }
    else if (uniform.type == 1)
    {
        const PFNGLPROGRAMUNIFORM1IVPROC vectors[4] = {m_Api.glProgramUniform1iv, m_Api.glProgramUniform2iv, m_Api.glProgramUniform3iv,
                                                       m_Api.glProgramUniform4iv};
        vectors[rows - 1](name, location, arraySize, static_cast<const GLint*>(data));
    }
    else
    {
        const PFNGLPROGRAMUNIFORM1UIVPROC vectors[4] = {m_Api.glProgramUniform1uiv, m_Api.glProgramUniform2uiv, m_Api.glProgramUniform3uiv,
                                                        m_Api.glProgramUniform4uiv};
        vectors[rows - 1](name, location, arraySize, static_cast<const GLuint*>(data));
    }
}

// ---- Constant buffers ----

void GfxDeviceGLES::CreateComputeConstantBuffers(uint32_t count, const uint32_t* sizes, ComputeBufferID* outIDs)
{
    const bool compute = HasCompute();
    for (uint32_t i = 0; i < count; ++i)
    {
        // Zeroed first, so that without compute support the caller still gets valid "no buffer"
        // ids.
        outIDs[i] = 0;
        if (!compute)
            continue;
        outIDs[i] = CreateComputeBufferID();
        m_ComputeConstantBuffers[outIDs[i]] = GetBufferPoolGLES().AcquireBuffer(sizes[i], kDataBufferUsageComputeConstant, true);
    }
}

void GfxDeviceGLES::DestroyComputeConstantBuffers(uint32_t count, const ComputeBufferID* ids)
{
    // The interface passes the ids as const, so the caller zeroes its own.
    for (uint32_t i = 0; i < count; ++i)
    {
        auto found = m_ComputeConstantBuffers.find(ids[i]);
        // Ids of 0 or already destroyed ones are passed over, so a list with gaps can be given.
        if (found == m_ComputeConstantBuffers.end())
            continue;
        GetBufferPoolGLES().ReleaseBuffer(found->second);
        m_ComputeConstantBuffers.erase(found);
    }
}

uint32_t GfxDeviceGLES::GetComputeConstantBufferName(ComputeBufferID buffer) const
{
    auto found = m_ComputeConstantBuffers.find(buffer);
    // GL uses the name 0 for no buffer, so an unknown id yields a name that binds nothing.
    return found != m_ComputeConstantBuffers.end() ? found->second->GetName() : 0;
}

void GfxDeviceGLES::UpdateComputeConstantBuffers(uint32_t count, const ComputeBufferID* buffers, uint32_t dirtyMask, size_t,
                                                 const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                 const int32_t* bindPoints)
{
    for (uint32_t i = 0; i < count; ++i)
    {
        if (bindPoints[i] < 0)
            continue;
        auto found = m_ComputeConstantBuffers.find(buffers[i]);
        if (found == m_ComputeConstantBuffers.end())
            continue;
        // Bit i of the mask stands for entry i, so a mask of 5 uploads entries 0 and 2. The limit
        // of 32 keeps the shift within the mask's width.
        if (i < 32 && (dirtyMask & (1u << i)) != 0)
        {
            // Earlier dispatches may still read the old values, so a buffer in flight is swapped
            // for another. The upload then fills all sizes[i] bytes and nothing has to be copied
            // over.
            if (found->second->IsInFlight())
            {
                GLESBufferPool& pool = GetBufferPoolGLES();
                pool.ReleaseBuffer(found->second);
                found->second = pool.AcquireBuffer(sizes[i], kDataBufferUsageComputeConstant, false);
            }
            found->second->Upload(0, sizes[i], data + offsets[i]);
        }
        // Binding comes last because the swap above may have changed the GL name.
        m_Api.BindUniformBuffer(bindPoints[i], found->second->GetName());
    }
}

void GfxDeviceGLES::ReleaseComputeObjects()
{
    GLESBufferPool& pool = GetBufferPoolGLES();
    for (auto& entry : m_ComputeBuffers)
    {
        pool.ReleaseBuffer(entry.second.data);
        if (entry.second.counter != nullptr)
            pool.ReleaseBuffer(entry.second.counter);
    }
    m_ComputeBuffers.clear();
    for (auto& entry : m_ComputeConstantBuffers)
        pool.ReleaseBuffer(entry.second);
    m_ComputeConstantBuffers.clear();
    if (m_SharedCounters != nullptr)
        pool.ReleaseBuffer(m_SharedCounters);
    // Left null so that the next counter bind acquires a new shared buffer.
    m_SharedCounters = nullptr;
    // Old owners would otherwise claim slots in that new buffer, although their counts were never
    // copied into it.
    std::memset(m_CounterSlots, 0, sizeof(m_CounterSlots));
}
