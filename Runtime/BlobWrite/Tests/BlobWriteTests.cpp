/*
 * Checks the blob writer from both ends: whole object graphs are built, copied elsewhere and read
 * in place, and the primitives are driven by hand against worked offsets. SourceGraph supplies the
 * graph, BuildBlob writes it, and the Expect helpers walk source and copy side by side. The
 * remaining tests cover member layout, byte swapping, faults and growth. Fault counting relies on
 * a static counter fed by the global log callback, so only one ErrorCounter should be alive at a
 * time.
 */
#include "Runtime/BlobWrite/BlobWriteTransfer.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"

// Visits a member under its own name.
#define KORVA_BLOB(field) transfer.Transfer(field, #field)

namespace
{
// Counts the error entries logged while it lives.
class ErrorCounter
{
public:
    ErrorCounter()
    {
        // The count is static because the registered callback is a plain function without an
        // instance; resetting it here gives each counter a start from zero.
        s_Count = 0;
        GetGlobalCallbacks().logMessage.Register(&ErrorCounter::Record);
    }
    // Without this the callback would stay registered and go on counting errors logged by later
    // tests.
    ~ErrorCounter() { GetGlobalCallbacks().logMessage.Unregister(&ErrorCounter::Record); }
    ErrorCounter(const ErrorCounter&) = delete;
    ErrorCounter& operator=(const ErrorCounter&) = delete;
    int Count() const { return s_Count; }

private:
    static void Record(const char*, const char*, LogType type, bool)
    {
        if (type == kLogTypeError)
            ++s_Count;
    }
    static inline int s_Count = 0;
};

// A 64-byte aligned block, for reading a copied blob in place.
class AlignedBlock
{
public:
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up
    // and one spare 64-byte unit added: 100 becomes 128 + 64 = 192. The spare unit also keeps a
    // size of 0 from asking for nothing.
    explicit AlignedBlock(size_t size) : m_Size(size), m_Data(static_cast<uint8_t*>(std::aligned_alloc(64, (size + 63) / 64 * 64 + 64))) {}
    ~AlignedBlock() { std::free(m_Data); }
    AlignedBlock(const AlignedBlock&) = delete;
    AlignedBlock& operator=(const AlignedBlock&) = delete;
    uint8_t* Data() { return m_Data; }
    size_t Size() const { return m_Size; }

private:
    size_t m_Size;
    uint8_t* m_Data;
};

// Copies the bytes out so that the position need not be aligned for T. There is no bounds check:
// at + sizeof(T) must lie within the blob.
template <class T> T Load(const dynamic_array<uint8_t>& blob, size_t at)
{
    T value;
    memcpy(&value, blob.data() + at, sizeof(T));
    return value;
}

// ---- Structures of the nested blob ----------------------------------------

struct alignas(16) Float4
{
    // The array alone would need an alignment of 4; the 16 belongs to the enclosing type, so the
    // writer sees it through alignof when it visits a Float4 member or pushes one.
    float v[4];

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(v, "v"); }
};

enum class LeafKind : uint8_t
{
    kPlain = 1,
    kMirrored = 7,
};

// The one-byte kind is followed by three bytes of padding, then the weight at 4 and the flags at
// 8, for a size of 12. Consecutive leaves therefore exercise both inner and trailing padding.
struct Leaf
{
    LeafKind m_Kind;
    float m_Weight;
    uint16_t m_Flags;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_BLOB(m_Kind);
        KORVA_BLOB(m_Weight);
        KORVA_BLOB(m_Flags);
    }
};

// Mixes every kind of member the writer handles in place or by push. With 8-byte pointers the
// colour moves up from 24 to 32 for its alignment, the scale sits at 56, and the size is rounded
// from 72 to 80.
struct Node
{
    uint32_t m_LeafCount;
    OffsetPtr<Leaf> m_Leaves;
    OffsetPtr<Node> m_Next;
    Float4 m_Color;
    bool m_Enabled;
    double m_Scale;
    OffsetPtr<float> m_Single;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_BLOB(m_LeafCount);
        transfer.TransferBlobArray(m_Leaves, m_LeafCount, "m_Leaves");
        // Follows the whole chain depth first before the colour is written, one level of recursion
        // per node. The chain has to end in a null pointer; a cycle would recurse without end.
        KORVA_BLOB(m_Next);
        KORVA_BLOB(m_Color);
        KORVA_BLOB(m_Enabled);
        KORVA_BLOB(m_Scale);
        KORVA_BLOB(m_Single);
    }
};

