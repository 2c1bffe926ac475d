/*
 * Turns a controller memory or an avatar state into a blob where a pointer is stored as a signed
 * offset from its own field. A walk describes the stored fields of a record, and two visitors run
 * it: SizeVisitor measures the record, then WriteVisitor fills the space reserved for it. Arrays
 * and records behind a pointer go to the end of the blob while their parent is still open. Both
 * visitors must lay out fields alike, or the reserved size would not match what is written.
 */
#include "Runtime/Vorbelt/ControllerMemoryWrite.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

#include "Runtime/BlobWrite/BlobWriteTransfer.h"

namespace vorbelt
{
namespace
{
// The mask works only for a power of two. With alignment 8, both 13 and 16 give 16, since an
// aligned value stays put.
size_t RoundUp(size_t value, size_t alignment)
{
    return (value + alignment - 1) & ~(alignment - 1);
}

// Lays out a record as the walk visits it: scalars at their natural alignment,
// pointers at the blob's pointer width.
struct SizeVisitor
{
    size_t pointerSize;
    size_t position = 0;
    size_t alignment = 1;
    bool hasPointers = false;

    template <class T> void Value(const T&, const char*)
    {
        position = RoundUp(position, sizeof(T)) + sizeof(T);
        alignment = std::max(alignment, sizeof(T));
    }
    // With 8-byte pointers, a uint32_t followed by a pointer ends at 16: position 4 is rounded up
    // to 8 and the pointer takes 8. A byte after that makes 17, which Size rounds to 24.
    void Pointer()
    {
        position = RoundUp(position, pointerSize) + pointerSize;
        alignment = std::max(alignment, pointerSize);
        hasPointers = true;
    }
    // The visit is not called, because the data behind a pointer has its own block and is measured
    // when that is written. The count is not added either; it has to arrive as a separate value.
    template <class T, class Visit> void Array(uint32_t, const T*, const char*, Visit) { Pointer(); }
    template <class T, class Visit> void Record(const T*, const char*, size_t, Visit) { Pointer(); }
    size_t Size() const { return RoundUp(position, alignment); }
};

struct ElementLayout
{
    size_t stride;
    size_t alignment;
    bool hasPointers;
};

// Elements share a type, so measuring one gives the stride of all. A float4 measures as 16 bytes
// aligned to 4, and its alignment is then raised to 16.
template <class T, class Visit> ElementLayout LayoutOf(const T& element, size_t pointerSize, Visit visit)
{
    SizeVisitor sizer{pointerSize};
    // Re-route the walk of one element into the sizer.
    visit(sizer, element);
    // Vectors are 16-byte aligned.
    const size_t alignment = std::is_same_v<T, float4> ? 16 : sizer.alignment;
    return {RoundUp(sizer.position, alignment), alignment, sizer.hasPointers};
}

class WriteVisitor
{
public:
    WriteVisitor(BlobWriteTransfer& transfer, dynamic_array<uint8_t>& blob, uint32_t flags, const StoredFormOptions& options)
        : m_Transfer(transfer), m_Blob(blob), m_Flags(flags), m_Options(options)
    {
    }

    template <class T> void Value(const T& value, const char*)
    {
        m_Transfer.Align(sizeof(T) - 1);
        m_Transfer.TransferBasicData(value);
    }

