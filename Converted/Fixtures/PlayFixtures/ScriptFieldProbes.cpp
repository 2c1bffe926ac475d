// Bodies of the converting-read and remap probes.

#include <cstring>

#include "tarvic-program.h"

// Reports what script fields hold once the scripts start. The UpgradeProbe constructor sets
// defaults and its start body prints the fields, so the output shows which defaults are still
// there. The Aim bodies note the first two instances to awake, clone the first one's game object
// and print where the references of both lead, which tells references into the clone from
// references back to the original. The Pointer body prints its own name and the names of two
// references.
TV_BODY(Test_UpgradeProbe_ctor)
{
    TV_METHOD_INIT(Test_UpgradeProbe_ctor);
    (void)method;
    // The base constructor runs before the defaults are set, so it cannot overwrite them.
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
    TarvicArray* weights = tarvic::vm::Array::New(TV_CLASS(System.Single), 2);
    const float values[] = {1.0f, 2.0f};
    std::memcpy(tarvic::vm::Array::GetFirstElementAddress(weights), values, sizeof(values));
    // If nothing replaces these defaults, the start body reports a weights count of 2 and an added
    // value of 9.
    self->weights = reinterpret_cast<decltype(self->weights)>(weights);
    self->added = 9;
}

TV_BODY(Test_UpgradeProbe_Start)
{
    TV_METHOD_INIT(Test_UpgradeProbe_Start);
    (void)method;
    const TarvicMethodInfo* sayInt = TV_METHOD(Test.Probe::SayInt(System.String, System.Int32));
    Test_Probe_SayFloat(TV_STR("speed"), self->speed, TV_METHOD(Test.Probe::SayFloat(System.String, System.Single)));
    // A null `stats` and a null `m_Names` both become an empty array, so SayTexts is given an
    // array in every case. The two tests must keep this order, as the second reads through
    // `stats`.
    TarvicArray* names = self->stats != nullptr && self->stats->m_Names != nullptr ? reinterpret_cast<TarvicArray*>(self->stats->m_Names)
                                                                                   : tarvic::vm::Array::New(TV_CLASS(System.String), 0);
    Test_Probe_SayTexts(TV_STR("names"), reinterpret_cast<decltype(self->stats->m_Names)>(names),
                        TV_METHOD(Test.Probe::SayTexts(System.String, System.String[])));
    TarvicArray* tint = tarvic::vm::Array::New(TV_CLASS(System.Int32), 4);
    // The initialiser converts the channels to 32-bit integers before the copy, so memcpy moves
    // whole integers however wide the fields are.
    const int32_t channels[] = {self->tint.r, self->tint.g, self->tint.b, self->tint.a};
    std::memcpy(tarvic::vm::Array::GetFirstElementAddress(tint), channels, sizeof(channels));
    Test_Probe_SayInts(TV_STR("tint"), tint, TV_METHOD(Test.Probe::SayInts(System.String, System.Int32[])));
    // -1 marks a missing array and keeps it apart from an empty one, which reports 0.
    const int32_t weights =
        self->weights != nullptr ? static_cast<int32_t>(tarvic::vm::Array::GetLength(reinterpret_cast<TarvicArray*>(self->weights))) : -1;
    Test_Probe_SayInt(TV_STR("weights count"), weights, sayInt);
    Test_Probe_SayInt(TV_STR("added"), self->added, sayInt);
}

namespace
{
// The first Aim awake, and the Aim of its clone.
Test_Aim* s_OriginalAim = nullptr;
// Still null when no second Aim has awoken, which the start body reports as "clone has no Aim".
Test_Aim* s_CloneAim = nullptr;
} // namespace

// Relies on order: the original has to awake before its clone. A third instance finds both slots
// taken and changes nothing.
TV_BODY(Test_Aim_Awake)
{
    TV_METHOD_INIT(Test_Aim_Awake);
    (void)method;
    if (s_OriginalAim == nullptr)
        s_OriginalAim = self;
    else if (s_CloneAim == nullptr)
        s_CloneAim = self;
}

