/*
 * Streams texture data from files to the graphics device in time slices. A request goes from the
 * waiting queue into a read slot, through an optional preparation job, to the ready queue and,
 * once uploaded, back to a pool of records. Each AsyncResourceUpload pass collects finished reads,
 * uploads within its budget, resizes the staging buffer if nothing is in flight, then starts more
 * reads into it. Completion is a counter in the request, compared with the fence given out at
 * queueing. Slots, ring and held request have no lock, so passes must not overlap.
 */
#include "Runtime/Textures/AsyncUploadManager.h"

#include <algorithm>
#include <new>

#include "Platform/libSystem/MachTime.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Image/TextureFormat.h"
#include "Runtime/Jobs/JobSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Services/Quality.h"
#include "Runtime/Textures/SharedTextureData.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/AtomicStack.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
AsyncUploadManager* s_AsyncUploadManager = nullptr;

// Queue and stack nodes carry their request in data slot 0; whoever fills a node must use that
// slot.
TextureUploadRequest* RequestOf(AtomicNode* node)
{
    return static_cast<TextureUploadRequest*>(node->GetData(0));
}

void CreateAsyncUploadManagerAtStart(void*)
{
    CreateAsyncUploadManager();
}

void DestroyAsyncUploadManagerAtExit(void*)
{
    DestroyAsyncUploadManager();
}

InitCleanupRegistration s_AsyncUploadManagerRegistration(&CreateAsyncUploadManagerAtStart, &DestroyAsyncUploadManagerAtExit);

TextureImagesView ViewOf(const TextureUploadImageSet& set)
{
    // The product is formed in 64 bits, and a negative image count is taken as zero bytes.
    const uint64_t bytes = set.imageSize * static_cast<uint64_t>(std::max(set.imageCount, 0));
    return {set.data,   static_cast<size_t>(bytes),          set.width,      set.height,
            set.format, static_cast<int32_t>(set.imageSize), set.imageCount, set.mipCount};
}

// The levels the read bytes hold: the chain that fits the image size when the
// stored data has mips, else one.
int32_t ReadMipCount(const TextureUploadRequest& request)
{
    if ((request.packedSettings & TextureUploadRequest::kHasMipMaps) == 0)
        return 1;
    const int32_t full = CalculateMipMapCount(request.width, request.height, 1);
    // Starts at one level and adds the next while the longer chain still fits. If one, two and
    // three levels take 64, 80 and 84 bytes, an image size of 80 gives 2.
    int32_t levels = 1;
    while (levels < full && static_cast<uint64_t>(CalculateImageSizeWithMips(request.width, request.height, request.format, levels + 1)) <=
                                request.imageSize)
        ++levels;
    return levels;
}

// The preparation job: the scaled copy (first set) and the corner copy with
// extended edges (second set) of every image and level, from the read bytes,
// as the synchronous upload makes them.
void PrepareUploadImageSets(void* userData)
{
    // Needs the read to be finished and the set pointers to be in place, since source and both
    // destinations lie in the same staging block, one after the other.
    TextureUploadRequest& request = *static_cast<TextureUploadRequest*>(userData);
    if (request.width == 0 || request.height == 0)
        return;
    const uint64_t readBytes = request.imageSize * static_cast<uint64_t>(std::max(request.imageCount, 0));
    const TextureImagesView read{request.data,   static_cast<size_t>(readBytes),          request.width,      request.height,
                                 request.format, static_cast<int32_t>(request.imageSize), request.imageCount, ReadMipCount(request)};
    const TextureImagesView scaled = ViewOf(request.firstImageSet);
    const TextureImagesView corner = ViewOf(request.secondImageSet);
    const bool keepPadded = request.GetUsageMode() == Texture2D::kUsageModeKeepPadded;
    for (int32_t image = 0; image < request.imageCount; ++image)
    {
        for (int32_t level = 0; level < request.GetMipCount(); ++level)
        {
            // In this mode UploadRequest takes only the second set, so filling the first would be
            // wasted work.
            if (!keepPadded)
                CopyTextureImageInto(read, scaled, image, level, false, true);
            CopyTextureImageInto(read, corner, image, level, true, false);
        }
    }
}

