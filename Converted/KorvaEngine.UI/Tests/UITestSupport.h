#pragma once

// What the UI library's test programs share: the managed exceptions and the
// unscaled time seen through --wrap, the probes' classes, the event log, and
// a fixture that makes game objects with script behaviours and destroys them
// afterwards.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// The managed exceptions the engine logged: class name and message.
inline std::vector<std::string> s_UIExceptions;
extern "C" void __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(TarvicObject* exception, int32_t instanceID, const char* message);
extern "C" [[gnu::used]] inline void __wrap__Z21LogScriptingExceptionP12TarvicObjectiPKc(TarvicObject* exception, int32_t instanceID,
                                                                                         const char* message)
{
    if (exception != nullptr)
    {
        System_String* text = reinterpret_cast<System_Exception*>(exception)->message;
        s_UIExceptions.push_back(std::string(exception->klass->name) + ": " +
                                 (text != nullptr ? module_bindings_testing::Utf8(text) : std::string()));
    }
    __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(exception, instanceID, message);
}

// The unscaled time the modules read, set by the tests.
// The screen the raycaster's viewport test divides by and the scaler reads;
// a test that changes it puts it back.
inline int32_t s_UIScreenWidth = 100;
inline int32_t s_UIScreenHeight = 80;
inline float s_UIScreenDpi = 0.0f;
extern "C" [[gnu::used]] inline int32_t __wrap__ZN5korva6icalls11KorvaEngine6Screen9get_widthEv()
{
    return s_UIScreenWidth;
}
extern "C" [[gnu::used]] inline int32_t __wrap__ZN5korva6icalls11KorvaEngine6Screen10get_heightEv()
{
    return s_UIScreenHeight;
}
extern "C" [[gnu::used]] inline float __wrap__ZN5korva6icalls11KorvaEngine6Screen7get_dpiEv()
{
    return s_UIScreenDpi;
}

inline float s_UITime = 0.0f;
extern "C" [[gnu::used]] inline float __wrap__ZN5korva6icalls11KorvaEngine4Time16get_unscaledTimeEv()
{
    return s_UITime;
}
// The frame times the tweens and the button's flash read, set by the tests.
inline float s_UIDeltaTime = 0.0f;
inline float s_UIUnscaledDeltaTime = 0.0f;
extern "C" [[gnu::used]] inline float __wrap__ZN5korva6icalls11KorvaEngine4Time13get_deltaTimeEv()
{
    return s_UIDeltaTime;
}
extern "C" [[gnu::used]] inline float __wrap__ZN5korva6icalls11KorvaEngine4Time21get_unscaledDeltaTimeEv()
{
    return s_UIUnscaledDeltaTime;
}

namespace ui_testing
{
inline TarvicClass* UIClass(const char* assemblyName, const char* namespaze, const char* name)
{
    const tarvic::vm::TarvicAssemblyDefinition* assembly = tarvic::vm::Assembly::Load(assemblyName);
    return assembly != nullptr ? tarvic::vm::Image::ClassFromName(tarvic::vm::Assembly::GetImage(assembly), namespaze, name) : nullptr;
}

inline TarvicClass* ProbeClass(const char* name)
{
    return UIClass("UIFixtures", "UIFixtures", name);
}

inline std::string TakeEvents()
{
    return module_bindings_testing::Utf8(UIFixtures_EventLog_Take(nullptr));
}

// The next frames' coroutine steps, 0.04 seconds apart.
inline void StepFrames(int count)
{
    for (int i = 0; i < count; ++i)
    {
        behaviour_testing::SteppedClock& clock = behaviour_testing::Clock();
        clock.frame += 0.04;
        clock.active = clock.fixed = clock.frame;
        ++clock.frameCount;
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }
}

inline KorvaEngine_GameObject* WrapperOf(GameObject& gameObject)
{
    return reinterpret_cast<KorvaEngine_GameObject*>(ScriptingWrapperFor(&gameObject));
}

// The class of the managed exception the call raised, or "nothing".
inline std::string RaisedClass(const std::function<void()>& call)
{
    try
    {
        call();
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        return thrown.exception->klass->name;
    }
    return "nothing";
}

// The game object of a managed component.
inline GameObject& HolderOf(void* component)
{
    return *static_cast<Korva::Component*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(component)))
                ->GetGameObjectPtr();
}

inline std::vector<std::string> ErrorsLogged()
{
    std::vector<std::string> errors;
    for (const auto& entry : module_bindings_testing::s_Log)
        errors.push_back(entry.message.substr(0, entry.message.find('\n')));
    return errors;
}

class UILibraryTest : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        TakeEvents();
        s_UIExceptions.clear();
    }

    void TearDown() override
    {
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
        {
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object);
        }
        TakeEvents();
        ModuleBindingsTest::TearDown();
    }

    GameObject& NewGameObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        return *gameObject;
    }

    // A game object with a rect transform and the component, if any.
    GameObject& NewUIObject(const char* name, GameObject* parent, const char* component = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithComponents(name, "RectTransform", component, nullptr);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        return *gameObject;
    }

    // An awake script behaviour of the class on the game object; its managed instance.
    template <typename T> T* AddScript(GameObject& gameObject, TarvicClass* klass, MonoBehaviour** native = nullptr)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        if (native != nullptr)
            *native = behaviour;
        return reinterpret_cast<T*>(behaviour->GetInstance());
    }

    std::vector<InstanceID> m_GameObjects;
};
} // namespace ui_testing
