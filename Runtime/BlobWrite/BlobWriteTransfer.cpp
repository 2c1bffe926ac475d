/*
 * Writes structures into a byte array through a stack of frames, each naming a stretch of the blob
 * and the position reached in it. Push grows the blob and opens a frame, Align and Reserve move
 * the top frame's position, and Pop closes it. TransferOffsetPtr predicts where the next Push will
 * land, so nothing may grow the blob between the two calls. Failures go through one latched flag
 * and do not stop the transfer, so the caller has to ask HasFailed at the end.
 */
#include "Runtime/BlobWrite/BlobWriteTransfer.h"

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
bool IsPowerOfTwo(size_t value)
{
    // For 16, 16 & 15 is 0; for 12, 12 & 11 is 8. Zero needs its own test because it would pass
    // the mask.
    return value != 0 && (value & (value - 1)) == 0;
}

// Rounds up to a power-of-two alignment; false when that overflows.
bool RoundUp(size_t value, size_t alignment, size_t& out)
{
    if (value > SIZE_MAX - (alignment - 1))
        return false;
    // With value 40 and alignment 16 this is 55 with the low four bits cleared, 48. The mask works
    // only for powers of two, so callers test that first.
    out = (value + alignment - 1) & ~(alignment - 1);
    return true;
}
} // namespace

// The push request starts out true so that the first value visited, the root, opens its own frame.
// The array is held by reference and not cleared: it must outlive the transfer, and bytes already
// in it stay ahead of the root.
BlobWriteTransfer::BlobWriteTransfer(dynamic_array<uint8_t>& blob, uint32_t transferFlags, int32_t targetPlatform)
    : m_Blob(blob), m_Flags(transferFlags), m_TargetPlatform(targetPlatform), m_NeedsPush(true), m_WideOffsets(sizeof(intptr_t) == 8),
      m_Swap((transferFlags & kSwapEndianess) != 0), m_Failed(false), m_FrameBlocks(MemLabel::TempAlloc), m_FrameCount(0)
{
}

BlobWriteTransfer::~BlobWriteTransfer()
{
    for (Frame* block : m_FrameBlocks)
        FreeWithLabel(block, MemLabel::TempAlloc);
}

void BlobWriteTransfer::Fail(const char* message)
{
    // One report per transfer: after the first fault the rest of the blob is
    // garbage anyway.
    if (!m_Failed)
        ErrorString(message);
    m_Failed = true;
}

bool BlobWriteTransfer::PushFrame(const Frame& frame)
{
    // True for the first frame and whenever all blocks are full: frame 128 goes to slot 0 of a
    // second block. Pop keeps the blocks, so later pushes reuse them.
    if (m_FrameCount == m_FrameBlocks.size() * kFramesPerBlock)
    {
        void* block =
            MallocWithLabel(kFramesPerBlock * sizeof(Frame), alignof(Frame), MemLabel::TempAlloc, kAllocateOptionsNone, __FILE__, __LINE__);
        if (block == nullptr)
            return false;
        if (m_FrameBlocks.emplace_back(static_cast<Frame*>(block)) == nullptr)
        {
            // The list did not take the block, so the destructor would never free it.
            FreeWithLabel(block, MemLabel::TempAlloc);
            return false;
        }
    }
    FrameAt(m_FrameCount++) = frame;
    return true;
}

bool BlobWriteTransfer::GrowBlob(size_t length)
{
    const size_t capacity = m_Blob.capacity();
    if (length > capacity)
    {
        // Doubling keeps a blob of many small structures linear to build; the
        // exact length is the fallback when the doubled block cannot be had.
        const size_t doubled = capacity > SIZE_MAX / 2 ? SIZE_MAX : capacity * 2;
        const size_t wanted = doubled > length ? doubled : length;
        if (!m_Blob.reserve(wanted) && !m_Blob.reserve(length))
            return false;
    }
    // Growing may move the bytes, so a pointer from Reserve is good only until the next Push;
    // frames hold offsets for that reason.
    m_Blob.resize(length);
    return m_Blob.size() == length;
}

void BlobWriteTransfer::Push(size_t size, const void* data, size_t alignment)
{
    m_NeedsPush = false;
    Frame frame{static_cast<int64_t>(m_Blob.size()), 0, data, 0};
    size_t start = 0;
    if (!IsPowerOfTwo(alignment))
        Fail("A blob structure was pushed with an alignment that is not a power of two.");
    else if (!RoundUp(m_Blob.size(), alignment, start) || start > SIZE_MAX - size || !GrowBlob(start + size))
        Fail("The blob could not be grown; the structure is dropped.");
    else
    {
        frame.offset = static_cast<int64_t>(start);
        frame.size = static_cast<int64_t>(size);
    }
    // A refused structure still gets a frame of size 0, so pushes and pops stay
    // paired and every write into it is dropped.
    if (!PushFrame(frame))
        Fail("The blob writer ran out of memory for its frames.");
}

void BlobWriteTransfer::Pop()
{
    if (m_FrameCount == 0)
    {
        Fail("A blob frame was popped without a push.");
        return;
    }
    --m_FrameCount;
}

void BlobWriteTransfer::Align(size_t mask)
{
    Frame* frame = Top();
    if (frame == nullptr)
        return;
    const uint64_t absolute = static_cast<uint64_t>(frame->offset + frame->position);
    // The unsigned negation gives the distance to the next multiple: at absolute position 5 with
    // mask 7 it adds 3, at 8 it adds 0.
    frame->position += static_cast<int64_t>((0 - absolute) & mask);
}

uint8_t* BlobWriteTransfer::Reserve(size_t size)
{
    Frame* frame = Top();
    if (frame == nullptr)
    {
        Fail("A blob value was written outside any structure; it is dropped.");
        return nullptr;
    }
    const int64_t position = frame->position;
    // The position advances even when the write is refused, so later writes in that frame are not
    // squeezed into space left over by a dropped one.
    frame->position += static_cast<int64_t>(size);
    if (position < 0 || frame->position > frame->size)
    {
        Fail("A blob value does not fit in the structure being written; it is dropped.");
        return nullptr;
    }
    return m_Blob.data() + frame->offset + position;
}

void BlobWriteTransfer::TransferOffsetPtr(bool nonNull, size_t alignment)
{
    m_NeedsPush = nonNull;
    Frame* frame = Top();
    const int64_t fieldPosition = frame != nullptr ? frame->offset + frame->position : 0;
    size_t target = 0;
    if (nonNull && (!IsPowerOfTwo(alignment) || !RoundUp(m_Blob.size(), alignment, target)))
        Fail("An offset pointer was written with an alignment that is not a power of two.");
    // For a field at 16 in a 40-byte blob and a target aligned to 16, the target will land at 48
    // and 32 is stored.
    const int64_t offset = nonNull ? static_cast<int64_t>(target) - fieldPosition : 0;
    if (m_WideOffsets)
        TransferBasicData(offset);
    else
        TransferBasicData(static_cast<int32_t>(offset));
}
