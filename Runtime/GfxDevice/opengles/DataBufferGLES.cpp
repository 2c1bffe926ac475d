/*
 * Recycles GL buffers through a frame-stamped pool and builds the constant buffers of GPU programs
 * on top of it. A buffer from AcquireBuffer gets its GL storage at the first write, map or copy
 * into it, unless it was asked for cleared, and draws stamp it with the pool's current frame. On
 * release that stamp is held against the last completed frame, which sends the buffer to a free
 * list or to the pending list that AdvanceFrame drains. Constant values gather in CPU copies, and
 * a commit uploads the changed ones, first swapping out a buffer that is still in flight.
 */
#include "Runtime/GfxDevice/opengles/DataBufferGLES.h"

#include <algorithm>
#include <cstring>

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

namespace
{
GLESBufferPool* s_GLESBufferPool = nullptr;

// Indexed by pool usage; constant buffers, usage 8, get GL_DYNAMIC_DRAW.
constexpr uint32_t kDataBufferGLUsages[kDataBufferUsageCount] = {GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_COPY,
                                                                 GL_STATIC_DRAW,  GL_DYNAMIC_DRAW, GL_STREAM_DRAW, GL_STATIC_DRAW,
                                                                 GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW, GL_DYNAMIC_DRAW};

GLESApi& DataBufferApi()
{
    return *GetGLESApi();
}

// Null while there is no API object or it has no caps yet; callers then act as if the capability
// were absent.
const GraphicsCapsGLES* DataBufferCaps()
{
    GLESApi* api = GetGLESApi();
    return api != nullptr && api->GetCaps() != nullptr ? &api->GetCaps()->gles : nullptr;
}
} // namespace

DataBufferGLES::DataBufferGLES(GLESBufferPool& pool, uint32_t size, int usage, bool clear) : m_Pool(pool), m_Size(size), m_Usage(usage)
{
    // An invalid usage still makes an object. m_Usage keeps the bad value, by which ReleaseBuffer
    // knows to delete the buffer instead of indexing the free lists with it.
    if (usage < 0 || usage >= kDataBufferUsageCount)
    {
        PrintConsole("ERROR: Invalid DataBufferGLES usage: %d", usage);
        m_GLUsage = GL_DYNAMIC_DRAW;
    }
    else
        m_GLUsage = kDataBufferGLUsages[usage];
    // Only a cleared buffer needs storage at once; otherwise m_Name stays 0 until the first use
    // allocates it.
    if (clear)
    {
        AllocateStorage(size, nullptr);
        DataBufferApi().ClearBuffer(m_Name, GetTargetIndex(), 0, size);
    }
}

DataBufferGLES::~DataBufferGLES()
{
    // The name is 0 when storage was never made or ForgetName dropped it.
    if (m_Name != 0 && GetGLESApi() != nullptr)
        DataBufferApi().DeleteBuffer(m_Name);
}

// Usages 0 to 2 prefer index 1 and usages 4 to 6 index 0. With copy buffers but no own targets,
// both groups fall back to 2. Usages 3 and 7 to 10 take 2 if copy buffers exist, else 1.
int DataBufferGLES::GetTargetIndex() const
{
    if (m_Usage < 0 || m_Usage >= kDataBufferUsageCount)
        return kDataBufferInvalidTarget;
    const GraphicsCapsGLES* gles = DataBufferCaps();
    const bool copy = gles != nullptr && gles->hasCopyBuffer;
    const bool own = gles != nullptr && gles->hasBufferOwnTargets;
    const int other = copy ? 2 : 1;
    if (m_Usage <= 2)
        return own ? 1 : other;
    if (m_Usage >= 4 && m_Usage <= 6)
        return (own || !copy) ? 0 : 2;
    return other;
}

// Makes the GL name on the first call and respecifies the same name later, so earlier contents are
// lost. m_Size follows, and it becomes the free list key on release.
void DataBufferGLES::AllocateStorage(uint32_t size, const void* data)
{
    GLESApi& api = DataBufferApi();
    if (m_Name == 0 || m_Name == kGLESInvalidName)
        m_Name = api.CreateBuffer(GetTargetIndex(), size, data, m_GLUsage);
    else
        api.BufferData(m_Name, GetTargetIndex(), size, data, m_GLUsage);
    m_Size = size;
    m_AllocationFrame = m_Pool.GetCurrentFrame();
    m_Allocated = true;
}

