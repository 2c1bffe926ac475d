/*
 * Sets up the object model that the rect transform tests run in, plus helpers that make, watch and
 * destroy game objects inside it. A constant at namespace scope installs the environment during
 * static initialization, and its SetUp registers the classes before a test creates objects.
 * Recording components append what they hear to one process-wide list, read through
 * GetHeardMessages and HeardBy. UIObjects remembers what it made by instance ID and destroys the
 * survivors in its destructor. FakeScriptingCalls occupies a global slot for its lifetime, so two
 * of them must not overlap.
 */
#include "Runtime/UI/Tests/Common/RectTransformTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Services/Animation.h"
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

KORVA_IMPLEMENT_OBJECT_CLASS(RectRecordingComponent)

namespace
{
class RectTransformEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                SetIAnimation(&GetFakeAnimation());
                RegisterGameObjectClassesForTests(registry);
                RegisterTestClassAs<UI::RectTransform>(registry, ClassID::kRectTransform, "RectTransform", "UI",
                                                       {&UI::RectTransform::InitializeClass, nullptr, &UI::RectTransform::CleanupClass});
                RegisterTestClassAs<RectRecordingComponent>(registry, 1001, "RecordingComponent", "",
                                                            {&RectRecordingComponent::InitializeClass, nullptr, nullptr});
            });
    }

    void TearDown() override
    {
        RunObjectModelShutdown();
        // Nothing reads the animation module during the shutdown.
        SetIAnimation(nullptr);
    }
};

// The name is copied into the entry, so the entry stays readable after the game object is
// destroyed. A component without a game object is recorded under an empty name.
void Hear(Object* receiver, const char* message, int32_t value)
{
    const GameObject* gameObject = static_cast<RectRecordingComponent*>(receiver)->GetGameObjectPtr();
    GetHeardMessages().push_back(HeardMessage{gameObject != nullptr ? gameObject->GetName() : "", message, value});
}

// Records first and runs the hook second, so whatever the hook sets off is listed after this
// message.
void OnDimensionsChange(Object* receiver, int32_t, MessageData&)
{
    Hear(receiver, "OnRectTransformDimensionsChange", 0);
    RectRecordingComponent& component = static_cast<RectRecordingComponent&>(*receiver);
    if (component.onDimensionsChange)
        component.onDimensionsChange(component);
}

void OnRemoved(Object* receiver, int32_t, MessageData&)
{
    Hear(receiver, "OnRectTransformRemoved", 0);
}

// The payload is read as int32_t to match the PseudoTypes::Int given at registration; the two must
// change together.
void OnTransformChanged(Object* receiver, int32_t, MessageData& data)
{
    Hear(receiver, "OnTransformChanged", data.GetData<int32_t>());
}
} // namespace

void InstallRectTransformTestEnvironment()
{
    InstallTestEnvironmentOnce<RectTransformEnvironment>();
}

// Registrations pile up in this one instance for the whole run, so a test can tell that a binding
// was registered exactly once.
FakeAnimation& GetFakeAnimation()
{
    static FakeAnimation s_Animation;
    return s_Animation;
}

std::vector<HeardMessage>& GetHeardMessages()
{
    static std::vector<HeardMessage> s_Heard;
    return s_Heard;
}

// Duplicates are kept: an object that heard the message twice is listed twice.
std::vector<std::string> HeardBy(const char* message)
{
    std::vector<std::string> names;
    for (const HeardMessage& heard : GetHeardMessages())
    {
        if (heard.message == message)
            names.push_back(heard.gameObject);
    }
    return names;
}

void RectRecordingComponent::InitializeClass()
{
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(s_ClassRecord, kOnRectTransformDimensionsChange, &OnDimensionsChange, nullptr);
    messages.RegisterMessageCallback(s_ClassRecord, kOnRectTransformRemoved, &OnRemoved, nullptr);
    messages.RegisterMessageCallback(s_ClassRecord, kOnTransformChanged, &OnTransformChanged, &PseudoTypes::Int);
}

