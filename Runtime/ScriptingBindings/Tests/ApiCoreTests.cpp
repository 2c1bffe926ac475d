// The engine API's core bodies (Converted/KorvaEngine) called as converted
// code calls them: engine-object equality and instantiation, stack-trace
// text, vectors, rotations, planes and rectangles, the mesh's channel
// routines over real meshes behind the mesh page and the touch record, each a
// table of the edge cases that matter.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Meshes/Mesh.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Math/Random.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Meshes.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using behaviour_testing::RaisedBy;

// Both string types name the same managed object: the cast only changes the static type from the
// scripting layer's handle to the struct that the converted methods take, so no text is copied
// here.
System_String* Text(const char* utf8)
{
    return reinterpret_cast<System_String*>(behaviour_testing::ManagedText(utf8));
}

// Shows a null string as "<null>", so an expectation of "" passes for a real empty string and
// fails for a null one. The stack-trace table relies on that difference.
std::string Utf8(System_String* text)
{
    return text == nullptr ? "<null>" : behaviour_testing::TextOf(reinterpret_cast<ScriptingStringPtr>(text));
}

// Goes from class to type to the managed System.Type object, because converted methods such as the
// delegate factory take the reflection object and not the runtime's class pointer.
System_Type* korva_api_testing_TypeOf(TarvicClass* klass)
{
    return reinterpret_cast<System_Type*>(tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(klass)));
}

// Asks the native object for its managed wrapper, so it must be called while that object is alive.
// The wrapper itself can still be used after the destroy, which is how the tests get dead handles.
KorvaEngine_Object* WrapperOf(Object& object)
{
    return reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(&object));
}

TarvicClass* EngineClassNamed(const char* name)
{
    return reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass(name));
}

// ---- Engine objects -----------------------------------------------------------------

TEST(ApiCoreObjects, DeadHandlesEqualNullKeepTheirHashAndReadIdentifierZero)
{
    GameObject* live = CreateGameObjectWithName("Live");
    KorvaEngine_Object* liveHandle = WrapperOf(*live);
    GameObject* first = CreateGameObjectWithName("Gone1");
    GameObject* second = CreateGameObjectWithName("Gone2");
    // Both wrappers are fetched before the destroys below, because afterwards the native pointers
    // dangle and could not be asked for them.
    KorvaEngine_Object* dead1 = WrapperOf(*first);
    KorvaEngine_Object* dead2 = WrapperOf(*second);
    // Kept to compare with the hash after the destroy: a handle's hash must not change when its
    // native object goes, or a hash container could no longer find it.
    const int32_t hashBefore = KorvaEngine_Object_GetHashCode(dead1, nullptr);
    EXPECT_EQ(first->GetInstanceID(), KorvaEngine_Object_GetInstanceIdentifier(dead1, nullptr));
    // From here on first and second must not be dereferenced; the checks below go through dead1
    // and dead2.
    DestroyObjectHighLevel(first);
    DestroyObjectHighLevel(second);

    // The calls run while the array is being initialised, so every result is taken with two
    // objects destroyed and one alive; the loop merely compares. Equality here is not transitive:
    // dead1 and dead2 each equal null but do not equal each other, while a dead handle still
    // equals itself.
    struct Case
    {
        const char* what;
        bool got;
        bool expected;
    } cases[] = {
        {"dead == null", KorvaEngine_Object_op_Equality(dead1, nullptr, nullptr), true},
        {"null == dead", KorvaEngine_Object_op_Equality(nullptr, dead1, nullptr), true},
        {"dead != null", KorvaEngine_Object_op_Inequality(dead1, nullptr, nullptr), false},
        {"bool(dead)", KorvaEngine_Object_op_Implicit(dead1, nullptr), false},
        {"dead.Equals(null)", KorvaEngine_Object_Equals(dead1, nullptr, nullptr), true},
        {"dead1 == dead2", KorvaEngine_Object_op_Equality(dead1, dead2, nullptr), false},
        {"dead.Equals(itself)", KorvaEngine_Object_Equals(dead1, reinterpret_cast<System_Object*>(dead1), nullptr), true},
        {"live == null", KorvaEngine_Object_op_Equality(liveHandle, nullptr, nullptr), false},
        {"bool(live)", KorvaEngine_Object_op_Implicit(liveHandle, nullptr), true},
        {"live.Equals(a string)", KorvaEngine_Object_Equals(liveHandle, reinterpret_cast<System_Object*>(Text("x")), nullptr), false},
        {"null == null", KorvaEngine_Object_op_Equality(nullptr, nullptr, nullptr), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.expected, c.got) << c.what;
    // The same getter returned the native object's instance ID before the destroy. It now gives
    // zero, and so does the native pointer, while the hash keeps its earlier value.
    EXPECT_EQ(0, KorvaEngine_Object_GetInstanceIdentifier(dead1, nullptr));
    EXPECT_EQ(hashBefore, KorvaEngine_Object_GetHashCode(dead1, nullptr));
    EXPECT_EQ(0, KorvaEngine_Object_GetNativeObjectPtr(dead1, nullptr));
    DestroyObjectHighLevel(live);
}

TEST(ApiCoreObjects, InstantiateChecksItsArgumentsPerOverload)
{
    GameObject* source = CreateGameObjectWithName("Source");
    KorvaEngine_Vector3 at{1.0f, 2.0f, 3.0f};
    KorvaEngine_Quaternion identity{0.0f, 0.0f, 0.0f, 1.0f};
    // A managed ScriptableObject with no native object made for it here. It is not null, so the
    // exception it causes below comes from its kind and not from a missing argument.
    auto* scriptable = reinterpret_cast<KorvaEngine_Object*>(tarvic::vm::Object::New(EngineClassNamed("ScriptableObject")));

    // The overload with just an original checks for null in managed code, hence ArgumentException.
    // The overload with a parent, further down, gives NullReferenceException for the same null
    // original.
    EXPECT_EQ("ArgumentException", RaisedBy([] { KorvaEngine_Object_Instantiate_Object(nullptr, nullptr); }).className);
    EXPECT_EQ("ArgumentException",
              RaisedBy([&] { KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion(scriptable, at, identity, nullptr); }).className);
    // With a null parent the managed check is skipped and the engine raises.
    EXPECT_EQ("NullReferenceException",
              RaisedBy([] { KorvaEngine_Object_Instantiate_Object_Transform_Boolean(nullptr, nullptr, true, nullptr); }).className);
    // The success case uses a live game object, and the copy takes the source's name with
    // "(Clone)" appended.
    KorvaEngine_Object* clone = KorvaEngine_Object_Instantiate_Object_Vector3_Quaternion(WrapperOf(*source), at, identity, nullptr);
    ASSERT_NE(nullptr, clone);
    EXPECT_EQ("Source(Clone)", Utf8(KorvaEngine_Object_get_name(clone, nullptr)));
    // The test holds the clone as a wrapper only, so the native pointer is read back out of it for
    // the destroy. Clone and source are separate objects and both have to go, or they would stay
    // alive for later tests.
    DestroyObjectHighLevel(reinterpret_cast<Object*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(clone))));
    DestroyObjectHighLevel(source);
}

