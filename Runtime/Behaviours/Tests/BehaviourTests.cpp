// Entering and leaving the update managers, and the update walk while
// behaviours enable, disable and re-enter during it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Serialize/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "cmake/TestMain/TestEnvironment.h"
#include "tools/TestSupport/ObjectModelEnvironment.h"
#include "tools/TestSupport/ProbeBehaviour.h"
#include "tools/TestSupport/SceneBuilder.h"

namespace
{
class Environment : public ClassSetupEnvironment
{
protected:
    void RegisterClasses(ClassRegistry& registry) override
    {
        RegisterClassForTest<EditorExtension>(registry, ClassID::kEditorExtension, "EditorExtension", true);
        RegisterClassForTest<GameObject, true>(registry, ClassID::kGameObject, "GameObject");
        RegisterClassForTest<Korva::Component>(registry, ClassID::kComponent, "Component", false, "Korva");
        RegisterClassForTest<Transform, true>(registry, ClassID::kTransform, "Transform");
        RegisterClassForTest<Behaviour, true>(registry, Behaviour::kClassID, "Behaviour", true);
        RegisterClassForTest<ProbeBehaviour>(registry, ProbeBehaviour::kClassID, "ProbeBehaviour");
    }
};
const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new Environment);

using Log = std::vector<std::string>;

// Gives each test a game object for its probes, an installed execution order and an empty log. The
// log and the order are members of the fixture, reached through global pointers while the test
// runs.
class BehaviourTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ProbeBehaviour::s_Log = &m_Log;
        SetScriptExecutionOrder(&m_Order);
        m_GameObject = MakeGameObject("Holder");
    }
    void TearDown() override
    {
        // The hierarchy goes first, while the log and the order are still installed; both pointers
        // must be reset before the fixture they point into is gone.
        DestroyHierarchy(m_GameObject);
        SetScriptExecutionOrder(nullptr);
        ProbeBehaviour::s_Log = nullptr;
    }

    static void DestroyHierarchy(GameObject* gameObject)
    {
        // Takes the last component each time and reads its pointer before the removal, after which
        // the slot is gone. Detaching first means that the game object never holds a destroyed
        // component.
        while (gameObject->GetComponentCount() > 0)
        {
            Korva::Component* component = gameObject->GetComponentAtIndex(gameObject->GetComponentCount() - 1);
            gameObject->RemoveComponentAtIndex(static_cast<int32_t>(gameObject->GetComponentCount() - 1));
            DestroySingleObject(component);
        }
        DestroySingleObject(gameObject);
    }

    ProbeBehaviour* AddProbe(const char* tag, int32_t order = 0, GameObject* holder = nullptr)
    {
        ProbeBehaviour* probe = NewTestObject<ProbeBehaviour>();
        // Tag and order must be set before the probe is attached: attaching to an active game
        // object enters it at once, and its place among the execution orders is chosen on
        // entering.
        probe->m_Tag = tag;
        probe->m_Order = order;
        (holder != nullptr ? holder : m_GameObject)->AddComponentInternal(*probe);
        return probe;
    }

    Log RunFrame()
    {
        // Cleared first, so the returned copy holds the calls of this frame alone.
        m_Log.clear();
        GetBehaviourManager().Update();
        return m_Log;
    }

    Log m_Log;
    ProbeExecutionOrder m_Order;
    GameObject* m_GameObject = nullptr;
};

TEST_F(BehaviourTest, EnabledStateEntersAndLeavesOnlyOnChange)
{
    ProbeBehaviour* probe = AddProbe("a");
    EXPECT_TRUE(probe->IsAddedToManager());
    EXPECT_EQ(probe->m_AddCount, 1);

    // The adds and removes are totals since creation, not counts per step. Attaching already made
    // one add, so the first {false, 1, 1} brings the first remove, its repeat changes nothing, and
    // the first {true, 2, 1} brings the second add.
    struct Step
    {
        bool enabled;
        int adds;
        int removes;
    };
    // Setting the current value again calls neither slot.
    const Step steps[] = {{true, 1, 0}, {false, 1, 1}, {false, 1, 1}, {true, 2, 1}, {true, 2, 1}};
    for (const Step& step : steps)
    {
        probe->SetEnabled(step.enabled);
        EXPECT_EQ(probe->GetEnabled(), step.enabled);
        EXPECT_EQ(probe->m_AddCount, step.adds);
        EXPECT_EQ(probe->m_RemoveCount, step.removes);
        EXPECT_EQ(probe->IsAddedToManager(), step.enabled);
    }
}

