#pragma once

#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Strings/EngineString.h"

// A source over a file, read through the asynchronous read service into two block
// buffers: locking a block also starts the read of the next one into the other
// buffer, so reading ahead overlaps with the transfer of the current block. The
// file's size is taken once, at construction. One thread at a time.
class FileCacherRead : public CacheReaderBase
{
public:
    FileCacherRead(const char* path, uint64_t cacheSize);
    // Waits for the reads in flight and closes the service's handle of the file.
    ~FileCacherRead() override;

    bool DirectRead(void* buffer, uint64_t position, uint64_t size) override;
    // False, with an empty block, for a block beyond the end or whose read failed.
    bool LockCacheBlock(int32_t block, uint8_t** start, uint8_t** end) override;
    void UnlockCacheBlock(int32_t block) override;
    uint64_t GetCacheSize() const override { return m_CacheSize; }
    const char* GetPathName() const override { return m_Path.c_str(); }
    uint64_t GetFileLength() const override { return m_FileSize; }

private:
    static constexpr int kSlotCount = 2;

    struct Slot
    {
        uint8_t* m_Buffer = nullptr;
        int32_t m_Block = -1;
        int32_t m_Locked = 0;
        AsyncReadCommand m_Request;
    };

    bool IsReading(const Slot& slot) const { return slot.m_Request.GetStatus() == kAsyncReadInProgress; }
    int ChooseSlot();
    // False when the block lies beyond the end of the file.
    bool StartRead(Slot& slot, int32_t block);

    uint64_t m_CacheSize;
    uint64_t m_FileSize;
    EngineString m_Path;
    Slot m_Slots[kSlotCount];
    AsyncReadCommand m_DirectRequest;
};
