// The material asset on the null device: shader assignment, keywords, values
// without saved entries, creation and copies, the stored form, the error
// shader when a shader goes, the memory size, pass application with the
// material's keywords and out-of-range passes, the built-in materials and
// the world teardown's clear.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Shaders/Materials/Tests/MaterialTestSupport.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using MaterialTesting::PropertyID;
// The comma expression runs the installation while this file's statics are initialised, before any
// test body; the bool only gives the call a place to stand. The other two material test files
// carry the same line, so the installation has to bear being asked for more than once.
const bool s_MaterialEnvironment = (InstallTestEnvironmentOnce<MaterialTesting::MaterialClassesEnvironment>(), true);

// Adds a round trip through a serialized file to the shared material fixture. Materials read back
// are handed to Own, while the shaders read with them stay in m_ReadShaders until TearDown,
// because the returned material still points at one of them.
class MaterialAssetTest : public MaterialTesting::MaterialTest
{
protected:
    // The material written to a file with the fixture shaders and read back.
    Material& RoundTrip(Material& material, bool converting, std::string* written = nullptr)
    {
        MaterialFileWriter writer;
        std::vector<BakedShaderRecord> records;
        std::string error;
        // The code below relies on the records coming back in the order of the names asked for:
        // records[0] is Test/Tint and records[1] is Test/Lit.
        EXPECT_TRUE(ReadNamedBakedShaders({KORVA_MATERIAL_SHADER_FIXTURE}, {"Test/Tint", "Test/Lit"}, records, error)) << error;
        Shader* tint = writer.AddShader(records[0]);
        Shader* lit = writer.AddShader(records[1]);
        // Any shader other than Tint() is taken for Test/Lit, so a material on a third shader
        // would be stored with the wrong one. Both shaders go into the file whichever is used.
        Shader* own = material.GetShaderInstanceID() == Tint()->GetInstanceID() ? tint : lit;
        // The writer's stand-in stands for the material's shader in the file.
        material.SetShader(own);
        // The SetShader call above changed the caller's material. It also dropped a custom render
        // queue and a RenderType tag, so a round trip cannot be used to check those two.
        writer.AddMaterial(material);
        std::vector<uint8_t> bytes;
        EXPECT_TRUE(writer.Write(false, bytes));
        // The raw file bytes are handed out as a string so that a test can search for stored names
        // and compare their positions.
        if (written != nullptr)
            written->assign(bytes.begin(), bytes.end());
        MaterialFileObjects read;
        EXPECT_TRUE(ReadMaterialFile(bytes, converting, read));
        AwakeMaterialFile(read);
        // Kept for TearDown rather than destroyed here: losing its shader would move the returned
        // material to the error shader.
        for (Shader* shader : read.shaders)
            m_ReadShaders.push_back(shader);
        // A fatal ASSERT needs a function that returns void, and this one returns a reference. An
        // empty result is therefore caught by at(0), which throws instead of giving a bad
        // reference.
        EXPECT_EQ(read.materials.size(), 1u);
        Own(*read.materials.at(0));
        return *read.materials.at(0);
    }
    // The shaders read back go first, then the base cleans up. A material still pointing at one of
    // them is switched to the error shader at that moment, so the error shader has to be alive
    // until this loop is done.
    void TearDown() override
    {
        for (Shader* shader : m_ReadShaders)
            DestroySingleObject(shader);
        MaterialTest::TearDown();
    }

    // A list, because one test may call RoundTrip several times and each call adds the shaders of
    // its own file.
    std::vector<Shader*> m_ReadShaders;
};
} // namespace

TEST_F(MaterialAssetTest, AssigningAShaderDropsTheQueueAndOnlyTheRenderTypeOverride)
{
    // Created without a name or flags, so the two checks below see what the shader alone gives a
    // new material.
    Material& material = Make(Lit());
    EXPECT_EQ(material.GetName(), std::string("Test/Lit")) << "named after its shader";
    EXPECT_EQ(material.GetLightmapFlags(), 5u);
    material.SetCustomRenderQueue(3000);
    material.SetTagByName("RenderType", "Transparent");
    material.SetTagByName("Other", "Kept");
    material.SetShader(Tint());
    // -1 stands for no queue of the material's own; the 3000 set above belonged to the old shader.
    EXPECT_EQ(material.GetCustomRenderQueue(), -1);
    const SortedTagList& tags = material.GetSharedMaterialData()->tags;
    // Fatal on purpose: the next lines dereference begin(), which is not allowed on an empty list.
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(tags.begin()->name, ShaderTagNameToID("Other"));
    EXPECT_EQ(tags.begin()->value, ShaderTagNameToID("Kept"));
    material.SetTagByName("Other", "");
    EXPECT_TRUE(material.GetSharedMaterialData()->tags.empty()) << "an empty value removes the override";
}