uint32_t NextPowerOfTwo(uint32_t value)
{
    uint32_t size = 1;
    // Rounds up: 5 gives 8, and 0 gives 1. The second condition stops at 0x80000000, because one
    // more shift would make the size 0 and the loop would never end.
    while (size < value && size < 0x80000000u)
        size <<= 1;
    return size;
}
} // namespace

uint32_t TextureUploadRequest::PackSettings(int32_t mipCount, int32_t aniso, int32_t dimension, int32_t usageMode, int32_t filterMode,
                                            int32_t wrapMode, int32_t colorSpace, bool hasMipMaps)
{
    // Each value is cut to its own field so that it can't spill into a neighbour. A value too
    // large wraps instead of being clamped: an aniso of 65 is stored as 1.
    return (static_cast<uint32_t>(mipCount) & kMipCountMask) | ((static_cast<uint32_t>(aniso) & 0x3F) << kAnisoShift) |
           ((static_cast<uint32_t>(dimension) & 0xF) << kDimensionShift) | ((static_cast<uint32_t>(usageMode) & 0xF) << kUsageModeShift) |
           ((static_cast<uint32_t>(filterMode) & 0x7) << kFilterModeShift) | ((static_cast<uint32_t>(wrapMode) & 0x3) << kWrapModeShift) |
           ((static_cast<uint32_t>(colorSpace) & 0x3) << kColorSpaceShift) | (hasMipMaps ? kHasMipMaps : 0u);
}

AsyncUploadManager::AsyncUploadManager()
{
    m_Waiting = CreateAtomicQueue();
    m_Ready = CreateAtomicQueue();
    m_FreeRecords = CreateAtomicStack();
    m_FreeNodes = CreateAtomicStack();
    // Nodes are recycled through this stack. When it runs empty the callers allocate another node,
    // which joins the pool after use, so the starting number is no limit.
    for (int32_t i = 0; i < kSlotCount * 2; ++i)
        m_FreeNodes->Push(AllocateAtomicQueueNode());
}

AsyncUploadManager::~AsyncUploadManager()
{
    // Reads and preparation jobs still in flight write into the staging
    // buffer: let them end first.
    for (Slot& slot : m_Slots)
    {
        AsyncReadWaitForRequest(slot.read);
        if (slot.request != nullptr && slot.request->preparationScheduled)
            SyncFence(slot.request->preparationFence);
    }
    auto freeRecord = [](TextureUploadRequest* request)
    {
        if (request != nullptr)
            KORVA_DELETE(request, MemLabel::GfxDevice);
    };
    // A queued request sits in just one place at a time, a slot, the held pointer, a queue or the
    // free stack, so walking all of them deletes each record once.
    for (Slot& slot : m_Slots)
        freeRecord(slot.request);
    freeRecord(m_HeldRequest);
    for (AtomicQueue* queue : {m_Waiting, m_Ready})
    {
        while (AtomicNode* node = queue->Dequeue())
        {
            // The request is taken out of the node before the node is freed.
            freeRecord(RequestOf(node));
            FreeAtomicQueueNode(node);
        }
        DestroyAtomicQueue(queue);
    }
    while (AtomicNode* node = m_FreeRecords->Pop())
    {
        freeRecord(RequestOf(node));
        FreeAtomicQueueNode(node);
    }
    while (AtomicNode* node = m_FreeNodes->Pop())
        FreeAtomicQueueNode(node);
    DestroyAtomicStack(m_FreeRecords);
    DestroyAtomicStack(m_FreeNodes);
    if (m_Staging != nullptr)
        KORVA_FREE(MemLabel::GfxDevice, m_Staging);
}

