#pragma once

// A game object's components of one kind, gathered in room on the stack
// (which the collector scans) instead of a component list: the same entries
// in the same order as a component list gets, without the list's fill. The
// components are collected afresh on every ask; only the class tests are
// remembered, for a class and a kind, which hold for one metadata generation
// (a runtime started again may put other classes at the same addresses).
// Main thread only, like the event dispatch and the layout.

#include <array>
#include <cstddef>
#include <cstdint>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "tarvic-program.h"

namespace ui_core
{
constexpr int32_t kComponentRoom = 16;
using ComponentRoom = std::array<TarvicObject*, kComponentRoom>;

// The calls an ask makes, from the caller's records.
struct ComponentRoomCalls
{
    const TarvicMethodInfo* collect;
    const TarvicMethodInfo* activeAndEnabled;
    TarvicClass* behaviourClass;
};

struct ComponentKindAnswer
{
    TarvicClass* klass = nullptr;
    TarvicClass* kind = nullptr;
    uint32_t generation = 0;
    bool ofKind = false;
    bool isBehaviour = false;
};

// Both type tests of a component answer for its class and the kind alone, so
// each pair is tested once; a slot that two pairs share holds the later one.
inline const ComponentKindAnswer& ComponentKindAnswerFor(TarvicObject* component, TarvicClass* kind, TarvicClass* behaviourClass)
{
    thread_local std::array<ComponentKindAnswer, 64> answers;
    TarvicClass* klass = component->klass;
    const uint64_t key =
        (uint64_t(reinterpret_cast<uintptr_t>(klass)) ^ (uint64_t(reinterpret_cast<uintptr_t>(kind)) << 7)) * 0x9E3779B97F4A7C15ull;
    ComponentKindAnswer& answer = answers[size_t(key >> 58)];
    const uint32_t generation = tarvic::vm::MetadataGeneration();
    if (answer.klass != klass || answer.kind != kind || answer.generation != generation)
    {
        const bool ofKind = korva_api::IsInstance(component, kind);
        answer = {klass, kind, generation, ofKind, ofKind && korva_api::IsInstance(component, behaviourClass)};
    }
    return answer;
}

// The live game object's components of the kind, in component order, into
// room; with activeOnly, behaviours that are not active and enabled are left
// out. The count, or -1 where the caller must ask through a list: more
// components than the room, or a component without a script instance, which
// a list holds as a null entry.
inline int32_t CollectComponentsOfKind(KorvaEngine_GameObject* gameObject, TarvicClass* kind, bool activeOnly,
                                       const ComponentRoomCalls& calls, ComponentRoom& room)
{
    const int32_t count = KorvaEngine_GameObject_Internal_CollectComponents(gameObject, reinterpret_cast<intptr_t>(room.data()),
                                                                            kComponentRoom, calls.collect);
    if (count > kComponentRoom)
        return -1;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        TarvicObject* component = room[size_t(i)];
        if (component == nullptr)
            return -1;
        const ComponentKindAnswer& answer = ComponentKindAnswerFor(component, kind, calls.behaviourClass);
        if (!answer.ofKind)
            continue;
        if (activeOnly && answer.isBehaviour &&
            !KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component), calls.activeAndEnabled))
            continue;
        room[size_t(kept++)] = component;
    }
    return kept;
}

using ComponentList = System_Collections_Generic_List_System_Object;

// The components of a kind in room, or where the room cannot serve in a list
// that `take` gives and `fill` fills, handed back by `release` when this goes,
// also when the fill raises (the list is held before it is filled).
class ComponentsOfKind
{
public:
    using Release = void (*)(ComponentList*);

    template <typename Take, typename Fill>
    ComponentsOfKind(KorvaEngine_GameObject* gameObject, TarvicClass* kind, bool activeOnly, const ComponentRoomCalls& calls, Take take,
                     Fill fill, Release release)
        : m_Held{nullptr, release}
    {
        m_Count = CollectComponentsOfKind(gameObject, kind, activeOnly, calls, m_Room);
        if (m_Count >= 0)
            return;
        m_Held.list = take();
        fill(m_Held.list);
        m_Count = m_Held.list->size;
    }
    ComponentsOfKind(const ComponentsOfKind&) = delete;
    ComponentsOfKind& operator=(const ComponentsOfKind&) = delete;

    int32_t size() const { return m_Count; }
    TarvicObject* operator[](int32_t index) const
    {
        return m_Held.list != nullptr
                   ? reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetFirstElementAddress(m_Held.list->items))[index]
                   : m_Room[size_t(index)];
    }

private:
    struct Held
    {
        ComponentList* list;
        Release release;
        ~Held()
        {
            if (list != nullptr)
                release(list);
        }
    };
    ComponentRoom m_Room;
    Held m_Held;
    int32_t m_Count = 0;
};
} // namespace ui_core
