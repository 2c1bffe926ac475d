// A material's saved properties: their stored form in every transfer kind
// (names sorted, the first of two equal names kept, the swapped and
// converting reads, a map or a pair part missing from the stored data), and
// their merge with the live sheet when a material builds.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Core/Tests/SheetTestSupport.h"
#include "Runtime/Shaders/Materials/KorvaPropertySheet.h"
#include "Runtime/Shaders/Materials/Tests/MaterialTestSupport.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
using MaterialTesting::PropertyID;
// Runs at static initialisation, so the material classes are set up even when this suite is run
// alone.
const bool s_SavedPropertiesEnvironment = (InstallTestEnvironmentOnce<MaterialTesting::MaterialClassesEnvironment>(), true);

// Adds nothing to the base fixture; it gives these tests a suite name of their own.
class SavedPropertiesTest : public MaterialTesting::MaterialTest
{
};

// The plain stream form, without a file header or type tree, so tests can look for exact byte runs
// in it.
std::string SavedBytes(KorvaPropertySheet& sheet)
{
    MemoryStream stream;
    stream.Write(sheet);
    return stream.Bytes();
}

// The four bytes as they lie in memory, which is how the unswapped stream stores a float.
std::string FloatBytes(float value)
{
    return std::string(reinterpret_cast<const char*>(&value), 4);
}

// The element count that precedes the entries of a stored map.
std::string CountBytes(int32_t count)
{
    return std::string(reinterpret_cast<const char*>(&count), 4);
}

// Only the names of a float map's entries: a stored form whose pairs lack
// their "second".
struct FloatNameOnly
{
    // Named "first", with the type string "pair", to match the real map's entry. The type tree
    // made from it then differs from the real one only in the missing value.
    FastPropertyName first;
    static const char* GetTypeString() { return "pair"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(first, "first"); }
};
// A vector transferred as a map: the stored layout is a map's, though the elements hold no values
// to build one from.
struct FloatNamesMap
{
    std::vector<FloatNameOnly> elements;
    static const char* GetTypeString() { return "map"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.TransferSTLStyleMap(elements, kNoTransferMetaFlags);
    }
};
// Borrows the real sheet's type string and field name, so a converting read pairs its m_Floats
// with the real one. The texture and colour maps are absent from its tree altogether.
struct SheetWithNamesOnly
{
    FloatNamesMap m_Floats;
    static const char* GetTypeString() { return "KorvaPropertySheet"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Floats, "m_Floats"); }
};
} // namespace

TEST_F(SavedPropertiesTest, ASavedValueOutlivesAShaderWithoutItAndAMissingColourGainsTheDefaultInGammaSpace)
{
    Material& material = Make(Lit());
    const int32_t cutoff = PropertyID("_Cutoff");
    ASSERT_EQ(material.GetSavedProperties().m_Floats.count(cutoff), 1u) << "the build saved the declared float";
    // _Cutoff has a saved entry, so the value goes into the record as well as the live sheet. That
    // is what lets it survive the change to Tint, which does not declare it.
    material.SetFloat(cutoff, 0.25f);
    material.SetShader(Tint());
    EXPECT_FALSE(material.HasProperty(cutoff));
    EXPECT_EQ(material.GetSavedProperties().m_Floats.at(cutoff), 0.25f) << "kept without a shader that declares it";
    material.SetShader(Lit());
    // On the rebuild the saved 0.25 wins over the default that the shader declares.
    EXPECT_EQ(material.GetFloat(cutoff), 0.25f) << "applied again";

    // In linear space the shader's defaults hold the grey linear; the record
    // gains it as the sheet returns it, in gamma space.
    SheetColorSpaceScope linear(kLinearColorSpace);
    // These shaders must be loaded while the linear scope is active, because their defaults are
    // converted as they load. The fixture's own shaders were loaded before it.
    MaterialFileObjects linearShaders;
    ASSERT_TRUE(ReadMaterialFile(MaterialTesting::FixtureShaderFile(), false, linearShaders));
    AwakeMaterialFile(linearShaders);
    // A new material has no saved colour, so its build has to take the default from the sheet.
    Material& fresh = Make(linearShaders.shaders.at(2));
    const int32_t color = PropertyID("_Color");
    const ColorRGBAf saved = fresh.GetSavedProperties().m_Colors.at(color);
    // The grey goes from 0.5 to about 0.214 in linear space and back again, hence the tolerance.
    // Alpha is not converted and must match exactly.
    EXPECT_NEAR(saved.r, 0.5f, 1e-5f);
    EXPECT_NEAR(saved.g, 0.5f, 1e-5f);
    EXPECT_EQ(saved.a, 1.0f);
    const ShaderPropertySheet& sheet = fresh.GetSharedMaterialData()->properties;
    // FindVectorProperty gives a byte offset into the value block. The floats are read there
    // directly, because the material's getters would convert the colour back to gamma space.
    const float* held = reinterpret_cast<const float*>(sheet.GetValueBytes() + sheet.FindVectorProperty(color));
    EXPECT_NEAR(held[0], ShaderGammaToLinear(0.5f), 1e-6f);
    // The material goes before its shaders; the other way round it would first be switched to the
    // error shader.
    DestroySingleObject(&fresh);
    DestroyMaterialFile(linearShaders);
}

