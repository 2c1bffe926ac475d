#pragma once

#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Objects/Object.h"

// What loading needs of the scripting side for script behaviours. The scripting
// bridge installs its implementation; until then the null form answers: the
// listed script behaviour and script classes, order 0, nothing to prepare.
class ScriptBehaviourLoadHooks
{
public:
    virtual ~ScriptBehaviourLoadHooks() = default;
    // Whether a produced object of the class is bound to its script before it is
    // read: the script behaviour class itself, not the classes below it.
    virtual bool IsScriptBehaviourClass(const ClassRecord& record);
    // The class a behaviour's script object must derive from to be handed to
    // PrepareForRead; null when no such class is registered.
    virtual const ClassRecord* FindScriptClass();
    // The execution order recorded for the behaviour's script, 0 without one.
    virtual int32_t GetScriptExecutionOrder(Object& behaviour);
    // Before a produced behaviour is read: binds it to its script (the script's
    // identifier, and the script object when it is in memory) and rebuilds its
    // managed instance so that the read finds its fields.
    virtual void PrepareForRead(Object& behaviour, InstanceID scriptInstanceID, Object* script);
    // Whether the object's running layout waits for its script: a behaviour not
    // bound to a script class yet has its base's layout alone and takes its
    // script's fields only once the read has bound it.
    virtual bool IsLayoutAwaitingScript(Object& object);
};
ScriptBehaviourLoadHooks& GetScriptBehaviourLoadHooks();
// Main thread, while nothing loads; null restores the null form.
void SetScriptBehaviourLoadHooks(ScriptBehaviourLoadHooks* hooks);

// Freshly loaded (or cloned) objects sorted into 14 type buckets, so that they
// are registered and awoken in an order that satisfies their dependencies:
// managers first, game objects and transforms before the other components,
// script behaviours last. Main thread once filled; owned by its creator.
class LoadedObjectQueue
{
public:
    static constexpr int kBucketCount = 14;

    // 24 bytes: the identifier and the packed word travel together as one word.
    struct Item
    {
        Object* object;
        uint64_t instanceIDAndBits;
        const ClassRecord* classRecord;

        InstanceID GetInstanceID() const { return static_cast<InstanceID>(static_cast<uint32_t>(instanceIDAndBits)); }
    };

    explicit LoadedObjectQueue(MemoryLabel label);
    LoadedObjectQueue(const LoadedObjectQueue&) = delete;
    LoadedObjectQueue& operator=(const LoadedObjectQueue&) = delete;

    // Buckets 1-13 get room for count items.
    void Reserve(size_t count);
    void Add(Object* object);
    // Under the object-creation lock: every queued object gets its runtime type
    // index and enters the instance-identifier map.
    void RegisterAll();
    // Bucket by bucket, sorted by instance identifier; awake mode 3.
    void AwakeAllSortedByID();
    // Bucket by bucket in insertion order, script behaviours by execution order.
    void AwakeAll(AwakeFromLoadMode mode, bool checkConsistency);

    int GetBucket(const ClassRecord& record) const;
    const dynamic_array<Item>& GetBucketItems(int bucket) const { return m_Buckets[bucket]; }
    size_t GetObjectCount() const;

private:
    struct Classes
    {
        const ClassRecord* transform;
        const ClassRecord* monoBehaviour;
        const ClassRecord* gameObject;
        const ClassRecord* animator;
        const ClassRecord* rigidbody2D;
        const ClassRecord* collider2D;
        const ClassRecord* canvas;
        const ClassRecord* component;
        const ClassRecord* gameManager;
        const ClassRecord* material;
        const ClassRecord* shader;
        const ClassRecord* texture;
    };

    Classes m_Classes;
    dynamic_array<Item> m_Buckets[kBucketCount];
};
