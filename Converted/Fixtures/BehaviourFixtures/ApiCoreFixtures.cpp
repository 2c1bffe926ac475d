// Bodies of the API-core fixtures, written as converted code calls its
// callees.

#include "tarvic-program.h"

TV_BODY(Fixtures_ApiCore_Typed_NewMarkerList)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_NewMarkerList);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_Fixtures_ApiCore_Marker*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<Fixtures.ApiCore.Marker>)));
    System_Collections_Generic_List_Shared_ctor_0(reinterpret_cast<System_Collections_Generic_List_System_Object*>(list),
                                                  TV_METHOD(System.Collections.Generic.List<Fixtures.ApiCore.Marker>::.ctor()));
    return list;
}

TV_BODY(Fixtures_ApiCore_Typed_MarkersOf)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_MarkersOf);
    (void)method;
    KorvaEngine_GameObject_GetComponents_Object_List_Object(gameObject,
                                                            reinterpret_cast<System_Collections_Generic_List_System_Object*>(results),
                                                            TV_METHOD(KorvaEngine.GameObject::GetComponents<Fixtures.ApiCore.Marker>(
                                                                System.Collections.Generic.List<Fixtures.ApiCore.Marker>)));
}

TV_BODY(Fixtures_ApiCore_Typed_AsMarkers)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_AsMarkers);
    (void)method;
    return KorvaEngine_Resources_CastObjectArray_Object(
        objects, TV_METHOD(KorvaEngine.Resources::CastObjectArray<Fixtures.ApiCore.Marker>(KorvaEngine.Object[])));
}

TV_BODY(Fixtures_ApiCore_Typed_NewUVList)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_NewUVList);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Vector2*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Vector2>)));
    System_Collections_Generic_List_KorvaEngine_Vector2_ctor_0(list,
                                                               TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::.ctor()));
    for (int32_t i = 0; i < count; ++i)
    {
        const float at = static_cast<float>(i);
        System_Collections_Generic_List_KorvaEngine_Vector2_Add(
            list, KorvaEngine_Vector2{at, at + 0.5f},
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector2>::Add(KorvaEngine.Vector2)));
    }
    return list;
}

TV_BODY(Fixtures_ApiCore_Typed_TransformOf)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_TransformOf);
    (void)method;
    return reinterpret_cast<KorvaEngine_Transform*>(
        KorvaEngine_GameObject_GetComponent_Object_0(gameObject, TV_METHOD(KorvaEngine.GameObject::GetComponent<KorvaEngine.Transform>())));
}

TV_BODY(Fixtures_ApiCore_Typed_TraceBelow)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Typed_TraceBelow);
    (void)method;
    if (depth > 0)
        return Fixtures_ApiCore_Typed_TraceBelow(depth - 1, engineText,
                                                 TV_METHOD(Fixtures.ApiCore.Typed::TraceBelow(System.Int32, System.Boolean)));
    if (engineText)
        return KorvaEngine_StackTraceUtility_ExtractStackTrace(TV_METHOD(KorvaEngine.StackTraceUtility::ExtractStackTrace()));
    auto* trace = reinterpret_cast<System_Diagnostics_StackTrace*>(tarvic::vm::Object::New(TV_CLASS(System.Diagnostics.StackTrace)));
    System_Diagnostics_StackTrace_ctor_0(trace, TV_METHOD(System.Diagnostics.StackTrace::.ctor()));
    return System_Diagnostics_StackTrace_ToString(trace, TV_METHOD(System.Diagnostics.StackTrace::ToString()));
}

TV_BODY(Fixtures_ApiCore_Noter_Write)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Noter_Write);
    (void)method;
    (void)self;
    Fixtures_Journal_Add(
        System_String_Concat_String_String(TV_STR("Write "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_ApiCore_Noter_WriteStatic)
{
    TV_METHOD_INIT(Fixtures_ApiCore_Noter_WriteStatic);
    (void)method;
    Fixtures_Journal_Add(
        System_String_Concat_String_String(TV_STR("WriteStatic "), text, TV_METHOD(System.String::Concat(System.String, System.String))),
        TV_METHOD(Fixtures.Journal::Add(System.String)));
}

TV_BODY(Fixtures_ApiCore_Noter_Unfit)
{
    (void)method;
    return a + b;
}
