// The animation curve's stored form in every transfer kind: the type tree's
// versions and flags, the plain read's direct copy of the keys, the swapped
// read, the write, and the converting read by name of other stored layouts.

#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <string>

#include "Runtime/Curves/AnimationCurve.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// The two slopes differ within each key, as do the two infinity modes, so a transfer that mixes up
// neighbouring fields shows. All the numbers are exact in binary.
AnimationCurve ThreeKeyCurve()
{
    AnimationCurve curve;
    curve.AddKey(Keyframe(0.0f, 1.0f, 0.5f, -0.5f));
    curve.AddKey(Keyframe(1.0f, 2.0f, 0.25f, 0.75f));
    curve.AddKey(Keyframe(2.5f, -3.0f, 1.5f, 2.5f));
    curve.SetPreInfinity(kWrapRepeat);
    curve.SetPostInfinity(kWrapPingPong);
    curve.SetRotationOrder(2);
    return curve;
}

// Compares floats exactly, since a transfer should move the bits unchanged. The ASSERT on the
// count leaves only this helper, which keeps the loop from indexing keys that "got" lacks; the
// calling test goes on.
void ExpectSameCurve(const AnimationCurve& got, const AnimationCurve& want)
{
    ASSERT_EQ(got.GetKeyCount(), want.GetKeyCount());
    for (int i = 0; i < want.GetKeyCount(); ++i)
    {
        EXPECT_EQ(got.GetKey(i).time, want.GetKey(i).time) << i;
        EXPECT_EQ(got.GetKey(i).value, want.GetKey(i).value) << i;
        EXPECT_EQ(got.GetKey(i).inSlope, want.GetKey(i).inSlope) << i;
        EXPECT_EQ(got.GetKey(i).outSlope, want.GetKey(i).outSlope) << i;
    }
    EXPECT_EQ(got.GetPreInfinity(), want.GetPreInfinity());
    EXPECT_EQ(got.GetPostInfinity(), want.GetPostInfinity());
    EXPECT_EQ(got.GetRotationOrder(), want.GetRotationOrder());
}

// A curve's stored form as older or other writers laid it out: keys with an
// extra field, and without "m_RotationOrder".
struct StoredKey
{
    // Gives the type name of the real key and not of this struct, so the stored layout passes for
    // an older "Keyframe".
    static const char* GetTypeString() { return "Keyframe"; }
    float time = 0.0f;
    float value = 0.0f;
    float inSlope = 0.0f;
    float outSlope = 0.0f;
    // The extra field makes a stored key 20 bytes instead of 16. It is not zero, so it can't pass
    // for an untouched time or value if a reader takes it for one.
    int32_t tangentMode = 7;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(time, "time");
        transfer.Transfer(value, "value");
        transfer.Transfer(inSlope, "inSlope");
        transfer.Transfer(outSlope, "outSlope");
        transfer.Transfer(tangentMode, "tangentMode");
    }
};

// The key type picks the layout of the array elements, and withRotationOrder picks whether the
// last field exists. The defaults below are what the tests expect to find in the curve after a
// read.
template <class Key> struct StoredCurve
{
    static const char* GetTypeString() { return "AnimationCurve"; }
    std::vector<Key> m_Curve;
    int32_t m_PreInfinity = 1;
    int32_t m_PostInfinity = 0;
    bool withRotationOrder = true;
    int32_t m_RotationOrder = 3;
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_Curve, "m_Curve");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
        // The type tree and the written bytes both come from this method, so leaving the field out
        // here keeps them in step. The flag itself is not stored.
        if (withRotationOrder)
            transfer.Transfer(m_RotationOrder, "m_RotationOrder");
    }
};

