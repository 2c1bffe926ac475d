/*
 * Writes layout values to memory streams and reads them back, to pin down how a rect transform's
 * layout is stored. A value's Transfer runs once in StoredBytes to make the bytes and, for the
 * type tree and converting tests, once in GenerateTree to make the tree; both runs pass the same
 * skip flag, so tree and bytes describe the same fields. The reads go through the transfer
 * functions registered for the class, into a second transform whose getters are then compared with
 * the values written. The fixture's UIObjects makes the transforms.
 */
#include "Runtime/UI/RectTransform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/CacheReaderBase.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/UI/Tests/Common/RectTransformTestEnvironment.h"

namespace
{
using UI::RectTransform;
using UI::StoredVector2f;

// What a stream write of a value produced, readable again. The tests leave the
// references out (transfer flag 0x40): the layout is what they are about.
class StoredBytes
{
public:
    // The source can be built only after CompleteWriting, since it takes the blocks, file length
    // and cache size as the writer holds them at that moment. The value comes in by non-const
    // reference because one Transfer method serves reading and writing alike.
    template <class T> explicit StoredBytes(T& value) : m_Memory(MemLabel::Serialization)
    {
        StreamWriteTransfer transfer;
        transfer.SetFlagsAndTarget(kTransferSkipGameObjectReference, StreamWriteTransfer::kUnknownTarget);
        transfer.GetCachedWriter().InitWrite(m_Memory);
        value.Transfer(transfer);
        transfer.GetCachedWriter().CompleteWriting();
        m_Source = std::make_unique<MemoryCacherReadBlocks>(m_Memory.GetCacheBlocks(), m_Memory.GetFileLength(), m_Memory.GetCacheSize());
    }

    CacheReaderBase& Source() { return *m_Source; }
    uint64_t Size() const { return m_Memory.GetFileLength(); }
    // Reads the last count floats straight from the bytes, without a transfer. For ten floats the
    // read starts 40 bytes before the end, so whatever is written ahead of the layout does not
    // matter. The offset is unsigned: count floats must fit in the stream.
    std::vector<float> TrailingFloats(size_t count)
    {
        std::vector<float> floats(count);
        EXPECT_TRUE(ReadFileCache(*m_Source, floats.data(), Size() - count * sizeof(float), count * sizeof(float)));
        return floats;
    }

private:
    // Declared before m_Source, so it is destroyed after it: the source is built on this writer's
    // cache blocks.
    BlockMemoryCacheWriter m_Memory;
    std::unique_ptr<MemoryCacherReadBlocks> m_Source;
};

// The value's fields become children of a "Base" root because its Transfer runs between
// BeginTransfer and EndTransfer. The type name is given separately from T, which lets
// OldLayoutFields pass as a "RectTransform".
template <class T> void GenerateTree(T& value, const char* typeName, TypeTree& tree)
{
    tree.Reset();
    TypeTreeBuildTransfer transfer(tree, kTransferSkipGameObjectReference, &value, sizeof(T));
    transfer.BeginTransfer("Base", typeName, nullptr, kNoTransferMetaFlags);
    value.Transfer(transfer);
    transfer.EndTransfer();
}

// Through the class's registered transfers, as serialized files read it.
void ConvertingReadInto(RectTransform& target, const TypeTree& storedTree, StoredBytes& stored)
{
    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(ClassID::kRectTransform);
    // A failed ASSERT leaves just this helper; the calling test goes on with a target that was not
    // read.
    ASSERT_NE(functions, nullptr);
    ConvertingReadTransfer transfer;
    transfer.SetupRead(storedTree, stored.Source(), 0, stored.Size(), kTransferSkipGameObjectReference, MemLabel::Serialization);
    functions->convertingRead(target, transfer);
    // The read has to end exactly at the stored size, which shows that the tree accounts for all
    // the bytes.
    EXPECT_EQ(transfer.EndRead(), stored.Size());
}

// All ten numbers differ, so two swapped fields, or x swapped with y, fail a comparison. Each is
// exact in binary floating point, which lets the tests compare for equality without a tolerance.
void SetDistinctLayout(RectTransform& transform)
{
    transform.SetAnchorMin({0.125f, 0.25f});
    transform.SetAnchorMax({0.75f, 0.875f});
    transform.SetSizeDelta({-3, 4});
    transform.SetPivot({0.0f, 1.0f});
    transform.SetAnchoredPosition({12, -34});
}

class RectTransformTransfer : public ::testing::Test
{
protected:
    UIObjects objects;
};

TEST_F(RectTransformTransfer, StreamStoresTheTenLayoutFloatsLastAndReadsThemBack)
{
    RectTransform& written = objects.Make("Written");
    SetDistinctLayout(written);
    StoredBytes stored(written);
    // The stream order is anchor min, anchor max, anchored position, size delta, pivot. So 12, -34
    // come before -3, 4, although SetDistinctLayout sets the position last.
    EXPECT_EQ(stored.TrailingFloats(10), (std::vector<float>{0.125f, 0.25f, 0.75f, 0.875f, 12, -34, -3, 4, 0.0f, 1.0f}));

    RectTransform& read = objects.Make("Read");
    // The transform has to start clean, or the IsDirty check at the end would say nothing about
    // the read.
    ASSERT_FALSE(read.IsDirty());
    const ObjectTransferFunctions* functions = FindObjectTransferFunctions(ClassID::kRectTransform);
    ASSERT_NE(functions, nullptr);
    StreamReadTransfer transfer;
    // Has to match the flag StoredBytes wrote with: a reader expecting the references would take
    // layout bytes for them and shift the fields that follow.
    transfer.SetFlags(kTransferSkipGameObjectReference);
    transfer.GetCachedReader().InitRead(stored.Source(), 0, stored.Size());
    functions->streamRead(read, transfer);
    EXPECT_EQ(transfer.GetCachedReader().End(), stored.Size());

    EXPECT_EQ(read.GetAnchorMin(), written.GetAnchorMin());
    EXPECT_EQ(read.GetAnchorMax(), written.GetAnchorMax());
    EXPECT_EQ(read.GetAnchoredPosition(), written.GetAnchoredPosition());
    EXPECT_EQ(read.GetSizeDelta(), written.GetSizeDelta());
    EXPECT_EQ(read.GetPivot(), written.GetPivot());
    EXPECT_TRUE(read.IsDirty());
}

TEST_F(RectTransformTransfer, TypeTreeNamesTheLayoutFieldsInOrder)
{
    RectTransform& transform = objects.Make("Rect");
    TypeTree tree;
    GenerateTree(transform, "RectTransform", tree);
    ASSERT_STREQ(tree.Root().Name(), "Base");
    ASSERT_STREQ(tree.Root().Type(), "RectTransform");

    std::vector<TypeTreeIterator> fields;
    for (TypeTreeIterator child = tree.Root().Children(); !child.IsNull(); child = child.Next())
        fields.push_back(child);
    // Keeps the unsigned fields.size() - 5 below from wrapping round.
    ASSERT_GE(fields.size(), 5u);
    const char* const names[] = {"m_AnchorMin", "m_AnchorMax", "m_AnchoredPosition", "m_SizeDelta", "m_Pivot"};
    for (size_t i = 0; i < 5; ++i)
    {
        // Counts from the end, as other fields may come first: with 8 children, i = 0 picks child
        // 3 and i = 4 picks child 7, the last.
        const TypeTreeIterator field = fields[fields.size() - 5 + i];
        // Adds the field's name to failure messages from this pass, which would otherwise look
        // alike for all five.
        SCOPED_TRACE(names[i]);
        EXPECT_STREQ(field.Name(), names[i]);
        EXPECT_STREQ(field.Type(), "Vector2f");
        EXPECT_NE(field.GetDataOffset(), -1);
        const TypeTreeIterator x = field.Children();
        ASSERT_FALSE(x.IsNull());
        const TypeTreeIterator y = x.Next();
        ASSERT_FALSE(y.IsNull());
        EXPECT_STREQ(x.Name(), "x");
        EXPECT_STREQ(x.Type(), "float");
        EXPECT_STREQ(y.Name(), "y");
        EXPECT_STREQ(y.Type(), "float");
        // The two floats lie next to each other in the object, y one float size after x.
        EXPECT_EQ(y.GetDataOffset(), x.GetDataOffset() + 4);
        EXPECT_TRUE(y.Next().IsNull());
    }
}

// Rect transform data as older files hold it: the anchored position under its
// former name.
struct OldLayoutFields
{
    // The same numbers as in SetDistinctLayout, so a value that lands in the wrong field shows up
    // here too.
    StoredVector2f m_AnchorMin{0.125f, 0.25f};
    StoredVector2f m_AnchorMax{0.75f, 0.875f};
    StoredVector2f m_Position{12, -34};
    StoredVector2f m_SizeDelta{-3, 4};
    StoredVector2f m_Pivot{0.0f, 1.0f};

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_AnchorMin, "m_AnchorMin");
        transfer.Transfer(m_AnchorMax, "m_AnchorMax");
        // The one name that differs from the current five; the order is the current one.
        transfer.Transfer(m_Position, "m_Position");
        transfer.Transfer(m_SizeDelta, "m_SizeDelta");
        transfer.Transfer(m_Pivot, "m_Pivot");
    }
};

