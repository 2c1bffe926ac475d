// The build and player settings: their stored forms written by our writer into
// a "globalgamemanagers" and read back by the first managers pass, their repairs,
// the build-settings version gate and the lookups.

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/LogRecorder.h"
#include "Runtime/Curves/ColorSpace.h"
#include "Runtime/FileUtilities/FileUtilities.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/LightingSettings/QualitySettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Managers/GlobalManagers.h"
#include "Runtime/Persistence/PersistentManager.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/EngineClasses/Tests/Common/EngineClassesEnvironment.h"
#include "Runtime/Settings/Tests/Common/GlobalManagersFile.h"
#include "Runtime/Serialize/AsyncReadManager.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/TimeManager/TimeManagerObject.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new EngineClassesEnvironment());

// Copies with memcpy because an offset need not suit the alignment of T, and reads in host byte
// order. There is no range check, so the caller has to assert the size of bytes first.
template <class T> T Read(const std::vector<uint8_t>& bytes, size_t at)
{
    T value;
    memcpy(&value, bytes.data() + at, sizeof(T));
    return value;
}

Hash128 MakeHash(uint64_t first, uint64_t second)
{
    Hash128 hash;
    hash.u64[0] = first;
    hash.u64[1] = second;
    return hash;
}

// Pins the stored layout, so a field added, dropped or moved shows up as a changed size or offset.
// The reference at 44 lies 12 bytes before the hotspot at 56; the six stack-trace entries fill 108
// to 131 after their count at 104; the identifier's 23 characters run from 272 to 294, and one
// zero at 295 pads to 296.
TEST(PlayerSettingsStoredForm, DefaultsStore333BytesWithTheFieldsAtTheirOffsets)
{
    PlayerSettings* settings = MakeUnregistered<PlayerSettings>();
    settings->ResetToDefaults();
    // Marks at the places the layout puts them; without the file-identifier
    // flag a reference is stored as its instance identifier.
    settings->defaultCursor.SetInstanceID(0x1234);
    settings->cursorHotspot = Vector2f(7.5f, -2.0f);
    settings->cloudEnabled = true;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectBytes(*settings, bytes));
    ASSERT_EQ(bytes.size(), 333u);
    EXPECT_EQ(Read<int32_t>(bytes, 44), 0x1234) << "defaultCursor";
    EXPECT_EQ(Read<float>(bytes, 56), 7.5f) << "cursorHotspot";
    EXPECT_EQ(Read<int32_t>(bytes, 104), 6) << "m_StackTraceTypes";
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(Read<int32_t>(bytes, 108 + 4 * i), 1);
    EXPECT_EQ(Read<int32_t>(bytes, 268), 23) << "bundleIdentifier";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data()) + 272, 23), "com.Company.ProductName");
    EXPECT_EQ(bytes[295], 0) << "padding";
    EXPECT_EQ(Read<int32_t>(bytes, 296), 3) << "bundleVersion";
    EXPECT_EQ(bytes[332], 1) << "cloudEnabled is the last byte";

    TypeTree tree;
    BuildObjectTypeTree(*settings, "PlayerSettings", tree);
    EXPECT_EQ(tree.GetNode(0).m_Version, 10);
    Release(settings);
}

// ResetToDefaults fills the list up and leaves what is there, while CheckConsistency also cuts a
// list that is too long. Both must end with six entries, one for each log type.
TEST(PlayerSettingsRepairs, ResetAndConsistency)
{
    PlayerSettings* settings = MakeUnregistered<PlayerSettings>();
    settings->companyName = "Tolvard";
    settings->m_StackTraceTypes.push_back(2);
    settings->ResetToDefaults();
    EXPECT_EQ(settings->companyName, "Tolvard") << "identity is kept";
    ASSERT_EQ(settings->m_StackTraceTypes.size(), 6u);
    EXPECT_EQ(settings->m_StackTraceTypes[0], 2) << "existing entries are kept";
    EXPECT_EQ(settings->m_StackTraceTypes[5], 1);

    struct Case
    {
        int32_t colorSpace;
        size_t stackTraceCount;
        int32_t expectedColorSpace;
    };
    // The colour space is clamped to 0 or 1: 7 becomes 1 and -3 becomes 0. The list is cut, or
    // filled with 1, to six entries: a count of 8 keeps 0, 1, 2, 0, 1, 2, and a count of 3 gives
    // 0, 1, 2, 1, 1, 1.
    for (const Case& c : {Case{7, 8, 1}, Case{-3, 0, 0}, Case{1, 6, 1}, Case{0, 3, 0}})
    {
        settings->m_ActiveColorSpace = c.colorSpace;
        settings->m_StackTraceTypes.clear();
        for (size_t i = 0; i < c.stackTraceCount; ++i)
            settings->m_StackTraceTypes.push_back(static_cast<int32_t>(i % 3));
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_ActiveColorSpace, c.expectedColorSpace) << c.colorSpace;
        ASSERT_EQ(settings->m_StackTraceTypes.size(), 6u);
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(settings->m_StackTraceTypes[i], i < c.stackTraceCount ? static_cast<int32_t>(i % 3) : 1) << i;
    }
    Release(settings);
}

