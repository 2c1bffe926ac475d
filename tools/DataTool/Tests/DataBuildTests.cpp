// Data folders built from descriptions and read back through the engine's own
// readers (the global managers passes, scene files, the player data archive),
// and the program as a user runs it.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/FMOD/Tests/Common/SoundFixtures.h"
#include "Platform/FMOD/WavWriter.h"
#include "tools/TestSupport/RawVideoWriter.h"
#include "Runtime/Analytics/ConnectSettings.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Archive/PlayerDataArchive.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/LightingSettings/LightmapSettings.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Resources/ResourceManager.h"
#include "Runtime/Managers/GlobalManagers.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Objects/PersistentManagerInterface.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Quenlar/QuenlarStartup.h"
#include "Runtime/Shaders/Quenlar/ShaderKeywords.h"
#include "Runtime/Shaders/Quenlar/ShaderTags.h"
#include "Runtime/Shaders/QuenlarShader.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/ImageDecoder.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/Sprite.h"
#include "Runtime/Network/NetworkManager.h"
#include "Runtime/Network/NetworkView.h"
#include "Runtime/Renderers/MeshRenderer.h"
#include "Runtime/Renderers/SpriteRenderer.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/ErrorShader/ErrorShader.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/TimeManager/TimeManagerObject.h"
#include "Runtime/Transform/Transform.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/DataTool/DataTool.h"
#include "tools/DataTool/Internal/ScriptFields.h"
#include "tools/TestSupport/LogCapture.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace fs = std::filesystem;

namespace
{
// Namespace-scope initialisation does the work here: the environment object is created before any
// test body in the file runs, and the pointer is never read again. The class itself is used once
// more below, where its recorded exits show that a load asked the process to end.
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment);

// The first operand is made a std::string so that the + joins text. The sample is shared by the
// fixture's read-back and by the command test, and both state its numbers outright: two scenes,
// four and two game objects, three and two roots. Changing the sample means changing both.
const std::string kSamplePath = std::string(KORVA_DATATOOL_EXAMPLES) + "/sample-game.txt";

// Lists the direct children of a folder, files and folders alike, by bare name. The iterator
// constructor used here throws when the folder does not exist, so a test that calls it on a folder
// that was never built ends with an exception rather than an empty list.
std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    // Directory order is unspecified, so the names are sorted before the tests compare them with
    // literal lists. The order is by bytes: ".korva-data-files" comes before every letter, and
    // capitals come before small letters, as in "Data", "Info.plist".
    std::sort(names.begin(), names.end());
    return names;
}

// A bundle folder per test; the objects the test loaded go at its end, and the
// file system is made again when the test mounted the player data archive.
class DataBuildTest : public PlayerDataFolderFixture
{
protected:
    // The base fixture finishes first, and only then is the file system looked at. A mounted
    // archive belongs to the process-wide file system, so it would still be there for the next
    // test, whose loose files would then be looked up with an old archive present.
    void TearDown() override
    {
        PlayerDataFolderFixture::TearDown();
        if (GetFileSystem()->GetPlayerDataArchive() != nullptr)
        {
            // Destroying and creating again is how the mount is dropped. Tests that never mount an
            // archive skip this and keep the same file system object.
            DestroyFileSystem();
            CreateFileSystem();
        }
    }

    // The fixture's temporary folder plays the bundle, and the player's data is its "Data" child.
    // What a build puts beside that child, such as "Info.plist", is looked up through m_Folder
    // instead.
    fs::path DataFolder() const { return fs::path(m_Folder.Path()) / "Data"; }

    // Sets the packing choice and leaves each other option at its default. Tests that need a
    // managed folder or a description without scenes set those members on their own copy.
    static DataBuildOptions Options(bool pack)
    {
        DataBuildOptions options;
        options.pack = pack;
        return options;
    }

    // Parses the text and builds it into the fixture's bundle, loose or packed. With no error
    // pointer, a failure is reported here together with its message; with one, nothing is reported
    // and the caller judges both the result and the text. "game.txt" is only the label that
    // messages begin with, as in "game.txt:2: expected ...", since the description comes from
    // memory.
    bool Build(const std::string& text, bool pack, std::string* error = nullptr)
    {
        DataDescription description;
        std::string summary, message;
        // The && matters: after a failed parse the builder is not called at all, so message keeps
        // the parser's words and the bundle folder is not touched. Otherwise message holds
        // whatever the builder reports.
        const bool built = ParseDataDescription(text, "game.txt", description, message) &&
                           BuildDataBundle(description, m_Folder.Path(), Options(pack), summary, message);
        if (error != nullptr)
            *error = message;
        else
            EXPECT_TRUE(built) << message;
        return built;
    }

    // Unlike Build, this reads the description from its file on disk, as the command does. A
    // failure is reported here with its message, and the returned flag lets the calling test stop
    // with ASSERT_TRUE.
    bool BuildSample(bool pack)
    {
        DataDescription description;
        std::string summary, error;
        const bool built = ReadDataDescription(kSamplePath, description, error) &&
                           BuildDataBundle(description, m_Folder.Path(), Options(pack), summary, error);
        EXPECT_TRUE(built) << error;
        return built;
    }

    // The player's view of the folder: it is the current directory.
    void EnterDataFolder() { SetCurrentDirectory(DataFolder().string().c_str()); }

    // A data folder without assets, entered, its default resources registered
    // and loaded by the built-in resource manager.
    bool LoadDefaultResources(BuiltinResourceManager& builtin)
    {
        // Build has already reported the failure with its message, so false only tells the caller
        // to stop. The caller passes in its own manager, which therefore lives as long as the test
        // that looks things up in it.
        if (!Build("scene A\n", false))
            return false;
        // The folder is entered and its default resource file registered before Initialize is
        // called. The tests that make their own manager keep the same order.
        EnterDataFolder();
        RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
        builtin.Initialize();
        return true;
    }

    // Collects the game objects that are loaded at the moment, whatever file they came from, not
    // those of one scene. A prefab loaded with the global assets is therefore in the list together
    // with the objects of a scene loaded later.
    static std::vector<GameObject*> LoadedGameObjects()
    {
        dynamic_array<Object*> found(MemLabel::TempAlloc);
        Object::FindObjectsOfType(GameObject::GetClassRecordStatic(), found, false);
        std::vector<GameObject*> gameObjects;
        // The renderers' hidden identity object is the engine's, not the scene's.
        for (Object* object : found)
            if (object->GetHideFlags() == 0)
                gameObjects.push_back(static_cast<GameObject*>(object));
        // The left name is turned into a std::string so that the characters are compared and not
        // two pointers. Sorting lets callers pick objects by index; objects with equal names would
        // come in no fixed order, so tests that index use distinct names.
        std::sort(gameObjects.begin(), gameObjects.end(),
                  [](const GameObject* a, const GameObject* b) { return std::string(a->GetName()) < b->GetName(); });
        return gameObjects;
    }

    // The sample's first scene and settings, read as start-up and the scene load read them.
    void ExpectSampleReadsBack()
    {
        // Reads the build in the order start-up needs: first managers pass, second pass, default
        // resources, then the scene. It serves loose and packed data alike, because it names files
        // only by their bare names. An ASSERT that fails leaves this helper and not the test that
        // called it.
        EnterDataFolder();
        // The pass returns its failure as text, so an empty string means success. Comparing with
        // "" instead of testing a flag puts the reason into the test output.
        ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
        const BuildSettings* build = GetBuildSettingsPtr();
        ASSERT_NE(build, nullptr);
        ASSERT_EQ(build->scenes.size(), 2u);
        EXPECT_EQ(std::string(build->scenes[0].c_str()), "Assets/Scenes/Level0.korva");
        EXPECT_EQ(std::string(build->scenes[1].c_str()), "Assets/Scenes/Level1.korva");
        // The file name comes from the scene's position in the list and not from its path: index 1
        // gives "level1" whatever the scene is called.
        EXPECT_EQ(std::string(build->GetLevelFileName(1).c_str()), "level1");
        const PlayerSettings* player = GetManagerOfClass<PlayerSettings>(ManagerContext::kPlayerSettings);
        ASSERT_NE(player, nullptr);
        EXPECT_EQ(std::string(player->productName.c_str()), "Korva Sample");
        EXPECT_EQ(std::string(player->companyName.c_str()), "Korva");
        ASSERT_NE(GetManagerByIndex(ManagerContext::kInputManager), nullptr);

        ASSERT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()), "");
        const TimeManagerObject* time = GetManagerOfClass<TimeManagerObject>(ManagerContext::kTimeManager);
        ASSERT_NE(time, nullptr);
        // 0.02 seconds is fifty fixed steps a second. It is read through the manager after the
        // second pass, so it covers the value's whole way from the build to the running time
        // manager.
        EXPECT_FLOAT_EQ(time->GetTime().GetFixedDeltaTime(), 0.02f);

        // The built-in resources, through start-up's redirect of the default resource file.
        RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
        // A manager local to this check, apart from the engine's own, so its table is filled from
        // the data just entered and goes away with the helper.
        BuiltinResourceManager builtin;
        builtin.Initialize();
        Object* errorShader = builtin.GetResource(Shader::GetClassRecordStatic(), "Internal-ErrorShader.shader");
        ASSERT_NE(errorShader, nullptr);
        EXPECT_STREQ(errorShader->GetName(), "Hidden/Internal-Error") << "the baked description names it";
        {
            // The capture lives in its own block, so the exact comparison covers this one lookup,
            // and it ends before the scene is loaded.
            LogCapture log;
            // A lookup goes by class as well as by name. "Soft.psd" is found as a Texture2D in the
            // textures test below; asked for as a plain Texture it gives null and exactly one
            // logged line.
            EXPECT_EQ(builtin.GetResource(*FindClassByName("Texture"), "Soft.psd"), nullptr);
            EXPECT_EQ(LogCapture::Messages(),
                      std::vector<std::string>{"The resource Soft.psd could not be loaded from the resource file!"});
        }

        // Zero is the loader's result for success. The bare name resolves because the data folder
        // is the current directory or, for a packed build, because the archive is mounted.
        ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("level0"), 0);
        const std::vector<GameObject*> objects = LoadedGameObjects();
        ASSERT_EQ(objects.size(), 4u);
        // An object without a parent transform is a root. Of the four objects only Visor has a
        // parent, so the sum is three, the same count that the "scenes" command prints for this
        // level.
        int roots = 0;
        for (GameObject* object : objects)
            roots += object->GetTransform().GetParent() == nullptr ? 1 : 0;
        EXPECT_EQ(roots, 3);
        // Sorted by name: Ground, Main Camera, Player, Visor.
        EXPECT_EQ(std::string(objects[1]->GetName()), "Main Camera");
        EXPECT_EQ(objects[1]->GetTransform().GetLocalPosition().z, -10.0f);
        EXPECT_EQ(objects[0]->GetTransform().GetLocalScale().x, 20.0f);
        // A turn about one axis is stored as the sine and cosine of half its angle. Here y and w
        // are both 0.7071, the sine and cosine of 45 degrees, so Player is turned 90 degrees about
        // y. The tolerance allows for the rounding in that conversion.
        const Quaternionf rotation = objects[2]->GetTransform().GetLocalRotation();
        EXPECT_NEAR(rotation.y, 0.70710678f, 1e-5f);
        EXPECT_NEAR(rotation.w, 0.70710678f, 1e-5f);
        Transform& visor = objects[3]->GetTransform();
        // Comparing addresses is enough, since a loaded transform exists once: Visor's parent must
        // be the very object that belongs to Player, not an equal one.
        EXPECT_EQ(visor.GetParent(), &objects[2]->GetTransform());
        // This is the object's own flag. Player is checked as active below, so the false value
        // here comes from Visor's own line and not from its parent.
        EXPECT_FALSE(objects[3]->IsSelfActive());
        EXPECT_EQ(objects[3]->GetLayer(), 5u);
        EXPECT_TRUE(objects[2]->IsSelfActive());
    }
};
} // namespace

TEST_F(DataBuildTest, ALooseBuildReadsBackThroughTheManagersPassesAndTheSceneFile)
{
    ASSERT_TRUE(BuildSample(false));
    // Eight names: the seven files a build of this sample counts in its summary, plus the list of
    // written files, which the count leaves out. Each scene adds two files, its level and its
    // shared assets.
    EXPECT_EQ(FolderNames(DataFolder()),
              (std::vector<std::string>{".korva-data-files", "globalgamemanagers", "globalgamemanagers.assets", "korva default resources",
                                        "level0", "level1", "sharedassets0.assets", "sharedassets1.assets"}));
    EXPECT_EQ(FolderNames(m_Folder.Path()), (std::vector<std::string>{"Data", "Info.plist"}))
        << "the staging folder is gone; the bundle's information sits beside its data";
    const std::string info = ReadFileBytes((fs::path(m_Folder.Path()) / "Info.plist").string());
    EXPECT_NE(info.find("<key>CFBundleIdentifier</key>"), std::string::npos) << info;
    // The newline and the tab are part of the expected text, so this ties the value to its own
    // key; a search for "1.0" alone could match elsewhere in the file.
    EXPECT_NE(info.find("<key>CFBundleVersion</key>\n\t<string>1.0</string>"), std::string::npos) << info;
    ExpectSampleReadsBack();
}

TEST_F(DataBuildTest, APackedBuildIsOneArchiveThePlayerDataMountReads)
{
    ASSERT_TRUE(BuildSample(true));
    // Packing leaves none of the loose files behind. The list stays outside the archive, where the
    // next build can read it to know what it may remove.
    EXPECT_EQ(FolderNames(DataFolder()), (std::vector<std::string>{".korva-data-files", "data.korva3d"}));
    // The hooks go in before the mount, and the mount before the read-back. From then on
    // ExpectSampleReadsBack asks for the same bare names as in the loose test, and the archive has
    // to answer them. TearDown notices the mounted archive and makes the file system again.
    InstallPlayerDataArchiveHooks();
    const std::string data = DataFolder().string();
    GetFileSystem()->MountPlayerDataArchive(data.c_str(), (data + "/data.korva3d").c_str());
    ASSERT_NE(GetFileSystem()->GetPlayerDataArchive(), nullptr);
    ExpectSampleReadsBack();
}

