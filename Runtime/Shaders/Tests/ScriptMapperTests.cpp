// The shader name map: the legacy renames, the choice among shaders sharing a
// name, the stored form in every transfer kind, the byte-wise name orders, and
// dependency names resolved through it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Serialize/TypeTree.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// What the materials module installs: names answered by the manager's map.
class MapperHooks : public ShaderAssetHooks
{
public:
    Shader* FindShaderByName(const char* name) override
    {
        const ScriptMapper* mapper = GetScriptMapper();
        return mapper != nullptr ? mapper->FindShader(name) : nullptr;
    }
};

class ScriptMapperTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Mapper = NewTestObject<ScriptMapper>();
        SetGameManagerInTable(ScriptMapper::kManagerTableIndex, m_Mapper);
        SetShaderAssetHooks(&m_Hooks);
    }
    void TearDown() override
    {
        SetShaderAssetHooks(nullptr);
        SetGameManagerInTable(ScriptMapper::kManagerTableIndex, nullptr);
        DestroySingleObject(m_Mapper);
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
    }

    Shader* MakeShader(const char* shaderName)
    {
        Shader* shader = NewTestObject<Shader>();
        shader->SetName(shaderName);
        m_Shaders.push_back(shader);
        return shader;
    }
    // Two shaders of the name, the one with the lower identifier first.
    std::pair<Shader*, Shader*> MakeOrderedPair(const char* shaderName)
    {
        Shader* a = MakeShader(shaderName);
        Shader* b = MakeShader(shaderName);
        return a->GetInstanceID() < b->GetInstanceID() ? std::make_pair(a, b) : std::make_pair(b, a);
    }
    void Map(Shader* shader, const char* name) { m_Mapper->AddShader(PPtr<Shader>(shader), EngineString(name)); }
    // The identifiers of the name's run in the index, in index order.
    std::vector<int32_t> Run(const char* name) const
    {
        std::vector<int32_t> ids;
        const auto [begin, end] = m_Mapper->m_Shaders.m_NameToObject.equal_range(std::string_view(name));
        for (auto entry = begin; entry != end; ++entry)
            ids.push_back(entry->second.GetInstanceID());
        return ids;
    }

    MapperHooks m_Hooks;
    ScriptMapper* m_Mapper = nullptr;
    std::vector<Shader*> m_Shaders;
};

// The stream form of one stored entry without file identifiers: the instance
// identifier as file identifier, path identifier 0, then the name.
std::string StoredEntry(int32_t instanceID, const std::string& name)
{
    std::string bytes(reinterpret_cast<const char*>(&instanceID), 4);
    bytes.append(8, '\0');
    return bytes + StoredStringBytes(name);
}

std::string StoredCount(uint32_t count)
{
    return std::string(reinterpret_cast<const char*>(&count), 4);
}

// Reads the bytes into the mapper with the flags; the position reached.
uint64_t ReadBytes(ScriptMapper& mapper, const std::string& bytes, uint32_t flags = 0)
{
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    StreamWriteTransfer write;
    write.GetCachedWriter().InitWrite(memory);
    write.GetCachedWriter().Write(bytes.data(), bytes.size());
    write.GetCachedWriter().CompleteWriting();
    MemoryCacherReadBlocks source(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    StreamReadTransfer read;
    read.SetFlags(flags);
    read.GetCachedReader().InitRead(source, 0, memory.GetFileLength());
    mapper.Transfer(read);
    return read.GetCachedReader().End();
}
} // namespace

