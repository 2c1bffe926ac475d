/*
 * Checks the name lookups in both directions, the recorded array sizes, the filling of per-draw
 * matrix entries and the behaviour without tables. Most tests run in a fixture that builds the
 * tables before each test and frees them afterwards, so no test depends on another's state. Two
 * small helpers choose the lookup by table kind, which lets one list of cases cover vectors,
 * matrices and textures.
 */
#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

namespace
{
// Pairs each build with a clean-up, which also leaves the process without tables for the lifetime
// test at the end.
class BuiltinShaderParamsTest : public testing::Test
{
protected:
    void SetUp() override { InitBuiltinShaderParamNames(); }
    void TearDown() override { CleanupBuiltinShaderParamNames(); }
};

enum class BuiltinTable
{
    Vector,
    Matrix,
    Texture,
};

bool FindIn(BuiltinTable table, const char* name, int32_t& index)
{
    switch (table)
    {
    case BuiltinTable::Vector:
        return FindBuiltinVector(name, index);
    case BuiltinTable::Matrix:
        return FindBuiltinMatrix(name, index);
    case BuiltinTable::Texture:
        return FindBuiltinTexture(name, index);
    }
    return false;
}

// There is no size getter for textures, and a Texture argument would end up in the vector branch,
// so callers must leave textures out.
int32_t ArraySizeIn(BuiltinTable table, int32_t index)
{
    return table == BuiltinTable::Matrix ? GetBuiltinMatrixArraySize(index) : GetBuiltinVectorArraySize(index);
}
} // namespace

TEST_F(BuiltinShaderParamsTest, NamesAliasesAndArrayNamesFindTheirIndex)
{
    struct Case
    {
        BuiltinTable table;
        const char* name;
        bool found;
        int32_t index;
        int32_t arraySize;
    };
    // Rows that should miss expect -7, the value index starts with, which proves that a failed
    // search does not write it. korva_LightColor0 expects size 8 although it names a single entry,
    // because the size belongs to index 0, which the array name korva_LightColor shares.
    const Case cases[] = {
        {BuiltinTable::Vector, "korva_LightPosition", true, 8, 8},
        {BuiltinTable::Vector, "korva_LightPosition3", true, 11, 1},
        {BuiltinTable::Vector, "korva_LightColor0", true, 0, 8},
        {BuiltinTable::Vector, "korva_StereoEyeIndex", true, 109, 1},
        {BuiltinTable::Vector, "glstate_light3_spotDirection", true, 19, 1},
        {BuiltinTable::Vector, "_ShadowOffsets", true, 45, 4},
        {BuiltinTable::Vector, "korva_CameraWorldClipPlanes", true, 85, 6},
        {BuiltinTable::Vector, "_ProjectionParams", true, 38, 1},
        {BuiltinTable::Matrix, "_World2Shadow2", true, 8, 1},
        {BuiltinTable::Matrix, "korva_WorldToShadow", true, 6, 4},
        {BuiltinTable::Matrix, "_LightMatrix0", true, 15, 1},
        {BuiltinTable::Matrix, "korva_ProbeVolumeWorldToObject", true, 18, 1},
        {BuiltinTable::Texture, "white", true, 0, 1},
        {BuiltinTable::Texture, "korva_ProbeVolumeSH", true, 21, 1},
        // Case-sensitive, no prefixes, no names of the other tables.
        {BuiltinTable::Matrix, "Korva_MatrixV", false, -7, 1},
        {BuiltinTable::Matrix, "korva_Matrix", false, -7, 1},
        {BuiltinTable::Vector, "korva_MatrixV", false, -7, 1},
        {BuiltinTable::Vector, "", false, -7, 1},
        {BuiltinTable::Vector, "zzz", false, -7, 1},
        {BuiltinTable::Texture, "_Object2World", false, -7, 1},
    };
    for (const Case& c : cases)
    {
        int32_t index = -7;
        EXPECT_EQ(FindIn(c.table, c.name, index), c.found) << c.name;
        EXPECT_EQ(index, c.index) << c.name;
        // A miss leaves -7, which is no index to ask a size for, so arraySize matters only for
        // vector and matrix rows that are found.
        if (c.found && c.table != BuiltinTable::Texture)
        {
            EXPECT_EQ(ArraySizeIn(c.table, index), c.arraySize) << c.name;
        }
    }
}