TEST(ApiCoreObjects, FindObjectOfTypeWithANullTypeRaises)
{
    // The single-object lookup raises on a null type. The plural FindObjectsOfType logs a message
    // and returns null instead, so the two must not be given one shared check.
    EXPECT_EQ("NullReferenceException", RaisedBy([] { KorvaEngine_Object_FindObjectOfType_Type(nullptr, nullptr); }).className);
}

// Records the log and the journal; owned objects and pending delayed calls go
// when a test ends.
class ApiCoreScripts : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        // The returned text is dropped on purpose: taking the journal here empties it, so a test
        // that compares the journal sees just the lines it caused itself.
        behaviour_testing::TakeJournal();
    }

    void TearDown() override
    {
        // Pending calls are cleared before the objects are destroyed, so a delayed destroy that a
        // test left waiting cannot run later against an object that is already gone.
        GetDelayedCallManager().ClearAll();
        for (InstanceID instanceID : m_GameObjects)
        {
            // An ID whose object the test has already destroyed looks up as null and is skipped,
            // as happens after the delayed destroy. Deleting through stored pointers would destroy
            // such an object twice.
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object);
        }
        // Emptied again after the destroys, so lines written while the objects went away do not
        // reach the next test.
        behaviour_testing::TakeJournal();
        ModuleBindingsTest::TearDown();
    }

    // Creates a game object that TearDown will destroy. A test may destroy it earlier itself, but
    // the returned reference is then no longer valid.
    GameObject& NewGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // An awake Fixtures.ApiCore.Marker on the game object, as its wrapper.
    static System_Object* AddMarker(GameObject& gameObject)
    {
        // The order matters: the behaviour is reset and attached to its game object before its
        // script instance is created, and it is woken last, when both the game object and the
        // Marker instance exist. The instance is what the callers compare with lookup results.
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.ApiCore", "Marker"), nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return reinterpret_cast<System_Object*>(behaviour->GetInstance());
    }

    // Takes an absolute time, not a step. The three clocks get the same value and the frame count
    // goes up by one, as in a new frame, before the delayed calls due by then are run.
    static void StepDelayedCallsTo(double time)
    {
        behaviour_testing::SteppedClock& clock = behaviour_testing::Clock();
        clock.fixed = clock.frame = clock.active = time;
        ++clock.frameCount;
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }

    // Instance IDs instead of pointers, because an ID can be looked up safely after its object has
    // been destroyed.
    std::vector<InstanceID> m_GameObjects;
};

TEST_F(ApiCoreScripts, DestroyWithADelayWaitsThatLongOnTheClock)
{
    GameObject& target = NewGameObject("Later");
    // Saved up front, since target refers to freed memory once the delay has passed; the loop asks
    // for the object by ID alone.
    const InstanceID id = target.GetInstanceID();
    const double start = behaviour_testing::Clock().frame;
    KorvaEngine_Object_Destroy_Object_Single(WrapperOf(target), 2.5f, nullptr);
    // Times count from the clock's value at the Destroy call. With a delay of 2.5 the object must
    // survive 2.4 and be gone at 2.6; the exact moment is left out, so the test does not depend on
    // how equal times compare. The step at 0.0 shows that running the delayed calls without any
    // time passing destroys nothing.
    const struct
    {
        double after;
        bool alive;
    } steps[] = {{0.0, true}, {1.0, true}, {2.4, true}, {2.6, false}};
    for (const auto& step : steps)
    {
        StepDelayedCallsTo(start + step.after);
        EXPECT_EQ(step.alive, Object::IDToPointer(id) != nullptr) << step.after;
    }
}

TEST_F(ApiCoreScripts, FindObjectsOfTypeWithANullTypeLogsAndGivesNull)
{
    EXPECT_EQ(nullptr, KorvaEngine_Object_FindObjectsOfType_Type(nullptr, nullptr));
    // An assertion, not an expectation, because the next line indexes the log and would read past
    // its end if nothing had been recorded.
    ASSERT_EQ(1u, module_bindings_testing::s_Log.size());
    EXPECT_EQ("FindAllObjectsOfType: Invalid Type", module_bindings_testing::s_Log[0].message);
}

TEST_F(ApiCoreScripts, ListLookupsReplaceStaleEntriesWithExactlyTheFoundComponents)
{
    GameObject& crowded = NewGameObject("Crowded");
    GameObject& single = NewGameObject("Single");
    for (int i = 0; i < 3; ++i)
        AddMarker(crowded);
    // Kept so that the second lookup can be checked for this very marker, and not just for a count
    // of one.
    System_Object* only = AddMarker(single);

    auto* list = reinterpret_cast<System_Object*>(Fixtures_ApiCore_Typed_NewMarkerList(nullptr));
    // Reads a 32-bit field straight from the list object at a byte offset. The offsets are the
    // bindings' own constants, so the test looks at the same memory that the lookup writes.
    auto field = [&](size_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, reinterpret_cast<const char*>(list) + offset, sizeof value);
        return value;
    };
    // Fetches the backing array again on each call, because a lookup may put a larger array in its
    // place and a saved pointer would then miss the change.
    auto items = [&]
    {
        TarvicArray* array = nullptr;
        std::memcpy(&array, reinterpret_cast<const char*>(list) + korva::bindings::kListItemsOffset, sizeof array);
        return array;
    };
    auto slot = [&](uint32_t i)
    { return *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(items(), sizeof(void*), i)); };

    auto* typedList = reinterpret_cast<System_Collections_Generic_List_Fixtures_ApiCore_Marker*>(list);
    Fixtures_ApiCore_Typed_MarkersOf(reinterpret_cast<KorvaEngine_GameObject*>(WrapperOf(crowded)), typedList, nullptr);
    ASSERT_EQ(3, field(korva::bindings::kListSizeOffset));
    // Version and array are recorded after the first lookup has filled the list with three
    // markers, so the next lookup is measured against a list that already has room and stale
    // entries.
    const int32_t version = field(korva::bindings::kListVersionOffset);
    TarvicArray* grown = items();

    Fixtures_ApiCore_Typed_MarkersOf(reinterpret_cast<KorvaEngine_GameObject*>(WrapperOf(single)), typedList, nullptr);
    // Going from three markers to one sets the size to 1 and raises the version by exactly one.
    // The version is what a List enumerator checks to notice that the list changed under it.
    EXPECT_EQ(1, field(korva::bindings::kListSizeOffset));
    EXPECT_EQ(version + 1, field(korva::bindings::kListVersionOffset));
    EXPECT_EQ(grown, items()) << "a large enough array is kept";
    EXPECT_EQ(only, slot(0));
    // Runs to the array's length, which is its capacity, and not to the list's size. The slots
    // behind the new end must be null: they held the earlier markers, and leftover references
    // would keep those reachable by the garbage collector.
    for (uint32_t i = 1; i < tarvic::vm::Array::GetLength(items()); ++i)
        EXPECT_EQ(nullptr, slot(i)) << i;

    // A game object without markers empties the list.
    GameObject& bare = NewGameObject("Bare");
    // Finding nothing still has to rewrite the list: the size drops to 0 and slot 0, which held
    // the single marker, is cleared.
    Fixtures_ApiCore_Typed_MarkersOf(reinterpret_cast<KorvaEngine_GameObject*>(WrapperOf(bare)), typedList, nullptr);
    EXPECT_EQ(0, field(korva::bindings::kListSizeOffset));
    EXPECT_EQ(nullptr, slot(0));
}

