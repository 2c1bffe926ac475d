/*
 * Start installs the shell services, has them make the platform context, and only then builds the
 * capabilities, API and registry on it. The destructor drops those three before it shuts the shell
 * down.
 */
#include "Runtime/GfxDevice/opengles/Tests/GLESTestContext.h"

#include "Runtime/GfxDevice/opengles/GLESShellServices.h"

GLESTestContext::~GLESTestContext()
{
    m_Registry.reset();
    m_Api.reset();
    m_Caps.reset();
    m_Shell.Shutdown();
    // The API was given the recorder's address in Start, so the recorder is freed after it.
    m_Recorder.reset();
    SetGLESShellServices(nullptr);
}

bool GLESTestContext::Start(GLDeviceLevel level, bool recording, std::string& error)
{
    SetGLESShellServices(&m_Shell);
    if (!m_Shell.InitGLESContextFromPlatform(level == kGLLevelES2 ? 2 : 3))
    {
        error = m_Shell.GetLastError();
        return false;
    }
    m_Caps = std::make_unique<GraphicsCaps>();
    m_Api = std::make_unique<GLESApi>();
    m_Registry = std::make_unique<GLESContextRegistry>();
    m_Level = level;
    if (recording)
    {
        m_Recorder = std::make_unique<GLESRecordingTable>(true);
        m_Recorder->SetApi(m_Api.get());
        m_Api->Init(*m_Registry, *m_Caps, m_Level, &GLESRecordingTable::Lookup, m_Recorder.get());
    }
    else
        m_Api->Init(*m_Registry, *m_Caps, m_Level);
    m_Registry->MakeCurrent(*m_Api, reinterpret_cast<void*>(1));
    m_Registry->SetDefaultFramebuffer(m_Shell.GetMainLayer().GetFramebuffer());
    m_Api->ResetState(*m_Registry);
    // Drops the calls made during start-up, so a test counts its own calls only.
    if (m_Recorder != nullptr)
        m_Recorder->Clear();
    return true;
}
