#pragma once

// The grab-pass scene on the Metal device over the stand-in GPU (direct,
// 64 x 64), its passes in the MSL texts of Tests/Fixtures, which run
// compiled as C++ (korva_add_msl_sources): the records are made from the
// same bytes, so each program finds its compiled body.

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Foundation/AutoreleasePool.h"
#include "Runtime/Shaders/GrabPasses/Tests/GrabPassScene.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarMetalEnvironment.h"
#include "tools/ShaderBake/MetalProgramRecord.h"

// The fixtures' MSL texts compiled as C++.
void KorvaRegisterMsl_grab_metal();

namespace grab_testing
{
class GrabPassMetalWorld : public GrabPassScene
{
public:
    ~GrabPassMetalWorld() override { Stop(); }

    // False with the reason when the device did not start or a text could
    // not be read.
    bool Start(std::string& error)
    {
        KorvaRegisterMsl_grab_metal();
        if (!m_Metal.Start(kSide))
        {
            error = "the Metal device did not start";
            return false;
        }
        Quenlar::Pass* color = MakeMetalPass("RedOrColor", "grabcolor.metal", error);
        return color != nullptr && StartScene(color);
    }
    std::vector<uint8_t> EndFrameReadingPixels() override
    {
        std::vector<uint8_t> pixels = m_Metal.EndFrameReadingPixels();
        m_Pool.reset();
        return pixels;
    }

    QuenlarTesting::QuenlarMetalEnvironment m_Metal;

protected:
    // What a frame autoreleases goes with it.
    void BeginBlackFrame() override
    {
        m_Pool.emplace();
        m_Metal.BeginBlackFrame();
    }
    Quenlar::Pass* MakeInvertPass(const char* textureName) override
    {
        std::string error;
        const bool named = std::string(textureName) == "_Behind";
        EXPECT_TRUE(named || std::string(textureName) == "_GrabTexture") << "no MSL text samples " << textureName;
        Quenlar::Pass* pass = MakeMetalPass("Invert", named ? "grabinvert-behind.metal" : "grabinvert-default.metal", error);
        EXPECT_NE(pass, nullptr) << error;
        return pass;
    }

private:
    // A pass of the text's vertex and fragment entry points (types 23 and
    // 24) with the inverting and colour passes' states, given the
    // parameters and vertex inputs of the entries' records as a baked
    // shader's loading gives them.
    static Quenlar::Pass* MakeMetalPass(const char* name, const char* file, std::string& error)
    {
        std::ifstream in(std::string(KORVA_GRAB_MSL_DIR) + "/" + file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string source = text.str();
        MetalProgramRecord records[2];
        const char* entries[2] = {"vertexMain", "fragmentMain"};
        for (int32_t i = 0; i < 2; ++i)
        {
            if (source.empty() || !BuildMetalProgramRecord(source, entries[i], records[i], error))
            {
                error = std::string(file) + ": " + (source.empty() ? "cannot be read" : error);
                return nullptr;
            }
        }
        const auto code = [](const MetalProgramRecord& record) { return std::string(record.blob.begin(), record.blob.end()); };
        Quenlar::Pass* pass = QuenlarTesting::PassBuilder(name)
                                  .Variant(1, {}, code(records[0]), 23)
                                  .Variant(2, {}, code(records[1]), 24)
                                  .ZWrite(Quenlar::StateValue::Literal(0))
                                  .ZTest(Quenlar::StateValue::Literal(8))
                                  .Culling(Quenlar::StateValue::Literal(0))
                                  .Build();
        for (int32_t i = 0; i < 2; ++i)
        {
            Quenlar::Program* program = pass->m_State.m_Programs[i + 1];
            Quenlar::SubProgram* sub = program != nullptr ? program->GetSubProgram(0) : nullptr;
            GpuProgram* gpu = sub != nullptr ? sub->GetGpuProgram() : nullptr;
            if (gpu == nullptr)
            {
                error = std::string(file) + ": " + entries[i] + " made no program";
                pass->Release();
                return nullptr;
            }
            sub->GetParameters() = records[i].parameters;
            sub->GetParameters().ComputeValuesBufferSize();
            for (int32_t channel = 0; channel < 8; ++channel)
                gpu->m_VertexInputs[channel] = records[i].vertexInputs[channel];
            // The position alone.
            *sub->GetVertexChannelMaskPtr() = 1;
        }
        return pass;
    }

    std::optional<AutoreleasePool> m_Pool;
};
} // namespace grab_testing
