// Three frames of a small scene: components added with their requirements,
// behaviours in execution order that disable and enable each other, a delayed
// destruction of the whole 300-object hierarchy and its release on the
// batch-delete thread.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/BatchDelete.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Lifecycle/Internal/BatchDeleteObserver.h"
#include "Runtime/Lifecycle/Tests/Common/EngineClasses.h"
#include "Runtime/Lifecycle/Tests/Common/FrameDriver.h"
#include "Runtime/Objects/ClassIDs.h"
#include "tools/TestSupport/LogRecorder.h"
#include "tools/TestSupport/SceneBuilder.h"

namespace
{
using namespace TestClasses;
using Log = std::vector<std::string>;

Log* s_Log = nullptr;
void RecordBatch(uint32_t capacity, uint32_t count)
{
    s_Log->push_back("batch:" + std::to_string(capacity) + "/" + std::to_string(count));
}

// The order every probe enters with comes from the probe itself.
ProbeExecutionOrder s_Order;

ProbeBehaviour* AddProbe(GameObject& holder, const char* tag, int32_t order, bool enabled = true)
{
    EngineString message;
    ProbeBehaviour* probe = static_cast<ProbeBehaviour*>(AddComponentWithRequirements(holder, ProbeBehaviour::kClassID, nullptr, &message));
    EXPECT_NE(probe, nullptr) << message;
    probe->m_Tag = tag;
    probe->m_Order = order;
    // Re-entered, so that it waits in the list of its own order.
    probe->SetEnabled(false);
    probe->SetEnabled(enabled);
    return probe;
}

void CollectIDs(GameObject& gameObject, std::vector<InstanceID>& out)
{
    out.push_back(gameObject.GetInstanceID());
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        out.push_back(gameObject.GetComponentAtIndex(i)->GetInstanceID());
    for (Transform* child : gameObject.GetTransform().GetChildren())
        CollectIDs(child->GetGameObject(), out);
}

TEST(LifecycleScenarioTest, ThreeFramesFromCreationToBatchDeletion)
{
    Log log;
    s_Log = &log;
    ManualClock clock;
    SetDelayedCallClock(&clock);
    SetScriptExecutionOrder(&s_Order);
    ProbeBehaviour::s_Log = &log;
    ProbeBehaviour::s_OnDestruct = &DestructionCounter::Record;
    DestructionCounter::Reset();
    InitializeBatchDelete();
    LogRecorder errors;

    // A root with a pose and a child; the Canvas plans a RectTransform first,
    // which takes over the Transform's pose and children and the front slot.
    GameObject* root = CreateGameObjectWithComponents("Root", "Transform", nullptr);
    root->GetTransform().SetLocalPosition(Vector3f(1.0f, 2.0f, 3.0f));
    GameObject* cam = CreateGameObjectWithComponents("Cam", "Transform", nullptr);
    cam->GetTransform().SetParent(&root->GetTransform());
    const InstanceID oldTransformID = root->GetTransform().GetInstanceID();

    EngineString message;
    Korva::Component* canvas = AddComponentWithRequirements(*root, ClassID::kCanvas, nullptr, &message);
    ASSERT_NE(canvas, nullptr) << message;
    ASSERT_EQ(root->GetComponentCount(), 2u);
    EXPECT_STREQ(root->GetComponentAtIndex(0)->GetClassRecord().className, "RectTransform");
    EXPECT_EQ(root->GetComponentAtIndex(1), canvas);
    EXPECT_EQ(Object::IDToPointer(oldTransformID), nullptr);
    EXPECT_EQ(root->GetTransform().GetLocalPosition(), Vector3f(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(cam->GetTransform().GetParent(), &root->GetTransform());

    // A FlareLayer needs a Camera, which comes first.
    Korva::Component* flare = AddComponentWithRequirements(*cam, ClassID::kFlareLayer, nullptr, &message);
    ASSERT_NE(flare, nullptr) << message;
    ASSERT_EQ(cam->GetComponentCount(), 3u);
    EXPECT_STREQ(cam->GetComponentAtIndex(1)->GetClassRecord().className, "Camera");
    EXPECT_EQ(cam->GetComponentAtIndex(2), flare);

    // What the requirements protect is refused, with the objects unchanged.
    DestroyObjectHighLevel(root->GetComponentAtIndex(0));
    DestroyObjectHighLevel(cam->GetComponentAtIndex(1));
    DestroyObjectHighLevel(cam->GetComponentAtIndex(0));
    EXPECT_EQ(errors.Messages(),
              (Log{"Can't remove RectTransform because Canvas depends on it", "Can't remove Camera because FlareLayer depends on it",
                   "Can't destroy Transform component of 'Cam'. If you want to destroy the game object, please call "
                   "'Destroy' on the game object instead. Destroying the transform component is not allowed."}));
    EXPECT_EQ(cam->GetComponentCount(), 3u);
    EXPECT_EQ(root->GetComponentCount(), 2u);

    GameObject* lateHolder = MakeGameObject("LateHolder", root);
    GameObject* extraHolder = MakeGameObject("ExtraHolder", cam);
    ProbeBehaviour* early = AddProbe(*root, "early", -100);
    ProbeBehaviour* zero = AddProbe(*cam, "zero", 0);
    ProbeBehaviour* late = AddProbe(*lateHolder, "late", 100);
    ProbeBehaviour* extra = AddProbe(*extraHolder, "extra", 50, false);

    // Fillers, nested a few levels deep, bring the hierarchy to 300 objects.
    std::vector<GameObject*> fillers;
    for (int i = 0; i < 95; ++i)
    {
        GameObject* parent = i < 5 ? root : fillers[(i - 5) / 3];
        fillers.push_back(MakeGameObject("Filler", parent));
        AttachComponent<Tracker>(*fillers.back());
    }
    std::vector<InstanceID> hierarchy;
    CollectIDs(*root, hierarchy);
    ASSERT_EQ(hierarchy.size(), 300u);

    // Frame 1: the earliest schedules the destruction and enables "extra" (order
    // 50, first run next frame); "zero" disables "late" before its turn.
    early->m_OnUpdate = [&]
    {
        DestroyObjectDelayed(root, 0.5f);
        extra->SetEnabled(true);
    };
    zero->m_OnUpdate = [&] { late->SetEnabled(false); };
    // Frame 2: "extra" enables "late" again, which waits for frame 3.
    extra->m_OnUpdate = [&] { late->SetEnabled(true); };

    SetDeleteBatchObserver(&RecordBatch);
    RunFramePhases(clock, log, 1, 0.0, 0.0);
    RunFramePhases(clock, log, 2, 0.3, 0.1);
    // The fixed clock (0.4) is not due yet; the phase after Update (0.6) is.
    RunFramePhases(clock, log, 3, 0.6, 0.4);
    RunFramePhases(clock, log, 4, 0.9, 0.6);
    SetDeleteBatchObserver(nullptr);

    EXPECT_EQ(log, (Log{"F1:startup",    "F1:update",    "early",   "zero", "F1:late",            //
                        "F2:startup",    "F2:update",    "early",   "zero", "extra",   "F2:late", //
                        "F3:startup",    "F3:update",    "early",   "zero", "extra",   "late",    //
                        "batch:256/256", "batch:256/44", "F3:late",                               //
                        "F4:startup",    "F4:update",    "F4:late"}));

    // Unregistered on the main thread: nothing of the hierarchy can be found.
    for (InstanceID id : hierarchy)
        EXPECT_EQ(Object::IDToPointer(id), nullptr) << id;

    ShutdownBatchDelete();
    // 95 trackers, 4 probes, Canvas, Camera and FlareLayer, all on the worker.
    EXPECT_EQ(DestructionCounter::s_Count.load(), 102);
    EXPECT_EQ(DestructionCounter::s_OffWorker.load(), 0);

    ProbeBehaviour::s_OnDestruct = nullptr;
    ProbeBehaviour::s_Log = nullptr;
    SetScriptExecutionOrder(nullptr);
    SetDelayedCallClock(nullptr);
    s_Log = nullptr;
}
} // namespace
