// Bodies of the culling test scripts.

#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Journals "<message> <name of the component's game object>", for example "OnPreCull Cube". The
// callbacks below all end here, which gives their lines one common form.
TV_BODY(Fixtures_Culling_CullingJournal_Add)
{
    TV_METHOD_INIT(Fixtures_Culling_CullingJournal_Add);
    (void)method;
    // The calls run from the inside out: game object, name, joined text, journal. The name is read
    // at the time of the callback, so a renamed object appears under its new name from then on.
    Fixtures_Journal_Add(System_String_Concat_String_String_String(
                             message, TV_STR(" "),
                             KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(
                                                             component, TV_METHOD(KorvaEngine.Component::get_gameObject()))),
                                                         TV_METHOD(KorvaEngine.Object::get_name())),
                             TV_METHOD(System.String::Concat(System.String, System.String, System.String))),
                         TV_METHOD(Fixtures.Journal::Add(System.String)));
}

// Writes a line on each call without merging repeats, so the number of lines equals the number of
// callbacks received.
TV_BODY(Fixtures_Culling_WillRenderJournal_OnWillRenderObject)
{
    TV_METHOD_INIT(Fixtures_Culling_WillRenderJournal_OnWillRenderObject);
    (void)method;
    Fixtures_Culling_CullingJournal_Add(TV_STR("OnWillRenderObject"), reinterpret_cast<KorvaEngine_Component*>(self),
                                        TV_METHOD(Fixtures.Culling.CullingJournal::Add(System.String, KorvaEngine.Component)));
}

// Forms a pair with OnBecameInvisible below. Neither keeps any state, so whether the two alternate
// can be read only from the order of the journal lines.
TV_BODY(Fixtures_Culling_VisibilityJournal_OnBecameVisible)
{
    TV_METHOD_INIT(Fixtures_Culling_VisibilityJournal_OnBecameVisible);
    (void)method;
    Fixtures_Culling_CullingJournal_Add(TV_STR("OnBecameVisible"), reinterpret_cast<KorvaEngine_Component*>(self),
                                        TV_METHOD(Fixtures.Culling.CullingJournal::Add(System.String, KorvaEngine.Component)));
}

TV_BODY(Fixtures_Culling_VisibilityJournal_OnBecameInvisible)
{
    TV_METHOD_INIT(Fixtures_Culling_VisibilityJournal_OnBecameInvisible);
    (void)method;
    Fixtures_Culling_CullingJournal_Add(TV_STR("OnBecameInvisible"), reinterpret_cast<KorvaEngine_Component*>(self),
                                        TV_METHOD(Fixtures.Culling.CullingJournal::Add(System.String, KorvaEngine.Component)));
}

// Journals the callback and can then switch off another behaviour, so that a change made during
// this callback can be observed.
TV_BODY(Fixtures_Culling_PreCullJournal_OnPreCull)
{
    TV_METHOD_INIT(Fixtures_Culling_PreCullJournal_OnPreCull);
    (void)method;
    Fixtures_Culling_CullingJournal_Add(TV_STR("OnPreCull"), reinterpret_cast<KorvaEngine_Component*>(self),
                                        TV_METHOD(Fixtures.Culling.CullingJournal::Add(System.String, KorvaEngine.Component)));
    // A null field means journal only. The behaviour is never enabled again here, and later
    // callbacks just set it to false once more.
    if (self->disableOnPreCull != nullptr)
        KorvaEngine_Behaviour_set_enabled(self->disableOnPreCull, false, TV_METHOD(KorvaEngine.Behaviour::set_enabled(System.Boolean)));
}
