#pragma once

#include <atomic>
#include <cstdint>
#include <utility>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Jobs/JobTypes.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Strings/EngineString.h"

class AtomicQueue;
class AtomicStack;
struct AtomicNode;
class GfxDevice;
class Object;
class Texture;

// A prepared image block of an upload request; its data points into the
// request's staging bytes.
struct TextureUploadImageSet
{
    uint8_t* data = nullptr;
    uint64_t imageSize = 0;
    int32_t width = 0;
    int32_t height = 0;
    int32_t imageCount = 0;
    int32_t format = 0;
    int32_t mipCount = 0;
};

// One streamed texture upload: filled by the texture on the main or loading
// thread, read into staging bytes on the read thread, uploaded on the device's
// thread. A record is reused through the manager's pool; its completion count
// only grows, so (record, count at queue time) names one upload.
struct TextureUploadRequest
{
    // The packed settings word.
    static constexpr uint32_t kMipCountMask = 0xFF;
    static constexpr int kAnisoShift = 8;
    static constexpr int kDimensionShift = 14;
    static constexpr int kUsageModeShift = 18;
    static constexpr int kFilterModeShift = 22;
    static constexpr int kWrapModeShift = 25;
    static constexpr int kColorSpaceShift = 27;
    static constexpr uint32_t kNeedsPreparation = 1u << 29;
    static constexpr uint32_t kHasSecondImageSet = 1u << 30;
    static constexpr uint32_t kHasMipMaps = 1u << 31;

    static uint32_t PackSettings(int32_t mipCount, int32_t aniso, int32_t dimension, int32_t usageMode, int32_t filterMode,
                                 int32_t wrapMode, int32_t colorSpace, bool hasMipMaps);
    int32_t GetMipCount() const { return static_cast<int32_t>(packedSettings & kMipCountMask); }
    int32_t GetAniso() const { return static_cast<int32_t>((packedSettings >> kAnisoShift) & 0x3F); }
    int32_t GetDimension() const { return static_cast<int32_t>((packedSettings >> kDimensionShift) & 0xF); }
    int32_t GetUsageMode() const { return static_cast<int32_t>((packedSettings >> kUsageModeShift) & 0xF); }
    int32_t GetFilterMode() const { return static_cast<int32_t>((packedSettings >> kFilterModeShift) & 0x7); }
    int32_t GetWrapMode() const { return static_cast<int32_t>((packedSettings >> kWrapModeShift) & 0x3); }
    int32_t GetColorSpace() const { return static_cast<int32_t>((packedSettings >> kColorSpaceShift) & 0x3); }
    void SetWrapMode(int32_t wrapMode)
    {
        packedSettings = (packedSettings & ~(3u << kWrapModeShift)) | ((static_cast<uint32_t>(wrapMode) & 3u) << kWrapModeShift);
    }

    TextureID textureID = 0;
    TextureID secondTextureID = 0;
    uint64_t imageSize = 0;
    uint64_t faceSize = 0;
    int32_t imageCount = 1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t dataWidth = 0;
    int32_t dataHeight = 0;
    int32_t uploadFlags = 1;
    float mipBias = 0.0f;
    int32_t format = 0;
    uint32_t packedSettings = 0;
    uint8_t* data = nullptr;
    uint8_t* extraData = nullptr;
    TextureUploadImageSet secondImageSet;
    TextureUploadImageSet firstImageSet;
    Texture* texture = nullptr;
    uint32_t fileOffset = 0;
    // The bytes the stream region holds: a read of another size fails.
    uint32_t fileSize = 0;
    std::atomic<uint32_t> completionCount{1};
    uint32_t stagingSize = 0;
    JobFence preparationFence;
    // Set when the preparation job was scheduled for the current read.
    bool preparationScheduled = false;
    EngineString path;
    EngineString name;
};

// A request and the completion count it was queued at; a fence of 0 names
// no queued upload.
struct TextureUploadFence
{
    TextureUploadRequest* request = nullptr;
    uint32_t fence = 0;
};

// Streams texture pixels from files to the device without stalling the main
// thread: queued requests take space in a staging ring, are read there by the
// asynchronous read thread through 32 slots, and are uploaded on the device's
// thread within each pass's time slice. The staging buffer grows only while
// nothing is in flight and goes when the manager is idle.
//
// Threads: requests are acquired and queued on the main or loading thread
// (lock-free queues and pools); everything else runs on the device's thread,
// which alone changes the counters, slot indices and staging positions.
class AsyncUploadManager
{
public:
    static constexpr int32_t kSlotCount = 32;

