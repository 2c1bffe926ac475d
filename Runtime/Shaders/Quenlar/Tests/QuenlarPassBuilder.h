#pragma once

#include <cstring>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BuiltinShaderParams/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Core/ShaderPropertySheet.h"
#include "Runtime/Shaders/Quenlar/QuenlarPass.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/QuenlarValues.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"

namespace QuenlarTesting
{
inline int32_t PropertyID(const char* name)
{
    FastPropertyName property;
    property.Init(name);
    return property.index;
}

inline ShaderKeywordSet Keywords(std::initializer_list<const char*> names)
{
    ShaderKeywordSet set;
    for (const char* name : names)
        set.Enable(ShaderKeywordMap::Create(name));
    return set;
}

// A null device whose built-in textures tests may bind.
class QuenlarTestDevice : public NullGfxDevice
{
public:
    void SetBuiltinTexture(int32_t index, TextureID texture, int32_t dimension)
    {
        m_BuiltinTextures[index].textureID = texture;
        m_BuiltinTextures[index].dimension = dimension;
    }
};

inline GfxDevice* CreateQuenlarTestDevice(int32_t)
{
    return KORVA_NEW(QuenlarTestDevice, MemLabel::GfxDevice);
}

// Everything pass application runs on: property names, caps, the Quenlar
// tables, the default pass context, the value lookups and a logging null
// device. Made and freed per test.
class QuenlarEnvironment
{
public:
    QuenlarEnvironment()
    {
        FastPropertyName::InitializeRegistry();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeQuenlar();
        SetGfxDeviceFactoryOverride(&CreateQuenlarTestDevice);
        device = static_cast<QuenlarTestDevice*>(InitializeGfxDevice(0));
        SetGfxDeviceFactoryOverride(nullptr);
        device->SetCommandLogEnabled(true);
        CreateDefaultPassContext();
        SetShaderValueLookups(&Quenlar::GetValueLookups());
    }
    ~QuenlarEnvironment()
    {
        SetShaderValueLookups(nullptr);
        SetGpuProgramMakers({});
        DestroyDefaultPassContext();
        DestroyGfxDevice();
        CleanupQuenlar();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        FastPropertyName::CleanupRegistry();
    }
    QuenlarEnvironment(const QuenlarEnvironment&) = delete;
    QuenlarEnvironment& operator=(const QuenlarEnvironment&) = delete;

    // The device stands in for the OpenGL ES 3 device: GLSL types 4 go
    // through the maker; the null device's every-program-is-fine rule is off.
    void ActAsGLESDevice(GpuProgramMakers::Maker maker)
    {
        GetGraphicsCaps()->gles.supportedProgramTypes[0] = 4;
        GetGraphicsCaps()->gles.supportedProgramTypeCount = 1;
        SetGpuProgramMakers({maker, nullptr});
        device->SetRenderer(kGfxRendererOpenGLES3);
    }

    QuenlarTestDevice* device = nullptr;
};

// Builds a pass in memory the way shader building does: per stage a program
// of keyword variants (the first one's GPU program made at once), state
// values, tags; then the key-0 state objects from the default context.
class PassBuilder
{
public:
    explicit PassBuilder(const char* name = "TestPass") : m_Name(name) {}

    PassBuilder& Variant(int32_t stage, std::initializer_list<const char*> keywords, std::string code, int32_t programType = 4)
    {
        m_Variants.push_back({stage, Keywords(keywords), std::move(code), programType});
        return *this;
    }
    PassBuilder& Kind(int32_t kind)
    {
        m_Kind = kind;
        return *this;
    }
    PassBuilder& Tag(int32_t tag, int32_t value)
    {
        m_Tags.push_back({tag, value});
        return *this;
    }
    // Any state value, set through its member.
    template <class Setter> PassBuilder& State(Setter setter)
    {
        m_Setters.push_back(setter);
        return *this;
    }
    PassBuilder& ZWrite(Quenlar::StateValue v)
    {
        return State([v](Quenlar::PassState& s) { s.m_ZWrite = v; });
    }
    PassBuilder& ZTest(Quenlar::StateValue v)
    {
        return State([v](Quenlar::PassState& s) { s.m_ZTest = v; });
    }
    PassBuilder& Culling(Quenlar::StateValue v)
    {
        return State([v](Quenlar::PassState& s) { s.m_Culling = v; });
    }
    PassBuilder& Blend(int32_t target, int32_t which, Quenlar::StateValue v)
    {
        return State([=](Quenlar::PassState& s) { s.m_Blend[target][which] = v; });
    }
    PassBuilder& Stencil(int32_t block, int32_t which, Quenlar::StateValue v)
    {
        return State([=](Quenlar::PassState& s) { s.m_Stencil[block][which] = v; });
    }
    PassBuilder& StencilRef(Quenlar::StateValue v)
    {
        return State([v](Quenlar::PassState& s) { s.m_StencilRef = v; });
    }
    PassBuilder& SeparateBlend(bool separate)
    {
        return State([separate](Quenlar::PassState& s) { s.m_SeparateBlend = separate; });
    }
    // The shader's declared properties; values naming others are undeclared.
    PassBuilder& DefaultSheet(const ShaderPropertySheet* sheet)
    {
        m_DefaultSheet = sheet;
        return *this;
    }

