#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/BlobWrite/OffsetPtr.h"

// Builds one contiguous blob out of a root structure and everything its offset
// pointers reach, laid out exactly as the structures are in memory, so the blob
// can be copied anywhere and read in place through OffsetPtr.
//
// A structure is pushed (given fresh space at the blob's end) when it is the root
// or the target of a non-null offset pointer; everything else is written in place
// inside the structure being written (the top frame). Each member visit aligns to
// the member's natural alignment first and a structure always ends at its start
// plus its size, so the blob matches the in-memory layout of standard-layout
// structures whose members carry no alignas of their own. The blob's storage
// must be aligned at least as strictly as the root to be read in place.
//
// A structure takes part by declaring
//     template<class TransferFunction> void Transfer(TransferFunction& transfer);
// visiting its members in declaration order: basic values, enums, fixed arrays,
// nested structures and OffsetPtr members with transfer.Transfer(m_Field,
// "m_Field"), counted arrays behind an offset pointer with
// transfer.TransferBlobArray(m_Data, m_Count, "m_Data").
//
// The blob grows geometrically, so building one is linear in its size. Writes
// outside the structure being written, a structure whose visit overruns its size,
// a bad alignment and a failed allocation are logged once and mark the transfer
// failed; nothing is written outside the blob. One thread.
class BlobWriteTransfer
{
public:
    static constexpr bool kIsReading = false;
    static constexpr bool kIsWriting = true;
    // The target platform of blobs built for the running process.
    static constexpr int32_t kRunningPlatform = -2;
    // Transfer flag: offsets and values are written byte-swapped.
    static constexpr uint32_t kSwapEndianess = 0x200;

    // 32 bytes: where a structure lives in the blob and how far it is written.
    struct Frame
    {
        int64_t offset;
        int64_t position;
        const void* data;
        int64_t size;
    };
    static_assert(sizeof(Frame) == 32, "a frame is 32 bytes");

    BlobWriteTransfer(dynamic_array<uint8_t>& blob, uint32_t transferFlags, int32_t targetPlatform);
    ~BlobWriteTransfer();
    BlobWriteTransfer(const BlobWriteTransfer&) = delete;
    BlobWriteTransfer& operator=(const BlobWriteTransfer&) = delete;

    // Opens zeroed space for a structure at the blob's end rounded up to the
    // alignment (a power of two) and makes it the top frame.
    void Push(size_t size, const void* data, size_t alignment);
    // Closes the top frame once its structure is complete.
    void Pop();
    // Pads the top frame's position so the absolute position is a multiple of
    // mask + 1.
    void Align(size_t mask);
    // Writes one pointer field at the current position: the distance to where the
    // next Push with the same alignment will place the target, or 0 for null.
    void TransferOffsetPtr(bool nonNull, size_t alignment);

    // Writes one value at the current position, unaligned, and advances.
    template <class T> void TransferBasicData(const T& data);

    // Visits one member (see above).
    template <class T> void Transfer(T& data, const char* name, uint32_t metaFlags = 0);
    // An offset pointer member to count consecutive elements, pushed as one
    // structure; null or an empty array stores 0.
    template <class T> void TransferBlobArray(OffsetPtr<T>& data, uint32_t count, const char* name);

    uint32_t GetFlags() const { return m_Flags; }
    int32_t GetTargetPlatform() const { return m_TargetPlatform; }
    bool HasWideOffsets() const { return m_WideOffsets; }
    bool NeedsPush() const { return m_NeedsPush; }
    bool HasFailed() const { return m_Failed; }
    size_t GetFrameDepth() const { return m_FrameCount; }
    // The structure being written; null when no frame is open.
    const Frame* GetTopFrame() const { return m_FrameCount == 0 ? nullptr : &FrameAt(m_FrameCount - 1); }

private:
    static constexpr size_t kFramesPerBlock = 128; // 4096-byte blocks: frames never move