TEST_F(ApiCoreScripts, CastObjectArrayCastsEachElementAndRaisesOnAForeignOne)
{
    GameObject& holder = NewGameObject("Holder");
    System_Object* marker = AddMarker(holder);
    // The input arrays have the engine's base Object as element class, so they can hold markers
    // and game objects alike, and a result with element class Marker must be a newly typed array.
    TarvicClass* objectClass = EngineClassNamed("Object");
    // Writes the pointers directly into the slots, with no check of the elements against the
    // array's class. A null entry is stored as null.
    auto arrayOf = [&](std::vector<void*> elements)
    {
        TarvicArray* array = tarvic::vm::Array::New(objectClass, int32_t(elements.size()));
        for (uint32_t i = 0; i < elements.size(); ++i)
            *reinterpret_cast<void**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), i)) = elements[i];
        return array;
    };

    EXPECT_EQ(nullptr, Fixtures_ApiCore_Typed_AsMarkers(nullptr, nullptr));
    // A null element is no cast failure: it keeps its position and comes back as null, so the
    // result has the input's length of 2.
    TarvicArray* cast = Fixtures_ApiCore_Typed_AsMarkers(arrayOf({marker, nullptr}), nullptr);
    ASSERT_EQ(2u, tarvic::vm::Array::GetLength(cast));
    // Checks the array's own element class. Comparing the elements alone would also pass if the
    // input array were handed back unchanged.
    ScriptingClassPtr castClass = scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(cast));
    EXPECT_EQ(behaviour_testing::FixtureClass("Fixtures.ApiCore", "Marker"),
              scripting_type_get_class_or_element_class(scripting_class_get_type(castClass)));
    EXPECT_EQ(marker, *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(cast, sizeof(void*), 0)));
    EXPECT_EQ(nullptr, *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(cast, sizeof(void*), 1)));

    // The foreign element is a game object's wrapper, valid in the input array but not a Marker.
    // It stands behind a valid marker, so a check of the first element alone would not catch it.
    const behaviour_testing::RaisedException foreign = RaisedBy(
        [&] {
            Fixtures_ApiCore_Typed_AsMarkers(arrayOf({marker, WrapperOf(holder)}), nullptr);
        });
    EXPECT_EQ("InvalidCastException", foreign.className);
}

TEST_F(ApiCoreScripts, DelegateFactoryBindsBothFormsAndRefusesAnUnfitMethod)
{
    TarvicClass* noter = reinterpret_cast<TarvicClass*>(behaviour_testing::FixtureClass("Fixtures.ApiCore", "Noter"));
    TarvicClass* note = reinterpret_cast<TarvicClass*>(behaviour_testing::FixtureClass("Fixtures.ApiCore", "Note"));
    // Finds a Noter method by name and parameter count and wraps it in its reflection object, the
    // form in which the delegate factory takes methods.
    auto methodObject = [&](const char* name, int32_t parameters)
    {
        const TarvicMethodInfo* found = tarvic::vm::Class::GetMethodFromName(noter, name, parameters);
        EXPECT_NE(nullptr, found) << name;
        return reinterpret_cast<System_Reflection_MethodInfo*>(tarvic::vm::Reflection::GetMethodObject(found, noter));
    };
    System_Type* noteType = korva_api_testing_TypeOf(note);
    System_Reflection_MethodInfo* write = methodObject("Write", 1);
    System_Reflection_MethodInfo* writeStatic = methodObject("WriteStatic", 1);
    System_Object* target = reinterpret_cast<System_Object*>(tarvic::vm::Object::New(noter));

    // The two overloads take their arguments in different orders: method, type, target for the
    // bound form, and type, method for the unbound one. The bound delegate calls Write on target,
    // while the unbound one needs no target because WriteStatic is static.
    System_Delegate* bound = KorvaEngine_DelegateFactory_CreateDelegate_MethodInfo_Type_Object(write, noteType, target, nullptr);
    System_Delegate* unbound = KorvaEngine_DelegateFactory_CreateDelegate_Type_MethodInfo(noteType, writeStatic, nullptr);
    ASSERT_NE(nullptr, bound);
    ASSERT_NE(nullptr, unbound);
    Fixtures_ApiCore_Note_Invoke(reinterpret_cast<Fixtures_ApiCore_Note*>(bound), Text("a"), nullptr);
    Fixtures_ApiCore_Note_Invoke(reinterpret_cast<Fixtures_ApiCore_Note*>(unbound), Text("b"), nullptr);
    // Each method writes its own name and its argument, so this one string proves that both
    // delegates reached the right method, with the right text, in the order of the calls.
    EXPECT_EQ("Write a\nWriteStatic b\n", behaviour_testing::TakeJournal());
    // Compares pointers: the factory must give back the very reflection object that the delegate
    // was created from, not an equal one.
    EXPECT_EQ(write, KorvaEngine_DelegateFactory_GetMethodInfo(bound, nullptr));
    EXPECT_EQ(writeStatic, KorvaEngine_DelegateFactory_GetMethodInfo(unbound, nullptr));

    // Unfit takes two parameters while a Note is invoked with one string, so binding has to fail
    // with an exception at creation and not at the first call.
    EXPECT_EQ("ArgumentException",
              RaisedBy([&] { KorvaEngine_DelegateFactory_CreateDelegate_Type_MethodInfo(noteType, methodObject("Unfit", 2), nullptr); })
                  .className);
    EXPECT_EQ("NullReferenceException", RaisedBy([] { KorvaEngine_DelegateFactory_GetMethodInfo(nullptr, nullptr); }).className);
}

