#pragma once

#include <atomic>
#include <functional>

#include "Runtime/Behaviours/Behaviour.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/ProbeBehaviour.h"

// Small classes under the engine's identifiers and names for the classes the
// component rules name, so that the rules meet the real class tree: the real
// GameObject, Component, Transform and Behaviour, and minimal renderers,
// cameras and layers on top. Every destructor counts itself and notes whether
// it ran on the batch-delete thread.
namespace TestClasses
{
struct DestructionCounter
{
    static inline std::atomic<int> s_Count{0};
    static inline std::atomic<int> s_OffWorker{0};
    static void Record();
    static void Reset()
    {
        s_Count = 0;
        s_OffWorker = 0;
    }
};

#define KORVA_TEST_COMPONENT(ClassName, BaseName)                                                                                          \
    class ClassName : public BaseName                                                                                                      \
    {                                                                                                                                      \
        KORVA_DECLARE_OBJECT_CLASS(ClassName, BaseName)                                                                                    \
                                                                                                                                           \
    public:                                                                                                                                \
        ClassName(MemoryLabel label, ObjectCreationMode mode) : BaseName(label, mode) {}                                                   \
        ~ClassName() override { DestructionCounter::Record(); }                                                                            \
    };

// A behaviour that serves no manager.
class PlainBehaviour : public Behaviour
{
    KORVA_DECLARE_OBJECT_CLASS(PlainBehaviour, Behaviour)

public:
    PlainBehaviour(MemoryLabel label, ObjectCreationMode mode) : Behaviour(label, mode) {}

protected:
    void AddToManager() override {}
    void RemoveFromManager() override {}
};

// A script behaviour, as the scripting side registers its class.
class ScriptBehaviour : public PlainBehaviour
{
    KORVA_DECLARE_OBJECT_CLASS(ScriptBehaviour, PlainBehaviour)

public:
    ScriptBehaviour(MemoryLabel label, ObjectCreationMode mode) : PlainBehaviour(label, mode) {}
    bool IsScriptBehaviour() const override { return true; }
};

class RectTransform : public Transform
{
    KORVA_DECLARE_OBJECT_CLASS(RectTransform, Transform)

public:
    RectTransform(MemoryLabel label, ObjectCreationMode mode) : Transform(label, mode) {}
};

KORVA_TEST_COMPONENT(Renderer, Korva::Component)
KORVA_TEST_COMPONENT(MeshRenderer, Renderer)
KORVA_TEST_COMPONENT(SpriteRenderer, Renderer)
KORVA_TEST_COMPONENT(TextMesh, Korva::Component)
KORVA_TEST_COMPONENT(Camera, PlainBehaviour)
KORVA_TEST_COMPONENT(FlareLayer, PlainBehaviour)
KORVA_TEST_COMPONENT(GUILayer, PlainBehaviour)
KORVA_TEST_COMPONENT(AudioBehaviour, PlainBehaviour)
KORVA_TEST_COMPONENT(AudioSource, AudioBehaviour)
KORVA_TEST_COMPONENT(AudioListener, AudioBehaviour)
KORVA_TEST_COMPONENT(Canvas, PlainBehaviour)
// A plain component that only counts its destruction.
KORVA_TEST_COMPONENT(Tracker, Korva::Component)
// Requires the abstract AudioBehaviour.
KORVA_TEST_COMPONENT(AudioFilter, PlainBehaviour)

// Runs an action (once) when its game object deactivates it or starts being
// destroyed.
class Hooked : public PlainBehaviour
{
    KORVA_DECLARE_OBJECT_CLASS(Hooked, PlainBehaviour)

public:
    Hooked(MemoryLabel label, ObjectCreationMode mode) : PlainBehaviour(label, mode) {}
    void Deactivate(DeactivateOperation operation) override
    {
        PlainBehaviour::Deactivate(operation);
        RunOnce(onDeactivate);
    }
    void WillDestroyGameObject() override { RunOnce(onWillDestroy); }

    std::function<void()> onDeactivate;
    std::function<void()> onWillDestroy;

private:
    static void RunOnce(std::function<void()>& action)
    {
        if (!action)
            return;
        std::function<void()> run = std::move(action);
        action = nullptr;
        run();
    }
};

#undef KORVA_TEST_COMPONENT

void RegisterAll(ClassRegistry& registry);

// What a Tracker does when it receives "OnDidModifyMeshBounds".
inline std::function<void(Tracker&)> s_OnTrackerMessage;
} // namespace TestClasses

// The environment of the lifecycle tests: the classes above, the tag manager
// and the delayed-call manager made and installed after start-up.
class LifecycleEnvironment : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override { TestClasses::RegisterAll(registry); }
    void RegisterMessages(MessageHandler& handler) override;
    void AfterStartup() override;
    void BeforeShutdown() override;
};