TEST_F(SavedPropertiesTest, WritesSortNamesAndEveryReadKindGivesTheSameRecord)
{
    // Each value is the map's size before the insertion, because C++17 evaluates the right side of
    // an assignment first: _SrcBlend gets 0, _Shininess 1, _Cutoff 2 and _DstBlend 3.
    KorvaPropertySheet sheet;
    // Registered in this order, so the ids ascend in it.
    for (const char* name : {"_SrcBlend", "_Shininess", "_Cutoff", "_DstBlend"})
        sheet.m_Floats[PropertyID(name)] = static_cast<float>(sheet.m_Floats.size());
    KorvaTexEnv env;
    env.m_Scale = Vector2f(2.0f, 2.0f);
    env.m_Offset = Vector2f(0.5f, 0.25f);
    sheet.m_TexEnvs[PropertyID("_MainTex")] = env;
    sheet.m_Colors[PropertyID("_Color")] = ColorRGBAf(0.2f, 0.4f, 0.6f, 1.0f);

    // A count of 4, then each name with its value in byte order of the names. _Shininess comes
    // before _SrcBlend because 'h' is less than 'r'.
    std::string expectedFloats = CountBytes(4);
    for (const auto& [name, value] :
         std::vector<std::pair<const char*, float>>{{"_Cutoff", 2}, {"_DstBlend", 3}, {"_Shininess", 1}, {"_SrcBlend", 0}})
        expectedFloats += StoredStringBytes(name) + FloatBytes(value);
    const std::string written = SavedBytes(sheet);
    EXPECT_NE(written.find(expectedFloats), std::string::npos) << "floats in name order, not id order";

    TypeTree tree;
    GenerateTypeTree(sheet, tree, 0);
    // Names are gathered in node order, parent before children. The colour's channels must not
    // turn up among them.
    std::string flagged;
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if ((tree.GetNode(i).m_MetaFlag & 0x200000u) != 0)
            flagged += std::string(tree.GetString(tree.GetNode(i).m_NameStrOffset)) + " ";
    }
    EXPECT_EQ(flagged, "m_Scale x y m_Offset x y ") << "the two vectors, their floats taking the mark";

    std::vector<uint8_t> swapped(written.begin(), written.end());
    // The swap needs the type tree to know which bytes form one number; the characters of the
    // names have to keep their order.
    ASSERT_TRUE(SwapObjectBytes(tree, swapped, true));
    MemoryStream original;
    original.Write(sheet);
    for (const char* kind : {"stream", "swapped", "converting"})
    {
        SCOPED_TRACE(kind);
        KorvaPropertySheet read;
        // An entry that is not in the stored data. The comparisons below fail if a read adds to
        // the map instead of replacing its contents.
        read.m_Floats[PropertyID("_Stale")] = 9.0f;
        if (std::string(kind) == "stream")
            original.Read(read);
        else if (std::string(kind) == "converting")
            original.ConvertingRead(read, tree);
        else
        {
            // The swapped bytes are raw, so they go through a block cache by hand to reach the
            // swapped reader. Writing has to be completed before the blocks are read.
            BlockMemoryCacheWriter memory(MemLabel::Serialization);
            CachedWriter writer;
            writer.InitWrite(memory);
            writer.Write(swapped.data(), swapped.size());
            writer.CompleteWriting();
            MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
            StreamReadSwappedTransfer transfer;
            transfer.GetCachedReader().InitRead(source, 0, memory.GetFileLength());
            read.Transfer(transfer);
            transfer.GetCachedReader().End();
        }
        EXPECT_EQ(read.m_Floats, sheet.m_Floats);
        EXPECT_EQ(read.m_TexEnvs, sheet.m_TexEnvs);
        EXPECT_EQ(read.m_Colors, sheet.m_Colors);
    }

    // The remap kind hands over the textures only.
    sheet.m_TexEnvs[PropertyID("_MainTex")].m_Texture.instanceID = 40;
    // Maps instance id 40 to 42 and records each reference it is shown. One seen entry means that
    // nothing but the texture was offered for remapping.
    MapFunctor functor;
    functor.map = {{40, 42}};
    Remap(sheet, functor);
    EXPECT_EQ(functor.seen.size(), 1u);
    EXPECT_EQ(sheet.m_TexEnvs.at(PropertyID("_MainTex")).m_Texture.instanceID, 42);
}