TextureUploadRequest* AsyncUploadManager::AcquireRequest()
{
    TextureUploadRequest* request = nullptr;
    if (AtomicNode* node = m_FreeRecords->Pop())
    {
        request = RequestOf(node);
        m_FreeNodes->Push(node);
    }
    else
    {
        request = KORVA_NEW(TextureUploadRequest, MemLabel::GfxDevice);
    }
    // A new record starts at 1. A recycled one keeps its count, so old fences stay finished: the
    // first use has fence 1 and leaves the count at 2, which is the fence of the next use.
    if (request->completionCount.load(std::memory_order_acquire) == 0)
        request->completionCount.store(1, std::memory_order_release);
    return request;
}

TextureUploadFence AsyncUploadManager::QueueRequest(TextureUploadRequest* request)
{
    AtomicNode* node = m_FreeNodes->Pop();
    if (node == nullptr)
        node = AllocateAtomicQueueNode();
    node->SetData(0, request);
    // The fence is read before the request is enqueued. Afterwards a pass may complete it and
    // raise the count, and the caller would get a fence that still looks unfinished.
    const uint32_t fence = request->completionCount.load(std::memory_order_acquire);
    // Counted before it can be dequeued, so that ResizeStagingBuffer can't find the counts equal
    // while this request is already waiting.
    m_Queued.fetch_add(1, std::memory_order_acq_rel);
    m_Waiting->Enqueue(node);
    return {request, fence};
}

bool AsyncUploadManager::IsUploadPending(const TextureUploadRequest* request, uint32_t fence)
{
    // True means there is nothing left to wait for: no request was given, or its count has moved
    // on from the fence. With fence 1, a count of 1 gives false and 2 gives true. The record may
    // be read after completion because records are recycled and deleted only with the manager.
    return request == nullptr || request->completionCount.load(std::memory_order_acquire) != fence;
}

TextureUploadFence AsyncUploadManager::GetTextureUpload(Object& object)
{
    const auto* texture = dynamic_cast<const Texture2D*>(&object);
    // An object that is not a Texture2D gives a default fence.
    if (texture == nullptr)
        return {};
    return texture->GetAsyncUploadFence();
}

void AsyncUploadManager::ReleaseRecord(TextureUploadRequest& request)
{
    // Only these two pointers are cleared; other fields may keep values from the last use, so
    // whoever acquires the record has to fill it in again.
    request.data = nullptr;
    request.texture = nullptr;
    AtomicNode* node = m_FreeNodes->Pop();
    if (node == nullptr)
        node = AllocateAtomicQueueNode();
    node->SetData(0, &request);
    // From this push on another thread may acquire the record, so nothing here may touch it
    // afterwards.
    m_FreeRecords->Push(node);
}

void AsyncUploadManager::CompleteRequest(TextureUploadRequest& request)
{
    ReleaseStaging(request.stagingSize);
    request.stagingSize = 0;
    ++m_Completed;
    // The count goes up before the record returns to the pool. In the other order a new user could
    // take the old count as its fence and see its upload finished at once.
    request.completionCount.fetch_add(1, std::memory_order_acq_rel);
    ReleaseRecord(request);
}

// Takes a contiguous block from the ring, or returns null without changing anything. Unwrapped,
// the used bytes run from read to write; wrapped, they run from read to m_EndOfData and from 0 to
// write.
uint8_t* AsyncUploadManager::AllocateStaging(uint32_t bytes)
{
    if (m_Staging == nullptr)
        return nullptr;
    const uint32_t read = m_ReadPosition.load(std::memory_order_acquire);
    const uint32_t write = m_WritePosition.load(std::memory_order_acquire);
    uint32_t at = 0;
    if (!m_Wrapped.load(std::memory_order_acquire))
    {
        if (read > write)
            return nullptr;
        // With size 100, read 40 and write 80, a block of 30 doesn't fit behind 80 but fits in the
        // 40 bytes at the front. It goes to 0, m_EndOfData becomes 80 and write becomes 30. If
        // read equals write the ring is empty and the whole size counts as free.
        if (static_cast<uint64_t>(write) + bytes <= m_StagingSize)
            at = write;
        else if (bytes <= (read == write ? m_StagingSize : read))
        {
            m_EndOfData.store(write, std::memory_order_release);
            m_Wrapped.store(true, std::memory_order_release);
            at = 0;
        }
        else
            return nullptr;
    }
    else
    {
        // Once wrapped, a block must end at least one byte before read: with read 40 and write 30,
        // 9 bytes fit and 10 do not.
        if (read == 0 || static_cast<uint64_t>(write) + bytes > read - 1)
            return nullptr;
        at = write;
    }
    m_WritePosition.store(at + bytes, std::memory_order_release);
    return m_Staging + at;
}