TEST_F(BehaviourTest, InactiveOrMissingGameObjectNeverEnters)
{
    GameObject* inactive = MakeGameObject("Inactive", nullptr, false);
    ProbeBehaviour* onInactive = AddProbe("inactive", 0, inactive);
    // Each call changes the enabled byte, but the game object stays inactive, so
    // UpdateEnabledState finds nothing to enter or to leave.
    for (int i = 0; i < 3; ++i)
    {
        onInactive->SetEnabled(false);
        onInactive->SetEnabled(true);
    }
    EXPECT_EQ(onInactive->m_AddCount, 0);
    EXPECT_EQ(onInactive->m_RemoveCount, 0);

    // Never attached, so its game object pointer is null and IsGameObjectActive answers false,
    // both in SetEnabled and in AwakeAfterLoad.
    ProbeBehaviour* loose = NewTestObject<ProbeBehaviour>();
    loose->SetEnabled(false);
    loose->SetEnabled(true);
    loose->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    EXPECT_EQ(loose->m_AddCount, 0);
    EXPECT_TRUE(RunFrame().empty());

    // Activation enters the enabled one; deactivation leaves whatever the byte says.
    inactive->Activate();
    EXPECT_TRUE(onInactive->IsAddedToManager());
    EXPECT_EQ(RunFrame(), (Log{"inactive"}));
    inactive->Deactivate(0);
    EXPECT_FALSE(onInactive->IsAddedToManager());
    EXPECT_TRUE(onInactive->GetEnabled());
    EXPECT_TRUE(RunFrame().empty());

    DestroySingleObject(loose);
    DestroyHierarchy(inactive);
}

TEST_F(BehaviourTest, RunsByExecutionOrderThenByEnteringOrder)
{
    // The map sorts the orders as -100, 0, 100 whatever the order of adding, and inside order 0
    // the probe that entered first is called first.
    AddProbe("late", 100);
    AddProbe("zero-a", 0);
    AddProbe("early", -100);
    AddProbe("zero-b", 0);
    EXPECT_EQ(RunFrame(), (Log{"early", "zero-a", "zero-b", "late"}));
    EXPECT_EQ(RunFrame(), (Log{"early", "zero-a", "zero-b", "late"}));
}

TEST_F(BehaviourTest, DisablingDuringTheWalkSkipsTheCallThisFrame)
{
    ProbeBehaviour* self = AddProbe("self");
    ProbeBehaviour* killer = AddProbe("killer");
    ProbeBehaviour* victim = AddProbe("victim");
    // When self runs it has already been put back into the running list, while victim is still in
    // the walk's waiting list when killer runs. Unlinking works on whichever list holds the node,
    // so self completes its call and victim is not fetched any more.
    self->m_OnUpdate = [self] { self->SetEnabled(false); };
    killer->m_OnUpdate = [victim] { victim->SetEnabled(false); };

    EXPECT_EQ(RunFrame(), (Log{"self", "killer"}));
    EXPECT_EQ(RunFrame(), (Log{"killer"}));
    EXPECT_FALSE(self->m_UpdateNode.IsInList());
    EXPECT_FALSE(victim->m_UpdateNode.IsInList());
}

TEST_F(BehaviourTest, EnablingDuringTheWalkWaitsForTheNextFrame)
{
    ProbeBehaviour* first = AddProbe("first", -10);
    ProbeBehaviour* same = AddProbe("same", -10);
    ProbeBehaviour* later = AddProbe("later", 50);
    ProbeBehaviour* brandNewOrder = AddProbe("new-order", 70);
    // Each has entered once and now leaves, so lists for the orders -10, 50 and 70 already exist
    // while these nodes are in none.
    same->SetEnabled(false);
    later->SetEnabled(false);
    brandNewOrder->SetEnabled(false);
    brandNewOrder->m_Order = 75; // an order no list exists for yet
    first->m_OnUpdate = [=]
    {
        same->SetEnabled(true);
        later->SetEnabled(true);
        brandNewOrder->SetEnabled(true);
    };

    // All three enter while the walk is at order -10. Orders 50 and 75 come later in the same
    // walk, but the nodes wait in pending lists until the next integration; order 75 is a new map
    // entry whose running list is still empty.
    EXPECT_EQ(RunFrame(), (Log{"first"}));
    EXPECT_EQ(RunFrame(), (Log{"first", "same", "later", "new-order"}));
}

TEST_F(BehaviourTest, ReenteringDuringTheWalkMovesToTheEndOfItsOrder)
{
    ProbeBehaviour* a = AddProbe("a");
    AddProbe("b");
    AddProbe("c");
    // In the first frame a is called, leaves the running list and enters the pending one, so b and
    // c remain as running. The next integration appends a, which gives b, c, a.
    a->m_OnUpdate = [a]
    {
        a->SetEnabled(false);
        a->SetEnabled(true);
    };
    EXPECT_EQ(RunFrame(), (Log{"a", "b", "c"}));
    EXPECT_EQ(RunFrame(), (Log{"b", "c", "a"}));
}

