// The run-time shader built from stored descriptions on the null device:
// fallbacks, use-passes, unsupported passes, state property ids, the
// per-path sub-shader choice and queues, GPU sub-program creation and the
// end-of-frame clean-up.

#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/QuenlarProgram.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderVariantCollection.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

namespace
{
// Tags and their values are both stored as ids, so tests turn text into ids the same way before
// they build or compare.
int32_t TagID(const char* text)
{
    return ShaderTagNameToID(text);
}

// The index under which a property name is known, for comparing with the ids kept in property
// sheets and in m_StatePropertyIDs.
int32_t PropertyIndex(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

// A stored normal pass with a vertex and a fragment variant (or none), its
// state's tags and name.
SerializedPass StoredPass(const char* name, std::initializer_list<std::pair<const char*, const char*>> tags = {}, bool programs = true)
{
    SerializedPass pass;
    pass.m_Type = kSerializedPassNormal;
    pass.m_State.m_Name = name;
    for (const auto& [tag, value] : tags)
        pass.m_State.m_Tags.tags[TagID(tag)] = TagID(value);
    if (programs)
    {
        // Bit n of the mask stands for stage n, so stages 1 and 2 give mask 6. With programs off
        // the mask stays as constructed, and loading reports the pass as having no vertex shader.
        pass.m_ProgramMask = (1u << 1) | (1u << 2);
        for (int stage = 1; stage <= 2; ++stage)
        {
            SerializedSubProgram record;
            // The null device accepts every program type, so any would do while these tests run on
            // it.
            record.m_GpuProgramType = 5;
            pass.m_Programs[stage].m_SubPrograms.push_back(record);
        }
    }
    return pass;
}

// A pass that only names another shader's pass: "Lib/S/P" asks for pass P of shader "Lib/S". It
// brings no state or programs of its own.
SerializedPass UsePass(const char* name)
{
    SerializedPass pass;
    pass.m_Type = kSerializedPassUse;
    pass.m_UseName = name;
    return pass;
}

// Takes the passes by value and moves them in; a test that reuses its list passes a copy.
SerializedSubShader StoredSubShader(std::vector<SerializedPass> passes,
                                    std::initializer_list<std::pair<const char*, const char*>> tags = {}, int32_t lod = 0)
{
    SerializedSubShader subShader;
    subShader.m_Passes = std::move(passes);
    for (const auto& [tag, value] : tags)
        subShader.m_Tags.tags[TagID(tag)] = TagID(value);
    subShader.m_LOD = lod;
    return subShader;
}

// Gives each test a null device, graphics capabilities and a default pass context. Tests describe
// shaders with Make, link them with Depend, load them with Awake and then look at the result
// through Parsed, in that order.
class ParsedShaderTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Device = InitializeNullGfxDevice();
        CreateDefaultPassContext();
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse. The shaders go first, while the device that holds their state
        // objects and programs still exists.
        for (Shader* shader : m_Shaders)
            DestroySingleObject(shader);
        DestroyDefaultPassContext();
        DestroyGfxDevice();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
    }

    // A shader as read: its stored description, the baked flag and the
    // dependency list given later.
    Shader* Make(const char* name, std::vector<SerializedSubShader> subShaders, const char* fallback = "")
    {
        Shader* shader = NewTestObject<Shader>();
        // Only the stored description is filled; no parsed shader is built until Awake, so a test
        // can still edit the form after Make returns.
        SerializedShader& form = *shader->GetParsedForm();
        form.m_Name = name;
        form.m_FallbackName = fallback;
        form.m_SubShaders = std::move(subShaders);
        shader->SetBaked(true);
        m_Shaders.push_back(shader);
        return shader;
    }
    // Every shader is read first (the loading thread's mark), then each is
    // awakened in order, as one file's load does.
    void Awake(std::initializer_list<Shader*> shaders)
    {
        for (Shader* shader : shaders)
            shader->AwakeAfterLoadThreaded();
        for (Shader* shader : shaders)
            shader->AwakeAfterLoad(kDidLoadFromDisk);
    }
    static void Depend(Shader* shader, std::initializer_list<Shader*> on)
    {
        // Must run before Awake, because fallbacks and use-passes of baked shaders are looked up
        // in this list while the shader is built.
        for (Shader* other : on)
            shader->GetDependencies().push_back(PPtr<Shader>(other));
    }
    // Dereferences without a check, so it may be used only once Awake has built the parsed form.
    static const Quenlar::ParsedShader& Parsed(const Shader* shader) { return *shader->GetParsedShader(); }

    NullGfxDevice* m_Device = nullptr;
    // Destroyed in TearDown. A test that destroys a shader itself must also take it off this list,
    // or it would be destroyed twice.
    std::vector<Shader*> m_Shaders;
};