TEST_F(MaterialAssetTest, KeywordsKeepTheirTextSortedAndAnEnabledOneChangesNothing)
{
    Material& material = Make(Lit());
    // Enabled in reverse order, so that the sorted text below cannot come from the order of the
    // calls.
    material.EnableKeyword("KW_B");
    material.EnableKeyword("KW_A");
    EXPECT_EQ(material.GetShaderKeywords(), "KW_A KW_B");
    EXPECT_TRUE(material.GetSharedMaterialData()->IsStateDirty());
    // Acquiring refreshes the state and clears the dirty mark. The immediate Release gives the
    // extra reference back, so later edits are still written in place.
    material.AcquireSharedMaterialData()->Release();
    // Must hold before going on: the checks below show that a call changed nothing only if the
    // data was clean beforehand.
    ASSERT_FALSE(material.GetSharedMaterialData()->IsStateDirty());
    material.EnableKeyword("KW_A");
    EXPECT_FALSE(material.GetSharedMaterialData()->IsStateDirty()) << "already enabled: nothing changed";
    material.DisableKeyword("KW_C");
    EXPECT_FALSE(material.GetSharedMaterialData()->IsStateDirty()) << "not enabled: nothing changed";
    material.DisableKeyword("KW_B");
    EXPECT_EQ(material.GetShaderKeywords(), "KW_A");

    // The stored text is parsed as it is: a tab belongs to its word.
    material.SetShaderKeywords("KW_A\tKW_B KW_C");
    material.AwakeAfterLoad(kDidLoadFromDisk);
    // Only the space separates words: "KW_A\tKW_B KW_C" gives the keyword "KW_A\tKW_B" and the
    // keyword "KW_C". KW_A alone is therefore not enabled, although its letters stand in the text.
    EXPECT_TRUE(material.GetSharedMaterialData()->keywords.IsEnabled(ShaderKeywordMap::Create("KW_A\tKW_B")));
    EXPECT_FALSE(material.GetSharedMaterialData()->keywords.IsEnabled(ShaderKeywordMap::Create("KW_A")));
}

TEST_F(MaterialAssetTest, ValuesWithoutSavedEntriesLiveOnlyInTheSheet)
{
    Material& material = Make(Lit());
    // Lit does not declare _Glow, so the build made no saved entry for it and SetFloat has only
    // the live sheet to write to.
    const int32_t glow = PropertyID("_Glow");
    material.SetFloat(glow, 3.0f);
    EXPECT_EQ(material.GetFloat(glow), 3.0f);
    EXPECT_EQ(material.GetSavedProperties().m_Floats.count(glow), 0u);
    // A property found nowhere reads as zero and is not an error.
    EXPECT_EQ(material.GetFloat(PropertyID("_Missing")), 0.0f);

    // A texture set for a property without a saved tex env is not returned;
    // with one it is, by its object.
    Material& texture = Make(Tint());
    // A second material plays the texture here; only the object's identity is compared.
    material.SetTexture(PropertyID("_GlowTex"), &texture);
    EXPECT_EQ(material.GetTexture(PropertyID("_GlowTex")), nullptr);
    material.SetTexture(PropertyID("_MainTex"), &texture);
    EXPECT_EQ(material.GetTexture(PropertyID("_MainTex")), &texture);
    // One call has to reach two places: the saved tex env, and the live _MainTex_ST vector, which
    // packs scale into x and y and offset into z and w, here (3, 3, 0, 1).
    material.SetTextureScaleAndOffset(PropertyID("_MainTex"), Vector2f(3.0f, 3.0f), Vector2f(0.0f, 1.0f));
    EXPECT_EQ(material.GetSavedProperties().m_TexEnvs.at(PropertyID("_MainTex")).m_Scale, Vector2f(3.0f, 3.0f));
    EXPECT_EQ(material.GetVector(PropertyID("_MainTex_ST")).x, 3.0f);

    // A rebuild takes the saved record again; the unsaved value goes.
    material.ClearProperties();
    // HasProperty builds the cleared sheet again before it looks. _Cutoff returns from the shader
    // and the saved record, while the 3.0 given to _Glow had no other home.
    EXPECT_FALSE(material.HasProperty(glow));
    EXPECT_TRUE(material.HasProperty(PropertyID("_Cutoff")));
}