// Gives space back by size alone, moving the read position on from the oldest end.
void AsyncUploadManager::ReleaseStaging(uint32_t bytes)
{
    uint32_t read = m_ReadPosition.load(std::memory_order_acquire);
    const uint32_t write = m_WritePosition.load(std::memory_order_acquire);
    // The read position follows the wrap only when the upper part is used up. With read 40,
    // m_EndOfData 80 and write 30, releasing 40 moves read to 80; releasing 30 more first sets it
    // to 0 and clears the wrap, then moves it to 30, where the ring is empty.
    if (m_Wrapped.load(std::memory_order_acquire) && write != 0 && read >= m_EndOfData.load(std::memory_order_acquire))
    {
        read = 0;
        m_Wrapped.store(false, std::memory_order_release);
    }
    // The limit keeps the read position from passing the end of the part it is in.
    const uint32_t limit = m_Wrapped.load(std::memory_order_acquire) ? m_EndOfData.load(std::memory_order_acquire) : write;
    m_ReadPosition.store(std::min(read + bytes, limit), std::memory_order_release);
}

TextureUploadRequest* AsyncUploadManager::DequeueWaiting()
{
    AtomicNode* node = m_Waiting->Dequeue();
    if (node == nullptr)
        return nullptr;
    // The request is read first, because a node pushed back may be refilled by another thread at
    // once.
    TextureUploadRequest* request = RequestOf(node);
    m_FreeNodes->Push(node);
    return request;
}