TEST_F(BehaviourTest, DestroyedBehaviourLeavesItsList)
{
    ProbeBehaviour* doomed = AddProbe("doomed");
    // Order -1 comes before order 0, so doomed is destroyed while it is still listed and before
    // its own call in that frame.
    ProbeBehaviour* destroyer = AddProbe("destroyer", -1);
    destroyer->m_OnUpdate = [this, doomed]
    {
        m_GameObject->RemoveComponentAtIndex(m_GameObject->GetComponentIndex(doomed));
        DestroySingleObject(doomed);
    };
    EXPECT_EQ(RunFrame(), (Log{"destroyer"}));
    EXPECT_EQ(RunFrame(), (Log{"destroyer"}));
}

TEST_F(BehaviourTest, ManagerDestroyedBeforeItsBehavioursLeavesNoDanglingLinks)
{
    // Declared outside the block so that both nodes outlive the manager. They have no owner, so
    // they may be listed and integrated, but an Update would call through a null pointer.
    BehaviourListNode running;
    BehaviourListNode pending;
    {
        BehaviourManager manager;
        manager.AddBehaviour(running, 3);
        manager.IntegrateLists();
        manager.AddBehaviour(pending, 3);
        EXPECT_EQ(manager.GetExecutionOrderCount(), 1u);
    }
    EXPECT_FALSE(running.IsInList());
    EXPECT_FALSE(pending.IsInList());
}
// The behaviour as the transfers see the root object.
struct StoredBehaviour
{
    static const char* GetTypeString() { return "Behaviour"; }
    Behaviour& behaviour;
    template <class TransferFunction> void Transfer(TransferFunction& transfer) { behaviour.Transfer(transfer); }
};

// A stored Behaviour from before the enabled byte existed.
struct StoredWithoutEnabled
{
    // The same type name as in StoredBehaviour, so the conversion meets a matching root type that
    // lacks one field.
    static const char* GetTypeString() { return "Behaviour"; }
    template <class TransferFunction> void Transfer(TransferFunction&) {}
};

TEST_F(BehaviourTest, EnabledByteIsStoredAlignedAndKeptWhenNotStored)
{
    ProbeBehaviour* written = AddProbe("written");
    written->SetEnabled(false);
    StoredBehaviour source{*written};
    BlockMemoryCacheWriter memory(MemLabel::Serialization);
    // Without the game-object reference of the Component part, only the
    // behaviour's own byte is left.
    StreamWriteTransfer writer;
    writer.SetFlagsAndTarget(kTransferSkipGameObjectReference, StreamWriteTransfer::kUnknownTarget);
    writer.GetCachedWriter().InitWrite(memory);
    source.Transfer(writer);
    ASSERT_TRUE(writer.GetCachedWriter().CompleteWriting());
    EXPECT_EQ(memory.GetFileLength(), 4u) << "one byte, aligned to 4";

    ProbeBehaviour* read = NewTestObject<ProbeBehaviour>();
    StoredBehaviour destination{*read};
    MemoryCacherReadBlocks blocks(memory.GetCacheBlocks(), memory.GetFileLength(), memory.GetCacheSize());
    StreamReadTransfer reader;
    reader.SetFlags(kTransferSkipGameObjectReference);
    reader.GetCachedReader().InitRead(blocks, 0, memory.GetFileLength());
    destination.Transfer(reader);
    reader.GetCachedReader().End();
    // False differs from the constructor's value, so it must have come from the stored byte.
    EXPECT_FALSE(read->GetEnabled());

    // Old data without the field leaves the constructor's value.
    ProbeBehaviour* converted = NewTestObject<ProbeBehaviour>();
    StoredWithoutEnabled old;
    TypeTree oldTree;
    GenerateTypeTree(old, oldTree, kTransferSkipGameObjectReference);
    StoredBehaviour target{*converted};
    ConvertingReadTransfer converting;
    converting.SetupRead(oldTree, blocks, 0, 0, kTransferSkipGameObjectReference, MemLabel::Serialization);
    converting.TransferRoot(target);
    converting.EndRead();
    // The blocks still hold the written 0, but the old tree describes no m_Enabled, so the
    // constructor's 1 remains.
    EXPECT_TRUE(converted->GetEnabled());
    // Neither was attached to a game object, so TearDown would not reach them; the written probe
    // goes with m_GameObject.
    DestroySingleObject(read);
    DestroySingleObject(converted);
}
} // namespace
