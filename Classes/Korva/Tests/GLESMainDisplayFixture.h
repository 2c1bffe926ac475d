#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "Classes/Korva/DisplaySurfaceGLES.h"
#include "Classes/Korva/EAGLShellServices.h"
#include "Platform/EAGL/EAGL.h"
#include "Platform/UIKit/Application.h"

// The main display on OpenGL ES 3 over llvmpipe, a 32 x 32 screen: the EGL
// display, the probe context, the surface steps and the display's window and
// view. Up in SetUp, down in TearDown.
class GLESMainDisplayFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(EAGL::InitializeDisplay(error)) << error;
        m_Probe.reset(EAGL::Context::Create(EAGL::kRenderingAPIOpenGLES3, nullptr, error));
        ASSERT_NE(m_Probe, nullptr) << error;
        DisplayManager::Destroy();
        GetEAGLShellServices().SetSelectedRenderingAPI(3);
        InitRenderingGLES(3, nullptr);
        SetGLESProbeContext(m_Probe.get());
        SetDisplaySurfaceSteps(3, GetGLESDisplaySurfaceSteps());
        UIScreen::Main().bounds = UIRect{0.0, 0.0, 32.0, 32.0};
        m_View.bounds = UIScreen::Main().bounds;
        m_Main = DisplayManager::Instance().mainDisplay();
        m_Main->createWithWindowAndView(&m_Window, &m_View);
    }
    void TearDown() override
    {
        DisplayManager::Destroy();
        SetDisplaySurfaceSteps(3, DisplaySurfaceSteps());
        SetGLESProbeContext(nullptr);
        GetEAGLShellServices().SetSelectedRenderingAPI(0);
        UIScreen::Main() = UIScreen();
        EAGL::SetCurrentContext(nullptr);
        m_Probe.reset();
    }
    // A surface of the parameters, its context current.
    KorvaDisplaySurfaceGLES& Make(int32_t samples, int32_t width, int32_t height, int32_t noDepth = 0, int32_t cache = 0)
    {
        m_Main->recreateSurface(RenderingSurfaceParams{samples, width, height, 0, noDepth, cache});
        KorvaDisplaySurfaceGLES& surface = *m_Main->surfaceGLES();
        EAGL::SetCurrentContext(surface.glContext);
        return surface;
    }

    std::unique_ptr<EAGL::Context> m_Probe;
    UIWindow m_Window;
    KorvaRenderingView m_View;
    DisplayConnection* m_Main = nullptr;
};