TEST_F(ParsedShaderTest, FallbacksFollowChainsAndReportWhatFails)
{
    LogCapture capture;
    // A shader naming itself as fallback keeps its one sub-shader, and the fallback name is
    // cleared rather than reported.
    Shader* self = Make("Self", {StoredSubShader({StoredPass("P")})}, "Self");
    Awake({self});
    EXPECT_EQ(Parsed(self).GetSubShaderCount(), 1u);
    EXPECT_TRUE(Parsed(self).m_FallbackName.empty());
    EXPECT_EQ(LogCapture::AllText(), "") << "a self-fallback is silent";

    // A -> B -> D: A holds its own, B's and D's sub-shaders, sharing D's pass.
    Shader* d = Make("D", {StoredSubShader({StoredPass("PD")})});
    Shader* b = Make("B", {StoredSubShader({StoredPass("PB")})}, "D");
    Shader* a = Make("A", {StoredSubShader({StoredPass("PA")})}, "B");
    Depend(a, {b});
    Depend(b, {d});
    // A is awakened first, so building it has to bring B and D in before their own turn comes.
    Awake({a, b, d});
    ASSERT_EQ(Parsed(a).GetSubShaderCount(), 3u);
    const Quenlar::Pass* dPass = Parsed(d).GetSubShader(0).m_Passes[0];
    // The same pointer, not an equal copy: a pass taken from a fallback is shared, and its count
    // keeps it alive for all three shaders.
    EXPECT_EQ(Parsed(a).GetSubShader(2).m_Passes[0], dPass);
    EXPECT_EQ(dPass->m_RefCount, 3) << "D's own, B's copy and A's copy";
    EXPECT_EQ(LogCapture::AllText(), "");

    // A cycle: building X makes Y meet X under construction.
    Shader* x = Make("X", {StoredSubShader({StoredPass("PX")})}, "Y");
    Shader* y = Make("Y", {StoredSubShader({StoredPass("PY")})}, "X");
    Depend(x, {y});
    Depend(y, {x});
    // X is built first and asks for Y; Y then asks for X, which is not finished, and gives up with
    // the message. Y keeps its own sub-shader alone (1), while X gets its own and Y's (2).
    Awake({x, y});
    EXPECT_EQ(LogCapture::AllText(), "Shader 'Y': failed to set fallback shader 'X'\n");
    EXPECT_EQ(Parsed(x).GetSubShaderCount(), 2u);
    EXPECT_EQ(Parsed(y).GetSubShaderCount(), 1u);

    // Not baked and no name map: nothing is found.
    LogCapture::Clear();
    Shader* lost = Make("Lost", {StoredSubShader({StoredPass("P")})}, "Nowhere");
    lost->SetBaked(false);
    // The pair is the dependency's label and the shader it names. Both missing names are reported,
    // the fallback before the dependency.
    lost->GetParsedForm()->m_Dependencies.push_back({"Dep", "Gone"});
    Awake({lost});
    EXPECT_EQ(LogCapture::AllText(),
              "Shader 'Lost': fallback shader 'Nowhere' not found\nShader 'Lost': dependency 'Dep' shader 'Gone' not found\n");
}

TEST_F(ParsedShaderTest, UsePassesBorrowFromTheFirstSubShaderOnly)
{
    // Two passes share the name P with Q between them, which shows that every match is borrowed
    // and in what order.
    Shader* lender =
        Make("Lib/S", {StoredSubShader({StoredPass("P"), StoredPass("Q"), StoredPass("P")}), StoredSubShader({StoredPass("R")})});
    struct Case
    {
        const char* use;
        // The user always keeps its OWN sub-shader. The first one holds nothing but the use-pass,
        // so it disappears when nothing is borrowed: 2 sub-shaders become 1.
        size_t subShaders;
        int32_t borrowed;
    };
    const Case cases[] = {
        {"Lib/S/P", 2, 2}, // both P passes, in order, plus the user's own sub-shader
        {"Lib/S/R", 1, 0}, // R lives only in the second sub-shader
        {"NoSlash", 1, 0}, {"/P", 1, 0}, {"Lib/Missing/P", 1, 0},
    };
    for (const Case& c : cases)
    {
        Shader* user = Make("User", {StoredSubShader({UsePass(c.use)}), StoredSubShader({StoredPass("OWN")})});
        Depend(user, {lender});
        Awake({lender, user});
        SCOPED_TRACE(c.use);
        ASSERT_EQ(Parsed(user).GetSubShaderCount(), c.subShaders);
        if (c.borrowed > 0)
        {
            const Quenlar::SubShader& borrowed = Parsed(user).GetSubShader(0);
            ASSERT_EQ(borrowed.m_PassCount, c.borrowed);
            // Pointers are compared because borrowed passes are shared with the lender. Lender
            // indices 0 and 2 become 0 and 1 here, as Q is skipped.
            EXPECT_EQ(borrowed.m_Passes[0], Parsed(lender).GetSubShader(0).m_Passes[0]);
            EXPECT_EQ(borrowed.m_Passes[1], Parsed(lender).GetSubShader(0).m_Passes[2]);
            // One reference from the lender and one from the user.
            EXPECT_EQ(borrowed.m_Passes[0]->m_RefCount, 2);
        }
        DestroySingleObject(user);
        // The user is the shader added last, so this takes exactly it off TearDown's list.
        m_Shaders.pop_back();
    }
    // A name longer than any fixed buffer still resolves.
    const std::string longName(300, 'n');
    // The use name is 302 characters long: 300 letters, the slash and P.
    Shader* longLender = Make(longName.c_str(), {StoredSubShader({StoredPass("P")})});
    Shader* user = Make("LongUser", {StoredSubShader({UsePass((longName + "/P").c_str())})});
    Depend(user, {longLender});
    Awake({longLender, user});
    EXPECT_EQ(Parsed(user).GetSubShader(0).m_PassCount, 1);
}

