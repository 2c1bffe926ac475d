/*
 * Sets up the object model that cloning tests run against and supplies the out-of-line behaviour
 * of their test classes. A GoogleTest environment registers the classes first, then the transfer
 * functions for three of them, and undoes this in reverse at the end. Hooks and counters leave
 * evidence on the objects or in a call list, which a test can read after a clone.
 */
#include "Runtime/Cloning/Tests/Common/CloneTestClasses.h"

#include <gtest/gtest.h>

#include "Runtime/Behaviours/BehaviourManager.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Objects/ClassIDs.h"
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
#include "tools/TestSupport/GameObjectTestSupport.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"

KORVA_IMPLEMENT_OBJECT_CLASS(CloneTests::CloneProbe)
KORVA_IMPLEMENT_OBJECT_CLASS(CloneTests::CloneAsset)
KORVA_IMPLEMENT_OBJECT_CLASS(CloneTests::ProbeBehaviour)
KORVA_IMPLEMENT_OBJECT_CLASS(CloneTests::FragileComponent)

namespace CloneTests
{
namespace
{
// The unchecked cast relies on the callback being registered under CloneProbe's own class record,
// so the receiver is a CloneProbe.
void CountChildrenChanged(Object* receiver, int32_t, MessageData&)
{
    ++static_cast<CloneProbe*>(receiver)->m_ChildrenChanged;
}

class CloneEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RunObjectModelStartup(
            [](ClassRegistry& registry)
            {
                RegisterGameObjectClassesForTests(registry);
                RegisterTestClassAs<UI::RectTransform>(registry, ClassID::kRectTransform, "RectTransform", "UI",
                                                       {&UI::RectTransform::InitializeClass, nullptr, &UI::RectTransform::CleanupClass});
                RegisterTestClassAs<Behaviour>(registry, ClassID::kBehaviour, "Behaviour", "",
                                               {&Behaviour::InitializeClass, nullptr, &Behaviour::CleanupClass}, true);
                // Passing InitializeClass here is what hooks up the message counter; without it
                // m_ChildrenChanged would stay 0.
                RegisterTestClassAs<CloneProbe>(registry, kProbeClassID, "CloneProbe", "",
                                                {&CloneProbe::InitializeClass, nullptr, nullptr});
                RegisterTestClassAs<CloneAsset>(registry, kAssetClassID, "CloneAsset");
                RegisterTestClassAs<ProbeBehaviour>(registry, kBehaviourClassID, "ProbeBehaviour");
                // The empty callbacks and false fill the earlier parameters so that Produce can be
                // given as the factory.
                RegisterTestClassAs<FragileComponent>(registry, kFragileClassID, "FragileComponent", "", {}, false,
                                                      &FragileComponent::Produce);
            });

        // These three registrations are matched one for one in TearDown; FragileComponent gets
        // none here.
        RegisterObjectTransferFunctions(kProbeClassID, ObjectTransfersOf<CloneProbe>::Get());
        RegisterObjectTransferFunctions(kAssetClassID, ObjectTransfersOf<CloneAsset>::Get());
        RegisterObjectTransferFunctions(kBehaviourClassID, ObjectTransfersOf<ProbeBehaviour>::Get());
    }

    void TearDown() override
    {
        UnregisterObjectTransferFunctions(kProbeClassID);
        UnregisterObjectTransferFunctions(kAssetClassID);
        UnregisterObjectTransferFunctions(kBehaviourClassID);
        // Leftover objects are destroyed while the object model is still running, before its
        // shutdown.
        DestroyAliveObjects(MemLabel::TempAlloc);
        RunObjectModelShutdown();
    }
};
} // namespace

void CloneProbe::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(s_ClassRecord, kOnTransformChildrenChanged, &CountChildrenChanged, nullptr);
}

void ProbeBehaviour::AddToManager()
{
    // The node is a member built with this behaviour as its owner, and RemoveFromManager unlinks
    // the same node.
    GetBehaviourManager().AddBehaviour(m_Node, 0);
}

Object* FragileComponent::Produce(MemoryLabel label, ObjectCreationMode mode)
{
    // The flag is static, so it affects every later call until it is reset. When set, null is
    // returned before ProduceObject runs.
    return s_FailCreation ? nullptr : ProduceObject<FragileComponent>(label, mode);
}

void RecordingScriptHooks::InitializeScriptInstance(Object& copy, Object& source)
{
    // Speed is captured by value: a copy holding 2.5 now is recorded as 2.5 even if it changes
    // later. Copies of other classes record -1.
    const float speed = copy.IsDerivedFrom(ProbeBehaviour::GetClassRecordStatic()) ? static_cast<ProbeBehaviour&>(copy).m_Speed : -1.0f;
    calls.push_back(Call{copy.GetInstanceID(), source.GetInstanceID(), speed});
}

void InstallCloneTestEnvironment()
{
    InstallTestEnvironmentOnce<CloneEnvironment>();
}
} // namespace CloneTests