struct Root
{
    uint64_t m_ID;
    int8_t m_Tag;
    Node m_Inline;
    uint32_t m_NodeCount;
    OffsetPtr<Node> m_Nodes;
    // A pointer to a pointer: the writer pushes the inner pointer as a structure of its own, and
    // that one then pushes the leaf.
    OffsetPtr<OffsetPtr<Leaf>> m_Indirect;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_BLOB(m_ID);
        KORVA_BLOB(m_Tag);
        KORVA_BLOB(m_Inline);
        KORVA_BLOB(m_NodeCount);
        transfer.TransferBlobArray(m_Nodes, m_NodeCount, "m_Nodes");
        KORVA_BLOB(m_Indirect);
    }
};

// The source: ordinary heap memory that the offset pointers reach into.
class SourceGraph
{
public:
    // Builds a graph that covers null and non-null pointers: nodes[0] has no leaves, nodes[1] has
    // one leaf but no single value, and nodes[2] has two leaves and a single value.
    SourceGraph()
    {
        m_Root = std::make_unique<Root>();
        Root& root = *m_Root;
        root.m_ID = 0x1122334455667788ull;
        root.m_Tag = -5;
        Fill(root.m_Inline, 0.5f, 2);
        root.m_NodeCount = 3;
        m_Nodes = std::make_unique<Node[]>(3);
        for (uint32_t i = 0; i < 3; ++i)
            Fill(m_Nodes[i], 10.0f * (i + 1), i);
        // A chain through m_Next: inline -> nodes[1] -> nodes[2] reached twice
        // over different roads, written twice (a blob is a tree of copies).
        root.m_Inline.m_Next.Set(&m_Nodes[1]);
        // Each copy of nodes[1] brings its own copy of nodes[2], which is also written as array
        // element 2, so the blob ends up with three of them.
        m_Nodes[1].m_Next.Set(&m_Nodes[2]);
        root.m_Nodes.Set(m_Nodes.get());
        m_IndirectTarget = MakeLeaves(1, 42.0f);
        m_Indirect = std::make_unique<OffsetPtr<Leaf>>();
        // The stored distance runs from the heap slot that holds this pointer, so the slot must
        // exist before Set is called and must not move afterwards.
        m_Indirect->Set(m_IndirectTarget.back().get());
        root.m_Indirect.Set(m_Indirect.get());
    }

    Root& Get() { return *m_Root; }

private:
    // Derives all values from base and leafCount so that nodes differ: base 20 with one leaf gives
    // colours 20 to 23, a scale of 5, not enabled, and a null m_Single.
    void Fill(Node& node, float base, uint32_t leafCount)
    {
        node.m_LeafCount = leafCount;
        if (leafCount > 0)
        {
            m_Leaves.push_back(MakeLeavesArray(leafCount, base));
            // The vector may reallocate as more arrays are added, but that moves only the owning
            // pointers; the leaf arrays keep their addresses and the offset stays right.
            node.m_Leaves.Set(m_Leaves.back().get());
        }
        node.m_Color = Float4{{base, base + 1, base + 2, base + 3}};
        node.m_Enabled = leafCount % 2 == 0;
        node.m_Scale = base * 0.25;
        if (leafCount != 1)
        {
            m_Singles.push_back(std::make_unique<float>(base * 3));
            node.m_Single.Set(m_Singles.back().get());
        }
    }

