/*
 * Feeds arbitrary bytes to the serialized-file reader and takes the objects it can build through
 * reading, repair, wake-up, use and destruction. The second half runs the other way: it fills live
 * settings objects, writes them with their type trees through SeedWriter, and returns files that
 * the entry can start from. Both halves depend on StartOnce having registered classes, transfers
 * and converters, and ShutdownGlobalManagersFuzzer takes that back. Exit requests and the observer
 * live in file statics, so they carry over from one input to the next.
 */
#include "Runtime/Settings/Fuzz/GlobalManagersFuzzer.h"

#include <cstdio>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Tests/Common/OlderStoredForms.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Loading/PreloadData.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Managers/ManagerTransfers.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/Object.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Persistence/Fuzz/FuzzInput.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Settings/BuildSettings.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Settings/ProcessExit.h"
#include "Runtime/Settings/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/TypeConverters.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/TimeManager/TimeManagerObject.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// True between StartOnce and ShutdownGlobalManagersFuzzer, so start-up runs once however many
// inputs follow, and can run again after a shutdown.
bool s_Started = false;
// Adds up over inputs until TakeGlobalManagersFuzzExits reads and clears it.
int s_Exits = 0;
GlobalManagersFuzzObserver s_Observer = nullptr;
void* s_ObserverData = nullptr;

// Corrupt input is expected: its reports stay off the console.
bool QuietConsole(LogType, const char*, va_list)
{
    return false;
}

// Stands in for ending the process. Because it returns, BuildSettings::Transfer goes on to its
// early return after "m_Version", and the object is still repaired, woken and used with the fields
// behind the version unread.
void RecordExit(int)
{
    ++s_Exits;
}

void StartOnce()
{
    if (s_Started)
        return;
    s_Started = true;
    // Comes first so that reports made during the start-up below are silenced too.
    SetConsolePrintHook(&QuietConsole);
    InitializeEngineClasses();
    RegisterGameManagerTransferFunctions();
    RegisterDefaultTypeConverters();
    SetProcessExitHook(&RecordExit);
}

// What the rest of the engine asks of a loaded manager, so that repaired
// values are used as well as read. The objects are not registered, so they
// are told apart by their C++ type.
void Exercise(Object& object)
{
    if (dynamic_cast<InputManager*>(&object) != nullptr)
    {
        // One whole input frame: device state goes in, the frame starts, an axis and a button are
        // asked for by name, and the frame ends.
        InputManager& input = static_cast<InputManager&>(object);
        input.SetKeyState(275, true);
        input.SetJoystickPosition(1, 0, 0.5f);
        input.InputFrameStart();
        input.GetAxisRaw("Horizontal");
        input.GetButtonDown("Fire1");
        input.InputEndOfFrame();
    }
    else if (dynamic_cast<BuildSettings*>(&object) != nullptr)
    {
        BuildSettings& build = static_cast<BuildSettings&>(object);
        // The two lookups take the two matching routes. With the seed's scenes, "Scenes/Menu"
        // matches "Assets/Scenes/Menu.korva" without its folder and extension, and "menu" matches
        // the bare file name with ASCII case ignored; both give index 0.
        build.GetSceneIndexByName("Scenes/Menu");
        build.GetSceneIndexByName("menu");
        // Input without scenes is fine here, since an index outside the list gives an empty name.
        build.GetLevelFileName(0);
        // The seeds list a hash for this class, so the search has an entry to find as well as to
        // miss.
        build.GetRuntimeClassHash(FindClassByClassID(InputManager::kClassID));
        build.GetScriptHash(Hash128());
    }
    else if (dynamic_cast<PreloadData*>(&object) != nullptr)
    {
        dynamic_array<InstanceID> assets(MemLabel::TempAlloc);
        PreloadData::QueryAssets(object, assets);
    }
    else if (auto* runOnLoad = dynamic_cast<RuntimeInitializeOnLoadManager*>(&object))
    {
        // The lists hold indices read from the input, which may point outside the method table;
        // the seed stores 1000 for a table of two entries.
        for (const auto* list : {&runOnLoad->m_BeforeKorvaMethodExecutionOrders, &runOnLoad->m_BeforeMethodExecutionOrders,
                                 &runOnLoad->m_AfterKorvaMethodExecutionOrders, &runOnLoad->m_AfterMethodExecutionOrders})
            runOnLoad->RunMethods(*list);
    }
    else if (dynamic_cast<PlayerSettings*>(&object) != nullptr)
    {
        // 2 is one of the four accepted orientations, so this reads a loaded flag and does not
        // reach the error branch.
        static_cast<PlayerSettings&>(object).IsAutorotationAllowed(2);
    }
    else if (auto* mapper = dynamic_cast<ScriptMapper*>(&object))
    {
        // Every name read, directly and through its rename.
        for (const auto& [shader, name] : mapper->m_Shaders.m_ObjectToName)
        {
            mapper->FindShader(name.c_str());
            if (const char* renamed = FindLegacyShaderRename(name.c_str()))
                mapper->FindShader(renamed);
        }
    }
    else if (dynamic_cast<TimeManagerObject*>(&object) != nullptr)
    {
        TimeManager& time = static_cast<TimeManagerObject&>(object).GetTime();
        // The second update gives the time manager a previous frame to measure from. The step
        // count in the loop below is capped, so one input cannot hold up the run.
        time.Update();
        time.Update();
        // A repaired timestep keeps the fixed phase finite.
        for (int steps = 0; steps < 100000 && time.StepFixedTime(); ++steps)
        {
        }
    }
}