// Two flags are turned off, and of the orientations 0 to 3 just 1 and 3 are refused. An
// orientation outside that range is refused too but logs an error, so the log is checked to be
// empty before 4 and -1 are tried.
TEST(PlayerSettingsAutorotation, OrientationTypes)
{
    PlayerSettings* settings = MakeUnregistered<PlayerSettings>();
    settings->ResetToDefaults();
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->allowedAutorotateToLandscapeLeft = false;
    LogRecorder log;
    EXPECT_TRUE(settings->IsAutorotationAllowed(0));
    EXPECT_FALSE(settings->IsAutorotationAllowed(1));
    EXPECT_TRUE(settings->IsAutorotationAllowed(2));
    EXPECT_FALSE(settings->IsAutorotationAllowed(3));
    EXPECT_EQ(log.Size(), 0u);
    EXPECT_FALSE(settings->IsAutorotationAllowed(4));
    EXPECT_FALSE(settings->IsAutorotationAllowed(-1));
    EXPECT_EQ(log.Count("orientation out of range", kLogTypeError), 2);
    Release(settings);
}

// The path is completed with whatever is missing: "Assets/" in front, ".korva" at the end, or
// both. A part that is there already is recognised without regard to case and kept as written, as
// "assets/Level1.KORVA" shows.
TEST(BuildSettingsLookups, AssetBundleScenePaths)
{
    EXPECT_EQ(BuildSettings::GetAssetBundleScenePath("Level1"), "Assets/Level1.korva");
    EXPECT_EQ(BuildSettings::GetAssetBundleScenePath("assets/Level1.KORVA"), "assets/Level1.KORVA");
    EXPECT_EQ(BuildSettings::GetAssetBundleScenePath("Assets/Level1"), "Assets/Level1.korva");
    EXPECT_EQ(BuildSettings::GetAssetBundleScenePath("Levels/Level1.korva"), "Assets/Levels/Level1.korva");
}

// Gives each test a persistent manager and a temporary folder as the current directory. A test
// fills a GlobalManagersFile, passes it to LoadFirstPass and then looks at the managers through
// their global getters. That global state is what TearDown has to put back.
class GlobalManagersRead : public ::testing::Test
{
protected:
    // The stack-trace modes are saved before anything is loaded, because loading player settings
    // overwrites them for the whole process. Exits left from earlier tests are dropped, so a test
    // sees just its own.
    void SetUp() override
    {
        for (int type = 0; type < 6; ++type)
            m_StackTraceModes[type] = GetStackTraceLogType(type);
        CreateAsyncReadManager();
        m_Manager = CreatePersistentManager();
        SetCurrentDirectory(m_Folder.Path().c_str());
        EngineClassesEnvironment::TakeExits();
    }

    // The order matters: the manager table is emptied before the objects it points to are
    // destroyed, the objects go while the persistent manager still exists, and the current
    // directory leaves m_Folder before that member is destroyed.
    void TearDown() override
    {
        for (int index = 0; index < ManagerContext::kManagerCount; ++index)
            SetGameManagerInTable(index, nullptr);
        DestroyAliveObjects();
        SetCurrentDirectory("");
        DestroyPersistentManager();
        for (int type = 0; type < 6; ++type)
            SetStackTraceLogType(type, m_StackTraceModes[type]);
    }

    // Writes the file under the name and runs the first pass over it.
    std::string LoadFirstPass(GlobalManagersFile& file, const std::string& name = "globalgamemanagers")
    {
        // Written by its path in the folder but loaded by bare name, which resolves against the
        // current directory set in SetUp. The returned text is empty on success. A test with
        // several cases gives each file its own name, as the persistent manager lives on between
        // them.
        EXPECT_TRUE(file.Write(m_Folder / name));
        return LoadGlobalManagersFirstPass(name.c_str()).c_str();
    }