TEST_F(MaterialAssetTest, ACopyTakesTheSourcesNameShaderEntriesAndSettings)
{
    Material& source = Make(Lit());
    source.SetName("Source");
    source.SetFloat(PropertyID("_Cutoff"), 0.125f);
    // Written straight into the saved record, past the live sheet. The copy can only have it if
    // the record itself is copied, not just the values that the shader declares.
    source.GetSavedProperties().m_Floats[PropertyID("_Extra")] = 4.0f;
    source.EnableKeyword("TINT_ON");
    source.SetCustomRenderQueue(2450);
    // Unlike the 5 that a new material starts with, so a copy that kept its default would be
    // noticed.
    source.SetLightmapFlags(1);
    source.SetTagByName("Tagged", "Yes");
    // The second argument becomes the copy's hide flags; they are not taken from the source.
    Material* copy = Material::CreateCopy(source, 5);
    ASSERT_NE(copy, nullptr);
    Own(*copy);
    EXPECT_EQ(copy->GetName(), std::string("Source"));
    EXPECT_EQ(copy->GetHideFlags(), 5u);
    EXPECT_EQ(copy->GetShader(), Lit());
    EXPECT_EQ(copy->GetFloat(PropertyID("_Cutoff")), 0.125f);
    EXPECT_EQ(copy->GetSavedProperties().m_Floats.at(PropertyID("_Extra")), 4.0f);
    EXPECT_EQ(copy->GetShaderKeywords(), "TINT_ON");
    EXPECT_EQ(copy->GetCustomRenderQueue(), 2450);
    EXPECT_EQ(copy->GetLightmapFlags(), 1u);
    // The keyword text and the live keyword set are separate, so both are checked on the copy.
    EXPECT_TRUE(copy->GetSharedMaterialData()->keywords.IsEnabled(ShaderKeywordMap::Create("TINT_ON")));
    EXPECT_NE(copy->GetSharedMaterialData()->tags.Find(ShaderTagNameToID("Tagged")), copy->GetSharedMaterialData()->tags.end());
    // The copy has live data of its own from the start and does not wait for a first write to part
    // from its source.
    EXPECT_NE(copy->GetSharedMaterialData(), source.GetSharedMaterialData());
}

TEST_F(MaterialAssetTest, TheStoredFormKeepsTagsByNameAndCompletesAnUnbuiltRecord)
{
    for (const bool converting : {false, true})
    {
        SCOPED_TRACE(converting);
        // A new material for each read kind, because RoundTrip leaves the one it is given on
        // another shader.
        Material& material = Make(Lit());
        material.SetShaderKeywords("TINT_ON");
        // Unbuilt and emptied: the write adds the shader's properties first.
        material.ClearProperties();
        material.GetSavedProperties().Clear();
        // Set in the reverse of the expected order, so that writing tags in the order they were
        // set would fail.
        material.SetTagByName("zeta", "1");
        material.SetTagByName("Alpha", "2");
        std::string written;
        Material& read = RoundTrip(material, converting, &written);
        // The search runs over the whole file. A missing "Alpha" gives npos and fails here; a
        // missing "zeta" would pass, and is caught by the tag lookup further down.
        EXPECT_LT(written.find("Alpha"), written.find("zeta")) << "byte-wise name order";
        EXPECT_EQ(read.GetShaderKeywords(), "TINT_ON");
        EXPECT_EQ(read.GetShader()->GetShaderName(), "Test/Lit");
        EXPECT_EQ(read.GetSavedProperties().m_Floats.count(PropertyID("_Cutoff")), 1u);
        EXPECT_EQ(read.GetSavedProperties().m_TexEnvs.count(PropertyID("_MainTex")), 1u);
        const SortedTagList& tags = read.GetSharedMaterialData()->tags;
        ASSERT_EQ(tags.size(), 2u);
        const SortedTagList::Tag* zeta = tags.Find(ShaderTagNameToID("zeta"));
        // Find returns end() for an absent tag, so this has to stop the test before the value is
        // read through the pointer.
        ASSERT_NE(zeta, tags.end());
        // Tag values are ids of names too. The text "1" is stored and turned back into an id on
        // reading; it is not the number 1.
        EXPECT_EQ(zeta->value, ShaderTagNameToID("1"));
    }
}