    // Released with Quenlar::Pass::Release.
    Quenlar::Pass* Build() const
    {
        auto* pass = KORVA_NEW(Quenlar::Pass, MemLabel::Shader);
        pass->m_Name = m_Name.c_str();
        pass->m_Kind = m_Kind;
        for (const auto& tag : m_Tags)
            pass->m_Tags[tag.first] = tag.second;
        Quenlar::PassState& state = pass->m_State;
        // As a stored state without blend settings gives: source one,
        // destination zero, every colour channel written (a new state's
        // zeros would mask all writes).
        for (auto& target : state.m_Blend)
        {
            const float storedDefaults[Quenlar::PassState::kBlendValueCount] = {1, 0, 1, 0, 0, 0, 15};
            for (int32_t i = 0; i < Quenlar::PassState::kBlendValueCount; ++i)
                target[i] = Quenlar::StateValue::Literal(storedDefaults[i]);
        }
        for (const auto& setter : m_Setters)
            setter(state);
        for (int32_t stage = 0; stage < kShaderStageCount; ++stage)
        {
            size_t count = 0;
            for (const VariantSpec& variant : m_Variants)
                count += variant.stage == stage ? 1 : 0;
            if (count == 0)
                continue;
            auto* program = new Quenlar::Program(count, stage);
            bool first = true;
            for (const VariantSpec& variant : m_Variants)
            {
                if (variant.stage != stage)
                    continue;
                auto* sub = new Quenlar::SubProgram(m_Name.c_str(), variant.programType, variant.code.data(), variant.code.size(),
                                                    &pass->m_UsedPropertyIDs, variant.keywords);
                if (first)
                    sub->EnsureGpuProgram();
                first = false;
                program->AddSubProgram(sub);
            }
            state.AttachProgram(stage, program);
            program->Release();
        }
        state.RemoveUnsupportedSubPrograms();

        ShaderPropertySheet& defaults = GetDefaultPassContext().properties;
        const ShaderPropertySheet& declared = m_DefaultSheet != nullptr ? *m_DefaultSheet : defaults;
        bool undeclared = false;
        const int32_t targets = state.m_SeparateBlend ? 8 : 1;
        for (int32_t t = 0; t < targets; ++t)
        {
            for (const Quenlar::StateValue& value : state.m_Blend[t])
                undeclared = state.CollectStateProperty(declared, value) || undeclared;
        }
        const Quenlar::StateValue* singles[] = {&state.m_AlphaToMask,     &state.m_ZWrite,          &state.m_ZTest,
                                                &state.m_Culling,         &state.m_OffsetUnits,     &state.m_OffsetFactor,
                                                &state.m_StencilReadMask, &state.m_StencilWriteMask};
        for (const Quenlar::StateValue* value : singles)
            undeclared = state.CollectStateProperty(declared, *value) || undeclared;
        for (const auto& block : state.m_Stencil)
        {
            for (const Quenlar::StateValue& value : block)
                undeclared = state.CollectStateProperty(declared, value) || undeclared;
        }
        state.m_UndeclaredProperties = undeclared;
        state.AddStateObjects(GetGfxDevice(), 0, &defaults, &defaults);
        pass->ParseLightModeAndFlags();
        return pass;
    }

private:
    struct VariantSpec
    {
        int32_t stage;
        ShaderKeywordSet keywords;
        std::string code;
        int32_t programType;
    };
    std::string m_Name;
    int32_t m_Kind = Quenlar::kPassNormal;
    std::vector<VariantSpec> m_Variants;
    std::vector<std::pair<int32_t, int32_t>> m_Tags;
    std::vector<std::function<void(Quenlar::PassState&)>> m_Setters;
    const ShaderPropertySheet* m_DefaultSheet = nullptr;
};

// The end-to-end pass: a vertex slot of {} writing _Color and
// {KORVA_TEST_RED} writing red, each one combined GLSL text, an empty
// fragment slot of the same sets, depth write off, depth test always, no
// culling. The vertex stages read the built-in matrix, so a draw shows it
// was sent.
inline const char* ColorVariantGLSL()
{
    return "#ifdef VERTEX\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "attribute highp vec4 in_POSITION0;\n"
           "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "uniform mediump vec4 _Color;\n"
           "void main() { gl_FragData[0] = _Color; }\n"
           "#endif\n";
}
inline const char* RedVariantGLSL()
{
    return "#ifdef VERTEX\n"
           "uniform highp mat4 glstate_matrix_mvp;\n"
           "attribute highp vec4 in_POSITION0;\n"
           "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
           "#endif\n"
           "#ifdef FRAGMENT\n"
           "void main() { gl_FragData[0] = vec4(1.0, 0.0, 0.0, 1.0); }\n"
           "#endif\n";
}
// programType: 4 for OpenGL ES 3 texts, 5 for OpenGL ES 2 ones.
inline PassBuilder MakeRedOrColorPass(int32_t programType = 4)
{
    PassBuilder builder("RedOrColor");
    builder.Variant(1, {}, ColorVariantGLSL(), programType)
        .Variant(1, {"KORVA_TEST_RED"}, RedVariantGLSL(), programType)
        .Variant(2, {}, "", programType)
        .Variant(2, {"KORVA_TEST_RED"}, "", programType)
        .ZWrite(Quenlar::StateValue::Literal(0))
        .ZTest(Quenlar::StateValue::Literal(8))
        .Culling(Quenlar::StateValue::Literal(0));
    return builder;
}
} // namespace QuenlarTesting