TEST_F(DataBuildTest, ADescriptionWithoutASceneIsRefusedUnlessDataThatMustFailIsAskedFor)
{
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "game.txt:1: expected a scene statement (the player needs a first scene), found the end of the description"},
        {"\xEF\xBB\xBF", "game.txt:1: expected a scene statement (the player needs a first scene), found the end of the description"},
        {"set PlayerSettings productName X\n\n# no scene\n\n",
         "game.txt:3: expected a scene statement (the player needs a first scene), found the end of the description"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(c.text, false, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
    // This has to come before the permitted build further down, which does create the folder.
    EXPECT_FALSE(fs::exists(DataFolder())) << "a refused build writes nothing";

    DataDescription description;
    std::string summary, error;
    DataBuildOptions options;
    // The parser accepts an empty description; it is the builder that asks for a scene, and this
    // option lifts that demand. That is why the test calls the two steps itself instead of going
    // through Build, which offers no such option.
    options.allowNoScenes = true;
    ASSERT_TRUE(ParseDataDescription("", "game.txt", description, error) &&
                BuildDataBundle(description, m_Folder.Path(), options, summary, error))
        << error;
    EnterDataFolder();
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    ASSERT_NE(GetBuildSettingsPtr(), nullptr);
    // The build settings are still written and still load, with an empty scene list, and no level
    // file is made.
    EXPECT_TRUE(GetBuildSettingsPtr()->scenes.empty());
    EXPECT_FALSE(fs::exists(DataFolder() / "level0"));
}

// What loading the built-in shaders needs: property names, the Quenlar tables,
// the capability record, the null device and the default pass context.
class ShaderLoadScope
{
public:
    // Makes each piece of global state that shader loading relies on, in order of dependence. The
    // name registry and the keyword tables are made only when missing, and a flag remembers that,
    // so a scope opened while they exist leaves them in place. Tests declare the scope ahead of
    // their resource manager, and so the manager is destroyed first.
    ShaderLoadScope()
    {
        if (!FastPropertyName::IsRegistryInitialized())
        {
            FastPropertyName::InitializeRegistry();
            m_OwnNames = true;
        }
        if (!ShaderKeywordMap::IsInitialized())
        {
            InitializeQuenlar();
            m_OwnQuenlar = true;
        }
        // No flag is kept from here on: the capability record, the device and the pass context are
        // always destroyed at the end. Two scopes must therefore not overlap, or the inner one
        // would take these away from the outer.
        GraphicsCapsHolder::CreateIfMissing(GetGraphicsCapsHolder());
        InitializeNullGfxDevice();
        CreateDefaultPassContext();
    }
    ~ShaderLoadScope()
    {
        // The exact reverse of the constructor: pass context, device, capability record, then the
        // tables and the names, each only if this scope made them.
        DestroyDefaultPassContext();
        DestroyGfxDevice();
        GraphicsCapsHolder::Destroy(GetGraphicsCapsHolder());
        if (m_OwnQuenlar)
            CleanupQuenlar();
        if (m_OwnNames)
            FastPropertyName::CleanupRegistry();
    }

private:
    // True only when this scope created the registry, so the destructor does not tear down one
    // that was there before.
    bool m_OwnNames = false;
    bool m_OwnQuenlar = false;
};

// The sample's default resources on the null device: every built-in shader
// builds, the clear shader has its eight passes and the error shader's form
// becomes the default of the unsupported.
TEST_F(DataBuildTest, TheSamplesBuiltinShadersLoadOnTheNullDevice)
{
    ASSERT_TRUE(BuildSample(false));
    EnterDataFolder();
    ShaderLoadScope scope;
    RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
    BuiltinResourceManager builtin;
    builtin.Initialize();
    // The capture begins after the manager's own start, so the two empty-log checks at the end
    // speak for the loading of the shaders alone.
    LogCapture capture;
    struct Builtin
    {
        const char* resource;
        int64_t localIdentifier;
        const char* name;
    };
    // A row without a resource name has no entry to look up by name and is reached through its
    // local identifier in the resource file. The identifier is filled in for the named rows too,
    // because the checks in the loop choose by it.
    const Builtin shaders[] = {
        {"Internal-ErrorShader.shader", 17, "Hidden/Internal-Error"},
        {"Internal-Clear.shader", 68, "Hidden/Internal-Clear"},
        {"Internal-Colored.shader", 69, "Hidden/Internal-Colored"},
        {"Font.shader", 10101, "Korva/Text"},
        {nullptr, 30001, "Korva/Sprite"},
        {nullptr, 30002, "UI/Default"},
        {nullptr, 30003, "Hidden/Internal-GUITexture"},
        {nullptr, 30004, "UI/DefaultETC1"},
    };
    Shader* error = nullptr;
    for (const Builtin& b : shaders)
    {
        SCOPED_TRACE(b.name);
        // Two ways to the same kind of instance ID: by class and resource name through the
        // manager's table, or by file path and local identifier through the persistent manager.
        const InstanceID id =
            b.resource != nullptr
                ? builtin.FindInstanceID(Shader::GetClassRecordStatic(), b.resource)
                : GetPersistentManager().InstanceIDFromPathAndLocalID(BuiltinResourceManager::kResourceFile, b.localIdentifier);
        // The cast yields null both when nothing loads and when the loaded object is of another
        // class, so the single check that follows covers both cases.
        auto* shader = dynamic_cast<Shader*>(static_cast<Object*>(PPtr<Object>(id)));
        ASSERT_NE(shader, nullptr);
        EXPECT_STREQ(shader->GetName(), b.name);
        EXPECT_TRUE(shader->IsSupported());
        ASSERT_NE(shader->GetParsedShader(), nullptr);
        // Splits the table by identifier: 17, 68 and 69 must sit in queue 2000, while the text,
        // sprite and UI shaders, from 10101 upwards, must sit in 3000. A new row has to fit this
        // rule or the expression has to change.
        const bool transparent = b.localIdentifier > 69;
        EXPECT_EQ(shader->GetParsedShader()->m_Queue, transparent ? 3000 : 2000);
        if (b.localIdentifier == 17)
            error = shader;
        if (b.localIdentifier == 68)
        {
            EXPECT_EQ(shader->GetParsedShader()->GetActiveSubShader()->m_PassCount, 8);
        }
    }
    EXPECT_EQ(LogCapture::AllText(), "");
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{});
    ASSERT_NE(error, nullptr);
    // In the loop the error shader was supported. Once its parsed form is the default one, the
    // same object reports itself as unsupported, because that form now marks the shaders that
    // cannot run.
    SetDefaultParsedShaderFrom(*error);
    EXPECT_EQ(error->GetParsedShader(), GetDefaultParsedShader());
    EXPECT_FALSE(error->IsSupported()) << "the default form stands for unsupported shaders";
    // The default form is shared by the whole process, so it is given back before this test's
    // resources and scope go away.
    ReleaseDefaultParsedShader(error);
}

// The screen-space shadows' collector, named by the graphics settings: the
// hard subshader first, then the filters found by their tag.
TEST_F(DataBuildTest, TheGraphicsSettingsNameTheBuiltinScreenSpaceShadowShader)
{
    ASSERT_TRUE(Build("scene A\n", false));
    EnterDataFolder();
    ShaderLoadScope scope;
    RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
    BuiltinResourceManager builtin;
    builtin.Initialize();
    // The first managers pass is enough here, as the graphics settings are already there once it
    // has run.
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    const GraphicsSettings* graphics = GetGraphicsSettings();
    ASSERT_NE(graphics, nullptr);
    const BuiltinShaderSettings& setting = graphics->GetBuiltinShaderSettings(GraphicsSettings::kScreenSpaceShadows);
    EXPECT_EQ(setting.m_Mode, 1);
    // The settings hold a reference, and comparing instance IDs checks where it points without
    // loading the shader. The next line resolves the same ID to the object.
    EXPECT_EQ(setting.m_Shader.instanceID,
              GetPersistentManager().InstanceIDFromPathAndLocalID(BuiltinResourceManager::kResourceFile, 30015));
    auto* shader = dynamic_cast<Shader*>(static_cast<Object*>(PPtr<Object>(setting.m_Shader.instanceID)));
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->GetName(), "Hidden/Internal-ScreenSpaceShadows");
    // Tag names and tag values are both turned into numbers by the same function. The result of
    // the search is the subshader's index: the three filters are 1, 2 and 3, which leaves index 0
    // for the hard subshader.
    const int32_t tag = ShaderTagNameToID("ShadowmapFilter");
    EXPECT_EQ(shader->FindSubShaderByTag(tag, ShaderTagNameToID("PCF_5x5")), 1);
    EXPECT_EQ(shader->FindSubShaderByTag(tag, ShaderTagNameToID("PCF_5x5_FORCE_INV_PROJECTION_IN_PS")), 2);
    EXPECT_EQ(shader->FindSubShaderByTag(tag, ShaderTagNameToID("HardShadow_FORCE_INV_PROJECTION_IN_PS")), 3);
}

TEST_F(DataBuildTest, TheBuiltinTexturesAreDrawnIntoTheDefaultResources)
{
    // The manager is made first and handed to the helper, which fills it. No shader scope is
    // opened, since textures, the font and its material are only read and nothing here is drawn.
    BuiltinResourceManager builtin;
    ASSERT_TRUE(LoadDefaultResources(builtin));
    LogCapture capture;
    struct Row
    {
        const char* resource;
        const char* name;
        int32_t width, height;
    };
    // The object's name is the resource's without its extension, "Soft.psd" giving "Soft". The
    // sizes are the exact dimensions the pictures are generated with.
    for (const Row& row : {Row{"Soft.psd", "Soft", 32, 32}, Row{"EscToExit_back.png", "EscToExit_back", 128, 32},
                           Row{"EscToExit_text.png", "EscToExit_text", 128, 32}, Row{"WarningSign.psd", "WarningSign", 64, 64}})
    {
        SCOPED_TRACE(row.resource);
        auto* texture = dynamic_cast<Texture2D*>(
            static_cast<Object*>(PPtr<Object>(builtin.FindInstanceID(Texture2D::GetClassRecordStatic(), row.resource))));
        ASSERT_NE(texture, nullptr);
        EXPECT_STREQ(texture->GetName(), row.name);
        EXPECT_EQ(texture->GetDataWidth(), row.width);
        EXPECT_EQ(texture->GetDataHeight(), row.height);
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatRGBA32);
    }
    // Checked before the font is looked up, so it covers the four textures above.
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{});
    // The built-in font: dynamic over DejaVu Sans, with its material and its
    // cleared 8-bit texture.
    auto* atlas = dynamic_cast<Texture2D*>(
        static_cast<Object*>(PPtr<Object>(builtin.FindInstanceID(Texture2D::GetClassRecordStatic(), "Arial.ttf"))));
    // "Arial.ttf" names several objects. Asked for as a Texture2D it gives the atlas, asked for as
    // a Font, a few lines further down, it gives the font itself, so the class in each lookup
    // decides which one comes back.
    ASSERT_NE(atlas, nullptr);
    EXPECT_EQ(atlas->GetDataWidth(), 256);
    EXPECT_EQ(atlas->GetDataHeight(), 256);
    EXPECT_EQ(atlas->GetTextureFormat(), kTexFormatAlpha8);
    auto* font = dynamic_cast<TextRendering::Font*>(
        static_cast<Object*>(PPtr<Object>(builtin.FindInstanceID(TextRendering::Font::GetClassRecordStatic(), "Arial.ttf"))));
    ASSERT_NE(font, nullptr);
    EXPECT_TRUE(font->IsDynamic());
    EXPECT_EQ(font->GetFontSize(), 16);
    // A size above 100000 bytes shows that the font file itself is embedded, not just a list of
    // family names.
    EXPECT_GT(font->GetContent().m_FontData.size(), 100000u);
    ASSERT_FALSE(font->GetContent().m_FontNames.empty());
    // The names are a list, and the resource's family has to be its last entry. The emptiness
    // check before it is needed because back() on an empty list is undefined.
    EXPECT_EQ(font->GetContent().m_FontNames.back(), "Arial");
    // The font keeps its texture and its material as instance IDs, so they are compared with the
    // IDs of the objects found separately. The material in turn points at identifier 10101, the
    // text shader.
    EXPECT_EQ(font->GetTexture(), atlas->GetInstanceID());
    auto* material = dynamic_cast<Material*>(static_cast<Object*>(PPtr<Object>(font->GetMaterial())));
    ASSERT_NE(material, nullptr);
    EXPECT_EQ(material->GetShaderInstanceID(),
              GetPersistentManager().InstanceIDFromPathAndLocalID(BuiltinResourceManager::kResourceFile, 10101));
}