    template <class T, class Visit> void Array(uint32_t count, const T* elements, const char*, Visit visit)
    {
        const int64_t field = AlignPointerField();
        if (count == 0 || elements == nullptr)
        {
            // Zero stands for null. It can't clash with a real offset, because a target never
            // starts at the field that points to it.
            WriteOffset(0);
            return;
        }
        const auto visitElement = [&](auto& visitor, const T& element) { ForwardVisit(visitor, element, visit); };
        const ElementLayout layout = LayoutOf(elements[0], m_Options.m_PointerSize, visitElement);
        const size_t size = layout.stride * count;
        // Offsets depend on where their field lies, so equal bytes could lead to different places.
        // Only arrays free of pointers are compared.
        if (m_Options.m_ReduceCopy && !layout.hasPointers)
        {
            dynamic_array<uint8_t> bytes(MemLabel::TempAlloc);
            RenderArray(bytes, count, elements, layout, visit);
            const int64_t earlier = FindEarlierCopy(bytes, layout.alignment);
            if (earlier >= 0)
            {
                // This can be negative: a field at 40 that shares an array at 24 stores -16.
                WriteOffset(earlier - field);
                return;
            }
        }
        const size_t target = RoundUp(m_Blob.size(), layout.alignment);
        // Written while the parent's frame is on top; after Push the same call would land inside
        // the new array. The target must be the place Push reserves.
        WriteOffset(static_cast<int64_t>(target) - field);
        m_Transfer.Push(size, elements, layout.alignment);
        for (uint32_t i = 0; i < count; ++i)
        {
            m_Transfer.Align(layout.alignment - 1);
            visit(elements[i]);
        }
        m_Transfer.Pop();
        if (!layout.hasPointers)
            m_Arrays.push_back({target, size});
    }

    template <class T, class Visit> void Record(const T* record, const char*, size_t alignment, Visit visit)
    {
        const int64_t field = AlignPointerField();
        if (record == nullptr)
        {
            WriteOffset(0);
            return;
        }
        SizeVisitor sizer{m_Options.m_PointerSize};
        ForwardVisit(sizer, *record, visit);
        // An alignment of 0 asks for the measured one, but at least the pointer size: a record
        // holding just a uint32_t still lands on a multiple of 8 with 8-byte pointers.
        const size_t align = alignment != 0 ? alignment : std::max<size_t>(sizer.alignment, m_Options.m_PointerSize);
        const size_t target = RoundUp(m_Blob.size(), align);
        WriteOffset(static_cast<int64_t>(target) - field);
        m_Transfer.Push(RoundUp(sizer.position, align), record, align);
        visit(*record);
        m_Transfer.Pop();
    }

    // The walk's lambdas capture the writer; to size an element they run
    // again against another visitor.
    template <class Visitor, class T, class Visit> static void ForwardVisit(Visitor& visitor, const T& element, Visit)
    {
        // The type picks the walk and the visit passed in is ignored, so a new kind of stored
        // element needs a branch here. The empty lambda for a state machine pointer never runs:
        // sizing does not call it, and arrays with pointers are not rendered.
        if constexpr (std::is_same_v<T, float4>)
        {
            visitor.Value(element.x, "x");
            visitor.Value(element.y, "y");
            visitor.Value(element.z, "z");
            visitor.Value(element.w, "w");
        }
        else if constexpr (std::is_arithmetic_v<T>)
            visitor.Value(element, "data");
        else if constexpr (std::is_same_v<T, BlobPtr<StateMachineMemory>>)
            visitor.Record(element.Get(), "data", 8, [](const StateMachineMemory&) {});
        else if constexpr (std::is_same_v<T, StateMachineMemory>)
            TransferStoredStateMachineMemory(visitor, element);
        else
        {
            static_assert(std::is_same_v<T, ValueArray>, "the stored form holds these records");
            TransferStoredValueArray(visitor, element);
        }
    }

private:
    struct Span
    {
        size_t offset;
        size_t size;
    };

    int64_t AlignPointerField()
    {
        m_Transfer.Align(m_Options.m_PointerSize - 1);
        const BlobWriteTransfer::Frame* frame = m_Transfer.GetTopFrame();
        return frame == nullptr ? 0 : frame->offset + frame->position;
    }

    void WriteOffset(int64_t offset)
    {
        if (m_Options.m_PointerSize == 8)
            m_Transfer.TransferBasicData(offset);
        else
            m_Transfer.TransferBasicData(static_cast<int32_t>(offset));
    }