void AsyncUploadManager::StartQueuedRequests()
{
    // Without a buffer the requests stay queued; the resize step that runs just before this one in
    // the pass creates it.
    if (m_Staging == nullptr)
        return;
    // A request held back by an earlier pass goes first, which keeps the order of queueing.
    TextureUploadRequest* request = m_HeldRequest != nullptr ? m_HeldRequest : DequeueWaiting();
    m_HeldRequest = nullptr;
    // A slot is free when its read status is kAsyncReadCreated, the state ProcessReads puts back.
    while (request != nullptr && m_Slots[m_StartIndex].read.GetStatus() == kAsyncReadCreated)
    {
        const uint64_t readBytes = request->imageSize * static_cast<uint64_t>(std::max(request->imageCount, 0));
        const bool prepare = (request->packedSettings & TextureUploadRequest::kNeedsPreparation) != 0;
        // The read bytes, then with preparation the first and the second
        // image set, each followed by one pixel of its format.
        uint64_t staging = readBytes + static_cast<uint64_t>(GetTextureDataPaddingBytes(request->format));
        uint64_t setOffsets[2] = {0, 0};
        if (prepare)
        {
            const TextureUploadImageSet* sets[2] = {&request->firstImageSet, &request->secondImageSet};
            for (int32_t i = 0; i < 2; ++i)
            {
                setOffsets[i] = staging;
                staging += sets[i]->imageSize * static_cast<uint64_t>(std::max(sets[i]->imageCount, 0)) +
                           static_cast<uint64_t>(GetTextureDataPaddingBytes(sets[i]->format));
            }
        }
        // Rounds the total up to a multiple of 4, so 105 becomes 108. Since blocks follow each
        // other or start at 0, each block also starts on a multiple of 4.
        staging = (staging + 3) & ~uint64_t(3);
        // Records the size needed, up to 2 GB, for ResizeStagingBuffer to act on once nothing is
        // in flight.
        if (staging >= m_StagingSize)
            m_WantedStagingSize = static_cast<uint32_t>(std::min<uint64_t>(staging, 0x80000000u));
        uint8_t* bytes = staging <= m_StagingSize ? AllocateStaging(static_cast<uint32_t>(staging)) : nullptr;
        if (bytes == nullptr)
        {
            // No room now: the request is kept for the next pass, when uploads may have freed
            // space or the buffer may have grown.
            m_HeldRequest = request;
            return;
        }
        request->data = bytes;
        request->stagingSize = static_cast<uint32_t>(staging);
        // A recycled record may still have this set from its last use, and ProcessReads would then
        // never schedule the job.
        request->preparationScheduled = false;
        if (prepare)
        {
            request->firstImageSet.data = bytes + setOffsets[0];
            request->secondImageSet.data = bytes + setOffsets[1];
        }
        Slot& slot = m_Slots[m_StartIndex];
        slot.request = request;
        slot.read.m_Path = request->path;
        slot.read.m_Buffer = bytes;
        slot.read.m_Size = readBytes;
        slot.read.m_Offset = request->fileOffset;
        slot.read.m_Kind = kAsyncReadBytes;
        // Exactly the request's bytes: a region of another size would be read
        // past the staging space or leave it short.
        if (readBytes == 0 || request->fileSize != readBytes)
            slot.read.m_Status.store(kAsyncReadFailed, std::memory_order_release);
        else
            AsyncReadRequest(slot.read);
        ++m_Started;
        m_StartIndex = (m_StartIndex + 1) % kSlotCount;
        request = DequeueWaiting();
    }
    // Reached when the slots are full or the queue is empty. In the first case the request already
    // dequeued must be kept, or it would be lost.
    m_HeldRequest = request;
}

// Takes slots in the order they were started and stops at the first that isn't finished, even if
// later reads are done. The ready queue therefore keeps the order of starting.
void AsyncUploadManager::ProcessReads()
{
    for (int32_t visited = 0; visited < kSlotCount; ++visited)
    {
        Slot& slot = m_Slots[m_FinishIndex];
        const int32_t status = slot.read.GetStatus();
        // kAsyncReadCreated at the finish index means an empty slot, so no started read is left
        // behind it.
        if (status == kAsyncReadInProgress || status == kAsyncReadCreated)
            return;
        TextureUploadRequest& request = *slot.request;
        if (status == kAsyncReadDone && (request.packedSettings & TextureUploadRequest::kNeedsPreparation) != 0)
        {
            // The job is scheduled once, on the first visit after the read. Later passes only poll
            // its fence, so the pass is not blocked here while the job runs.
            if (!request.preparationScheduled)
            {
                request.preparationScheduled = true;
                ScheduleJob(request.preparationFence, &PrepareUploadImageSets, &request);
            }
            if (!IsFenceDone(request.preparationFence))
                return;
        }
        if (status == kAsyncReadDone)
        {
            AtomicNode* node = m_FreeNodes->Pop();
            if (node == nullptr)
                node = AllocateAtomicQueueNode();
            node->SetData(0, &request);
            m_Ready->Enqueue(node);
        }
        else
        {
            PrintConsole("async texture load: failed to load %s from %s\n", request.name.c_str(), request.path.c_str());
            // Nothing is uploaded, but the count still goes up, so anyone waiting on the fence is
            // released.
            CompleteRequest(request);
        }
        // The slot is free for another read from here on, while the request's staging bytes stay
        // taken until CompleteRequest.
        slot.request = nullptr;
        slot.read.m_Status.store(kAsyncReadCreated, std::memory_order_release);
        m_FinishIndex = (m_FinishIndex + 1) % kSlotCount;
    }
}

