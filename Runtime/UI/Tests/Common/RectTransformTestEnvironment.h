#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/GameObject/Component.h"
#include "Runtime/Services/Animation.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformServices.h"

class GameObject;

// The object model of the rect transform tests, set up once per test binary:
// Object, EditorExtension, GameObject, Component, Transform, UI::RectTransform
// and the recording component registered and numbered, messages numbered, class
// callbacks run, with the fake animation module installed before them so that
// the binding is created.
void InstallRectTransformTestEnvironment();

// Stands in for the animation module: keeps what was registered.
class FakeAnimation : public IAnimation
{
public:
    struct Registration
    {
        int32_t classID;
        int32_t bindingKind;
        IAnimationBinding* binding;
    };
    void RegisterCustomBinding(int32_t classID, int32_t bindingKind, IAnimationBinding* binding) override
    {
        registrations.push_back(Registration{classID, bindingKind, binding});
    }
    std::vector<Registration> registrations;
};
FakeAnimation& GetFakeAnimation();

// The messages the recording components heard, with their game objects' names.
struct HeardMessage
{
    std::string gameObject;
    std::string message;
    int32_t value;

    friend bool operator==(const HeardMessage& a, const HeardMessage& b)
    {
        return a.gameObject == b.gameObject && a.message == b.message && a.value == b.value;
    }
};
std::vector<HeardMessage>& GetHeardMessages();
// Only the messages of one name, as game-object names in order.
std::vector<std::string> HeardBy(const char* message);

// Hears "OnRectTransformDimensionsChange", "OnRectTransformRemoved" and
// "OnTransformChanged"; a hook lets a test act from inside a handler.
class RectRecordingComponent : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(RectRecordingComponent, Korva::Component)

public:
    using Korva::Component::Component;
    static void InitializeClass();

    std::function<void(RectRecordingComponent&)> onDimensionsChange;
};

// Makes game objects as code does, each with a rect transform (or a plain
// transform) and a recording component, and destroys what is left at the end.
class UIObjects
{
public:
    UIObjects() = default;
    ~UIObjects();
    UIObjects(const UIObjects&) = delete;
    UIObjects& operator=(const UIObjects&) = delete;

    // Parented with the local values kept, so the layout alone decides.
    UI::RectTransform& Make(const char* name, Transform* parent = nullptr);
    Transform& MakePlain(const char* name, Transform* parent = nullptr);
    RectRecordingComponent& RecorderOf(const Transform& transform);

    // What destroying a game object does to it: out of the hierarchy, then its
    // components and itself destroyed.
    void Destroy(Transform& transform);

private:
    GameObject& MakeGameObject(const char* name, const ClassRecord& transformClass, Transform* parent);
    std::vector<InstanceID> m_Made;
};

// Counts the calls into the managed side; with a scripting manager an object
// stands in the manager table's scripting slot while it lives.
class FakeScriptingCalls : public UI::RectTransformScriptingCalls
{
public:
    explicit FakeScriptingCalls(bool withScriptingManager);
    ~FakeScriptingCalls() override;
    FakeScriptingCalls(const FakeScriptingCalls&) = delete;
    FakeScriptingCalls& operator=(const FakeScriptingCalls&) = delete;
    void SendReapplyDrivenProperties(UI::RectTransform&) override { ++calls; }
    int calls = 0;

private:
    Object* m_Manager = nullptr;
};