    std::unique_ptr<Leaf[]> MakeLeavesArray(uint32_t count, float base)
    {
        auto leaves = std::make_unique<Leaf[]>(count);
        for (uint32_t i = 0; i < count; ++i)
        {
            leaves[i].m_Kind = i % 2 == 0 ? LeafKind::kPlain : LeafKind::kMirrored;
            leaves[i].m_Weight = base + i;
            // A different value for each element, so elements swapped or written twice would show
            // up in the comparison.
            leaves[i].m_Flags = static_cast<uint16_t>(0xA000 + i);
        }
        return leaves;
    }

    std::vector<std::unique_ptr<Leaf>> MakeLeaves(uint32_t count, float base)
    {
        std::vector<std::unique_ptr<Leaf>> out;
        for (uint32_t i = 0; i < count; ++i)
            out.push_back(std::make_unique<Leaf>(Leaf{LeafKind::kMirrored, base + i, 7}));
        return out;
    }

    // These members own everything the offset pointers reach, so the graph must live as long as
    // any comparison against it.
    std::unique_ptr<Root> m_Root;
    std::unique_ptr<Node[]> m_Nodes;
    std::vector<std::unique_ptr<Leaf[]>> m_Leaves;
    std::vector<std::unique_ptr<float>> m_Singles;
    std::vector<std::unique_ptr<Leaf>> m_IndirectTarget;
    std::unique_ptr<OffsetPtr<Leaf>> m_Indirect;
};

void ExpectLeafEqual(const Leaf& expected, const Leaf& actual)
{
    EXPECT_EQ(expected.m_Kind, actual.m_Kind);
    // Exact float comparison is right here because values are copied byte for byte, never computed
    // again.
    EXPECT_EQ(expected.m_Weight, actual.m_Weight);
    EXPECT_EQ(expected.m_Flags, actual.m_Flags);
}

// Walks both graphs through their offset pointers; every pointer of the copy
// must land inside [begin, end).
void ExpectNodeEqual(const Node& expected, const Node& actual, const uint8_t* begin, const uint8_t* end)
{
    auto inside = [&](const void* p) { return p >= begin && p < end; };
    EXPECT_EQ(expected.m_LeafCount, actual.m_LeafCount);
    // The assertion leaves this function on a mismatch, so the code below never follows a pointer
    // that is null on one side only.
    ASSERT_EQ(expected.m_Leaves.IsNull(), actual.m_Leaves.IsNull());
    if (!actual.m_Leaves.IsNull())
    {
        ASSERT_TRUE(inside(actual.m_Leaves.Get()));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(actual.m_Leaves.Get()) % alignof(Leaf), 0u);
        for (uint32_t i = 0; i < expected.m_LeafCount; ++i)
            ExpectLeafEqual(expected.m_Leaves[i], actual.m_Leaves[i]);
    }
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(expected.m_Color.v[i], actual.m_Color.v[i]);
    EXPECT_EQ(expected.m_Enabled, actual.m_Enabled);
    EXPECT_EQ(expected.m_Scale, actual.m_Scale);
    ASSERT_EQ(expected.m_Single.IsNull(), actual.m_Single.IsNull());
    if (!actual.m_Single.IsNull())
    {
        ASSERT_TRUE(inside(actual.m_Single.Get()));
        EXPECT_EQ(*expected.m_Single, *actual.m_Single);
    }
    ASSERT_EQ(expected.m_Next.IsNull(), actual.m_Next.IsNull());
    if (!actual.m_Next.IsNull())
    {
        ASSERT_TRUE(inside(actual.m_Next.Get()));
        // Recursion ends at the first null m_Next, which the source graph guarantees on each of
        // its chains.
        ExpectNodeEqual(*expected.m_Next, *actual.m_Next, begin, end);
    }
}