    // The path and local identifier give an instance identifier, and dereferencing it loads the
    // object if it isn't loaded yet. The class check guards the static_cast, so a missing object
    // and one of another class both give null.
    template <class T> T* LoadObject(const std::string& name, int64_t localID)
    {
        Object* object = DereferenceInstanceID(m_Manager->InstanceIDFromPathAndLocalID(name.c_str(), localID));
        return object != nullptr && object->IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(object) : nullptr;
    }

    TempFolder m_Folder;
    PersistentManager* m_Manager = nullptr;
    int m_StackTraceModes[6] = {};
};

TEST_F(GlobalManagersRead, PlayerSettingsAreRepairedAsTheyLoad)
{
    struct Case
    {
        bool bigEndian;
        int32_t colorSpace;
        std::vector<int32_t> stackTraces;
        int32_t macFullscreenMode;
        int32_t expectedColorSpace;
        std::vector<int32_t> expectedStackTraces;
        int32_t expectedMacFullscreenMode;
    };
    // The first case repairs all three values: 7 is clamped to 1, three entries are filled to six
    // with 1, and mode 0 becomes 1. The second, stored big-endian, clamps -3 to 0 and loses its
    // last two entries. The third has a valid colour space and mode but an empty list.
    const Case cases[] = {
        {false, 7, {2, 0, 2}, 0, 1, {2, 0, 2, 1, 1, 1}, 1},
        {true, -3, {0, 0, 0, 0, 0, 0, 2, 2}, 3, 0, {0, 0, 0, 0, 0, 0}, 3},
        {false, 1, {}, 2, 1, {1, 1, 1, 1, 1, 1}, 2},
    };
    int fileNumber = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << fileNumber);
        PlayerSettings* stored = MakeUnregistered<PlayerSettings>();
        stored->ResetToDefaults();
        // Set after ResetToDefaults and directly on the fields, so the bad values reach the file
        // unrepaired and the load has to correct them.
        stored->m_ActiveColorSpace = c.colorSpace;
        stored->m_StackTraceTypes.clear();
        for (int32_t type : c.stackTraces)
            stored->m_StackTraceTypes.push_back(type);
        // A write stores the value as it is, then corrects it in memory.
        stored->macFullscreenMode = c.macFullscreenMode;
        GlobalManagersFile file(c.bigEndian);
        file.Add(ManagerContext::kPlayerSettings, *stored);
        Release(stored);

        const std::string name = "globalgamemanagers" + std::to_string(fileNumber++);
        ASSERT_EQ(LoadFirstPass(file, name), "");
        PlayerSettings* settings = GetPlayerSettingsPtr();
        ASSERT_NE(settings, nullptr);
        EXPECT_EQ(settings->m_ActiveColorSpace, c.expectedColorSpace);
        EXPECT_EQ(std::vector<int32_t>(settings->m_StackTraceTypes.begin(), settings->m_StackTraceTypes.end()), c.expectedStackTraces);
        EXPECT_EQ(settings->macFullscreenMode, c.expectedMacFullscreenMode);
        EXPECT_EQ(settings->bundleIdentifier, "com.Company.ProductName");
        // Loading also applies the repaired list to the process: entry i becomes the mode of log
        // type i. This is the state the fixture saves and restores.
        for (int type = 0; type < 6; ++type)
            EXPECT_EQ(GetStackTraceLogType(type), c.expectedStackTraces[type]) << "log type " << type;
        EXPECT_EQ(GetActiveColorSpace(), c.expectedColorSpace);
    }
}

// Older data with the field's former name: read by the converting read.
struct OldPlayerSettings
{
    EngineString iPhoneBundleIdentifier = "com.tolvard.Lumora";
    int32_t defaultWebScreenWidth = 800;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The current class stores version 10, so this data counts as older and its former field
        // names are accepted.
        transfer.SetVersion(9);
        transfer.Transfer(iPhoneBundleIdentifier, "iPhoneBundleIdentifier");
        transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
    }
};

TEST_F(GlobalManagersRead, OldFieldNamesFillTheNewFields)
{
    GlobalManagersFile file;
    OldPlayerSettings old;
    file.Add(ManagerContext::kPlayerSettings, old);
    ASSERT_EQ(LoadFirstPass(file), "");
    PlayerSettings* settings = GetPlayerSettingsPtr();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->bundleIdentifier, "com.tolvard.Lumora");
    EXPECT_EQ(settings->defaultScreenWidthWeb, 800);
    // Fields the data lacks keep their defaults, the list its six entries.
    EXPECT_EQ(settings->bundleVersion, "1.0");
    EXPECT_EQ(settings->m_StackTraceTypes.size(), 6u);
    EXPECT_EQ(settings->macFullscreenMode, 2);
}