// The bytes are laid out by hand in the sheet's stored order: no tex envs, two floats, two
// colours. Writing a sheet could not produce them, as its maps cannot hold a name twice.
TEST_F(SavedPropertiesTest, ReadsKeepTheFirstOfEqualNamesAndSkipWhatIsNotStored)
{
    // Two floats of one name, then two colours of one name.
    const std::string bytes = CountBytes(0) + CountBytes(2) + StoredStringBytes("_Cutoff") + FloatBytes(1.0f) +
                              StoredStringBytes("_Cutoff") + FloatBytes(2.0f) + CountBytes(2) + StoredStringBytes("_Color") +
                              FloatBytes(0.1f) + FloatBytes(0.2f) + FloatBytes(0.3f) + FloatBytes(0.4f) + StoredStringBytes("_Color") +
                              std::string(16, '\0');
    // Only the layout is wanted, so an empty sheet is enough to generate the tree.
    KorvaPropertySheet empty;
    TypeTree tree;
    GenerateTypeTree(empty, tree, 0);
    for (const bool converting : {false, true})
    {
        SCOPED_TRACE(converting);
        BlockMemoryCacheWriter memory(MemLabel::Serialization);
        CachedWriter writer;
        writer.InitWrite(memory);
        writer.Write(bytes.data(), bytes.size());
        writer.CompleteWriting();
        MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
        KorvaPropertySheet read;
        // The converting read finds its fields through the tree, whereas the stream read takes the
        // bytes in declaration order. Both must settle equal names alike.
        if (converting)
        {
            ConvertingReadTransfer transfer;
            transfer.SetupRead(tree, source, 0, memory.GetFileLength(), 0, MemLabel::Serialization);
            transfer.TransferRoot(read);
            transfer.EndRead();
        }
        else
        {
            StreamReadTransfer transfer;
            transfer.GetCachedReader().InitRead(source, 0, memory.GetFileLength());
            read.Transfer(transfer);
            transfer.GetCachedReader().End();
        }
        // Of the values 1.0 and 2.0 stored for _Cutoff the first stays. Plain assignment into the
        // map would leave the last one instead.
        EXPECT_EQ(read.m_Floats, (std::map<int32_t, float>{{PropertyID("_Cutoff"), 1.0f}}));
        EXPECT_EQ(read.m_Colors, (std::map<int32_t, ColorRGBAf>{{PropertyID("_Color"), ColorRGBAf(0.1f, 0.2f, 0.3f, 0.4f)}}));
    }

    // Stored pairs without their value are skipped; maps not stored at all
    // stay as they were.
    SheetWithNamesOnly namesOnly;
    namesOnly.m_Floats.elements.push_back({FastPropertyName(PropertyID("_Cutoff"))});
    TypeTree namesTree;
    GenerateTypeTree(namesOnly, namesTree, 0);
    MemoryStream stored;
    stored.Write(namesOnly);
    KorvaPropertySheet read;
    // One old entry in a map that is stored and one in a map that is not, to tell a map that is
    // emptied from one that is left alone.
    read.m_Floats[PropertyID("_Stale")] = 1.0f;
    read.m_Colors[PropertyID("_Color")] = ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    stored.ConvertingRead(read, namesTree);
    EXPECT_TRUE(read.m_Floats.empty()) << "emptied; the pair without a value skipped";
    EXPECT_EQ(read.m_Colors.size(), 1u) << "not stored: untouched";
}

