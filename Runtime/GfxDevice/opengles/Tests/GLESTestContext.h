#pragma once

#include <memory>
#include <string>

#include "Classes/Korva/EAGLShellServices.h"
#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/GfxDevice/opengles/GLESRecordingTable.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"

// The shell's headless services with machine-independent answers, so that
// capability records compare across machines.
class GLESTestShell : public EAGLShellServices
{
public:
    int32_t GetGraphicsMemoryMB() override { return 1024; }
};

// A surfaceless Mesa context at a level, current on the calling thread, with a
// started GLESApi whose default framebuffer is the display layer's; loaded
// through a recording table that forwards to Mesa when asked. Installs its shell
// services while it lives.
class GLESTestContext
{
public:
    GLESTestContext() = default;
    ~GLESTestContext();
    GLESTestContext(const GLESTestContext&) = delete;
    GLESTestContext& operator=(const GLESTestContext&) = delete;

    bool Start(GLDeviceLevel level, bool recording, std::string& error);

    GLESApi& Api() { return *m_Api; }
    GraphicsCaps& Caps() { return *m_Caps; }
    GLESContextRegistry& Registry() { return *m_Registry; }
    // Null without recording.
    GLESRecordingTable* Recorder() { return m_Recorder.get(); }
    GLESTestShell& Shell() { return m_Shell; }
    GLDeviceLevel GetLevel() const { return m_Level; }
    // ResetState again over the current context (the first bind of everything
    // reaches GL afterwards).
    void Reset() { m_Api->ResetState(*m_Registry); }

private:
    GLESTestShell m_Shell;
    std::unique_ptr<GLESRecordingTable> m_Recorder;
    std::unique_ptr<GraphicsCaps> m_Caps;
    std::unique_ptr<GLESApi> m_Api;
    std::unique_ptr<GLESContextRegistry> m_Registry;
    GLDeviceLevel m_Level = 0;
};
