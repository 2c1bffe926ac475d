// Bodies of the wrapper probe, written as converted code calls its callees.

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// Exercises engine calls that take delegates, lists or arrays, and reports what comes back through
// the Test_Probe functions. Start does all the driving: it installs OnLog as a log callback, fills
// a mesh from two lists and reads it back, then subscribes OnCanvases and forces canvas updates.
// OnCanvases and Start share the m_Canvases counter, which is how Start sees how often the handler
// ran. The log callback is installed first and cleared last, so messages logged in between can
// reach OnLog.
TV_BODY(Test_WrapProbe_OnLog)
{
    TV_METHOD_INIT(Test_WrapProbe_OnLog);
    (void)self;
    (void)stackTrace;
    (void)method;
    // The format call takes an array of objects, so the integer has to be boxed for slot 0, while
    // the string is already an object and goes into slot 1 as it is.
    TarvicArray* args = tarvic::vm::Array::New(TV_CLASS(System.Object), 2);
    // Copies the log type into a 32-bit local because Box reads the value through an address, and
    // the class passed with it is Int32.
    int32_t value = type;
    *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), 0)) =
        tarvic::vm::Object::Box(TV_CLASS(System.Int32), &value);
    *reinterpret_cast<System_String**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), 1)) = condition;
    // A type of 3 with the condition "hello" comes out as "log 3 hello". The stack trace isn't
    // part of the line.
    Test_Probe_Say(System_String_Format_String_ObjectArray(TV_STR("log {0} {1}"), args,
                                                           TV_METHOD(System.String::Format(System.String, System.Object[]))),
                   TV_METHOD(Test.Probe::Say(System.String)));
}

// Target of the canvas delegate built in Start. It only counts, and Start reads the counter after
// each forced update, so a call made twice in one update shows up as a step of 2.
TV_BODY(Test_WrapProbe_OnCanvases)
{
    TV_METHOD_INIT(Test_WrapProbe_OnCanvases);
    (void)method;
    ++self->m_Canvases;
}

