#pragma once

// What the tests of the game's scripts (Converted/Game) share: the platform
// code, the logged exceptions, DontDestroyOnLoad's body and the documents
// folder seen through --wrap (the program links with
// -Wl,--wrap=_Z18GetRuntimePlatformv, _Z21LogScriptingExceptionP12TarvicObjectiPKc,
// _ZN5korva6icalls11KorvaEngine6Object17DontDestroyOnLoadEP18KorvaEngine_Object
// and _Z21GetPersistentDataPathB5cxx11v besides the log's), the fakes' pages
// of audio, analytics and Game Center with preferences in a map, and a
// fixture that makes the game's scripts on game objects of its own. The wraps
// are inline and kept: every source that includes this defines them, and an
// executable that holds several of these test programs keeps one of each.

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Services/Shell.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"
#include "tools/TestSupport/PlayerFakes/PlayerFakes.h"
#include "tools/TestSupport/PosixTestFiles.h"

// The platform code the bindings read; 8 is the iPhone player's.
inline int32_t s_GamePlatform = 8;
extern "C" [[gnu::used]] inline int32_t __wrap__Z18GetRuntimePlatformv()
{
    return s_GamePlatform;
}

// The class names of the managed exceptions the engine logged.
inline std::vector<std::string> s_GameExceptions;
extern "C" void __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(TarvicObject* exception, int32_t instanceID, const char* message);
extern "C" [[gnu::used]] inline void __wrap__Z21LogScriptingExceptionP12TarvicObjectiPKc(TarvicObject* exception, int32_t instanceID,
                                                                                         const char* message)
{
    s_GameExceptions.push_back(exception != nullptr ? exception->klass->name : "");
    __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(exception, instanceID, message);
}

// Object.DontDestroyOnLoad's body, counted on its way in.
inline int s_KeptAcrossLoads = 0;
extern "C" void __real__ZN5korva6icalls11KorvaEngine6Object17DontDestroyOnLoadEP18KorvaEngine_Object(KorvaEngine_Object* target);
extern "C" [[gnu::used]] inline void
__wrap__ZN5korva6icalls11KorvaEngine6Object17DontDestroyOnLoadEP18KorvaEngine_Object(KorvaEngine_Object* target)
{
    ++s_KeptAcrossLoads;
    __real__ZN5korva6icalls11KorvaEngine6Object17DontDestroyOnLoadEP18KorvaEngine_Object(target);
}

// The documents folder, the test's own (the engine's file layer is not started here).
inline std::string& DocumentsPath()
{
    static std::string path;
    return path;
}
// The wrapped function is C++: its string crosses the C-named symbol as the
// C++ caller and callee see it (clang warns of the C linkage).
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wreturn-type-c-linkage"
#endif
extern "C" [[gnu::used]] inline EngineString __wrap__Z21GetPersistentDataPathB5cxx11v()
{
    return EngineString(DocumentsPath().c_str());
}
#if defined(__clang__)
#pragma clang diagnostic pop
#endif

namespace game_testing
{
using module_bindings_testing::ManagedString;
using module_bindings_testing::RaisedBy;
using module_bindings_testing::Utf8;
using module_bindings_testing::WrapperAs;

inline TempFolder& Documents()
{
    static TempFolder folder;
    DocumentsPath() = folder.Path();
    return folder;
}

inline std::string SavePath()
{
    return Documents().Path() + "/progress.dat";
}

// The fakes' pages answer for a manager of their own: the test has none.
class TestAudioPage final : public FakeAudioPage
{
public:
    Object* GetAudioManager() override { return manager; }
    Object* manager = nullptr;
};

class TestAnalyticsPage final : public FakeAnalyticsPage
{
public:
    Object* GetAnalyticsManager() override { return manager; }
    Object* manager = nullptr;
};

// Preferences held in a map, the URLs opened and the screen orientation
// asked for.
class MapPreferences final : public ApplicationShellServices
{
public:
    bool SetPlayerPrefsInt(const EngineString& key, int32_t value) override
    {
        values[key.c_str()] = value;
        return true;
    }
    int32_t GetPlayerPrefsInt(const EngineString& key, int32_t defaultValue) override
    {
        const auto found = values.find(key.c_str());
        return found != values.end() ? found->second : defaultValue;
    }
    void OpenURL(const EngineString& url) override { opened.push_back(url.c_str()); }
    int32_t GetScreenOrientation() override { return orientation; }
    void RequestScreenOrientation(int32_t value) override { orientation = value; }

