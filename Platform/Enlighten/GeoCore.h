#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// The GI kit's foundation: releasable objects, the memory allocator hook with
// allocation tags, and the stream interface its readers read through.
namespace Geo
{
// A 128-bit identifier of a system or probe set, in the engine's hash layout.
struct GeoGuid
{
    uint64_t words[2] = {0, 0};
    bool operator==(const GeoGuid& other) const = default;
};

// An object the kit hands out and the holder gives back with Release.
class IGeoReleasable
{
public:
    virtual void Release() = 0;

protected:
    virtual ~IGeoReleasable() = default;
};

// Where every kit allocation goes. The tag names what is allocated or freed;
// an allocation and its free may carry different tags.
class IGeoMemoryAllocator
{
public:
    virtual ~IGeoMemoryAllocator() = default;
    // Null when the memory cannot be had. Alignment is a power of two.
    virtual void* Allocate(size_t size, size_t alignment, const char* tag) = 0;
    virtual void Free(void* pointer, const char* tag) = 0;
};

// The C library's aligned allocation.
class AnsiAllocator : public IGeoMemoryAllocator
{
public:
    void* Allocate(size_t size, size_t alignment, const char* tag) override;
    void Free(void* pointer, const char* tag) override;
};

// Null puts back the kit's own AnsiAllocator. Installed once at start-up,
// before any kit object exists, and removed after the last is gone.
void SetMemoryAllocator(IGeoMemoryAllocator* allocator);
IGeoMemoryAllocator* GetMemoryAllocator();

void* GeoAlignedMalloc(size_t size, size_t alignment, const char* tag);
// Null is ignored.
void GeoAlignedFree(void* pointer, const char* tag);

template <class T, class... Args> T* GeoNew(const char* tag, Args&&... args)
{
    void* memory = GeoAlignedMalloc(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), tag);
    return memory != nullptr ? new (memory) T(std::forward<Args>(args)...) : nullptr;
}

template <class T> void GeoDelete(T* object, const char* tag)
{
    if (object == nullptr)
        return;
    object->~T();
    GeoAlignedFree(object, tag);
}

// The kit's tag of a processor family: 0 "ref", 1 "sse", 5 "neo", any other
// index "nil"; -1 is the running platform ("neo").
const char* GetPlatformTag(int32_t platform);

// A byte stream over whatever the holder reads from. Read and Write count whole
// elements; a failed transfer leaves IsOk false.
class IGeoStream
{
public:
    virtual ~IGeoStream() = default;
    virtual size_t Write(const void* data, size_t elementSize, size_t count) = 0;
    virtual size_t Read(void* buffer, size_t elementSize, size_t count) = 0;
    // Appends 1024-byte reads to the bytes until a read comes back short; true
    // when that read met the end of the stream. Streams that never report the
    // end cannot use it.
    virtual bool ReadToEnd(std::vector<uint8_t>& bytes);
    virtual uint64_t GetPosition() const = 0;
    virtual bool SetPosition(uint64_t position) = 0;
    virtual bool IsEof() const = 0;
    virtual bool IsOk() const = 0;
};

// Reads up to limit bytes (-1: to the end) in 1024-byte pieces, so that the
// bytes held never exceed what the stream delivered. True when the limit was
// reached, or for -1 when the end was.
bool ReadStreamBytes(IGeoStream& stream, int64_t limit, std::vector<uint8_t>& bytes);
} // namespace Geo