void ExpectRootEqual(const Root& expected, const Root& actual, const uint8_t* begin, const uint8_t* end)
{
    EXPECT_EQ(expected.m_ID, actual.m_ID);
    EXPECT_EQ(expected.m_Tag, actual.m_Tag);
    ExpectNodeEqual(expected.m_Inline, actual.m_Inline, begin, end);
    // Has to hold before the loop, which uses the expected count to index the copy's array.
    ASSERT_EQ(expected.m_NodeCount, actual.m_NodeCount);
    for (uint32_t i = 0; i < expected.m_NodeCount; ++i)
        ExpectNodeEqual(expected.m_Nodes[i], actual.m_Nodes[i], begin, end);
    ASSERT_FALSE(actual.m_Indirect.IsNull());
    // Bound by reference because the offset is relative to this very field; a copy elsewhere would
    // point somewhere else, and the type forbids it.
    const OffsetPtr<Leaf>& indirect = *actual.m_Indirect;
    ASSERT_FALSE(indirect.IsNull());
    // The first star yields the inner offset pointer and the second the leaf behind it.
    ExpectLeafEqual(**expected.m_Indirect, *indirect);
}

// Writes into an empty array, so the root sits at offset 0 of the result. The checks are EXPECT
// because a fatal gtest assertion cannot be used in a function that returns a value.
dynamic_array<uint8_t> BuildBlob(Root& root)
{
    dynamic_array<uint8_t> blob(MemLabel::Animation);
    BlobWriteTransfer transfer(blob, 0, BlobWriteTransfer::kRunningPlatform);
    transfer.Transfer(root, "Base");
    EXPECT_FALSE(transfer.HasFailed());
    // A depth of 0 shows that every frame opened during the visit was closed again.
    EXPECT_EQ(transfer.GetFrameDepth(), 0u);
    return blob;
}

TEST(BlobWriteTransfer, NestedBlobReadsBackEqualAfterCopyingToOtherAddresses)
{
    SourceGraph source;
    dynamic_array<uint8_t> blob = BuildBlob(source.Get());
    ASSERT_GT(blob.size(), sizeof(Root));

    // Two copies at different addresses (one 16 bytes off a 64-byte boundary);
    // the blob itself is wiped, so nothing may point back into it.
    AlignedBlock first(blob.size());
    AlignedBlock second(blob.size() + 16);
    memcpy(first.Data(), blob.data(), blob.size());
    memcpy(second.Data() + 16, blob.data(), blob.size());
    memset(blob.data(), 0xCD, blob.size());

    const Root& a = *reinterpret_cast<const Root*>(first.Data());
    ExpectRootEqual(source.Get(), a, first.Data(), first.Data() + first.Size());
    // An address 16 bytes past a 64-byte boundary still meets the root's alignment of 16, so
    // reading in place stays valid there.
    const Root& b = *reinterpret_cast<const Root*>(second.Data() + 16);
    ExpectRootEqual(source.Get(), b, second.Data() + 16, second.Data() + 16 + blob.size());

    // The copies are byte-identical, so every offset is relative to its field.
    EXPECT_EQ(memcmp(first.Data(), second.Data() + 16, blob.size()), 0);
}

// ---- Layout --------------------------------------------------------------------

struct Mixed
{
    // The order forces padding at nearly every step: b at 8, c at 16, d at 32, e at 48, f at 56, g
    // at 64, h at 66 and i at 72, with the size rounded from 76 to 80.
    uint8_t a;
    uint64_t b;
    uint16_t c;
    Float4 d;
    bool e;
    double f;
    int8_t g;
    int16_t h[3];
    float i;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_BLOB(a);
        KORVA_BLOB(b);
        KORVA_BLOB(c);
        KORVA_BLOB(d);
        KORVA_BLOB(e);
        KORVA_BLOB(f);
        KORVA_BLOB(g);
        KORVA_BLOB(h);
        KORVA_BLOB(i);
    }
};