// ---- Stack traces -------------------------------------------------------------------

TEST(ApiCoreTraces, PostprocessCleansFramesAndReducesSystemRuns)
{
    // Must come before the table: one row has this text in its file path, and postprocessing
    // removes the project folder from paths.
    KorvaEngine_StackTraceUtility_SetProjectFolder(Text("TARVICTOBEIMPLEMENTED"), nullptr);
    // A leading "at " and blank lines go, and each kept frame ends in a newline. In the path row
    // the folder is cut out and backslashes become slashes, giving C:/Assets/A.cs:12. Of three
    // System frames in a row the last survives, without its file part. A managed-to-native wrapper
    // frame is dropped, and so is everything from the end-of-stack-trace marker on. The [0x0001c]
    // offset and the [internal] line disappear, but one space stays before the newline.
    const struct
    {
        const char* input; // null: a null string
        const char* expected;
    } cases[] = {
        {nullptr, ""},
        {"  \n \n\n", ""},
        {"at Test.A:Run()", "Test.A:Run()\n"},
        {"at Test.A:Run() in: C:TARVICTOBEIMPLEMENTED\\Assets\\A.cs:12", "Test.A:Run() (in C:/Assets/A.cs:12)\n"},
        {"System.Collections.Generic.List`1:A()\nSystem.Reflection.X:B()\nSystem.Threading.Y:C() (in f:1)\nTest.A:Run()",
         "System.Threading.Y:C()\nTest.A:Run()\n"},
        {"(wrapper managed-to-native) Test.A:Run()\nTest.B:Go()", "Test.B:Go()\n"},
        {"Test.A:Run()\n--- End of stack trace from previous location where exception was thrown ---\nTest.B:Go()", "Test.A:Run()\n"},
        {"Test.A:Run() [0x0001c] \n[internal]", "Test.A:Run() \n"},
        // The log's channel and sink frames go; the facade's stays.
        {"KorvaEngine.DebugLogHandler:LogFormat(LogType, Object, String, Object[])\nKorvaEngine.LogChannel:Log(LogType, Object)\n"
         "KorvaEngine.DebugLog:Log(Object)\nTest.A:Run()",
         "KorvaEngine.DebugLog:Log(Object)\nTest.A:Run()\n"},
    };
    for (const auto& c : cases)
    {
        // The null row passes a real null string. Its expected "" means that the routine answers
        // null with an empty string, since a null result would print as "<null>".
        System_String* input = c.input == nullptr ? nullptr : Text(c.input);
        EXPECT_EQ(c.expected, Utf8(KorvaEngine_StackTraceUtility_PostprocessStacktrace(input, true, nullptr)))
            << (c.input ? c.input : "null");
    }
}

TEST(ApiCoreTraces, ExceptionChainGivesTheInnermostMessageAndRethrowLines)
{
    // Looks the exception class up by name in the core library's System namespace. The constructor
    // is called explicitly after the allocation to store the message and the inner exception.
    auto make = [](const char* className, const char* message, System_Exception* inner)
    {
        TarvicClass* klass = tarvic::vm::Class::FromName(tarvic::vm::Image::GetCorlib(), "System", className);
        auto* e = reinterpret_cast<System_Exception*>(tarvic::vm::Object::New(klass));
        System_Exception_ctor_String_Exception(e, Text(message), inner, nullptr);
        return e;
    };
    // Built from the inside out, because each constructor takes its inner exception. The outermost
    // message is a single space, to check that a blank message is left out: its line reads "Outer
    // exception: Exception", with no colon and text after it.
    System_Exception* innermost = make("InvalidOperationException", "deep", nullptr);
    System_Exception* middle = make("Exception", "middle", innermost);
    System_Exception* outer = make("Exception", " ", middle);
    System_String* message = nullptr;
    System_String* trace = nullptr;
    // Message and trace come back through the two pointers. The message is that of the innermost
    // exception, with its class name in front, although the outermost one is passed in.
    KorvaEngine_StackTraceUtility_ExtractStringFromExceptionInternal(reinterpret_cast<System_Object*>(outer), &message, &trace, nullptr);
    EXPECT_EQ("InvalidOperationException: deep", Utf8(message));
    // Never raised, so every stack text is empty: the innermost's, then each
    // rethrow line before its exception's own, outwards.
    EXPECT_EQ(0u, Utf8(trace).find("\nOuter exception: Exception: middle\n\nOuter exception: Exception\n\n")) << Utf8(trace);
    EXPECT_EQ(
        "ArgumentException",
        RaisedBy([&] { KorvaEngine_StackTraceUtility_ExtractStringFromExceptionInternal(nullptr, &message, &trace, nullptr); }).className);
    // An object that is not an exception, here a string, is refused in the same way as null, so
    // callers see one exception type for both kinds of bad argument.
    EXPECT_EQ("ArgumentException", RaisedBy(
                                       [&]
                                       {
                                           KorvaEngine_StackTraceUtility_ExtractStringFromExceptionInternal(
                                               reinterpret_cast<System_Object*>(Text("x")), &message, &trace, nullptr);
                                       })
                                       .className);
}

TEST(ApiCoreTraces, KorvaExceptionCarriesItsHResult)
{
    auto* e = reinterpret_cast<KorvaEngine_KorvaException*>(tarvic::vm::Object::New(EngineClassNamed("KorvaException")));
    KorvaEngine_KorvaException_ctor_String(e, Text("x"), nullptr);
    // Read through the System.Exception getter, which shows that the constructor stored the value
    // in the base class's field. The literal is the signed 32-bit form that the getter returns.
    EXPECT_EQ(-2147467261, System_Exception_get_HResult(reinterpret_cast<System_Exception*>(e), nullptr));
}

// ---- Vectors, rotations, planes -------------------------------------------------------