bool AsyncUploadManager::UploadRequest(GfxDevice& device, TextureUploadRequest& request)
{
    GLTextureSettings settings;
    settings.Reset();
    settings.m_FilterMode = request.GetFilterMode();
    settings.m_Aniso = request.GetAniso();
    settings.m_MipBias = request.mipBias;
    settings.m_WrapMode = request.GetWrapMode();
    settings.ClampFilterForTextureFormat(request.format);
    // Extra data, when present, replaces the read bytes for cubes and for images without
    // preparation; prepared images always come from their sets.
    const uint8_t* data = request.extraData != nullptr ? request.extraData : request.data;
    const bool hasMips = (request.packedSettings & TextureUploadRequest::kHasMipMaps) != 0;
    const bool hasSecond = (request.packedSettings & TextureUploadRequest::kHasSecondImageSet) != 0;
    const int32_t colorSpace = request.GetColorSpace();
    switch (request.GetDimension())
    {
    case 2:
    {
        struct Target
        {
            TextureID texture;
            const uint8_t* data;
            uint64_t size;
            int32_t width;
            int32_t height;
            int32_t format;
        };
        Target targets[2];
        int32_t targetCount = 0;
        bool nonPowerOfTwo = false;
        const TextureUploadImageSet& first = request.firstImageSet;
        const TextureUploadImageSet& second = request.secondImageSet;
        // Without preparation one or two textures get the same bytes. With it, the keep-padded
        // mode uploads the corner copy to the main texture; otherwise the main texture gets the
        // scaled copy and the second texture, if there is one, the corner copy.
        if ((request.packedSettings & TextureUploadRequest::kNeedsPreparation) == 0)
        {
            nonPowerOfTwo = !Texture::IsPowerOfTwoSize(request.width) || !Texture::IsPowerOfTwoSize(request.height);
            targets[targetCount++] = {request.textureID, data, request.imageSize, request.width, request.height, request.format};
            if (hasSecond)
                targets[targetCount++] = {request.secondTextureID, data, request.imageSize, request.width, request.height, request.format};
        }
        else if (request.GetUsageMode() == Texture2D::kUsageModeKeepPadded)
        {
            targets[targetCount++] = {request.textureID, second.data, second.imageSize, second.width, second.height, request.format};
        }
        else
        {
            targets[targetCount++] = {request.textureID, first.data, first.imageSize, first.width, first.height, first.format};
            if (hasSecond)
                targets[targetCount++] = {request.secondTextureID, second.data,   second.imageSize, second.width,
                                          second.height,           request.format};
        }
        TextureUploadRecord record;
        record.mipCount = request.GetMipCount();
        record.uploadFlags = static_cast<uint32_t>(request.uploadFlags);
        record.usageMode = request.GetUsageMode();
        record.colorSpace = colorSpace;
        record.masterTextureLimit = Texture::GetMasterTextureLimit();
        bool uploaded = true;
        for (int32_t i = 0; i < targetCount; ++i)
        {
            const Target& target = targets[i];
            // A target without a texture name is passed over.
            if (target.texture == 0)
                continue;
            record.texture = target.texture;
            record.data = target.data;
            record.dataSize = static_cast<size_t>(target.size);
            record.width = target.width;
            record.height = target.height;
            record.format = target.format;
            uploaded = UploadTextureData(record);
            settings.Apply(target.texture, 2, hasMips, colorSpace, 2, nonPowerOfTwo);
        }
        return uploaded;
    }
    case 4:
        device.UploadTextureCube(request.textureID, data, static_cast<size_t>(request.imageSize), static_cast<size_t>(request.faceSize),
                                 request.width, request.format, request.GetMipCount(), static_cast<uint32_t>(request.uploadFlags),
                                 colorSpace);
        settings.Apply(request.textureID, 4, hasMips, colorSpace, 2, false);
        return true;
    default:
        return false;
    }
}

