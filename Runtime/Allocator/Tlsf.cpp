/*
 * Carves one memory pool into blocks and keeps the free ones in lists by size, with two levels of
 * bitmaps that lead to a fitting list without a scan. An allocation rounds its size up, takes the
 * head of a list whose blocks are all large enough, cuts off the surplus and marks the block used.
 * A free sets the flags, joins the block with free neighbours and only then files it by its final
 * size. Between calls two rules hold: no two adjacent blocks are both free, and a free block sits
 * in the list its size maps to.
 */
#include "Runtime/Allocator/Tlsf.h"

#include <cstdint>
#include <cstring>

#include "Runtime/Allocator/HeapPoison.h"
#include "Runtime/Logging/LogAssert.h"

// Under the address sanitizer a pool's control and free blocks are poisoned
// (DynamicHeapAllocator opens only the blocks it hands out); the pool's own
// code reads and writes them unchecked.
#if defined(KORVA_HEAP_POISONING) && defined(__clang__)
#pragma clang attribute push(__attribute__((no_sanitize("address"))), apply_to = function)
#endif

namespace
{
constexpr int kSlIndexCountLog2 = 5;
constexpr int kAlignSizeLog2 = 3;
constexpr size_t kAlignSize = size_t(1) << kAlignSizeLog2;
constexpr int kFlIndexMax = 32;
constexpr int kSlIndexCount = 1 << kSlIndexCountLog2;
// Sizes below 256 share class 0, cut into 32 lists 8 bytes apart; from 256 up each power of two
// has its own class, which makes 32 - 8 + 1 = 25 classes.
constexpr int kFlIndexShift = kSlIndexCountLog2 + kAlignSizeLog2;
constexpr int kFlIndexCount = kFlIndexMax - kFlIndexShift + 1;
constexpr size_t kSmallBlockSize = size_t(1) << kFlIndexShift;

// A block header. prevPhysical lies in the last word of the previous block and is
// valid only while that block is free; a used block costs only its size word.
struct BlockHeader
{
    BlockHeader* prevPhysical;
    // Payload bytes, without this word itself. Sizes are multiples of 8, which leaves the low bits
    // for the two flags below.
    size_t size;
    // Both links overlay the payload, so they mean something only while the block is free.
    BlockHeader* nextFree;
    BlockHeader* prevFree;
};

constexpr size_t kBlockFreeBit = 1;
constexpr size_t kPrevFreeBit = 2;
constexpr size_t kBlockOverhead = sizeof(size_t);
constexpr size_t kBlockStartOffset = offsetof(BlockHeader, size) + sizeof(size_t);
// 32 - 8 = 24 bytes: once freed, a block must hold its two list links and, in its last word, the
// next block's prevPhysical.
constexpr size_t kBlockSizeMin = sizeof(BlockHeader) - sizeof(BlockHeader*);
constexpr size_t kBlockSizeMax = size_t(1) << kFlIndexMax;
// One size word for the first block and one for the zero-size sentinel at the end.
constexpr size_t kPoolOverhead = 2 * kBlockOverhead;

struct Control
{
    // Ends every free list in place of a null pointer, so the list code can write a neighbour's
    // links without a test.
    BlockHeader blockNull;
    uint32_t flBitmap;
    uint32_t slBitmap[kFlIndexCount];
    BlockHeader* blocks[kFlIndexCount][kSlIndexCount];
};

// 32 (blockNull) + 4 + 25 * 4 (bitmaps) + 25 * 32 * 8 (list heads) = 6536.
static_assert(sizeof(Control) == 6536, "control structure layout");

int Ffs(uint32_t word)
{
    // The builtin is undefined for 0, hence the test.
    return word ? __builtin_ctz(word) : -1;
}
int Fls(size_t word)
{
    return word ? 63 - __builtin_clzll(word) : -1;
}

size_t BlockSize(const BlockHeader* b)
{
    return b->size & ~(kBlockFreeBit | kPrevFreeBit);
}
void SetBlockSize(BlockHeader* b, size_t size)
{
    b->size = size | (b->size & (kBlockFreeBit | kPrevFreeBit));
}
bool IsLast(const BlockHeader* b)
{
    return BlockSize(b) == 0;
}
bool IsFree(const BlockHeader* b)
{
    return (b->size & kBlockFreeBit) != 0;
}
void SetFree(BlockHeader* b)
{
    b->size |= kBlockFreeBit;
}
void SetUsed(BlockHeader* b)
{
    b->size &= ~kBlockFreeBit;
}
bool IsPrevFree(const BlockHeader* b)
{
    return (b->size & kPrevFreeBit) != 0;
}
void SetPrevFree(BlockHeader* b)
{
    b->size |= kPrevFreeBit;
}
void SetPrevUsed(BlockHeader* b)
{
    b->size &= ~kPrevFreeBit;
}

BlockHeader* BlockFromPtr(const void* p)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(p)) - kBlockStartOffset);
}
void* BlockToPtr(const BlockHeader* b)
{
    return const_cast<char*>(reinterpret_cast<const char*>(b)) + kBlockStartOffset;
}
BlockHeader* OffsetToBlock(const void* p, ptrdiff_t offset)
{
    return reinterpret_cast<BlockHeader*>(const_cast<char*>(static_cast<const char*>(p)) + offset);
}
BlockHeader* BlockNext(const BlockHeader* b)
{
    // The next header starts 8 bytes before this payload ends, because its prevPhysical is this
    // payload's last word.
    return OffsetToBlock(BlockToPtr(b), static_cast<ptrdiff_t>(BlockSize(b) - kBlockOverhead));
}

