// The type buckets of freshly loaded objects and the orders they are awoken in.

#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Persistence/LoadedObjectQueue.h"
#include "tools/TestSupport/PersistenceTestClasses.h"
#include "tools/TestSupport/PersistenceTestSupport.h"

namespace
{
using namespace PersistenceTests;

// Stands in for the scripting side with a fixed table. Looking up an identifier that is not in the
// map yields order 0, since std::map's operator[] inserts a zero.
class FixedOrderHooks : public ScriptBehaviourLoadHooks
{
public:
    int32_t GetScriptExecutionOrder(Object& behaviour) override { return m_Orders[behaviour.GetInstanceID()]; }
    std::map<InstanceID, int32_t> m_Orders;
};

class LoadedObjectQueueTest : public PersistentManagerFixture
{
protected:
    // Creates an object the way a loading thread does, so IDToPointer does not find it until the
    // queue registers it. The fixture keeps the pointer and destroys the object in TearDown; a
    // test must not destroy it itself.
    Object* Make(const ClassRecord& record, InstanceID instanceID)
    {
        Object* object = CreateObjectFromClassRecord(&record, instanceID, MemLabel::BaseObject, kCreateObjectFromNonMainThread);
        m_Objects.push_back(object);
        return object;
    }
    void TearDown() override
    {
        // Registered objects go through the destruction path, the others were
        // never entered anywhere.
        for (Object* object : m_Objects)
        {
            if (Object::IDToPointer(object->GetInstanceID()) == object)
                DestroySingleObject(object);
            else
                DestructAndFreeObject(object);
        }
        // The hooks and the awake log are shared by the whole process. A test's hooks live on its
        // own stack, so the pointer must not reach the next test.
        SetScriptBehaviourLoadHooks(nullptr);
        AwakeLog::Order().clear();
        PersistentManagerFixture::TearDown();
    }

    std::vector<Object*> m_Objects;
};

TEST_F(LoadedObjectQueueTest, ClassesGoToTheirBuckets)
{
    struct Case
    {
        const char* className;
        int bucket;
    };
    const Case cases[] = {
        {"Transform", 2},       {"RectTransform", 2}, {"SceneTransform", 2},  {"MonoBehaviour", 13}, {"GameObject", 1},
        {"SceneGameObject", 7}, {"Animator", 12},     {"Rigidbody2D", 9},     {"BoxCollider2D", 10}, {"Collider2D", 10},
        {"Canvas", 8},          {"Camera", 11},       {"SceneComponent", 11}, {"TimeManager", 0},    {"RecordingManager", 0},
        {"Material", 5},        {"Shader", 4},        {"Texture2D", 3},       {"Cubemap", 3},        {"Mesh", 7},
        {"PreloadData", 7},
    };
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    for (const Case& c : cases)
    {
        const ClassRecord* record = FindClassByName(c.className);
        ASSERT_NE(record, nullptr) << c.className;
        EXPECT_EQ(queue.GetBucket(*record), c.bucket) << c.className;
    }
    // Asking for a bucket is a pure lookup and must not put anything into the queue.
    EXPECT_EQ(queue.GetObjectCount(), 0u);
}

TEST_F(LoadedObjectQueueTest, ScriptBehavioursAwakeByExecutionOrderThenNewestFirst)
{
    FixedOrderHooks hooks;
    // Order -100 puts 30 first and order 5 puts 8 last. 12 and 20 tie at 0, and the higher
    // identifier goes first, which gives 30, 20, 12, 8.
    hooks.m_Orders = {{12, 0}, {20, 0}, {30, -100}, {8, 5}};
    SetScriptBehaviourLoadHooks(&hooks);
    const ClassRecord& behaviour = *FindClassByName("MonoBehaviour");
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    for (InstanceID id : {12, 8, 20, 30})
        queue.Add(Make(behaviour, id));
    queue.RegisterAll();
    queue.AwakeAll(kDidLoadFromDisk, true);

    // The items are read back after AwakeAll, so this checks the sorted order left in the bucket
    // and not the awake log.
    const dynamic_array<LoadedObjectQueue::Item>& items = queue.GetBucketItems(13);
    ASSERT_EQ(items.size(), 4u);
    const InstanceID expected[] = {30, 20, 12, 8};
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(items[i].GetInstanceID(), expected[i]) << i;
}

TEST_F(LoadedObjectQueueTest, SortedAwakeRunsBucketByBucketInIdentifierOrder)
{
    LoadedObjectQueue queue(MemLabel::TempAlloc);
    // The objects are added out of order on purpose. The manager is in bucket 0, the two
    // transforms in bucket 2 and the component in bucket 11, so 50 comes first although its
    // identifier is the highest, and 6 comes last. Within bucket 2, 8 precedes 40.
    queue.Add(Make(SceneComponent::GetClassRecordStatic(), 6));
    queue.Add(Make(SceneTransform::GetClassRecordStatic(), 40));
    queue.Add(Make(SharedAsset::GetClassRecordStatic(), 2));
    queue.Add(Make(SceneTransform::GetClassRecordStatic(), 8));
    queue.Add(Make(RecordingManager::GetClassRecordStatic(), 50));
    for (Object* object : m_Objects)
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), nullptr) << "not visible before registration";
    queue.RegisterAll();
    for (Object* object : m_Objects)
        EXPECT_EQ(Object::IDToPointer(object->GetInstanceID()), object);

    queue.AwakeAllSortedByID();
    EXPECT_EQ(AwakeLog::Order(), (std::vector<InstanceID>{50, 8, 40, 2, 6}));
    EXPECT_EQ(IsImmediateDestructionDisallowed(), 0) << "the restriction is restored";
}
} // namespace