TEST_F(ParsedShaderTest, VectorDefaultsConvertOnlyWhenMarkedAsColours)
{
    // Stands in for the player's colour space setting. The member can be changed, so the test can
    // load in linear space and read back in gamma space.
    struct LinearSpace : IActiveColorSpaceSource
    {
        int32_t space = kLinearColorSpace;
        int32_t GetActiveColorSpace() const override { return space; }
    } source;
    SetActiveColorSpaceSource(&source);
    Shader* shader = Make("Props", {StoredSubShader({StoredPass("P")})});
    // The two properties differ only in flag 0x20, so any difference in the result comes from that
    // flag. Both hold 0.5 in the first three components.
    for (const auto& [name, flags] : {std::pair{"_Plain", 0u}, std::pair{"_Marked", 0x20u}})
    {
        SerializedProperty property;
        property.m_Name = name;
        property.m_Type = 1;
        property.m_Flags = flags;
        property.m_DefValue[0] = property.m_DefValue[1] = property.m_DefValue[2] = 0.5f;
        property.m_DefValue[3] = 1.0f;
        shader->GetParsedForm()->m_PropInfo.m_Props.push_back(property);
    }
    Awake({shader});
    // Read back in gamma space: only the marked one was converted when set.
    source.space = kGammaColorSpace;
    const ShaderPropertySheet& defaults = *Parsed(shader).m_DefaultProperties;
    // The unmarked vector comes back as the 0.5 that was stored, although the shader was loaded in
    // linear space.
    EXPECT_FLOAT_EQ(defaults.GetVectorAt(defaults.FindInType(PropertyIndex("_Plain"), kShaderPropertyVector)).x, 0.5f);
    EXPECT_FLOAT_EQ(defaults.GetVectorAt(defaults.FindInType(PropertyIndex("_Marked"), kShaderPropertyVector)).x,
                    ShaderGammaToLinear(0.5f));
    // The source is a local object, so it must be unregistered before the test returns and it goes
    // out of scope.
    SetActiveColorSpaceSource(nullptr);
}

TEST_F(ParsedShaderTest, UnsupportedPassesTakeTheirPathOrTheirSubShader)
{
    LogCapture capture;
    // Only the forward-add pass lacks programs: the forward pair goes, the
    // shadow caster stays and its index follows it.
    Shader* forward =
        Make("Forward",
             {StoredSubShader({StoredPass("BASE", {{"LightMode", "ForwardBase"}}), StoredPass("ADD", {{"LightMode", "ForwardAdd"}}, false),
                               StoredPass("CASTER", {{"LightMode", "ShadowCaster"}})})});
    // A pass without LightMode takes its sub-shader with it, without the
    // all-passes message.
    Shader* plain =
        Make("Plain", {StoredSubShader({StoredPass("NOPROGRAMS", {}, false), StoredPass("OK")}), StoredSubShader({StoredPass("SECOND")})});
    Awake({forward, plain});
    const Quenlar::SubShader& kept = Parsed(forward).GetSubShader(0);
    // Three passes shrink to one: ADD fails, BASE goes with it as the other half of forward
    // lighting, and CASTER moves from index 2 to 0. The shadow caster index has to be worked out
    // after the removal.
    ASSERT_EQ(kept.m_PassCount, 1);
    EXPECT_EQ(kept.m_Passes[0]->m_Name, "CASTER");
    EXPECT_EQ(kept.m_ShadowCasterPass, 0);
    EXPECT_EQ(forward->GetShadowCasterPassIndex(), 0);
    // The first sub-shader is dropped although its pass OK has programs, so SECOND is now at index
    // 0.
    ASSERT_EQ(Parsed(plain).GetSubShaderCount(), 1u);
    EXPECT_EQ(Parsed(plain).GetSubShader(0).m_Passes[0]->m_Name, "SECOND");
    EXPECT_EQ(LogCapture::AllText(), "WARNING: Shader Unsupported: 'Forward' - Pass 'ADD' has no vertex shader\n"
                                     "WARNING: Shader Unsupported: 'Plain' - Pass 'NOPROGRAMS' has no vertex shader\n");

    // Nothing left: the two console lines, then the default form.
    LogCapture::Clear();
    // With one sub-shader and no fallback, losing the single pass leaves nothing to draw with,
    // which brings out the whole run of messages.
    Shader* none = Make("None", {StoredSubShader({StoredPass("ONLY", {{"LightMode", "ForwardBase"}}, false)})});
    Awake({none});
    EXPECT_EQ(LogCapture::AllText(), "WARNING: Shader Unsupported: 'None' - Pass 'ONLY' has no vertex shader\n"
                                     "WARNING: Shader Unsupported: 'None' - All passes removed\n"
                                     "ERROR: Shader Shader is not supported on this GPU (none of subshaders/fallbacks are suitable)\n"
                                     "WARNING: Shader Unsupported: 'None' - Setting to default shader.\n");
    // Compared by pointer: the shader takes the shared default form instead of a copy.
    EXPECT_EQ(none->GetParsedShader(), GetDefaultParsedShader());
}