BlockHeader* BlockLinkNext(BlockHeader* b)
{
    BlockHeader* next = BlockNext(b);
    next->prevPhysical = b;
    return next;
}

// Writes into the last payload word, so the block's owner must be done with it. The neighbour's
// flag is what later lets BlockMergePrev trust prevPhysical.
void MarkAsFree(BlockHeader* b)
{
    BlockHeader* next = BlockLinkNext(b);
    SetPrevFree(next);
    SetFree(b);
}

void MarkAsUsed(BlockHeader* b)
{
    // The neighbour is found through the block's size, so any trimming has to come before this.
    BlockHeader* next = BlockNext(b);
    SetPrevUsed(next);
    SetUsed(b);
}

size_t AlignUp(size_t x, size_t align)
{
    return (x + (align - 1)) & ~(align - 1);
}
size_t AlignDown(size_t x, size_t align)
{
    return x - (x & (align - 1));
}
void* AlignPtr(const void* p, size_t align)
{
    return reinterpret_cast<void*>((reinterpret_cast<uintptr_t>(p) + (align - 1)) & ~(static_cast<uintptr_t>(align) - 1));
}

// 0 when the request cannot be served.
size_t AdjustRequestSize(size_t size, size_t align)
{
    if (size == 0 || size >= kBlockSizeMax)
        return 0;
    // 13 becomes 16 and then the minimum 24; 100 becomes 104. Rounding can itself reach the limit
    // (2^32 - 1 becomes 2^32), so the limit is tested again.
    const size_t aligned = AlignUp(size, align);
    if (aligned >= kBlockSizeMax)
        return 0;
    return aligned < kBlockSizeMin ? kBlockSizeMin : aligned;
}

void MappingInsert(size_t size, int& fl, int& sl)
{
    if (size < kSmallBlockSize)
    {
        fl = 0;
        sl = static_cast<int>(size / (kSmallBlockSize / kSlIndexCount));
    }
    else
    {
        fl = Fls(size);
        // The shift leaves the top six bits and the xor drops the leading one. For 1000, Fls is 9,
        // 1000 >> 4 is 62, sl is 30 and fl is 9 - 7 = 2; that list holds sizes 992 to 1007.
        sl = static_cast<int>(size >> (fl - kSlIndexCountLog2)) ^ (1 << kSlIndexCountLog2);
        fl -= kFlIndexShift - 1;
    }
}

// Rounds up to the next list so that any block found there is large enough.
void MappingSearch(size_t size, int& fl, int& sl)
{
    // A request of 1000 becomes 1015 and maps to list 31 of class 2 (1008 to 1023), since list 30
    // may hold blocks of only 992.
    if (size >= (size_t(1) << kSlIndexCountLog2))
        size += (size_t(1) << (Fls(size) - kSlIndexCountLog2)) - 1;
    MappingInsert(size, fl, sl);
}

BlockHeader* SearchSuitableBlock(Control* c, int& fl, int& sl)
{
    uint32_t slMap = c->slBitmap[fl] & (~0u << sl);
    if (slMap == 0)
    {
        // No list in this class fits, so any block of a higher class will do. The range test keeps
        // the shift below 32, where it would be undefined.
        const uint32_t flMap = fl + 1 < 32 ? c->flBitmap & (~0u << (fl + 1)) : 0;
        if (flMap == 0)
            return nullptr;
        fl = Ffs(flMap);
        slMap = c->slBitmap[fl];
    }
    sl = Ffs(slMap);
    return c->blocks[fl][sl];
}

