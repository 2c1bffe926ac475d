#pragma once

// What the camera's benchmark programs share: the engine classes started once
// per process (the runs make and destroy only their devices and scenes), and
// one stage of a shader text for the raw GL peers.
#include <fstream>
#include <sstream>
#include <string>

#include <benchmark/benchmark.h>

#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/Geometry/DynamicVBO.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Threads/Thread.h"

inline void StartEngineClasses()
{
    static const bool s_Started = []
    {
        CreateFileSystem();
        InitializeEngineClasses();
        RegisterGameManagerTransferFunctions();
        return true;
    }();
    (void)s_Started;
}

// The VERTEX or FRAGMENT half of a text of ours: the define after its
// version line.
inline std::string ShaderTextStage(const char* path, const char* stage)
{
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    const std::string source = text.str();
    const size_t version = source.find('\n');
    return source.substr(0, version + 1) + "#define " + stage + " 1\n" + source.substr(version + 1);
}

// A run on an OpenGL ES 3 context of its own: the main thread, the context,
// the engine classes, fresh dynamic-geometry frames and the render-texture
// surfaces. False, with the run skipped, without a context.
inline bool StartGlesBenchmark(benchmark::State& state, QuenlarTesting::QuenlarGlesEnvironment& gles)
{
    Thread::InitMainThreadID();
    if (!gles.Start(kGLLevelES3, 64, false))
    {
        state.SkipWithError("no OpenGL ES context");
        return false;
    }
    StartEngineClasses();
    ResetDynamicVBOFramesForTests();
    RenderTexture::CreateSurfaceRegistry();
    return true;
}