TEST_F(ParsedShaderTest, StatePropertyIdsAndTheDeviceStateCache)
{
    // Made without sub-shaders because the passes need their property names set first; they are
    // added to the form before Awake.
    Shader* shader = Make("States", {});
    SerializedProperty cull;
    cull.m_Name = "_Cull";
    cull.m_Type = 2;
    shader->GetParsedForm()->m_PropInfo.m_Props.push_back(cull);
    // The first pass refers only to _Cull, which the shader declares. The second also refers to a
    // property missing from the declared list, and that alone sets its m_UndeclaredProperties
    // flag.
    SerializedPass declared = StoredPass("DECLARED");
    declared.m_State.culling.name.Init("_Cull");
    SerializedPass undeclared = StoredPass("UNDECLARED");
    undeclared.m_State.zWrite.name.Init("_ZWriteFromMaterial");
    undeclared.m_State.culling.name.Init("_Cull");
    shader->GetParsedForm()->m_SubShaders.push_back(StoredSubShader({declared, undeclared}));
    Awake({shader});
    const Quenlar::SubShader& subShader = Parsed(shader).GetSubShader(0);
    EXPECT_FALSE(subShader.m_Passes[0]->m_State.m_UndeclaredProperties);
    EXPECT_TRUE(subShader.m_Passes[1]->m_State.m_UndeclaredProperties);
    const dynamic_array<int32_t>& ids = Parsed(shader).m_StatePropertyIDs;
    // _Cull is used by both passes but listed once, and the ids come in the order of first use.
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_EQ(ids[0], PropertyIndex("_Cull"));
    EXPECT_EQ(ids[1], PropertyIndex("_ZWriteFromMaterial"));

    Quenlar::Pass& pass = *subShader.m_Passes[0];
    ASSERT_EQ(pass.m_State.m_StateObjects.size(), 1u) << "the build's key 0";
    // Key 7 is new, so the first call makes an entry and returns true; the second finds it and
    // returns false. The count goes from 1 to 2 and stays there.
    EXPECT_TRUE(pass.GetOrCreateDeviceStates(7, nullptr, nullptr));
    EXPECT_FALSE(pass.GetOrCreateDeviceStates(7, nullptr, nullptr));
    EXPECT_EQ(pass.m_State.m_StateObjects.size(), 2u);
}