TEST(ApiCoreValues, VectorEqualityHashesAndIndexers)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Vector equality has a tolerance: a distance of 1e-6 still counts as equal and 1e-5 does not,
    // so the limit lies between the two.
    KorvaEngine_Vector2 zero{0.0f, 0.0f};
    EXPECT_TRUE(KorvaEngine_Vector2_op_Equality(zero, KorvaEngine_Vector2{1e-6f, 0.0f}, nullptr));
    EXPECT_FALSE(KorvaEngine_Vector2_op_Equality(zero, KorvaEngine_Vector2{1e-5f, 0.0f}, nullptr));
    EXPECT_TRUE(KorvaEngine_Vector2_op_Inequality(zero, KorvaEngine_Vector2{1e-5f, 0.0f}, nullptr));

    // The rows fit x ^ (y << 2) ^ (z >> 2) over the floats' bits. 1.0f is 0x3F800000, which moved
    // left by two gives 0xFE000000. -1.0f is 0xBF800000, and moved right by two with its sign kept
    // it gives 0xEFE00000; an unsigned shift would give 0x2FE00000 and fail.
    const struct
    {
        KorvaEngine_Vector3 v;
        uint32_t hash;
    } hashes[] = {{{1, 0, 0}, 0x3F800000u}, {{0, 1, 0}, 0xFE000000u}, {{0, 0, -1}, 0xEFE00000u}};
    for (const auto& c : hashes)
    {
        KorvaEngine_Vector3 v = c.v;
        EXPECT_EQ(int32_t(c.hash), KorvaEngine_Vector3_GetHashCode(&v, nullptr));
    }

    // With a NaN both operators answer false, so the inequality cannot be written as the negation
    // of the equality. Equals follows another rule: a NaN component equals itself there, and the
    // boxed copy matches.
    KorvaEngine_Vector3 withNaN{nan, 0.0f, 0.0f};
    EXPECT_FALSE(KorvaEngine_Vector3_op_Equality(withNaN, withNaN, nullptr));
    EXPECT_FALSE(KorvaEngine_Vector3_op_Inequality(withNaN, withNaN, nullptr));
    TarvicObject* boxed = tarvic::vm::Object::Box(EngineClassNamed("Vector3"), &withNaN);
    EXPECT_TRUE(KorvaEngine_Vector3_Equals(&withNaN, reinterpret_cast<System_Object*>(boxed), nullptr));
    // Boxed as a Vector2 with the same x and y, it must still differ: Equals compares the type
    // before any component.
    KorvaEngine_Vector2 flat{nan, 0.0f};
    TarvicObject* boxed2 = tarvic::vm::Object::Box(EngineClassNamed("Vector2"), &flat);
    EXPECT_FALSE(KorvaEngine_Vector3_Equals(&withNaN, reinterpret_cast<System_Object*>(boxed2), nullptr));

    KorvaEngine_Vector3 v{1, 2, 3};
    // Index 3 is the first one past a Vector3 but the last valid one of a Vector4, so the two
    // indexers need their own limits.
    EXPECT_EQ("IndexOutOfRangeException", RaisedBy([&] { KorvaEngine_Vector3_get_Item(&v, 3, nullptr); }).className);
    KorvaEngine_Vector4 w{1, 2, 3, 4};
    EXPECT_EQ(4.0f, KorvaEngine_Vector4_get_Item(&w, 3, nullptr));

    // A vector too short to have a reliable direction becomes zero: length 1e-6 does, while 2e-5
    // is scaled to length 1. A NaN length also gives the zero vector instead of spreading NaN into
    // the result.
    const struct
    {
        KorvaEngine_Vector3 in;
        KorvaEngine_Vector3 out;
    } normals[] = {{{1e-6f, 0, 0}, {0, 0, 0}}, {{2e-5f, 0, 0}, {1, 0, 0}}, {{nan, 0, 0}, {0, 0, 0}}};
    for (const auto& c : normals)
    {
        const KorvaEngine_Vector3 got = KorvaEngine_Vector3_Normalize(c.in, nullptr);
        // Compares bytes, so the result must match exactly, with no rounding error and no negative
        // zero.
        EXPECT_EQ(0, std::memcmp(&got, &c.out, sizeof got)) << c.in.x;
    }
    KorvaEngine_Vector3 a{0, 0, 0};
    KorvaEngine_Vector3 b{2, 4, 6};
    // The factor 2.0 is clamped to 1, so the result is b itself; without the clamp it would be (4,
    // 8, 12).
    const KorvaEngine_Vector3 past = KorvaEngine_Vector3_Lerp(a, b, 2.0f, nullptr);
    EXPECT_EQ(0, std::memcmp(&past, &b, sizeof b));
}

