#pragma once

// A 128 x 128 OpenGL ES device over Mesa with the built-in resources a player
// finds: korva-data's "korva default resources" registered and its table
// loaded, and its shader name map in the manager table, so built-in shaders,
// materials and the font are the real ones, found as a player finds them. The
// screen is the frame's size. For golden tests of what draws through them.

#include <gtest/gtest.h>

#include <string>

#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Player/ScreenManager.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Shaders/Quenlar/Tests/QuenlarGlesEnvironment.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Textures/TexturePage.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

class DefaultResourcesGlesFixture : public PlayerDataFolderFixture
{
protected:
    static constexpr int32_t kSide = 128;

    void SetUp() override;
    void TearDown() override;

    virtual GLDeviceLevel Level() const { return kGLLevelES3; }

    QuenlarTesting::QuenlarGlesEnvironment m_Gles;

private:
    class FrameScreen : public ScreenManager
    {
    public:
        FrameScreen()
        {
            m_Width = kSide;
            m_Height = kSide;
        }
    };
    static ScreenManager* MakeFrameScreen() { return new FrameScreen; }
};