// The built-in mesh rows, made by our primitive generator: positions,
// normals and one uv set, one triangle submesh whose indices stay inside the
// vertices, unit normals, every triangle wound outwards and the shape's
// extent as made.
TEST_F(DataBuildTest, TheBuiltinMeshesAreGeneratedIntoTheDefaultResources)
{
    BuiltinResourceManager builtin;
    ASSERT_TRUE(LoadDefaultResources(builtin));
    LogCapture capture;
    struct Row
    {
        const char* resource;
        Vector3f extent;
    };
    // Extents are half sizes measured from the centre: a ball of extent 0.5 is one unit across,
    // and the tall shapes are one unit wide and two high.
    const Vector3f ball(0.5f, 0.5f, 0.5f), tall(0.5f, 1.0f, 0.5f);
    // The planes have extent 5, so they are ten units by ten and flat. The icosahedron's corners
    // lie at radius 0.5, yet none of them lies on an axis: its largest coordinate is 0.5 times
    // 0.85065, about 0.4253. The icosphere reaches the full 0.5.
    for (const Row& row :
         {Row{"Sphere.fbx", ball}, Row{"Cube.fbx", ball}, Row{"Cylinder.fbx", tall}, Row{"Plane.fbx", {5, 0, 5}}, Row{"Capsule.fbx", tall},
          Row{"New-Cylinder.fbx", tall}, Row{"New-Sphere.fbx", ball}, Row{"New-Capsule.fbx", tall}, Row{"New-Plane.fbx", {5, 0, 5}},
          Row{"Quad.fbx", {0.5f, 0.5f, 0}}, Row{"icosphere.fbx", ball}, Row{"icosahedron.fbx", ball * 0.85065f}, Row{"pyramid.fbx", ball}})
    {
        SCOPED_TRACE(row.resource);
        auto* mesh =
            dynamic_cast<Mesh*>(static_cast<Object*>(PPtr<Object>(builtin.FindInstanceID(Mesh::GetClassRecordStatic(), row.resource))));
        ASSERT_NE(mesh, nullptr);
        const VertexData& vertices = mesh->GetVertexData();
        const uint32_t count = vertices.GetVertexCount();
        // Also guards the &positions[0] and &normals[0] below, which need at least one element.
        ASSERT_GE(count, 4u);
        // An exact comparison of the mask, so a mesh with an additional channel, such as colours
        // or tangents, fails as well as one that lacks a channel.
        EXPECT_EQ(vertices.GetChannelMask(), (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) | (1u << kShaderChannelTexCoord0));
        ASSERT_EQ(mesh->GetSubMeshCount(), 1);
        EXPECT_EQ(mesh->GetSubMesh(0).topology, kPrimitiveTriangles);
        // The vectors are sized to the vertex count beforehand because GetChannel writes through a
        // raw pointer: three floats for each vertex, straight into consecutive Vector3f values.
        std::vector<Vector3f> positions(count), normals(count);
        mesh->GetChannel(kShaderChannelVertex, false, 3, &positions[0].x);
        mesh->GetChannel(kShaderChannelNormal, false, 3, &normals[0].x);
        const uint32_t indexCount = mesh->GetSharedData().GetIndexCount();
        ASSERT_GT(indexCount, 0u);
        // The loop below reads indices i, i + 1 and i + 2 and steps by three; this is what keeps
        // the last step inside the array.
        ASSERT_EQ(indexCount % 3, 0u);
        const uint16_t* indices = mesh->GetSharedData().GetIndices();
        int32_t inward = 0;
        for (uint32_t i = 0; i < indexCount; i += 3)
        {
            // Stops before the indices are used to read positions and normals, so an index out of
            // range is reported and not followed.
            ASSERT_LT(std::max({indices[i], indices[i + 1], indices[i + 2]}), count);
            const Vector3f& a = positions[indices[i]];
            // The cross product of two edges points to the side the triangle faces. With a at the
            // origin and edges (1, 0, 0) and (0, 1, 0) it is (0, 0, 1); corner normals along +z
            // sum to (0, 0, 3), and the dot product 3 counts as outward.
            const Vector3f face = Cross(positions[indices[i + 1]] - a, positions[indices[i + 2]] - a);
            // Three normals are summed so that smooth shapes, whose corners each point slightly
            // elsewhere, are judged by their common direction. A product of exactly zero counts as
            // inward, so a triangle without area fails too.
            inward += Dot(face, normals[indices[i]] + normals[indices[i + 1]] + normals[indices[i + 2]]) > 0.0f ? 0 : 1;
        }
        EXPECT_EQ(inward, 0) << "triangles wound against their normals";
        // The squared length is compared with 1, which avoids a square root and is just as strict
        // for values this close to it.
        for (const Vector3f& n : normals)
            ASSERT_NEAR(Dot(n, n), 1.0f, 1e-4f);
        // The bounds are those stored with the mesh, so this checks the box the engine would use
        // and not one worked out from the positions read above.
        const Vector3f extent = mesh->GetLocalAABB().m_Extent;
        EXPECT_NEAR(extent.x, row.extent.x, 1e-3f);
        EXPECT_NEAR(extent.y, row.extent.y, 1e-3f);
        EXPECT_NEAR(extent.z, row.extent.z, 1e-3f);
        EXPECT_NEAR(mesh->GetLocalAABB().m_Center.y, 0.0f, 1e-3f);
    }
    EXPECT_EQ(LogCapture::Messages(), std::vector<std::string>{});
}

// A resource may bake a shader description of its own.
TEST_F(DataBuildTest, AResourceBakesItsShaderDescription)
{
    // The description is written into the bundle folder itself, beside "Data". The temporary
    // stream closes at the end of its statement, so the file is complete when Build reads it.
    const fs::path description = fs::path(m_Folder.Path()) / "tinted.txt";
    std::ofstream(description) << "shader \"Test/Tinted\"\nproperty _Color color \"Tint\" 1 1 1 1\nsubshader\npass\n"
                               << "glsl-es2 " << KORVA_BUILTIN_SHADER_DIR << "/colored.es2.glsl\n";
    ASSERT_TRUE(Build("resource Shaders/Tinted shader " + description.string() + "\nscene A\n", false));
    EnterDataFolder();
    ShaderLoadScope scope;
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    ASSERT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()), "");
    // The path is asked for in lower case, the form in which the resource manager stores it. The
    // result is a pair of iterators, and a first one different from the end means that at least
    // one resource has that path.
    auto [it, end] = GetResourceManager()->GetPathRange("shaders/tinted");
    ASSERT_NE(it, end);
    auto* shader = dynamic_cast<Shader*>(static_cast<Object*>(it->second));
    ASSERT_NE(shader, nullptr);
    // The name comes from the description's first line and not from the resource path
    // "Shaders/Tinted".
    EXPECT_STREQ(shader->GetName(), "Test/Tinted");
    ASSERT_NE(shader->GetParsedShader(), nullptr);
    EXPECT_EQ(shader->GetParsedShader()->GetSubShaderCount(), 1u);

    std::string message;
    // Only the beginning of the message is compared, since the rest is the reason given by the
    // shader baker. The line number is that of the resource statement in the game description.
    EXPECT_FALSE(Build("resource Shaders/Missing shader missing.txt\nscene A\n", false, &message));
    EXPECT_NE(message.find("game.txt:1: the shader description does not bake: "), std::string::npos) << message;
}

TEST_F(DataBuildTest, TheShaderNameMapFindsBuiltinAndResourceShadersByName)
{
    const fs::path description = fs::path(m_Folder.Path()) / "legacy.txt";
    std::ofstream(description) << "shader \"Legacy Shaders/Diffuse\"\nsubshader\npass\n"
                               << "glsl-es2 " << KORVA_BUILTIN_SHADER_DIR << "/colored.es2.glsl\n";
    // Two kinds of resource shader: "Shaders/Old" has a description that gives the shader a name
    // of its own, and "Effects/Glow" has none. The lookups at the end show which name each is then
    // found by.
    ASSERT_TRUE(Build("resource Shaders/Old shader " + description.string() + "\nresource Effects/Glow shader\nscene A\n", false));
    EnterDataFolder();
    ShaderLoadScope scope;
    RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
    BuiltinResourceManager builtin;
    builtin.Initialize();
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    ASSERT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()), "");
    const ScriptMapper* mapper = GetScriptMapper();
    ASSERT_NE(mapper, nullptr);
    // Turns an identifier in the default resource file into the instance ID it has in this
    // process, so that the rows can state the fixed identifiers.
    const auto builtinAt = [](int64_t localIdentifier)
    { return GetPersistentManager().InstanceIDFromPathAndLocalID(BuiltinResourceManager::kResourceFile, localIdentifier); };
    struct Row
    {
        const char* name;
        int64_t localIdentifier;
    };
    const Row rows[] = {{"UI/Default", 30002},
                        {"Hidden/Internal-GUITexture", 30003},
                        {"Hidden/Internal-Error", 17},
                        {"Korva/Text", 10101},
                        {"Hidden/BlitCopy", 30011},
                        {"Hidden/BlitCopyDepth", 30012},
                        {"Hidden/Internal-DepthNormalsTexture", 30013},
                        {"Hidden/Internal-MotionVectors", 30014},
                        {"Hidden/Internal-PrePassLighting", 30016},
                        {"Hidden/Internal-StencilWrite", 30017},
                        {"Hidden/Internal-DeferredShading", 30018},
                        {"Hidden/Internal-DeferredReflections", 30019},
                        {"Hidden/Internal-CombineDepthNormals", 30020}};
    // The names must lead to the very objects of the default resource file, not to other shaders
    // of the same name, and so the instance IDs are compared.
    for (const Row& row : rows)
    {
        const Shader* shader = mapper->FindShader(row.name);
        ASSERT_NE(shader, nullptr) << row.name;
        EXPECT_EQ(shader->GetInstanceID(), builtinAt(row.localIdentifier)) << row.name;
    }
    // The graphics settings name the depth-normals shader, whose subshaders
    // answer the two "RenderType" values.
    const GraphicsSettings* graphics = GetGraphicsSettings();
    ASSERT_NE(graphics, nullptr);
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(GraphicsSettings::kDepthNormals).m_Shader.instanceID, builtinAt(30013));
    const Shader* depthNormals = mapper->FindShader("Hidden/Internal-DepthNormalsTexture");
    ASSERT_NE(depthNormals, nullptr);
    ASSERT_NE(depthNormals->GetParsedShader(), nullptr);
    EXPECT_EQ(depthNormals->GetParsedShader()->GetSubShaderCount(), 2u);
    // The data has no shader called plainly "Diffuse". The map answers the old name with the one
    // stored as "Legacy Shaders/Diffuse", and the returned shader keeps its full name.
    const Shader* legacy = mapper->FindShader("Diffuse");
    ASSERT_NE(legacy, nullptr) << "found through the legacy rename";
    EXPECT_STREQ(legacy->GetName(), "Legacy Shaders/Diffuse");
    const Shader* glow = mapper->FindShader("Glow");
    ASSERT_NE(glow, nullptr) << "a resource shader without a description goes by its asset name";
    EXPECT_EQ(mapper->FindShader("Shaders/Old"), nullptr) << "keyed by shader name, not by path";
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors).m_Shader.instanceID, builtinAt(30014))
        << "the graphics settings name the motion vectors' built-in shader";
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(GraphicsSettings::kLegacyDeferredLighting).m_Shader.instanceID, builtinAt(30016))
        << "and the light pre-pass lighting";
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredShading).m_Shader.instanceID, builtinAt(30018))
        << "and the deferred shading";
    EXPECT_EQ(graphics->GetBuiltinShaderSettings(GraphicsSettings::kDeferredReflections).m_Shader.instanceID, builtinAt(30019))
        << "and the deferred reflections";
}

// The standard material takes the data's "Standard" shader through the name
// map, and the error shader when the data has none.
class StandardMaterialTest : public DataBuildTest
{
protected:
    // Builds data with or without a "Standard" shader, loads it as start-up would and returns the
    // name of the shader the standard material ended up with. When there is no build, no material
    // or no shader it returns a text in brackets, which no shader here is called, so the
    // comparison in the test shows what was missing.
    std::string StandardShaderName(bool withStandard)
    {
        const fs::path description = fs::path(m_Folder.Path()) / "standard.txt";
        std::ofstream(description) << "shader \"Standard\"\nsubshader\npass\n"
                                   << "glsl-es2 " << KORVA_BUILTIN_SHADER_DIR << "/colored.es2.glsl\n";
        // The description file is written in both cases, and only this line decides whether the
        // data refers to it. Without it the scene is the whole description.
        const std::string resources = withStandard ? "resource Shaders/Standard shader " + description.string() + "\n" : "";
        if (!Build(resources + "scene A\n", false))
            return "(no build)";
        EnterDataFolder();
        // Lives until the function returns, so the material, the hooks and the resource table
        // below are all undone while the shader tables and the null device still exist.
        ShaderLoadScope scope;
        RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
        // The error shader comes from the engine's own table.
        GetBuiltinResourceManager().DestroyAll();
        // The engine's own table is emptied and filled again, because it may still hold objects of
        // an earlier test's data. A local manager would not do here, as the error shader is taken
        // from the global one.
        GetBuiltinResourceManager().Initialize();
        EXPECT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
        EXPECT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()), "");
        // The hooks are global pointers. They are set before the material is asked for and reset
        // to null once its shader's name has been read.
        SetShaderAssetHooks(&GetMaterialShaderAssetHooks());
        // Earlier data may have left the error shader's cache marked missing.
        ReleaseErrorShader();
        Material* standard = GetStandardMaterial();
        const Shader* shader = standard != nullptr ? standard->GetShader() : nullptr;
        // Copied into a std::string on purpose: the material is destroyed and the resource table
        // emptied before the function returns, and a plain pointer to the name would not outlive
        // them.
        const std::string name = shader != nullptr ? shader->GetName() : "(none)";
        // The material is kept across calls; the next data's shaders are others.
        if (standard != nullptr)
            DestroySingleObject(standard);
        SetShaderAssetHooks(nullptr);
        // The cached error shader is let go before the table it was taken from is emptied, so that
        // no reference to a destroyed object stays behind.
        ReleaseErrorShader();
        GetBuiltinResourceManager().DestroyAll();
        return name;
    }
};

TEST_F(StandardMaterialTest, TakesTheDatasStandardShader)
{
    EXPECT_EQ(StandardShaderName(true), "Standard");
}

TEST_F(StandardMaterialTest, TakesTheErrorShaderWhenTheDataHasNoStandardShader)
{
    EXPECT_EQ(StandardShaderName(false), "Hidden/Internal-Error");
}