TEST(ApiCoreValues, EulerWrapQuaternionSignsPlaneRaysAndRandomRanges)
{
    // Angles are brought near the range from 0 to 360 with a small margin below zero. -0.01 is
    // outside the margin and gains 360, while -0.001 stays as it is. At the other end 359.99 stays
    // and 359.995 loses 360, ending just below zero. That expected value is written as a
    // subtraction so that it carries the same float rounding as the result.
    const struct
    {
        float in;
        float out;
    } wraps[] = {{-0.01f, 359.99f}, {360.0f, 0.0f}, {359.995f, 359.995f - 360.0f}, {-0.001f, -0.001f}, {0.0f, 0.0f}, {359.99f, 359.99f}};
    for (const auto& c : wraps)
    {
        const KorvaEngine_Vector3 got = KorvaEngine_Quaternion_NormalizeEulerDegrees(KorvaEngine_Vector3{c.in, c.in, c.in}, nullptr);
        EXPECT_EQ(c.out, got.x) << c.in;
        EXPECT_EQ(c.out, got.z) << c.in;
    }
    KorvaEngine_Quaternion q{0.0f, 0.0f, 0.70710677f, 0.70710677f};
    // A quaternion and its negative describe the same rotation, yet their dot product is -1 and
    // the operator calls them different. It compares the quaternions and not the rotations they
    // stand for.
    KorvaEngine_Quaternion minus{-q.x, -q.y, -q.z, -q.w};
    EXPECT_NEAR(-1.0f, KorvaEngine_Quaternion_Dot(q, minus, nullptr), 1e-6f);
    EXPECT_TRUE(KorvaEngine_Quaternion_op_Inequality(q, minus, nullptr));
    EXPECT_FALSE(KorvaEngine_Quaternion_op_Inequality(q, q, nullptr));

    KorvaEngine_Plane ground{};
    // The plane passes through the origin and faces up; the normal is given with length 2. From a
    // height of 5 the plane is 5 units away along a ray pointing down and -5 along one pointing
    // up.
    KorvaEngine_Plane_ctor(&ground, KorvaEngine_Vector3{0, 2, 0}, KorvaEngine_Vector3{0, 0, 0}, nullptr);
    const struct
    {
        KorvaEngine_Vector3 origin;
        KorvaEngine_Vector3 direction;
        bool hit;
        float enter;
    } rays[] = {
        {{0, 5, 0}, {1, 0, 0}, false, 0.0f},  // parallel
        {{0, 5, 0}, {0, 1, 0}, false, -5.0f}, // plane behind
        {{0, 5, 0}, {0, -1, 0}, true, 5.0f},
    };
    for (const auto& c : rays)
    {
        KorvaEngine_Ray ray{};
        KorvaEngine_Ray_ctor(&ray, c.origin, c.direction, nullptr);
        // Starts at a value that no row expects, so the 0 of the parallel ray proves that the
        // distance is also written on a miss. A plane behind the origin likewise reports false
        // together with its negative distance.
        float enter = 42.0f;
        EXPECT_EQ(c.hit, KorvaEngine_Plane_Raycast(&ground, ray, &enter, nullptr)) << c.direction.y;
        EXPECT_EQ(c.enter, enter) << c.direction.y;
    }
    // A zero direction must stay zero when the ray is constructed. Any point along the ray is then
    // its origin, so y remains 2 and does not become NaN.
    KorvaEngine_Ray still{};
    KorvaEngine_Ray_ctor(&still, KorvaEngine_Vector3{1, 2, 3}, KorvaEngine_Vector3{0, 0, 0}, nullptr);
    EXPECT_EQ(2.0f, KorvaEngine_Ray_GetPoint(&still, 10.0f, nullptr).y);

    EXPECT_EQ(5, KorvaEngine_Random_Range_Int32_Int32(5, 5, nullptr));
    // With the bounds reversed the first is still included and the second excluded: (5, 2) can
    // give 5, 4 or 3 but not 2. The generator has no seed set here, so only the range is checked.
    for (int i = 0; i < 20; ++i)
    {
        const int32_t value = KorvaEngine_Random_Range_Int32_Int32(5, 2, nullptr);
        EXPECT_TRUE(value >= 3 && value <= 5) << value;
    }

    // Seeded: (5, 2) is 5 - (word mod 3), (2, 5) is 2 + (word mod 3) and equal
    // bounds draw no word.
    GetGlobalRandom().SetSeed(42);
    // The order of the rows is part of the test, since they share one generator. The words leave
    // 1, 0, 2, 1 and 2 modulo 3: 5 - 1 = 4 in the first row and 2 + 1 = 3 in the fifth. If the (5,
    // 5) row took a word, the rows after it would shift.
    const struct
    {
        int32_t min;
        int32_t max;
        int32_t expected;
    } seeded[] = {{5, 2, 4}, {5, 5, 5}, {5, 2, 5}, {5, 2, 3}, {2, 5, 3}, {5, 2, 3}};
    for (const auto& c : seeded)
        EXPECT_EQ(c.expected, KorvaEngine_Random_Range_Int32_Int32(c.min, c.max, nullptr)) << c.min << " " << c.max;
    // Equal float bounds must return the bound exactly for any drawn fraction. -0.1f has no exact
    // binary form, so a blend of the two bounds could round to a neighbouring value; several seeds
    // and draws try different fractions.
    for (uint32_t seed : {1u, 42u, 0xDEADBEEFu})
    {
        GetGlobalRandom().SetSeed(seed);
        for (int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(5.0f, KorvaEngine_Random_Range_Single_Single(5.0f, 5.0f, nullptr)) << seed;
            EXPECT_EQ(-0.1f, KorvaEngine_Random_Range_Single_Single(-0.1f, -0.1f, nullptr)) << seed;
        }
    }
}

// ---- Rectangles ---------------------------------------------------------------------

TEST(ApiCoreValues, RectContainsOverlapsAndNaN)
{
    KorvaEngine_Rect r{0, 0, 3, 5};
    // The right edge, x = 3, lies outside and the corner at (0, 0) inside: minimum edges belong to
    // the rectangle and maximum edges do not.
    EXPECT_FALSE(KorvaEngine_Rect_Contains_Vector2(&r, KorvaEngine_Vector2{3, 0}, nullptr));
    EXPECT_TRUE(KorvaEngine_Rect_Contains_Vector2(&r, KorvaEngine_Vector2{0, 0}, nullptr));
    // A width of -10 from x = 5 spans -5 to 5, but without sorting the edges no x can be both at
    // least 5 and below -5, so even the middle is not contained. The same holds for overlaps until
    // the last argument allows inverted rectangles.
    KorvaEngine_Rect inverted{5, 0, -10, 2};
    EXPECT_FALSE(KorvaEngine_Rect_Contains_Vector2(&inverted, KorvaEngine_Vector2{0, 1}, nullptr));
    KorvaEngine_Rect small{-3, 0, 2, 2};
    EXPECT_FALSE(KorvaEngine_Rect_Overlaps_Rect_Boolean(&inverted, small, false, nullptr));
    EXPECT_TRUE(KorvaEngine_Rect_Overlaps_Rect_Boolean(&inverted, small, true, nullptr));
    // Moving the left edge keeps the right one in place at 3, so the width becomes 3 - 10 = -7.
    // Sorting the edges afterwards makes it 7.
    KorvaEngine_Rect_set_xMin(&r, 10.0f, nullptr);
    EXPECT_EQ(-7.0f, r.m_Width);
    EXPECT_EQ(7.0f, KorvaEngine_Rect_SortedMinMax(r, nullptr).m_Width);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    KorvaEngine_Rect a{nan, 0, 1, 1};
    // NaN behaves as it does for vectors: the operator finds the rectangle unequal to itself,
    // while Equals on a boxed copy finds it equal.
    EXPECT_FALSE(KorvaEngine_Rect_op_Equality(a, a, nullptr));
    TarvicObject* boxed = tarvic::vm::Object::Box(EngineClassNamed("Rect"), &a);
    EXPECT_TRUE(KorvaEngine_Rect_Equals(&a, reinterpret_cast<System_Object*>(boxed), nullptr));
}

// ---- Mesh channels ------------------------------------------------------------------