TEST(BlobWriteTransfer, EveryMemberLandsAtItsInMemoryOffset)
{
    // A blob that already holds three bytes: the root goes to the next multiple
    // of its alignment and the gap is zero.
    Mixed source;
    // Padding bytes would otherwise hold arbitrary values, and the memcmp below compares them too.
    memset(static_cast<void*>(&source), 0, sizeof(source));
    source.a = 0x11;
    source.b = 0x2222222222222222ull;
    source.c = 0x3333;
    source.d = Float4{{1, 2, 3, 4}};
    source.e = true;
    source.f = -6.5;
    source.g = -7;
    source.h[0] = 8;
    source.h[1] = -9;
    source.h[2] = 10;
    source.i = 11.25f;

    dynamic_array<uint8_t> blob(MemLabel::Animation);
    for (uint8_t byte : {0xAA, 0xBB, 0xCC})
        blob.push_back(byte);
    BlobWriteTransfer transfer(blob, 0, BlobWriteTransfer::kRunningPlatform);
    transfer.Transfer(source, "Base");
    ASSERT_FALSE(transfer.HasFailed());

    // Three existing bytes rounded up to 16 put the root at 16, which makes the blob 16 + 80 = 96
    // bytes long.
    constexpr size_t kStart = alignof(Mixed);
    static_assert(kStart == 16);
    ASSERT_EQ(blob.size(), kStart + sizeof(Mixed));
    for (size_t gap = 3; gap < kStart; ++gap)
        EXPECT_EQ(blob[gap], 0) << gap;
    // Member by member, padding included (zero in both).
    EXPECT_EQ(memcmp(blob.data() + kStart, &source, sizeof(Mixed)), 0);
    EXPECT_EQ(Load<uint64_t>(blob, kStart + offsetof(Mixed, b)), source.b);
    EXPECT_EQ(Load<double>(blob, kStart + offsetof(Mixed, f)), source.f);
    EXPECT_EQ(Load<float>(blob, kStart + offsetof(Mixed, i)), source.i);
}

// ---- The primitives ------------------------------------------------------------

TEST(BlobWriteTransfer, PushPlacesStructuresAtAlignedEnds)
{
    // The offsets follow from the running end of the blob: 24 bytes end at 24, the next 8 at 32,
    // one byte at 33, then 33 rounds to 48 and ends at 52. The empty structure adds nothing itself
    // but still pads the blob to 64, where the last case starts.
    struct Case
    {
        size_t size;
        size_t alignment;
        int64_t expectedOffset;
    };
    // Pushed one after another, each popped before the next.
    const Case cases[] = {{24, 16, 0}, {8, 8, 24}, {1, 1, 32}, {4, 16, 48}, {0, 32, 64}, {3, 2, 64}};
    dynamic_array<uint8_t> blob(MemLabel::Animation);
    BlobWriteTransfer transfer(blob, 0, BlobWriteTransfer::kRunningPlatform);
    EXPECT_TRUE(transfer.NeedsPush());
    for (const Case& c : cases)
    {
        transfer.Push(c.size, nullptr, c.alignment);
        EXPECT_FALSE(transfer.NeedsPush());
        ASSERT_NE(transfer.GetTopFrame(), nullptr);
        EXPECT_EQ(transfer.GetTopFrame()->offset, c.expectedOffset) << c.size << "/" << c.alignment;
        EXPECT_EQ(transfer.GetTopFrame()->size, static_cast<int64_t>(c.size));
        EXPECT_EQ(blob.size(), static_cast<size_t>(c.expectedOffset) + c.size);
        transfer.Pop();
    }
    // Nothing was written into these structures, so this covers both their space and the alignment
    // gaps between them.
    for (uint8_t byte : blob)
        EXPECT_EQ(byte, 0);
    EXPECT_FALSE(transfer.HasFailed());
}

