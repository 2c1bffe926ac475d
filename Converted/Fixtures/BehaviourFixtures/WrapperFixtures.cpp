// Bodies of the wrapper tests' handlers.

#include <atomic>

#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Handlers may run on several test threads at once.
std::atomic_ref<int32_t> WrapperFixturesCalls(TarvicClass* klass)
{
    // The static field is a plain int32_t, and the atomic view exists just for the one operation
    // done on it. While several threads may be here, every access to s_Calls has to go through
    // this helper, because a plain read or write beside it would be a data race.
    return std::atomic_ref<int32_t>(tarvic::codegen::StaticFieldsOf<Fixtures_Wrappers_Counter_StaticFields>(klass)->s_Calls);
}
} // namespace

// Counts one call. It takes no arguments and is the handler NewCanvasHandler binds when other is
// false.
TV_BODY(Fixtures_Wrappers_Counter_Tick)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_Tick);
    (void)method;
    WrapperFixturesCalls(TV_CLASS(Fixtures.Wrappers.Counter)).fetch_add(1);
}

// Leaves the count alone, so a handler bound to it can be told from one bound to Tick by what
// TakeCalls returns.
TV_BODY(Fixtures_Wrappers_Counter_Idle)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_Idle);
    (void)method;
}

// The font counterpart of Idle: same signature as OnFont, but s_Calls stays as it was.
TV_BODY(Fixtures_Wrappers_Counter_OnFontIdle)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_OnFontIdle);
    (void)method;
    (void)font;
}

// Counts the call whatever camera is passed; cam is not read, so a null one counts as well.
TV_BODY(Fixtures_Wrappers_Counter_OnCamera)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_OnCamera);
    (void)method;
    (void)cam;
    WrapperFixturesCalls(TV_CLASS(Fixtures.Wrappers.Counter)).fetch_add(1);
}

TV_BODY(Fixtures_Wrappers_Counter_OnFont)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_OnFont);
    (void)method;
    (void)font;
    WrapperFixturesCalls(TV_CLASS(Fixtures.Wrappers.Counter)).fetch_add(1);
}

TV_BODY(Fixtures_Wrappers_Counter_TakeCalls)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_TakeCalls);
    (void)method;
    // Reading and resetting are one atomic step. A call counted by another thread at the same
    // moment lands either in this result or in the next one and is not lost, as it could be with a
    // load followed by a store of 0. After three ticks this returns 3, and a second call returns
    // 0.
    return WrapperFixturesCalls(TV_CLASS(Fixtures.Wrappers.Counter)).exchange(0);
}

// Builds a delegate in two steps, as converted code does for new: allocate the object, then run
// its constructor on it. The choice made by other is fixed at that point, and two calls give two
// separate delegate objects even for the same method.
TV_BODY(Fixtures_Wrappers_Counter_NewCanvasHandler)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_NewCanvasHandler);
    (void)method;
    auto* handler = reinterpret_cast<KorvaEngine_Canvas_WillRenderCanvases*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Canvas + WillRenderCanvases)));
    // The target is null because Tick and Idle are static. The method goes in as the address of
    // its method record, not of its code, and the constructor's own record comes last, as in the
    // other calls to converted methods.
    KorvaEngine_Canvas_WillRenderCanvases_ctor(handler, nullptr,
                                               other ? reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Wrappers.Counter::Idle()))
                                                     : reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Wrappers.Counter::Tick())),
                                               TV_METHOD(KorvaEngine.Canvas + WillRenderCanvases::.ctor(System.Object, System.IntPtr)));
    return handler;
}

TV_BODY(Fixtures_Wrappers_Counter_NewCameraHandler)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_NewCameraHandler);
    (void)method;
    auto* handler =
        reinterpret_cast<KorvaEngine_Camera_CameraCallback*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Camera + CameraCallback)));
    // OnCamera is static too, so again there is no target. This handler has no idle variant.
    KorvaEngine_Camera_CameraCallback_ctor(handler, nullptr,
                                           reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Wrappers.Counter::OnCamera(KorvaEngine.Camera))),
                                           TV_METHOD(KorvaEngine.Camera + CameraCallback::.ctor(System.Object, System.IntPtr)));
    return handler;
}