TEST_F(GlobalManagersRead, BuildSettingsLevelFilesAndSceneLookup)
{
    BuildSettings* stored = MakeUnregistered<BuildSettings>();
    stored->m_Version = "5.5.1p1";
    for (const char* scene : {"Assets/Scenes/Menu.korva", "Assets/Scenes/Level1.korva", "Assets/Other/Level1.korva", "Extra/Bonus.korva"})
        stored->scenes.push_back(scene);
    stored->m_GraphicsAPIs.push_back(16);
    stored->m_GraphicsAPIs.push_back(8);
    stored->usesOnMouseEvents = false;
    GlobalManagersFile file;
    file.Add(ManagerContext::kBuildSettings, *stored);
    Release(stored);
    ASSERT_EQ(LoadFirstPass(file), "");

    BuildSettings* settings = GetBuildSettingsPtr();
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->usesOnMouseEvents);
    EXPECT_TRUE(settings->hasShadows);
    ASSERT_EQ(settings->m_GraphicsAPIs.size(), 2u);
    EXPECT_EQ(settings->m_GraphicsAPIs[0], 16);
    // Level files are named by position, level0 to level3, whatever the path of the scene. An
    // index outside the list gives an empty name.
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(settings->GetLevelFileName(i).c_str()), "level" + std::to_string(i));
    EXPECT_EQ(settings->GetLevelFileName(-1), "");
    EXPECT_EQ(settings->GetLevelFileName(4), "");

    struct Case
    {
        const char* name;
        int32_t index;
    };
    // A name matches, without regard to case, as a full path with extension, as a path with
    // neither "Assets/" nor the extension, or as the bare file name. Dropping just one of the two
    // fails: "Scenes/Menu.korva" and "Assets/Scenes/Menu" give -1. With two Level1 scenes the bare
    // name finds the first, index 1, and "Other/Level1" is needed for index 2. An empty name
    // matches nothing.
    const Case cases[] = {
        {"menu", 0},
        {"Assets/Scenes/Menu.korva", 0},
        {"Scenes/Menu", 0},
        {"Scenes/Menu.korva", -1},
        {"Assets/Scenes/Menu", -1},
        {"ASSETS/SCENES/MENU.KORVA", 0},
        {"level1", 1},
        {"Other/Level1", 2},
        {"Extra/Bonus", 3},
        {"Bonus", 3},
        {"nope", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(settings->GetSceneIndexByName(c.name), c.index) << c.name;
}

// The class list is stored unsorted and is sorted once loaded: the entry without a class goes in
// last and comes back at position 0. Nothing is dropped on the way, and a key that isn't listed
// gives a default Hash128.
TEST_F(GlobalManagersRead, HashesStoredInAnyOrderAreFound)
{
    const ClassRecord* input = FindClassByClassID(InputManager::kClassID);
    const ClassRecord* settingsClass = FindClassByClassID(PlayerSettings::kClassID);
    BuildSettings* stored = MakeUnregistered<BuildSettings>();
    stored->m_Version = "5.5.1p1";
    // Stored unsorted, with a class nobody registered and one without class.
    stored->runtimeClassHashes = {{settingsClass, MakeHash(3, 3)},
                                  {input, MakeHash(1, 1)},
                                  {FindOrCreateUnregisteredClass(350), MakeHash(4, 4)},
                                  {nullptr, MakeHash(5, 5)}};
    // Two keys share the first half, 2, and differ in the second, so a lookup has to compare both
    // halves. The key (9, 2) checks the same for a hash that isn't there.
    stored->scriptHashes = {{MakeHash(9, 1), MakeHash(90, 0)}, {MakeHash(2, 7), MakeHash(20, 0)}, {MakeHash(2, 1), MakeHash(21, 0)}};
    GlobalManagersFile file;
    file.Add(ManagerContext::kBuildSettings, *stored);
    Release(stored);
    ASSERT_EQ(LoadFirstPass(file), "");

    BuildSettings* settings = GetBuildSettingsPtr();
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetRuntimeClassHash(input), MakeHash(1, 1));
    EXPECT_EQ(settings->GetRuntimeClassHash(settingsClass), MakeHash(3, 3));
    EXPECT_EQ(settings->GetRuntimeClassHash(FindOrCreateUnregisteredClass(350)), MakeHash(4, 4));
    EXPECT_EQ(settings->GetRuntimeClassHash(FindClassByClassID(BuildSettings::kClassID)), Hash128()) << "not listed";
    ASSERT_EQ(settings->GetRuntimeClassHashes().size(), 4u);
    EXPECT_EQ(settings->GetRuntimeClassHashes()[0].classRecord, nullptr) << "no class sorts first";
    EXPECT_EQ(settings->GetScriptHash(MakeHash(2, 1)), MakeHash(21, 0));
    EXPECT_EQ(settings->GetScriptHash(MakeHash(2, 7)), MakeHash(20, 0));
    EXPECT_EQ(settings->GetScriptHash(MakeHash(9, 1)), MakeHash(90, 0));
    EXPECT_EQ(settings->GetScriptHash(MakeHash(9, 2)), Hash128());
}