// The bytes as a stream read of the given kind reads them.
template <class Reader> void ReadBytesInto(const std::string& bytes, AnimationCurve& curve)
{
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer writer;
    // The bytes go straight to the cached writer and not through Transfer, so a damaged or swapped
    // image arrives exactly as the test made it.
    writer.GetCachedWriter().InitWrite(memory);
    writer.GetCachedWriter().Write(bytes.data(), bytes.size());
    writer.GetCachedWriter().CompleteWriting();
    // The source reads from the blocks that "memory" holds, so the writing has to be completed
    // first and "memory" has to outlive the reader.
    MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    Reader transfer;
    transfer.GetCachedReader().InitRead(source, 0, memory.GetFileLength());
    curve.Transfer(transfer);
    transfer.GetCachedReader().End();
}

template <class Stored> void ConvertingReadInto(Stored& stored, AnimationCurve& into)
{
    // Tree and bytes are made from the same stored object; the tree then tells the converting read
    // where each named field lies, whatever the layout of the target.
    TypeTree tree;
    BuildObjectTypeTree(stored, "AnimationCurve", tree, 0);
    MemoryStream stream;
    stream.Write(stored);
    stream.ConvertingRead(into, tree, 0);
}
} // namespace

TEST(CurveTransfer, TheTypeTreeHasVersionTwoAndHiddenFields)
{
    AnimationCurve curve;
    TypeTree tree;
    BuildObjectTypeTree(curve, "AnimationCurve", tree, 0);
    const TypeTreeIterator root = tree.Root();
    EXPECT_EQ(root.GetNode().m_Version, 2);
    std::vector<std::string> names;
    for (TypeTreeIterator child = root.Children(); !child.IsNull(); child = child.Next())
    {
        names.push_back(std::string(child.Name()) + ":" + child.Type());
        // Tests the lowest flag bit only; other bits may be set without failing here.
        EXPECT_EQ(child.GetNode().m_MetaFlag & 1u, 1u) << child.Name();
    }
    EXPECT_EQ(names, (std::vector<std::string>{"m_Curve:vector", "m_PreInfinity:int", "m_PostInfinity:int", "m_RotationOrder:int"}));
    const TypeTreeIterator array = root.Children().Children();
    ASSERT_FALSE(array.IsNull());
    EXPECT_STREQ(array.Type(), "Array");
    // Next steps over the array's first child to reach the element type, "data".
    const TypeTreeIterator key = array.Children().Next();
    EXPECT_STREQ(key.Name(), "data");
    EXPECT_STREQ(key.Type(), "Keyframe");
    EXPECT_EQ(key.GetNode().m_Version, 2);
    int fields = 0;
    for (TypeTreeIterator field = key.Children(); !field.IsNull(); field = field.Next(), ++fields)
    {
        EXPECT_STREQ(field.Type(), "float");
        EXPECT_EQ(field.GetNode().m_ByteSize, 4);
    }
    // Four floats of 4 bytes make the 16 bytes per key that the size check in the next test counts
    // on.
    EXPECT_EQ(fields, 4);
}

TEST(CurveTransfer, AnEmptyCurveWritesSixteenBytesAndKeysReadBackDirectly)
{
    AnimationCurve empty;
    MemoryStream emptyStream;
    emptyStream.Write(empty);
    // A 4-byte key count of zero, then three 4-byte integers: the two infinity modes and the
    // rotation order.
    EXPECT_EQ(emptyStream.Bytes().size(), 16u);

    AnimationCurve curve = ThreeKeyCurve();
    MemoryStream stream;
    stream.Write(curve);
    // Count, three keys of 16 bytes and the three integers: 4 + 48 + 12 = 64 bytes.
    EXPECT_EQ(stream.Bytes().size(), 4u + 3 * 16 + 12);
    AnimationCurve read;
    // The target starts with a key and a filled cache, to show that the read replaces old contents
    // and doesn't add to them.
    read.AddKey(Keyframe(9.0f, 9.0f));
    EXPECT_EQ(read.Evaluate(9.0f), 9.0f); // fills the cache
    EXPECT_EQ(stream.Read(read), stream.Bytes().size());
    ExpectSameCurve(read, curve);
    EXPECT_EQ(read.Evaluate(1.0f), 2.0f) << "the cache was reset by the read";
}

