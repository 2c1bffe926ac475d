#pragma once

#include "tools/TestSupport/LogRecorder.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GameObject/Component.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/LogType.h"
#include "Runtime/Transform/SceneRoots.h"
#include "Runtime/Transform/Transform.h"

// A process-wide object model for the game-object and transform tests: the
// registry with Object, EditorExtension, GameObject, Component, Transform and the
// test classes below, numbered; the messages numbered and the matrix built; the
// class callbacks run. Once per process.
void StartObjectModelForTests();
void StopObjectModelForTests();
// The same as a test environment of the calling file's test program
// (ObjectModelGTest.cpp).
void InstallObjectModelTestEnvironment(const char* callerFile = __builtin_FILE());

// What reached the recording components, in order, across all of them.
struct JournalEntry
{
    enum Kind
    {
        kAwake,
        kDeactivate,
        kTransformChanged,
        kBeforeParentChanged,
        kParentChanged,
        kChildrenChanged,
        kLayersChanged,
        kDidRemoveComponent,
    };
    InstanceID component;
    Kind kind;
    int32_t value;
};
std::vector<JournalEntry>& GetJournal();

// Receives every message the tests look at and writes it to the journal; hooks
// let a test act from inside a handler.
class RecordingComponent : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(RecordingComponent, Korva::Component)

public:
    RecordingComponent(MemoryLabel label, ObjectCreationMode mode);
    static void InitializeClass();

    void AwakeAfterLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    std::function<void(RecordingComponent&)> onAwake;
    std::function<void(RecordingComponent&)> onDeactivate;
    std::function<void(RecordingComponent&, int32_t flags)> onTransformChanged;
    // Whether the own game object and a watched one were active at each awake.
    std::vector<bool> activeAtAwake;
    GameObject* watched = nullptr;
    std::vector<bool> watchedActiveAtAwake;
};

// A subclass, for the derived-class queries.
class DerivedRecordingComponent : public RecordingComponent
{
    KORVA_DECLARE_OBJECT_CLASS(DerivedRecordingComponent, RecordingComponent)

public:
    using RecordingComponent::RecordingComponent;
};

// Handles no message at all.
class SilentComponent : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(SilentComponent, Korva::Component)

public:
    using Korva::Component::Component;
};

// A second transform class under the identifier and name of the engine's
// RectTransform, for the load repairs that prefer it.
class TestRectTransform : public Transform
{
    KORVA_DECLARE_OBJECT_CLASS(TestRectTransform, Transform)

public:
    using Transform::Transform;
};

class KorvaScene
{
public:
    TransformRootList roots;
};

// Two scenes; new roots go to the newest when it is set, else to the active one.
class FakeSceneRoots : public SceneRootsInterface
{
public:
    FakeSceneRoots() { SetSceneRoots(this); }
    ~FakeSceneRoots() override { SetSceneRoots(nullptr); }

    void AddRootTransform(KorvaScene& scene, Transform& transform) override { scene.roots.PushFront(transform, &scene); }
    void RemoveRootTransform(KorvaScene&, Transform& transform) override { TransformRootList::Remove(transform); }
    KorvaScene* GetActiveScene() override { return &active; }
    KorvaScene* GetNewestScene() override { return newest; }

    KorvaScene active;
    KorvaScene loading;
    KorvaScene* newest = nullptr;
};

// Makes game objects the way code does (reset, named, awoken as made by code,
// a Transform, activated) and destroys whatever it made at the end.
class TestObjects
{
public:
    TestObjects() = default;
    ~TestObjects();
    TestObjects(const TestObjects&) = delete;
    TestObjects& operator=(const TestObjects&) = delete;

    GameObject& MakeGameObject(const char* name, bool active = true, const ClassRecord* transformClass = nullptr);
    // A game object with a transform under parent (world pose kept).
    GameObject& MakeChild(GameObject& parent, const char* name);
    template <class T> T& AddComponent(GameObject& gameObject)
    {
        return static_cast<T&>(AddComponentOfClass(gameObject, T::GetClassRecordStatic()));
    }
    Korva::Component& AddComponentOfClass(GameObject& gameObject, const ClassRecord& type);
    // Made but not attached; destroyed at the end unless attached.
    Object& MakeObject(const ClassRecord& type);

private:
    std::vector<InstanceID> m_Made;
};
