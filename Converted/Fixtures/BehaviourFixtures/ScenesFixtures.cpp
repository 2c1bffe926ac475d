// Bodies of the scenes fixtures, written as converted code calls its callees.

#include <string>

#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Scene and settings events, and methods called for their side effect, are recorded as journal
// lines built by ScenesFixtureLine. Subscribe creates delegates for the Listener handlers and
// attaches them to the scene manager's events and to the static field of RemoteSettings;
// Unsubscribe builds matching delegates to detach them again. Between the two calls, a raised
// event reaches a handler, which writes its name and the scene handles it was given. The Waiter
// bodies form an enumerator that has no end of its own and yields the object in its wait field.
System_String* ScenesFixtureLine(const std::string& text)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));
}
} // namespace

// The line holds the scene handle and then the mode as a number, so handle 3 with mode 1 gives
// "loaded 3 1".
TV_BODY(Fixtures_Scenes_Listener_OnLoaded)
{
    TV_METHOD_INIT(Fixtures_Scenes_Listener_OnLoaded);
    (void)method;
    Fixtures_Journal_Add(ScenesFixtureLine("loaded " + std::to_string(scene.m_Handle) + " " + std::to_string(mode)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Scenes_Listener_OnUnloaded)
{
    TV_METHOD_INIT(Fixtures_Scenes_Listener_OnUnloaded);
    (void)method;
    Fixtures_Journal_Add(ScenesFixtureLine("unloaded " + std::to_string(scene.m_Handle)), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// The order is the scene left and then the scene entered: a change from handle 3 to handle 5 gives
// "active 3 5".
TV_BODY(Fixtures_Scenes_Listener_OnActive)
{
    TV_METHOD_INIT(Fixtures_Scenes_Listener_OnActive);
    (void)method;
    Fixtures_Journal_Add(ScenesFixtureLine("active " + std::to_string(previous.m_Handle) + " " + std::to_string(next.m_Handle)),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_Scenes_Listener_OnRemote)
{
    TV_METHOD_INIT(Fixtures_Scenes_Listener_OnRemote);
    (void)method;
    Fixtures_Journal_Add(ScenesFixtureLine("remote"), TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// The 0 in the text is the number of arguments, which tells this method from the one that takes an
// integer.
TV_BODY(Fixtures_Scenes_Invoked_Hidden_0)
{
    TV_METHOD_INIT(Fixtures_Scenes_Invoked_Hidden_0);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(ScenesFixtureLine("Hidden 0"), TV_METHOD(Fixtures.Journal::Add(System.String)));
    // The result carries nothing, so the journal line is what shows that the call took place.
    return nullptr;
}

// The 1 is fixed text for the argument count and the value follows it, so a call with 7 gives
// "Hidden 1 7".
TV_BODY(Fixtures_Scenes_Invoked_Hidden_Int32)
{
    TV_METHOD_INIT(Fixtures_Scenes_Invoked_Hidden_Int32);
    (void)self;
    (void)method;
    Fixtures_Journal_Add(ScenesFixtureLine("Hidden 1 " + std::to_string(value)), TV_METHOD(Fixtures.Journal::Add(System.String)));
    return nullptr;
}

// Unlike the Hidden methods, the text has no argument count.
TV_BODY(Fixtures_Scenes_Invoked_Shared)
{
    TV_METHOD_INIT(Fixtures_Scenes_Invoked_Shared);
    (void)method;
    Fixtures_Journal_Add(ScenesFixtureLine("Shared"), TV_METHOD(Fixtures.Journal::Add(System.String)));
    return nullptr;
}

// sceneLoaded += OnLoaded; sceneLoaded += OnLoaded; sceneUnloaded += OnUnloaded;
// activeSceneChanged += OnActive; RemoteSettings.updated = OnRemote;
TV_BODY(Fixtures_Scenes_Listener_Subscribe)
{
    // Each delegate takes the steps of a C# new expression: allocate an object of the delegate's
    // class, run its constructor with a target and a method, then hand it over. The order matters,
    // because before the constructor runs the object is not bound to a handler.
    TV_METHOD_INIT(Fixtures_Scenes_Listener_Subscribe);
    (void)method;
    using Loaded = KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_LoadSceneMode;
    using Unloaded = KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene;
    using Changed = KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_Scene;
    // Two separate but equal delegates are added. Delegate lists in C# keep duplicates, so under
    // those rules one load event runs OnLoaded twice and journals two equal lines.
    for (int i = 0; i < 2; ++i)
    {
        auto* loaded = reinterpret_cast<Loaded*>(tarvic::vm::Object::New(
            TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>)));
        // The target is null because the handler has no instance. The handler's method info goes
        // in as the pointer-sized argument, while the last argument is the method info of the
        // constructor itself.
        KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_LoadSceneMode_ctor(
            loaded, nullptr,
            reinterpret_cast<intptr_t>(TV_METHOD(
                Fixtures.Scenes.Listener::OnLoaded(KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode))),
            TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>::.ctor(
                System.Object, System.IntPtr)));
        KorvaEngine_SceneManagement_SceneManager_add_sceneLoaded(
            loaded, TV_METHOD(KorvaEngine.SceneManagement.SceneManager::add_sceneLoaded(
                        KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>)));
    }
    // This event passes a single scene, so it needs the one-argument form of the action, with its
    // own class and constructor. It is added once, outside the loop.
    auto* unloaded =
        reinterpret_cast<Unloaded*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene>)));
    KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_ctor(
        unloaded, nullptr, reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Scenes.Listener::OnUnloaded(KorvaEngine.SceneManagement.Scene))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_SceneManagement_SceneManager_add_sceneUnloaded(unloaded,
                                                               TV_METHOD(KorvaEngine.SceneManagement.SceneManager::add_sceneUnloaded(
                                                                   KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene>)));
    // Both arguments are scenes here, which makes this a different generic type from the scene and
    // mode action above. Class, constructor and accessor must all name the same instantiation.
    auto* changed = reinterpret_cast<Changed*>(tarvic::vm::Object::New(
        TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene>)));
    KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_Scene_ctor(
        changed, nullptr,
        reinterpret_cast<intptr_t>(
            TV_METHOD(Fixtures.Scenes.Listener::OnActive(KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene>::.ctor(
            System.Object, System.IntPtr)));
    KorvaEngine_SceneManagement_SceneManager_add_activeSceneChanged(
        changed, TV_METHOD(KorvaEngine.SceneManagement.SceneManager::add_activeSceneChanged(
                     KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene>)));
    // This delegate type is not generic and its handler takes no arguments, but it is built in the
    // same steps.
    auto* remote = reinterpret_cast<KorvaEngine_RemoteSettingsUpdatedHandler*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.RemoteSettingsUpdatedHandler)));
    KorvaEngine_RemoteSettingsUpdatedHandler_ctor(remote, nullptr,
                                                  reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Scenes.Listener::OnRemote())),
                                                  TV_METHOD(KorvaEngine.RemoteSettingsUpdatedHandler::.ctor(System.Object, System.IntPtr)));
    // The field is assigned directly and not combined, so a handler already stored there is
    // replaced. Calling Subscribe twice therefore still leaves one handler here, while each call
    // adds to the scene events.
    tarvic::codegen::StaticFieldsOf<KorvaEngine_RemoteSettings_StaticFields>(TV_CLASS(KorvaEngine.RemoteSettings))->updated = remote;
}

