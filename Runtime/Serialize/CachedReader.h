#pragma once

#include <cstdint>
#include <cstring>

class CacheReaderBase;
class ResourceImage;

// The cursor of the stream reads: reads bytes out of the block that its source
// lends it, moving to another block only at edges. It reads one object (or one
// header) in [minimum, maximum); a read outside that range or outside the source
// yields zeros and the first such read is reported as corruption, after which the
// cursor yields only zeros. One thread at a time.
class CachedReader
{
public:
    static constexpr int kResourceImageCount = 3;

    CachedReader();
    CachedReader(const CachedReader&) = delete;
    CachedReader& operator=(const CachedReader&) = delete;

    // Reads [start, start + size) of the source.
    void InitRead(CacheReaderBase& source, uint64_t start, uint64_t size);
    // Releases the block and returns the position reached.
    uint64_t End();

    void SetPosition(uint64_t position);
    uint64_t GetPosition() const { return m_Current - m_BlockStart + static_cast<uint64_t>(m_Block) * m_BlockSize; }

    // Reads at the cursor.
    void Read1(void* out) { ReadFixed<1>(out); }
    void Read2(void* out) { ReadFixed<2>(out); }
    void Read4(void* out) { ReadFixed<4>(out); }
    void Read8(void* out) { ReadFixed<8>(out); }
    void ReadSwappedUInt16(uint16_t* out)
    {
        ReadFixed<2>(out);
        *out = __builtin_bswap16(*out);
    }
    void Read4Swapped(void* out)
    {
        uint32_t value;
        ReadFixed<4>(&value);
        value = __builtin_bswap32(value);
        memcpy(out, &value, 4);
    }
    // Each 32-bit half swapped, and the halves exchanged.
    void Read8Swapped(void* out)
    {
        uint64_t value;
        ReadFixed<8>(&value);
        value = __builtin_bswap64(value);
        memcpy(out, &value, 8);
    }

    // Reads at an absolute position; the cursor ends after the value. The caller swaps.
    void Read1At(void* out, uint64_t position) { ReadFixedAt<1>(out, position); }
    void ReadUInt16At(void* out, uint64_t position) { ReadFixedAt<2>(out, position); }
    void Read4At(void* out, uint64_t position) { ReadFixedAt<4>(out, position); }
    void Read8At(void* out, uint64_t position) { ReadFixedAt<8>(out, position); }

    // Bulk read: whole blocks go straight from the source into the buffer.
    void Read(void* buffer, uint64_t size);
    void Skip(uint64_t size);
    void Align4()
    {
        const uint32_t offset = static_cast<uint32_t>(m_Current - m_BlockStart);
        m_Current = m_BlockStart + ((offset + 3u) & ~3u);
    }

    // Whether a read left the allowed range or the source failed: the data read is
    // not to be trusted. Never clears for the life of the cursor.
    bool IsOutOfBounds() const { return m_OutOfBounds; }
    // True when size more bytes fit in the allowed range from the cursor; reports the
    // corruption and sets the flag otherwise (for stored counts before allocating).
    bool CheckAvailable(uint64_t size);
    uint64_t GetMaximumPosition() const { return m_Maximum; }

    CacheReaderBase* GetCacheReader() const { return m_Source; }
    void SetResourceImages(ResourceImage* const images[kResourceImageCount]);
    ResourceImage* GetResourceImage(int index) const { return m_ResourceImages[index]; }

private:
    template <int Width> void ReadFixed(void* out)
    {
        if (m_BlockEnd - m_Current >= Width)
        {
            memcpy(out, m_Current, Width);
            m_Current += Width;
        }
        else
            UpdateReadCache(out, Width);
    }

    template <int Width> void ReadFixedAt(void* out, uint64_t position)
    {
        // The position is checked against the locked block before the cursor
        // moves: a refused read must not leave the cursor outside its block,
        // where the fast paths would copy whatever memory lies there.
        const uint64_t blockBegin = static_cast<uint64_t>(m_Block) * m_BlockSize;
        const int64_t available = m_BlockEnd - m_BlockStart;
        if (m_Block >= 0 && position >= blockBegin && available >= Width &&
            position - blockBegin <= static_cast<uint64_t>(available - Width))
        {
            m_Current = m_BlockStart + (position - blockBegin);
            memcpy(out, m_Current, Width);
            m_Current += Width;
        }
        else
            ReadAtSlow(out, Width, position);
    }

    // The slow path of every read: the value crosses a block edge or lies outside.
    void UpdateReadCache(void* buffer, uint64_t size);
    // A positioned read that the locked block cannot serve: moves only to a
    // position inside the allowed range, else yields zeros and stays failed.
    void ReadAtSlow(void* buffer, uint64_t size, uint64_t position);
    // False, with the report, when [position, position + size) leaves the source or
    // the allowed range; false without a report once the flag is set.
    bool CheckBounds(uint64_t position, uint64_t size);
    void LockBlock(int32_t block);
    void UnlockBlock();
    // Sets the flag; from here on every read yields zeros.
    void Fail();
    void ReportCorruption(const char* reason);

    uint8_t* m_Current;
    uint8_t* m_BlockStart;
    uint8_t* m_BlockEnd;
    CacheReaderBase* m_Source;
    int32_t m_Block; // -1 when no block is locked
    uint64_t m_BlockSize;
    uint64_t m_Minimum;
    uint64_t m_Maximum;
    bool m_OutOfBounds;
    ResourceImage* m_ResourceImages[kResourceImageCount];
};
