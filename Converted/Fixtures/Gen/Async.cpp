// Asynchronous delegate calls: a Doubler of Gen.Async::Double begun on the
// pool and ended on the calling thread.

#include "tarvic-program.h"

namespace
{
// new Doubler(Async.Double), from the calling body's usages.
Gen_Doubler* NewDoubler(TarvicClass* doublerClass, const TarvicMethodInfo* target, const TarvicMethodInfo* constructor)
{
    // Allocation does not run the constructor, so the delegate is not usable until the call below
    // has bound it.
    auto* doubler = reinterpret_cast<Gen_Doubler*>(tarvic::vm::Object::New(doublerClass));
    // Double is static, hence the null target. The constructor receives the method record, not a
    // code address.
    Gen_Doubler_ctor(doubler, nullptr, reinterpret_cast<intptr_t>(target), constructor);
    return doubler;
}
} // namespace

TV_BODY(Gen_Async_Double)
{
    (void)method;
    return value * 2;
}

TV_BODY(Gen_Async_Twice)
{
    TV_METHOD_INIT(Gen_Async_Twice);
    (void)method;
    Gen_Doubler* doubler = NewDoubler(TV_CLASS(Gen.Doubler), TV_METHOD(Gen.Async::Double(System.Int32)),
                                      TV_METHOD(Gen.Doubler::.ctor(System.Object, System.IntPtr)));
    // No callback and no state object are passed, so the returned object is the one link to the
    // running call and must be kept for EndInvoke.
    System_Object* pending = Gen_Doubler_BeginInvoke(
        doubler, value, nullptr, nullptr, TV_METHOD(Gen.Doubler::BeginInvoke(System.Int32, System.AsyncCallback, System.Object)));
    // Ending waits for the call to finish and hands over its result: a value of 21 gives 42.
    return Gen_Doubler_EndInvoke(doubler, pending, TV_METHOD(Gen.Doubler::EndInvoke(System.IAsyncResult)));
}

TV_BODY(Gen_Async_EndTwice)
{
    TV_METHOD_INIT(Gen_Async_EndTwice);
    (void)method;
    Gen_Doubler* doubler = NewDoubler(TV_CLASS(Gen.Doubler), TV_METHOD(Gen.Async::Double(System.Int32)),
                                      TV_METHOD(Gen.Doubler::.ctor(System.Object, System.IntPtr)));
    // The argument is fixed at 1, so the first EndInvoke has 2 to hand over.
    System_Object* pending = Gen_Doubler_BeginInvoke(
        doubler, 1, nullptr, nullptr, TV_METHOD(Gen.Doubler::BeginInvoke(System.Int32, System.AsyncCallback, System.Object)));
    const TarvicMethodInfo* end = TV_METHOD(Gen.Doubler::EndInvoke(System.IAsyncResult));
    Gen_Doubler_EndInvoke(doubler, pending, end);
    // Ends the same call again with the same pending object. The first result has been dropped, so
    // what this method returns or raises is decided by the second EndInvoke alone.
    return Gen_Doubler_EndInvoke(doubler, pending, end);
}