// Goes from index to name and back over three whole tables. A name listed twice in one table would
// fail here, since the search can return just one of its two indices.
TEST_F(BuiltinShaderParamsTest, EveryNameFindsItsOwnIndex)
{
    struct Table
    {
        BuiltinTable table;
        int32_t count;
        const char* (*name)(int32_t);
    };
    const Table tables[] = {{BuiltinTable::Vector, kBuiltinVectorCount, &GetBuiltinVectorParamName},
                            {BuiltinTable::Matrix, kBuiltinMatrixCount, &GetBuiltinMatrixParamName},
                            {BuiltinTable::Texture, kBuiltinTextureCount, &GetBuiltinTexEnvParamName}};
    for (const Table& t : tables)
    {
        for (int32_t i = 0; i < t.count; ++i)
        {
            int32_t index = -1;
            EXPECT_TRUE(FindIn(t.table, t.name(i), index)) << t.name(i);
            EXPECT_EQ(index, i) << t.name(i);
        }
    }
}

TEST_F(BuiltinShaderParamsTest, NameGettersGiveNoninitOutsideTheirTable)
{
    struct Case
    {
        const char* (*name)(int32_t);
        int32_t index;
        const char* expected;
    };
    // The count itself is the first index outside a table, so 22, 6, 110 and 19 test the upper
    // edge, while 21 and 5 test the last valid entry.
    const Case cases[] = {
        {&GetBuiltinTexEnvParamName, 22, "<noninit>"},
        {&GetBuiltinTexEnvParamName, -1, "<noninit>"},
        {&GetBuiltinTexEnvParamName, 21, "korva_ProbeVolumeSH"},
        {&GetBuiltinObjectMatrixParamName, 5, "glstate_matrix_invtrans_modelview0"},
        {&GetBuiltinObjectMatrixParamName, 6, "<noninit>"},
        {&GetBuiltinVectorParamName, 110, "<noninit>"},
        {&GetBuiltinMatrixParamName, 19, "<noninit>"},
        {&GetBuiltinMatrixParamName, 1, "korva_MatrixV"},
    };
    for (const Case& c : cases)
        EXPECT_STREQ(c.name(c.index), c.expected) << c.index;
}

TEST_F(BuiltinShaderParamsTest, PerDrawMatrixParamFillsOnlyItsEntry)
{
    BuiltinPerDrawMatrixParam table[kBuiltinPerDrawMatrixCount];
    // The alias resolves to index 2, so the values must arrive in table[2].
    EXPECT_TRUE(SetBuiltinPerDrawMatrixParam(table, "_Object2World", 12, 4, 4, 3, 1));
    EXPECT_EQ(table[2].location, 12);
    EXPECT_EQ(table[2].rowCount, 4);
    EXPECT_EQ(table[2].columnCount, 4);
    EXPECT_EQ(table[2].constantBuffer, 3);
    EXPECT_EQ(table[2].flag, 1);
    // -1 is the default location, so it shows that the other entries were not written.
    for (int32_t i : {0, 1, 3, 4, 5})
        EXPECT_EQ(table[i].location, -1) << i;

    EXPECT_TRUE(SetBuiltinPerDrawMatrixParam(table, "glstate_matrix_mvp", 1, 4, 4, 0, 0));
    EXPECT_EQ(table[0].location, 1);
    // korva_MatrixV is a built-in matrix but not a per-draw one, and the next name differs only in
    // its first letter's case. Both must be refused; the location of 9 they carry would show up in
    // the last check if entry 0 were overwritten.
    EXPECT_FALSE(SetBuiltinPerDrawMatrixParam(table, "korva_MatrixV", 9, 4, 4, 0, 0));
    EXPECT_FALSE(SetBuiltinPerDrawMatrixParam(table, "Glstate_matrix_mvp", 9, 4, 4, 0, 0));
    EXPECT_EQ(table[0].location, 1);
}

// Uses TEST and not the fixture, because it has to start without tables and control the start-up
// and clean-up calls itself.
TEST(BuiltinShaderParamsLifetime, LookupsFailWithoutTablesAndInitTwiceKeepsOne)
{
    int32_t index = -3;
    EXPECT_FALSE(FindBuiltinVector("korva_LightPosition", index));
    EXPECT_EQ(index, -3);
    InitBuiltinShaderParamNames();
    // The second call must keep the existing tables; the searches after it still work, and a
    // single clean-up is enough.
    InitBuiltinShaderParamNames();
    EXPECT_TRUE(FindBuiltinVector("korva_LightPosition", index));
    EXPECT_EQ(GetBuiltinVectorArraySize(index), 8);
    CleanupBuiltinShaderParamNames();
    EXPECT_FALSE(FindBuiltinMatrix("korva_MatrixV", index));
    // Index 8 had size 8 while the tables existed; without them the getter falls back to 1.
    EXPECT_EQ(GetBuiltinVectorArraySize(8), 1);
}