void DataBufferGLES::EnsureStorage(uint32_t size)
{
    if (m_Allocated && size <= m_Size)
        return;
    AllocateStorage(size, nullptr);
}

void DataBufferGLES::Upload(uint32_t offset, uint32_t size, const void* data)
{
    if (!m_Allocated)
    {
        // A first upload that covers the whole buffer hands its data to the allocation and saves a
        // second GL call. A partial one needs storage of the full size first.
        if (offset == 0 && size == m_Size)
        {
            AllocateStorage(size, data);
            m_WriteFrame = m_Pool.GetCurrentFrame();
            return;
        }
        AllocateStorage(m_Size, nullptr);
    }
    if (data != nullptr)
        DataBufferApi().BufferSubData(m_Name, GetTargetIndex(), offset, size, data);
    m_WriteFrame = m_Pool.GetCurrentFrame();
}

void* DataBufferGLES::Map(uint32_t offset, uint32_t length, uint32_t access)
{
    if (!m_Allocated)
        AllocateStorage(m_Size, nullptr);
    // Remembered for Unmap, which must not count a read-only mapping as a write.
    m_MappedReadOnly = (access & GL_MAP_READ_BIT) != 0 && (access & GL_MAP_WRITE_BIT) == 0;
    return DataBufferApi().MapBufferRange(m_Name, GetTargetIndex(), offset, length, access);
}

void DataBufferGLES::FlushMappedRange(uint32_t offset, uint32_t length)
{
    const GraphicsCapsGLES* gles = DataBufferCaps();
    if (gles != nullptr && gles->hasMapBufferRange)
        DataBufferApi().FlushMappedBufferRange(m_Name, GetTargetIndex(), offset, length);
}

void DataBufferGLES::Unmap()
{
    DataBufferApi().UnmapBuffer(m_Name, GetTargetIndex());
    if (!m_MappedReadOnly)
        m_WriteFrame = m_Pool.GetCurrentFrame();
}

// Only the destination is allocated on demand; the source must already have storage, as its name
// is used as it is.
void DataBufferGLES::CopyFrom(DataBufferGLES& source, uint32_t sourceOffset, uint32_t destinationOffset, uint32_t size)
{
    if (!m_Allocated)
        AllocateStorage(m_Size, nullptr);
    DataBufferApi().CopyBufferSubData(source.m_Name, m_Name, sourceOffset, destinationOffset, size);
    m_WriteFrame = m_Pool.GetCurrentFrame();
}

void DataBufferGLES::MarkWritten()
{
    m_WriteFrame = m_Pool.GetCurrentFrame();
}

// Only draws count, not writes. Frames start at 4 with 0 completed, so a buffer not yet drawn,
// with stamp 0, is not in flight.
bool DataBufferGLES::IsInFlight() const
{
    return m_LastUseFrame > m_Pool.GetCompletedFrame() && m_LastUseFrame <= m_Pool.GetCurrentFrame();
}

GLESBufferPool::~GLESBufferPool()
{
    ReleaseAll(true);
}

DataBufferGLES* GLESBufferPool::AcquireBuffer(uint32_t size, int usage, bool clear)
{
    if (usage >= 0 && usage < kDataBufferUsageCount)
    {
        auto& free = m_Free[usage];
        // The smallest free buffer that fits; if it is too large, so are the ones after it. For
        // 100 bytes the limit is 150, so 149 is taken and 150 is not. The 64-bit product keeps
        // large sizes from wrapping. The result can be larger than asked and, unless cleared,
        // holds old contents.
        auto found = free.lower_bound(size);
        // Reuse only within one and a half times the asked size.
        if (found != free.end() && found->first < static_cast<uint64_t>(size) * 3 / 2)
        {
            DataBufferGLES* buffer = found->second;
            free.erase(found);
            if (clear)
            {
                // A buffer can come back to the pool without ever having been written, so it may
                // still lack storage to clear.
                buffer->EnsureStorage(buffer->GetSize());
                GetGLESApi()->ClearBuffer(buffer->GetName(), buffer->GetTargetIndex(), 0, buffer->GetSize());
            }
            return buffer;
        }
    }
    return new DataBufferGLES(*this, size, usage, clear);
}