TEST(LegacyShaderRename, ExactCaseSensitiveNames)
{
    struct Row
    {
        const char* name;
        const char* renamed;
    };
    const Row rows[] = {
        {" Glossy", "Legacy Shaders/Specular"},
        {"Glossy", nullptr},
        {"Diffuse", "Legacy Shaders/Diffuse"},
        {"diffuse", nullptr},
        {"Diffuse ", nullptr},
        {" Diffuse (fast)", "Legacy Shaders/Diffuse Fast"},
        {"RenderFX/Skybox", "Skybox/6 Sided"},
        {"RenderFX/Skybox Cubed", "Skybox/Cubemap"},
        {"Lightmapped/Bumped Specular", "Legacy Shaders/Lightmapped/Bumped Specular"},
        {"Hidden/TerrainEngine/Splatmap/Lightmap-AddPass", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass"},
        {"Legacy Shaders/Diffuse", nullptr},
        {"", nullptr},
    };
    for (const Row& row : rows)
    {
        const char* renamed = FindLegacyShaderRename(row.name);
        if (row.renamed == nullptr)
            EXPECT_EQ(renamed, nullptr) << "'" << row.name << "'";
        else
            EXPECT_STREQ(renamed, row.renamed) << "'" << row.name << "'";
    }
}

TEST_F(ScriptMapperTest, FindsByNameThenByLegacyRename)
{
    EXPECT_EQ(m_Mapper->FindShader("Diffuse"), nullptr) << "an empty map";
    Shader* legacy = MakeShader("Legacy Shaders/Diffuse");
    Map(legacy, "Legacy Shaders/Diffuse");
    EXPECT_EQ(m_Mapper->FindShader("Diffuse"), legacy);
    EXPECT_EQ(m_Mapper->FindShader(" Diffuse"), legacy);
    EXPECT_EQ(m_Mapper->FindShader("Glossy"), nullptr);
    EXPECT_EQ(m_Mapper->FindShader(nullptr), nullptr);
    Shader* own = MakeShader("Diffuse");
    Map(own, "Diffuse");
    EXPECT_EQ(m_Mapper->FindShader("Diffuse"), own) << "the name itself comes before its rename";
    EXPECT_EQ(GetScriptMapper(), m_Mapper);
}

TEST_F(ScriptMapperTest, HiddenBuiltinsYieldToOtherShadersOfTheName)
{
    struct Row
    {
        uint32_t lowerFlags;
        uint32_t higherFlags;
        bool higherWins;
    };
    // 61 is the built-in objects' flags; 60 lacks one of their bits.
    const Row rows[] = {
        {0, 0, true}, {0, 61, false}, {61, 0, true}, {61, 61, false}, {0, 60, true}, {0, 0x7F, false},
    };
    for (const Row& row : rows)
    {
        const auto [lower, higher] = MakeOrderedPair("X");
        lower->SetHideFlags(row.lowerFlags);
        higher->SetHideFlags(row.higherFlags);
        m_Mapper->m_Shaders.m_ObjectToName.clear();
        // Entered in the other order: the identifiers decide, not insertion.
        Map(higher, "X");
        Map(lower, "X");
        EXPECT_EQ(m_Mapper->FindShader("X"), row.higherWins ? higher : lower) << row.lowerFlags << " " << row.higherFlags;
    }
}

TEST_F(ScriptMapperTest, EntriesWhoseShaderIsGoneAreSkipped)
{
    const auto [gone, kept] = MakeOrderedPair("X");
    kept->SetHideFlags(61);
    Map(gone, "X");
    Map(kept, "X");
    m_Shaders.erase(std::find(m_Shaders.begin(), m_Shaders.end(), gone));
    DestroySingleObject(gone);
    EXPECT_EQ(m_Mapper->FindShader("X"), kept) << "a hidden shader is the first that exists";
}

// The index hashes names a word at a time: names ending at, before and after a
// word's end, names sharing every word but one byte, and enough names that
// probes collide; each is found only by its exact bytes.
TEST_F(ScriptMapperTest, OnlyExactNamesAreFound)
{
    std::vector<std::string> names = {"",
                                      "A",
                                      "Unlit/Co",
                                      "Unlit/Col",
                                      "Unlit/Colo",
                                      "Unlit/Color",
                                      "Unlit/Color Unlit",
                                      "Unlit/Color Unli",
                                      "Unlit/Color Unlit/",
                                      "Unlit/Color Unlix",
                                      "\xC3\xA9"};
    for (int i = 0; i < 100; ++i)
        names.push_back("Generated/" + std::to_string(i));
    std::vector<Shader*> shaders;
    for (const std::string& name : names)
    {
        shaders.push_back(MakeShader(name.c_str()));
        Map(shaders.back(), name.c_str());
    }
    for (size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(m_Mapper->FindShader(names[i].c_str()), shaders[i]) << "'" << names[i] << "'";
    for (const char* missing :
         {"Unlit/C", "Unlit/Color ", "Unlit/Color Unlit/x", "Unlit/Color Unliy", "\xC3", "a", "Generated/100", "Generated/0 "})
        EXPECT_EQ(m_Mapper->FindShader(missing), nullptr) << "'" << missing << "'";
}

TEST_F(ScriptMapperTest, StoredFormRoundTripsThroughEveryKind)
{
    const auto [a, b] = MakeOrderedPair("Shared");
    Map(b, "Shared");
    Map(a, "Shared");
    m_Mapper->m_PreloadShaders = true;
    MemoryStream stream;
    stream.Write(*m_Mapper);
    // Ascending identifiers, each entry aligned, the flag without padding.
    const std::string expected =
        StoredCount(2) + StoredEntry(a->GetInstanceID(), "Shared") + StoredEntry(b->GetInstanceID(), "Shared") + std::string("\1", 1);
    EXPECT_EQ(stream.Bytes(), expected);

    TypeTree tree;
    GenerateTypeTree(*m_Mapper, tree, 0);
    for (const bool converting : {false, true})
    {
        ScriptMapper* read = NewTestObject<ScriptMapper>();
        if (converting)
            stream.ConvertingRead(*read, tree);
        else
            EXPECT_EQ(stream.Read(*read), expected.size());
        EXPECT_TRUE(read->m_PreloadShaders) << converting;
        EXPECT_EQ(read->FindShader("Shared"), b) << converting << ": the index is rebuilt after reading";
        DestroySingleObject(read);
    }

    // The remap kind rewrites the keys and the index follows them.
    Shader* c = MakeShader("C");
    MapFunctor functor;
    functor.map = {{b->GetInstanceID(), c->GetInstanceID()}};
    Remap(*m_Mapper, functor);
    EXPECT_EQ(functor.seen.size(), 2u);
    const int32_t ids[] = {a->GetInstanceID(), c->GetInstanceID()};
    EXPECT_EQ(Run("Shared"), (std::vector<int32_t>{std::min(ids[0], ids[1]), std::max(ids[0], ids[1])}));
    EXPECT_EQ(m_Mapper->m_Shaders.m_ObjectToName.count(PPtr<Shader>(b)), 0u);
}

TEST_F(ScriptMapperTest, TypeTreeNamesTheStoredFields)
{
    TypeTree tree;
    GenerateTypeTree(*m_Mapper, tree, 0);
    std::string names;
    for (const TypeTreeNode& node : tree.GetNodes())
        names += std::string(tree.GetString(node.m_TypeStrOffset)) + ":" + tree.GetString(node.m_NameStrOffset) + " ";
    EXPECT_NE(names.find("NameToObjectMap:m_Shaders map:m_ObjectToName Array:Array int:size pair:data PPtr<Shader>:first"),
              std::string::npos)
        << names;
    EXPECT_NE(names.find("string:second"), std::string::npos) << names;
    EXPECT_NE(names.find("bool:m_PreloadShaders"), std::string::npos) << names;
}

TEST_F(ScriptMapperTest, OptionTwoLeavesTheMapUnlessShadersArePreloaded)
{
    Shader* kept = MakeShader("Kept");
    Shader* stored = MakeShader("Stored");
    Map(kept, "Kept");
    // Not preloading: only the flag is read, and the map stays as it was.
    EXPECT_EQ(ReadBytes(*m_Mapper, std::string("\1", 1), ScriptMapper::kTransferMapOnlyWhenPreloading), 1u);
    EXPECT_TRUE(m_Mapper->m_PreloadShaders);
    EXPECT_EQ(m_Mapper->FindShader("Kept"), kept);
    // Preloading before the read: the stored map replaces it.
    const std::string bytes = StoredCount(1) + StoredEntry(stored->GetInstanceID(), "Stored") + std::string("\0", 1);
    EXPECT_EQ(ReadBytes(*m_Mapper, bytes, ScriptMapper::kTransferMapOnlyWhenPreloading), bytes.size());
    EXPECT_FALSE(m_Mapper->m_PreloadShaders);
    EXPECT_EQ(m_Mapper->FindShader("Kept"), nullptr);
    EXPECT_EQ(m_Mapper->FindShader("Stored"), stored);
    // Without the option the map is always read.
    EXPECT_EQ(ReadBytes(*m_Mapper, StoredCount(0) + std::string("\0", 1)), 5u);
    EXPECT_EQ(m_Mapper->FindShader("Stored"), nullptr);
}

TEST_F(ScriptMapperTest, AReferenceStoredTwiceKeepsItsFirstName)
{
    Shader* shader = MakeShader("S");
    const std::string bytes = StoredCount(2) + StoredEntry(shader->GetInstanceID(), "First") +
                              StoredEntry(shader->GetInstanceID(), "Second") + std::string("\0", 1);
    ReadBytes(*m_Mapper, bytes);
    EXPECT_EQ(m_Mapper->FindShader("First"), shader);
    EXPECT_EQ(m_Mapper->FindShader("Second"), nullptr);
}

TEST_F(ScriptMapperTest, NamesOrderByUnsignedBytes)
{
    // Each pair in ascending order, in the name index and in sorted keyword names.
    const std::pair<const char*, const char*> pairs[] = {
        {"ab", "abc"}, {"B", "a"}, {"z", "\xC3\xA9"}, {"Z", "\xC3"}, {"FOG_LINEAR", "_EMISSION"},
    };
    for (const auto& [first, second] : pairs)
    {
        m_Mapper->m_Shaders.m_ObjectToName.clear();
        Map(MakeShader("1"), second);
        Map(MakeShader("2"), first);
        ASSERT_EQ(m_Mapper->m_Shaders.m_NameToObject.size(), 2u);
        EXPECT_EQ(m_Mapper->m_Shaders.m_NameToObject.begin()->first, first) << first << " / " << second;

        ShaderKeywordSet set;
        set.Enable(ShaderKeywordMap::Create(second));
        set.Enable(ShaderKeywordMap::Create(first));
        EXPECT_NE(ShaderKeywordMap::Create(first), ShaderKeywordMap::Create(second)) << "the keyword map keeps both";
        const dynamic_array<const char*> sorted = KeywordSetToSortedNames(set);
        ASSERT_EQ(sorted.size(), 2u);
        EXPECT_STREQ(sorted[0], first);
        EXPECT_STREQ(sorted[1], second);
    }
}

TEST_F(ScriptMapperTest, ShadersOfOneNameRunInIdentifierOrder)
{
    const auto [lower, higher] = MakeOrderedPair("X");
    // Read from stored data listing the higher identifier first.
    const std::string bytes =
        StoredCount(2) + StoredEntry(higher->GetInstanceID(), "X") + StoredEntry(lower->GetInstanceID(), "X") + std::string("\0", 1);
    ReadBytes(*m_Mapper, bytes);
    EXPECT_EQ(Run("X"), (std::vector<int32_t>{lower->GetInstanceID(), higher->GetInstanceID()}));
}

TEST_F(ScriptMapperTest, DependencyNamesResolveThroughTheMapOrTheBakedList)
{
    Shader* legacy = MakeShader("Legacy Shaders/Diffuse");
    Shader* other = MakeShader("Other");
    Map(legacy, "Legacy Shaders/Diffuse");
    Map(other, "Other");

    // Through the map: found once, appended once.
    std::vector<PPtr<Shader>> list;
    EXPECT_EQ(FindDependencyShader("Other", list, false), other);
    EXPECT_EQ(FindDependencyShader("Other", list, false), other);
    EXPECT_EQ(FindDependencyShader("Diffuse", list, false), legacy);
    EXPECT_EQ(list, (std::vector<PPtr<Shader>>{PPtr<Shader>(other), PPtr<Shader>(legacy)}));
    EXPECT_EQ(FindDependencyShader("Missing", list, false), nullptr);
    EXPECT_EQ(list.size(), 2u);

    // Baked: only the list, by name or by the wanted name's rename.
    std::vector<PPtr<Shader>> baked = {PPtr<Shader>(legacy)};
    EXPECT_EQ(FindDependencyShader("Other", baked, true), nullptr) << "a name only the map knows";
    EXPECT_EQ(baked.size(), 1u);
    EXPECT_EQ(FindDependencyShader("Diffuse", baked, true), legacy);
    EXPECT_EQ(FindDependencyShader("Legacy Shaders/Diffuse", baked, true), legacy);
    EXPECT_EQ(FindDependencyShader(" Glossy", baked, true), nullptr);
    EXPECT_EQ(baked.size(), 1u);
}