    // The array's bytes as they would be stored, through a writer of their own.
    template <class T, class Visit>
    void RenderArray(dynamic_array<uint8_t>& bytes, uint32_t count, const T* elements, const ElementLayout& layout, Visit)
    {
        // Pushes and aligns just as Array does, so padding matches too and the bytes can be
        // compared as a whole.
        BlobWriteTransfer render(bytes, m_Flags, m_Transfer.GetTargetPlatform());
        WriteVisitor inner(render, bytes, m_Flags, {m_Options.m_PointerSize, false});
        render.Push(layout.stride * count, elements, layout.alignment);
        for (uint32_t i = 0; i < count; ++i)
        {
            render.Align(layout.alignment - 1);
            ForwardVisit(inner, elements[i], 0);
        }
        render.Pop();
    }

    // Only arrays already complete are candidates: reserved records still
    // being written hold zeros that will change.
    int64_t FindEarlierCopy(const dynamic_array<uint8_t>& bytes, size_t alignment) const
    {
        // A match may start inside an earlier array but not run across two. If a span at 16 holds
        // the floats 1, 2, 3, 4, a search for 2, 3 with alignment 4 fails at 16 and succeeds at
        // 20; 24 would be the last start tried.
        for (const Span& span : m_Arrays)
            for (size_t at = RoundUp(span.offset, alignment); at + bytes.size() <= span.offset + span.size; at += alignment)
                if (std::memcmp(m_Blob.data() + at, bytes.data(), bytes.size()) == 0)
                    return static_cast<int64_t>(at);
        return -1;
    }

    BlobWriteTransfer& m_Transfer;
    dynamic_array<uint8_t>& m_Blob;
    uint32_t m_Flags;
    StoredFormOptions m_Options;
    dynamic_array<Span> m_Arrays{MemLabel::TempAlloc};
};

// A root record at the start of an empty blob, laid out by its walk.
template <class Record, class Walk>
bool WriteRootRecord(const Record& record, size_t size, size_t alignment, dynamic_array<uint8_t>& blob, uint32_t transferFlags,
                     const StoredFormOptions& options, Walk walk)
{
    if (options.m_PointerSize != 4 && options.m_PointerSize != 8)
        return false;
    BlobWriteTransfer transfer(blob, transferFlags, BlobWriteTransfer::kRunningPlatform);
    WriteVisitor writer(transfer, blob, transferFlags, options);
    transfer.Push(size, &record, alignment);
    walk(writer, record);
    transfer.Pop();
    // Failures gather in the transfer and are read once here. Bytes already written to the blob
    // are not taken back.
    return !transfer.HasFailed();
}
} // namespace

bool WriteControllerMemory(const ControllerMemory& memory, dynamic_array<uint8_t>& blob, uint32_t transferFlags,
                           const StoredFormOptions& options)
{
    return WriteRootRecord(memory, ControllerMemoryStoredSize(memory, options), 8, blob, transferFlags, options,
                           [](WriteVisitor& writer, const ControllerMemory& m) { TransferStoredControllerMemory(writer, m); });
}

// Counts the root record only, not the arrays and records it points to, so it is not the size of
// the finished blob.
size_t ControllerMemoryStoredSize(const ControllerMemory& memory, const StoredFormOptions& options)
{
    SizeVisitor sizer{options.m_PointerSize};
    TransferStoredControllerMemory(sizer, memory);
    return sizer.Size();
}

bool WriteAvatarState(const AvatarState& state, dynamic_array<uint8_t>& blob, uint32_t transferFlags, const StoredFormOptions& options)
{
    return WriteRootRecord(state, AvatarStateStoredSize(state, options), alignof(AvatarState), blob, transferFlags, options,
                           [](WriteVisitor& writer, const AvatarState& a) { TransferStoredAvatarState(writer, a); });
}

// Rounds to the alignment of the struct in memory, not to the walk's own as
// ControllerMemoryStoredSize does. WriteAvatarState pushes the root with that same alignment.
size_t AvatarStateStoredSize(const AvatarState& state, const StoredFormOptions& options)
{
    SizeVisitor sizer{options.m_PointerSize};
    TransferStoredAvatarState(sizer, state);
    return RoundUp(sizer.position, alignof(AvatarState));
}
} // namespace vorbelt