TEST(BlobWriteTransfer, OffsetPointerHoldsDistanceToItsTargetOrZero)
{
    dynamic_array<uint8_t> blob(MemLabel::Animation);
    BlobWriteTransfer transfer(blob, 0, BlobWriteTransfer::kRunningPlatform);
    // The loads below read 8-byte offsets, so the rest of the test makes sense only with wide
    // offsets.
    ASSERT_TRUE(transfer.HasWideOffsets());
    transfer.Push(40, nullptr, 16);
    transfer.TransferBasicData(uint64_t(1));
    transfer.TransferBasicData(uint64_t(2));

    // Non-null at 16; the target lands at 48, the end of 40 rounded to 16.
    transfer.TransferOffsetPtr(true, 16);
    EXPECT_TRUE(transfer.NeedsPush());
    EXPECT_EQ(Load<int64_t>(blob, 16), 32);
    // Uses the same alignment as the pointer above; another value could place the target away from
    // the distance already stored.
    transfer.Push(8, nullptr, 16);
    EXPECT_EQ(transfer.GetTopFrame()->offset, 48);
    transfer.TransferBasicData(uint64_t(3));
    transfer.Pop();

    // Null at 24: 0, nothing pushed after it.
    transfer.TransferOffsetPtr(false, 16);
    // Had the request stayed set, the next member would be pushed as a new structure and not
    // written in place.
    EXPECT_FALSE(transfer.NeedsPush());
    EXPECT_EQ(Load<int64_t>(blob, 24), 0);
    EXPECT_EQ(transfer.GetTopFrame()->position, 32);
    transfer.Pop();
    // The second structure starts at 48 and holds 8 bytes; the null pointer added none.
    EXPECT_EQ(blob.size(), 56u);
    EXPECT_FALSE(transfer.HasFailed());

    // Through a member visit: a null pointer field leaves the blob at the
    // structure's own size.
    Node empty{};
    empty.m_LeafCount = 5; // a count behind a null pointer is still no array
    dynamic_array<uint8_t> small(MemLabel::Animation);
    BlobWriteTransfer member(small, 0, BlobWriteTransfer::kRunningPlatform);
    member.Transfer(empty, "Base");
    EXPECT_EQ(small.size(), sizeof(Node));
    EXPECT_EQ(Load<int64_t>(small, offsetof(Node, m_Leaves)), 0);
    EXPECT_EQ(Load<int64_t>(small, offsetof(Node, m_Next)), 0);
    EXPECT_EQ(Load<int64_t>(small, offsetof(Node, m_Single)), 0);
}

TEST(BlobWriteTransfer, AlignPadsToTheAbsolutePosition)
{
    dynamic_array<uint8_t> blob(MemLabel::Animation);
    BlobWriteTransfer transfer(blob, 0, BlobWriteTransfer::kRunningPlatform);
    transfer.Push(4, nullptr, 4);
    transfer.Pop();
    // A frame that starts at 4: mask 7 moves its position to 4 (absolute 8).
    transfer.Push(32, nullptr, 4);
    ASSERT_EQ(transfer.GetTopFrame()->offset, 4);
    transfer.TransferBasicData(uint8_t(1));
    transfer.Align(7);
    EXPECT_EQ(transfer.GetTopFrame()->position, 4);
    // The position is already on a multiple of 8, so a second call must add nothing.
    transfer.Align(7);
    EXPECT_EQ(transfer.GetTopFrame()->position, 4);
    // Absolute 8 moves to 16, which is position 12 in a frame that starts at 4.
    transfer.Align(15);
    EXPECT_EQ(transfer.GetTopFrame()->position, 12);
    transfer.Pop();
}

TEST(BlobWriteTransfer, SwapFlagWritesValuesAndOffsetsByteSwapped)
{
    dynamic_array<uint8_t> blob(MemLabel::Animation);
    BlobWriteTransfer transfer(blob, BlobWriteTransfer::kSwapEndianess, BlobWriteTransfer::kRunningPlatform);
    transfer.Push(16, nullptr, 8);
    transfer.TransferBasicData(uint32_t(0x11223344));
    transfer.TransferBasicData(uint16_t(0x5566));
    // Six bytes are written so far; the pointer field needs to start at 8.
    transfer.Align(7);
    transfer.TransferOffsetPtr(true, 8);
    EXPECT_EQ(Load<uint32_t>(blob, 0), 0x44332211u);
    EXPECT_EQ(Load<uint16_t>(blob, 4), 0x6655u);
    // Offset 16 - 8 = 8, swapped.
    EXPECT_EQ(Load<uint64_t>(blob, 8), 0x0800000000000000ull);
}

// ---- Faults --------------------------------------------------------------------

struct Overrun
{
    uint32_t m_Value;
    uint32_t m_Next;

    // Visits one more field than it has: its stored layout cannot match.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_BLOB(m_Value);
        KORVA_BLOB(m_Next);
        transfer.Transfer(m_Value, "m_Extra");
    }
};