// Runs one pass. The budget is tested before each upload, not during it, so a single large upload
// can exceed it. A slice of zero or less uploads nothing but still collects reads and starts new
// ones.
void AsyncUploadManager::AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMs, int32_t stagingSizeMB, TextureID waitTextureID)
{
    const uint64_t start = mach_absolute_time();
    // Milliseconds to nanoseconds: 2 gives 2000000.
    const uint64_t budget = static_cast<uint64_t>(std::max(timeSliceMs, 0)) * 1000000u;
    ProcessReads();
    while (MachTicksToNanoseconds(mach_absolute_time() - start) < budget)
    {
        AtomicNode* node = m_Ready->Dequeue();
        if (node == nullptr)
            break;
        TextureUploadRequest& request = *RequestOf(node);
        m_FreeNodes->Push(node);
        if ((request.packedSettings & TextureUploadRequest::kNeedsPreparation) != 0)
            SyncFence(request.preparationFence);
        const uint64_t uploadStart = mach_absolute_time();
        const bool uploaded = UploadRequest(device, request);
        m_LongestUploadNanoseconds = std::max(m_LongestUploadNanoseconds, MachTicksToNanoseconds(mach_absolute_time() - uploadStart));
        // The extra data belongs to the request and is freed here whether or not the upload
        // succeeded; clearing the pointer keeps the recycled record from using it again.
        if (request.extraData != nullptr)
        {
            KORVA_FREE(MemLabel::GfxDevice, request.extraData);
            request.extraData = nullptr;
        }
        if (!uploaded)
            ErrorString("AsyncResourceUpload failed.");
        if (!request.name.empty())
            device.SetTextureName(request.textureID, request.name.c_str());
        // Copied out because the record may belong to another user as soon as CompleteRequest
        // returns.
        const TextureID uploadedID = request.textureID;
        CompleteRequest(request);
        // Stops early once the texture being waited for is done, so the waiting caller gets
        // control back sooner.
        if (waitTextureID != 0 && uploadedID == waitTextureID)
            break;
    }
    m_LastPassNanoseconds = MachTicksToNanoseconds(mach_absolute_time() - start);
    m_LongestPassNanoseconds = std::max(m_LongestPassNanoseconds, m_LastPassNanoseconds);
    // The resize has to come before new reads are started, as those point into the buffer and
    // would keep it from being replaced.
    ResizeStagingBuffer(stagingSizeMB);
    StartQueuedRequests();
}

void AsyncUploadManager::ResizeStagingBuffer(int32_t stagingSizeMB)
{
    // Requests started but not completed still hold pointers into the buffer.
    if (m_Started != m_Completed)
        return;
    int32_t started = m_Started;
    // If each queued request was also started and completed, the memory is given up and the counts
    // restart at 0. The exchange does the test and the reset in one step, so a request queued at
    // that moment makes it fail and the buffer stays. It works on a copy because a failed exchange
    // overwrites its argument.
    if (m_HeldRequest == nullptr && m_Queued.compare_exchange_strong(started, 0, std::memory_order_acq_rel))
    {
        if (m_Staging != nullptr)
            KORVA_FREE(MemLabel::GfxDevice, m_Staging);
        m_Staging = nullptr;
        m_StagingSize = m_WantedStagingSize = m_StagingAllocation = 0;
        m_Started = m_Completed = 0;
        m_ReadPosition = m_WritePosition = m_EndOfData = 0;
        m_Wrapped = false;
        return;
    }
    const uint64_t asked = static_cast<uint64_t>(std::max(stagingSizeMB, 0)) * 1048576u;
    // The larger of the recorded need and the setting wins. A setting of 4 MB (4194304) and a
    // request of 5000000 bytes give a ring of 5000000 in a block of 8388608.
    m_WantedStagingSize = static_cast<uint32_t>(std::min<uint64_t>(std::max<uint64_t>(m_WantedStagingSize, asked), 0x80000000u));
    if (m_WantedStagingSize <= m_StagingSize)
        return;
    const uint32_t size = NextPowerOfTwo(m_WantedStagingSize);
    auto* buffer = static_cast<uint8_t*>(KORVA_MALLOC_ALIGNED(MemLabel::GfxDevice, size, 16));
    // The old buffer is freed only after the new one exists, so a failed allocation leaves the
    // ring as it was. Nothing is copied, since no request is using it.
    if (buffer == nullptr)
        return;
    if (m_Staging != nullptr)
        KORVA_FREE(MemLabel::GfxDevice, m_Staging);
    // The ring spans the wanted size inside its power-of-two block.
    m_Staging = buffer;
    m_StagingSize = m_WantedStagingSize;
    m_StagingAllocation = size;
    m_PeakStagingSize = std::max(m_PeakStagingSize, size);
    m_ReadPosition = m_WritePosition = m_EndOfData = 0;
    m_Wrapped = false;
}

