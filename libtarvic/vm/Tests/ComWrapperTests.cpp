// COM-callable wrappers of managed objects and runtime-callable wrappers of
// native objects, with the collector's wrapper cache, over the Mini program on
// the collector. The platform's component services are stubs that refuse; a
// fake stands in where a wrapper must come into being.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "gc/GCHandle.h"
#include "gc/GarbageCollector.h"
#include "libtarvic/gc/Tests/GCTestSupport.h"
#include "libtarvic/include/utils/Memory.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/ComWrappers.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/PlatformInvoke.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"

namespace
{
using namespace tarvic::vm;
using namespace tarvic::vm::testing;
using tarvic::gc::GarbageCollector;
using tarvic::gc::GCHandle;
using tarvic::gc::testing::InDeepFrame;

// The top bit is set, which marks failure in a COM result, so the literal does not fit a signed
// 32-bit integer and needs the cast.
constexpr int32_t kPlatformNotSupported = static_cast<int32_t>(0x80131539u);

// Gives the name with its namespace, and "none" when nothing was raised, so that a missing
// exception reads as a mismatch.
std::string ClassOf(const TarvicObject* object)
{
    return object == nullptr ? "none" : std::string(Class::GetNamespace(object->klass)) + "." + Class::GetName(object->klass);
}

// A native object: counts its references and answers IUnknown, and IInspectable
// with a class name when asked to.
class FakeNative final : public TarvicIInspectable
{
public:
    int32_t QueryInterface(const TarvicGuid& iid, void** object) override
    {
        // Counted before any check, so a test can see that a query arrived here even when it is
        // refused.
        ++queries;
        if (object == nullptr)
            return kComPointer;
        // The custom interface is answered in any state. IUnknown is refused once refuseIdentity
        // is set, and IInspectable is answered only when the flag is on.
        const bool answers = (refuseIdentity == 0 && SameInterfaceId(iid, kIUnknownId)) ||
                             (inspectable && SameInterfaceId(iid, kIInspectableId)) || SameInterfaceId(iid, kCustomId);
        if (!answers)
        {
            *object = nullptr;
            // The field refuseIdentity is both the switch and the result: the code stored in it is
            // what a query for IUnknown returns.
            return refuseIdentity != 0 && SameInterfaceId(iid, kIUnknownId) ? refuseIdentity : kComNoInterface;
        }
        *object = this;
        // COM gives the caller a reference of its own with each pointer handed out, which the
        // caller must release.
        AddRef();
        return kComOk;
    }
    uint32_t AddRef() override { return uint32_t(++references); }
    // Reaching 0 frees nothing, since these objects are static or live on a test's stack. The
    // tests can therefore read the count after the last release.
    uint32_t Release() override { return uint32_t(--references); }
    int32_t GetIids(uint32_t*, TarvicGuid**) override { return kComNotImplemented; }
    int32_t GetRuntimeClassName(void** className) override
    {
        *className = const_cast<char*>("Windows.Foo");
        return kComOk;
    }
    int32_t GetTrustLevel(int32_t*) override { return kComNotImplemented; }

    static constexpr TarvicGuid kCustomId = {0x12345678, 0x1234, 0x5678, {1, 2, 3, 4, 5, 6, 7, 8}};
    // The first reference stands for the test itself, so a count of 2 means that one wrapper holds
    // the object.
    int32_t references = 1;
    int32_t queries = 0;
    bool inspectable = false;
    int32_t refuseIdentity = 0;
};

// The platform's free-threaded marshaler and string handles, as a system with
// component services has them.
struct FakePlatform
{
    // The one marshaler serves all tests and its counts carry over, so the tests compare with a
    // reading taken beforehand and not with fixed numbers.
    static inline FakeNative s_Marshaler;
    static inline std::u16string s_LastString;