// Just the first Aim to awake gets past the check. Without it the clone's own start would clone
// again, and so would the clone of that clone.
TV_BODY(Test_Aim_Start)
{
    TV_METHOD_INIT(Test_Aim_Start);
    (void)method;
    // The clone does not clone.
    if (self != s_OriginalAim)
        return;
    const TarvicMethodInfo* say = TV_METHOD(Test.Probe::Say(System.String));
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
    const TarvicMethodInfo* getName = TV_METHOD(KorvaEngine.Object::get_name());
    const TarvicMethodInfo* getParent = TV_METHOD(KorvaEngine.Transform::get_parent());
    const auto Concat = [concat](System_String* a, System_String* b) { return System_String_Concat_String_String(a, b, concat); };
    const auto NameOf = [getName](KorvaEngine_Object* object)
    { return object != nullptr ? KorvaEngine_Object_get_name(object, getName) : TV_STR("null"); };
    // "in <parent's name>" for a transform with a parent, else its own name.
    const auto WhereIs = [&](KorvaEngine_Transform* transform)
    {
        if (transform == nullptr)
            return TV_STR("null");
        // The parent's name tells apart two children that share a name: a barrel under "Tank"
        // gives "in Tank", and one under a parent named otherwise gives that name.
        KorvaEngine_Transform* parent = KorvaEngine_Transform_get_parent(transform, getParent);
        if (parent == nullptr)
            return NameOf(reinterpret_cast<KorvaEngine_Object*>(transform));
        return Concat(TV_STR("in "), NameOf(reinterpret_cast<KorvaEngine_Object*>(parent)));
    };
    KorvaEngine_GameObject* gameObject = KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                              TV_METHOD(KorvaEngine.Component::get_gameObject()));
    // The returned object is not used. The clone is reached through `s_CloneAim`, so its Awake
    // must have run by the time this call returns.
    KorvaEngine_Object_Internal_CloneSingle(reinterpret_cast<KorvaEngine_Object*>(gameObject),
                                            TV_METHOD(KorvaEngine.Object::Internal_CloneSingle(KorvaEngine.Object)));
    Test_Probe_Say(Concat(TV_STR("original barrel "), WhereIs(self->barrel)), say);
    Test_Aim* clone = s_CloneAim;
    if (clone == nullptr)
    {
        Test_Probe_Say(TV_STR("clone has no Aim"), say);
        return;
    }
    Test_Probe_Say(Concat(TV_STR("clone barrel "), WhereIs(clone->barrel)), say);
    Test_Probe_Say(Concat(TV_STR("clone other "), NameOf(reinterpret_cast<KorvaEngine_Object*>(clone->other))), say);
    System_String* parts = TV_STR("clone parts");
    // The bound is the list's own size, not the length of its `items` array, which may have spare
    // slots at the end. A null list counts as empty and prints just "clone parts".
    const int32_t count = clone->parts != nullptr ? clone->parts->size : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        KorvaEngine_Transform* part = nullptr;
        // Copies one reference out of the raw element storage. With 8-byte pointers, item 2 lies
        // 16 bytes past the first element.
        std::memcpy(
            &part,
            reinterpret_cast<char*>(tarvic::vm::Array::GetFirstElementAddress(reinterpret_cast<TarvicArray*>(clone->parts->items))) +
                sizeof(part) * static_cast<size_t>(i),
            sizeof(part));
        parts = Concat(Concat(parts, TV_STR(" ")), WhereIs(part));
    }
    Test_Probe_Say(parts, say);
}

TV_BODY(Test_Pointer_Start)
{
    TV_METHOD_INIT(Test_Pointer_Start);
    (void)method;
    const TarvicMethodInfo* concat = TV_METHOD(System.String::Concat(System.String, System.String));
    const TarvicMethodInfo* getName = TV_METHOD(KorvaEngine.Object::get_name());
    const auto Concat = [concat](System_String* a, System_String* b) { return System_String_Concat_String_String(a, b, concat); };
    // Takes `void*` so that the script itself and both of its references can be passed without a
    // cast. Each must be an engine object, as the cast inside checks nothing.
    const auto NameOf = [getName](void* object)
    { return object != nullptr ? KorvaEngine_Object_get_name(static_cast<KorvaEngine_Object*>(object), getName) : TV_STR("null"); };
    // For a script on "A" with `place` on "B" and `next` null, the line reads "A place B next
    // null".
    System_String* line = Concat(NameOf(self), TV_STR(" place "));
    line = Concat(Concat(line, NameOf(self->place)), TV_STR(" next "));
    Test_Probe_Say(Concat(line, NameOf(self->next)), TV_METHOD(Test.Probe::Say(System.String)));
}