void AsyncUploadManager::WaitForPendingRead()
{
    // Only the oldest slot matters, because ProcessReads can't get past it.
    Slot& slot = m_Slots[m_FinishIndex];
    if (slot.read.GetStatus() == kAsyncReadInProgress)
        AsyncReadWaitForRequest(slot.read);
}

// Blocks by running passes of 2 ms until the count leaves the fence. A null request returns at
// once.
void AsyncUploadManager::SyncAsyncResourceUpload(GfxDevice& device, TextureUploadRequest* request, uint32_t fence, int32_t stagingSizeMB)
{
    const TextureID waitID = request != nullptr ? request->textureID : 0;
    while (!IsUploadPending(request, fence))
    {
        AsyncResourceUpload(device, 2, stagingSizeMB, waitID);
        if (IsUploadPending(request, fence))
            return;
        // Only a slot that is reading can be waited on; a held request or an
        // empty slot moves on in the next pass.
        if (m_Queued.load(std::memory_order_acquire) != 0)
            WaitForPendingRead();
    }
}

void AsyncUploadManager::ApplyQualitySettings()
{
    // Does nothing until there is a graphics device.
    if (!IsGfxDevice())
        return;
    QualityServices& quality = GetQualityServices();
    GetGfxDevice().AsyncResourceUpload(quality.GetAsyncUploadTimeSlice(), quality.GetAsyncUploadBufferSize(), 0);
}

AsyncUploadManager* GetAsyncUploadManager()
{
    return s_AsyncUploadManager;
}

void CreateAsyncUploadManager()
{
    // A second call keeps the existing manager.
    if (s_AsyncUploadManager == nullptr)
        s_AsyncUploadManager = KORVA_NEW(AsyncUploadManager, MemLabel::Default);
}

void DestroyAsyncUploadManager()
{
    KORVA_DELETE(s_AsyncUploadManager, MemLabel::Default);
    // Cleared so that GetAsyncUploadManager returns null from now on, which the hooks test for.
    s_AsyncUploadManager = nullptr;
}

void InstallAsyncUploadHooks()
{
    AsyncUploadHooks hooks;
    hooks.upload = [](GfxDevice& device, int32_t timeSliceMs, int32_t bufferSizeMB, uint32_t waitTextureID)
    {
        // The manager is looked up at each call and not captured, so the hooks may be installed
        // before it exists and do nothing once it is gone.
        if (AsyncUploadManager* manager = GetAsyncUploadManager())
            manager->AsyncResourceUpload(device, timeSliceMs, bufferSizeMB, waitTextureID);
    };
    hooks.sync = [](GfxDevice& device, uint64_t fence, void* request, int32_t bufferSizeMB)
    {
        // The hook carries the fence in 64 bits; it is cut to the 32 bits of the completion count
        // it is compared with.
        if (AsyncUploadManager* manager = GetAsyncUploadManager())
            manager->SyncAsyncResourceUpload(device, static_cast<TextureUploadRequest*>(request), static_cast<uint32_t>(fence),
                                             bufferSizeMB);
    };
    SetAsyncUploadHooks(hooks);
}

void RemoveAsyncUploadHooks()
{
    SetAsyncUploadHooks(AsyncUploadHooks());
}