// Parenting comes last, when the recorder is already attached and the object active, so messages
// sent by the reparenting can land in the heard list. Tests that count messages therefore clear
// the list after building their hierarchy.
GameObject& UIObjects::MakeGameObject(const char* name, const ClassRecord& transformClass, Transform* parent)
{
    GameObject& gameObject = static_cast<GameObject&>(
        *CreateObjectFromClassRecord(&GameObject::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // IDs are kept rather than pointers because a test may destroy the object early; the
    // destructor then finds that the ID no longer resolves and skips it.
    m_Made.push_back(gameObject.GetInstanceID());
    gameObject.ResetToDefaults();
    gameObject.SetName(name);
    gameObject.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    for (const ClassRecord* type : {&transformClass, &RectRecordingComponent::GetClassRecordStatic()})
    {
        Korva::Component& component =
            static_cast<Korva::Component&>(*CreateObjectFromClassRecord(type, 0, MemLabel::BaseObject, kCreateObjectDefault));
        m_Made.push_back(component.GetInstanceID());
        gameObject.AddComponentInternal(component);
        component.ResetToDefaults();
        component.ResetAndNotify();
        component.AwakeAfterLoad(kInstantiateOrCreateFromCode);
    }
    gameObject.Activate();
    if (parent != nullptr)
        gameObject.QueryTransform()->SetParent(parent, Transform::kLocalPositionStays);
    return gameObject;
}

UI::RectTransform& UIObjects::Make(const char* name, Transform* parent)
{
    return static_cast<UI::RectTransform&>(*MakeGameObject(name, UI::RectTransform::GetClassRecordStatic(), parent).QueryTransform());
}

Transform& UIObjects::MakePlain(const char* name, Transform* parent)
{
    return *MakeGameObject(name, Transform::GetClassRecordStatic(), parent).QueryTransform();
}

// The transform must belong to a game object made by MakeGameObject, which attaches a recorder to
// each one.
RectRecordingComponent& UIObjects::RecorderOf(const Transform& transform)
{
    return static_cast<RectRecordingComponent&>(
        *transform.GetGameObject().QueryComponentByType(RectRecordingComponent::GetClassRecordStatic()));
}

// Unlinks the transform first, so the parent no longer lists it when destruction starts. The
// components are gathered up front, so the destroying loop does not index a component list that is
// being taken apart.
void UIObjects::Destroy(Transform& transform)
{
    transform.RemoveFromParent(Transform::kRemoveFromHierarchy);
    GameObject& gameObject = transform.GetGameObject();
    gameObject.WillDestroyGameObject();
    std::vector<Object*> objects;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        objects.push_back(gameObject.GetComponentAtIndex(i));
    // The game object goes last, so its components are destroyed while it still exists.
    objects.push_back(&gameObject);
    for (Object* object : objects)
        DestroySingleObject(object);
}

// The heard list is emptied after the destruction, which may itself send messages, so the next
// user starts with nothing in it.
UIObjects::~UIObjects()
{
    std::vector<Object*> live;
    for (InstanceID id : m_Made)
    {
        if (Object* object = Object::IDToPointer(id))
            live.push_back(object);
    }
    DestroyTellingGameObjectsFirst(live);
    GetHeardMessages().clear();
}

// Without a manager the calls object is still installed, which lets a test show that the manager
// slot alone makes the difference.
FakeScriptingCalls::FakeScriptingCalls(bool withScriptingManager)
{
    UI::SetRectTransformScriptingCalls(this);
    if (withScriptingManager)
    {
        // Any live object will do: only the slot's occupancy is asked.
        m_Manager = CreateObjectFromClassRecord(&GameObject::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault);
        SetGameManagerInTable(ManagerContext::kMonoManager, m_Manager);
    }
}

// Empties the manager slot before destroying the object, so the table does not point at a
// destroyed one in between.
FakeScriptingCalls::~FakeScriptingCalls()
{
    if (m_Manager != nullptr)
    {
        SetGameManagerInTable(ManagerContext::kMonoManager, nullptr);
        DestroySingleObject(m_Manager);
    }
    UI::SetRectTransformScriptingCalls(nullptr);
}

namespace
{
// Every test binary that links this file runs in the environment.
const bool s_EnvironmentInstalled = (InstallRectTransformTestEnvironment(), true);
} // namespace
