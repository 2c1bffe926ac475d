#pragma once

#include <algorithm>
#include <memory>
#include <string>
#include <string_view>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/opengles/Internal/GfxDeviceGLES.h"
#include "Runtime/GfxDevice/opengles/GlslGpuProgramGLES.h"
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// The OpenGL ES device on Mesa with its GL calls going through a recording
// table that forwards to Mesa, the property-name registry and the
// capability record it fills; for the program, draw and scene tests.
class GlesRecordedDevice
{
public:
    bool Start(GLDeviceLevel level, int32_t width, int32_t height)
    {
        m_Started = true;
        FastPropertyName::InitializeRegistry();
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        m_Shell.SetDisplaySize(width, height);
        SetGLESShellServices(&m_Shell);
        m_Record = std::make_unique<GLESRecordingTable>(true);
        m_Device = std::make_unique<GfxDeviceGLES>();
        m_Record->SetApi(&m_Device->GetApi());
        m_Device->SetProcLookup(&GLESRecordingTable::Lookup, m_Record.get());
        if (!m_Device->Init(level))
            return false;
        m_Record->Clear();
        return true;
    }
    // Undoes Start, so that a test can start again at another level.
    void Stop()
    {
        if (!m_Started)
            return;
        m_Started = false;
        m_Device.reset();
        m_Record.reset();
        m_Shell.Shutdown();
        SetGLESShellServices(nullptr);
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        FastPropertyName::CleanupRegistry();
    }
    ~GlesRecordedDevice() { Stop(); }

    GfxDeviceGLES& Device() { return *m_Device; }
    GLESApi& Api() { return m_Device->GetApi(); }
    GraphicsCaps& Caps() { return *GetGraphicsCaps(); }
    GLESRecordingTable& Record() { return *m_Record; }
    GLESTestShell& Shell() { return m_Shell; }

    // A program of the combined source, owned by the caller (DestroyGpuProgram).
    GlslGpuProgramGLES* MakeProgram(std::string_view source, GpuProgramCreationOutput& output)
    {
        return CreateGlslGpuProgramGLES(Api(), m_Device.get(), 2, source, output, "test");
    }
    // Makes the program current with its parameters and values, as a render loop does.
    void Apply(GlslGpuProgramGLES* program, const GpuProgramParameters* parameters, const uint8_t* values)
    {
        GfxShaderStages stages = {};
        stages.gpuPrograms[1] = program;
        stages.parameters[1] = parameters;
        stages.parameterData[1] = values;
        m_Device->SetShadersThreadable(stages);
    }

    // A raw GL program of the two stages' texts, for read-backs apart from the
    // device's programs; 0 when a stage does not compile or the program does
    // not link.
    GLuint LinkRawProgram(const char* vertexText, const char* fragmentText)
    {
        GLESApi& gl = Api();
        GLuint stages[2] = {};
        const char* texts[2] = {vertexText, fragmentText};
        bool compiled = true;
        for (int i = 0; i < 2; ++i)
        {
            stages[i] = gl.glCreateShader(i == 0 ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER);
            gl.glShaderSource(stages[i], 1, &texts[i], nullptr);
            gl.glCompileShader(stages[i]);
            GLint status = 0;
            gl.glGetShaderiv(stages[i], GL_COMPILE_STATUS, &status);
            compiled = compiled && status == GL_TRUE;
        }
        GLuint program = gl.glCreateProgram();
        gl.glAttachShader(program, stages[0]);
        gl.glAttachShader(program, stages[1]);
        gl.glLinkProgram(program);
        GLint linked = 0;
        gl.glGetProgramiv(program, GL_LINK_STATUS, &linked);
        gl.glDeleteShader(stages[0]);
        gl.glDeleteShader(stages[1]);
        if (!compiled || linked != GL_TRUE)
        {
            gl.glDeleteProgram(program);
            program = 0;
        }
        return program;
    }

    // Recorded calls that begin with the text.
    int CountPrefix(std::string_view prefix) const
    {
        return static_cast<int>(std::count_if(m_Record->Calls().begin(), m_Record->Calls().end(),
                                              [&](const std::string& call) { return call.compare(0, prefix.size(), prefix) == 0; }));
    }
    std::string AllCalls() const
    {
        std::string all;
        for (const std::string& call : m_Record->Calls())
            all += call + "\n";
        return all;
    }

private:
    GLESTestShell m_Shell;
    std::unique_ptr<GLESRecordingTable> m_Record;
    std::unique_ptr<GfxDeviceGLES> m_Device;
    bool m_Started = false;
};