// The light modes of each sub-shader's passes, its LOD, and what the choice gives.
TEST_F(ParsedShaderTest, RenderPathsChooseSubShaders)
{
    using Modes = std::vector<const char*>;
    struct Case
    {
        const char* name;
        std::vector<Modes> subShaders;
        int32_t lod;
        int32_t maximumLOD;
        // One mask per sub-shader, where bit p means that it can serve render path p: Vertex gives
        // 1 (path 0), ForwardBase gives 4 (path 2), and Always gives 5 (both).
        std::vector<uint32_t> masks;
        // For each of the six paths, the sub-shader chosen for it, or -1 for none.
        std::array<int32_t, 6> slots;
        int32_t active;
        bool hasLitPass;
    };
    // In the third case path 2 takes sub-shader 0, the first with that bit, while path 0 must go
    // on to sub-shader 1. In the fourth, sub-shader 0 already serves path 0, so path 2 stays at -1
    // rather than use the later sub-shader. In the last, LOD 300 is above the maximum of 200, so
    // no path is served, yet the active sub-shader is still 0.
    const Case cases[] = {
        {"always only", {{"Always"}}, 0, -1, {5}, {0, -1, 0, -1, -1, -1}, 0, false},
        {"shadow caster only", {{"ShadowCaster"}}, 0, -1, {0}, {-1, -1, -1, -1, -1, -1}, 0, false},
        {"forward, then vertex and forward", {{"ForwardBase"}, {"Vertex", "ForwardBase"}}, 0, -1, {4, 5}, {1, -1, 0, -1, -1, -1}, 0, true},
        {"vertex, then forward", {{"Vertex"}, {"ForwardBase"}}, 0, -1, {1, 4}, {0, -1, -1, -1, -1, -1}, 0, true},
        {"all above the maximum LOD", {{"ForwardBase"}, {"Vertex"}}, 300, 200, {4, 1}, {-1, -1, -1, -1, -1, -1}, 0, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        std::vector<SerializedSubShader> subShaders;
        for (const Modes& modes : c.subShaders)
        {
            std::vector<SerializedPass> passes;
            for (const char* mode : modes)
                passes.push_back(StoredPass(mode, {{"LightMode", mode}}));
            subShaders.push_back(StoredSubShader(passes, {}, c.lod));
        }
        Shader* shader = Make(c.name, subShaders);
        Awake({shader});
        Quenlar::ParsedShader& parsed = *shader->GetParsedShader();
        // A maximum of -1 sets no limit of the shader's own: sub-shaders of LOD 0 are still chosen
        // with it.
        parsed.m_MaximumLOD = c.maximumLOD;
        // Awake has already made the choice once, so it is made again here under the new maximum.
        parsed.PostLoad(shader);
        for (size_t i = 0; i < c.masks.size(); ++i)
            EXPECT_EQ(parsed.GetSubShader(i).m_RenderPathMask, c.masks[i]) << i;
        for (int32_t p = 0; p < 6; ++p)
            EXPECT_EQ(parsed.m_RenderPathSubShaders[p], c.slots[static_cast<size_t>(p)]) << p;
        EXPECT_EQ(parsed.m_ActiveSubShader, c.active);
        EXPECT_EQ(parsed.m_HasLitPass, c.hasLitPass);
    }
}

TEST_F(ParsedShaderTest, ShaderLevelTags)
{
    struct Case
    {
        const char* tag;
        const char* value;
        int32_t queue;
        int32_t disableBatching;
        const char* error;
    };
    // A queue that cannot be parsed falls back to 2000, the value of Geometry. The values of
    // DisableBatching are matched without regard to case.
    const Case cases[] = {
        {"Queue", "Transparent+1", 3001, 0, nullptr},
        {"Queue", "Transparent++1", 2000, 0, "Shader Queue Transparent++1 uses undefined Queue: 'Transparent++1'"},
        {"DisableBatching", "TRUE", 2000, 1, nullptr},
        {"DisableBatching", "False", 2000, 0, nullptr},
        {"DisableBatching", "LodFading", 2000, 2, nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        const std::string name = std::string("Shader ") + c.tag + " " + c.value;
        // Skipping the 7 characters of "Shader " leaves a name such as "Queue Transparent++1",
        // which is what the expected message prints after its own "Shader ".
        Shader* shader = Make(name.c_str() + 7, {StoredSubShader({StoredPass("P")}, {{c.tag, c.value}})});
        Awake({shader});
        SCOPED_TRACE(name);
        EXPECT_EQ(Parsed(shader).m_Queue, c.queue);
        EXPECT_EQ(Parsed(shader).GetSubShaderQueue(0), c.queue);
        EXPECT_EQ(Parsed(shader).m_DisableBatching, c.disableBatching);
        // The tag itself is kept as written, so even a queue value that failed to parse can be
        // read back and searched for.
        EXPECT_EQ(Shader::GetTag(shader->GetParsedShader(), TagID(c.tag), true), TagID(c.value));
        EXPECT_EQ(shader->FindSubShaderByTag(TagID(c.tag), TagID(c.value)), 0);
        const std::vector<std::string> messages = LogCapture::Messages();
        // The sub-shader and the shader each report the queue once.
        EXPECT_EQ(messages.size(), c.error != nullptr ? 2u : 0u);
        for (const std::string& message : messages)
            EXPECT_EQ(message, c.error);
    }
}

TEST(ParseRenderQueue, NamesAndOffsets)
{
    // Transparent is 3000, so "Transparent+1" gives 3001 and "transparent-1" gives 2999. Names
    // ignore case, a space can stand in place of the sign, and text after the digits is ignored.
    const std::pair<const char*, int32_t> accepted[] = {
        {"Geometry", 2000},    {"Transparent+1", 3001}, {"transparent-1", 2999}, {"Overlay 10", 4010},
        {"Geometry+1x", 2001}, {"background", 1000},    {"AlphaTest", 2450},
    };
    for (const auto& [text, value] : accepted)
    {
        int32_t parsed = 0;
        EXPECT_TRUE(ParseRenderQueue(text, parsed)) << text;
        EXPECT_EQ(parsed, value) << text;
    }
    // Refused are a bare number, a name run on with other letters, an unknown name, empty text and
    // a doubled sign.
    for (const char* text : {"2000", "Geometryx", "Opaque", "", "Transparent++1"})
    {
        // The 17 is a marker: a refused text must leave the output as it was, so callers can set
        // their default beforehand.
        int32_t parsed = 17;
        EXPECT_FALSE(ParseRenderQueue(text, parsed)) << text;
        EXPECT_EQ(parsed, 17) << text;
    }
}

// GPU sub-programs from stored records.
class ShaderAssetProgramTest : public ParsedShaderTest
{
protected:
    // Keeps every sub-program it makes so that TearDown can destroy it; a null result is a refusal
    // and is not kept.
    Quenlar::SubProgram* Create(const SerializedSubProgram& record, Shader* shader = nullptr)
    {
        Quenlar::SubProgram* sub = CreateGpuSubProgram(record, &m_IDs, shader);
        if (sub != nullptr)
            m_Made.push_back(sub);
        return sub;
    }
    void TearDown() override
    {
        // Must come before the base TearDown, which destroys the device needed here.
        for (Quenlar::SubProgram* sub : m_Made)
            GetGfxDevice().DestroySubProgram(sub);
        ParsedShaderTest::TearDown();
    }
    // Collects the property ids of every record the test creates; it is never cleared between
    // cases.
    dynamic_array<int32_t> m_IDs{MemLabel::Shader};
    std::vector<Quenlar::SubProgram*> m_Made;
};

TEST_F(ShaderAssetProgramTest, TiersBlobEntriesAndLimits)
{
    LogCapture capture;
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.activeTier = 2;
    SerializedSubProgram record;
    record.m_GpuProgramType = 5;
    record.m_ShaderHardwareTier = 1;
    EXPECT_EQ(Create(record), nullptr) << "tier 1 on a tier-2 device";
    record.m_ShaderHardwareTier = 3;
    EXPECT_NE(Create(record), nullptr) << "tier 3 serves every tier";

    // On a Metal device the blob has no entry 5: reported, made from the record.
    m_Device->SetRenderer(kGfxRendererMetal);
    Shader* shader = Make("Blobless", {});
    // The messages print the object's own name, while Make set just the name in the form and this
    // shader is never awakened.
    shader->SetName("Blobless");
    SerializedSubProgram indexed;
    indexed.m_BlobIndex = 5;
    EXPECT_NE(Create(indexed, shader), nullptr);
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{"Failed to find expected binary shader data in 'Blobless'."});
    // Back to the null type, so that program types play no part in the cases below.
    m_Device->SetRenderer(kGfxRendererNull);

    struct BufferCase
    {
        int32_t size;
        bool warned;
    };
    // Rounding to 16 turns 1080 into the expected 1088, so no warning is logged; 1100 becomes 1104
    // and is reported. The buffer is created in both cases.
    for (const BufferCase& c : {BufferCase{1080, false}, BufferCase{1100, true}})
    {
        LogCapture::Clear();
        SerializedSubProgram stereo;
        stereo.AddConstantBuffer("KorvaStereoGlobals", c.size);
        // Added after the buffer, the vector belongs to it, which the count of one value in
        // buffers[0] confirms.
        stereo.AddVectorParam("korva_StereoEye", 0, 0, 0, 4);
        Quenlar::SubProgram* sub = Create(stereo, shader);
        ASSERT_NE(sub, nullptr);
        const auto& buffers = sub->GetParameters().GetConstantBuffers();
        ASSERT_EQ(buffers.size(), 1u);
        EXPECT_EQ(buffers[0].size, c.warned ? 1104 : 1088);
        EXPECT_EQ(buffers[0].values.params.size(), 1u);
        EXPECT_EQ(LogCapture::Count("Expected size of KorvaStereoGlobals constant buffer is 1088, but found 1104 in shader 'Blobless'."),
                  c.warned ? 1 : 0);
    }

    // The limit is inclusive: 2 textures on 2 units are kept and 3 are refused with the warning.
    caps.maxTexImageUnits = 2;
    for (const int32_t textures : {2, 3})
    {
        LogCapture::Clear();
        SerializedSubProgram sampled;
        for (int32_t i = 0; i < textures; ++i)
            sampled.AddTextureParam(("_Tex" + std::to_string(i)).c_str(), i, i, 2);
        Quenlar::SubProgram* sub = Create(sampled, shader);
        EXPECT_EQ(sub != nullptr, textures == 2) << textures;
        EXPECT_EQ(
            LogCapture::Count("Shader 'Blobless' uses 3 texture parameters, more than the 2 supported by the current graphics device."),
            textures == 2 ? 0 : 1);
    }
}

// A stored record's parameters must fit the values stream a draw packs: arrays
// of at most 65535 elements (the stream's count is 16 bits) and at most 16 MiB
// of values in all; beyond that the sub-program is dropped with a warning.
TEST_F(ShaderAssetProgramTest, ParametersTheValuesStreamCannotHoldDropTheSubProgram)
{
    LogCapture capture;
    Shader* shader = Make("Huge", {});
    shader->SetName("Huge");
    struct Case
    {
        const char* name;
        int32_t vectors;     // float4 arrays
        int32_t arraySize;   // elements each
        const char* warning; // none when kept
    };
    // The size is 4 bytes, plus 4 + 16 × elements for each array, plus 8. One array of 65536 gives
    // 4 + 1048580 + 8 = 1048592, well within 16 MiB, so it fails on the element count alone.
    // Seventeen arrays of 65535 give 4 + 17 × 1048564 + 8 = 17825600, which fails on the total
    // although every array is allowed.
    const Case cases[] = {
        {"the largest array", 1, 65535, nullptr},
        {"one element more", 1, 65536,
         "Shader 'Huge' uses parameter values of 1048592 bytes and arrays of up to 65536 elements; a draw packs at most 16777216 bytes and "
         "65535 elements an array."},
        {"a count a damaged record may hold", 1, 1162084352,
         "Shader 'Huge' uses parameter values of 18593349648 bytes and arrays of up to 1162084352 elements; a draw packs at most 16777216 "
         "bytes and 65535 elements an array."},
        {"arrays past 16 MiB together", 17, 65535,
         "Shader 'Huge' uses parameter values of 17825600 bytes and arrays of up to 65535 elements; a draw packs at most 16777216 bytes "
         "and 65535 elements an array."},
    };
    for (const Case& c : cases)
    {
        LogCapture::Clear();
        SerializedSubProgram record;
        // Each array gets its own name and index, so that they count as separate parameters and
        // their sizes add up.
        for (int32_t i = 0; i < c.vectors; ++i)
            record.AddVectorParam(("_Array" + std::to_string(i)).c_str(), i, c.arraySize, 0, 4);
        Quenlar::SubProgram* sub = Create(record, shader);
        EXPECT_EQ(sub != nullptr, c.warning == nullptr) << c.name;
        EXPECT_EQ(LogCapture::Messages(), c.warning == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.warning})
            << c.name;
        if (sub != nullptr)
        {
            // The list's end, the array's word and elements, the texture count and the stream's end.
            EXPECT_EQ(sub->GetParameters().GetValuesSizeBound(), 4 + (4 + 16 * 65535) + 8) << c.name;
        }
    }
}