// Build settings of the oldest layout: only the scene list, no version.
struct BuildSettingsWithoutVersion
{
    BuildSettings::StringList scenes = {"Assets/Scenes/Menu.korva"};

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(scenes, "scenes"); }
};

TEST_F(GlobalManagersRead, BuildSettingsOfAnOlderEngineEndThePlayer)
{
    struct Case
    {
        const char* version;
        bool refused;
    };
    int fileNumber = 0;
    // The limit falls between 4.9.9p9, refused, and 5.0.0a1, accepted, so an alpha of 5.0.0
    // already passes. A null version picks the layout without a version field, which is refused
    // like a version that is too old.
    for (const Case& c : {Case{"4.9.9p9", true}, Case{"1.6.0", true}, Case{"5.0.0a1", false}, Case{"5.5.1p1", false}, Case{nullptr, true}})
    {
        SCOPED_TRACE(c.version != nullptr ? c.version : "no version");
        GlobalManagersFile file;
        BuildSettings* stored = MakeUnregistered<BuildSettings>();
        BuildSettingsWithoutVersion oldest;
        if (c.version != nullptr)
        {
            stored->m_Version = c.version;
            stored->scenes.push_back("Assets/Scenes/Menu.korva");
            file.Add(ManagerContext::kBuildSettings, *stored);
        }
        else
            file.Add(ManagerContext::kBuildSettings, oldest);
        Release(stored);
        LogRecorder log;
        LoadFirstPass(file, "globalgamemanagers" + std::to_string(fileNumber++));
        const std::vector<int> exits = EngineClassesEnvironment::TakeExits();
        if (c.refused)
        {
            EXPECT_EQ(log.Count("Incompatible build settings.", kLogTypeError), 1);
            // Exactly one exit, with code 1. The environment records it instead of ending the
            // process, so the test can go on to the next case.
            EXPECT_EQ(exits, std::vector<int>{1});
        }
        else
        {
            EXPECT_EQ(log.Count("Incompatible build settings.", kLogTypeError), 0);
            EXPECT_TRUE(exits.empty());
            ASSERT_NE(GetBuildSettingsPtr(), nullptr);
            EXPECT_EQ(GetBuildSettingsPtr()->m_Version, c.version);
            EXPECT_EQ(GetBuildSettingsPtr()->GetLevelFileName(0), "level0");
        }
    }
}

// An input manager as stored at version 1: the axis layout of today, with
// buttons given by name.
struct StoredAxisByName
{
    // The stored type carries the engine's name for an axis, not the name of this struct.
    static const char* GetTypeString() { return "InputAxis"; }

    EngineString m_Name;
    EngineString positiveButton;
    float sensitivity = 2.0f;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The axis itself is at version 3 while InputManagerVersion1 sets no version, so what
        // makes the data old is the manager around the axes, not the axes.
        transfer.SetVersion(3);
        transfer.Transfer(m_Name, "m_Name");
        transfer.Transfer(positiveButton, "positiveButton");
        transfer.Transfer(sensitivity, "sensitivity");
    }
};

struct InputManagerVersion1
{
    std::vector<StoredAxisByName> m_Axes;

    template <class TransferFunction> void Transfer(TransferFunction& transfer) { transfer.Transfer(m_Axes, "m_Axes"); }
};

