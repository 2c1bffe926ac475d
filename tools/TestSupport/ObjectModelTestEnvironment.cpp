/*
 * Starts the object model with a few test components and builds game objects for tests. Message
 * handlers and the awake and deactivate overrides of RecordingComponent append to one shared
 * journal, so its entries stand in the order things happened. The start-up must run before any
 * object is made, since it enters the classes and their handlers. A TestObjects keeps the instance
 * IDs of what it makes; its destructor destroys what is still alive and then empties the journal.
 */
#include "tools/TestSupport/ObjectModelTestEnvironment.h"

#include <algorithm>

#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "tools/TestSupport/GameObjectTestSupport.h"

KORVA_IMPLEMENT_OBJECT_CLASS(RecordingComponent)
KORVA_IMPLEMENT_OBJECT_CLASS(DerivedRecordingComponent)
KORVA_IMPLEMENT_OBJECT_CLASS(SilentComponent)
KORVA_IMPLEMENT_OBJECT_CLASS(TestRectTransform)

namespace
{
// Keeps the receiver's instance ID, not its pointer, so an entry can still be compared after the
// receiver is destroyed.
void Journal(Object* receiver, JournalEntry::Kind kind, int32_t value)
{
    GetJournal().push_back(JournalEntry{receiver->GetInstanceID(), kind, value});
}

void OnTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    const int32_t flags = data.GetData<int32_t>();
    Journal(receiver, JournalEntry::kTransformChanged, flags);
    // The cast holds because this handler is registered on RecordingComponent's class record. The
    // entry is written before the hook runs, so whatever the hook sets off is journaled after it.
    RecordingComponent& component = static_cast<RecordingComponent&>(*receiver);
    if (component.onTransformChanged)
        component.onTransformChanged(component, flags);
}

void OnBeforeParentChanged(Object* receiver, int32_t, MessageData&)
{
    Journal(receiver, JournalEntry::kBeforeParentChanged, 0);
}

void OnParentChanged(Object* receiver, int32_t, MessageData&)
{
    Journal(receiver, JournalEntry::kParentChanged, 0);
}

void OnChildrenChanged(Object* receiver, int32_t, MessageData&)
{
    Journal(receiver, JournalEntry::kChildrenChanged, 0);
}

void OnLayersChanged(Object* receiver, int32_t, MessageData&)
{
    Journal(receiver, JournalEntry::kLayersChanged, 0);
}

void OnDidRemoveComponent(Object* receiver, int32_t, MessageData& data)
{
    Object* removed = data.GetData<Object*>();
    Journal(receiver, JournalEntry::kDidRemoveComponent, removed != nullptr ? removed->GetInstanceID() : 0);
}
} // namespace

void StartObjectModelForTests()
{
    RunObjectModelStartup(
        [](ClassRegistry& registry)
        {
            RegisterGameObjectClassesForTests(registry);
            RegisterTestClassAs<TestRectTransform>(registry, ClassID::kRectTransform, "RectTransform", "UI");
            // The only class here with an initialize callback, which registers the handlers. The
            // start-up runs it after the messages are numbered and before the handler tables are
            // built.
            RegisterTestClassAs<RecordingComponent>(registry, 1001, "RecordingComponent", "",
                                                    {&RecordingComponent::InitializeClass, nullptr, nullptr});
            RegisterTestClassAs<DerivedRecordingComponent>(registry, 1002, "DerivedRecordingComponent", "");
            RegisterTestClassAs<SilentComponent>(registry, 1003, "SilentComponent", "");
        });
}

void StopObjectModelForTests()
{
    // Does not destroy objects still alive, unlike ObjectModelEnvironment::TearDown, so each
    // TestObjects should be gone by now.
    RunObjectModelShutdown();
}

std::vector<JournalEntry>& GetJournal()
{
    // One journal for the whole process, made at first use and handed out by reference so that
    // callers can also clear it.
    static std::vector<JournalEntry> s_Journal;
    return s_Journal;
}

RecordingComponent::RecordingComponent(MemoryLabel label, ObjectCreationMode mode) : Korva::Component(label, mode)
{
}