TEST_F(MaterialAssetTest, AShaderThatGoesLeavesItsMaterialsWithTheErrorShader)
{
    std::vector<BakedShaderRecord> records;
    std::string error;
    ASSERT_TRUE(ReadNamedBakedShaders({KORVA_MATERIAL_SHADER_FIXTURE}, {"Test/Tint"}, records, error)) << error;
    // The shader gets a file of its own, so that destroying it leaves the fixture's Tint() and
    // Lit() alone.
    MaterialFileWriter writer;
    writer.AddShader(records[0]);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(writer.Write(false, bytes));
    MaterialFileObjects own;
    ASSERT_TRUE(ReadMaterialFile(bytes, false, own));
    AwakeMaterialFile(own);
    Material& material = Make(own.shaders.at(0));
    Material& other = Make(Lit());
    // The extra reference makes the data shared when the shader goes. The material then has to
    // move to a clone instead of changing what the holder sees.
    SharedMaterialData* held = material.AcquireSharedMaterialData();
    DestroyMaterialFile(own);
    EXPECT_EQ(material.GetSharedMaterialData()->shader, ErrorShader());
    EXPECT_NE(material.GetSharedMaterialData(), held) << "unshared before the change";
    EXPECT_EQ(other.GetSharedMaterialData()->shader, Lit());
    // The material has let go of this data, so the test gives back the reference it took itself.
    held->Release();

    // The error shader's own end leaves no shader to point at; the next
    // use asks for it again.
    Material& plain = Make(nullptr);
    ASSERT_EQ(plain.GetSharedMaterialData()->shader, ErrorShader());
    // Taken out of the fixture's list before it is destroyed, so that the fixture does not destroy
    // it a second time.
    Shader* errorShader = m_File.shaders[0];
    m_File.shaders.erase(m_File.shaders.begin());
    DestroySingleObject(errorShader);
    EXPECT_EQ(plain.GetSharedMaterialData()->shader, nullptr);
    ReleaseErrorShader();
}

// A material as a factory makes it, neither reset nor loaded, has no live
// data yet: whatever is asked of it makes the data first.
TEST_F(MaterialAssetTest, AFactoryMadeMaterialMakesItsDataOnFirstUse)
{
    using Use = void (*)(Material&);
    // The lambdas capture nothing, so they convert to plain function pointers and fit in one
    // table. To cover another entry point, add a row that calls just that one method.
    const std::pair<const char*, Use> uses[] = {
        {"SetFloat", [](Material& m) { m.SetFloat(PropertyID("_Cutoff"), 1.0f); }},
        {"EnableKeyword", [](Material& m) { m.EnableKeyword("KW_A"); }},
        {"SetTag", [](Material& m) { m.SetTag(3, 4); }},
        {"SetPass", [](Material& m) { m.SetPass(0, GetDefaultPassContext(), 0); }},
        {"Acquire", [](Material& m) { m.AcquireSharedMaterialData()->Release(); }},
    };
    for (const auto& [name, use] : uses)
    {
        SCOPED_TRACE(name);
        // Each use needs a new material, since the first use creates the data and would hide
        // whether the later ones can.
        auto* material = NewTestObject<Material>();
        Own(*material);
        EXPECT_EQ(material->GetSharedMaterialData(), nullptr);
        // Neither the plain getter nor the Try variant creates data; both answer null until
        // something really uses the material.
        EXPECT_EQ(material->TryAcquireSharedMaterialData(), nullptr);
        use(*material);
        EXPECT_NE(material->GetSharedMaterialData(), nullptr);
    }
}

TEST_F(MaterialAssetTest, TheMemorySizeCountsTheBuiltSheet)
{
    Material& material = Make(Lit());
    const int64_t built = material.GetMemorySize();
    // Read before ClearProperties, which empties the sheet and with it the size to compare
    // against.
    const size_t flat = material.GetSharedMaterialData()->properties.GetFlatSize();
    material.ClearProperties();
    // GetMemorySize must not build the sheet again by itself, or the difference would be zero.
    // What remains is the sheet object plus its flat value block.
    EXPECT_EQ(built - material.GetMemorySize(), static_cast<int64_t>(sizeof(ShaderPropertySheet) + flat));
}