    static int32_t CreateMarshaler(TarvicIUnknown*, TarvicIUnknown** marshal)
    {
        s_Marshaler.AddRef();
        *marshal = &s_Marshaler;
        return kComOk;
    }
    static int32_t CreateString(const char16_t* text, uint32_t length, void** string)
    {
        // The text is copied, but the handle is the address of this one string, so the next call
        // overwrites what an earlier handle shows.
        s_LastString.assign(text, length);
        *string = &s_LastString;
        return kComOk;
    }
    static constexpr ComPlatformServices kServices = {&CreateMarshaler, &CreateString};
};

class WithComServices : public ::testing::Test
{
protected:
    void SetUp() override { SetComPlatformServices(&FakePlatform::kServices); }
    // The services are global. Plain TEST cases count on the platform's refusal, so the fake must
    // not outlast its own test.
    void TearDown() override { SetComPlatformServices(nullptr); }
};

// Wipes what finished frames left on the stack, collects and runs the queued
// finalizers on this thread.
void CollectAndFinalize()
{
    // The collection comes first because it is what queues the finalizers that the next call runs.
    tarvic::gc::testing::CollectUnreachable();
    GarbageCollector::InvokeFinalizers();
}

// Made in a deep frame of its own (InDeepFrame) so that nothing on the test's
// stack keeps it.
TARVIC_TEST_NOIPA uint32_t WrappedFinalizable(bool suppress)
{
    TarvicObject* object = Object::New(MiniClass("Finalizable"));
    auto* unknown = static_cast<TarvicIUnknown*>(GarbageCollector::GetOrCreateCCW(object, kIUnknownId));
    // While native code holds a reference the wrapper keeps the object.
    EXPECT_EQ(0u, unknown->Release());
    if (suppress)
        GarbageCollector::SuppressFinalizer(object);
    // A weak handle lets the test see whether the object is still there without keeping it alive.
    // The caller frees the handle.
    return GCHandle::NewWithType(object, tarvic::gc::GCHandleType::Weak);
}

// Hands back only a handle, so that no pointer to the new wrapper reaches the frame of the test.
TARVIC_TEST_NOIPA uint32_t WrapperOf(FakeNative* native)
{
    return GCHandle::NewWithType(RCW::GetOrCreateFromIUnknown(native, g_CoreClasses.comObjectClass), tarvic::gc::GCHandleType::Weak);
}

// What the runtime installs at start-up: the object's Finalize.
void RunFinalize(TarvicObject* object)
{
    TarvicObject* exception = nullptr;
    Runtime::Invoke(Class::GetMethodFromName(object->klass, "Finalize", 0), object, nullptr, &exception);
    EXPECT_EQ(nullptr, exception);
}

int32_t FinalizedCount()
{
    TarvicClass* klass = MiniClass("Finalizable");
    // The class is initialised first so that its static data exists. The count is read as the
    // first int in it.
    Class::Init(klass);
    return *static_cast<int32_t*>(Class::GetStaticFieldData(klass));
}

TEST(ComWrappers, OnThisPlatformNoWrapperCanBeMade)
{
    TarvicObject* object = Object::New(MiniClass("Adder"));
    // The second attempt must fail as the first did, which shows that a refused wrapper is not
    // left behind to be handed out later.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        TarvicObject* raised = Raised([&] { GarbageCollector::GetOrCreateCCW(object, kIUnknownId); });
        EXPECT_EQ("System.PlatformNotSupportedException", ClassOf(raised)) << "attempt " << attempt;
        EXPECT_EQ("Operation is not supported on this platform.", ExceptionMessage(raised));
    }
    // Null gives null without an exception, even where no wrapper can be made.
    EXPECT_EQ(nullptr, GarbageCollector::GetOrCreateCCW(nullptr, kIUnknownId));
}