void RecordingComponent::InitializeClass()
{
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(s_ClassRecord, kOnTransformChanged, &OnTransformChanged, &PseudoTypes::Int);
    messages.RegisterMessageCallback(s_ClassRecord, kOnBeforeTransformParentChanged, &OnBeforeParentChanged, nullptr);
    messages.RegisterMessageCallback(s_ClassRecord, kOnTransformParentChanged, &OnParentChanged, nullptr);
    messages.RegisterMessageCallback(s_ClassRecord, kOnTransformChildrenChanged, &OnChildrenChanged, nullptr);
    messages.RegisterMessageCallback(s_ClassRecord, kOnLayersChanged, &OnLayersChanged, nullptr);
    messages.RegisterMessageCallback(s_ClassRecord, kOnDidRemoveComponent, &OnDidRemoveComponent, nullptr);
}

void RecordingComponent::AwakeAfterLoad(AwakeFromLoadMode mode)
{
    Journal(this, JournalEntry::kAwake, mode);
    const GameObject* own = GetGameObjectPtr();
    // One entry for each awake, false when there is no game object. The watched list grows only
    // while watched is set, so the two can differ in length.
    activeAtAwake.push_back(own != nullptr && own->IsActiveInHierarchy());
    if (watched != nullptr)
        watchedActiveAtAwake.push_back(watched->IsActiveInHierarchy());
    if (onAwake)
        onAwake(*this);
}

void RecordingComponent::Deactivate(DeactivateOperation operation)
{
    Journal(this, JournalEntry::kDeactivate, operation);
    if (onDeactivate)
        onDeactivate(*this);
}

GameObject& TestObjects::MakeGameObject(const char* name, bool active, const ClassRecord* transformClass)
{
    Object* object = CreateObjectFromClassRecord(&GameObject::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
    GameObject& gameObject = static_cast<GameObject&>(*object);
    // Noted right after creation, so the destructor finds the object whatever the test does with
    // it later.
    m_Made.push_back(gameObject.GetInstanceID());
    gameObject.ResetToDefaults();
    gameObject.SetName(name);
    gameObject.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    AddComponentOfClass(gameObject, transformClass != nullptr ? *transformClass : Transform::GetClassRecordStatic());
    // Activation comes last, when the transform is already attached.
    if (active)
        gameObject.Activate();
    return gameObject;
}

GameObject& TestObjects::MakeChild(GameObject& parent, const char* name)
{
    GameObject& child = MakeGameObject(name);
    child.QueryTransform()->SetParent(parent.QueryTransform(), Transform::kWorldPositionStays);
    return child;
}

// Creates, notes and resets the object but does not awaken it; that is left to the caller, as in
// AddComponentOfClass.
Object& TestObjects::MakeObject(const ClassRecord& type)
{
    Object* object = CreateObjectFromClassRecord(&type, 0, MemLabel::BaseObject, kCreateObjectDefault);
    m_Made.push_back(object->GetInstanceID());
    object->ResetToDefaults();
    return *object;
}

Korva::Component& TestObjects::AddComponentOfClass(GameObject& gameObject, const ClassRecord& type)
{
    Korva::Component& component = static_cast<Korva::Component&>(MakeObject(type));
    // Attached before it awakens, because AwakeAfterLoad may ask for its game object, as
    // RecordingComponent's does. The type must derive from Korva::Component for the cast above to
    // hold.
    gameObject.AddComponentInternal(component);
    component.ResetAndNotify();
    component.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    return component;
}

TestObjects::~TestObjects()
{
    // Everything made here and every component of those game objects (repairs
    // add some).
    std::vector<Object*> live;
    // A component made by AddComponentOfClass turns up twice, by its own ID and through its game
    // object. Without the search it would be listed, and destroyed, twice.
    auto add = [&live](Object* object)
    {
        if (object != nullptr && std::find(live.begin(), live.end(), object) == live.end())
            live.push_back(object);
    };
    for (InstanceID id : m_Made)
    {
        // Null when the test has already destroyed the object, which is then skipped.
        Object* object = Object::IDToPointer(id);
        add(object);
        if (object != nullptr && object->IsDerivedFrom(GameObject::GetClassRecordStatic()))
        {
            GameObject& gameObject = static_cast<GameObject&>(*object);
            for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
                add(gameObject.GetComponentAtIndex(i));
        }
    }
    DestroyTellingGameObjectsFirst(live);
    // Cleared after the destruction, which may itself add entries, so the next test starts with an
    // empty journal.
    GetJournal().clear();
}