TEST_F(MaterialAssetTest, APassAppliesWithTheMaterialsKeywordsAndGivesTheContextBack)
{
    Material& material = Make(Lit());
    ASSERT_EQ(material.GetPassCount(), 2);
    // The default context is one shared object that outlives the test, so GLOBAL_ON has to be
    // taken out again at the end.
    ShaderPassContext& context = GetDefaultPassContext();
    const int32_t global = ShaderKeywordMap::Create("GLOBAL_ON");
    context.keywords.Enable(global);
    // Taken after GLOBAL_ON is enabled: applying a pass must give back the context's own keywords,
    // not leave an empty set.
    const ShaderKeywordSet before = context.keywords;
    const int32_t tint = ShaderKeywordMap::Create("TINT_ON");
    // The order matters: the material starts without TINT_ON and is never switched back, so the
    // plain variant has to come first.
    for (const bool enabled : {false, true})
    {
        SCOPED_TRACE(enabled);
        if (enabled)
            material.EnableKeyword("TINT_ON");
        EXPECT_NE(material.SetPass(0, context, 0), nullptr);
        EXPECT_EQ(context.keywords, before);
        // Filled by ApplyPassShared with the program chosen for each stage.
        Quenlar::SubProgram* programs[kShaderStageCount] = {};
        // ApplyPassShared is static and works on the data alone, so the caller holds a reference
        // for as long as the call runs.
        SharedMaterialData* data = material.AcquireSharedMaterialData();
        Quenlar::Pass& pass = *Lit()->GetParsedShader()->GetSubShader(0).m_Passes[0];
        Material::ApplyPassShared(*data, context, Lit(), pass, nullptr, programs);
        data->Release();
        EXPECT_EQ(context.keywords, before);
        ASSERT_NE(programs[1], nullptr);
        // With GLOBAL_ON in the context and TINT_ON on the material, the pass is matched against
        // both. The chosen program carries TINT_ON exactly when the material has it enabled.
        EXPECT_EQ(programs[1]->GetKeywords().IsEnabled(tint), enabled) << "the variant of the material's keywords";
    }
    context.keywords.Disable(global);
}

#if KORVA_ASSERTS_ENABLED
using MaterialAssetDeathTest = MaterialAssetTest;

// GoogleTest runs suites whose names end in DeathTest before the others, which is why the fixture
// has an alias. The check is part of the asserts, hence the condition around the test.
TEST_F(MaterialAssetDeathTest, APassOutOfRangeStopsTheProgram)
{
    Material& material = Make(Tint());
    // Tint has one sub-shader with one pass, so only (0, 0) is valid. The pairs go one past the
    // last pass, one past the last sub-shader and below zero.
    for (const auto& [pass, subShader] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}})
    {
        SCOPED_TRACE(pass);
        // The statement dies in a child process, so the same material can serve the next pair.
        EXPECT_DEATH(material.SetPass(pass, GetDefaultPassContext(), subShader),
                     "Material::SetPass: the sub-shader or pass index is out of range");
    }
}
#endif

TEST_F(MaterialAssetTest, TheBuiltInMaterialsAreHiddenMadeOnceAndForgottenWhenGone)
{
    // The getter only hands out the default material. It is made by the graphics start callback
    // invoked below, so this check must come first.
    EXPECT_EQ(GetDefaultMaterial(), nullptr) << "before graphics start";
    GetGlobalCallbacks().engineGraphicsInitialized.Invoke();
    Material* made = GetDefaultMaterial();
    ASSERT_NE(made, nullptr);
    Own(*made);
    EXPECT_EQ(made->GetHideFlags(), 61u);
    // A second creation must keep the existing material, since others may already hold its
    // pointer.
    CreateDefaultMaterial();
    EXPECT_EQ(GetDefaultMaterial(), made) << "made once";

    // No shader is found by name yet: both take the error shader.
    for (Material* (*get)() : {&GetStandardMaterial, &GetStencilWriteMaterial})
    {
        Material* builtin = get();
        ASSERT_NE(builtin, nullptr);
        Own(*builtin);
        EXPECT_EQ(builtin->GetHideFlags(), 61u);
        EXPECT_EQ(builtin->GetShader(), ErrorShader());
        EXPECT_EQ(get(), builtin);
    }
    // The stored pointer must not outlive the object: the getter goes back to null.
    DestroySingleObject(made);
    EXPECT_EQ(GetDefaultMaterial(), nullptr) << "a destroyed material is not handed out";
}

TEST_F(MaterialAssetTest, TheTeardownsClearEmptiesEveryLiveMaterial)
{
    Material& a = Make(Lit());
    Material& b = Make(Tint());
    // The clear goes through the shader services and names no material, so it has to find both by
    // itself.
    GetMaterialShaderServices().ClearAllMaterialProperties();
    for (Material* material : {&a, &b})
    {
        // GetSharedMaterialData returns the data as it is. A getter that builds the sheet, such as
        // HasProperty, would undo the clear before it could be seen.
        EXPECT_FALSE(material->GetSharedMaterialData()->IsBuilt());
        EXPECT_EQ(material->GetSharedMaterialData()->properties.GetPropertyCount(), 0);
    }
}