TEST_F(WithComServices, QueryInterfaceAnswersTheWrappersFourInterfaces)
{
    TarvicObject* object = Object::New(MiniClass("Adder"));
    auto* unknown = static_cast<TarvicIUnknown*>(GarbageCollector::GetOrCreateCCW(object, kIUnknownId));
    ASSERT_NE(nullptr, unknown);
    EXPECT_EQ(unknown, GarbageCollector::GetOrCreateCCW(object, kIManagedObjectId)) << "IManagedObject is the first pointer too";
    auto* holder = static_cast<TarvicIManagedObjectHolder*>(GarbageCollector::GetOrCreateCCW(object, kIManagedObjectHolderId));
    auto* inspectable = static_cast<TarvicIInspectable*>(GarbageCollector::GetOrCreateCCW(object, kIInspectableId));
    // The interfaces are separate bases of one wrapper, so their pointers differ although they
    // lead to the same object.
    EXPECT_NE(static_cast<void*>(holder), static_cast<void*>(unknown));
    EXPECT_NE(static_cast<void*>(inspectable), static_cast<void*>(unknown));
    EXPECT_EQ(object, holder->GetManagedObject());
    // Every secondary table runs the same operations on the one wrapper.
    void* again = nullptr;
    // The holder interface is asked for through another interface, and must give the same pointer
    // as when it was asked for directly.
    EXPECT_EQ(kComOk, inspectable->QueryInterface(kIManagedObjectHolderId, &again));
    EXPECT_EQ(static_cast<void*>(holder), again);
    const uint32_t count = unknown->AddRef();
    // Each interface raises the one shared count: count, then count + 1, then count + 2.
    EXPECT_EQ(count + 1, holder->AddRef());
    EXPECT_EQ(count + 2, inspectable->AddRef());

    const int32_t before = FakePlatform::s_Marshaler.queries;
    void* marshal = nullptr;
    // The wrapper passes a query for IMarshal on to its marshaler. The fake does not answer that
    // interface, so its refusal comes back, and its query counter shows that it was asked.
    EXPECT_EQ(kComNoInterface, unknown->QueryInterface(kIMarshalId, &marshal)) << "the marshaler's own answer";
    EXPECT_EQ(before + 1, FakePlatform::s_Marshaler.queries);

    // Starts as a non-null value so that the null written on refusal can be seen.
    void* other = reinterpret_cast<void*>(1);
    EXPECT_EQ(kComNoInterface, unknown->QueryInterface(FakeNative::kCustomId, &other));
    EXPECT_EQ(nullptr, other);
    // The count was count + 2, and this release makes it count + 1. The next AddRef gives count +
    // 2 again only if the query with the null pointer in between added nothing.
    EXPECT_EQ(count + 1, unknown->Release());
    EXPECT_EQ(kComPointer, unknown->QueryInterface(kIUnknownId, nullptr));
    EXPECT_EQ(count + 2, unknown->AddRef()) << "a refused query leaves the count";
    // Released in full, so the object is no longer held by the wrapper.
    for (uint32_t left = count + 2; left > 0; --left)
        unknown->Release();
    // The same refusal that a query reports as a result code becomes a managed exception when the
    // pointer is asked for through the collector.
    TarvicObject* raised = Raised([&] { GarbageCollector::GetOrCreateCCW(object, FakeNative::kCustomId); });
    EXPECT_EQ("System.InvalidCastException", ClassOf(raised));
}