TEST_F(ParsedShaderTest, EndOfFrameCleanupTrimsOrResets)
{
    // Three sub-shaders; the middle one's passes fail on the device.
    const auto make = [&](const char* name)
    {
        Shader* shader = Make(name, {StoredSubShader({StoredPass("A", {{"LightMode", "Vertex"}})}, {{"Queue", "Geometry"}}),
                                     StoredSubShader({StoredPass("B", {{"LightMode", "ForwardBase"}})}, {{"Queue", "Transparent"}}),
                                     StoredSubShader({StoredPass("C", {{"LightMode", "ForwardBase"}})}, {{"Queue", "Overlay"}})});
        Awake({shader});
        return shader;
    };
    // Sub-shader 0 serves path 0 at first, and the two ForwardBase ones after it are not used for
    // path 2.
    Shader* trimmed = make("Trimmed");
    ASSERT_EQ(Parsed(trimmed).m_RenderPathSubShaders[2], -1) << "path 0 by sub-shader 0 bars the worse one";
    // Set by hand, as if the device had refused the pass. Marking the shader only queues it;
    // nothing changes until the clean-up at the frame's end.
    Parsed(trimmed).GetSubShader(0).m_Passes[0]->m_State.m_Unsupported = true;
    MarkShaderForRecheck(trimmed);
    CleanupShadersAtFrameEnd();
    // The first sub-shader is removed and the others move down, so pass B's sub-shader is now
    // index 0. Path 0 has no server left, and path 2, no longer barred, goes to index 0.
    ASSERT_EQ(Parsed(trimmed).GetSubShaderCount(), 2u);
    EXPECT_EQ(Parsed(trimmed).m_RenderPathSubShaders[0], -1);
    EXPECT_EQ(Parsed(trimmed).m_RenderPathSubShaders[2], 0);
    EXPECT_EQ(Parsed(trimmed).m_ActiveSubShader, 0);
    EXPECT_EQ(Parsed(trimmed).m_Queue, 3000) << "the queue of the sub-shader now first";
    EXPECT_TRUE(trimmed->IsSupported());

    Shader* reset = make("Reset");
    // With every sub-shader failing there is nothing to trim down to, so the recheck ends in a
    // reset to the default form.
    for (size_t i = 0; i < 3; ++i)
        Parsed(reset).GetSubShader(i).m_Passes[0]->m_State.m_Unsupported = true;
    MarkShaderForRecheck(reset);
    // A shader destroyed before the frame's end is skipped.
    Shader* gone = make("Gone");
    MarkShaderForReset(gone);
    // Destroyed while still queued, so the clean-up must cope with an entry whose shader no longer
    // exists.
    DestroySingleObject(gone);
    m_Shaders.pop_back();
    CleanupShadersAtFrameEnd();
    EXPECT_EQ(reset->GetParsedShader(), GetDefaultParsedShader());
    EXPECT_EQ(reset->GetShadowCasterPass(), nullptr);
}