// fl and sl must be the list the block is really in, or the head and the bitmaps would not be
// updated. Unlinking next to blockNull just writes to blockNull's own links.
void RemoveFreeBlock(Control* c, BlockHeader* b, int fl, int sl)
{
    BlockHeader* prev = b->prevFree;
    BlockHeader* next = b->nextFree;
    next->prevFree = prev;
    prev->nextFree = next;
    if (c->blocks[fl][sl] == b)
    {
        c->blocks[fl][sl] = next;
        if (next == &c->blockNull)
        {
            c->slBitmap[fl] &= ~(1u << sl);
            if (c->slBitmap[fl] == 0)
                c->flBitmap &= ~(1u << fl);
        }
    }
}

// Puts the block at the head, so the block freed last is reused first.
void InsertFreeBlock(Control* c, BlockHeader* b, int fl, int sl)
{
    BlockHeader* current = c->blocks[fl][sl];
    b->nextFree = current;
    b->prevFree = &c->blockNull;
    current->prevFree = b;
    c->blocks[fl][sl] = b;
    c->flBitmap |= 1u << fl;
    c->slBitmap[fl] |= 1u << sl;
}

void BlockRemove(Control* c, BlockHeader* b)
{
    int fl, sl;
    // The list is worked out again from the size, so a block must be removed before its size
    // changes.
    MappingInsert(BlockSize(b), fl, sl);
    RemoveFreeBlock(c, b, fl, sl);
}

void BlockInsert(Control* c, BlockHeader* b)
{
    int fl, sl;
    MappingInsert(BlockSize(b), fl, sl);
    InsertFreeBlock(c, b, fl, sl);
}

bool BlockCanSplit(const BlockHeader* b, size_t size)
{
    // The remainder needs its own 8-byte size word and the 24-byte minimum payload, 32 in all.
    return BlockSize(b) >= sizeof(BlockHeader) + size;
}

BlockHeader* BlockSplit(BlockHeader* b, size_t size)
{
    BlockHeader* remaining = OffsetToBlock(BlockToPtr(b), static_cast<ptrdiff_t>(size - kBlockOverhead));
    // Splitting a block of 1000 at 104 leaves 1000 - 112 = 888. The plain assignment below also
    // clears both flags of the remainder; the caller sets its previous-free flag.
    const size_t remainSize = BlockSize(b) - (size + kBlockOverhead);
    remaining->size = remainSize;
    SetBlockSize(b, size);
    MarkAsFree(remaining);
    return remaining;
}

BlockHeader* BlockAbsorb(BlockHeader* prev, BlockHeader* b)
{
    // Adding a multiple of 8 leaves prev's flags as they were. The absorbed block's size word
    // becomes payload.
    prev->size += BlockSize(b) + kBlockOverhead;
    BlockLinkNext(prev);
    return prev;
}

// The previous block leaves its list before it grows, and the result is in no list until the
// caller inserts it.
BlockHeader* BlockMergePrev(Control* c, BlockHeader* b)
{
    if (IsPrevFree(b))
    {
        BlockHeader* prev = b->prevPhysical;
        BlockRemove(c, prev);
        b = BlockAbsorb(prev, b);
    }
    return b;
}

BlockHeader* BlockMergeNext(Control* c, BlockHeader* b)
{
    BlockHeader* next = BlockNext(b);
    if (IsFree(next))
    {
        BlockRemove(c, next);
        b = BlockAbsorb(b, next);
    }
    return b;
}

void BlockTrimFree(Control* c, BlockHeader* b, size_t size)
{
    if (BlockCanSplit(b, size))
    {
        BlockHeader* remaining = BlockSplit(b, size);
        // b is still free at this point, so the remainder must be able to find it; MarkAsUsed
        // clears the flag again afterwards.
        BlockLinkNext(b);
        SetPrevFree(remaining);
        BlockInsert(c, remaining);
    }
}

void BlockTrimUsed(Control* c, BlockHeader* b, size_t size)
{
    if (BlockCanSplit(b, size))
    {
        BlockHeader* remaining = BlockSplit(b, size);
        SetPrevUsed(remaining);
        // The block after a shrunk one may be free already, and without this merge two free blocks
        // would lie side by side.
        remaining = BlockMergeNext(c, remaining);
        BlockInsert(c, remaining);
    }
}

BlockHeader* BlockTrimFreeLeading(Control* c, BlockHeader* b, size_t size)
{
    BlockHeader* remaining = b;
    if (BlockCanSplit(b, size))
    {
        // The new block's header starts 16 bytes before its payload, so a gap of 40 leaves a
        // leading block of 32 and puts the new payload exactly 40 bytes on.
        remaining = BlockSplit(b, size - kBlockOverhead);
        SetPrevFree(remaining);
        BlockLinkNext(b);
        BlockInsert(c, b);
    }
    return remaining;
}