TV_BODY(Fixtures_Wrappers_Counter_NewFontHandler)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_NewFontHandler);
    (void)method;
    auto* handler = reinterpret_cast<KorvaEngine_Font_TextureRebuiltHandler*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Font + TextureRebuiltHandler)));
    // Both candidates take a Font, as the delegate's signature requires; passing Idle or Tick here
    // would bind a method with the wrong parameters.
    KorvaEngine_Font_TextureRebuiltHandler_ctor(
        handler, nullptr,
        other ? reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Wrappers.Counter::OnFontIdle(KorvaEngine.Font)))
              : reinterpret_cast<intptr_t>(TV_METHOD(Fixtures.Wrappers.Counter::OnFont(KorvaEngine.Font))),
        TV_METHOD(KorvaEngine.Font + TextureRebuiltHandler::.ctor(System.Object, System.IntPtr)));
    return handler;
}

// Returns a list holding 0 to count - 1. Capacity and count are separate so that a caller can ask
// for spare room or force growth: capacity 8 with count 3 holds 0, 1, 2 with five free slots,
// while capacity 1 with count 3 has to grow while filling.
TV_BODY(Fixtures_Wrappers_Counter_NewIntList)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_NewIntList);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<System.Int32>)));
    System_Collections_Generic_List_System_Int32_ctor_Int32(list, capacity,
                                                            TV_METHOD(System.Collections.Generic.List<System.Int32>::.ctor(System.Int32)));
    // A count of zero or less adds nothing and leaves the list empty.
    for (int32_t i = 0; i < count; ++i)
        System_Collections_Generic_List_System_Int32_Add(list, i,
                                                         TV_METHOD(System.Collections.Generic.List<System.Int32>::Add(System.Int32)));
    return list;
}

TV_BODY(Fixtures_Wrappers_Counter_NewVertexList)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_NewVertexList);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Vector3*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Vector3>)));
    // Here count doubles as the capacity, so it must not be negative: the .NET list constructor
    // rejects a negative capacity.
    System_Collections_Generic_List_KorvaEngine_Vector3_ctor_Int32(
        list, count, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::.ctor(System.Int32)));
    for (int32_t i = 0; i < count; ++i)
    {
        // The three components differ for every index above 0, so swapped components or elements
        // show up: index 2 gives (2, 4, 6).
        const float f = static_cast<float>(i);
        System_Collections_Generic_List_KorvaEngine_Vector3_Add(
            list, KorvaEngine_Vector3{f, 2 * f, 3 * f},
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::Add(KorvaEngine.Vector3)));
    }
    return list;
}

TV_BODY(Fixtures_Wrappers_Counter_NewPlayableList)
{
    TV_METHOD_INIT(Fixtures_Wrappers_Counter_NewPlayableList);
    (void)method;
    auto* list = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Experimental_Director_Playable*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Experimental.Director.Playable>)));
    System_Collections_Generic_List_KorvaEngine_Experimental_Director_Playable_ctor_0(
        list, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Experimental.Director.Playable>::.ctor()));
    const KorvaEngine_Experimental_Director_Playable items[] = {first, second, third};
    // The second test keeps the index inside the three items. A count of 2 adds first and second,
    // a count of 5 adds all three, and zero or less adds none.
    for (int32_t i = 0; i < count && i < 3; ++i)
        System_Collections_Generic_List_KorvaEngine_Experimental_Director_Playable_Add(
            list, items[i],
            TV_METHOD(System.Collections.Generic.List<KorvaEngine.Experimental.Director.Playable>::Add(
                KorvaEngine.Experimental.Director.Playable)));
    return list;
}