// The error shader's form becomes the process-wide default; neither its users
// nor the error shader itself free it.
TEST_F(ParsedShaderTest, TheDefaultParsedFormOutlivesTheErrorShader)
{
    // The default form is shared by the whole process, so this also checks that no earlier test
    // left one behind.
    ASSERT_EQ(GetDefaultParsedShader(), nullptr);
    Shader* error = Make("Hidden/Internal-Error", {StoredSubShader({StoredPass("ERROR")})});
    Awake({error});
    SetDefaultParsedShaderFrom(*error);
    Quenlar::ParsedShader* shared = GetDefaultParsedShader();
    ASSERT_EQ(shared, error->GetParsedShader());
    // Having the default form means "not supported", and that holds for the error shader too,
    // since the form is its own.
    EXPECT_FALSE(error->IsSupported());

    // Its one pass has no programs and there is no fallback, so it ends up with the shared form.
    Shader* user = Make("User", {StoredSubShader({StoredPass("P", {}, false)})});
    Awake({user});
    EXPECT_EQ(user->GetParsedShader(), shared);
    EXPECT_FALSE(user->IsSupported());
    DestroySingleObject(user);
    DestroySingleObject(error);
    // Both shaders were destroyed by hand; emptying the list keeps TearDown from destroying them
    // again.
    m_Shaders.clear();
    ASSERT_EQ(GetDefaultParsedShader(), shared);
    EXPECT_EQ(shared->GetSubShader(0).m_Passes[0]->m_Name, "ERROR") << "still whole";
    // Null because the error shader is already gone. The restart test below covers a release while
    // that shader still exists.
    ReleaseDefaultParsedShader(nullptr);
    EXPECT_EQ(GetDefaultParsedShader(), nullptr);
}

// Shaders made before and after the default form's release, as a shutdown and
// restart do: the maximum LOD never moves from the largest value.
TEST_F(ParsedShaderTest, TheMaximumLODHoldsThroughARestart)
{
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), INT32_MAX);
    Shader* error = Make("Hidden/Internal-Error", {StoredSubShader({StoredPass("ERROR")})});
    Awake({error});
    SetDefaultParsedShaderFrom(*error);
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), INT32_MAX);
    // Here the error shader is still alive and still has the form being released, so it is passed
    // along.
    ReleaseDefaultParsedShader(error);
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), INT32_MAX);
    // A LOD of 300 would be filtered out if the release had lowered the maximum, for example to 0.
    Shader* later = Make("Later", {StoredSubShader({StoredPass("P")}, {}, 300)});
    Awake({later});
    EXPECT_EQ(Shader::GetGlobalMaximumLOD(), INT32_MAX);
    ASSERT_NE(later->GetParsedShader(), nullptr);
    EXPECT_EQ(later->GetParsedShader()->GetSubShaderCount(), 1u) << "a LOD of 300 is below the maximum";
}
} // namespace

