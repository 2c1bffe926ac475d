/*
 * Builds the state that drawing with built-in resources needs and takes it apart again. SetUp
 * installs the services, starts the GLES device and the screen, then writes a small data bundle
 * into m_Folder, registers its resource files and puts the bundle's ScriptMapper in the manager
 * table. The order matters because later steps use earlier ones: the bundle needs the folder, and
 * the mapper is read from the bundle. TearDown clears the process-wide pointers that SetUp set, so
 * the next test starts without them.
 */
#include "tools/TestSupport/DefaultResources/DefaultResourcesGlesFixture.h"

#include <string>

#include "Runtime/GfxDevice/Geometry/VertexFormat.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Core/ShaderTextureQueries.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/ShaderAssetHooks.h"
#include "Runtime/Textures/TexturePage.h"
#include "tools/DataTool/DataTool.h"

void DefaultResourcesGlesFixture::SetUp()
{
    SetTextureServices(&GetTexturePage());
    // Without it a material's texture resolves to none.
    SetShaderTextureQueries(&GetTextureShaderQueries());
    PlayerDataFolderFixture::SetUp();
    // A failed ASSERT leaves SetUp at once. Googletest then skips the test body but still calls
    // TearDown, so TearDown can meet a half-built state.
    ASSERT_TRUE(m_Gles.Start(Level(), kSide)) << m_Gles.Shell().GetLastError();
    CreateVertexFormatCache();
    StaticVertexFormat::InitializeAll();
    SetScreenManagerFactory(&MakeFrameScreen);
    // Drops a screen manager left from earlier, so that the one created next comes from
    // MakeFrameScreen and measures 128 x 128.
    DestroyScreenManager();
    CreateScreenManager();
    SetMeshServices(&GetRendererPage());

    DataDescription description;
    std::string error, summary;
    ASSERT_TRUE(ParseDataDescription("scene A\n", "game.txt", description, error)) << error;
    ASSERT_TRUE(BuildDataBundle(description, m_Folder / "bundle", DataBuildOptions(), summary, error)) << error;
    RegisterBuiltinResourceFiles((m_Folder / "bundle").c_str());
    // The table's identifiers are those of the remapped file.
    GetBuiltinResourceManager().DestroyAll();
    GetBuiltinResourceManager().Initialize();
    // Built-in shaders are found by name, through the data's shader name map.
    const std::string managers = m_Folder / "bundle/Data/globalgamemanagers";
    // Local identifiers in this file are one above the manager's table index, hence the + 1.
    Object* mapper =
        PPtr<Object>(GetPersistentManager().InstanceIDFromPathAndLocalID(managers.c_str(), ScriptMapper::kManagerTableIndex + 1));
    ASSERT_NE(dynamic_cast<ScriptMapper*>(mapper), nullptr);
    SetGameManagerInTable(ScriptMapper::kManagerTableIndex, mapper);
    SetShaderAssetHooks(&GetMaterialShaderAssetHooks());
}

void DefaultResourcesGlesFixture::TearDown()
{
    SetShaderAssetHooks(nullptr);
    // The table must not keep a pointer to the mapper while the base fixture is taken down.
    SetGameManagerInTable(ScriptMapper::kManagerTableIndex, nullptr);
    PlayerDataFolderFixture::TearDown();
    SetMeshServices(nullptr);
    DestroyScreenManager();
    // m_Gles is a member, so the environment object lasts until the fixture itself is destroyed.
    SetScreenManagerFactory(nullptr);
    DestroyVertexFormatCache();
    SetShaderTextureQueries(nullptr);
    SetTextureServices(nullptr);
}