// Two stored axes become five: the stored ones stay first, and "Submit", "Submit" and "Cancel" are
// appended. Button names turn into key codes on the way and an unknown name gives 0, so "Space"
// becomes 0 and "space" becomes 32.
TEST_F(GlobalManagersRead, InputManagerOfVersion1GainsSubmitAndCancel)
{
    InputManagerVersion1 stored;
    stored.m_Axes.push_back(StoredAxisByName{"Shout", "Space"});
    stored.m_Axes.push_back(StoredAxisByName{"Leap", "space"});
    GlobalManagersFile file;
    file.Add(ManagerContext::kInputManager, stored);
    ASSERT_EQ(LoadFirstPass(file), "");

    InputManager* input = GetInputManagerPtr();
    ASSERT_NE(input, nullptr);
    const InputManager::AxisList& axes = input->GetAxes();
    ASSERT_EQ(axes.size(), 5u);
    EXPECT_EQ(axes[0].GetName(), "Shout");
    EXPECT_EQ(axes[0].positiveButton, 0) << "key names are case-sensitive";
    EXPECT_EQ(axes[0].sensitivity, 2.0f);
    EXPECT_EQ(axes[1].positiveButton, 32);
    EXPECT_EQ(axes[2].GetName(), "Submit");
    EXPECT_EQ(axes[3].GetName(), "Submit");
    EXPECT_EQ(axes[4].GetName(), "Cancel");
    EXPECT_EQ(axes[4].positiveButton, KeyNameToCode("escape"));
    EXPECT_EQ(axes[4].GetNameHash(), HashCString("Cancel"));
}

TEST_F(GlobalManagersRead, InputAxisButtonsAreStoredByName)
{
    InputManager* stored = MakeUnregistered<InputManager>();
    stored->GetAxes().clear();
    InputAxis axis;
    axis.SetName("Throw");
    axis.positiveButton = KeyNameToCode("left ctrl");
    axis.negativeButton = 65; // a code without a name
    axis.altPositiveButton = KeyNameToCode("joystick 11 button 19");
    axis.type = InputAxis::kJoystickAxis;
    axis.joyNum = 3;
    axis.invert = true;
    stored->GetAxes().push_back(axis);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(WriteObjectBytes(*stored, bytes));
    // The buttons must appear in the bytes as readable names, since the file stores names and not
    // codes; the load turns them back into 306 and 569. Code 65 has no name to store, so it is
    // lost and comes back as 0.
    const std::string text(bytes.begin(), bytes.end());
    EXPECT_NE(text.find("left ctrl"), std::string::npos);
    EXPECT_NE(text.find("joystick 11 button 19"), std::string::npos);

    GlobalManagersFile file;
    file.Add(ManagerContext::kInputManager, *stored);
    Release(stored);
    ASSERT_EQ(LoadFirstPass(file), "");
    InputManager* input = GetInputManagerPtr();
    ASSERT_NE(input, nullptr);
    ASSERT_EQ(input->GetAxes().size(), 1u) << "current data gains nothing";
    const InputAxis& read = input->GetAxes()[0];
    EXPECT_EQ(read.GetName(), "Throw");
    EXPECT_EQ(read.GetNameHash(), HashCString("Throw"));
    EXPECT_EQ(read.positiveButton, 306);
    EXPECT_EQ(read.negativeButton, 0) << "written as the empty name";
    EXPECT_EQ(read.altPositiveButton, 569);
    EXPECT_EQ(read.type, InputAxis::kJoystickAxis);
    EXPECT_EQ(read.joyNum, 3);
    EXPECT_TRUE(read.invert);
}

// The time manager's four settings, as the global managers file stores them.
struct StoredTimeSettings
{
    float fixedTimestep = 0.0f;
    float maximumTimestep = 0.01f;
    float timeScale = 0.5f;
    float maximumParticleTimestep = 0.03f;

    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(fixedTimestep, "Fixed Timestep");
        transfer.Transfer(maximumTimestep, "Maximum Allowed Timestep");
        transfer.Transfer(timeScale, "m_TimeScale");
        transfer.Transfer(maximumParticleTimestep, "Maximum Particle Timestep");
    }
};

TEST_F(GlobalManagersRead, TheTimeManagerIsFoundThroughTheManagerTable)
{
    GlobalManagersFile file;
    StoredTimeSettings time;
    file.Add(ManagerContext::kTimeManager, time);
    ASSERT_EQ(LoadFirstPass(file), "");
    EXPECT_EQ(GetTimeManager(), nullptr) << "the first pass does not load it";

    // The local identifier of a manager in this file is its index in the manager table plus one.
    TimeManagerObject* manager = LoadObject<TimeManagerObject>("globalgamemanagers", ManagerContext::kTimeManager + 1);
    ASSERT_NE(manager, nullptr);
    // GetTimeManager goes through this slot, so it gives the time manager held inside the object
    // once the slot is set, and null again after the object is destroyed.
    SetGameManagerInTable(ManagerContext::kTimeManager, manager);
    ASSERT_EQ(GetTimeManager(), &manager->GetTime());
    // Repaired as it woke: a fixed step of 0 would never end the fixed phase.
    EXPECT_EQ(GetTimeManager()->GetFixedDeltaTime(), 0.0001f);
    EXPECT_EQ(GetTimeManager()->GetMaximumTimestep(), 0.01f);
    EXPECT_EQ(GetTimeManager()->GetTimeScale(), 0.5f);
    DestroySingleObject(manager);
    EXPECT_EQ(GetTimeManager(), nullptr) << "the table forgets a destroyed manager";
}