// Which pass each variant of a collection warms up: the first pass of its
// light mode in the first sub-shader with passes that has one; a grab pass
// found there ends the search unapplied.
namespace
{
// What one callback received. The pass pointer is compared for identity and never followed.
struct WarmUpCall
{
    Shader* shader;
    int32_t subShader;
    const Quenlar::Pass* pass;
};
// Global because the callback is a plain function pointer with no place for user data; each case
// clears it before it walks the collection.
std::vector<WarmUpCall> s_WarmUpCalls;
// Has the signature of VariantPassFunction and takes the place of WarmUpVariantPass, so the search
// can be checked without applying or drawing anything.
void RecordWarmUpPass(Shader& shader, int32_t subShader, Quenlar::Pass& pass, const ShaderVariantCollection::Variant&, DynamicVBO&,
                      const DynamicVBOChunkHandle&, ShaderPassContext&)
{
    s_WarmUpCalls.push_back({&shader, subShader, &pass});
}

SerializedPass StoredGrabPass()
{
    SerializedPass pass;
    pass.m_Type = kSerializedPassGrab;
    return pass;
}
} // namespace

TEST_F(ParsedShaderTest, WarmUpFindsEachVariantsPass)
{
    Shader* forward = Make("Forward", {StoredSubShader({StoredPass("VERTEX", {{"LightMode", "Vertex"}})}),
                                       StoredSubShader({StoredPass("SHADOW", {{"LightMode", "ShadowCaster"}}),
                                                        StoredPass("BASE", {{"LightMode", "ForwardBase"}})})});
    Shader* grabbing = Make("Grabbing", {StoredSubShader({StoredGrabPass(), StoredPass("AFTER")}), StoredSubShader({StoredPass("LATER")})});
    // Grab passes are kept only with non-power-of-two render textures.
    GetGraphicsCaps()->npotRenderTextureSupport = 1;
    Awake({forward, grabbing});
    ASSERT_EQ(Parsed(grabbing).GetSubShader(0).m_Passes[0]->m_Kind, Quenlar::kPassGrab);
    // The first sub-shader has no pass of light mode 4, and in the second a shadow caster comes
    // before the match, so both the sub-shader search and the pass search have to move on.
    const Quenlar::Pass* base = Parsed(forward).GetSubShader(1).m_Passes[1];
    ASSERT_EQ(base->m_State.m_LightMode, 4) << "ForwardBase";

    struct Case
    {
        const char* what;
        Shader* shader;
        int32_t lightMode;
        // A value of -1 means that no call is expected.
        int32_t subShader;
        const Quenlar::Pass* pass;
    };
    // Had the grab pass not ended the search, AFTER or LATER would have been recorded for light
    // mode 0. Mode 13 is above the highest of 12 and is skipped before any sub-shader is looked
    // at, while mode 7 is searched for and not found.
    const Case cases[] = {
        {"light mode 4 in the second sub-shader", forward, 4, 1, base},
        {"a grab pass ends the search", grabbing, 0, -1, nullptr},
        {"a light mode above 12", forward, 13, -1, nullptr},
        {"a light mode no pass has", forward, 7, -1, nullptr},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        ShaderVariantCollection collection;
        collection.m_Shaders[PPtr<Shader>(c.shader)].push_back({ShaderKeywordSet(), c.lightMode});
        // A reference to nothing is skipped.
        collection.m_Shaders[PPtr<Shader>(InstanceID(999999))].push_back({ShaderKeywordSet(), 0});
        s_WarmUpCalls.clear();
        // Left unfilled: ForEachVariantPass only hands it on, and the recorder does not read it.
        DynamicVBOChunkHandle chunk;
        collection.ForEachVariantPass(&RecordWarmUpPass, *m_Device->GetDynamicVBO(), chunk);
        if (c.subShader < 0)
        {
            EXPECT_TRUE(s_WarmUpCalls.empty());
            continue;
        }
        ASSERT_EQ(s_WarmUpCalls.size(), 1u);
        EXPECT_EQ(s_WarmUpCalls[0].shader, c.shader);
        EXPECT_EQ(s_WarmUpCalls[0].subShader, c.subShader);
        if (c.pass != nullptr)
            EXPECT_EQ(s_WarmUpCalls[0].pass, c.pass);
        else
            EXPECT_EQ(s_WarmUpCalls[0].pass, Parsed(c.shader).GetSubShader(static_cast<size_t>(c.subShader)).m_Passes[0]);
    }
}

// The null device draws nothing, yet the collection is warmed (once) and no
// frame is left open.
TEST_F(ParsedShaderTest, WarmUpOnTheNullDeviceDrawsNothingAndMarksTheCollection)
{
    Shader* shader = Make("S", {StoredSubShader({StoredPass("P")})});
    Awake({shader});
    ShaderVariantCollection collection;
    collection.m_Shaders[PPtr<Shader>(shader)].push_back({ShaderKeywordSet(), 0});
    DynamicVBOChunkHandle chunk;
    // A null result makes WarmUp leave out the walk over the passes, so the variant is never
    // applied.
    EXPECT_EQ(PrepareWarmUpTriangle(chunk), nullptr);
    m_Device->SetCommandLogEnabled(true);
    const int32_t drawsBefore = m_Device->GetFrameStats().drawCalls;
    collection.WarmUp();
    EXPECT_TRUE(collection.m_WarmedUp);
    // WarmUp had to begin a frame itself here, so it must also have ended it.
    EXPECT_FALSE(m_Device->IsInsideFrame());
    EXPECT_EQ(m_Device->GetFrameStats().drawCalls, drawsBefore);
    // An empty collection returns before the device is touched, but after the mark has been set.
    ShaderVariantCollection none;
    none.WarmUp();
    EXPECT_TRUE(none.m_WarmedUp) << "an empty collection is marked too";
}
