#include "Runtime/Cloning/Tests/Common/CloneTestClasses.h"

#include <gtest/gtest.h>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

KORVA_IMPLEMENT_OBJECT_CLASS(CloneTests::CloneProbe)
KORVA_IMPLEMENT_OBJECT_CLASS(CloneTests::CloneAsset)
KORVA_IMPLEMENT_OBJECT_CLASS(CloneTests::ProbeBehaviour)
KORVA_IMPLEMENT_OBJECT_CLASS(CloneTests::FragileComponent)

namespace CloneTests
{
namespace
{
void CountChildrenChanged(Object* receiver, int32_t, MessageData&)
{
    ++static_cast<CloneProbe*>(receiver)->m_ChildrenChanged;
}

template<class T>
void Register(ClassRegistry& registry, int32_t classID, const char* name, ClassCallbacks callbacks = {}, bool isAbstract = false,
              ObjectFactory factory = nullptr, const char* classNamespace = "")
{
    ClassRegistration registration;
    registration.record.base = &T::Super::GetClassRecordStatic();
    if (factory != nullptr)
        registration.record.factory = factory;
    else if constexpr (std::is_abstract_v<T>)
        registration.record.factory = &ProduceAbstractObject;
    else
        registration.record.factory = &ProduceObject<T>;
    registration.record.className = name;
    registration.record.classNamespace = classNamespace;
    registration.record.classID = classID;
    registration.record.size = static_cast<int32_t>(sizeof(T));
    registration.record.isAbstract = isAbstract;
    registration.staticRecord = &T::s_ClassRecord;
    registration.callbacks = callbacks;
    registry.RegisterClass(registration);
}

class CloneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        InitCleanupRegistry::InitializeAll();
        ClassRegistry& registry = *GetClassRegistry();
        RegisterMessageParameterPseudoTypes(registry);
        Register<EditorExtension>(registry, 18, "EditorExtension", {}, true, &ProduceAbstractObject);
        Register<GameObject>(registry, 1, "GameObject", {&GameObject::InitializeClass, nullptr, &GameObject::CleanupClass});
        Register<Korva::Component>(registry, 2, "Component", {}, false, nullptr, "Korva");
        Register<Transform>(registry, 4, "Transform", {&Transform::InitializeClass, nullptr, &Transform::CleanupClass});
        Register<UI::RectTransform>(registry, 224, "RectTransform",
                                    {&UI::RectTransform::InitializeClass, nullptr, &UI::RectTransform::CleanupClass}, false, nullptr, "UI");
        Register<Behaviour>(registry, 8, "Behaviour", {&Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass}, true);
        Register<CloneProbe>(registry, kProbeClassID, "CloneProbe", {&CloneProbe::InitializeClass, nullptr, nullptr});
        Register<CloneAsset>(registry, kAssetClassID, "CloneAsset");
        Register<ProbeBehaviour>(registry, kBehaviourClassID, "ProbeBehaviour");
        Register<FragileComponent>(registry, kFragileClassID, "FragileComponent", {}, false, &FragileComponent::Produce);
        registry.AssignRuntimeTypeIndices();

        MessageHandler& messages = GetMessageHandler();
        messages.InitializeMessageIdentifiers(registry, Object::GetClassRecordStatic());
        registry.CallInitializeClassCallbacks();
        registry.CallPostInitializeClassCallbacks();
        messages.Initialize();

        RegisterObjectTransferFunctions(kProbeClassID, ObjectTransfersOf<CloneProbe>::Get());
        RegisterObjectTransferFunctions(kAssetClassID, ObjectTransfersOf<CloneAsset>::Get());
        RegisterObjectTransferFunctions(kBehaviourClassID, ObjectTransfersOf<ProbeBehaviour>::Get());
    }

    void TearDown() override
    {
        UnregisterObjectTransferFunctions(kProbeClassID);
        UnregisterObjectTransferFunctions(kAssetClassID);
        UnregisterObjectTransferFunctions(kBehaviourClassID);
        dynamic_array<Object*> alive(MemLabel::TempAlloc);
        Object::FindObjectsOfType(Object::GetClassRecordStatic(), alive, false);
        for (Object* object : alive)
            DestroySingleObject(object);
        GetMessageHandler().Cleanup();
        GetClassRegistry()->CallCleanupClassCallbacks();
        InitCleanupRegistry::CleanupAll();
    }
};
} // namespace

void CloneProbe::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnTransformChildrenChanged, &CountChildrenChanged, nullptr);
}

void ProbeBehaviour::AddToManager()
{
    GetBehaviourManager().AddBehaviour(m_Node, 0);
}

Object* FragileComponent::Produce(MemoryLabel label, ObjectCreationMode mode)
{
    return s_FailCreation ? nullptr : ProduceObject<FragileComponent>(label, mode);
}

void RecordingScriptHooks::InitializeScriptInstance(Object& copy, Object& source)
{
    const float speed = copy.IsDerivedFrom(ProbeBehaviour::GetClassRecordStatic()) ? static_cast<ProbeBehaviour&>(copy).m_Speed : -1.0f;
    calls.push_back(Call{copy.GetInstanceID(), source.GetInstanceID(), speed});
}

void InstallCloneTestEnvironment()
{
    static bool s_Installed = false;
    if (!s_Installed)
    {
        s_Installed = true;
        ::testing::AddGlobalTestEnvironment(new CloneEnvironment());
    }
}
} // namespace CloneTests