TEST(CurveTransfer, AStoredCountBeyondTheBytesReadsAsNoKeys)
{
    std::string bytes(16, '\0');
    // 0x10000000 keys of 16 bytes come to exactly 2^32 bytes, which is 0 in 32-bit arithmetic, so
    // a size check done in 32 bits would let this count through. Only 12 bytes follow it.
    const int32_t hostile = 0x10000000;
    std::memcpy(bytes.data(), &hostile, 4);
    // Starts with three keys, so a count of zero afterwards means the read cleared them and did
    // not merely stop early.
    AnimationCurve read = ThreeKeyCurve();
    ReadBytesInto<StreamReadTransfer>(bytes, read);
    EXPECT_EQ(read.GetKeyCount(), 0);
}

TEST(CurveTransfer, ABigEndianCurveReadSwappedGivesTheSameKeys)
{
    AnimationCurve curve = ThreeKeyCurve();
    MemoryStream stream;
    stream.Write(curve);
    // A copy, because the swap works in place. On a little-endian host 1.0f is stored as 00 00 80
    // 3F and becomes 3F 80 00 00; the key count is turned round in the same way.
    std::string bytes = stream.Bytes();
    // Every stored value is 4 bytes: the other byte order swaps each word.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4)
        std::swap(bytes[i], bytes[i + 3]), std::swap(bytes[i + 1], bytes[i + 2]);
    AnimationCurve read;
    ReadBytesInto<StreamReadSwappedTransfer>(bytes, read);
    ExpectSameCurve(read, curve);
}

TEST(CurveTransfer, TheConvertingReadTakesOtherStoredLayoutsByName)
{
    // The current layout, field by field from the stored positions.
    AnimationCurve current = ThreeKeyCurve();
    AnimationCurve read;
    // Here the curve serves as its own stored form, the base case before the layouts that differ.
    ConvertingReadInto(current, read);
    ExpectSameCurve(read, current);

    // Without "m_RotationOrder": the field keeps its value.
    StoredCurve<Keyframe> noOrder;
    noOrder.m_Curve = {Keyframe(0.0f, 4.0f, 1.0f, 2.0f)};
    noOrder.withRotationOrder = false;
    AnimationCurve target;
    // 5 is neither the 3 that StoredCurve would hold nor a value the stored bytes supply, so
    // finding it afterwards shows the field was left alone.
    target.SetRotationOrder(5);
    ConvertingReadInto(noOrder, target);
    ASSERT_EQ(target.GetKeyCount(), 1);
    EXPECT_EQ(target.GetKey(0).value, 4.0f);
    EXPECT_EQ(target.GetPreInfinity(), kWrapRepeat);
    EXPECT_EQ(target.GetRotationOrder(), 5);

    // A key with an extra field: read by name, the extra field skipped.
    StoredCurve<StoredKey> extra;
    // Two keys are needed to test the stride: the second starts 20 bytes after the first, and a
    // reader stepping 16 would take the first key's tangentMode for its time.
    extra.m_Curve.resize(2);
    extra.m_Curve[0].time = 0.5f;
    extra.m_Curve[0].value = 6.0f;
    extra.m_Curve[1].time = 1.5f;
    extra.m_Curve[1].outSlope = -2.0f;
    AnimationCurve fromExtra;
    ConvertingReadInto(extra, fromExtra);
    ASSERT_EQ(fromExtra.GetKeyCount(), 2);
    EXPECT_EQ(fromExtra.GetKey(0).time, 0.5f);
    EXPECT_EQ(fromExtra.GetKey(0).value, 6.0f);
    EXPECT_EQ(fromExtra.GetKey(1).time, 1.5f);
    EXPECT_EQ(fromExtra.GetKey(1).outSlope, -2.0f);
    // This field lies behind the keys, so the right value also shows that the read came out of the
    // array at the right place.
    EXPECT_EQ(fromExtra.GetRotationOrder(), 3);
}