class ApiCoreMeshes : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        // The page is installed before the mesh and its wrapper are made, so the mesh routines
        // that the tests call find it in place.
        SetMeshServices(&m_Page);
        m_Real = &NewMeshOfThreeVertices();
        m_Mesh = module_bindings_testing::WrapperAs<KorvaEngine_Mesh>(*m_Real);
    }

    void TearDown() override
    {
        // The page is a member of the fixture and dies with it, so the global pointer to it has to
        // be reset here.
        SetMeshServices(nullptr);
        ModuleBindingsTest::TearDown();
    }

    // A real mesh's channels other than its positions need as many elements
    // as it has vertices: three, as many as the UV lists hold.
    ::Mesh& NewMeshOfThreeVertices()
    {
        ::Mesh& mesh = NewStandIn<::Mesh>();
        // Setting the positions gives the mesh its vertex count of 3 and makes positions, channel
        // 0, its one filled channel. Later mask checks expect the value 1 for that reason.
        const Vector3f positions[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        mesh.SetVertices(positions, std::size(positions));
        return mesh;
    }

    // The channel's values as floats of the dimension it holds.
    static std::vector<float> ChannelFloats(const ::Mesh& mesh, int32_t channel)
    {
        // The dimension comes from the channel itself, so the buffer fits whatever was stored: two
        // floats for each of three vertices make six values for a UV channel.
        const int32_t dimension = mesh.GetVertexData().GetChannel(channel).dimension;
        std::vector<float> values(static_cast<size_t>(dimension) * mesh.GetVertexData().GetVertexCount());
        EXPECT_TRUE(mesh.GetChannel(channel, false, dimension, values.data()));
        return values;
    }

    // Three UVs (0, 0.5), (1, 1.5), (2, 2.5) in a managed list.
    static System_Collections_Generic_List_KorvaEngine_Vector2* ThreeUVs() { return Fixtures_ApiCore_Typed_NewUVList(3, nullptr); }

    MeshPage m_Page;
    ::Mesh* m_Real = nullptr;
    KorvaEngine_Mesh* m_Mesh = nullptr;
};

TEST_F(ApiCoreMeshes, UVSetsByIndexReachChannelsThreeToSixAndOtherIndicesOnlyLog)
{
    // UV set n lives in channel n + 3. The index has to be checked before the addition: 4 and -1
    // would otherwise land on channels 7 and 2, which exist but are not UV sets.
    const struct
    {
        int32_t uvIndex;
        int32_t channel; // -1: an error and nothing set
    } cases[] = {{0, 3}, {3, 6}, {4, -1}, {-1, -1}, {std::numeric_limits<int32_t>::min(), -1}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.uvIndex);
        ::Mesh& real = NewMeshOfThreeVertices();
        // Every row gets a new mesh and an empty log, so neither the channel mask nor the message
        // count can carry over from the row before.
        module_bindings_testing::s_Log.clear();
        KorvaEngine_Mesh_SetUVsFromList_Vector2(module_bindings_testing::WrapperAs<KorvaEngine_Mesh>(real), c.uvIndex, 2, ThreeUVs(),
                                                nullptr);
        if (c.channel < 0)
        {
            EXPECT_EQ(1u, real.GetVertexData().GetChannelMask()) << "positions only";
            ASSERT_EQ(1u, module_bindings_testing::s_Log.size());
            EXPECT_EQ("The uv index is invalid. Must be in the range 0 to 3.", module_bindings_testing::s_Log[0].message);
            // Logged as a script's error entry is.
            KorvaEngine_DebugLogHandler_Internal_Log(0, Text("reference"), nullptr, nullptr);
            // The mode is compared with that of an entry written just now through the script log
            // handler, so the test does not need to know the flag values. The new entry is last in
            // the log and the one under test is first.
            EXPECT_EQ(module_bindings_testing::s_Log.back().mode, module_bindings_testing::s_Log[0].mode);
            continue;
        }
        EXPECT_TRUE(module_bindings_testing::s_Log.empty());
        // Bit 0 is positions and the other bit is the UV channel: for UV set 3 the mask is 1 | 64
        // = 65. Any further bit would mean that another channel was touched.
        EXPECT_EQ(1u | (1u << c.channel), real.GetVertexData().GetChannelMask());
        const ChannelInfo& set = real.GetVertexData().GetChannel(c.channel);
        EXPECT_EQ(kChannelFormatFloat, set.format);
        EXPECT_EQ(2, set.dimension);
        EXPECT_EQ(3u, real.GetVertexData().GetVertexCount());
        EXPECT_EQ((std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f}), ChannelFloats(real, c.channel));
    }
}

TEST_F(ApiCoreMeshes, ChannelsReadBackTypedEmptyWhenMissingAndLogOnlyWhenUnreadable)
{
    // A missing channel: an empty Vector3 array and nothing logged.
    TarvicArray* missing = KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector3_InternalShaderChannel(m_Mesh, 1, nullptr);
    ASSERT_NE(nullptr, missing);
    EXPECT_EQ(0u, tarvic::vm::Array::GetLength(missing));
    ScriptingClassPtr arrayClass = scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(missing));
    // An empty array still has an element class. It must be Vector3, because converted code will
    // treat the result as a Vector3 array without looking at its length.
    EXPECT_EQ(behaviour_testing::EngineClass("Vector3"), scripting_type_get_class_or_element_class(scripting_class_get_type(arrayClass)));
    EXPECT_TRUE(module_bindings_testing::s_Log.empty());

    // Set from a list with the default dimension of a UV set, then read back.
    KorvaEngine_Mesh_SetChannelFromList_Vector2_InternalShaderChannel_List_Vector2(m_Mesh, 4, ThreeUVs(), nullptr);
    ASSERT_EQ(2, m_Real->GetVertexData().GetChannel(4).dimension);
    EXPECT_EQ((std::vector<float>{0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 2.5f}), ChannelFloats(*m_Real, 4));
    TarvicArray* uvs = KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector2_InternalShaderChannel(m_Mesh, 4, nullptr);
    ASSERT_EQ(3u, tarvic::vm::Array::GetLength(uvs));
    // Element 2 is the last UV pair, (2, 2.5). Its address uses the Vector2 size as stride, so a
    // wrong element size in the array would show up here.
    const auto* third =
        reinterpret_cast<const KorvaEngine_Vector2*>(tarvic::vm::Array::GetElementAddress(uvs, sizeof(KorvaEngine_Vector2), 2));
    EXPECT_EQ(2.5f, third->y);

    // A null list sets the channel empty.
    EXPECT_EQ(0, KorvaEngine_Mesh_ListCount_Vector2(nullptr, nullptr));
    // Channel 0 holds the positions, so emptying it takes the vertex count to zero as well.
    // Nothing is logged, as a null list is valid input.
    KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_List_Vector3(m_Mesh, 0, nullptr, nullptr);
    EXPECT_EQ(0u, m_Real->GetVertexData().GetVertexCount());
    EXPECT_TRUE(module_bindings_testing::s_Log.empty());

    // Unreadable: each routine logs the channel and sets or reads nothing.
    ::Mesh& unreadableMesh = NewMeshOfThreeVertices();
    // Switched off after the positions are stored, so the mesh has data that the routines must
    // refuse to touch. The write and the read each add one message, in the order of the calls, and
    // the read still returns an empty array instead of null.
    unreadableMesh.SetIsReadable(false);
    auto* unreadableWrapper = module_bindings_testing::WrapperAs<KorvaEngine_Mesh>(unreadableMesh);
    KorvaEngine_Mesh_SetUVsFromList_Vector2(unreadableWrapper, 0, 2, ThreeUVs(), nullptr);
    TarvicArray* unreadable = KorvaEngine_Mesh_GetAllocArrayFromChannel_Vector3_InternalShaderChannel(unreadableWrapper, 1, nullptr);
    EXPECT_EQ(0u, tarvic::vm::Array::GetLength(unreadable));
    EXPECT_EQ(1u, unreadableMesh.GetVertexData().GetChannelMask()) << "positions only";
    ASSERT_EQ(2u, module_bindings_testing::s_Log.size());
    EXPECT_EQ("Not allowed to access uv on mesh ''", module_bindings_testing::s_Log[0].message);
    EXPECT_EQ("Not allowed to access normals on mesh ''", module_bindings_testing::s_Log[1].message);
}

