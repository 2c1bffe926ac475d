/*
 * Exercises the pass code on a null device that logs calls with their argument bytes, so the tests
 * can check which variant is chosen, which state objects are built and in what order the device
 * hears of them. Several tests build a pass, hand it to the fixture to be released, apply it with
 * a material and a context, and compare the log written since a mark. Some make the device act as
 * GLES with a stub for program creation, which gives linked programs or none. The fixture also
 * installs hooks that record marked shaders and supply the error pass.
 */
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Runtime/Shaders/Quenlar/QuenlarHooks.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarPassBuilder.h"
#include "tools/TestSupport/LogCapture.h"

namespace
{
using Quenlar::PassState;
using Quenlar::StateValue;
using Quenlar::VariantStatus;
using QuenlarTesting::Keywords;
using QuenlarTesting::PropertyID;

StateValue Lit(float value)
{
    return StateValue::Literal(value);
}

// Holds a pass, records marks, and stands in for the error shader.
class FakeFallbackHooks : public Quenlar::ShaderFallbackHooks
{
public:
    const Quenlar::Pass* GetErrorPass() override { return errorPass; }
    void MarkShaderForReset(Shader* shader) override { resets.push_back(shader); }
    void MarkShaderForRecheck(Shader* shader) override { rechecks.push_back(shader); }

    const Quenlar::Pass* errorPass = nullptr;
    std::vector<Shader*> resets;
    std::vector<Shader*> rechecks;
};

class QuenlarPassTest : public testing::Test
{
protected:
    // The hooks are installed as a bare pointer to a member, so TearDown must take them out before
    // the fixture is destroyed.
    void SetUp() override { Quenlar::SetShaderFallbackHooks(&m_Hooks); }
    void TearDown() override
    {
        Quenlar::SetShaderFallbackHooks(nullptr);
        for (Quenlar::Pass* pass : m_Passes)
            pass->Release();
    }
    // Takes over the pass: TearDown releases it, so the returned reference is good for the whole
    // test and must not be released by it.
    Quenlar::Pass& Keep(Quenlar::Pass* pass)
    {
        m_Passes.push_back(pass);
        return *pass;
    }
    NullGfxDevice& Device() { return *m_Environment.device; }
    // The calls logged since the mark.
    std::vector<GfxDeviceCall> CallsSince(size_t mark) const
    {
        // mark is the log's size taken before the calls of interest, so the copy starts at the
        // first new entry; a mark at the end gives an empty list.
        std::vector<GfxDeviceCall> calls;
        const auto& log = m_Environment.device->GetCommandLog();
        for (size_t i = mark; i < log.size(); ++i)
            calls.push_back(log[i].call);
        return calls;
    }
    // Searches from the newest entry back and gives null when the call was never logged. The
    // pointer refers into the device's log, it is not a copy.
    const GfxCommandLogRecord* LastOf(GfxDeviceCall call) const
    {
        const auto& log = m_Environment.device->GetCommandLog();
        for (size_t i = log.size(); i-- > 0;)
        {
            if (log[i].call == call)
                return &log[i];
        }
        return nullptr;
    }
    // Reads the 32-bit word at byte 4 * index of the argument bytes, so index 7 covers bytes 28 to
    // 31. The caller must know that the record is long enough. memcpy avoids an unaligned read.
    static uint32_t Word(const GfxCommandLogRecord& record, size_t index)
    {
        uint32_t word = 0;
        std::memcpy(&word, record.arguments.data() + 4 * index, 4);
        return word;
    }
    // Works only where the device's blend object starts with its descriptor, as the cast takes the
    // handle for a GfxBlendState. StencilOf relies on the same layout.
    static const GfxBlendState& BlendOf(const Quenlar::PassStateObjects& entry)
    {
        return *reinterpret_cast<const GfxBlendState*>(entry.blend);
    }
    static const GfxStencilState& StencilOf(const Quenlar::PassStateObjects& entry)
    {
        return *reinterpret_cast<const GfxStencilState*>(entry.stencil);
    }