// The caller owns the result and must hand it to DestructAndFreeObject.
template <class T> T* MakeObject()
{
    return static_cast<T*>(ProduceObject<T>(MemLabel::BaseObject, kCreateObjectFromNonMainThread));
}

// Stands for a manager stored without fields: its transfer visits nothing, so it adds no field
// data and no child nodes to the type tree.
struct NoFields
{
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};

// Fills the hash by its two 64-bit words, the same words BuildSettings compares when it sorts, so
// the order of the seed's keys can be read from the arguments.
Hash128 MakeHash(uint64_t first, uint64_t second)
{
    Hash128 hash;
    hash.u64[0] = first;
    hash.u64[1] = second;
    return hash;
}

// Collects objects for one file. Add turns an object into bytes and a type tree at once, so the
// caller may destroy the object as soon as Add returns; Write then produces the file.
class SeedWriter
{
public:
    SeedWriter(bool bigEndian, bool typeTrees)
    {
        SerializedFileWriterSettings settings;
        settings.bigEndian = bigEndian;
        settings.typeTrees = typeTrees;
        m_Writer = SerializedFileWriter(settings);
    }

    // treeVersion 0 keeps the version the class writes.
    template <class T> void Add(int64_t localID, int32_t classID, const char* className, T& value, uint16_t treeVersion = 0)
    {
        std::vector<uint8_t> bytes;
        WriteObjectBytes(value, bytes);
        TypeTree tree;
        BuildObjectTypeTree(value, className, tree);
        // Changes the version of the root node alone; the bytes and the child nodes stay in the
        // current form. The older seed passes 1 for the input manager, so a reader that goes by
        // the tree treats that data as version 1.
        if (treeVersion != 0)
            tree.GetNode(0).m_Version = treeVersion;
        SerializedFileWriterType type;
        type.classID = classID;
        m_Writer.AddObject(localID, m_Writer.AddType(type, &tree), bytes);
    }

    // The layout is filled by the same call that makes the bytes, so its positions fit exactly
    // this file.
    GlobalManagersSeed Write()
    {
        GlobalManagersSeed seed;
        m_Writer.Write(seed.bytes, &seed.layout);
        return seed;
    }

private:
    SerializedFileWriter m_Writer;
};

