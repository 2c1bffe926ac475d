#pragma once

// What the grab-pass tests and benchmarks run on: the grab-pass scene on the
// OpenGL ES device over Mesa (surfaceless EGL, llvmpipe, level 2, 64 x 64),
// its passes in GLSL.

#include <string>
#include <vector>

#include "Runtime/Shaders/GrabPasses/Tests/GrabPassScene.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"

namespace grab_testing
{
// Draws 1 - the grab texture's texel under the fragment, opaque.
inline std::string InvertGLSL(const char* textureName)
{
    return std::string("#ifdef VERTEX\n"
                       "uniform highp mat4 glstate_matrix_mvp;\n"
                       "attribute highp vec4 in_POSITION0;\n"
                       "void main() { gl_Position = glstate_matrix_mvp * in_POSITION0; }\n"
                       "#endif\n"
                       "#ifdef FRAGMENT\n"
                       "uniform sampler2D ") +
           textureName +
           ";\n"
           "void main() { gl_FragData[0] = vec4(vec3(1.0) - texture2D(" +
           textureName + ", gl_FragCoord.xy / 64.0).rgb, 1.0); }\n#endif\n";
}

class GrabPassWorld : public GrabPassScene
{
public:
    ~GrabPassWorld() override { Stop(); }

    // False when the device did not start (the shell's error says why).
    // Timing runs go straight to Mesa, without the recording table.
    bool Start(bool recording = true)
    {
        if (!m_Gles.Start(kGLLevelES3, kSide, recording))
            return false;
        return StartScene(QuenlarTesting::MakeRedOrColorPass().Build());
    }
    std::vector<uint8_t> EndFrameReadingPixels() override { return m_Gles.EndFrameReadingPixels(); }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;

protected:
    void BeginBlackFrame() override { m_Gles.BeginBlackFrame(); }
    Quenlar::Pass* MakeInvertPass(const char* textureName) override
    {
        return QuenlarTesting::PassBuilder("Invert")
            .Variant(1, {}, InvertGLSL(textureName))
            .Variant(2, {}, "")
            .ZWrite(Quenlar::StateValue::Literal(0))
            .ZTest(Quenlar::StateValue::Literal(8))
            .Culling(Quenlar::StateValue::Literal(0))
            .Build();
    }
};
} // namespace grab_testing