// Finds every class and method and records the calls by method name.
class RecordingRunOnLoad : public IRunOnLoadScripting
{
public:
    // Joins the three parts with slashes, so an empty namespace shows as two in a row:
    // "Korva.Engine//EngineHooks". The returned pointer merely has to be non-null to count as a
    // class found; FindMethod ignores it.
    void* FindClass(const char* assembly, const char* classNamespace, const char* name) override
    {
        m_Classes.push_back(std::string(assembly) + "/" + classNamespace + "/" + name);
        return this;
    }
    // The handle is the address of the stored name, which InvokeStatic reads back. m_Names is a
    // deque because push_back leaves the addresses of existing elements valid; a vector could move
    // them and break handles given out earlier.
    void* FindMethod(void*, const char* name) override
    {
        m_Names.emplace_back(name);
        return &m_Names.back();
    }
    void InvokeStatic(void* method) override { m_Calls.push_back(*static_cast<std::string*>(method)); }

    std::vector<std::string> m_Classes;
    std::deque<std::string> m_Names;
    std::vector<std::string> m_Calls;
};

TEST_F(GlobalManagersRead, RunOnLoadListsRunInOrderAroundTheStartUpSceneOnly)
{
    Object* made = CreateObjectFromClassRecord(FindClassByClassID(RuntimeInitializeOnLoadManager::kClassID), 0, MemLabel::BaseObject,
                                               kCreateObjectDefault);
    ASSERT_NE(made, nullptr);
    auto& stored = static_cast<RuntimeInitializeOnLoadManager&>(*made);
    stored.m_AssemblyNames = {"Korva.Engine", "Game"};
    stored.m_NamespaceNames = {"", "Play"};
    stored.m_ClassInfos.resize(2);
    stored.m_ClassInfos[0].m_ClassName = "EngineHooks";
    stored.m_ClassInfos[1].m_AssemblyNameIndex = 1;
    stored.m_ClassInfos[1].m_NamespaceIndex = 1;
    stored.m_ClassInfos[1].m_ClassName = "GameHooks";
    const char* const names[] = {"engine-before", "engine-after", "game-before", "game-after"};
    for (int i = 0; i < 4; ++i)
    {
        RuntimeInitializeOnLoadManager::ClassMethodInfo method;
        // Methods 0 and 1 belong to class 0, methods 2 and 3 to class 1. The order lists below
        // name methods by these positions.
        method.m_ClassIndex = i < 2 ? 0 : 1;
        method.m_MethodName = names[i];
        stored.m_ClassMethodInfos.push_back(method);
    }
    stored.m_BeforeKorvaMethodExecutionOrders = {0};
    stored.m_AfterKorvaMethodExecutionOrders = {1};
    // An index outside the table of four is skipped with one error; a repeated
    // one runs twice.
    stored.m_BeforeMethodExecutionOrders = {2, 1000, 2};
    stored.m_AfterMethodExecutionOrders = {3};
    GlobalManagersFile file;
    file.Add(ManagerContext::kRuntimeInitializeOnLoadManager, stored);
    // stored refers to the same object, so it must not be used past this line.
    DestroySingleObject(made);
    ASSERT_EQ(LoadFirstPass(file), "");
    ASSERT_NE(GetRuntimeInitializeOnLoadManagerPtr(), nullptr);

    RecordingRunOnLoad scripting;
    SetRunOnLoadScripting(&scripting);
    LoadedObjectQueue queue(MemLabel::Serialization);
    // Recording starts after the load, so the single error for index 1000 comes from running the
    // lists.
    LogRecorder log;
    // Modes 0 and 1 must leave the calls empty; mode 2, the start-up scene, is the one that runs
    // the lists.
    for (int32_t mode : {0, 1})
    {
        GetGlobalCallbacks().beforeSceneAwake.Invoke(1, queue, mode);
        GetGlobalCallbacks().sceneLoaded.Invoke(1, queue, mode);
    }
    EXPECT_TRUE(scripting.m_Calls.empty()) << "single and additive loads run nothing";
    GetGlobalCallbacks().beforeSceneAwake.Invoke(1, queue, 2);
    // A marker pushed by the test between the two callbacks, so the expected list shows which
    // methods ran before the scene woke and which after. In each half the Korva list runs first:
    // method 0 and then 2 twice, later method 1 and then 3.
    scripting.m_Calls.push_back("awake");
    GetGlobalCallbacks().sceneLoaded.Invoke(1, queue, 2);
    // Unset before scripting goes out of scope, since the pointer set above refers to this local.
    SetRunOnLoadScripting(nullptr);
    EXPECT_EQ(scripting.m_Calls,
              (std::vector<std::string>{"engine-before", "game-before", "game-before", "awake", "engine-after", "game-after"}));
    EXPECT_EQ(scripting.m_Classes.front(), "Korva.Engine//EngineHooks");
    EXPECT_EQ(scripting.m_Classes.back(), "Game/Play/GameHooks");
    EXPECT_EQ(log.CountContaining("index 1000 is outside its table of 4", kLogTypeError), 1);
}

