#pragma once

#include <cstdint>
#include <cstring>

class CacheWriterBase;

// The cursor of the stream writes: copies into the block its sink lends it and
// moves to the next block at edges. One thread at a time, from InitWrite to
// CompleteWriting.
class CachedWriter
{
public:
    CachedWriter();
    CachedWriter(const CachedWriter&) = delete;
    CachedWriter& operator=(const CachedWriter&) = delete;

    void InitWrite(CacheWriterBase& sink);
    // Releases the block and tells the sink the final size. False when a block
    // could not be had on the way (bytes were lost) or the sink refuses.
    bool CompleteWriting();

    void Write1(const void* data) { WriteFixed<1>(data); }
    void Write2(const void* data) { WriteFixed<2>(data); }
    void Write4(const void* data) { WriteFixed<4>(data); }
    void Write8(const void* data) { WriteFixed<8>(data); }
    void Write(const void* data, uint64_t size)
    {
        if (size == 0)
            return;
        if (m_BlockEnd - m_Current > 0 && static_cast<uint64_t>(m_BlockEnd - m_Current) > size)
        {
            memcpy(m_Current, data, size);
            m_Current += size;
        }
        else
            WriteChunks(data, size);
    }

    void SetPosition(uint64_t position);
    uint64_t GetPosition() const { return m_Current - m_BlockStart + static_cast<uint64_t>(m_Block) * m_BlockSize; }
    // Zero bytes up to the next multiple of 4 of the position.
    void Align4();

    CacheWriterBase* GetCacheWriter() const { return m_Sink; }

private:
    template <int Width> void WriteFixed(const void* data)
    {
        // Strictly less: a value that ends exactly at the block end goes the slow way,
        // which moves on to the next block.
        if (m_BlockEnd - m_Current > Width)
        {
            memcpy(m_Current, data, Width);
            m_Current += Width;
        }
        else
            UpdateWriteCache(data, Width);
    }

    // The slow path: the bytes reach or cross a block edge (at most one block).
    void UpdateWriteCache(const void* data, uint64_t size);
    void WriteChunks(const void* data, uint64_t size);
    void LockBlock(int32_t block);

    uint8_t* m_Current;
    uint8_t* m_BlockStart;
    uint8_t* m_BlockEnd;
    int32_t m_Block;
    CacheWriterBase* m_Sink;
    uint64_t m_BlockSize;
    bool m_Failed;
};