TEST_F(DataBuildTest, ResourcesAreShadersFoundByTheirPathInAnyCase)
{
    // The first and the third path differ only in case. Both are accepted, so a path is not a
    // unique key in the resource manager.
    ASSERT_TRUE(Build("resource Shaders/Outline.shader shader\nresource Effects/Glow shader\nresource shaders/outline.shader shader\n"
                      "scene A\n",
                      false));
    EnterDataFolder();
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    ASSERT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()), "");
    const ResourceManager* resources = GetResourceManager();
    ASSERT_NE(resources, nullptr);
    std::vector<std::string> keys;
    // The container is walked in its own order, which is by key: "effects/glow" comes first
    // although it is the second statement.
    for (const auto& entry : resources->m_Container)
        keys.emplace_back(entry.first.c_str());
    EXPECT_EQ(keys, (std::vector<std::string>{"effects/glow", "shaders/outline.shader", "shaders/outline.shader"}))
        << "stored in lower case";
    std::vector<std::string> found;
    // The query is written in mixed case on purpose; it is folded to lower case like the stored
    // keys. The range covers both shaders that share the key.
    for (auto [it, end] = resources->GetPathRange("SHADERS/Outline.shader"); it != end; ++it)
    {
        Object* shader = it->second;
        ASSERT_NE(shader, nullptr);
        EXPECT_TRUE(shader->IsDerivedFrom(Shader::GetClassRecordStatic()));
        found.emplace_back(shader->GetName());
    }
    // Only the key is folded. Each shader keeps the case of its own statement, without the
    // extension, and the two come in the order of the description.
    EXPECT_EQ(found, (std::vector<std::string>{"Outline", "outline"}));

    std::string error;
    EXPECT_FALSE(Build("omit ResourceManager\nresource a shader\n", false, &error));
    EXPECT_EQ(error, "game.txt:2: expected no resource while the ResourceManager is omitted (line 1), found 'a'");
}

TEST_F(DataBuildTest, AnOmittedManagerFailsTheFirstPassAsCorruptDataDoes)
{
    // Leaving a manager out is allowed when building; only the reader refuses the data. Index 1 in
    // the message counts from zero, InputManager being second after PlayerSettings in the list of
    // manager classes.
    ASSERT_TRUE(Build("omit InputManager\nscene A\n", false));
    EnterDataFolder();
    EXPECT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()),
              "Failed to load InputManager (internal index #1).\r\nMost likely data file is corrupted, or built with mismatching\r\n"
              "editor and platform support versions.");
}

TEST_F(DataBuildTest, ConnectSettingsCarryTheirTestModeLines)
{
    // The two values stand in quotation marks in the description, and the quotation marks are not
    // part of what is stored, as the comparisons after loading show.
    ASSERT_TRUE(Build("set KorvaConnectSettings m_TestMode true\n"
                      "set KorvaConnectSettings m_TestEventUrl \"http://127.0.0.1:9/v1/events\"\n"
                      "set KorvaConnectSettings m_TestConfigUrl \"http://127.0.0.1:9\"\nscene A\n",
                      false));
    EnterDataFolder();
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    ASSERT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()), "");
    const KorvaConnectSettings* settings = GetKorvaConnectSettingsPtr();
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->m_TestMode);
    EXPECT_EQ(settings->m_TestEventUrl, "http://127.0.0.1:9/v1/events");
    EXPECT_EQ(settings->m_TestConfigUrl, "http://127.0.0.1:9");
    // The services are written with their construction values.
    EXPECT_EQ(settings->m_AdsSettings.m_EnabledPlatforms, 0xFFFFFFFFu);
    EXPECT_TRUE(settings->m_AnalyticsSettings.m_InitializeOnStartup);
}

TEST_F(DataBuildTest, BuildSettingsOfAnOlderEngineAreRefusedOnReading)
{
    ASSERT_TRUE(Build("set BuildSettings m_Version 4.9.9p9\nscene A\n", false));
    EnterDataFolder();
    // Drops exits recorded by earlier tests, so that the list read after the load holds only what
    // this load asked for.
    EngineClassesEnvironment::TakeExits();
    LogCapture log;
    // The returned text is ignored on purpose. A refused version shows itself as a logged message
    // and a request to exit with status 1, which the environment records so that the test goes on
    // running.
    LoadGlobalManagersFirstPass("globalgamemanagers");
    EXPECT_EQ(EngineClassesEnvironment::TakeExits(), std::vector<int>{1});
    ASSERT_FALSE(LogCapture::Entries().empty());
    EXPECT_EQ(LogCapture::Entries()[0].message, "Incompatible build settings.");
}

TEST_F(DataBuildTest, SettingsMistakesNameTheLineAndLeaveTheDataFolderAlone)
{
    ASSERT_TRUE(Build("scene A\n", false));
    // A good build comes first, and its bytes are kept. Many of the cases below name another
    // scene, so a failed build that wrote anything would very likely change this file.
    const std::string before = ReadFileBytes((DataFolder() / "globalgamemanagers").string());
    struct Case
    {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"scene B\nset PlayerSetings productName X\n",
         "game.txt:2: expected a global manager class (PlayerSettings, InputManager, TagManager, AudioManager, ScriptMapper, "
         "MonoManager, GraphicsSettings, TimeManager, DelayedCallManager, PhysicsManager, BuildSettings, QualitySettings, "
         "ResourceManager, NetworkManager, MasterServerInterface, Physics2DSettings, RuntimeInitializeOnLoadManager, "
         "CloudWebServicesManager, KorvaAnalyticsManager, KorvaConnectSettings), found 'PlayerSetings'"},
        {"omit Camera\n", nullptr},
        {"set PlayerSettings productNam X\n", "game.txt:1: expected a stored field of PlayerSettings, found 'productNam'"},
        {"set TimeManager \"Fixed Timestep\" fast\n",
         "game.txt:1: expected a finite number for the float field 'Fixed Timestep', found 'fast'"},
        {"set PlayerSettings defaultScreenWidth 1.5\n",
         "game.txt:1: expected an integer that fits the 32-bit field 'defaultScreenWidth', found '1.5'"},
        {"set PlayerSettings m_MTRendering 1\n", "game.txt:1: expected true or false for the bool field 'm_MTRendering', found '1'"},
        {"scene B\nset MonoManager m_Scripts X\n", "game.txt:2: expected an array of numbers, bools or strings, found 'm_Scripts'"},
        {"set GraphicsSettings m_Shader X\n", "game.txt:1: expected a stored field of GraphicsSettings, found 'm_Shader'"},
        {"omit TimeManager\nset TimeManager m_TimeScale 2\n",
         "game.txt:2: expected a manager that is not omitted (line 1), found 'TimeManager'"},
        {"scene B\nsettings QualitySettings\nend\n",
         "game.txt:2: expected a scene manager class that can be written (RenderSettings, LightmapSettings), found "
         "'QualitySettings'"},
        {"scene B\nsettings LightmapSettings\nset m_Lightmap.size 2\nend\n",
         "game.txt:3: expected a stored field of LightmapSettings, found 'm_Lightmap.size'"},
        {"scene B\nsettings LightmapSettings\nset m_Lightmaps.size 2000000\nend\n",
         "game.txt:3: expected a count of elements up to 1048576 'm_Lightmaps.size', found '2000000'"},
        {"set LightmapSettings m_LightmapsMode 0\nscene B\n", nullptr},
        {"scene B\nsettings LightmapSettings\nset m_Lightmaps.size 1\nref m_Lightmaps.0.m_Lightmap Nope\nend\n",
         "game.txt:4: expected an asset of this scene, found 'Nope'"},
        {"scene B\nasset Beep clip\nend\nsettings LightmapSettings\nref m_LightmapsMode Beep\nend\n",
         "game.txt:5: expected a reference field of LightmapSettings, found 'm_LightmapsMode'"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(c.text, false, &error)) << c.text;
        // Both rows with a null error name a class that is not a global manager, Camera and
        // LightmapSettings. The search from position 0 for a result of 0 is a test for how the
        // text begins.
        if (c.error != nullptr)
            EXPECT_EQ(error, c.error) << c.text;
        else
            EXPECT_EQ(error.rfind("game.txt:1: expected a global manager class (", 0), 0u) << error;
    }
    // One comparison after the whole loop is enough, because a change made by any of the failed
    // builds would still be there. The folder listing also shows that no staging folder was left
    // behind.
    EXPECT_EQ(ReadFileBytes((DataFolder() / "globalgamemanagers").string()), before);
    EXPECT_EQ(FolderNames(m_Folder.Path()), (std::vector<std::string>{"Data", "Info.plist"}));
}

// A scene's settings block is the scene's own manager, its arrays grown and
// their elements set; a renderer's lightmap lines reach its stored indices.
TEST_F(DataBuildTest, ASceneSettingsBlockIsTheScenesOwnManagerWithGrownArrays)
{
    const std::string png = (fs::path(m_Folder.Path()) / "light.png").string();
    // The pixels do not matter here; the file only has to be a PNG that the texture asset accepts.
    ASSERT_TRUE(EncodeImageToPNG(Image(2, 2, kTexFormatRGBA32), png.c_str()));
    // Growing comes before filling: a ".size" line makes the elements, and a line with an index
    // then sets one field of an element that exists. Elements no line mentions keep their
    // defaults, which is what the checks on index 2 rely on. The second index, 65535, is the
    // 0xFFFF expected from the renderer.
    ASSERT_TRUE(Build("scene A\n"
                      "asset Light texture " +
                          png +
                          "\n"
                          "object Lit\n"
                          "component MeshRenderer\n"
                          "ushort m_LightmapIndex 1\n"
                          "ushort m_LightmapIndexDynamic 65535\n"
                          "Vector4 m_LightmapTilingOffset 0.5 0.5 0.25 0\n"
                          "end\n"
                          "settings LightmapSettings\n"
                          "set m_LightmapsMode 0\n"
                          "set m_Lightmaps.size 3\n"
                          "set m_EnlightenSceneMapping.m_Systems.size 2\n"
                          "set m_EnlightenSceneMapping.m_Systems.1.rendererIndex 1\n"
                          "set m_EnlightenSceneMapping.m_Systems.1.rendererSize 1\n"
                          "set m_EnlightenSceneMapping.m_Systems.1.atlasIndex 1\n"
                          "set m_EnlightenSceneMapping.m_Renderers.size 2\n"
                          "set m_EnlightenSceneMapping.m_Renderers.1.systemId 1\n"
                          "set m_EnlightenSceneMapping.m_SystemAtlases.size 2\n"
                          "set m_EnlightenSceneMapping.m_SystemAtlases.1.firstSystemId 1\n"
                          "ref m_Lightmaps.1.m_IndirectLightmap Light\n"
                          "end\n",
                      false));
    EnterDataFolder();
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("level0"), 0);
    dynamic_array<Object*> found(MemLabel::TempAlloc);
    Object::FindObjectsOfType(LightmapSettings::GetClassRecordStatic(), found, false);
    // Exactly one object: the block describes the scene's own settings and does not add a second
    // set beside default ones.
    ASSERT_EQ(found.size(), 1u);
    const LightmapSettings& settings = static_cast<const LightmapSettings&>(*found[0]);
    EXPECT_EQ(settings.GetLightmapsMode(), 0);
    ASSERT_EQ(settings.GetLightmaps().size(), 3u);
    EXPECT_EQ(settings.GetLightmaps()[2].m_Lightmap.GetInstanceID(), 0) << "a grown element refers to nothing";
    // A scene's first listed asset has local identifier 2 in its shared assets file, the next one
    // 3, and so on. The other asset tests count the same way.
    EXPECT_EQ(settings.GetLightmaps()[1].m_IndirectLightmap.GetInstanceID(),
              GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", 2))
        << "the scene's texture";
    const EnlightenSceneMapping& mapping = settings.GetEnlightenSceneMapping();
    // The two arrays refer to each other: renderer entry 1 names system 1, and system 1 names
    // renderer entry 1. Changing a size or an index in the description has to keep these in step.
    ASSERT_EQ(mapping.GetSystems().size(), 2u) << "the mapping passed its read's checks";
    EXPECT_EQ(mapping.GetSystems()[1].rendererIndex, 1u);
    EXPECT_EQ(mapping.GetSystems()[1].atlasIndex, 1);
    EXPECT_EQ(mapping.GetRendererInformation().size(), 2u);
    EXPECT_EQ(mapping.GetSystemAtlases().size(), 2u);

    const std::vector<GameObject*> objects = LoadedGameObjects();
    ASSERT_EQ(objects.size(), 1u);
    const auto* renderer = static_cast<const Renderer*>(objects[0]->QueryComponentByType(MeshRenderer::GetClassRecordStatic()));
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetLightmapIndex(), 1);
    EXPECT_EQ(renderer->GetDynamicLightmapIndex(), 0xFFFF);
    EXPECT_EQ(renderer->GetLightmapTilingOffset(), Vector4f(0.5f, 0.5f, 0.25f, 0.0f));
}

TEST_F(DataBuildTest, ScriptFieldMistakesNameTheFileAndLine)
{
    struct Case
    {
        const char* fields;
        const char* error;
    };
    // The reported line is 4 throughout, because the loop puts three lines before the fields:
    // scene, object and script. Values just past a limit are used where there is one, such as 256
    // for a byte. "P:AudioSource" names an object that exists but lacks that component, and gets
    // the same message as an unknown object.
    const Case cases[] = {
        {"int hp seven\n", "game.txt:4: expected a number that fits 'int hp', found 'seven'"},
        {"byte b 256\n", "game.txt:4: expected a number that fits 'byte b', found '256'"},
        {"bool alive yes\n", "game.txt:4: expected true or false, found 'yes'"},
        {"Vector3 spawn 1 2\n", "game.txt:4: expected 3 values for Vector3, found the end of the line"},
        {"Widget w 1\n",
         "game.txt:4: expected a field type (see korva-data --help) or '{' after a nested class's field name, found 'Widget'"},
        {"ref target Nobody\n",
         "game.txt:4: expected a game object of this scene (<name>[:<Component>]), a clip of its assets or a script asset's path, found "
         "'Nobody'"},
        {"ref font builtin NoSuchFont.ttf\n",
         "game.txt:4: expected a game object of this scene (<name>[:<Component>]), a clip of its assets or a script asset's path, found "
         "'builtin:NoSuchFont.ttf'"},
        {"ref source P:AudioSource\n",
         "game.txt:4: expected a game object of this scene (<name>[:<Component>]), a clip of its assets or a script asset's path, found "
         "'P:AudioSource'"},
        {"GUIStyle[] styles fontSize 3 name A\n",
         "game.txt:4: expected 'name' beginning each element of 'GUIStyle[] styles', found 'fontSize'"},
        {"GUIStyle[] styles name A fontSize\n", "game.txt:4: expected the value of GUIStyle member 'fontSize', found the end of the line"},
        {"GUIStyle[] styles name A colour 3\n",
         "game.txt:4: expected a GUIStyle member (name, fontSize, fontStyle, alignment, wordWrap, richText, clipping, imagePosition, "
         "fixedWidth, fixedHeight, stretchWidth, stretchHeight, border, margin, padding, overflow), found 'colour'"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build(std::string("scene A\nobject P\nscript Game.Greeter\n") + c.fields + "end\n", false, &error)) << c.fields;
        EXPECT_EQ(error, c.error) << c.fields;
    }
}

