#include "Classes/Korva/EAGLShellServices.h"

#include "Classes/Korva/SystemInfo.h"

#include "Runtime/GfxDevice/opengles/GLESApi.h"
#include "Runtime/Logging/LogAssert.h"

EAGLShellServices::~EAGLShellServices()
{
    Shutdown();
}

bool EAGLShellServices::InitGLESContextFromPlatform(int32_t renderingAPI)
{
    if (m_Context != nullptr && m_RenderingAPI == renderingAPI)
    {
        MakeMainDisplayContextCurrent();
        return true;
    }
    Shutdown();
    m_Context.reset(EAGL::Context::Create(renderingAPI, nullptr, m_Error));
    if (m_Context == nullptr)
    {
        PrintConsoleError("%s\n", m_Error.c_str());
        return false;
    }
    if (!EAGL::SetCurrentContext(m_Context.get()) || !m_Layer.Create(m_Width, m_Height))
    {
        m_Error = "EGL: the main display's context or framebuffer could not be made";
        PrintConsoleError("%s\n", m_Error.c_str());
        EAGL::SetCurrentContext(nullptr);
        m_Context.reset();
        return false;
    }
    m_RenderingAPI = renderingAPI;
    return true;
}

void EAGLShellServices::MakeMainDisplayContextCurrent()
{
    if (m_Context != nullptr)
        EAGL::SetCurrentContext(m_Context.get());
}

void EAGLShellServices::MakeEAGLContextCurrent(void* context)
{
    EAGL::SetCurrentContext(context == GLESNoContext() ? nullptr : static_cast<EAGL::Context*>(context));
}

void* EAGLShellServices::GetCurrentEAGLContext()
{
    EAGL::Context* current = EAGL::GetCurrentContext();
    return current != nullptr ? current : GLESNoContext();
}

void EAGLShellServices::PresentMainDisplayGLES()
{
    if (m_Context == nullptr)
        return;
    // One read-back a frame; the rows are put top first only when the image is
    // asked for (GetMainDisplayImage), and a listener writing PNG files takes
    // them as read.
    if (!m_Layer.ReadBack(m_Image))
        return;
    ++m_Presents;
    if (m_PresentListener != nullptr)
        m_PresentListener(m_Image, m_PresentUser);
}

bool EAGLShellServices::GetMainDisplaySurface(uint32_t& framebuffer, int32_t& width, int32_t& height)
{
    framebuffer = m_Layer.GetFramebuffer();
    width = m_Layer.GetWidth();
    height = m_Layer.GetHeight();
    return m_Context != nullptr;
}

void EAGLShellServices::ReleasePlatformBlitter()
{
    if (m_ReleaseBlitter != nullptr)
        m_ReleaseBlitter();
}

int32_t EAGLShellServices::GetGraphicsMemoryMB()
{
    return SystemInfo::GetGraphicsMemoryMB();
}

bool EAGLShellServices::CheckGLESContext(bool& recreated)
{
    recreated = m_Check.recreated;
    return m_Check.usable;
}

void EAGLShellServices::Shutdown()
{
    if (m_Context == nullptr)
        return;
    EAGL::SetCurrentContext(m_Context.get());
    m_Layer.Release();
    EAGL::SetCurrentContext(nullptr);
    m_Context.reset();
    m_RenderingAPI = 0;
}

EAGLShellServices& GetEAGLShellServices()
{
    static EAGLShellServices services;
    return services;
}