    Frame& FrameAt(size_t index) const { return m_FrameBlocks[index / kFramesPerBlock][index % kFramesPerBlock]; }
    Frame* Top() { return m_FrameCount == 0 ? nullptr : &FrameAt(m_FrameCount - 1); }
    bool PushFrame(const Frame& frame);
    bool GrowBlob(size_t length);
    void Fail(const char* message);
    // The blob bytes for a write of size bytes at the current position, or null
    // (reported) when that leaves the top frame.
    uint8_t* Reserve(size_t size);

    // Places a value: pushed when a pointer (or the root) asks for fresh space,
    // else aligned in place; the position ends at the start plus its size.
    template <class T, class Body> void VisitValue(const T& data, Body body);

    template <class T> static void StoreSwapped(uint8_t* out, const T& value);

    dynamic_array<uint8_t>& m_Blob;
    uint32_t m_Flags;
    int32_t m_TargetPlatform;
    bool m_NeedsPush;
    bool m_WideOffsets;
    bool m_Swap;
    bool m_Failed;
    dynamic_array<Frame*> m_FrameBlocks;
    size_t m_FrameCount;
};

template <class T> void BlobWriteTransfer::StoreSwapped(uint8_t* out, const T& value)
{
    uint8_t bytes[sizeof(T)];
    memcpy(bytes, &value, sizeof(T));
    for (size_t i = 0; i < sizeof(T); ++i)
        out[i] = bytes[sizeof(T) - 1 - i];
}

template <class T> void BlobWriteTransfer::TransferBasicData(const T& data)
{
    static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "only basic values are written directly");
    uint8_t* out = Reserve(sizeof(T));
    if (out == nullptr)
        return;
    if constexpr (std::is_same_v<T, bool>)
        *out = data ? 1 : 0;
    else if (m_Swap)
        StoreSwapped(out, data);
    else
        memcpy(out, &data, sizeof(T));
}

template <class T, class Body> void BlobWriteTransfer::VisitValue(const T& data, Body body)
{
    const bool pushed = m_NeedsPush;
    if (pushed)
        Push(sizeof(T), &data, alignof(T));
    else
        Align(alignof(T) - 1);
    Frame* frame = Top();
    if (frame == nullptr)
    {
        Fail("A blob value was written outside any structure; it is dropped.");
        return;
    }
    const int64_t start = frame->position;
    body();
    // The top frame is the same again: pointed structures pushed and popped theirs.
    frame = Top();
    if (frame != nullptr)
    {
        if (frame->position > start + static_cast<int64_t>(sizeof(T)))
            Fail("A blob structure wrote more than its size; its layout does not match its transfer.");
        frame->position = start + static_cast<int64_t>(sizeof(T));
    }
    if (pushed)
        Pop();
}

template <class T> void BlobWriteTransfer::Transfer(T& data, const char*, uint32_t)
{
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T>)
        VisitValue(data, [&] { TransferBasicData(data); });
    else if constexpr (std::is_array_v<T>)
    {
        VisitValue(data,
                   [&]
                   {
                       for (auto& element : data)
                           Transfer(element, "data");
                   });
    }
    else if constexpr (IsOffsetPtr<T>::value)
    {
        using Target = typename T::ValueType;
        VisitValue(data,
                   [&]
                   {
                       TransferOffsetPtr(!data.IsNull(), alignof(Target));
                       if (!data.IsNull())
                           Transfer(*data.Get(), "data");
                   });
    }
    else
    {
        static_assert(std::is_standard_layout_v<T>, "blob structures must be standard layout to be read in place");
        VisitValue(data, [&] { data.Transfer(*this); });
    }
}

template <class T> void BlobWriteTransfer::TransferBlobArray(OffsetPtr<T>& data, uint32_t count, const char*)
{
    const bool nonNull = !data.IsNull() && count > 0;
    VisitValue(data,
               [&]
               {
                   TransferOffsetPtr(nonNull, alignof(T));
                   if (!nonNull)
                       return;
                   Push(static_cast<size_t>(count) * sizeof(T), data.Get(), alignof(T));
                   T* elements = data.Get();
                   for (uint32_t i = 0; i < count; ++i)
                       Transfer(elements[i], "data");
                   Pop();
               });
}
