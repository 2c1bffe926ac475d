/*
 * Sorts loaded objects into buckets by class, then registers and awakes them bucket by bucket, so
 * that an object finds what it depends on already awake. Add files each object under the number
 * GetBucket picks. RegisterAll must run before either awake pass, because these look every object
 * up again by its identifier. AwakeAllSortedByID orders each bucket by identifier, while AwakeAll
 * keeps insertion order except for script behaviours, whose order comes from the installed script
 * hooks.
 */
#include "Runtime/Persistence/LoadedObjectQueue.h"

#include <algorithm>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRegistry.h"

namespace
{
ScriptBehaviourLoadHooks s_NullScriptHooks;
// Starts at the null form and is set back to it by a null argument, so it is never null and
// callers need no test.
ScriptBehaviourLoadHooks* s_ScriptHooks = &s_NullScriptHooks;

// Compares record addresses, so a class derived from the expected one does not match.
bool IsExactly(const ClassRecord& record, const ClassRecord* expected)
{
    return expected != nullptr && &record == expected;
}

bool IsDerived(const ClassRecord& record, const ClassRecord* parent)
{
    return parent != nullptr && record.IsDerivedFrom(*parent);
}

// Objects are looked up again by identifier, the way a reference is followed:
// an awake call earlier in the queue may have destroyed a later object.
Object* Relookup(const LoadedObjectQueue::Item& item)
{
    return DereferenceInstanceID(item.GetInstanceID());
}
} // namespace

bool ScriptBehaviourLoadHooks::IsScriptBehaviourClass(const ClassRecord& record)
{
    return record.classID == ClassID::kMonoBehaviour;
}

const ClassRecord* ScriptBehaviourLoadHooks::FindScriptClass()
{
    return FindClassByClassID(ClassID::kMonoScript);
}

int32_t ScriptBehaviourLoadHooks::GetScriptExecutionOrder(Object&)
{
    return 0;
}

void ScriptBehaviourLoadHooks::PrepareForRead(Object&, InstanceID, Object*)
{
}

bool ScriptBehaviourLoadHooks::IsLayoutAwaitingScript(Object&)
{
    return false;
}

ScriptBehaviourLoadHooks& GetScriptBehaviourLoadHooks()
{
    return *s_ScriptHooks;
}

// Stores the pointer without owning it: installed hooks must stay alive until they are replaced or
// reset with null.
void SetScriptBehaviourLoadHooks(ScriptBehaviourLoadHooks* hooks)
{
    s_ScriptHooks = hooks != nullptr ? hooks : &s_NullScriptHooks;
}

LoadedObjectQueue::LoadedObjectQueue(MemoryLabel label)
{
    // Looked up by name: the classes are found whether they are the real ones or
    // still stand-ins, and a class this build lacks simply matches nothing.
    m_Classes.transform = FindClassByName("Transform");
    m_Classes.monoBehaviour = FindClassByName("MonoBehaviour");
    m_Classes.gameObject = FindClassByName("GameObject");
    m_Classes.animator = FindClassByName("Animator");
    m_Classes.rigidbody2D = FindClassByName("Rigidbody2D");
    m_Classes.collider2D = FindClassByName("Collider2D");
    m_Classes.canvas = FindClassByName("Canvas");
    m_Classes.component = FindClassByName("Component");
    m_Classes.gameManager = FindClassByName("GameManager");
    m_Classes.material = FindClassByName("Material");
    m_Classes.shader = FindClassByName("Shader");
    m_Classes.texture = FindClassByName("Texture");
    for (dynamic_array<Item>& bucket : m_Buckets)
        bucket = dynamic_array<Item>(label);
}

// The first match wins, so the exact and narrower tests stand before the broad ones. A class below
// MonoBehaviour fails its exact test and, as a component, ends in 11 rather than 13.
int LoadedObjectQueue::GetBucket(const ClassRecord& record) const
{
    if (IsDerived(record, m_Classes.transform))
        return 2;
    if (IsExactly(record, m_Classes.monoBehaviour))
        return 13;
    if (IsExactly(record, m_Classes.gameObject))
        return 1;
    if (IsExactly(record, m_Classes.animator))
        return 12;
    if (IsExactly(record, m_Classes.rigidbody2D))
        return 9;
    if (IsDerived(record, m_Classes.collider2D))
        return 10;
    if (IsExactly(record, m_Classes.canvas))
        return 8;
    // Must follow the tests for particular components: placed earlier it would claim a Canvas, for
    // example, which belongs in 8.
    if (IsDerived(record, m_Classes.component))
        return 11;
    if (IsDerived(record, m_Classes.gameManager))
        return 0;
    if (IsExactly(record, m_Classes.material))
        return 5;
    if (IsExactly(record, m_Classes.shader))
        return 4;
    if (IsDerived(record, m_Classes.texture))
        return 3;
    // Other classes awake after textures, shaders and materials and before the components in
    // buckets 8 and up.
    return 7;
}