TEST_F(WithComServices, TheFirstReferenceHoldsTheObjectAndTheLastLetsItGo)
{
    TarvicObject* object = Object::New(MiniClass("Adder"));
    // The wrapper is built directly, and not through the collector's cache, so that it can be
    // watched at a count of 0. No collection cleans it up; the test destroys it at the end.
    auto* wrapper = new (tarvic::utils::Memory::Malloc(sizeof(ManagedObject))) ManagedObject(object);
    ASSERT_EQ(kComOk, wrapper->CreateMarshaler());
    TarvicIManagedObjectHolder* holder = wrapper->Holder();
    EXPECT_EQ(0u, wrapper->StrongHandle());

    // The three results start with values the call would not give, so each check shows that the
    // call really wrote them.
    char16_t* text = reinterpret_cast<char16_t*>(1);
    int32_t domain = -1;
    intptr_t identity = -1;
    EXPECT_EQ(kComPointer, wrapper->GetObjectIdentity(&text, &domain, nullptr));
    EXPECT_EQ(kComOk, wrapper->GetObjectIdentity(&text, &domain, &identity));
    EXPECT_EQ(nullptr, text);
    EXPECT_EQ(0, domain);
    EXPECT_EQ(0, identity) << "no handle while the count is 0";

    EXPECT_EQ(1u, holder->AddRef());
    const uint32_t handle = wrapper->StrongHandle();
    // The first reference creates the strong handle that keeps the object alive. Further
    // references only raise the count, and the release to 0 frees the handle.
    ASSERT_NE(0u, handle);
    EXPECT_EQ(object, GCHandle::GetTarget(handle));
    EXPECT_EQ(2u, holder->AddRef());
    EXPECT_EQ(handle, wrapper->StrongHandle()) << "one handle";
    EXPECT_EQ(kComOk, wrapper->GetObjectIdentity(&text, &domain, &identity));
    EXPECT_EQ(reinterpret_cast<intptr_t>(object), identity);
    EXPECT_EQ(1u, holder->Release());
    EXPECT_EQ(0u, holder->Release());
    EXPECT_EQ(0u, wrapper->StrongHandle());
    EXPECT_EQ(nullptr, GCHandle::GetTarget(handle));

    EXPECT_EQ(kComPointer, wrapper->GetSerializedBuffer(nullptr));
    EXPECT_EQ(kComNotImplemented, wrapper->GetSerializedBuffer(&text));
    EXPECT_EQ(nullptr, text);
    uint32_t iidCount = 7;
    TarvicGuid* iids = nullptr;
    EXPECT_EQ(kComOk, wrapper->GetIids(&iidCount, &iids));
    EXPECT_EQ(0u, iidCount);
    // The caller owns the array it was given, even with a count of 0, and frees it with the
    // matching call.
    PlatformInvoke::MarshalFree(iids);
    int32_t trust = -1;
    EXPECT_EQ(kComOk, wrapper->GetTrustLevel(&trust));
    EXPECT_EQ(0, trust);
    void* name = nullptr;
    EXPECT_EQ(kComOk, wrapper->GetRuntimeClassName(&name));
    EXPECT_EQ(u"Mini.Adder", FakePlatform::s_LastString);
    // The wrapper looks up the services at each call, so the same wrapper that just gave its name
    // now refuses.
    SetComPlatformServices(nullptr);
    EXPECT_EQ(kPlatformNotSupported, wrapper->GetRuntimeClassName(&name));

    // Read right before Destroy, since the marshaler is shared and its count depends on earlier
    // tests.
    const int32_t marshalerReferences = FakePlatform::s_Marshaler.references;
    holder->Destroy();
    EXPECT_EQ(marshalerReferences - 1, FakePlatform::s_Marshaler.references) << "Destroy releases the marshaler";
}

// The wrapper goes with its object; the object's own finalizer runs after it
// unless it was suppressed.
TEST_F(WithComServices, AWrapperIsDestroyedWhenItsObjectDies)
{
    // What earlier tests left goes first.
    CollectAndFinalize();
    // Only the finalizer hook is set. The hooks are global, so the test clears them again at its
    // end.
    GarbageCollector::SetRuntimeHooks({nullptr, nullptr, &RunFinalize});
    const int32_t finalized = FinalizedCount();
    const int32_t marshalerReferences = FakePlatform::s_Marshaler.references;
    const uint32_t suppressed = InDeepFrame(&WrappedFinalizable, true);
    const uint32_t plain = InDeepFrame(&WrappedFinalizable, false);
    // Each wrapper takes one reference to the marshaler when it is made. The count thus tells
    // later whether both wrappers are gone, without touching their memory.
    EXPECT_EQ(marshalerReferences + 2, FakePlatform::s_Marshaler.references);
    CollectAndFinalize();
    EXPECT_EQ(nullptr, GCHandle::GetTarget(suppressed));
    EXPECT_EQ(nullptr, GCHandle::GetTarget(plain));
    EXPECT_EQ(marshalerReferences, FakePlatform::s_Marshaler.references) << "both wrappers destroyed";
    EXPECT_EQ(finalized + 1, FinalizedCount()) << "only the object whose finalizer was not suppressed";
    GCHandle::Free(suppressed);
    GCHandle::Free(plain);
    GarbageCollector::SetRuntimeHooks({});
}