    AsyncUploadManager();
    ~AsyncUploadManager();
    AsyncUploadManager(const AsyncUploadManager&) = delete;
    AsyncUploadManager& operator=(const AsyncUploadManager&) = delete;

    // A free record (new ones start with completion count 1); the caller
    // fills it and queues it.
    TextureUploadRequest* AcquireRequest();
    TextureUploadFence QueueRequest(TextureUploadRequest* request);
    // True once the upload queued with the fence finished or failed.
    static bool IsUploadPending(const TextureUploadRequest* request, uint32_t fence);
    // A 2D texture's upload in flight, else an empty fence.
    static TextureUploadFence GetTextureUpload(Object& object);

    // One time-sliced pass on the device's thread; stops after the request
    // of waitTextureID (0: none).
    void AsyncResourceUpload(GfxDevice& device, int32_t timeSliceMs, int32_t stagingSizeMB, TextureID waitTextureID);
    // Runs passes until the request is past the fence.
    void SyncAsyncResourceUpload(GfxDevice& device, TextureUploadRequest* request, uint32_t fence, int32_t stagingSizeMB);
    // One pass with the quality level's slice and buffer size.
    void ApplyQualitySettings();

    // What the last pass measured and the staging state, for callers that
    // report them.
    uint64_t GetLastPassNanoseconds() const { return m_LastPassNanoseconds; }
    uint64_t GetLongestPassNanoseconds() const { return m_LongestPassNanoseconds; }
    uint64_t GetLongestUploadNanoseconds() const { return m_LongestUploadNanoseconds; }
    // The ring's size (the wanted size) and its block's (the power of two at
    // or above it).
    uint32_t GetStagingSize() const { return m_StagingSize; }
    uint32_t GetStagingAllocationSize() const { return m_StagingAllocation; }
    uint32_t GetPeakStagingSize() const { return m_PeakStagingSize; }
    bool HasHeldRequest() const { return m_HeldRequest != nullptr; }
    int32_t GetQueuedCount() const { return m_Queued.load(std::memory_order_acquire); }

private:
    struct Slot
    {
        AsyncReadCommand read;
        TextureUploadRequest* request = nullptr;
    };

    void ProcessReads();
    void StartQueuedRequests();
    void ResizeStagingBuffer(int32_t stagingSizeMB);
    void WaitForPendingRead();
    bool UploadRequest(GfxDevice& device, TextureUploadRequest& request);
    void CompleteRequest(TextureUploadRequest& request);
    void ReleaseRecord(TextureUploadRequest& request);
    TextureUploadRequest* DequeueWaiting();

    // The staging ring (positions change only on the device's thread).
    uint8_t* AllocateStaging(uint32_t bytes);
    void ReleaseStaging(uint32_t bytes);

    Slot m_Slots[kSlotCount];
    int32_t m_StartIndex = 0;
    int32_t m_FinishIndex = 0;
    int32_t m_Started = 0;
    int32_t m_Completed = 0;
    std::atomic<int32_t> m_Queued{0};

    uint8_t* m_Staging = nullptr;
    uint32_t m_StagingSize = 0;
    uint32_t m_WantedStagingSize = 0;
    uint32_t m_StagingAllocation = 0;
    uint32_t m_PeakStagingSize = 0;
    std::atomic<uint32_t> m_ReadPosition{0};
    std::atomic<uint32_t> m_WritePosition{0};
    std::atomic<uint32_t> m_EndOfData{0};
    std::atomic<bool> m_Wrapped{false};

    AtomicQueue* m_Waiting = nullptr;
    AtomicQueue* m_Ready = nullptr;
    AtomicStack* m_FreeRecords = nullptr;
    AtomicStack* m_FreeNodes = nullptr;
    TextureUploadRequest* m_HeldRequest = nullptr;

    uint64_t m_LastPassNanoseconds = 0;
    uint64_t m_LongestPassNanoseconds = 0;
    uint64_t m_LongestUploadNanoseconds = 0;
};

// Made by the textures module's init callback, destroyed by its cleanup;
// null outside.
AsyncUploadManager* GetAsyncUploadManager();
void CreateAsyncUploadManager();
void DestroyAsyncUploadManager();

// The device's upload calls reach the manager through these (the textures
// module's registration installs them).
void InstallAsyncUploadHooks();
void RemoveAsyncUploadHooks();