// The stored data is just the five vectors with nothing ahead of them, so the read must also
// manage without any other field the class transfers.
TEST_F(RectTransformTransfer, ConvertingReadTakesTheOldPositionName)
{
    OldLayoutFields old;
    TypeTree tree;
    GenerateTree(old, "RectTransform", tree);
    StoredBytes stored(old);

    RectTransform& read = objects.Make("Read");
    ConvertingReadInto(read, tree, stored);

    EXPECT_EQ(read.GetAnchoredPosition(), Vector2f(12, -34));
    EXPECT_EQ(read.GetAnchorMin(), Vector2f(0.125f, 0.25f));
    EXPECT_EQ(read.GetAnchorMax(), Vector2f(0.75f, 0.875f));
    EXPECT_EQ(read.GetSizeDelta(), Vector2f(-3, 4));
    EXPECT_EQ(read.GetPivot(), Vector2f(0.0f, 1.0f));
    EXPECT_TRUE(read.IsDirty());
}

// Tree and bytes come from the same current object, so the names already match; this guards the
// ordinary case against handling meant for the old name.
TEST_F(RectTransformTransfer, ConvertingReadOfCurrentDataKeepsEveryField)
{
    RectTransform& written = objects.Make("Written");
    SetDistinctLayout(written);
    TypeTree tree;
    GenerateTree(written, "RectTransform", tree);
    StoredBytes stored(written);

    RectTransform& read = objects.Make("Read");
    ConvertingReadInto(read, tree, stored);
    EXPECT_EQ(read.GetAnchoredPosition(), written.GetAnchoredPosition());
    EXPECT_EQ(read.GetPivot(), written.GetPivot());
    // Laid out again, the read transform has the written one's rectangle.
    EXPECT_EQ(read.GetRect(), written.GetRect());
}
} // namespace
