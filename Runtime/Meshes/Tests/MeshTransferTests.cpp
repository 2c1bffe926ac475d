// The transfers the mesh's stored form uses, checked against what it needs:
// array reads that follow the stored size and take the reader's label, the
// matrix's row order, and array growth over foreign memory.
#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Meshes/Tests/MeshTestSupport.h"
#include "Runtime/Serialize/Tests/Common/SerializeTestSupport.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"

namespace
{
// The comma expression runs the environment installer while this file's statics are initialised
// and then yields true, so the bool exists to give the call a place at namespace scope.
const bool s_MeshTransferEnvironment = (InstallTestEnvironmentOnce<MeshClassesEnvironment>(), true);

struct FloatArrayHolder
{
    static const char* GetTypeString() { return "FloatArrayHolder"; }
    dynamic_array<float> m_Values{MemLabel::DynamicArray};
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_Values); }
};

struct MatrixHolder
{
    static const char* GetTypeString() { return "MatrixHolder"; }
    Matrix4x4f m_Matrix;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { KORVA_TRANSFER(m_Matrix); }
};

TEST(MeshTransferTest, ArrayReadsFollowTheStoredSizeAndTakeTheReadersLabel)
{
    FloatArrayHolder written;
    for (float value : {1.5f, -2.0f, 3.25f})
        written.m_Values.push_back(value);
    BytesSource source(WriteBytes(written));
    TypeTree tree;
    GenerateTypeTree(written, tree, 0);

    // Five elements against a stored count of 3, so the read has to shrink the array rather than
    // overwrite its first three values and leave two behind.
    FloatArrayHolder longer;
    longer.m_Values.resize(5);
    ConvertingRead(longer, tree, source.Get(), 0, source.Size());
    ASSERT_EQ(longer.m_Values.size(), 3u);
    EXPECT_EQ(longer.m_Values[2], 3.25f);
    EXPECT_EQ(longer.m_Values.get_memory_label(), MemLabel::DynamicArray) << "an array with storage keeps its label";

    // This array has no storage before the read, so the elements are allocated during it and the
    // array ends up with the label Serialization instead of the DynamicArray it was built with.
    FloatArrayHolder empty;
    ConvertingRead(empty, tree, source.Get(), 0, source.Size());
    EXPECT_EQ(empty.m_Values.size(), 3u);
    EXPECT_EQ(empty.m_Values.get_memory_label(), MemLabel::Serialization);
}

TEST(MeshTransferTest, AMatrixRoundTripsByteForByteWithItsTranslationInColumn3)
{
    MatrixHolder written;
    written.m_Matrix.SetIdentity();
    written.m_Matrix.Get(0, 3) = 5.0f;
    written.m_Matrix.Get(1, 3) = -6.0f;
    written.m_Matrix.Get(2, 3) = 7.0f;
    const std::string bytes = WriteBytes(written);
    ASSERT_EQ(bytes.size(), 64u);
    // Row 0, column 3 sits at byte offset 12 in the stream. Had the memory order been written
    // instead, the fourth float would be row 3, column 0, which is 0 in this matrix.
    float fourth;
    std::memcpy(&fourth, bytes.data() + 3 * sizeof(float), sizeof(fourth));
    EXPECT_EQ(fourth, 5.0f) << "e03 is stored fourth, rows first";
    BytesSource source(bytes);
    MatrixHolder read;
    StreamRead<StreamReadTransfer>(read, source.Get(), 0, source.Size());
    EXPECT_EQ(std::memcmp(read.m_Matrix.m_Data, written.m_Matrix.m_Data, sizeof(read.m_Matrix.m_Data)), 0);
    // In memory the matrix runs column by column, so an element is at row + 4 * column: (0, 3) is
    // index 12 and (2, 3) is index 14.
    EXPECT_EQ(read.m_Matrix.m_Data[12], 5.0f);
    EXPECT_EQ(read.m_Matrix.m_Data[14], 7.0f);
    EXPECT_EQ(WriteBytes(read), bytes);
}

TEST(MeshTransferTest, ReserveOverForeignMemoryCopiesAndLeavesItAlone)
{
    uint32_t foreign[4] = {1, 2, 3, 4};
    dynamic_array<uint32_t> wrapped(foreign, 4, MemLabel::VertexData);
    EXPECT_FALSE(wrapped.owns_data());
    // The wrapped block holds 4 elements, so asking for 8 forces a move to storage of the array's
    // own. The write of 9 below then must not reach the caller's block.
    ASSERT_TRUE(wrapped.reserve(8));
    EXPECT_TRUE(wrapped.owns_data());
    EXPECT_NE(wrapped.data(), foreign);
    wrapped[0] = 9;
    EXPECT_EQ(foreign[0], 1u);
    EXPECT_EQ(wrapped[3], 4u);

    dynamic_array<uint32_t> grown(MemLabel::VertexData);
    grown.resize_initialized(4, 0, true);
    // Growing from 4 to 5 elements gives a capacity of 8, double the old size, and the one new
    // element takes the fill value 7.
    ASSERT_TRUE(grown.resize_initialized(5, 7));
    EXPECT_EQ(grown.capacity(), 8u);
    EXPECT_EQ(grown[4], 7u);
}
} // namespace