// Takes ownership: the caller must not use the buffer afterwards.
void GLESBufferPool::ReleaseBuffer(DataBufferGLES* buffer)
{
    if (buffer == nullptr)
        return;
    const int usage = buffer->GetUsage();
    if (usage < 0 || usage >= kDataBufferUsageCount)
    {
        delete buffer;
        return;
    }
    if (buffer->IsInFlight())
        m_Pending.push_back(buffer);
    else
        m_Free[usage].emplace(buffer->GetSize(), buffer);
}

void GLESBufferPool::AdvanceFrame()
{
    GLESApi* api = GetGLESApi();
    const bool fences = api != nullptr && api->GetCaps() != nullptr && api->GetCaps()->gles.hasFenceSync && api->glFenceSync != nullptr;
    if (fences)
    {
        size_t signalled = 0;
        // The zero timeout only polls. Fences are in frame order, so the first unsignalled one
        // ends the search.
        while (signalled < m_Fences.size() && api->glClientWaitSync(m_Fences[signalled].sync, 0, 0) == GL_ALREADY_SIGNALED)
        {
            m_CompletedFrame = m_Fences[signalled].frame;
            api->glDeleteSync(m_Fences[signalled].sync);
            ++signalled;
        }
        m_Fences.erase(m_Fences.begin(), m_Fences.begin() + static_cast<std::ptrdiff_t>(signalled));
        // Must come before the frame number advances: the fence stands behind the commands of the
        // frame now ending and carries its number.
        m_Fences.push_back({api->glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0), m_CurrentFrame});
    }
    else
        ++m_CompletedFrame;
    // Without fences both counters move together and stay four apart. A buffer drawn in frame 4 is
    // free after four advances, when 4 frames are completed and the current one is 8.
    ++m_CurrentFrame;
    for (size_t i = 0; i < m_Pending.size();)
    {
        DataBufferGLES* buffer = m_Pending[i];
        if (buffer->IsInFlight())
        {
            ++i;
            continue;
        }
        m_Free[buffer->GetUsage()].emplace(buffer->GetSize(), buffer);
        // The last entry fills the gap, so i stays put to examine it next.
        m_Pending[i] = m_Pending.back();
        m_Pending.pop_back();
    }
    if (m_CurrentFrame % 10 == 0)
        TrimFreeLists();
}

void GLESBufferPool::TrimFreeLists()
{
    for (auto& free : m_Free)
        for (auto it = free.begin(); it != free.end();)
        {
            DataBufferGLES* buffer = it->second;
            const uint32_t age = m_CurrentFrame - buffer->GetLastUseFrame();
            // Larger buffers go sooner. Below 6000 bytes the term is 0 and a buffer lasts 59
            // frames after its last draw; at 60000 bytes it is 10, leaving 49 frames; from 300000
            // bytes it is capped at 50, leaving 9.
            const uint32_t sizeTerm = std::min<uint32_t>(buffer->GetSize() / 6000, 50);
            if (!buffer->IsInFlight() && static_cast<uint64_t>(age) + sizeTerm >= 59)
            {
                delete buffer;
                it = free.erase(it);
            }
            else
                ++it;
        }
}

// With deleteObjects false no GL call is made, as for a lost context. Buffers still held by
// callers are not in these lists and keep a reference to the pool, so they must be returned before
// it is destroyed.
void GLESBufferPool::ReleaseAll(bool deleteObjects)
{
    const auto destroy = [deleteObjects](DataBufferGLES* buffer)
    {
        if (!deleteObjects)
            buffer->ForgetName();
        delete buffer;
    };
    for (DataBufferGLES* buffer : m_Pending)
        destroy(buffer);
    m_Pending.clear();
    for (auto& free : m_Free)
    {
        for (auto& entry : free)
            destroy(entry.second);
        free.clear();
    }
    GLESApi* api = GetGLESApi();
    for (const Fence& fence : m_Fences)
        if (deleteObjects && api != nullptr && api->glDeleteSync != nullptr)
            api->glDeleteSync(fence.sync);
    m_Fences.clear();
}

GLESBufferPool& GetBufferPoolGLES()
{
    if (s_GLESBufferPool == nullptr)
        s_GLESBufferPool = new GLESBufferPool();
    return *s_GLESBufferPool;
}