// The cache knows a native object by its address, and a wrapper made here
// outlives the test: so must its native object, or a later test's object at
// the same address would be given this wrapper.
TEST(ComWrappers, ANativeObjectHasOneManagedWrapper)
{
    static FakeNative native;
    TarvicObject* first = RCW::GetOrCreateFromIUnknown(&native, g_CoreClasses.comObjectClass);
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(2, native.references) << "the wrapper keeps the identity reference";
    EXPECT_EQ(first, RCW::GetOrCreateFromIUnknown(&native, g_CoreClasses.comObjectClass));
    // Each call first asks the native object for its identity, which adds a reference. The second
    // call finds the wrapper already there and has to give that reference back.
    EXPECT_EQ(2, native.references) << "the second identity reference is released";
    RCW::Cleanup(first);
    EXPECT_EQ(first, RCW::GetOrCreateFromIUnknown(&native, g_CoreClasses.comObjectClass)) << "a live wrapper keeps its entry";

    // Once the wrapper died, the entry is dropped and a new wrapper made.
    static FakeNative other;
    const uint32_t weak = InDeepFrame(&WrapperOf, &other);
    CollectAndFinalize();
    ASSERT_EQ(nullptr, GCHandle::GetTarget(weak));
    // The address is the same as before, so a stale entry in the cache would lead to the dead
    // wrapper.
    EXPECT_NE(nullptr, RCW::GetOrCreateFromIUnknown(&other, g_CoreClasses.comObjectClass));
    GCHandle::Free(weak);
}

TEST(ComWrappers, NativeObjectsThatCannotBeWrappedAreRefused)
{
    // This object may live on the stack, unlike the static ones above: the call is refused, so no
    // cache entry is left with its address.
    FakeNative runtimeObject;
    runtimeObject.inspectable = true;
    TarvicObject* raised = Raised([&] { RCW::GetOrCreateFromIUnknown(&runtimeObject, g_CoreClasses.comObjectClass); });
    EXPECT_EQ("System.PlatformNotSupportedException", ClassOf(raised));
    EXPECT_EQ(1, runtimeObject.references) << "no reference kept";

    FakeNative noIdentity;
    noIdentity.refuseIdentity = static_cast<int32_t>(0x80004005u);
    // Without IUnknown there is no identity to look up, and the code that the native object
    // returned is raised as a COMException.
    raised = Raised([&] { RCW::GetOrCreateFromIUnknown(&noIdentity, g_CoreClasses.comObjectClass); });
    EXPECT_EQ("System.Runtime.InteropServices.COMException", ClassOf(raised));
    EXPECT_EQ(nullptr, RCW::GetOrCreateFromIUnknown(nullptr, g_CoreClasses.comObjectClass));
}

TEST_F(WithComServices, ThisRuntimesOwnWrapperYieldsItsObject)
{
    TarvicObject* object = Object::New(MiniClass("Adder"));
    auto* unknown = static_cast<TarvicIUnknown*>(GarbageCollector::GetOrCreateCCW(object, kIUnknownId));
    const uint32_t count = unknown->AddRef();
    // The pointer belongs to a wrapper of a managed object. It is recognised, and the object
    // itself comes back instead of a second wrapper around the first.
    EXPECT_EQ(object, RCW::GetOrCreateFromIUnknown(unknown, g_CoreClasses.comObjectClass));
    // AddRef returns the count after adding one, so the 1 is taken off before comparing.
    EXPECT_EQ(count, unknown->AddRef() - 1) << "the holder reference is released";
}

// A wrapped native object hands out its interfaces through its identity.
TEST(ComWrappers, AWrappedNativeObjectAnswersThroughItsIdentity)
{
    static FakeNative native; // outlives its wrapper, as above
    // The wrapper takes the class passed in, here an imported class of the Mini program and not
    // the general COM object class.
    TarvicObject* wrapper = RCW::GetOrCreateFromIUnknown(&native, MiniClass("ImportedThing"));
    ASSERT_EQ("Mini.ImportedThing", ClassOf(wrapper));
    // No component services are set in this test, so a new wrapper could not be made. The pointer
    // comes from the native object's own QueryInterface.
    EXPECT_EQ(static_cast<void*>(&native), GarbageCollector::GetOrCreateCCW(wrapper, FakeNative::kCustomId));
    TarvicObject* raised = Raised([&] { GarbageCollector::GetOrCreateCCW(wrapper, kIMarshalId); });
    EXPECT_EQ("System.InvalidCastException", ClassOf(raised));
}
} // namespace