namespace
{
// The stream bytes of one typed line.
std::vector<uint8_t> ScriptFieldBytes(const std::string& type, std::vector<std::string> values)
{
    // Builds by hand the record that the parser would make from one field line, so the encoder can
    // be tested without a description or a bundle. The field's name is the same in each call, so
    // differences in the bytes come from the type and the values.
    DataScriptField field;
    field.type = type;
    field.name = "styles";
    field.values = std::move(values);
    field.line = 1;
    std::vector<uint8_t> bytes;
    std::string error;
    // An EXPECT is needed here because the function returns a value, and ASSERT can only be used
    // where a plain return is allowed. The resolver is empty, as no style member used below is a
    // reference.
    EXPECT_TRUE(EncodeDataScriptFields({field}, DataReferenceResolver(), "game.txt", bytes, error)) << error;
    return bytes;
}
} // namespace

TEST(DataScriptFields, AnArrayOfStylesIsItsCountThenEachStyleAsASingleStyleLineWritesIt)
{
    const std::vector<uint8_t> first = ScriptFieldBytes("GUIStyle", {"name", "Fancy", "fontSize", "3", "margin", "1", "2", "3", "4"});
    // A style whose name is the word "name", which is also the member that begins each element.
    // This is the value that could make an array split in the wrong place.
    const std::vector<uint8_t> second = ScriptFieldBytes("GUIStyle", {"name", "name", "wordWrap", "true"});
    ASSERT_FALSE(first.empty());
    EXPECT_NE(first, second);
    // A single style takes every member, a repeated name included.
    EXPECT_EQ(ScriptFieldBytes("GUIStyle", {"name", "Plain", "wordWrap", "true", "name", "name"}), second);

    struct Row
    {
        std::vector<std::string> values;
        std::vector<std::vector<uint8_t>> elements;
    };
    const Row rows[] = {
        {{}, {}},
        {{"name", "Fancy", "fontSize", "3", "margin", "1", "2", "3", "4"}, {first}},
        // A style named "name" begins one element, not two.
        {{"name", "Fancy", "fontSize", "3", "margin", "1", "2", "3", "4", "name", "name", "wordWrap", "true"}, {first, second}},
    };
    for (const Row& row : rows)
    {
        // The count comes first, as four bytes with the lowest first: two styles give 2, 0, 0, 0.
        // Setting just the first byte is enough for the small counts in these rows. The elements
        // follow with nothing between them.
        std::vector<uint8_t> expected(4, 0);
        expected[0] = static_cast<uint8_t>(row.elements.size());
        for (const std::vector<uint8_t>& element : row.elements)
            expected.insert(expected.end(), element.begin(), element.end());
        // Both spellings of a list type must give the same bytes, so each row is checked twice.
        for (const char* type : {"GUIStyle[]", "List<GUIStyle>"})
            EXPECT_EQ(ScriptFieldBytes(type, row.values), expected) << type << " of " << row.elements.size();
    }
}

// A script asset is read in the same load as its script, so the script must be
// read first; scripts of scene behaviours only stay out of the preload data.
TEST_F(DataBuildTest, ThePreloadDataListsTheScriptAssetsScriptsBeforeThem)
{
    // Three assets use two scripts, and a scene object uses a third. The repeated script shows
    // that each is listed once, and Game.Greeter, used only in the scene, must not be listed at
    // all.
    ASSERT_TRUE(Build("asset A/One script Game.Tuning\nint lives 3\nend\nasset A/Two script Game.Tuning\nend\n"
                      "asset A/Three script Game.Other\nend\nscene A\nobject P\nscript Game.Greeter\nend\n",
                      false));
    EnterDataFolder();
    // Without the scripting runtime the scripts find no class, which is said.
    LogCapture log;
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("globalgamemanagers.assets"), 0);
    // The preload data is the object with local identifier 1 in the global assets file.
    Object* preload = Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("globalgamemanagers.assets", 1));
    ASSERT_NE(preload, nullptr);
    ASSERT_TRUE(preload->IsDerivedFrom(PreloadData::GetClassRecordStatic()));
    std::vector<std::string> listed;
    for (const PPtr<Object>& asset : static_cast<PreloadData*>(preload)->m_Assets)
    {
        Object* object = Object::IDToPointer(asset.GetInstanceID());
        ASSERT_NE(object, nullptr);
        listed.push_back(std::string(object->GetClassRecord().className) + " " + object->GetName());
    }
    // The order is the point of the test: scripts in the order of their first use, then the assets
    // in the order of the description. A script goes by its class name without the namespace, and
    // an asset by the last part of its path.
    EXPECT_EQ(listed, (std::vector<std::string>{"MonoScript Tuning", "MonoScript Other", "MonoBehaviour One", "MonoBehaviour Two",
                                                "MonoBehaviour Three"}));
}

// A prefab is written among the global assets, outside every scene, and the
// network manager finds it by its GUID; objects after the scene line are the
// scene's again.
TEST_F(DataBuildTest, APrefabIsAGlobalAssetTheNetworkManagerKnowsByItsGUID)
{
    ASSERT_TRUE(Build("prefab Ball guid 0123456789abcdef0000000000000001\n"
                      "object Ball position 1 2 3\n"
                      "component NetworkView\n"
                      "uint m_ViewID.m_ID 5\n"
                      "uint m_ViewID.m_Type 1\n"
                      "end\n"
                      "object Core parent Ball tag Player\n"
                      "script Game.Greeter\n"
                      "end\n"
                      "component NetworkView\n"
                      "end\n"
                      "scene A\n"
                      "object Floor\n",
                      false));
    EnterDataFolder();
    ASSERT_EQ(std::string(LoadGlobalManagersFirstPass("globalgamemanagers").c_str()), "");
    LogCapture log; // the scripts find no class without the scripting runtime
    ASSERT_EQ(std::string(LoadGlobalManagersSecondPass("globalgamemanagers", "globalgamemanagers.assets", ~0u).c_str()), "");
    NetworkManager* network = GetNetworkManagerPtr();
    ASSERT_NE(network, nullptr);
    // One entry is expected, for the root; Core is part of the same prefab and has no GUID of its
    // own. The check also makes the begin() on the next line valid.
    ASSERT_EQ(network->GetAssetToPrefab().size(), 1u);
    const auto& [guid, prefab] = *network->GetAssetToPrefab().begin();
    // The engine's text of a GUID: each word from its lowest four bits up.
    EXPECT_EQ(GUIDToString(guid), "0123456789abcdef0000000000000001");
    GameObject* root = prefab;
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Ball");
    EXPECT_EQ(root->GetTransform().GetLocalPosition(), Vector3f(1, 2, 3));
    ASSERT_EQ(root->GetTransform().GetChildrenCount(), 1u);
    GameObject& core = *root->GetTransform().GetChild(0).GetGameObjectPtr();
    EXPECT_STREQ(core.GetName(), "Core");
    // The description gives the tag by its name, Player, and the object stores its number, 6.
    EXPECT_EQ(core.GetTag(), 6u);
    const auto* rootView = static_cast<const NetworkView*>(root->QueryComponentByType(NetworkView::GetClassRecordStatic()));
    ASSERT_NE(rootView, nullptr);
    // A component line reaches a field of a stored record by its dotted name.
    EXPECT_EQ(rootView->GetViewID(), (NetworkViewID{0, 5, 1}));
    EXPECT_NE(core.QueryComponentByType(NetworkView::GetClassRecordStatic()), nullptr);
    EXPECT_EQ(core.GetComponentCount(), 3u) << "transform, script behaviour and network view";
    // The map in the other direction has to know the prefab as well, keyed by the root object's
    // instance ID.
    EXPECT_EQ(network->GetPrefabToGUID().count(root->GetInstanceID()), 1u);

    // The scene holds only its own object.
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("level0"), 0);
    std::vector<std::string> names;
    for (GameObject* object : LoadedGameObjects())
        names.push_back(object->GetName());
    // The prefab's two objects are still loaded from the global assets, and LoadedGameObjects does
    // not tell files apart, so they appear beside Floor, the one object that level0 added.
    EXPECT_EQ(names, (std::vector<std::string>{"Ball", "Core", "Floor"}));

    std::string error;
    // The prefab line has to be followed by an object line, its root. Here the scene follows at
    // once, and the error points back to the prefab statement.
    EXPECT_FALSE(Build("prefab Ball guid 0123456789abcdef0000000000000001\nscene A\n", false, &error));
    EXPECT_EQ(error, "game.txt:1: expected an object line after the prefab statement, found 'Ball'");
}