TV_BODY(Test_WrapProbe_Start)
{
    TV_METHOD_INIT(Test_WrapProbe_Start);
    (void)method;
    // Resolved once, as the vertex, index and canvas counts below are all reported through it.
    const TarvicMethodInfo* sayInt = TV_METHOD(Test.Probe::SayInt(System.String, System.Int32));

    // Application.SetLogCallbacks(null, OnLog);
    auto* logHandler =
        reinterpret_cast<KorvaEngine_Application_LogCallback*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Application + LogCallback)));
    // Binds the delegate to this probe and to OnLog, whose method handle is passed as an integer.
    // The handle has to belong to a method with the delegate's parameters, since the cast hides
    // any mismatch from the compiler.
    KorvaEngine_Application_LogCallback_ctor(
        logHandler, reinterpret_cast<System_Object*>(self),
        reinterpret_cast<intptr_t>(TV_METHOD(Test.WrapProbe::OnLog(System.String, System.String, KorvaEngine.LogType))),
        TV_METHOD(KorvaEngine.Application + LogCallback::.ctor(System.Object, System.IntPtr)));
    // Only the second of the two callbacks is set; the first is passed as null.
    KorvaEngine_Application_SetLogCallbacks(
        nullptr, logHandler,
        TV_METHOD(KorvaEngine.Application::SetLogCallbacks(KorvaEngine.Application + LogCallback, KorvaEngine.Application + LogCallback)));

    // Mesh mesh = new Mesh();
    auto* mesh = reinterpret_cast<KorvaEngine_Mesh*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Mesh)));
    KorvaEngine_Mesh_ctor(mesh, TV_METHOD(KorvaEngine.Mesh::.ctor()));

    // var vertices = new List<Vector3> { (0,0,0), (1,0,0), (0,1,0) }; mesh.SetVertices(vertices);
    auto* vertices = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_Vector3*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<KorvaEngine.Vector3>)));
    System_Collections_Generic_List_KorvaEngine_Vector3_ctor_0(vertices,
                                                               TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::.ctor()));
    // Three corners of one triangle. The indices 0, 1 and 2 added further down refer to them in
    // this order.
    const KorvaEngine_Vector3 corners[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    for (const KorvaEngine_Vector3& corner : corners)
        System_Collections_Generic_List_KorvaEngine_Vector3_Add(
            vertices, corner, TV_METHOD(System.Collections.Generic.List<KorvaEngine.Vector3>::Add(KorvaEngine.Vector3)));
    // The vertices go in before the triangles, so the indices passed later refer to vertices that
    // the mesh already has.
    KorvaEngine_Mesh_SetVertices(mesh, vertices,
                                 TV_METHOD(KorvaEngine.Mesh::SetVertices(System.Collections.Generic.List<KorvaEngine.Vector3>)));

    // var triangles = new List<int>(8) { 0, 1, 2 }; mesh.SetTriangles(triangles, 0);
    auto* triangles = reinterpret_cast<System_Collections_Generic_List_System_Int32*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.List<System.Int32>)));
    // The 8 is a capacity, not a count. After three calls to Add the list holds 3 items with room
    // for 8, so code that reads the list's storage has to go by its count; going by the storage
    // length would take in five unused entries.
    System_Collections_Generic_List_System_Int32_ctor_Int32(triangles, 8,
                                                            TV_METHOD(System.Collections.Generic.List<System.Int32>::.ctor(System.Int32)));
    for (int32_t index = 0; index < 3; ++index)
        System_Collections_Generic_List_System_Int32_Add(triangles, index,
                                                         TV_METHOD(System.Collections.Generic.List<System.Int32>::Add(System.Int32)));
    KorvaEngine_Mesh_SetTriangles_List_Int32_Int32(
        mesh, triangles, 0, TV_METHOD(KorvaEngine.Mesh::SetTriangles(System.Collections.Generic.List<System.Int32>, System.Int32)));

    // Probe.SayInt("vertices", mesh.vertices.Length);
    TarvicArray* read = KorvaEngine_Mesh_get_vertices(mesh, TV_METHOD(KorvaEngine.Mesh::get_vertices()));
    // Reads the vertices back from the mesh instead of asking the list, so the number shows what
    // the mesh took from the three that were added.
    Test_Probe_SayInt(TV_STR("vertices"), int32_t(tarvic::vm::Array::GetLength(read)), sayInt);
    // Probe.SayInts("indices", mesh.GetIndices(0)); Probe.SayInt("indices1", mesh.GetIndices(1).Length);
    Test_Probe_SayInts(TV_STR("indices"), KorvaEngine_Mesh_GetIndices(mesh, 0, TV_METHOD(KorvaEngine.Mesh::GetIndices(System.Int32))),
                       TV_METHOD(Test.Probe::SayInts(System.String, System.Int32[])));
    // Only submesh 0 was given triangles, so this asks for an index past it. The report is the
    // length of the array that comes back.
    TarvicArray* outside = KorvaEngine_Mesh_GetIndices(mesh, 1, TV_METHOD(KorvaEngine.Mesh::GetIndices(System.Int32)));
    Test_Probe_SayInt(TV_STR("indices1"), int32_t(tarvic::vm::Array::GetLength(outside)), sayInt);

    // Canvas.willRenderCanvases += OnCanvases (twice); Canvas.UpdateCanvasesNow();
    auto* handler = reinterpret_cast<KorvaEngine_Canvas_WillRenderCanvases*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Canvas + WillRenderCanvases)));
    // The same delegate object serves both subscriptions and the removal below.
    KorvaEngine_Canvas_WillRenderCanvases_ctor(handler, reinterpret_cast<System_Object*>(self),
                                               reinterpret_cast<intptr_t>(TV_METHOD(Test.WrapProbe::OnCanvases())),
                                               TV_METHOD(KorvaEngine.Canvas + WillRenderCanvases::.ctor(System.Object, System.IntPtr)));
    const TarvicMethodInfo* add = TV_METHOD(KorvaEngine.Canvas::add_willRenderCanvases(KorvaEngine.Canvas + WillRenderCanvases));
    const TarvicMethodInfo* update = TV_METHOD(KorvaEngine.Canvas::UpdateCanvasesNow());
    // Subscribed twice on purpose. Under the usual .NET event rules duplicates are kept and a
    // removal takes off one of them, so from a counter of 0 the first update brings it to 2 and
    // the second, after one removal, to 3.
    KorvaEngine_Canvas_add_willRenderCanvases(handler, add);
    KorvaEngine_Canvas_add_willRenderCanvases(handler, add);
    KorvaEngine_Canvas_UpdateCanvasesNow(update);
    Test_Probe_SayInt(TV_STR("canvases"), self->m_Canvases, sayInt);
    // Canvas.willRenderCanvases -= OnCanvases; Canvas.UpdateCanvasesNow();
    KorvaEngine_Canvas_remove_willRenderCanvases(
        handler, TV_METHOD(KorvaEngine.Canvas::remove_willRenderCanvases(KorvaEngine.Canvas + WillRenderCanvases)));
    KorvaEngine_Canvas_UpdateCanvasesNow(update);
    // The counter isn't reset between the two reports, so this one is a running total and includes
    // the calls from the first update.
    Test_Probe_SayInt(TV_STR("canvases"), self->m_Canvases, sayInt);

    // Application.SetLogCallbacks(null, null);
    KorvaEngine_Application_SetLogCallbacks(
        nullptr, nullptr,
        TV_METHOD(KorvaEngine.Application::SetLogCallbacks(KorvaEngine.Application + LogCallback, KorvaEngine.Application + LogCallback)));
}