void LoadedObjectQueue::Reserve(size_t count)
{
    // How the count splits over the classes is unknown here, so each bucket gets room for all of
    // it: 1000 objects reserve 13 * 1000 items.
    for (int i = 1; i < kBucketCount; ++i)
        m_Buckets[i].reserve(count);
}

void LoadedObjectQueue::Add(Object* object)
{
    if (object == nullptr)
        return;
    const ClassRecord& record = object->GetClassRecord();
    Item item;
    item.object = object;
    // The identifier goes through uint32_t so that a negative one does not spill into the upper
    // half: -2 is stored as 0xFFFFFFFE and GetInstanceID casts it back to -2.
    item.instanceIDAndBits = static_cast<uint32_t>(object->GetInstanceID()) | (static_cast<uint64_t>(object->GetPackedBits()) << 32);
    item.classRecord = &record;
    m_Buckets[GetBucket(record)].push_back(item);
}

size_t LoadedObjectQueue::GetObjectCount() const
{
    size_t count = 0;
    for (const dynamic_array<Item>& bucket : m_Buckets)
        count += bucket.size();
    return count;
}

void LoadedObjectQueue::RegisterAll()
{
    KORVA_ASSERT_MAIN_THREAD();
    // One lock spans all buckets. The stored pointers are used directly here, so nothing may have
    // destroyed a queued object yet.
    LockObjectCreation();
    for (dynamic_array<Item>& bucket : m_Buckets)
    {
        for (Item& item : bucket)
            Object::SetTypeIndexAndRegister(item.object);
    }
    UnlockObjectCreation();
}

void LoadedObjectQueue::AwakeAllSortedByID()
{
    KORVA_ASSERT_MAIN_THREAD();
    for (int b = 0; b < kBucketCount; ++b)
    {
        dynamic_array<Item>& bucket = m_Buckets[b];
        // Makes the order independent of how the queue was filled, for instance from a hash map:
        // 12, -4, 7 awake as -4, 7, 12.
        std::sort(bucket.begin(), bucket.end(), [](const Item& a, const Item& c) { return a.GetInstanceID() < c.GetInstanceID(); });
        // Game objects awake their components; the messaging code must know that
        // awake calls are running while they do.
        const int32_t previous = b == 1 ? SetDisallowImmediateDestruction(kAwakingOrCheckingObjects) : 0;
        for (const Item& item : bucket)
        {
            if (Object* object = Relookup(item))
                object->AwakeAfterLoad(kDidLoadFromDisk);
        }
        if (b == 1)
            SetDisallowImmediateDestruction(previous);
    }
}

void LoadedObjectQueue::AwakeAll(AwakeFromLoadMode mode, bool checkConsistency)
{
    KORVA_ASSERT_MAIN_THREAD();
    auto checkBucket = [](dynamic_array<Item>& bucket)
    {
        for (const Item& item : bucket)
        {
            if (Object* object = Relookup(item))
                object->CheckConsistency();
        }
    };
    // Game objects and transforms are all checked before the first awake call of any bucket; the
    // other buckets are checked just before their own turn.
    if (checkConsistency)
    {
        checkBucket(m_Buckets[1]);
        checkBucket(m_Buckets[2]);
    }
    for (int b = 0; b < kBucketCount; ++b)
    {
        dynamic_array<Item>& bucket = m_Buckets[b];
        if (b == 13)
        {
            ScriptBehaviourLoadHooks& hooks = GetScriptBehaviourLoadHooks();
            struct Keyed
            {
                int32_t order;
                Item item;
            };
            dynamic_array<Keyed> keyed(MemLabel::TempAlloc);
            keyed.reserve(bucket.size());
            for (const Item& item : bucket)
            {
                Object* object = Relookup(item);
                // A destroyed object still gets an entry, with order 0, so that keyed and bucket
                // keep the same length for the copy back.
                keyed.push_back(Keyed{object != nullptr ? hooks.GetScriptExecutionOrder(*object) : 0, item});
            }
            std::stable_sort(keyed.begin(), keyed.end(),
                             [](const Keyed& a, const Keyed& c)
                             {
                                 if (a.order != c.order)
                                     return a.order < c.order;
                                 // Equal orders run from the highest identifier down: (order 0, id
                                 // 10), (order -5, id 4), (order 0, id 12) awake as 4, 12, 10.
                                 return a.item.GetInstanceID() > c.item.GetInstanceID();
                             });
            for (size_t i = 0; i < keyed.size(); ++i)
                bucket[i] = keyed[i].item;
        }
        if (checkConsistency && b != 1 && b != 2)
            checkBucket(bucket);
        for (const Item& item : bucket)
        {
            if (Object* object = Relookup(item))
                object->AwakeAfterLoad(mode);
        }
    }
}
