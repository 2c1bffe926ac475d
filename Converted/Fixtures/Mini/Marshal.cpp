/*
 * Takes managed methods across the border to native code and back. AddThroughNative wraps Add in a
 * delegate, turns the delegate into a native function pointer and passes that to Apply, whose
 * native side calls it with the two numbers. A further native function reports failure through
 * errno, and the remaining bodies are plain arithmetic and a count of finalizer runs.
 */
#include <cerrno>

#include "libtarvic/include/vm/PlatformInvoke.h"
#include "libtarvic/include/vm/Type.h"
#include "tarvic-program.h"

TV_BODY(Mini_Natives_Add)
{
    (void)method;
    return a + b;
}

TV_BODY(Mini_Natives_Subtract)
{
    (void)method;
    return a - b;
}

TV_BODY(Mini_Natives_AddThroughNative)
{
    TV_METHOD_INIT(Mini_Natives_AddThroughNative);
    (void)method;
    const TarvicMethodInfo* add = TV_METHOD(Mini.Natives::Add(System.Int32, System.Int32));
    TarvicObject* callback = tarvic::vm::Object::New(TV_CLASS(Mini.BinaryOp));
    // The delegate needs both the entry through which it calls Add and the method record itself.
    // The target is null because Add is static.
    tarvic::vm::Type::ConstructDelegate(callback, nullptr, tarvic::vm::MetadataCache::GetDelegateEntry(add, false), add);
    const TarvicMethodPointer native = tarvic::vm::PlatformInvoke::MarshalDelegate(callback);
    // For a = 2 and b = 3 the result is 5, reached by going out through Apply and back in through
    // the pointer.
    return Mini_Natives_Apply(reinterpret_cast<intptr_t>(native), a, b,
                              TV_METHOD(Mini.Natives::Apply(System.IntPtr, System.Int32, System.Int32)));
}

TV_BODY(Mini_Adder_AddBias)
{
    (void)method;
    return self->Bias + a + b;
}

TV_BODY(Mini_Finalizable_Finalize)
{
    TV_METHOD_INIT(Mini_Finalizable_Finalize);
    (void)method;
    (void)self;
    // The count is static because the object itself goes away after its finalizer has run.
    tarvic::codegen::StaticFieldsOf<Mini_Finalizable_StaticFields>(TV_CLASS(Mini.Finalizable))->Finalized += 1;
}

// The native side of Mini.Natives::Apply: calls the function it is handed.
extern "C" int32_t mini_native_apply(intptr_t callback, int32_t a, int32_t b)
{
    // The pointer must be a function of exactly this signature; the cast cannot check it.
    return reinterpret_cast<int32_t (*)(int32_t, int32_t)>(callback)(a, b);
}

extern "C" int32_t mini_native_fail(int32_t code)
{
    // The error code is set last before returning, so no other library call in this function can
    // overwrite it before the caller reads it.
    errno = code;
    return -1;
}