void DestroyBufferPoolGLES()
{
    if (s_GLESBufferPool == nullptr)
        return;
    s_GLESBufferPool->ReleaseAll(true);
    delete s_GLESBufferPool;
    s_GLESBufferPool = nullptr;
}

void ConstantBuffersGLES::SetBuffer(int identifier, int size, const void* data)
{
    if (size <= 0)
        return;
    // The key joins the identifier's low 16 bits with the size above them: identifier 5 with size
    // 256 gives 0x01000005. The same identifier with another size is therefore a separate record.
    // The size is read back from the key, so it must fit 16 bits.
    const uint32_t key = Key(identifier, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
        {
            if (data != nullptr)
                std::memcpy(m_Records[i].data, data, static_cast<size_t>(size));
            m_Records[i].dirty = 1;
            return;
        }
    Record record;
    record.data = new uint8_t[static_cast<size_t>(size)];
    if (data != nullptr)
        std::memcpy(record.data, data, static_cast<size_t>(size));
    else
        std::memset(record.data, 0, static_cast<size_t>(size));
    record.slot = -1;
    record.dirty = 1;
    record.buffer = GetBufferPoolGLES().AcquireBuffer(static_cast<uint32_t>(size), kDataBufferUsageConstant, false);
    m_Keys.push_back(key);
    m_Records.push_back(record);
}

// Returns the record index that SetValue takes, valid until Clear, or -1 if no such buffer was
// set. A negative slot only looks the record up.
int ConstantBuffersGLES::SetBinding(int identifier, int size, int slot)
{
    const uint32_t key = Key(identifier, size);
    for (size_t i = 0; i < m_Keys.size(); ++i)
        if (m_Keys[i] == key)
        {
            if (slot >= 0)
                m_Records[i].slot = static_cast<int16_t>(slot);
            return static_cast<int>(i);
        }
    return -1;
}

void ConstantBuffersGLES::SetValue(int index, int offset, const void* data, int size)
{
    if (index < 0 || static_cast<size_t>(index) >= m_Records.size() || offset < 0 || size <= 0)
        return;
    const uint32_t capacity = m_Keys[static_cast<size_t>(index)] >> 16;
    // Both terms are non-negative ints here, so their unsigned sum cannot wrap.
    if (static_cast<uint32_t>(offset) + static_cast<uint32_t>(size) > capacity)
        return;
    Record& record = m_Records[static_cast<size_t>(index)];
    uint8_t* at = record.data + offset;
    bool same;
    if (size == 4)
    {
        uint32_t current;
        uint32_t next;
        std::memcpy(&current, at, 4);
        std::memcpy(&next, data, 4);
        same = current == next;
    }
    else
        same = std::memcmp(at, data, static_cast<size_t>(size)) == 0;
    // An unchanged value leaves the record clean and saves an upload at the next commit.
    if (same)
        return;
    std::memcpy(at, data, static_cast<size_t>(size));
    record.dirty = 1;
}

void ConstantBuffersGLES::CommitRecords(GLESApi& api)
{
    for (size_t i = 0; i < m_Records.size(); ++i)
    {
        Record& record = m_Records[i];
        const uint32_t size = m_Keys[i] >> 16;
        if (record.dirty != 0)
        {
            // Earlier draws, even of this same frame, may still read the old contents. The old
            // buffer is released while in flight, so it goes to the pending list and the acquire
            // cannot return it.
            if (record.buffer->IsInFlight())
            {
                GLESBufferPool& pool = GetBufferPoolGLES();
                pool.ReleaseBuffer(record.buffer);
                record.buffer = pool.AcquireBuffer(size, kDataBufferUsageConstant, false);
            }
            // The whole block is sent, since a swapped-in buffer holds none of the earlier values.
            record.buffer->Upload(0, size, record.data);
        }
        // Clean records are bound too. A record without a slot is uploaded but not bound.
        if (record.slot >= 0)
            api.BindUniformBuffer(record.slot, record.buffer->GetName());
        record.dirty = 0;
    }
}

// The CPU copies are owned here and deleted; the GL buffers go back to the pool.
void ConstantBuffersGLES::Clear()
{
    for (Record& record : m_Records)
    {
        delete[] record.data;
        if (record.buffer != nullptr)
            GetBufferPoolGLES().ReleaseBuffer(record.buffer);
    }
    m_Records.clear();
    m_Keys.clear();
}