// Each handler -= a delegate equal to one it added; RemoteSettings.updated = null;
TV_BODY(Fixtures_Scenes_Listener_Unsubscribe)
{
    // The delegates from Subscribe need not be kept. C# delegates compare by type, target and
    // method and not by reference, so newly built ones can stand for them in a removal.
    TV_METHOD_INIT(Fixtures_Scenes_Listener_Unsubscribe);
    (void)method;
    using Loaded = KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_LoadSceneMode;
    using Unloaded = KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene;
    using Changed = KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_Scene;
    // One delegate is removed although Subscribe added two. A C# removal takes away a single
    // occurrence, so after one Subscribe and one Unsubscribe one OnLoaded handler is left (2 - 1 =
    // 1), and a second Unsubscribe would take that one too.
    auto* loaded = reinterpret_cast<Loaded*>(tarvic::vm::Object::New(
        TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>)));
    // The null target and the method must be the same as in Subscribe. If either differs, the
    // delegates are not equal and the removal finds nothing to take away.
    KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_LoadSceneMode_ctor(
        loaded, nullptr,
        reinterpret_cast<intptr_t>(
            TV_METHOD(Fixtures.Scenes.Listener::OnLoaded(KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>::.ctor(
            System.Object, System.IntPtr)));
    KorvaEngine_SceneManagement_SceneManager_remove_sceneLoaded(
        loaded, TV_METHOD(KorvaEngine.SceneManagement.SceneManager::remove_sceneLoaded(
                    KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.LoadSceneMode>)));
    // Subscribe added this handler once, so one removal balances it.
    auto* unloaded =
        reinterpret_cast<Unloaded*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene>)));
    KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_ctor(
        unloaded, nullptr, reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Scenes.Listener::OnUnloaded(KorvaEngine.SceneManagement.Scene))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene>::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_SceneManagement_SceneManager_remove_sceneUnloaded(unloaded,
                                                                  TV_METHOD(KorvaEngine.SceneManagement.SceneManager::remove_sceneUnloaded(
                                                                      KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene>)));
    // The type must again be the action with two scenes, to match the delegate that was added to
    // this event.
    auto* changed = reinterpret_cast<Changed*>(tarvic::vm::Object::New(
        TV_CLASS(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene>)));
    KorvaEngine_Events_KorvaAction_KorvaEngine_SceneManagement_Scene_KorvaEngine_SceneManagement_Scene_ctor(
        changed, nullptr,
        reinterpret_cast<intptr_t>(
            TV_METHOD(Fixtures.Scenes.Listener::OnActive(KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene>::.ctor(
            System.Object, System.IntPtr)));
    // With this removal the active scene event has lost the one handler that Subscribe gave it.
    KorvaEngine_SceneManagement_SceneManager_remove_activeSceneChanged(
        changed, TV_METHOD(KorvaEngine.SceneManagement.SceneManager::remove_activeSceneChanged(
                     KorvaEngine.Events.KorvaAction<KorvaEngine.SceneManagement.Scene, KorvaEngine.SceneManagement.Scene>)));
    // Null clears the whole field, whichever handler it holds at that time, and no matching
    // delegate has to be built.
    tarvic::codegen::StaticFieldsOf<KorvaEngine_RemoteSettings_StaticFields>(TV_CLASS(KorvaEngine.RemoteSettings))->updated = nullptr;
}

// The enumerator reports another step on every call, so it never finishes by itself and whoever
// drives it has to stop.
TV_BODY(Fixtures_Scenes_Waiter_MoveNext)
{
    (void)self;
    (void)method;
    return true;
}

// Each step yields whatever the wait field holds, which is the same object until the field is
// changed. MoveNext does not touch it.
TV_BODY(Fixtures_Scenes_Waiter_get_Current)
{
    (void)method;
    return self->wait;
}

// There is nothing to rewind, since MoveNext keeps no position.
TV_BODY(Fixtures_Scenes_Waiter_Reset)
{
    (void)self;
    (void)method;
}