    QuenlarTesting::QuenlarEnvironment m_Environment;
    FakeFallbackHooks m_Hooks;
    std::vector<Quenlar::Pass*> m_Passes;
    ShaderPropertySheet m_Material{MemLabel::Shader};
    ShaderPassContext m_Context;
};

// A linked all-stage program per text: the vertex variants; the empty
// fragment texts give a supported placeholder.
GpuProgram* MakeLinkedProgram(int32_t, const char* source, size_t, GpuProgramCreationOutput& output)
{
    output.CreateParameters();
    // Becomes the vertex channel mask that ApplyPass later returns, 1 for position only.
    output.CreateExtraValue() = 1;
    auto* program = new GpuProgram();
    // The variant's text decides the stage value: a non-empty one gives 6, the empty fragment text
    // gives 2.
    program->m_Stage = source[0] != '\0' ? 6 : 2;
    return program;
}

GpuProgram* RejectEveryProgram(int32_t, const char*, size_t, GpuProgramCreationOutput&)
{
    return nullptr;
}

TEST_F(QuenlarPassTest, AppliesTheChosenVariantOnTheNullDevice)
{
    Quenlar::Pass& pass = Keep(QuenlarTesting::MakeRedOrColorPass().Build());
    m_Material.SetVector(PropertyID("_Color"), {0.2f, 0.4f, 0.6f, 1.0f}, 0);
    const int64_t buildCreations = Device().GetCallCount(GfxDeviceCall::CreateGpuProgram);
    EXPECT_EQ(buildCreations, 2) << "the first variant of each stage at build time";
    Quenlar::Program* vertex = pass.m_State.m_Programs[1];
    ASSERT_NE(vertex, nullptr);
    ASSERT_EQ(vertex->GetSubProgramCount(), 2u);

    struct Case
    {
        std::initializer_list<const char*> keywords;
        size_t variant;
    };
    const Case cases[] = {{{"KORVA_TEST_RED"}, 1}, {{}, 0}};
    const int32_t setPassBefore = Device().GetFrameStats().setPassCalls;
    for (const Case& c : cases)
    {
        m_Context.keywords = Keywords(c.keywords);
        const int64_t creationsBefore = Device().GetCallCount(GfxDeviceCall::CreateGpuProgram);
        for (int32_t apply = 0; apply < 2; ++apply)
        {
            const size_t mark = Device().GetCommandLog().size();
            Quenlar::SubProgram* programs[kShaderStageCount];
            // The returned mask is the vertex sub-program's own pointer and not a copy, which the
            // pointer comparison below depends on.
            const uint32_t* mask = pass.ApplyPass(0, m_Material, m_Context, nullptr, nullptr, programs);
            EXPECT_EQ(programs[1], vertex->GetSubProgram(c.variant));
            EXPECT_EQ(mask, vertex->GetSubProgram(c.variant)->GetVertexChannelMaskPtr());
            EXPECT_EQ(programs[0], nullptr);
            std::vector<GfxDeviceCall> expected = {GfxDeviceCall::NotifyApplyPass, GfxDeviceCall::SetShadersThreadable,
                                                   GfxDeviceCall::SetBlendState,   GfxDeviceCall::SetDepthState,
                                                   GfxDeviceCall::SetRasterState,  GfxDeviceCall::SetStencilState};
            // A first choice adds two creations right after NotifyApplyPass, making eight calls;
            // the repeat logs just the six above.
            if (apply == 0)
                expected.insert(expected.begin() + 1, 2, GfxDeviceCall::CreateGpuProgram);
            EXPECT_EQ(CallsSince(mark), expected) << "apply " << apply;
            const GfxCommandLogRecord* shaders = LastOf(GfxDeviceCall::SetShadersThreadable);
            // 48 bytes are twelve words: six for the sub-programs by stage, then six for the
            // linked programs by stage. Stage 0 has no sub-program, hence the zero in word 0.
            ASSERT_EQ(shaders->arguments.size(), 48u);
            EXPECT_EQ(Word(*shaders, 0), 0u);
            EXPECT_EQ(Word(*shaders, 1), 0xFFFFFFFFu) << "a vertex sub-program";
            EXPECT_EQ(Word(*shaders, 2), 0xFFFFFFFFu) << "a fragment sub-program";
        }
        // The null device makes no program, so a choice retries creation once.
        EXPECT_EQ(Device().GetCallCount(GfxDeviceCall::CreateGpuProgram) - creationsBefore, 2) << "one per stage's variant";
    }
    EXPECT_EQ(Device().GetFrameStats().setPassCalls - setPassBefore, 4);
    const GfxCommandLogRecord* depth = LastOf(GfxDeviceCall::CreateDepthState);
    ASSERT_NE(depth, nullptr);
    EXPECT_EQ(depth->arguments[0], 0) << "depth write off";
    EXPECT_EQ(depth->arguments[1], 8) << "always";
    // A program the null device does not make is not a rejection, so no shader is marked.
    EXPECT_TRUE(m_Hooks.resets.empty());
    EXPECT_TRUE(m_Hooks.rechecks.empty());
}

TEST_F(QuenlarPassTest, GLESLikeDeviceGetsTheChosenLinkedProgram)
{
    // Must come before Build, which already creates the first variant of each stage.
    m_Environment.ActAsGLESDevice(&MakeLinkedProgram);
    Quenlar::Pass& pass = Keep(QuenlarTesting::MakeRedOrColorPass().Build());
    m_Material.SetVector(PropertyID("_Color"), {0.2f, 0.4f, 0.6f, 1.0f}, 0);
    Quenlar::Program* vertex = pass.m_State.m_Programs[1];
    // Each variant is applied twice in a row: variant 1 is created on its first apply, variant 0
    // comes from the build, and the repeats reuse both.
    for (size_t variant : {size_t(1), size_t(1), size_t(0), size_t(0)})
    {
        m_Context.keywords = variant == 1 ? Keywords({"KORVA_TEST_RED"}) : Keywords({});
        const uint32_t* mask = pass.ApplyPass(0, m_Material, m_Context, nullptr, nullptr, nullptr);
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(*mask, 1u) << "the channel mask the device reported";
        const GfxCommandLogRecord* shaders = LastOf(GfxDeviceCall::SetShadersThreadable);
        // Word 7 is the linked program of stage 1, past the six sub-program words; the check
        // against 0 below keeps two zeros from passing as a match.
        EXPECT_EQ(Word(*shaders, 6 + 1), Device().GetObjectNumber(vertex->GetSubProgram(variant)->GetGpuProgram()));
        EXPECT_NE(Word(*shaders, 6 + 1), 0u);
    }
    // The build made variant 0 of each stage; the applies made variant 1 of each.
    EXPECT_EQ(Device().GetCallCount(GfxDeviceCall::CreateGpuProgram), 4);
    EXPECT_FALSE(vertex->GetSubProgram(1)->HasCode()) << "the code is freed once the program exists";
}

TEST_F(QuenlarPassTest, LightModesAndFlags)
{
    struct Case
    {
        const char* lightMode;
        const char* requireOptions;
        const char* passFlags;
        int32_t expectedMode;
        uint32_t expectedFlags;
        const char* error;
    };
    // The light mode is matched without regard to case, as forwardbase shows, and an unknown one
    // logs an error and gives mode 0. Flags add up: soft vegetation is 1 and OnlyDirectional adds
    // 2, giving 3.
    const Case cases[] = {
        {"forwardbase", nullptr, nullptr, 4, 0, nullptr},
        {"Forward", nullptr, nullptr, 0, 0, "Invalid lightMode: Forward"},
        {"ShadowCaster", nullptr, nullptr, 8, 0, nullptr},
        {nullptr, "softvegetation", nullptr, 0, 1, nullptr},
        {nullptr, "SoftVegetationOnly", "OnlyDirectional", 0, 3, nullptr},
        {nullptr, nullptr, nullptr, 0, 0, nullptr},
    };
    for (const Case& c : cases)
    {
        LogCapture capture;
        Quenlar::Pass pass;
        // Stale values on purpose: the zeros expected below show that parsing overwrites the flags
        // and the mode even when no tag is set.
        pass.m_Flags = 0xF0;
        pass.m_State.m_LightMode = 9;
        if (c.lightMode != nullptr)
            pass.m_Tags[kShaderTagLightMode] = ShaderTagNameToID(c.lightMode);
        if (c.requireOptions != nullptr)
            pass.m_Tags[kShaderTagRequireOptions] = ShaderTagNameToID(c.requireOptions);
        if (c.passFlags != nullptr)
            pass.m_Tags[kShaderTagPassFlags] = ShaderTagNameToID(c.passFlags);
        pass.ParseLightModeAndFlags();
        const char* label = c.lightMode != nullptr ? c.lightMode : "(no light mode)";
        EXPECT_EQ(pass.m_State.m_LightMode, c.expectedMode) << label;
        EXPECT_EQ(pass.m_Flags, c.expectedFlags) << label;
        const std::vector<std::string> messages = LogCapture::Messages();
        if (c.error == nullptr)
            EXPECT_TRUE(messages.empty()) << label;
        else
            EXPECT_EQ(messages, std::vector<std::string>{c.error});
    }
}

TEST_F(QuenlarPassTest, BlendValuesAreClampedAndUnseparatedTargetsKeepDefaults)
{
    const int32_t factor = PropertyID("_SrcFactor");
    const int32_t negative = PropertyID("_DstFactor");
    // Above the highest factor, so 12.7 ends as 10, while -3.2 ends as 0.
    m_Material.SetFloat(factor, 0, 12.7f);
    m_Material.SetFloat(negative, 0, -3.2f);
    PassState state;
    state.m_Blend[0][PassState::kSrcBlend] = StateValue::Property(factor);
    state.m_Blend[0][PassState::kDestBlend] = StateValue::Property(negative);
    // 255 comes out as 15 and the blend operation 40 as 35; the alpha operation 2 is in range and
    // stays.
    state.m_Blend[0][PassState::kColorMask] = Lit(255);
    state.m_Blend[0][PassState::kBlendOp] = Lit(40);
    state.m_Blend[0][PassState::kBlendOpAlpha] = Lit(2);
    // Set but ignored at first: targets 1 to 7 count only once m_SeparateBlend is true.
    for (int32_t t = 1; t < 8; ++t)
        state.m_Blend[t][PassState::kSrcBlend] = Lit(5);
    state.m_AlphaToMask = Lit(1);
    Quenlar::PassStateObjects entry;
    state.BuildStateObjects(Device(), &m_Material, nullptr, entry);
    const GfxBlendState& blend = BlendOf(entry);
    EXPECT_EQ(blend.targets[0].srcColor, 10);
    EXPECT_EQ(blend.targets[0].dstColor, 0);
    EXPECT_EQ(blend.targets[0].writeMask, 15);
    EXPECT_EQ(blend.targets[0].colorOp, 35);
    EXPECT_EQ(blend.targets[0].alphaOp, 2);
    EXPECT_EQ(blend.flags, Quenlar::kBlendAlphaToMask);
    const GfxBlendTarget untouched = {15, 1, 0, 1, 0, 0, 0, 0};
    for (int32_t t = 1; t < 8; ++t)
        EXPECT_EQ(std::memcmp(&blend.targets[t], &untouched, sizeof(untouched)), 0) << "target " << t;
    EXPECT_EQ(std::memcmp(&entry.blendDesc, &blend, sizeof(blend)), 0);

    // The same entry is built again; target 3 now takes its factor 5 and the separate-targets flag
    // joins the alpha-to-mask one.
    state.m_SeparateBlend = true;
    state.BuildStateObjects(Device(), &m_Material, nullptr, entry);
    EXPECT_EQ(BlendOf(entry).targets[3].srcColor, 5);
    EXPECT_EQ(BlendOf(entry).flags, Quenlar::kBlendAlphaToMask | Quenlar::kBlendSeparateTargets);
}

TEST_F(QuenlarPassTest, StencilFacesFollowTheBlocksAndTheCullMode)
{
    struct Case
    {
        const char* label;
        float cull;
        bool bothDefault;
        uint8_t enable;
        uint8_t frontCompare;
        uint8_t backCompare;
    };
    // Both-faces block compare 3, front block compare 4, back block compare 5.
    const Case cases[] = {
        {"cull back", 2, false, 1, 3, 5},
        {"cull front", 1, false, 1, 4, 3},
        {"cull off", 0, false, 1, 3, 3},
        {"both-faces block default", 2, true, 1, 4, 5},
    };
    // A both-faces block that is set wins for the faces that are drawn, and the culled side takes
    // its own block: culling back gives 3 in front and 5 behind, culling front 4 and 3, and no
    // culling 3 for both. With that block left at its defaults each side uses its own, 4 and 5.
    for (const Case& c : cases)
    {
        PassState state;
        state.m_Culling = Lit(c.cull);
        if (!c.bothDefault)
            state.m_Stencil[PassState::kStencilBoth][PassState::kStencilCompare] = Lit(3);
        state.m_Stencil[PassState::kStencilFront][PassState::kStencilCompare] = Lit(4);
        state.m_Stencil[PassState::kStencilBack][PassState::kStencilCompare] = Lit(5);
        state.m_Stencil[PassState::kStencilBack][PassState::kStencilPass] = Lit(9);
        Quenlar::PassStateObjects entry;
        state.BuildStateObjects(Device(), nullptr, nullptr, entry);
        const GfxStencilState& stencil = StencilOf(entry);
        EXPECT_EQ(stencil.enable, c.enable) << c.label;
        EXPECT_EQ(stencil.frontCompare, c.frontCompare) << c.label;
        EXPECT_EQ(stencil.backCompare, c.backCompare) << c.label;
    }
    PassState plain;
    plain.m_StencilReadMask = Lit(511);
    Quenlar::PassStateObjects entry;
    plain.BuildStateObjects(Device(), nullptr, nullptr, entry);
    const GfxStencilState expected = {0, 255, 255, 0, 8, 0, 0, 0, 8, 0, 0, 0};
    EXPECT_EQ(std::memcmp(&StencilOf(entry), &expected, sizeof(expected)), 0) << "every block default: disabled; 511 keeps its low byte";
    PassState back;
    // With one non-default value in the back block and the both-faces block untouched, the back
    // face reads its own block, and 9 is cut to 7.
    back.m_Stencil[PassState::kStencilBack][PassState::kStencilPass] = Lit(9);
    back.BuildStateObjects(Device(), nullptr, nullptr, entry);
    EXPECT_EQ(StencilOf(entry).backPass, 7) << "operations clamp to 7";
}

TEST_F(QuenlarPassTest, StencilReferenceIsReadAtEveryApplyAndStateKeysPickEntries)
{
    const int32_t ref = PropertyID("_StencilRef");
    Quenlar::Pass& pass = Keep(QuenlarTesting::MakeRedOrColorPass().StencilRef(StateValue::Property(ref)).Build());
    // The build has made entry 0; this adds entry 1 under key 77.
    Quenlar::PassStateObjects& keyed = pass.m_State.AddStateObjects(Device(), 77, nullptr, nullptr);
    (void)keyed;
    pass.m_State.m_StateObjects[1].blend = Device().CreateBlendState(Quenlar::MakeDefaultBlendStateDesc());
    struct Case
    {
        float reference;
        uint32_t key;
        size_t entry;
    };
    // A key without an entry, such as 12345, falls back to entry 0. The reference differs in each
    // case, so a value kept from an earlier apply would show.
    const Case cases[] = {{3, 0, 0}, {5, 77, 1}, {6, 12345, 0}};
    for (const Case& c : cases)
    {
        m_Material.SetFloat(ref, 0, c.reference);
        pass.ApplyPass(c.key, m_Material, m_Context, nullptr, nullptr, nullptr);
        const GfxCommandLogRecord* stencil = LastOf(GfxDeviceCall::SetStencilState);
        EXPECT_EQ(static_cast<int32_t>(Word(*stencil, 1)), static_cast<int32_t>(c.reference));
        EXPECT_EQ(Word(*LastOf(GfxDeviceCall::SetRasterState), 0), Device().GetObjectNumber(pass.m_State.m_StateObjects[c.entry].raster));
    }
    // Without the stencil flag only the reference reaches the device.
    m_Context.stencil = 0;
    // The count must stay put while the reference still moves from 6 to 9: it is read from the
    // material at each apply, whatever the context says about stencil.
    const int64_t stencilSets = Device().GetCallCount(GfxDeviceCall::SetStencilState);
    m_Material.SetFloat(ref, 0, 9);
    pass.ApplyPass(0, m_Material, m_Context, nullptr, nullptr, nullptr);
    EXPECT_EQ(Device().GetCallCount(GfxDeviceCall::SetStencilState), stencilSets);
    EXPECT_EQ(Device().GetStencilRefBits(), 9);
}

TEST_F(QuenlarPassTest, StateProperties)
{
    ShaderPropertySheet declared(MemLabel::Shader);
    declared.SetFloat(PropertyID("_ZTest"), 0, 4);
    // Absent from the default sheet, which makes it undeclared and sets m_UndeclaredProperties.
    const int32_t undeclared = PropertyID("_GlobalCull");
    // _ZTest is used twice, by the depth test and by a stencil value, so three property values
    // give two ids.
    Quenlar::Pass& pass = Keep(QuenlarTesting::MakeRedOrColorPass()
                                   .ZTest(StateValue::Property(PropertyID("_ZTest")))
                                   .Culling(StateValue::Property(undeclared))
                                   .Stencil(0, 1, StateValue::Property(PropertyID("_ZTest")))
                                   .DefaultSheet(&declared)
                                   .Build());
    const std::vector<int32_t> ids(pass.m_State.m_StatePropertyIDs.begin(), pass.m_State.m_StatePropertyIDs.end());
    EXPECT_EQ(ids, (std::vector<int32_t>{PropertyID("_ZTest"), undeclared})) << "in order first met, each once";
    EXPECT_TRUE(pass.m_State.m_UndeclaredProperties);
    // Undeclared values are resolved at every apply, from the context's sheet too.
    m_Context.properties.SetFloat(undeclared, 0, 1);
    // One raster state per apply, two in all: with undeclared properties the state objects are
    // built anew instead of reused from the build.
    const int64_t rasterCreations = Device().GetCallCount(GfxDeviceCall::CreateRasterState);
    pass.ApplyPass(0, m_Material, m_Context, nullptr, nullptr, nullptr);
    pass.ApplyPass(0, m_Material, m_Context, nullptr, nullptr, nullptr);
    EXPECT_EQ(Device().GetCallCount(GfxDeviceCall::CreateRasterState) - rasterCreations, 2);
    const GfxCommandLogRecord* raster = LastOf(GfxDeviceCall::CreateRasterState);
    EXPECT_EQ(Word(*raster, 0), 1u) << "cull front from the global sheet";

    PassState state;
    // A literal has no property to collect, and an id with the vector tag does not name a single
    // float; both are refused and leave the list empty.
    EXPECT_FALSE(state.CollectStateProperty(declared, Lit(3)));
    EXPECT_FALSE(state.CollectStateProperty(declared, StateValue::Property(static_cast<int32_t>(FastPropertyName::kVectorTag | 3))));
    EXPECT_TRUE(state.m_StatePropertyIDs.empty());
}

TEST_F(QuenlarPassTest, BlendSupport)
{
    struct Case
    {
        const char* label;
        uint8_t colorOp;
        uint8_t alphaOp;
        bool advanced;
        bool logic;
        bool expected;
    };
    // An advanced operation, 21 here, needs the same operation for colour and alpha. A logic
    // operation, 6, needs its capability when colour uses it; on alpha alone it passes without.
    const Case cases[] = {
        {"advanced colour, plain alpha", 21, 0, true, true, false},
        {"advanced both", 21, 21, true, true, true},
        {"advanced alpha only", 0, 21, true, true, false},
        {"logic colour without logic ops", 6, 6, true, false, false},
        {"logic alpha alone", 0, 6, true, false, true},
        {"subtract without support", 1, 1, true, true, false},
    };
    // The live capabilities, not a copy: IsBlendSupported reads what each case writes here.
    GraphicsCaps& caps = *GetGraphicsCaps();
    caps.hasSeparateAlphaBlend = true;
    caps.hasBlendMinMax = true;
    for (const Case& c : cases)
    {
        caps.hasBlendAdvanced = c.advanced;
        caps.hasBlendLogicOps = c.logic;
        // Taken from the label, so rewording that label would change the case.
        caps.hasBlendSubtract = std::string(c.label) != "subtract without support";
        PassState state;
        state.m_Blend[0][PassState::kBlendOp] = Lit(c.colorOp);
        state.m_Blend[0][PassState::kBlendOpAlpha] = Lit(c.alphaOp);
        state.AddStateObjects(Device(), 0, nullptr, nullptr);
        EXPECT_EQ(state.IsBlendSupported(), c.expected) << c.label;
    }
    PassState separate;
    separate.m_SeparateBlend = true;
    separate.AddStateObjects(Device(), 0, nullptr, nullptr);
    // Changed after the state object was made, and the answer follows, so support is worked out
    // from the capabilities at each call and not stored with the state.
    caps.hasIndependentMRTBlend = false;
    EXPECT_FALSE(separate.IsBlendSupported());
    caps.hasIndependentMRTBlend = true;
    EXPECT_TRUE(separate.IsBlendSupported());
    caps.hasSeparateAlphaBlend = false;
    PassState differentAlpha;
    differentAlpha.m_Blend[0][PassState::kSrcBlendAlpha] = Lit(5);
    differentAlpha.AddStateObjects(Device(), 0, nullptr, nullptr);
    EXPECT_FALSE(differentAlpha.IsBlendSupported());
}

TEST_F(QuenlarPassTest, PassSupportAndGrabPasses)
{
    LogCapture capture;
    Quenlar::Pass& grab = Keep(QuenlarTesting::PassBuilder("Grab").Kind(Quenlar::kPassGrab).Build());
    // This grab pass has no programs, so its support rests on non-power-of-two render textures: 0
    // refuses it, 1 accepts it, and neither logs a warning.
    GetGraphicsCaps()->npotRenderTextureSupport = 0;
    EXPECT_FALSE(grab.IsSupported("Shader"));
    GetGraphicsCaps()->npotRenderTextureSupport = 1;
    EXPECT_TRUE(grab.IsSupported("Shader"));
    EXPECT_TRUE(LogCapture::AllText().empty());

    const size_t mark = Device().GetCommandLog().size();
    Quenlar::SubProgram* programs[kShaderStageCount];
    // Filled with a non-null pointer that is never followed here, so the nulls checked below can
    // only come from ApplyPass.
    for (auto*& program : programs)
        program = reinterpret_cast<Quenlar::SubProgram*>(&grab);
    EXPECT_EQ(grab.ApplyPass(0, m_Material, m_Context, nullptr, nullptr, programs), nullptr);
    EXPECT_EQ(CallsSince(mark), std::vector<GfxDeviceCall>{GfxDeviceCall::NotifyApplyPass});
    for (auto* program : programs)
        EXPECT_EQ(program, nullptr);

    Quenlar::Pass& noVertex = Keep(QuenlarTesting::PassBuilder("Lonely").Variant(2, {}, "").Build());
    EXPECT_FALSE(noVertex.IsSupported("Custom/Thing"));
    Quenlar::Pass& noFragment = Keep(QuenlarTesting::PassBuilder("Half").Variant(1, {}, "v").Build());
    EXPECT_FALSE(noFragment.IsSupported("Custom/Thing"));
    EXPECT_EQ(LogCapture::AllText(), "WARNING: Shader Unsupported: 'Custom/Thing' - Pass 'Lonely' has no vertex shader\n"
                                     "WARNING: Shader Unsupported: 'Custom/Thing' - Pass 'Half' has no fragment shader\n");
    EXPECT_TRUE(Keep(QuenlarTesting::MakeRedOrColorPass().Build()).IsSupported("Custom/Thing"));
}

TEST_F(QuenlarPassTest, StateValuesHash)
{
    dynamic_array<int32_t> ids(MemLabel::TempAlloc);
    EXPECT_EQ(ComputeStateValuesHash(ids, &m_Material, nullptr), 0u);
    const int32_t a = PropertyID("_A");
    const int32_t b = PropertyID("_B");
    m_Material.SetFloat(a, 0, 1);
    // _B is set in the context alone, so its value is found only if the second sheet is searched
    // too.
    m_Context.properties.SetFloat(b, 0, 2);
    ids.push_back(a);
    ids.push_back(b);
    const uint32_t forward = ComputeStateValuesHash(ids, &m_Material, &m_Context.properties);
    std::swap(ids[0], ids[1]);
    const uint32_t backward = ComputeStateValuesHash(ids, &m_Material, &m_Context.properties);
    EXPECT_NE(forward, backward);
    EXPECT_NE(forward, 0u);
    // More than the stack holds hashes the same way.
    dynamic_array<int32_t> many(MemLabel::TempAlloc);
    for (int32_t i = 0; i < 600; ++i)
        many.push_back(a);
    dynamic_array<int32_t> fewer(MemLabel::TempAlloc);
    // Differs from many in the last of 600 entries alone, so a hash that stopped after a
    // stack-sized part would come out equal.
    for (int32_t i = 0; i < 600; ++i)
        fewer.push_back(i < 599 ? a : b);
    EXPECT_NE(ComputeStateValuesHash(many, &m_Material, nullptr), ComputeStateValuesHash(fewer, &m_Material, &m_Context.properties));

    Quenlar::Pass& pass = Keep(QuenlarTesting::MakeRedOrColorPass().Build());
    const uint32_t first = pass.ComputeProgramValuesHash(Keywords({}), m_Material, m_Context);
    EXPECT_EQ(pass.ComputeProgramValuesHash(Keywords({}), m_Material, m_Context), first);
    EXPECT_NE(pass.ComputeProgramValuesHash(Keywords({"KORVA_TEST_RED"}), m_Material, m_Context), first);
}

TEST_F(QuenlarPassTest, RejectedVariantsFallBackToTheErrorPass)
{
    // The error pass is built on the null device, where every program is fine.
    Quenlar::Pass& errorPass = Keep(QuenlarTesting::PassBuilder("Error").Variant(1, {}, "e").Variant(2, {}, "").Build());
    m_Hooks.errorPass = &errorPass;
    m_Environment.ActAsGLESDevice(&RejectEveryProgram);
    QuenlarTesting::PassBuilder builder("Doomed");
    // Twelve keyword variants and the plain one make 13, more than the ten attempts an apply
    // makes.
    static const char* const kNames[12] = {"K0", "K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8", "K9", "K10", "K11"};
    builder.Variant(1, {}, "v");
    for (const char* name : kNames)
        builder.Variant(1, {name}, "v");

    // The builder is reused, so each round starts from a fresh pass with all 13 variants, and
    // removals in the first round do not reach the second.
    for (bool jobified : {false, true})
    {
        LogCapture capture;
        m_Hooks.rechecks.clear();
        Quenlar::Pass* built = builder.Build();
        Quenlar::Pass& pass = Keep(built);
        // A creation that gives no program leaves the variant for a later try.
        Quenlar::Program* vertex = pass.m_State.m_Programs[1];
        ASSERT_NE(vertex, nullptr);
        ASSERT_EQ(vertex->GetSubProgramCount(), 13u);
        m_Context.jobified = jobified ? 1 : 0;
        // All twelve keywords are on, so within ten attempts there is always another keyword
        // variant to try after a rejection.
        m_Context.keywords = Keywords({"K0", "K1", "K2", "K3", "K4", "K5", "K6", "K7", "K8", "K9", "K10", "K11"});
        const int64_t before = Device().GetCallCount(GfxDeviceCall::CreateGpuProgram);
        Quenlar::SubProgram* programs[kShaderStageCount];
        // The pass's address stands in as the shader so that the mark can be recognised; there is
        // no Shader behind it to read.
        pass.ApplyPass(0, m_Material, m_Context, reinterpret_cast<Shader*>(&pass), nullptr, programs);
        EXPECT_EQ(Device().GetCallCount(GfxDeviceCall::CreateGpuProgram) - before, 10 + 2)
            << "ten attempts, then the error pass's two stages";
        EXPECT_EQ(programs[1], errorPass.m_State.m_Programs[1]->GetSubProgram(0));
        EXPECT_EQ(programs[2], errorPass.m_State.m_Programs[2]->GetSubProgram(0));
        EXPECT_EQ(m_Hooks.rechecks, std::vector<Shader*>{reinterpret_cast<Shader*>(&pass)});
        EXPECT_TRUE(m_Hooks.resets.empty());
        const int warnings = LogCapture::Count(
            "ShaderProgram is unsupported, but because jobified rendering is enabled the ShaderProgram can not be removed.");
        // With jobified rendering the program keeps all 13 variants and logs one warning;
        // otherwise 13 - 10 = 3 are left.
        if (jobified)
        {
            EXPECT_EQ(warnings, 1);
            EXPECT_EQ(vertex->GetSubProgramCount(), 13u) << "nothing removed";
        }
        else
        {
            EXPECT_EQ(warnings, 0);
            EXPECT_EQ(vertex->GetSubProgramCount(), 3u) << "the ten tried variants are gone";
        }
    }
}

TEST_F(QuenlarPassTest, WithoutAnErrorPassTheStagesStayNullAndTheShaderIsQueued)
{
    m_Environment.ActAsGLESDevice(&RejectEveryProgram);
    // There are two vertex variants and no fragment program, fewer than the ten-attempt limit, so
    // the apply runs out of candidates.
    Quenlar::Pass& pass = Keep(QuenlarTesting::PassBuilder("Doomed").Variant(1, {}, "v").Variant(1, {"SPOT"}, "v").Build());
    m_Context.keywords = Keywords({"SPOT"});
    Quenlar::SubProgram* programs[kShaderStageCount];
    EXPECT_EQ(pass.ApplyPass(0, m_Material, m_Context, nullptr, nullptr, programs), nullptr);
    for (auto* program : programs)
        EXPECT_EQ(program, nullptr);
    // Either list will do, but there must be exactly one mark; the shader passed in is null, so
    // entries are counted and not compared.
    EXPECT_EQ(m_Hooks.rechecks.size() + m_Hooks.resets.size(), 1u);
}
} // namespace