// Managers get their table index plus one as local identifier: the build settings, at index 10,
// are stored as 11. The flag decides more than the input manager's version, as it also picks the
// form of the graphics settings and whether a camera is added. The engine classes must be
// initialized before the call, because objects are made and the manager table is read here.
void AddSettings(SeedWriter& writer, const char* version, bool oldInputManager)
{
    PlayerSettings* player = MakeObject<PlayerSettings>();
    // Must precede the writes below: it gives m_StackTraceTypes its size, and entry 2 does not
    // exist before that.
    player->ResetToDefaults();
    player->m_ActiveColorSpace = 1;
    player->m_StackTraceTypes[2] = 2;
    player->preloadedAssets.push_back(PPtr<Object>(4));
    writer.Add(1, PlayerSettings::kClassID, "PlayerSettings", *player);
    DestructAndFreeObject(player);

    InputManager* input = MakeObject<InputManager>();
    writer.Add(2, InputManager::kClassID, "InputManager", *input, oldInputManager ? 1 : 0);
    DestructAndFreeObject(input);

    TimeManagerObject* time = MakeObject<TimeManagerObject>();
    time->ResetToDefaults();
    writer.Add(8, TimeManagerObject::kClassID, "TimeManager", *time);
    DestructAndFreeObject(time);

    BuildSettings* build = MakeObject<BuildSettings>();
    build->m_Version = version;
    build->scenes = {"Assets/Scenes/Menu.korva", "Assets/Scenes/Level1.korva"};
    build->enabledVRDevices = {"None"};
    // The second entry has no class, which covers the stored identifier for none, -1.
    build->runtimeClassHashes = {{FindClassByClassID(InputManager::kClassID), MakeHash(1, 2)}, {nullptr, MakeHash(3, 4)}};
    // The keys are listed in descending order on purpose of the lookup rule: reading sorts them,
    // so (1, 1) ends up ahead of (9, 9).
    build->scriptHashes = {{MakeHash(9, 9), MakeHash(5, 6)}, {MakeHash(1, 1), MakeHash(7, 8)}};
    build->m_GraphicsAPIs.push_back(16);
    writer.Add(11, BuildSettings::kClassID, "BuildSettings", *build);
    DestructAndFreeObject(build);

    // The graphics settings in their current form, or, in the older data,
    // without the last two built-in records; that data also holds a camera of
    // the old field name.
    if (!oldInputManager)
    {
        GraphicsSettings* graphics = MakeObject<GraphicsSettings>();
        graphics->GetBuiltinShaderSettings(GraphicsSettings::kMotionVectors).m_Mode = 0;
        // Entry 0 keeps its default while entry 1 gets an identifier, so the stored list holds
        // both kinds.
        graphics->GetAlwaysIncludedShaders().resize(2);
        graphics->GetAlwaysIncludedShaders()[1].instanceID = 4;
        graphics->GetPreloadedShaders().resize(1);
        graphics->SetSpritesDefaultMaterial(4);
        for (int32_t tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
            graphics->GetTierSettings(tier) = TierGraphicsSettings{1, false};
        writer.Add(ManagerContext::kGraphicsSettings + 1, GraphicsSettings::kClassID, "GraphicsSettings", *graphics);
        DestructAndFreeObject(graphics);
    }
    else
    {
        GraphicsSettingsWithoutLastTwo graphics;
        graphics.records[0].m_Mode = 0;
        writer.Add(ManagerContext::kGraphicsSettings + 1, GraphicsSettings::kClassID, "GraphicsSettings", graphics);
        CameraWithOldFieldName camera;
        writer.Add(42, Camera::kClassID, "Camera", camera);
    }
    NoFields fields;
    for (int index : {ManagerContext::kQualitySettings, ManagerContext::kRuntimeInitializeOnLoadManager})
    {
        // Class identifier and name come from the manager table, so the entry is used without a
        // null check and must already be filled.
        const ClassRecord* record = GetGameManagerTable().m_ManagerClasses[index];
        writer.Add(index + 1, record->classID, record->className, fields);
    }

    // A name map with a shared name, a legacy name and a name past ASCII.
    ScriptMapper* mapper = MakeObject<ScriptMapper>();
    mapper->AddShader(PPtr<Shader>(4), "UI/Default");
    mapper->AddShader(PPtr<Shader>(6), "Diffuse");
    mapper->AddShader(PPtr<Shader>(8), "UI/Default");
    mapper->AddShader(PPtr<Shader>(10), "\xC3\xA9t\xC3\xA9");
    mapper->m_PreloadShaders = true;
    writer.Add(ScriptMapper::kManagerTableIndex + 1, ScriptMapper::kClassID, "ScriptMapper", *mapper);
    DestructAndFreeObject(mapper);

    // Behind the managers: a shared-assets preload list and a filled run-on-load
    // table whose lists name an index outside it.
    PreloadData* preload = MakeObject<PreloadData>();
    preload->m_Assets.push_back(PPtr<Object>(4));
    preload->m_Assets.push_back(PPtr<Object>());
    preload->m_Dependencies.resize(1);
    preload->m_Dependencies[0].Create("bundle", MemLabel::String);
    writer.Add(40, PreloadData::kClassID, "PreloadData", *preload);
    DestructAndFreeObject(preload);

    RuntimeInitializeOnLoadManager* runOnLoad = MakeObject<RuntimeInitializeOnLoadManager>();
    runOnLoad->m_AssemblyNames = {"Game"};
    runOnLoad->m_NamespaceNames = {""};
    runOnLoad->m_ClassInfos.resize(1);
    runOnLoad->m_ClassInfos[0].m_ClassName = "Hooks";
    runOnLoad->m_ClassMethodInfos.resize(2);
    runOnLoad->m_ClassMethodInfos[0].m_MethodName = "Before";
    runOnLoad->m_ClassMethodInfos[1].m_MethodName = "After";
    // Two methods exist, so 0 is a valid index and 1000 is not.
    runOnLoad->m_BeforeMethodExecutionOrders = {0, 1000};
    runOnLoad->m_AfterMethodExecutionOrders = {1};
    writer.Add(41, RuntimeInitializeOnLoadManager::kClassID, "RuntimeInitializeOnLoadManager", *runOnLoad);
    DestructAndFreeObject(runOnLoad);
}
} // namespace