// The quality level the player starts on: the stored one, or the preference
// through the shell, clamped to the levels the data holds.
TEST_F(GlobalManagersRead, QualitySettingsStartOnTheLevelTheDataAndPreferencesChoose)
{
    class Preferences : public ApplicationShellServices
    {
    public:
        // Answers just the quality key, and only when a value is set; otherwise the caller's
        // default comes back, as from preferences without an entry.
        int32_t GetPlayerPrefsInt(const EngineString& key, int32_t defaultValue) override
        {
            return std::strcmp(key.c_str(), "KorvaGraphicsQuality") == 0 && value.has_value() ? *value : defaultValue;
        }
        std::optional<int32_t> value;
    };
    struct Case
    {
        int32_t levels;
        int32_t stored;
        std::optional<int32_t> preference;
        int32_t expected;
    };
    // With 3 levels the stored 2 holds, a preference of 1 overrides it, and a preference of 9 is
    // clamped to the last level, 2. A stored 7 with 6 levels ends on 5.
    const Case cases[] = {{3, 2, std::nullopt, 2}, {3, 2, 1, 1}, {3, 2, 9, 2}, {6, 7, std::nullopt, 5}};
    int fileNumber = 0;
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "case " << fileNumber);
        QualitySettings* stored = MakeUnregistered<QualitySettings>();
        stored->ResetToDefaults();
        stored->GetLevels().resize(static_cast<size_t>(c.levels));
        // Marks the first three levels with values that tell them apart: anti-aliasing 0, 2, 4 and
        // shadow distance 10, 20, 30. Each case needs at least three levels for this.
        for (int32_t i = 0; i < 3; ++i)
        {
            stored->GetLevels()[static_cast<size_t>(i)].antiAliasing = 2 * i;
            stored->GetLevels()[static_cast<size_t>(i)].shadowDistance = 10.0f * static_cast<float>(i + 1);
        }
        stored->SetCurrentIndex(c.stored);
        GlobalManagersFile file;
        file.Add(ManagerContext::kQualitySettings, *stored);
        Release(stored);
        Preferences preferences;
        preferences.value = c.preference;
        // Has to be in place before the load, which asks for the preference, and is unset after it
        // because preferences is destroyed at the end of the round.
        SetApplicationShellServices(&preferences);
        const std::string name = "globalgamemanagers" + std::to_string(fileNumber++);
        ASSERT_EQ(LoadFirstPass(file, name), "");
        SetApplicationShellServices(nullptr);
        const QualitySettings* loaded = GetQualitySettings();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->GetCurrentIndex(), c.expected);
        EXPECT_EQ(loaded->GetLevels().size(), static_cast<size_t>(c.levels));
        if (c.levels == 3)
        {
            EXPECT_EQ(loaded->GetShadowDistance(), 10.0f * static_cast<float>(c.expected + 1));
        }
        // Levels past the first three weren't marked above, so level 5 is expected to have the 2
        // it was created with.
        EXPECT_EQ(loaded->GetCurrent().antiAliasing, c.expected < 3 ? 2 * c.expected : 2);
        for (int index = 0; index < ManagerContext::kManagerCount; ++index)
            SetGameManagerInTable(index, nullptr);
        DestroyAliveObjects();
    }
}
} // namespace