// A texture asset from a PNG our encoder writes, converted and mip-mapped,
// read back from the scene's shared assets; and the mistakes it names.
TEST_F(DataBuildTest, ATextureAssetIsItsPictureStoredAsATexture)
{
    Image picture(4, 2, kTexFormatRGBA32);
    for (int32_t i = 0; i < 8; ++i)
    {
        // Rows are rowBytes apart and pixels four bytes: i = 5 is row 1, column 1, at rowBytes +
        // 4. Each pixel gets its own red, green and alpha value, so swapped channels or rows
        // cannot pass the comparison below.
        uint8_t* pixel = picture.data + (i / 4) * picture.rowBytes + (i % 4) * 4;
        pixel[0] = static_cast<uint8_t>(i * 30);
        pixel[1] = static_cast<uint8_t>(255 - i);
        pixel[2] = 9;
        pixel[3] = static_cast<uint8_t>(100 + i);
    }
    ASSERT_TRUE(EncodeImageToPNG(picture, (fs::path(m_Folder.Path()) / "tile.png").string().c_str()));
    const std::string png = (fs::path(m_Folder.Path()) / "tile.png").string();
    ASSERT_TRUE(Build("scene A\nasset Tile texture " + png +
                          " mipmaps readable format rgba32 filter point wrap clamp aniso 3\n"
                          "asset Plain texture " +
                          png + "\n",
                      false));
    EnterDataFolder();
    LogCapture log;
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("sharedassets0.assets"), 0);
    // The scene's first asset is identifier 2 and its second is 3, in the order of the
    // description.
    auto* tile =
        dynamic_cast<Texture2D*>(Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", 2)));
    ASSERT_NE(tile, nullptr);
    EXPECT_STREQ(tile->GetName(), "Tile");
    EXPECT_EQ(tile->GetDataWidth(), 4);
    EXPECT_EQ(tile->GetTextureFormat(), kTexFormatRGBA32);
    // Halving 4 by 2 down to one pixel gives 4x2, 2x1 and 1x1, three levels in all.
    EXPECT_EQ(tile->CountMipmaps(), 3);
    EXPECT_TRUE(tile->IsReadable());
    EXPECT_EQ(tile->GetFilterMode(), 0);
    EXPECT_EQ(tile->GetWrapMode(), 1);
    EXPECT_EQ(tile->GetAnisoLevel(), 3);
    ASSERT_NE(tile->GetTextureData(), nullptr);
    // 32 bytes is the first level alone, 4 x 2 pixels of 4 bytes; the smaller levels come after it
    // and are not compared.
    EXPECT_EQ(std::memcmp(tile->GetTextureData()->GetData(), picture.data, 32), 0) << "the picture's rows, bottom first";
    auto* plain =
        dynamic_cast<Texture2D*>(Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", 3)));
    ASSERT_NE(plain, nullptr);
    // The second asset names no options, so this and the next two checks pin the defaults: ARGB32,
    // not readable and a single level.
    EXPECT_EQ(plain->GetTextureFormat(), kTexFormatARGB32);
    EXPECT_FALSE(plain->IsReadable());
    EXPECT_EQ(plain->CountMipmaps(), 1);

    struct Case
    {
        std::string line;
        std::string error;
    };
    // The file exists and has content that is no PNG, so the message concerns the format and not a
    // file that cannot be opened.
    const std::string notPng = (fs::path(m_Folder.Path()) / "game.txt").string();
    std::ofstream(notPng) << "not a picture";
    const Case cases[] = {
        {"asset T texture " + png + " format dxt5", "game.txt:2: expected a format (rgba32, rgb24 or alpha8), found 'dxt5'"},
        {"asset T texture " + png + " aniso 17", "game.txt:2: expected an anisotropy level (0 to 16), found '17'"},
        {"asset T texture " + png + " shiny",
         "game.txt:2: expected a texture option (mipmaps, readable, stream, format, filter, wrap or aniso), found 'shiny'"},
        {"asset T texture " + notPng, "game.txt:2: expected a PNG file, found '" + notPng + "'"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build("scene A\n" + c.line + "\n", false, &error));
        EXPECT_EQ(error, c.error);
    }
}

// A scene material names its built-in shader under the built-in table's path:
// the player finds the shader the default resources loaded, not a second
// copy read from the file under its bare name.
TEST_F(DataBuildTest, SceneMaterialsReferToTheLoadedBuiltinShader)
{
    // The first material names its shader, the second gives the local identifier. Both ways have
    // to end in the same kind of reference into the default resources.
    ASSERT_TRUE(Build("scene A\nasset Look material Korva/Sprite\nasset Text material 10101\n", false));
    EnterDataFolder();
    ShaderLoadScope scope;
    RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
    BuiltinResourceManager builtin;
    builtin.Initialize();
    LogCapture log;
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("sharedassets0.assets"), 0);
    struct Row
    {
        int64_t material;
        int64_t shader;
    };
    for (const Row& row : {Row{2, 30001}, Row{3, 10101}})
    {
        SCOPED_TRACE(row.shader);
        auto* material = dynamic_cast<Material*>(
            Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", row.material)));
        ASSERT_NE(material, nullptr);
        // The expected ID is made from the resource file's registered path. A reference under
        // another path to the same file would get a different instance ID and fail here, even
        // though the shader would look the same.
        EXPECT_EQ(material->GetShaderInstanceID(),
                  GetPersistentManager().InstanceIDFromPathAndLocalID(BuiltinResourceManager::kResourceFile, row.shader));
    }
}

// Sprite and material assets over a texture asset: the sprite's quad about
// its pivot and its texture, the material's built-in shader and saved values,
// and a sprite renderer referring to both with an empty slot after them; and
// the mistakes they name.
TEST_F(DataBuildTest, SpriteAndMaterialAssetsReferToTheSceneTexture)
{
    Image picture(64, 32, kTexFormatRGBA32);
    std::memset(picture.data, 200, static_cast<size_t>(picture.rowBytes) * 32);
    const std::string png = (fs::path(m_Folder.Path()) / "atlas.png").string();
    ASSERT_TRUE(EncodeImageToPNG(picture, png.c_str()));
    ASSERT_TRUE(Build(
        "scene A\nasset Atlas texture " + png +
            "\nasset Piece sprite Atlas rect 2 4 32 16 pivot 0.25 0.5 ppu 16 border 1 2 3 4 packed rectangle rotation flip-h\n"
            "asset Look material Korva/Sprite texture _MainTex Atlas color _Color 1 0.5 0.25 1 float _Cutoff 0.5 keyword B keyword A\n"
            "asset Same material 30001\n"
            "object Thing\ncomponent SpriteRenderer\nref m_Sprite Piece\nrefs m_Materials Look null\nend\n",
        false));
    EnterDataFolder();
    // The material's shader is in the default resources, as a player finds them.
    RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
    BuiltinResourceManager builtin;
    builtin.Initialize();
    LogCapture log;
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("sharedassets0.assets"), 0);
    // Looks an object up by its local identifier in the scene's shared assets. They follow the
    // description: Atlas 2, Piece 3, Look 4 and Same 5.
    const auto at = [](int64_t id)
    { return Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", id)); };
    auto* atlas = dynamic_cast<Texture2D*>(at(2));
    auto* sprite = dynamic_cast<Sprite*>(at(3));
    auto* look = dynamic_cast<Material*>(at(4));
    auto* same = dynamic_cast<Material*>(at(5));
    ASSERT_NE(atlas, nullptr);
    ASSERT_NE(sprite, nullptr);
    ASSERT_NE(look, nullptr);
    ASSERT_NE(same, nullptr);
    EXPECT_EQ(sprite->GetRect(), Rectf(2.0f, 4.0f, 32.0f, 16.0f));
    EXPECT_EQ(sprite->GetPixelsToUnits(), 16.0f);
    EXPECT_EQ(sprite->GetBorder(), Vector4f(1.0f, 2.0f, 3.0f, 4.0f));
    // The offset is the pivot's distance from the rect's centre in pixels: (0.25 - 0.5) x 32 = -8
    // across and (0.5 - 0.5) x 16 = 0 up.
    EXPECT_EQ(sprite->GetOffset(), Vector2f(-8.0f, 0.0f));
    const SpriteRenderData& rd = sprite->GetRenderData();
    EXPECT_EQ(rd.texture.instanceID, atlas->GetInstanceID());
    // The words packed, rectangle and flip-h set three separate bits, 1 + 2 + 4 = 7.
    EXPECT_EQ(rd.settingsRaw, 1u | 2u | (1u << 2));
    // The scale is the 16 pixels per unit, and the shift is the pivot's place in the texture: 2 +
    // 0.25 x 32 = 10 across and 4 + 0.5 x 16 = 12 up.
    EXPECT_EQ(rd.uvTransform, Vector4f(16.0f, 2.0f + 8.0f, 16.0f, 4.0f + 8.0f));
    ASSERT_EQ(rd.shared->vertices.size(), 4u);
    // Corners are measured from the pivot and divided by the pixels per unit. To the left and
    // below lie 8 pixels each, giving -0.5 and -0.5; to the right lie 24 pixels and above 8,
    // giving 1.5 and 0.5 for the last corner.
    EXPECT_EQ(rd.shared->vertices[0].pos, Vector3f(-0.5f, -0.5f, 0.0f));
    EXPECT_EQ(rd.shared->vertices[3].pos, Vector3f(1.5f, 0.5f, 0.0f));
    EXPECT_EQ(rd.shared->indices.size(), 6u);
    Object* shader = Object::IDToPointer(look->GetShaderInstanceID());
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->GetName(), "Korva/Sprite");
    // The name and the identifier 30001 stand for the same built-in shader.
    EXPECT_EQ(same->GetShaderInstanceID(), look->GetShaderInstanceID());
    // The description lists B before A; the material stores its keywords sorted and separated by a
    // blank.
    EXPECT_STREQ(look->GetShaderKeywords().c_str(), "A B");
    // Saved properties are keyed by the number of an interned name and not by its text, so the
    // names have to be interned before the lookup.
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    FastPropertyName color;
    color.Init("_Color");
    ASSERT_EQ(look->GetSavedProperties().m_TexEnvs.count(mainTex.index), 1u);
    EXPECT_EQ(look->GetSavedProperties().m_TexEnvs[mainTex.index].m_Texture.instanceID, atlas->GetInstanceID());
    EXPECT_EQ(look->GetSavedProperties().m_Colors[color.index], ColorRGBAf(1.0f, 0.5f, 0.25f, 1.0f));
    EXPECT_EQ(look->GetSavedProperties().m_Floats.size(), 1u);
    // The scene is loaded after its shared assets, and the renderer's references must lead to the
    // sprite and the material objects already checked above.
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("level0"), 0);
    dynamic_array<Object*> renderers(MemLabel::TempAlloc);
    Object::FindObjectsOfType(SpriteRenderer::GetClassRecordStatic(), renderers, false);
    ASSERT_EQ(renderers.size(), 1u);
    auto* renderer = static_cast<SpriteRenderer*>(renderers[0]);
    EXPECT_EQ(renderer->GetSprite(), sprite->GetInstanceID());
    // "null" keeps its slot, empty.
    ASSERT_EQ(renderer->GetMaterialCount(), 2);
    EXPECT_EQ(renderer->GetMaterial(0), look->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterial(1), 0);

    struct Case
    {
        std::string line;
        std::string error;
    };
    const Case cases[] = {
        {"asset S sprite Atlas", "game.txt:3: expected rect, found the end of the line"},
        {"asset S sprite Atlas rect 0 0 65 1", "game.txt:3: expected a rect inside the texture 'Atlas', found 'rect'"},
        {"asset S sprite Missing rect 0 0 1 1", "game.txt:3: expected a texture asset of the scene, found 'Missing'"},
        {"asset S sprite Atlas rect 0 0 1 1 ppu 0", "game.txt:3: expected a positive number of pixels per unit, found '0'"},
        {"asset S sprite Atlas rect 0 0 1 1 rotation sideways",
         "game.txt:3: expected a rotation (none, flip-h, flip-v, rotate-180 or rotate-90), found 'sideways'"},
        {"asset M material Korva/Nothing", "game.txt:3: expected a built-in shader name or identifier, found 'Korva/Nothing'"},
        {"asset M material Korva/Sprite shiny", "game.txt:3: expected a material value (texture, color, float or keyword), found 'shiny'"},
    };
    for (const Case& c : cases)
    {
        std::string error;
        EXPECT_FALSE(Build("scene A\nasset Atlas texture " + png + "\n" + c.line + "\n", false, &error)) << c.line;
        EXPECT_EQ(error, c.error);
    }
}

