// Body of the active-state probe, written as converted code calls its callees.

#include "libtarvic/include/vm/Exception.h"
#include "tarvic-program.h"

// Probe.SayInt(target.name + " active", target.activeSelf ? 1 : 0);
TV_BODY(Test_ActiveProbe_OnApplicationQuit)
{
    TV_METHOD_INIT(Test_ActiveProbe_OnApplicationQuit);
    (void)method;
    // Converted code must raise the managed exception itself where a null reference is used;
    // without the test, the calls below would receive a null object.
    if (self->target == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // C++ does not fix the order in which arguments are evaluated. Fetching the name in a
    // statement of its own keeps it ahead of the activeSelf call, as in the C# line.
    System_String* name =
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self->target), TV_METHOD(KorvaEngine.Object::get_name()));
    Test_Probe_SayInt(
        System_String_Concat_String_String(name, TV_STR(" active"), TV_METHOD(System.String::Concat(System.String, System.String))),
        KorvaEngine_GameObject_get_activeSelf(self->target, TV_METHOD(KorvaEngine.GameObject::get_activeSelf())) ? 1 : 0,
        TV_METHOD(Test.Probe::SayInt(System.String, System.Int32)));
}