BlockHeader* BlockLocateFree(Control* c, size_t size)
{
    if (size == 0)
        return nullptr;
    int fl, sl;
    MappingSearch(size, fl, sl);
    // Rounding up a size just under 2^32 can give class 25, which is past the arrays.
    if (fl >= kFlIndexCount)
        return nullptr;
    BlockHeader* b = SearchSuitableBlock(c, fl, sl);
    if (b == nullptr || b == &c->blockNull)
        return nullptr;
    RemoveFreeBlock(c, b, fl, sl);
    return b;
}

void* BlockPrepareUsed(Control* c, BlockHeader* b, size_t size)
{
    if (b == nullptr)
        return nullptr;
    BlockTrimFree(c, b, size);
    MarkAsUsed(b);
    return BlockToPtr(b);
}

BlockHeader* FirstPoolBlock(Control* c)
{
    // The header begins inside the control structure: its prevPhysical overlays the last list head
    // and must not be written.
    return OffsetToBlock(reinterpret_cast<char*>(c) + sizeof(Control), -static_cast<ptrdiff_t>(kBlockOverhead));
}

void DefaultWalker(void* block, size_t size, int used, void*)
{
    PrintConsole("\t%p %s size: %x (%p)\n", block, used ? "used" : "free", static_cast<unsigned>(size),
                 static_cast<void*>(BlockFromPtr(block)));
}
} // namespace

size_t tlsf_size()
{
    return sizeof(Control);
}
size_t tlsf_min_create_size()
{
    return sizeof(Control) + kPoolOverhead + kBlockSizeMin;
}

tlsf_t tlsf_create(void* memory, size_t bytes)
{
    if (bytes < tlsf_min_create_size())
    {
        PrintConsole("tlsf_create: Pool size must be at least %d bytes.\n", static_cast<int>(tlsf_min_create_size()));
        return nullptr;
    }
    if ((reinterpret_cast<uintptr_t>(memory) & (kAlignSize - 1)) != 0)
        return nullptr;
    // Taken off here are the control structure and both size words, so that the sentinel still
    // fits in the given memory.
    const size_t poolBytes = AlignDown(bytes - sizeof(Control) - kPoolOverhead, kAlignSize);
    if (poolBytes >= kBlockSizeMax)
        return nullptr;

    Control* c = static_cast<Control*>(memory);
    c->blockNull.prevPhysical = nullptr;
    c->blockNull.size = 0;
    c->blockNull.nextFree = &c->blockNull;
    c->blockNull.prevFree = &c->blockNull;
    c->flBitmap = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        c->slBitmap[i] = 0;
        for (int j = 0; j < kSlIndexCount; ++j)
            c->blocks[i][j] = &c->blockNull;
    }

    // The first block's previous-physical word would lie before the pool; it is
    // never read because that block's previous is marked used.
    BlockHeader* b = FirstPoolBlock(c);
    b->size = poolBytes;
    SetFree(b);
    SetPrevUsed(b);
    BlockInsert(c, b);

    BlockHeader* sentinel = BlockLinkNext(b);
    // Size 0 stops the pool walk, and being marked used keeps BlockMergeNext from running past the
    // end.
    sentinel->size = 0;
    SetUsed(sentinel);
    SetPrevFree(sentinel);
    return c;
}

void* tlsf_memalign(tlsf_t control, size_t alignment, size_t size)
{
    Control* c = static_cast<Control*>(control);
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0)
        return nullptr;

    // An alignment above the block alignment asks for enough room to leave a
    // leading gap that can become a free block of its own.
    const size_t gapMinimum = sizeof(BlockHeader);
    size_t alignedSize = adjust;
    if (alignment > kAlignSize)
    {
        alignedSize = AdjustRequestSize(adjust + alignment + gapMinimum, alignment);
        if (alignedSize == 0)
            return nullptr;
    }

    BlockHeader* b = BlockLocateFree(c, alignedSize);
    if (b != nullptr)
    {
        char* ptr = static_cast<char*>(BlockToPtr(b));
        char* aligned = static_cast<char*>(AlignPtr(ptr, alignment));
        size_t gap = static_cast<size_t>(aligned - ptr);
        // The gap is too small for a block, so move to a later boundary. With alignment 16 and a
        // gap of 8, the offset is 24, the pointer moves 32 on and the gap becomes 40; alignedSize
        // has reserved room for this.
        if (gap != 0 && gap < gapMinimum)
        {
            const size_t gapRemain = gapMinimum - gap;
            const size_t offset = gapRemain > alignment ? gapRemain : alignment;
            aligned = static_cast<char*>(AlignPtr(aligned + offset, alignment));
            gap = static_cast<size_t>(aligned - ptr);
        }
        if (gap != 0)
            b = BlockTrimFreeLeading(c, b, gap);
    }
    return BlockPrepareUsed(c, b, adjust);
}