TEST_F(ApiCoreMeshes, DefaultDimensionsPerChannelAndUnknownChannelsRaise)
{
    // Indexed by channel number: channels 3 to 6 are the UV sets with two components, positions
    // and normals have three, and channels 2 and 7 have four.
    const int32_t expected[] = {3, 3, 4, 2, 2, 2, 2, 4};
    for (int32_t channel = 0; channel < 8; ++channel)
        EXPECT_EQ(expected[channel], KorvaEngine_Mesh_DefaultDimensionForChannel(channel, nullptr)) << channel;
    // The nearest numbers on both sides of the valid range 0 to 7. The setter raises even though
    // its list is null, so a bad channel is reported whether or not there is anything to store.
    for (int32_t channel : {-1, 8})
    {
        EXPECT_EQ("ArgumentException", RaisedBy([&] { KorvaEngine_Mesh_DefaultDimensionForChannel(channel, nullptr); }).className);
        EXPECT_EQ(
            "ArgumentException",
            RaisedBy([&]
                     { KorvaEngine_Mesh_SetChannelFromList_Vector3_InternalShaderChannel_List_Vector3(m_Mesh, channel, nullptr, nullptr); })
                .className);
    }
    // The setter has to raise before it changes anything: after both failed calls the mesh still
    // has its positions and its three vertices.
    EXPECT_EQ(1u, m_Real->GetVertexData().GetChannelMask()) << "positions only";
    EXPECT_EQ(3u, m_Real->GetVertexData().GetVertexCount());
}

// ---- Touch ----------------------------------------------------------------------------

TEST(ApiCoreInput, TouchGettersReadTheRecordAtItsOffsets)
{
    // The record is filled by byte offset and not by field name, so a field that moves makes the
    // getters return wrong values here. The size is fixed at compile time for the same reason.
    unsigned char bytes[sizeof(KorvaEngine_Touch)] = {};
    static_assert(sizeof bytes == 68);
    const int32_t finger = 7;
    const float position[2] = {12.5f, -3.0f};
    const int32_t phase = 3;
    const int32_t type = 1;
    // The finger takes bytes 0 to 3, the position 4 to 11, the phase 36 to 39 and the type 40 to
    // 43. The values all differ, so a getter that reads another getter's field is noticed.
    std::memcpy(bytes + 0, &finger, 4);
    std::memcpy(bytes + 4, position, 8);
    std::memcpy(bytes + 36, &phase, 4);
    std::memcpy(bytes + 40, &type, 4);
    std::memset(bytes + 12, 0xFF, 24); // fields no getter reads
    KorvaEngine_Touch touch;
    std::memcpy(&touch, bytes, sizeof touch);
    EXPECT_EQ(7, KorvaEngine_Touch_get_fingerId(&touch, nullptr));
    const KorvaEngine_Vector2 at = KorvaEngine_Touch_get_position(&touch, nullptr);
    EXPECT_EQ(12.5f, at.x);
    EXPECT_EQ(-3.0f, at.y);
    EXPECT_EQ(3, KorvaEngine_Touch_get_phase(&touch, nullptr));
    EXPECT_EQ(1, KorvaEngine_Touch_get_type(&touch, nullptr));
}

// A mesh a converted script builds through KorvaEngine.Mesh on the real mesh
// page reads every array back as it was set, with its bounds recalculated.
class ApiCoreMeshScript : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        SetMeshServices(&m_Page);
    }
    void TearDown() override
    {
        // As in the other mesh fixture, the page is unregistered before the member it points to is
        // destroyed.
        SetMeshServices(nullptr);
        ModuleBindingsTest::TearDown();
    }
    MeshPage m_Page;
};

TEST_F(ApiCoreMeshScript, AMeshBuiltByAScriptReadsEveryArrayBackEqual)
{
    KorvaEngine_Mesh* mesh = Fixtures_ApiCore_MeshScript_Build(nullptr);
    ASSERT_NE(mesh, nullptr);
    // The comparison runs in the script itself, through the same getters that a game script would
    // use, and returns the number of arrays that differ.
    EXPECT_EQ(0, Fixtures_ApiCore_MeshScript_CountArraysReadBackDifferent(mesh, nullptr));
    // Goes from the managed mesh to its native object, then narrows it with AsMesh, so that the
    // bounds below are read from the engine's mesh and not through the bindings.
    auto* native = reinterpret_cast<::Object*>(KorvaEngine_Object_GetNativeObjectPtr(reinterpret_cast<KorvaEngine_Object*>(mesh), nullptr));
    ASSERT_NE(native, nullptr);
    ::Mesh* real = AsMesh(*native);
    ASSERT_NE(real, nullptr);
    // Center and extent together give a box from (0, 0, 0) to (1, 2, 0), as the extent is half the
    // size. The mesh is flat, so z is zero in both.
    EXPECT_EQ(real->GetLocalAABB().m_Center, Vector3f(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(real->GetLocalAABB().m_Extent, Vector3f(0.5f, 1.0f, 0.0f));
    EXPECT_EQ(real->GetSubMeshCount(), 1);
    // An empty log shows that neither the build nor the reads were refused or reported an error
    // along the way.
    EXPECT_TRUE(module_bindings_testing::s_Log.empty());
}

} // namespace