// Font assets from a font file the set-up installs: a dynamic font embedding
// the file, and a static one whose characters the tool drew into its texture
// with their records and the file's kerning; each with its 8-bit texture and
// its material on the text shader. And the mistakes they name.
TEST_F(DataBuildTest, FontAssetsAreDynamicOverTheFileOrDrawnIntoAStaticFontsTexture)
{
    const std::string file = KORVA_BUILTIN_FONT_FILE;
    // Options may come in any order: the second font gives its size before its file. The word
    // "characters" makes that font static, and a name with a blank in it needs quotation marks.
    ASSERT_TRUE(Build("scene A\nfont Label file " + file + " size 32 names \"DejaVu Sans\" Other\nfont Digits size 20 file " + file +
                          " characters \"VA 10A\"\n",
                      false));
    EnterDataFolder();
    RegisterBuiltinResourceFiles(m_Folder.Path().c_str());
    BuiltinResourceManager builtin;
    builtin.Initialize();
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("sharedassets0.assets"), 0);
    const auto at = [](int64_t id)
    { return Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", id)); };
    FastPropertyName mainTex;
    mainTex.Init("_MainTex");
    // Fonts at 2 and 3; after the scene's assets, each font's texture and material.
    struct Row
    {
        int64_t font, texture, material;
        bool dynamic;
        int32_t size;
    };
    // Each font owns one texture and one material, numbered after all the listed assets: 4 and 5
    // for the first font, 6 and 7 for the second. One more asset in the description would shift
    // these four numbers.
    for (const Row& row : {Row{2, 4, 5, true, 32}, Row{3, 6, 7, false, 20}})
    {
        SCOPED_TRACE(row.font);
        auto* font = dynamic_cast<TextRendering::Font*>(at(row.font));
        auto* texture = dynamic_cast<Texture2D*>(at(row.texture));
        auto* material = dynamic_cast<Material*>(at(row.material));
        ASSERT_NE(font, nullptr);
        ASSERT_NE(texture, nullptr);
        ASSERT_NE(material, nullptr);
        EXPECT_EQ(font->IsDynamic(), row.dynamic);
        EXPECT_EQ(font->GetFontSize(), row.size);
        EXPECT_EQ(font->GetTexture(), texture->GetInstanceID());
        EXPECT_EQ(font->GetMaterial(), material->GetInstanceID());
        EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);
        EXPECT_EQ(texture->GetDataWidth(), 256);
        EXPECT_EQ(material->GetShaderInstanceID(),
                  GetPersistentManager().InstanceIDFromPathAndLocalID(BuiltinResourceManager::kResourceFile, 10101));
        ASSERT_EQ(material->GetSavedProperties().m_TexEnvs.count(mainTex.index), 1u);
        EXPECT_EQ(material->GetSavedProperties().m_TexEnvs[mainTex.index].m_Texture.instanceID, texture->GetInstanceID());
    }
    auto* label = dynamic_cast<TextRendering::Font*>(at(2));
    auto* digits = dynamic_cast<TextRendering::Font*>(at(3));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(digits, nullptr);
    // Opened at the end, the stream's position is the file's size, which must equal the embedded
    // data: the font holds the whole file.
    std::ifstream in(file, std::ios::binary | std::ios::ate);
    EXPECT_EQ(label->GetContent().m_FontData.size(), static_cast<size_t>(in.tellg()));
    const auto& names = label->GetContent().m_FontNames;
    EXPECT_NE(std::find(names.begin(), names.end(), "Other"), names.end());

    // The static font: "VA 10A" gives five characters, none other; each glyph
    // is the texels of its cell, its quad and uv padded as the atlas pads them.
    const TextRendering::FontContent& content = digits->GetContent();
    // A static font carries no font file; it has only the characters drawn when the data was
    // built. "VA 10A" gives V, A, the blank, 1 and 0, with the second A adding nothing.
    EXPECT_TRUE(content.m_FontData.empty());
    ASSERT_EQ(content.m_CharacterRects.size(), 5u);
    EXPECT_TRUE(digits->HasCharacter('A'));
    EXPECT_TRUE(digits->HasCharacter('1'));
    EXPECT_FALSE(digits->HasCharacter('B'));
    EXPECT_GT(content.m_Ascent, 0.0f);
    EXPECT_LT(content.m_Descent, 0.0f);
    EXPECT_GT(digits->GetLineSpacing(), content.m_Ascent);
    auto* page = dynamic_cast<Texture2D*>(at(6));
    ASSERT_NE(page, nullptr);
    const int32_t height = page->GetDataHeight();
    // A power of two shares no bit with the number just below it: 64 & 63 is 0, while 96 & 95 is
    // 64.
    EXPECT_EQ(height & (height - 1), 0) << height;
    Rectf vert, uv;
    bool flipped = true;
    // flipped starts as true, so the false expected next proves that the call wrote it.
    digits->GetCharacterRenderInfo('A', 0, 0, vert, uv, flipped);
    EXPECT_FALSE(flipped);
    EXPECT_GT(vert.width, 2.0f);
    // The quad's height is negative because it is measured downwards from its top edge. The uv
    // height has the same sign, so the two comparisons below show one texel for each pixel.
    EXPECT_LT(vert.height, -2.0f);
    EXPECT_FLOAT_EQ(uv.width * 256.0f, vert.width);
    EXPECT_FLOAT_EQ(-uv.height * static_cast<float>(height), -vert.height);
    const uint8_t* texels = page->GetTextureData()->GetData();
    // uv runs from 0 to 1 over a page 256 texels wide and height texels high, so multiplying by
    // these gives texel positions. As the uv height is negative, top is the smaller row number,
    // and the loop runs upwards from top to bottom.
    const int32_t left = static_cast<int32_t>(uv.x * 256.0f), bottom = static_cast<int32_t>(uv.y * static_cast<float>(height));
    const int32_t top = bottom + static_cast<int32_t>(uv.height * static_cast<float>(height));
    int inked = 0, border = 0;
    for (int32_t y = top; y < bottom; ++y)
    {
        for (int32_t x = left; x < left + static_cast<int32_t>(uv.width * 256.0f); ++x)
        {
            // Rows of the 8-bit page are 256 bytes apart, one byte for each texel, which is the
            // width checked earlier for both fonts.
            const uint8_t texel = texels[static_cast<size_t>(y) * 256 + x];
            inked += texel != 0 ? 1 : 0;
            // Counts inked texels in the cell's first and last rows and in its first column. Ink
            // there would mean that neighbouring glyphs can bleed in when the texture is filtered.
            border += texel != 0 && (y == top || y == bottom - 1 || x == left) ? 1 : 0;
        }
    }
    EXPECT_GT(inked, 20);
    EXPECT_EQ(border, 0) << "the padding stays clear";
    EXPECT_GT(digits->GetCharacterAdvance(' ', 0, 0), 0.0f);
    digits->GetCharacterRenderInfo(' ', 0, 0, vert, uv, flipped);
    // A blank moves the pen but has nothing to draw, so its advance is positive and its uv rect is
    // empty.
    EXPECT_EQ(uv, Rectf(0.0f, 0.0f, 0.0f, 0.0f));
    // Another size is only found with the static font's flag.
    int32_t flags = 0;
    // The font was drawn at size 20 only. Asked for size 40 it finds no record, returns no advance
    // and says why in the flags.
    EXPECT_EQ(digits->GetCharacterAdvance('A', 40, 0, &flags), 0.0f);
    EXPECT_EQ(flags, TextRendering::Font::kSizeOverridden);
    // The file kerns "AV" and "VA"; the pairs are those among the characters.
    const TextRendering::KerningTable::Entry* av = content.m_KerningValues.Find('A', 'V');
    ASSERT_NE(av, nullptr);
    EXPECT_LT(av->second, 0.0f);
    EXPECT_NE(content.m_KerningValues.Find('V', 'A'), nullptr);
    // The font file kerns many more pairs. Those with a character that was not drawn must have
    // been left out, since they could never be used.
    for (const auto& entry : content.m_KerningValues.values)
    {
        EXPECT_TRUE(digits->HasCharacter(entry.first.first));
        EXPECT_TRUE(digits->HasCharacter(entry.first.second));
    }
    // Each key is a pair of characters, so the entries are ordered by the first character and then
    // by the second.
    EXPECT_TRUE(std::is_sorted(content.m_KerningValues.values.begin(), content.m_KerningValues.values.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
    // The UI text generator asked for another size of it: error bit 1 from
    // the glyph lookups; at its own size, none.
    TextGenerationSettings ui;
    ui.scaleFactor = 1.0f;
    ui.lineSpacing = 1.0f;
    ui.generationExtents = Vector2f(200.0f, 50.0f);
    // Size 0 stands for the font's own, and 20 is the same size given openly; only 30 differs.
    // Populate still succeeds for it and reports the difference through errors, which starts at 9
    // so that a value left unwritten would be noticed.
    for (const int32_t size : {0, 20, 30})
    {
        SCOPED_TRACE(size);
        ui.fontSize = size;
        uint32_t errors = 9;
        TextGeneratorRecord record;
        EXPECT_TRUE(TextRendering::NativeTextGenerator::Populate(record, "AV 1", &digits->GetContent(), ColorRGBA32(255, 255, 255, 255), ui,
                                                                 errors));
        EXPECT_EQ(errors, size == 30 ? TextRendering::NativeTextGenerator::kSizeOverridden : 0u);
        // Four characters of text give five records, one more than the text has.
        EXPECT_EQ(record.characters.size(), 5u);
    }

    const std::string notAFont = (fs::path(m_Folder.Path()) / "notes.txt").string();
    // A file that can be opened but holds no font, for the FreeType case; the same path with
    // ".missing" added covers the file that cannot be opened.
    std::ofstream(notAFont) << "not a font\n";
    struct Case
    {
        std::string line;
        std::string error;
    };
    // Each after a font named Label, so that the names meet.
    const Case cases[] = {
        {"font F size 20", "expected a font file or family names (file PATH, names ...), found the end of the line"},
        {"font F file " + file + " names A", "expected a font size (size N), found the end of the line"},
        {"font F size 501 names A", "expected a font size from 1 to 500, found '501'"},
        {"font F size 20 names", "expected a family name, found the end of the line"},
        {"font F size 20 names A size 3", "expected each font option at most once, found 'size'"},
        {"font F size 20 characters ABC", "expected the font file a static font is drawn from (file PATH), found the end of the line"},
        {"font F size 20 characters \"A\tB\"", "expected printable characters of the basic plane, found 'A\tB'"},
        {"font F size 20 characters \xF0\x9F\x98\x80", "expected printable characters of the basic plane, found '\xF0\x9F\x98\x80'"},
        {"font F size 20 file " + file + " characters \xE4\xB8\xAD", "expected characters the font file holds, found U+4E2D"},
        {"font F size 20 file " + notAFont + " characters A", "expected a font file FreeType reads, found '" + notAFont + "'"},
        {"font F size 20 file " + notAFont + ".missing names A",
         "cannot read the font file '" + notAFont + ".missing': No such file or directory"},
        {"font Label size 20 names A", "expected an asset name not listed before in this scene (line 2), found 'Label'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        std::string error;
        EXPECT_FALSE(Build("scene A\nfont Label size 20 names A\n" + c.line + "\n", false, &error));
        EXPECT_EQ(error, "game.txt:3: " + c.error);
    }
}

// A streamed texture asset: its pixels in the scene's stream file, where its
// "m_StreamData" points; stored non-readable with an empty "image data".
TEST_F(DataBuildTest, AStreamedTextureKeepsItsPixelsInTheScenesStreamFile)
{
    Image picture(4, 2, kTexFormatRGBA32);
    // Fills the picture's 32 bytes in one run, which treats its two rows of 16 bytes as following
    // each other directly. The highest value is 31 x 5 + 1 = 156, so no byte wraps and all differ.
    for (int32_t i = 0; i < 32; ++i)
        picture.data[i] = static_cast<uint8_t>(i * 5 + 1);
    const std::string png = (fs::path(m_Folder.Path()) / "strip.png").string();
    ASSERT_TRUE(EncodeImageToPNG(picture, png.c_str()));
    // Two textures from one picture, so that the second has to start at an offset other than zero.
    // The second also asks to be readable, which streaming overrides.
    ASSERT_TRUE(Build("scene A\nasset First texture " + png + " stream format rgba32\nasset Second texture " + png +
                          " stream readable format rgba32\n",
                      false));
    const std::string stream = ReadFileBytes((DataFolder() / "sharedassets0.stream").string());
    // Two textures of 32 bytes lie one after the other, with no padding or header and each stored
    // in full although the pictures are equal. The offsets 0 and 32 read back below point at these
    // two runs.
    ASSERT_EQ(stream.size(), 64u);
    EXPECT_EQ(std::memcmp(stream.data(), picture.data, 32), 0);
    EXPECT_EQ(std::memcmp(stream.data() + 32, picture.data, 32), 0);
    EnterDataFolder();
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("sharedassets0.assets"), 0);
    for (int64_t localID : {2, 3})
    {
        auto* texture = dynamic_cast<Texture2D*>(
            Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", localID)));
        ASSERT_NE(texture, nullptr);
        EXPECT_FALSE(texture->IsReadable()) << "a streamed texture is never readable";
        EXPECT_STREQ(texture->GetStreamData().path.c_str(), "sharedassets0.stream");
        EXPECT_EQ(texture->GetStreamData().offset, localID == 2 ? 0u : 32u);
        EXPECT_EQ(texture->GetStreamData().size, 32u);
        EXPECT_EQ(texture->GetDataWidth(), 4);
    }
}

// Clip assets from a WAV and an Ogg Vorbis file our encoders write: the bytes
// in the scene's resource file at the range the clip names, the description
// read from the bytes; and a file that is neither.
TEST_F(DataBuildTest, AClipAssetsSoundGoesIntoTheScenesResourceFile)
{
    // 4800 frames in two channels at 44100 a second last about 0.109 seconds; the mono tone below
    // has 22050 frames at 22050 a second, exactly one second. These are the lengths in the rows.
    const std::vector<float> tone = AudioKitFixtures::Tone(4800, 2, 44100);
    const std::vector<uint8_t> wav = FMOD::EncodeWav(tone, 2, 44100, FMOD_SOUND_FORMAT_PCM16);
    const std::vector<uint8_t> ogg = AudioKitFixtures::EncodeVorbis(AudioKitFixtures::Tone(22050, 1, 22050), 1, 22050);
    const std::string wavPath = (fs::path(m_Folder.Path()) / "tone.wav").string();
    const std::string oggPath = (fs::path(m_Folder.Path()) / "tone.ogg").string();
    ASSERT_TRUE(AudioKitFixtures::WriteFile(wavPath, wav));
    ASSERT_TRUE(AudioKitFixtures::WriteFile(oggPath, ogg));
    ASSERT_TRUE(Build("scene A\nasset Pcm clip " + wavPath + "\nend\nasset Vorbis clip " + oggPath + "\nint m_LoadType 1\nend\n", false));
    EnterDataFolder();
    LogCapture log;
    ASSERT_EQ(GetPersistentManager().LoadFileCompletelyByPath("sharedassets0.assets"), 0);
    const std::vector<uint8_t> resource = AudioKitFixtures::ReadFile((DataFolder() / "sharedassets0.resource").string());
    struct Row
    {
        int64_t localID;
        const std::vector<uint8_t>* bytes;
        int32_t format, channels, frequency, bits, loadType;
        float length;
    };
    // Each row sets a clip against the bytes of its source file. Channels, frequency and length
    // are not in the description, so they must have been read from the sound; the load type 1 of
    // the second clip was given there, and the first keeps 0.
    const Row rows[] = {
        {2, &wav, 0, 2, 44100, 16, 0, 4800.0f / 44100.0f},
        {3, &ogg, 1, 1, 22050, 16, 1, 1.0f},
    };
    for (const Row& row : rows)
    {
        auto* clip = dynamic_cast<AudioClip*>(
            Object::IDToPointer(GetPersistentManager().InstanceIDFromPathAndLocalID("sharedassets0.assets", row.localID)));
        ASSERT_NE(clip, nullptr);
        const StreamedResource& range = clip->GetResource();
        EXPECT_STREQ(range.m_Source.c_str(), "sharedassets0.resource");
        // Comes before the comparison, which reads the resource file from the clip's offset on.
        ASSERT_LE(range.m_Offset + range.m_Size, resource.size());
        // The source file is stored byte for byte, with its headers, and not decoded into samples.
        EXPECT_TRUE(std::equal(row.bytes->begin(), row.bytes->end(), resource.begin() + static_cast<std::ptrdiff_t>(range.m_Offset)))
            << clip->GetName();
        EXPECT_EQ(range.m_Size, row.bytes->size());
        EXPECT_EQ(clip->GetCompressionFormat(), row.format);
        EXPECT_EQ(clip->GetChannels(), row.channels);
        EXPECT_EQ(clip->GetFrequency(), row.frequency);
        EXPECT_EQ(clip->GetBitsPerSample(), row.bits);
        EXPECT_EQ(clip->GetLoadType(), row.loadType) << "a described field keeps its word";
        EXPECT_FLOAT_EQ(clip->GetLength(), row.length);
    }

    // The name is that of a file made here, which happens to match the label Build gives its
    // descriptions; the description itself is never written to disk.
    const std::string notSound = (fs::path(m_Folder.Path()) / "game.txt").string();
    std::ofstream(notSound) << "not a sound";
    std::string error;
    EXPECT_FALSE(Build("scene A\nasset T clip " + notSound + "\nend\n", false, &error));
    EXPECT_EQ(error, "game.txt:2: expected a WAV or Ogg Vorbis file, found '" + notSound + "'");
}

TEST_F(DataBuildTest, TheProgramsMetadataIsCopiedLooseBesideAPackedBuild)
{
    // A folder beside the bundle folder and named after it, so it neither shows up among the
    // bundle's contents nor meets that of another test. It lies outside the fixture's folder and
    // is therefore removed at the end of the test.
    const fs::path managed = fs::path(m_Folder.Path()).parent_path() / (fs::path(m_Folder.Path()).filename().string() + "-managed");
    fs::create_directories(managed / "Metadata");
    WriteFileBytes((managed / "Metadata" / "global-metadata.dat").string(), "metadata bytes");
    // The loose build comes first and the packed one replaces it in the same bundle. In both, the
    // metadata must lie as a plain file under "Managed", and only the packed build may have the
    // archive.
    for (bool pack : {false, true})
    {
        DataDescription description;
        std::string summary, error;
        DataBuildOptions options = Options(pack);
        options.managedFolder = managed.string();
        ASSERT_TRUE(
            ParseDataDescription("scene A\nobject P\nscript Game.Greeter\nstring greeting Hi\nend\n", "game.txt", description, error));
        ASSERT_TRUE(BuildDataBundle(description, m_Folder.Path(), options, summary, error)) << error;
        EXPECT_EQ(ReadFileBytes((DataFolder() / "Managed" / "Metadata" / "global-metadata.dat").string()), "metadata bytes") << pack;
        EXPECT_EQ(fs::exists(DataFolder() / "data.korva3d"), pack);
    }
    fs::remove_all(managed);
}

TEST_F(DataBuildTest, MoviesAreCheckedAndCopiedLooseIntoTheRawFolderPackedOrNot)
{
    const fs::path source = fs::path(m_Folder.Path()).parent_path() / (fs::path(m_Folder.Path()).filename().string() + "-movies");
    fs::create_directories(source / "movies");
    // The smallest movie these checks need: two frames of 4 by 2 pixels. Its bytes are read back
    // once and serve as the expected content of each copy.
    RawVideoLayout layout;
    layout.width = 4;
    layout.height = 2;
    layout.timescale = 10;
    layout.duration = 20;
    layout.times = {0, 10};
    ASSERT_TRUE(WriteRawVideoFile((source / "movies" / "intro.krvv").string(), layout));
    WriteFileBytes((source / "movies" / "notes.txt").string(), "not a movie");
    const std::string movie = ReadFileBytes((source / "movies" / "intro.krvv").string());
    // Differs from the fixture's Build in the description's path. The movies are given relative to
    // the description, so it is named as lying in the source folder, although no such file is
    // written there.
    const auto build = [&](const std::string& text, bool pack, std::string& error)
    {
        DataDescription description;
        std::string summary;
        return ParseDataDescription(text, (source / "game.txt").string(), description, error) &&
               BuildDataBundle(description, m_Folder.Path(), Options(pack), summary, error);
    };
    std::string error;
    for (bool pack : {false, true})
    {
        // One source is copied to two places, one of them in a subfolder that the build has to
        // make.
        ASSERT_TRUE(build("movie Intro/intro.krvv movies/intro.krvv\nmovie second.krvv movies/intro.krvv\nscene A\n", pack, error))
            << error;
        EXPECT_EQ(ReadFileBytes((DataFolder() / "Raw" / "Intro" / "intro.krvv").string()), movie) << pack;
        EXPECT_EQ(ReadFileBytes((DataFolder() / "Raw" / "second.krvv").string()), movie) << pack;
        EXPECT_EQ(fs::exists(DataFolder() / "data.korva3d"), pack);
        const std::string listed = ReadFileBytes((DataFolder() / ".korva-data-files").string());
        // The copies are entered in the list of written files, one path to a line and in the order
        // of the description. That is what allows the next build to remove a movie that is no
        // longer named.
        EXPECT_NE(listed.find("\nRaw/Intro/intro.krvv\nRaw/second.krvv\n"), std::string::npos) << listed;
    }
    // A movie left out is removed; one that is no raw movie names its line and
    // leaves the data as it was.
    ASSERT_TRUE(build("scene A\nmovie second.krvv movies/intro.krvv\n", false, error)) << error;
    EXPECT_FALSE(fs::exists(DataFolder() / "Raw" / "Intro" / "intro.krvv"));
    EXPECT_TRUE(fs::exists(DataFolder() / "Raw" / "second.krvv"));
    EXPECT_FALSE(build("scene A\nmovie second.krvv movies/notes.txt\n", false, error));
    // Compares only up to the opening bracket, as the text inside it is the reader's own reason.
    // The line number is 2 because the scene comes first here.
    EXPECT_EQ(error.rfind((source / "game.txt").string() + ":2: expected a raw movie file, found '" +
                              (source / "movies" / "notes.txt").string() + "' (",
                          0),
              0u)
        << error;
    EXPECT_FALSE(build("scene A\nmovie second.krvv movies/missing.krvv\n", false, error));
    EXPECT_NE(error.find(":2: expected a raw movie file, found '"), std::string::npos) << error;
    // After two failed builds the copy from the last good one is unchanged, and the staging folder
    // for movies is gone even though those builds stopped early.
    EXPECT_EQ(ReadFileBytes((DataFolder() / "Raw" / "second.krvv").string()), movie);
    EXPECT_FALSE(fs::exists(fs::path(m_Folder.Path()) / ".korva-data-build-movies"));
    fs::remove_all(source);
}

TEST_F(DataBuildTest, ALaterBuildRemovesWhatItNoLongerMakesAndKeepsOtherFiles)
{
    ASSERT_TRUE(Build("scene A\nscene B\nscene C\n", false));
    // Two files the tool did not make. "level7.bak" begins like a level file, so removal by a
    // loose name pattern would take it too.
    WriteFileBytes((DataFolder() / "notes.txt").string(), "mine");
    WriteFileBytes((DataFolder() / "level7.bak").string(), "mine too");
    // From three scenes to one: the levels 1 and 2 and their shared assets must go, and the two
    // foreign files must stay. The next two builds do the same across packing, where one form must
    // fully replace the other.
    ASSERT_TRUE(Build("scene A\n", false));
    EXPECT_EQ(FolderNames(DataFolder()),
              (std::vector<std::string>{".korva-data-files", "globalgamemanagers", "globalgamemanagers.assets", "korva default resources",
                                        "level0", "level7.bak", "notes.txt", "sharedassets0.assets"}));
    ASSERT_TRUE(Build("scene A\n", true));
    EXPECT_EQ(FolderNames(DataFolder()), (std::vector<std::string>{".korva-data-files", "data.korva3d", "level7.bak", "notes.txt"}));
    ASSERT_TRUE(Build("scene A\n", false));
    EXPECT_FALSE(fs::exists(DataFolder() / "data.korva3d")) << "a stale archive would be mounted behind the loose files";
}

TEST_F(DataBuildTest, ARebuildRemovesOnlyWhatTheLastBuildWroteNeverTheUsersFiles)
{
    // Files with the tool's own names that no build of this bundle wrote.
    fs::create_directories(DataFolder());
    // The content of each file names the file, so a later comparison can tell an untouched file
    // from one that a build wrote over.
    for (const char* name : {"level5", "sharedassets5.assets", "data.korva3d"})
        WriteFileBytes((DataFolder() / name).string(), std::string("mine: ") + name);
    ASSERT_TRUE(Build("scene A\nscene B\n", false));
    // The list is compared as a whole: its comment line, then the files in the order they were
    // written. It does not name itself, nor the two files planted above.
    EXPECT_EQ(ReadFileBytes((DataFolder() / ".korva-data-files").string()),
              "# The files korva-data wrote here in its last build; the next build removes only these.\n"
              "globalgamemanagers.assets\nglobalgamemanagers\nlevel0\nsharedassets0.assets\nlevel1\nsharedassets1.assets\n"
              "korva default resources\n");
    ASSERT_TRUE(Build("scene A\n", true));
    EXPECT_EQ(FolderNames(DataFolder()), (std::vector<std::string>{".korva-data-files", "data.korva3d", "level5", "sharedassets5.assets"}));
    // The planted archive is replaced because this build makes a file of that name. From then on
    // it counts as the tool's own, and the next loose build removes it.
    EXPECT_NE(ReadFileBytes((DataFolder() / "data.korva3d").string()), "mine: data.korva3d") << "a build writes its own files";
    ASSERT_TRUE(Build("scene A\n", false));
    EXPECT_EQ(FolderNames(DataFolder()),
              (std::vector<std::string>{".korva-data-files", "globalgamemanagers", "globalgamemanagers.assets", "korva default resources",
                                        "level0", "level5", "sharedassets0.assets", "sharedassets5.assets"}));
    EXPECT_EQ(ReadFileBytes((DataFolder() / "level5").string()), "mine: level5");

    // A damaged list can only make a build remove less: names that leave the
    // folder or are not the tool's are skipped.
    WriteFileBytes((DataFolder() / "notes.txt").string(), "mine");
    // Four entries: one leads out of the folder, one is a user's file, one is an absolute path and
    // one is a real output. Only "level0" may be removed. The other loose files of the last build
    // stay too, because this list no longer names them.
    WriteFileBytes((DataFolder() / ".korva-data-files").string(), "../outside\nnotes.txt\n/etc/passwd\nlevel0\n");
    // This is where "../outside" leads from the data folder, so the file's survival shows that the
    // entry was skipped.
    WriteFileBytes((m_Folder / "outside"), "mine");
    ASSERT_TRUE(Build("scene A\n", true));
    EXPECT_EQ(FolderNames(DataFolder()),
              (std::vector<std::string>{".korva-data-files", "data.korva3d", "globalgamemanagers", "globalgamemanagers.assets",
                                        "korva default resources", "level5", "notes.txt", "sharedassets0.assets", "sharedassets5.assets"}));
    EXPECT_TRUE(fs::exists(m_Folder / "outside"));
}

TEST_F(DataBuildTest, AnEmptyBundlePathIsRefusedAndNothingIsWrittenHere)
{
    // An empty path joined with "Data" would mean a folder under the current directory. The
    // listing before and after shows that nothing was made there.
    const fs::path here = fs::current_path();
    const std::vector<std::string> before = FolderNames(here);
    std::string error;
    DataDescription description;
    std::string summary;
    // The description is valid and parsed on its own, so the refusal that follows can only concern
    // the path.
    ASSERT_TRUE(ParseDataDescription("scene A\n", "game.txt", description, error)) << error;
    EXPECT_FALSE(BuildDataBundle(description, "", DataBuildOptions(), summary, error));
    EXPECT_EQ(error, "the bundle folder path is empty");
    EXPECT_EQ(FolderNames(here), before);
}

TEST(DataToolCommand, RunsAsAUserWouldRunIt)
{
    // Calls the tool inside this process, with fresh streams for each run, and hands back both
    // outputs and the exit status. Both strings are replaced by each run, so nothing carries over
    // between the checks.
    const auto run = [](const std::vector<std::string>& arguments, std::string& out, std::string& err)
    {
        std::ostringstream outStream, errStream;
        const int status = RunDataTool(arguments, outStream, errStream);
        out = outStream.str();
        err = errStream.str();
        return status;
    };
    std::string out, err;
    EXPECT_EQ(run({"--help"}, out, err), 0);
    EXPECT_NE(out.find("korva-data build <description> <bundle folder> [--pack]"), std::string::npos);
    EXPECT_NE(out.find("object Visor parent Player"), std::string::npos) << "the format by example";
    EXPECT_NE(out.find("Exit status"), std::string::npos);
    EXPECT_NE(out.find(" --pack \\\n      --managed build/release/Converted/Game/Data/Managed\n"), std::string::npos)
        << "the example's player run has the scripts' metadata";
    EXPECT_TRUE(err.empty());

    struct Usage
    {
        std::vector<std::string> arguments;
        const char* message;
    };
    const Usage usages[] = {
        {{}, "korva-data: error: no command given (see korva-data --help)\n"},
        {{"bild", "a", "b"}, "korva-data: error: unknown command 'bild' (see korva-data --help)\n"},
        {{"build", "a"}, "korva-data: error: build needs a description and a bundle folder (see korva-data --help)\n"},
        {{"build", "a", "b", "c"}, "korva-data: error: build needs a description and a bundle folder (see korva-data --help)\n"},
        {{"build", "a", "b", "--packed"}, "korva-data: error: unknown option '--packed' (see korva-data --help)\n"},
    };
    // A mistake in the command line gives status 2, with the reason first, then the short usage,
    // and nothing on the standard output. A build that fails gives status 1 instead, as the
    // missing and misspelt descriptions below show.
    for (const Usage& usage : usages)
    {
        EXPECT_EQ(run(usage.arguments, out, err), 2);
        EXPECT_EQ(err.substr(0, strlen(usage.message)), usage.message);
        EXPECT_EQ(err.substr(strlen(usage.message)),
                  "Usage:\n"
                  "  korva-data build <description> <bundle folder> [--pack] [--managed <folder>] [--big-endian]\n"
                  "  korva-data scenes <description>\n"
                  "  korva-data --help | --version\n")
            << "the usage follows on stderr";
        EXPECT_TRUE(out.empty());
    }
    // An empty bundle path counts as a mistake in the command line here, status 2, while
    // BuildDataBundle reports the same words as an ordinary error.
    EXPECT_EQ(run({"build", "a", ""}, out, err), 2);
    EXPECT_EQ(err.rfind("korva-data: error: the bundle folder path is empty (see korva-data --help)\n", 0), 0u) << err;

    EXPECT_EQ(run({"--version"}, out, err), 0);
    // Only the beginning is compared, since what stands in the brackets is not fixed by this test.
    EXPECT_EQ(out.rfind("korva-data: engine version 5.5.1p1 (", 0), 0u) << out;
    EXPECT_EQ(run({"scenes", kSamplePath}, out, err), 0) << err;
    // The counts add up to the six game objects that the build summary reports further down.
    EXPECT_EQ(out, "Scene 0 'Assets/Scenes/Level0.korva' (level0): 4 game objects, 3 root game objects\n"
                   "Scene 1 'Assets/Scenes/Level1.korva' (level1): 2 game objects, 2 root game objects\n");

    TempFolder folder;
    EXPECT_EQ(run({"build", folder / "missing.txt", folder / "bundle"}, out, err), 1);
    EXPECT_EQ(err, "korva-data: error: cannot read the description '" + (folder / "missing.txt") + "': no such file\n");
    // The description is read before anything is made, so a missing one leaves no data folder
    // behind.
    EXPECT_FALSE(fs::exists(folder / "bundle/Data"));

    // The mistake is on the third line, after two good ones, and the message has to give the path
    // as typed and that line.
    WriteFileBytes(folder / "typo.txt", "scene Assets/Scenes/Level0.korva\nobject Player\nobject Hat parnet Player\n");
    EXPECT_EQ(run({"build", folder / "typo.txt", folder / "bundle"}, out, err), 1);
    EXPECT_EQ(err, "korva-data: error: " + (folder / "typo.txt") +
                       ":3: expected an object option (parent, position, rotation, scale, active, layer, tag or rect), found 'parnet'\n");

    EXPECT_EQ(run({"build", kSamplePath, folder / "bundle"}, out, err), 0) << err;
    // Seven files are two for each of the two scenes, the managers, the global assets and the
    // default resources. The list of written files and "Info.plist" are not counted.
    EXPECT_EQ(out, "Built 7 files (2 scenes, 6 game objects) into " + (folder / "bundle/Data") + "\n");
    // A description saved with a byte-order mark builds the same.
    WriteFileBytes(folder / "bom.txt", "\xEF\xBB\xBF" + ReadFileBytes(kSamplePath));
    EXPECT_EQ(run({"build", folder / "bom.txt", folder / "bom"}, out, err), 0) << err;
    EXPECT_EQ(out, "Built 7 files (2 scenes, 6 game objects) into " + (folder / "bom/Data") + "\n");
    // The option stands before the two paths here, so options are taken wherever they come. The
    // bundle is the one built loose above, and the summary then names the archive instead of the
    // folder.
    EXPECT_EQ(run({"build", "--pack", kSamplePath, folder / "bundle"}, out, err), 0) << err;
    EXPECT_EQ(out, "Packed 7 files (2 scenes, 6 game objects) into " + (folder / "bundle/Data/data.korva3d") + "\n");
}