// Passing null turns the callback off. The user data is handed back unchanged, so it must stay
// valid for as long as the observer is set.
void SetGlobalManagersFuzzObserver(GlobalManagersFuzzObserver observer, void* userData)
{
    s_Observer = observer;
    s_ObserverData = userData;
}

int TakeGlobalManagersFuzzExits()
{
    // Copied before the reset, so a second call without new input in between returns 0.
    const int exits = s_Exits;
    s_Exits = 0;
    return exits;
}

// Does nothing unless start-up has run. The console hook goes last, which keeps reports from the
// clean-up quiet; the observer and the exit count are left as they are.
void ShutdownGlobalManagersFuzzer()
{
    if (!s_Started)
        return;
    SetProcessExitHook(nullptr);
    ClearTypeConverters();
    UnregisterGameManagerTransferFunctions();
    CleanupEngineClasses();
    SetConsolePrintHook(nullptr);
    s_Started = false;
}

KORVA_FUZZ_ENTRY(GlobalManagersFuzzer)(const uint8_t* data, size_t size)
{
    StartOnce();
    FuzzInput input(data, size);
    SerializedFile* file = KORVA_NEW(SerializedFile, MemLabel::Serialization);
    // A file whose header is refused has no objects to visit and goes straight to Release.
    if (file->Open(input.MakeSource(), nullptr, 0) == SerializedFileFormat::kHeaderOK)
    {
        const auto& objects = file->GetObjects();
        const auto& types = file->GetTypes();
        // At most 64 objects are taken, which bounds the time an input with a huge object table
        // can use.
        for (size_t i = 0; i < objects.size() && i < 64; ++i)
        {
            // The index comes from the input, so it is checked before it selects a type.
            if (objects[i].typeIndex >= types.size())
                continue;
            // The class identifier is input as well. An object is built only if the class is
            // known, has a factory and has registered transfers; otherwise it is skipped and the
            // loop goes on.
            const ClassRecord* record = FindClassByClassID(types[objects[i].typeIndex].classID);
            if (record == nullptr || record->factory == nullptr || FindObjectTransferFunctions(record->classID) == nullptr)
                continue;
            Object* object = record->factory(MemLabel::BaseObject, kCreateObjectFromNonMainThread);
            if (object == nullptr)
                continue;
            file->ReadObject(objects[i].pathID, 1, true, nullptr, nullptr, *object);
            // Repair comes before wake-up and use, because the read may leave values out of range
            // or fields unfilled.
            object->CheckConsistency();
            object->AwakeAfterLoad(kDidLoadFromDisk);
            Exercise(*object);
            if (s_Observer != nullptr)
                s_Observer(*object, s_ObserverData);
            // As the engine destroys an awakened object: its clean-up first
            // (a render texture leaves the global list there).
            Object::PrepareForDestroy(object);
            DestructAndFreeObject(object);
        }
    }
    // Comes after the loop, as the object and type lists used there belong to the file.
    file->Release();
    return 0;
}

// Calls StartOnce itself, so seeds can be made without running the entry first.
GlobalManagersSeed MakeGlobalManagersSeed(bool bigEndian, bool typeTrees)
{
    StartOnce();
    SeedWriter writer(bigEndian, typeTrees);
    AddSettings(writer, "5.5.1p1", false);
    return writer.Write();
}

// Gives five files: four for the combinations of byte order and type trees, then the older one.
std::vector<std::vector<uint8_t>> MakeGlobalManagersSeedCorpus()
{
    std::vector<std::vector<uint8_t>> corpus;
    for (bool bigEndian : {false, true})
    {
        for (bool typeTrees : {true, false})
            corpus.push_back(MakeGlobalManagersSeed(bigEndian, typeTrees).bytes);
    }
    // An input manager of version 1 and build settings of an older engine.
    SeedWriter older(false, true);
    // "4.9.9p9" is below 5.0.0a1, so reading these build settings asks for an exit, while
    // "5.5.1p1" in the other seeds passes. Start-up has already been done by the calls above.
    AddSettings(older, "4.9.9p9", true);
    corpus.push_back(older.Write().bytes);
    return corpus;
}