    std::map<std::string, int32_t> values;
    std::vector<std::string> opened;
    int32_t orientation = 0;
};

inline TarvicClass* GameClass(const char* namespaze, const char* name)
{
    for (const tarvic::vm::TarvicAssemblyDefinition* assembly : tarvic::vm::Assembly::GetAllAssemblies())
    {
        if (TarvicClass* klass = tarvic::vm::Class::FromName(tarvic::vm::Assembly::GetImage(assembly), namespaze, name))
        {
            tarvic::vm::Class::Init(klass);
            return klass;
        }
    }
    ADD_FAILURE() << "no class " << namespaze << "." << name;
    return nullptr;
}

template <class Statics> Statics* StaticsOf(const char* name)
{
    return tarvic::codegen::StaticFieldsOf<Statics>(GameClass("", name));
}

// The engine object behind a managed wrapper.
template <class Native, class Layout> Native* NativeOf(Layout* wrapper)
{
    return static_cast<Native*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
}

// The fakes' pages of audio, analytics and Game Center (signed in), the map
// preferences, a documents folder of its own and every singleton unset, as in
// a new run; the game objects it makes go when the test ends.
class GameScriptsTest : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        Documents();
        std::remove(SavePath().c_str());
        std::remove((SavePath() + ".tmp").c_str());
        SetPlayerFakeOutput([this](const std::string& line) { m_Said.push_back(line); });
        m_Audio.SetClock([this] { return m_Now; });
        GameObject& managers = NewObject("Managers");
        m_Audio.manager = &managers;
        m_Analytics.manager = &managers;
        SetIAudio(&m_Audio);
        SetAnalyticsServices(&m_Analytics);
        SetShellDeviceServices(&m_GameCenter);
        SetApplicationShellServices(&m_Preferences);
        s_GamePlatform = 8;
        s_KeptAcrossLoads = 0;
        s_GameExceptions.clear();
        StaticsOf<GameProgress_StaticFields>("GameProgress")->instance = nullptr;
        StaticsOf<GameSounds_StaticFields>("GameSounds")->instance = nullptr;
        StaticsOf<GameCenterManager_StaticFields>("GameCenterManager")->instance = nullptr;
    }

    void TearDown() override
    {
        for (InstanceID id : m_Objects)
        {
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectHighLevel(object, false);
        }
        SetApplicationShellServices(nullptr);
        SetShellDeviceServices(nullptr);
        SetAnalyticsServices(nullptr);
        SetIAudio(nullptr);
        SetPlayerFakeOutput(nullptr);
        ModuleBindingsTest::TearDown();
    }

    GameObject& NewObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        m_Objects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // A UI object: a rect transform and a canvas renderer, as a graphic needs.
    GameObject& NewUIObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "RectTransform", "CanvasRenderer", nullptr);
        m_Objects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // A script behaviour of the game's class (or of the UI library's "Text"
    // or the stand-in "Button") on a new game object of the same name (a UI
    // object for a text), or on the holder; woken when its game object is
    // active.
    template <class Layout> Layout* NewScript(const char* className, GameObject* holder = nullptr)
    {
        const bool text = std::string(className) == "Text";
        GameObject& gameObject = holder != nullptr ? *holder : text ? NewUIObject(className) : NewObject(className);
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        const std::string name = className;
        CreateScriptableObjectInstance(
            *behaviour,
            reinterpret_cast<ScriptingClassPtr>(GameClass(name == "Text" || name == "Button" ? "KorvaEngine.UI" : "", className)), nullptr);
        return reinterpret_cast<Layout*>(behaviour->GetInstance());
    }

    // The wrapper of a new engine component of the class on the game object.
    template <class Layout> Layout* NewComponent(GameObject& gameObject, int32_t classID)
    {
        return reinterpret_cast<Layout*>(ScriptingWrapperFor(AddComponentToGameObject(gameObject, classID)));
    }

    KorvaEngine_AudioSource* NewSource(const char* name)
    {
        return NewComponent<KorvaEngine_AudioSource>(NewObject(name), AudioSource::GetClassRecordStatic().classID);
    }

    KorvaEngine_AudioClip* NewClip(const char* name, float length)
    {
        auto* clip = static_cast<AudioClip*>(
            Object::AllocateAndAssignInstanceID(ProduceObject<AudioClip>(MemLabel::BaseObject, kCreateObjectDefault)));
        clip->ResetToDefaults();
        clip->SetName(name);
        clip->SetLength(length);
        m_Objects.push_back(clip->GetInstanceID());
        return reinterpret_cast<KorvaEngine_AudioClip*>(ScriptingWrapperFor(clip));
    }

    // The sound player with its five sources and a clip of 0.1 s for each sound.
    GameSounds* NewSounds()
    {
        auto* sounds = NewScript<GameSounds>("GameSounds");
        sounds->effects = NewSource("Effects");
        sounds->effects2 = NewSource("Effects2");
        sounds->tap = NewSource("Tap");
        sounds->tap2 = NewSource("Tap2");
        sounds->music = NewSource("Music");
        KorvaEngine_AudioClip* click = NewClip("click", 0.1f);
        sounds->pickupClip = NewClip("pickup", 0.1f);
        sounds->completeClip = NewClip("complete", 0.1f);
        sounds->swipeClip = NewClip("swipe", 0.1f);
        sounds->failClip = NewClip("fail", 0.1f);
        sounds->clickClip = click;
        return sounds;
    }

    // A Game Center manager signed in and a GameProgress, each woken as it is
    // made on an active game object.
    GameProgress* NewProgress()
    {
        auto* gameCenter = NewScript<GameCenterManager>("GameCenterManager");
        gameCenter->leaderboardId = ManagedString("best_level");
        GameCenterManager_Start(gameCenter, nullptr);
        m_GameCenter.DeliverGameCenterCallbacks();
        return NewScript<GameProgress>("GameProgress");
    }

    std::vector<std::string> TakeSaid()
    {
        std::vector<std::string> said;
        said.swap(m_Said);
        return said;
    }

    std::vector<std::string> TakeLogged()
    {
        std::vector<std::string> logged;
        for (const module_bindings_testing::LogEntry& entry : module_bindings_testing::s_Log)
            logged.push_back(entry.message);
        module_bindings_testing::s_Log.clear();
        return logged;
    }

    double m_Now = 0.0;
    std::vector<std::string> m_Said;
    TestAudioPage m_Audio;
    TestAnalyticsPage m_Analytics;
    FakeGameCenterPage m_GameCenter{false};
    MapPreferences m_Preferences;
    std::vector<InstanceID> m_Objects;
};
} // namespace game_testing