// Gives the overrun room to happen: the extra value lands at 8, still inside this 12-byte frame,
// so Reserve accepts it. VisitValue then sees 12 bytes written for an 8-byte member, reports it
// and sets the position back to 8, where m_After is written.
struct Holder
{
    Overrun m_Inner;
    uint32_t m_After;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        KORVA_BLOB(m_Inner);
        KORVA_BLOB(m_After);
    }
};

TEST(BlobWriteTransfer, FaultsAreReportedOnceAndNeverWriteOutsideTheBlob)
{
    struct Case
    {
        const char* name;
        // The lambdas capture nothing, which lets them convert to plain function pointers.
        void (*run)(BlobWriteTransfer& transfer);
        size_t expectedSize;
    };
    const Case cases[] = {
        {"write past the frame",
         [](BlobWriteTransfer& t)
         {
             t.Push(4, nullptr, 4);
             t.TransferBasicData(uint32_t(1));
             // The frame is full after the first value, so this write and the next are both
             // refused, yet only one error is logged.
             t.TransferBasicData(uint32_t(2));
             t.TransferBasicData(uint64_t(3));
             t.Pop();
         },
         4},
        {"write without a frame", [](BlobWriteTransfer& t) { t.TransferBasicData(uint32_t(1)); }, 0},
        {"pop without a push", [](BlobWriteTransfer& t) { t.Pop(); }, 0},
        {"alignment not a power of two",
         [](BlobWriteTransfer& t)
         {
             // The refused push still opens a frame of size 0, so the write is dropped, the pop
             // finds its partner and the blob stays empty.
             t.Push(8, nullptr, 12);
             t.TransferBasicData(uint32_t(1));
             t.Pop();
         },
         0},
        {"structure larger than its size",
         [](BlobWriteTransfer& t)
         {
             Holder holder{{1, 2}, 3};
             t.Transfer(holder, "Base");
         },
         sizeof(Holder)},
        {"impossible size",
         [](BlobWriteTransfer& t)
         {
             // From an empty blob the start is 0 and start plus size does not wrap, so it is the
             // reservation itself that has to fail here.
             t.Push(SIZE_MAX - 2, nullptr, 16);
             t.Pop();
         },
         0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Registered before the transfer exists, so that errors from any point of the run are
        // counted, and created anew for each case.
        ErrorCounter errors;
        dynamic_array<uint8_t> blob(MemLabel::Animation);
        {
            // The inner scope ends the transfer before the checks below, so the error count
            // includes its destruction as well.
            BlobWriteTransfer transfer(blob, 0, BlobWriteTransfer::kRunningPlatform);
            c.run(transfer);
            EXPECT_TRUE(transfer.HasFailed());
            EXPECT_EQ(transfer.GetFrameDepth(), 0u);
        }
        EXPECT_EQ(errors.Count(), 1);
        EXPECT_EQ(blob.size(), c.expectedSize);
    }
}

TEST(BlobWriteTransfer, BlobGrowsGeometrically)
{
    dynamic_array<uint8_t> blob(MemLabel::Animation);
    BlobWriteTransfer transfer(blob, 0, BlobWriteTransfer::kRunningPlatform);
    int reallocations = 0;
    size_t capacity = blob.capacity();
    for (int i = 0; i < 4096; ++i)
    {
        // Twelve is a multiple of the alignment, so no gaps arise and the final size is exactly
        // 4096 times 12.
        transfer.Push(12, nullptr, 4);
        transfer.Pop();
        // A changed capacity stands for one reallocation. Starting from nothing, one growth to 12
        // and twelve doublings reach 49152, which is 13 and leaves one to spare under the limit.
        if (blob.capacity() != capacity)
        {
            ++reallocations;
            capacity = blob.capacity();
        }
    }
    EXPECT_EQ(blob.size(), 4096u * 12u);
    // Doubling from 12 bytes to 48 KiB: a dozen growths, not one per push.
    EXPECT_LE(reallocations, 14);
}
} // namespace