void tlsf_free(tlsf_t control, void* block)
{
    if (block == nullptr)
        return;
    Control* c = static_cast<Control*>(control);
    BlockHeader* b = BlockFromPtr(block);
    // Flags come first: the merges below extend this block, and the block after it must already
    // know that its neighbour is free.
    MarkAsFree(b);
    b = BlockMergePrev(c, b);
    b = BlockMergeNext(c, b);
    BlockInsert(c, b);
}

void* tlsf_realloc(tlsf_t control, void* block, size_t alignment, size_t size)
{
    Control* c = static_cast<Control*>(control);
    if (block != nullptr && size == 0)
    {
        tlsf_free(control, block);
        return nullptr;
    }
    if (block == nullptr)
        return tlsf_memalign(control, alignment, size);
    if (alignment == 0 || (alignment & (alignment - 1)) != 0)
        return nullptr;

    BlockHeader* b = BlockFromPtr(block);
    BlockHeader* next = BlockNext(b);
    const size_t currentSize = BlockSize(b);
    // What the block would hold after absorbing its neighbour, whose size word is gained too. It
    // counts only if that neighbour is free.
    const size_t combined = currentSize + BlockSize(next) + kBlockOverhead;
    const size_t adjust = AdjustRequestSize(size, kAlignSize);
    if (adjust == 0)
        return nullptr;

    const bool aligned = (reinterpret_cast<uintptr_t>(block) & (alignment - 1)) == 0;
    if (!aligned || (adjust > currentSize && (!IsFree(next) || adjust > combined)))
    {
        void* p = tlsf_memalign(control, alignment, size);
        if (p != nullptr)
        {
            memcpy(p, block, currentSize < size ? currentSize : size);
            tlsf_free(control, block);
        }
        return p;
    }
    if (adjust > currentSize)
    {
        // Takes the whole neighbour and then returns the surplus: 104 joined with 200 gives 312,
        // and a request for 160 leaves a free block of 144.
        BlockMergeNext(c, b);
        MarkAsUsed(b);
    }
    BlockTrimUsed(c, b, adjust);
    return block;
}

size_t tlsf_block_size(const void* block)
{
    return block != nullptr ? BlockSize(BlockFromPtr(block)) : 0;
}

// Walks the free lists only. A first-level bit missing for a class in use counts 32 times, once
// for each list.
int tlsf_check(tlsf_t control)
{
    Control* c = static_cast<Control*>(control);
    int errors = 0;
    for (int i = 0; i < kFlIndexCount; ++i)
    {
        for (int j = 0; j < kSlIndexCount; ++j)
        {
            const bool flBit = (c->flBitmap & (1u << i)) != 0;
            const bool slBit = (c->slBitmap[i] & (1u << j)) != 0;
            const BlockHeader* b = c->blocks[i][j];
            errors += (!flBit && c->slBitmap[i] != 0) ? 1 : 0;
            if (!slBit)
            {
                errors += b != &c->blockNull ? 1 : 0;
                continue;
            }
            errors += b == &c->blockNull ? 1 : 0;
            while (b != &c->blockNull)
            {
                int fli, sli;
                errors += IsFree(b) ? 0 : 1;
                // A free block with a free neighbour on either side means that a merge was missed.
                errors += IsPrevFree(b) ? 1 : 0;
                errors += IsFree(BlockNext(b)) ? 1 : 0;
                errors += IsPrevFree(BlockNext(b)) ? 0 : 1;
                errors += BlockSize(b) >= kBlockSizeMin ? 0 : 1;
                MappingInsert(BlockSize(b), fli, sli);
                errors += (fli == i && sli == j) ? 0 : 1;
                b = b->nextFree;
            }
        }
    }
    return errors;
}

void tlsf_walk_pool(tlsf_t control, tlsf_walker walker, void* user)
{
    if (walker == nullptr)
        walker = DefaultWalker;
    BlockHeader* b = FirstPoolBlock(static_cast<Control*>(control));
    while (b != nullptr && !IsLast(b))
    {
        walker(BlockToPtr(b), BlockSize(b), !IsFree(b), user);
        // The size is read after the callback returns, so the walker must leave block headers
        // alone.
        b = BlockNext(b);
    }
}

#if defined(KORVA_HEAP_POISONING) && defined(__clang__)
#pragma clang attribute pop
#endif
