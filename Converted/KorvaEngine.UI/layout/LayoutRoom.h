#pragma once

// A rect's components of one interface for the layout's asks, gathered in
// room on the stack (which the collector scans) instead of a component list:
// the same entries in the same order as GetComponents gives, without the
// list's fill. The game object's components are collected afresh on every
// ask; only the class tests are remembered, for a class and an interface,
// which hold for one metadata generation (a runtime started again may put
// other classes at the same addresses). Main thread only, like the layout.

#include <array>
#include <cstddef>
#include <cstdint>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/MetadataAlloc.h"
#include "tarvic-program.h"

namespace ui_layout
{
constexpr int32_t kLayoutRoom = 16;
using LayoutRoom = std::array<TarvicObject*, kLayoutRoom>;

// The calls an ask makes, from the caller's records.
struct LayoutRoomCalls
{
    const TarvicMethodInfo* gameObjectOf;
    const TarvicMethodInfo* collect;
    const TarvicMethodInfo* activeAndEnabled;
    TarvicClass* behaviourClass;
};

struct LayoutClassAnswer
{
    TarvicClass* klass = nullptr;
    TarvicClass* kind = nullptr;
    uint32_t generation = 0;
    bool ofKind = false;
    bool isBehaviour = false;
};

// A slot that two pairs share holds the later one.
inline const LayoutClassAnswer& LayoutAnswerFor(TarvicObject* component, TarvicClass* kind, TarvicClass* behaviourClass)
{
    thread_local std::array<LayoutClassAnswer, 64> answers;
    TarvicClass* klass = component->klass;
    const uint64_t key =
        (uint64_t(reinterpret_cast<uintptr_t>(klass)) ^ (uint64_t(reinterpret_cast<uintptr_t>(kind)) << 7)) * 0x9E3779B97F4A7C15ull;
    LayoutClassAnswer& answer = answers[size_t(key >> 58)];
    const uint32_t generation = tarvic::vm::MetadataGeneration();
    if (answer.klass != klass || answer.kind != kind || answer.generation != generation)
    {
        const bool ofKind = korva_api::IsInstance(component, kind);
        answer = {klass, kind, generation, ofKind, ofKind && korva_api::IsInstance(component, behaviourClass)};
    }
    return answer;
}

// The live game object's components of the kind, in component order, into room;
// with strip, behaviours that are not active and enabled leave, as
// StripDisabledBehavioursFromList takes them out. The count, or -1 for a game
// object with more components than the room, which the caller asks through a list.
inline int32_t LayoutCollectOf(KorvaEngine_GameObject* gameObject, TarvicClass* kind, bool strip, const LayoutRoomCalls& calls,
                               LayoutRoom& room)
{
    const int32_t count =
        KorvaEngine_GameObject_Internal_CollectComponents(gameObject, reinterpret_cast<intptr_t>(room.data()), kLayoutRoom, calls.collect);
    if (count > kLayoutRoom)
        return -1;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i)
    {
        TarvicObject* component = room[size_t(i)];
        if (component == nullptr)
            continue;
        const LayoutClassAnswer& answer = LayoutAnswerFor(component, kind, calls.behaviourClass);
        if (!answer.ofKind)
            continue;
        if (strip && answer.isBehaviour &&
            !KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(component), calls.activeAndEnabled))
            continue;
        room[size_t(kept++)] = component;
    }
    return kept;
}
// The same for the live rect's game object.
inline int32_t LayoutCollect(void* rect, TarvicClass* kind, bool strip, const LayoutRoomCalls& calls, LayoutRoom& room)
{
    return LayoutCollectOf(KorvaEngine_Component_get_gameObject(static_cast<KorvaEngine_Component*>(rect), calls.gameObjectOf), kind, strip,
                           calls, room);
}
} // namespace ui_layout