TEST_F(SavedPropertiesTest, ASavedTexturePlacementGivesTheScaleOffsetVectorAndAnUnresolvedTextureIsKept)
{
    Material& material = Make(Lit());
    const int32_t mainTex = PropertyID("_MainTex");
    // Fatal, because operator[] below would quietly insert an empty entry if the build had saved
    // none.
    ASSERT_EQ(material.GetSavedProperties().m_TexEnvs.count(mainTex), 1u);
    // A reference into the saved record: the edits below bypass the live sheet, which keeps the
    // old placement until it is cleared and built again.
    KorvaTexEnv& env = material.GetSavedProperties().m_TexEnvs[mainTex];
    EXPECT_EQ(env.m_Scale, Vector2f(1.0f, 1.0f)) << "saved from the sheet's default placement";
    env.m_Scale = Vector2f(2.0f, 2.0f);
    env.m_Offset = Vector2f(0.5f, 0.25f);
    // A stand-in texture class: the reference names no texture.
    env.m_Texture.instanceID = ErrorShader()->GetInstanceID();
    material.ClearProperties();
    // GetVector triggers the rebuild, which packs the saved scale (2, 2) and offset (0.5, 0.25)
    // into one vector.
    const ShaderVector4f placement = material.GetVector(PropertyID("_MainTex_ST"));
    EXPECT_EQ(placement.x, 2.0f);
    EXPECT_EQ(placement.y, 2.0f);
    EXPECT_EQ(placement.z, 0.5f);
    EXPECT_EQ(placement.w, 0.25f);
    // A build that cannot resolve the texture must leave the stored id alone, or saving the
    // material afterwards would lose the reference.
    EXPECT_EQ(material.GetSavedProperties().m_TexEnvs.at(mainTex).m_Texture.instanceID, ErrorShader()->GetInstanceID());

    // Copying adds only what the record lacks.
    KorvaPropertySheet copy;
    // Already present, so the material's own _Cutoff must not replace the 7.0, while the missing
    // _MainTex entry is copied whole.
    copy.m_Floats[PropertyID("_Cutoff")] = 7.0f;
    copy.AddMissingFrom(material.GetSavedProperties());
    EXPECT_EQ(copy.m_Floats.at(PropertyID("_Cutoff")), 7.0f);
    EXPECT_EQ(copy.m_TexEnvs.at(mainTex), material.GetSavedProperties().m_TexEnvs.at(mainTex));
    // The result tells whether anything was added. The record was completed from this same sheet
    // when the material was built, so its copy lacks nothing.
    EXPECT_FALSE(copy.AddMissingFromSheet(material.GetSharedMaterialData()->properties)) << "nothing left to add";
}
