// The internal-call bodies of objects, game objects, components, behaviours,
// transforms and script behaviours, called the way converted code calls them:
// through the generated stubs, which resolve each body by its full signature
// name on first use, or from the managed methods of the fixtures.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "InternalCallBodies.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Tags/TagManager.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/InternalCalls.h"
#include "tarvic-program.h"

// What the bodies hand the log and the script destruction, seen on the way
// through --wrap (the bodies' module refers to both from outside).
namespace
{
// One call to the script destruction as it arrived. It keeps the identifier instead of a pointer,
// so an entry can still be compared after its object is gone.
struct BindingsDestroyRequest
{
    InstanceID instanceID;
    float delay;
};

// Recorded only while a test runs, never during the program's exit.
std::vector<BindingsDestroyRequest> s_BindingsDestroyRequests;
} // namespace

// With --wrap the linker sends outside references to the mangled symbol to the __wrap_ name, and
// the __real_ name reaches the actual definition. The symbol ends in "if", the encoding of an int
// and a float parameter, so both declarations must keep exactly these parameter types. The extern
// "C" stops the compiler from mangling the names a second time.
extern "C" void __real__Z23DestroyObjectFromScriptif(InstanceID instanceID, float delay);
extern "C" void __wrap__Z23DestroyObjectFromScriptif(InstanceID instanceID, float delay)
{
    // Only the note is conditional. The real function runs in either case, so a destruction asked
    // for outside a test still takes effect.
    if (module_bindings_testing::s_Recording)
        s_BindingsDestroyRequests.push_back({instanceID, delay});
    __real__Z23DestroyObjectFromScriptif(instanceID, delay);
}

namespace
{
using behaviour_testing::RaisedBy;
using behaviour_testing::RaisedException;

using module_bindings_testing::ExpectRaises;
using module_bindings_testing::RaiseCase;

// The generated code and the scripting layer have separate types for the same managed string. The
// cast changes the view of the pointer and converts no text.
System_String* ManagedString(const char* text)
{
    return reinterpret_cast<System_String*>(behaviour_testing::ManagedText(text));
}

std::string Utf8(System_String* text)
{
    return behaviour_testing::TextOf(reinterpret_cast<ScriptingStringPtr>(text));
}

// Views the object's managed wrapper through a generated layout. Nothing checks the choice: Layout
// has to be the wrapper's own managed class or a base of it, as when a game object is passed on as
// KorvaEngine_Object.
template <class Layout> Layout* WrapperOf(Object& object)
{
    return reinterpret_cast<Layout*>(ScriptingWrapperFor(&object));
}

// Every test owns the objects it makes; they go, with every pending delayed
// call, when it ends.
class BindingsTest : public ::testing::Test
{
protected:
    // Recording is switched on only after both lists are emptied, so index 0 in a test is the
    // first entry that test caused. The journal text is taken and dropped for the same reason.
    void SetUp() override
    {
        module_bindings_testing::s_Log.clear();
        s_BindingsDestroyRequests.clear();
        module_bindings_testing::s_Recording = true;
        behaviour_testing::TakeJournal();
    }

    // Pending delayed calls are cleared before the objects go, so none is left that refers to an
    // object destroyed below. Recording stops last.
    void TearDown() override
    {
        GetDelayedCallManager().ClearAll();
        for (InstanceID instanceID : m_Owned)
        {
            // A test may already have destroyed an object it owns, as the test of the destroy
            // overloads does. The lookup then gives null and the entry is skipped.
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object);
        }
        behaviour_testing::TakeJournal();
        module_bindings_testing::s_Recording = false;
    }

    // Makes a game object that the fixture destroys at the end of the test. With a parent, the
    // link is made between the two transforms, because the hierarchy lives there and not on the
    // game objects.
    GameObject& NewGameObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        Own(*gameObject);
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        return *gameObject;
    }

    // A script component of a Fixtures.Bindings class, awake.
    MonoBehaviour& AddScript(GameObject& gameObject, const char* className)
    {
        // The order matters: the native behaviour is reset and attached to its game object first,
        // then gets its managed instance, and is awakened last, so that the awakening finds both
        // in place. The behaviour itself is not entered in m_Owned; it goes with its game object,
        // which therefore has to be an owned one.
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, behaviour_testing::FixtureClass("Fixtures.Bindings", className), nullptr);
        // An ASSERT would not compile here, since it returns without a value and this method
        // returns a reference. After a failure the method therefore carries on.
        EXPECT_NE(nullptr, behaviour->GetInstance()) << className;
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return *behaviour;
    }

    // Stores the identifier only, so the entry never dangles. Objects that do not come from
    // NewGameObject, such as those made by a managed constructor, have to be passed here by the
    // test.
    void Own(Object& object) { m_Owned.push_back(object.GetInstanceID()); }

    // A wrapper whose game object has been destroyed.
    KorvaEngine_GameObject* DestroyedGameObjectWrapper()
    {
        // The wrapper has to be fetched while the game object is alive. Destroying the object
        // clears the native pointer in the wrapper but leaves the managed object itself usable,
        // and the check below confirms that state for the tests that build on it. There is nothing
        // to pass to Own, as the object is already gone.
        GameObject* gameObject = CreateGameObjectWithName("Gone");
        auto* wrapper = WrapperOf<KorvaEngine_GameObject>(*gameObject);
        DestroyObjectHighLevel(gameObject);
        EXPECT_EQ(nullptr, GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(wrapper)));
        return wrapper;
    }

    // Moves the clock to an absolute time, not by a step, counts one more frame and runs the
    // delayed calls of the dynamic frame rate that are due by then. The three times are set alike,
    // so it does not matter which of them a call was scheduled against.
    static void StepDelayedCallsTo(double time)
    {
        behaviour_testing::SteppedClock& clock = behaviour_testing::Clock();
        clock.fixed = clock.frame = clock.active = time;
        ++clock.frameCount;
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }

    std::vector<InstanceID> m_Owned;
};

// ---- Registration ---------------------------------------------------------------

TEST_F(BindingsTest, FullSignatureNamesResolveToTheBodiesRegisteredWithoutParameters)
{
    struct Case
    {
        const char* signature;
        TarvicMethodPointer body;
    };
    // The names cover a list of value parameters, a by-reference parameter with its "&" and an
    // empty list. Comparing addresses shows that the lookup ends at the body itself.
    const Case cases[] = {
        {"KorvaEngine.Object::Destroy(KorvaEngine.Object,System.Single)",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::Object::Destroy)},
        {"KorvaEngine.Transform::INTERNAL_get_position(KorvaEngine.Vector3&)",
         reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::Transform::INTERNAL_get_position)},
        {"KorvaEngine.GameObject::get_tag()", reinterpret_cast<TarvicMethodPointer>(&korva::icalls::KorvaEngine::GameObject::get_tag)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.signature);
        EXPECT_EQ(c.body, tarvic::vm::InternalCalls::Resolve(c.signature));
    }
}

// Three managed entry points end in the one wrapped function, so their requests can be compared in
// call order. A live wrapper arrives as its identifier, while a destroyed wrapper and null both
// arrive as 0 and raise nothing, unlike the calls in the conventions tests.
TEST_F(BindingsTest, DestroyOverloadsReachTheOneBodyWithTheWrappersIdentifier)
{
    GameObject& target = NewGameObject("Target");
    auto* wrapper = WrapperOf<KorvaEngine_Object>(target);
    auto* gone = reinterpret_cast<KorvaEngine_Object*>(DestroyedGameObjectWrapper());

    // The managed one-argument overload forwards with no delay.
    KorvaEngine_Object_Destroy_Object(wrapper, nullptr);
    KorvaEngine_Object_Destroy_Object_Single(gone, 1.5f, nullptr);
    KorvaEngine_Object_DestroyObject_Object_Single(nullptr, 2.0f, nullptr);
    // The count also relies on DestroyedGameObjectWrapper adding no request: it destroys through
    // DestroyObjectHighLevel, not through the wrapped function. It is an ASSERT because the lines
    // below index the list.
    ASSERT_EQ(3u, s_BindingsDestroyRequests.size());
    EXPECT_EQ(target.GetInstanceID(), s_BindingsDestroyRequests[0].instanceID);
    EXPECT_EQ(0.0f, s_BindingsDestroyRequests[0].delay);
    EXPECT_EQ(0, s_BindingsDestroyRequests[1].instanceID);
    EXPECT_EQ(1.5f, s_BindingsDestroyRequests[1].delay);
    EXPECT_EQ(0, s_BindingsDestroyRequests[2].instanceID);

    // The identifier is copied first because the target reference is dead after the step. Even
    // with a delay of 0 the object lives until the delayed calls run, which is why its identifier
    // could still be read above.
    const InstanceID targetID = target.GetInstanceID();
    StepDelayedCallsTo(1.0);
    EXPECT_EQ(nullptr, Object::IDToPointer(targetID));
}

// ---- Conventions ------------------------------------------------------------------

TEST_F(BindingsTest, CallsThroughDestroyedOrNullWrappersRaiseAnEmptyNullReferenceException)
{
    auto* gone = DestroyedGameObjectWrapper();
    auto* goneObject = reinterpret_cast<KorvaEngine_Object*>(gone);
    GameObject& holder = NewGameObject("Holder");
    MonoBehaviour& climber = AddScript(holder, "Climber");
    auto* behaviour = WrapperOf<KorvaEngine_MonoBehaviour>(climber);
    auto* transform = WrapperOf<KorvaEngine_Transform>(holder.GetTransform());
    // The behaviour goes only after its wrapper and that of the transform have been taken. Its
    // game object stays alive, so in the IsChildOf case the transform is valid and the exception
    // can come only from the destroyed argument.
    DestroyObjectHighLevel(&climber);

    struct Case
    {
        const char* name;
        std::function<void()> call;
    };
    // The calls are stored and not made here, because each has to run inside RaisedBy for its
    // exception to be caught. They capture the wrappers by reference, so they must not outlive
    // this test.
    const Case cases[] = {
        {"Object.name", [&] { KorvaEngine_Object_get_name(goneObject, nullptr); }},
        {"Object.hideFlags", [&] { KorvaEngine_Object_set_hideFlags(goneObject, 1, nullptr); }},
        {"Object.Instantiate", [&] { KorvaEngine_Object_Internal_CloneSingle(goneObject, nullptr); }},
        {"GameObject.tag", [&] { KorvaEngine_GameObject_get_tag(gone, nullptr); }},
        {"GameObject.SetActive", [&] { KorvaEngine_GameObject_SetActive(gone, true, nullptr); }},
        {"GameObject.transform of null", [&] { KorvaEngine_GameObject_get_transform(nullptr, nullptr); }},
        {"Behaviour.enabled", [&] { KorvaEngine_Behaviour_get_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(behaviour), nullptr); }},
        {"MonoBehaviour.Invoke", [&] { KorvaEngine_MonoBehaviour_Invoke(behaviour, ManagedString("Ping"), 1.0f, nullptr); }},
        {"Component.gameObject",
         [&] { KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(behaviour), nullptr); }},
        {"Transform.IsChildOf a destroyed parent",
         [&] { KorvaEngine_Transform_IsChildOf(transform, reinterpret_cast<KorvaEngine_Transform*>(gone), nullptr); }},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        const RaisedException raised = RaisedBy(c.call);
        // The empty message is part of the convention. It tells this exception apart from the
        // "GetRef" of record-backed wrappers and the "(null)" of a missing coroutine routine.
        EXPECT_EQ("NullReferenceException", raised.className);
        EXPECT_EQ("", raised.message);
    }
}

TEST_F(BindingsTest, RecordBackedWrappersWithoutRecordRaiseGetRef)
{
    // The object is allocated without running a constructor, so its record field is still null.
    // That makes it a wrapper that exists but has no record.
    ScriptingObjectPtr record = scripting_object_new(behaviour_testing::FixtureClass("Fixtures.Bindings", "Record"));
    ASSERT_NE(nullptr, record);
    // A null wrapper and a wrapper with a null record field must end in the same exception.
    for (ScriptingObjectPtr wrapper : {ScriptingObjectPtr(nullptr), record})
    {
        const RaisedException raised = RaisedBy([&] { korva::bindings::ResolveRecord<int32_t>(wrapper); });
        EXPECT_EQ("NullReferenceException", raised.className);
        EXPECT_EQ("GetRef", raised.message);
    }
    int32_t value = 7;
    int32_t* address = &value;
    // The field holds the address of the native record, not a copy of it. Once it is filled, the
    // result has to be a reference to this very variable, so the addresses are compared and not
    // the values.
    std::memcpy(reinterpret_cast<char*>(record) + korva::bindings::kRecordFieldOffset, &address, sizeof(address));
    EXPECT_EQ(&value, &korva::bindings::ResolveRecord<int32_t>(record));
}

TEST_F(BindingsTest, FillingAListReusesALongEnoughArrayAndAlwaysStepsTheVersion)
{
    ScriptingClassPtr int32Class = scripting_class_from_name(scripting_get_corlib(), "System", "Int32");
    // Reads a 32-bit field straight out of the managed list at a byte offset. The offsets are the
    // constants the bindings use, so a wrong constant shows up here as a wrong size or version.
    auto listField = [](ScriptingObjectPtr list, size_t offset)
    {
        int32_t value = 0;
        std::memcpy(&value, reinterpret_cast<const char*>(list) + offset, sizeof(value));
        return value;
    };
    // Gives the array behind the list. Comparing this pointer before and after a fill tells
    // whether the array was reused or replaced.
    auto items = [](ScriptingObjectPtr list)
    {
        ScriptingArrayPtr array = nullptr;
        std::memcpy(&array, reinterpret_cast<const char*>(list) + korva::bindings::kListItemsOffset, sizeof(array));
        return array;
    };
    auto element = [](ScriptingArrayPtr array, int32_t index)
    { return *static_cast<int32_t*>(GetScriptingArrayElementPtr(array, index, sizeof(int32_t))); };

    auto* list = reinterpret_cast<ScriptingObjectPtr>(Fixtures_Bindings_Lists_NewIntList(4, nullptr));
    // The next statement puts 99 at index 3, one past the three values filled in below, as a
    // marker for elements that a short fill must not touch.
    ScriptingArrayPtr original = items(list);
    *static_cast<int32_t*>(GetScriptingArrayElementPtr(original, 3, sizeof(int32_t))) = 99;
    // Read before both short fills: from a start of v, the first gives v + 1 and the second v + 2
    // with the same contents. Managed enumerators compare the version to notice that a list
    // changed under them, so a fill that skipped the step would go unseen.
    const int32_t startVersion = listField(list, korva::bindings::kListVersionOffset);

    const int32_t three[] = {1, 2, 3};
    korva::bindings::FillManagedList(list, int32Class, three, 3);
    EXPECT_EQ(original, items(list));
    EXPECT_EQ(3, listField(list, korva::bindings::kListSizeOffset));
    EXPECT_EQ(3, element(original, 2));
    EXPECT_EQ(99, element(original, 3)) << "elements past the count are left alone";

    korva::bindings::FillManagedList(list, int32Class, three, 3);
    EXPECT_EQ(startVersion + 2, listField(list, korva::bindings::kListVersionOffset)) << "unchanged contents still step the version";

    // Six values do not fit the array that took three, so a new one replaces it. Its length is
    // exactly 6, with no spare room added.
    const int32_t six[] = {6, 5, 4, 3, 2, 1};
    korva::bindings::FillManagedList(list, int32Class, six, 6);
    ScriptingArrayPtr grown = items(list);
    EXPECT_NE(original, grown);
    EXPECT_EQ(6u, GetScriptingArraySize(grown));
    EXPECT_EQ(6, listField(list, korva::bindings::kListSizeOffset));
    EXPECT_EQ(1, element(grown, 5));
}

// ---- Objects ---------------------------------------------------------------------

TEST_F(BindingsTest, NamesCrossAsManagedStringsAndNullNamesAsEmpty)
{
    GameObject& gameObject = NewGameObject("Named");
    auto* wrapper = WrapperOf<KorvaEngine_Object>(gameObject);
    EXPECT_EQ("Named", Utf8(KorvaEngine_Object_get_name(wrapper, nullptr)));
    KorvaEngine_Object_set_name(wrapper, ManagedString("Renamed"), nullptr);
    EXPECT_STREQ("Renamed", gameObject.GetName());
    KorvaEngine_Object_set_name(wrapper, nullptr, nullptr);
    EXPECT_STREQ("", gameObject.GetName());
    // ToString accepts null and gives the text "null", whereas reading the name through a
    // destroyed wrapper raises.
    EXPECT_EQ("null", Utf8(KorvaEngine_Object_ToString(nullptr, nullptr)));
}

TEST_F(BindingsTest, ManagedGameObjectConstructorsMakeAGameObjectWithATransformBoundToTheNewInstance)
{
    struct Case
    {
        const char* name;
        const char* expectedName;
    };
    for (const Case& c : {Case{nullptr, "New Game Object"}, Case{"Made", "Made"}})
    {
        SCOPED_TRACE(c.expectedName);
        // Allocation does not run a managed constructor, so the instance has no native game object
        // until one of the constructor stubs below is called on it.
        auto* instance = reinterpret_cast<KorvaEngine_GameObject*>(scripting_object_new(behaviour_testing::EngineClass("GameObject")));
        // A null name in the table selects the constructor without parameters. It does not pass a
        // null string to the other one.
        if (c.name == nullptr)
            KorvaEngine_GameObject_ctor_0(instance, nullptr);
        else
            KorvaEngine_GameObject_ctor_String(instance, ManagedString(c.name), nullptr);
        auto* gameObject = static_cast<GameObject*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(instance)));
        ASSERT_NE(nullptr, gameObject);
        // The managed constructor made this object, not NewGameObject, so the fixture has to be
        // told about it.
        Own(*gameObject);
        EXPECT_STREQ(c.expectedName, gameObject->GetName());
        // The binding has to hold in both directions. The lookup above went from the wrapper to
        // the native object, and this one goes from the native object back to the same instance.
        EXPECT_EQ(reinterpret_cast<ScriptingObject*>(instance), gameObject->GetCachedScriptingObject());
        // The single component is the transform that comes with the game object. The ASSERT keeps
        // GetTransform below from running on an object without one.
        ASSERT_EQ(1u, gameObject->GetComponentCount());
        EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(KorvaEngine_GameObject_get_transform(instance, nullptr)),
                  ScriptingWrapperFor(&gameObject->GetTransform()));
    }
}

TEST_F(BindingsTest, InstanceIdentifierOffsetAndMainThreadCheck)
{
    EXPECT_EQ(8, KorvaEngine_Object_GetOffsetOfInstanceIDInCPlusPlusObject(nullptr));
    // RaisedBy reports an empty class name when nothing was raised, so this is the passing case on
    // the main thread.
    EXPECT_EQ("", RaisedBy([] { KorvaEngine_Object_EnsureRunningOnMainThread(nullptr); }).className);

    RaisedException fromOtherThread;
    // The thread attaches itself before it touches managed code and detaches when the scope ends.
    // A failed ASSERT leaves only the lambda; fromOtherThread then stays empty and the checks
    // after the join fail as well.
    std::thread other(
        [&]
        {
            ScopedThreadAttach attach(scripting_domain_get());
            ASSERT_TRUE(attach.IsAttached());
            fromOtherThread = RaisedBy([] { KorvaEngine_Object_EnsureRunningOnMainThread(nullptr); });
        });
    // The join has to come before fromOtherThread is read, since nothing else orders the two
    // threads.
    other.join();
    EXPECT_EQ("KorvaException", fromOtherThread.className);
    EXPECT_EQ("EnsureRunningOnMainThread can only be called from the main thread", fromOtherThread.message);
}

// ---- Game objects and tags ----------------------------------------------------------

TEST_F(BindingsTest, TagSetterLogsMisspeltTagsAndKeepsTheOldOne)
{
    GameObject& gameObject = NewGameObject("Tagged");
    auto* wrapper = WrapperOf<KorvaEngine_GameObject>(gameObject);
    KorvaEngine_GameObject_set_tag(wrapper, ManagedString("Player"), nullptr);
    EXPECT_EQ(6, gameObject.GetTag());
    EXPECT_EQ("Player", Utf8(KorvaEngine_GameObject_get_tag(wrapper, nullptr)));

    // Each case lists what the setter hands to the log. The line is compared too, so the expected
    // number has to follow when the logging call in the body moves.
    struct Case
    {
        System_String* tag;
        const char* message;
        int32_t line;
    };
    const Case cases[] = {
        {nullptr, "Tag: tag name is null.", 340},
        {ManagedString("Nope"), "Tag: Nope is not defined.", 346},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.message);
        // Cleared for each case so that entry 0 belongs to this case and the count of 1 proves a
        // single message.
        module_bindings_testing::s_Log.clear();
        KorvaEngine_GameObject_set_tag(wrapper, c.tag, nullptr);
        // The tag is still the 6 that "Player" set above: a rejected name logs an error and
        // changes nothing.
        EXPECT_EQ(6, gameObject.GetTag());
        ASSERT_EQ(1u, module_bindings_testing::s_Log.size());
        EXPECT_EQ(c.message, module_bindings_testing::s_Log[0].message);
        EXPECT_EQ(c.line, module_bindings_testing::s_Log[0].line);
        EXPECT_EQ(static_cast<uint32_t>(kLogModeError), module_bindings_testing::s_Log[0].mode);
        EXPECT_EQ(gameObject.GetInstanceID(), module_bindings_testing::s_Log[0].instanceID);
    }
}

// Where the setter only logs, the queries raise. The exception class separates the causes:
// NullReferenceException for a null name, KorvaException for a name or number the tag table does
// not know.
TEST_F(BindingsTest, TagQueriesRaiseForNullUndefinedAndUnnamedTags)
{
    GameObject& gameObject = NewGameObject("Tagged");
    gameObject.SetTag(6);
    auto* wrapper = WrapperOf<KorvaEngine_GameObject>(gameObject);
    auto* component = WrapperOf<KorvaEngine_Component>(gameObject.GetTransform());
    EXPECT_TRUE(KorvaEngine_Component_CompareTag(component, ManagedString("Player"), nullptr));
    EXPECT_FALSE(KorvaEngine_Component_CompareTag(component, ManagedString("Untagged"), nullptr));

    const RaiseCase cases[] = {
        {"CompareTag(null)", [&] { KorvaEngine_Component_CompareTag(component, nullptr, nullptr); }, "NullReferenceException",
         "Tag: tag name is null."},
        {"CompareTag(undefined)", [&] { KorvaEngine_Component_CompareTag(component, ManagedString("Nope"), nullptr); }, "KorvaException",
         "Tag: Nope is not defined."},
        {"FindGameObjectsWithTag(null)", [] { KorvaEngine_GameObject_FindGameObjectsWithTag(nullptr, nullptr); }, "NullReferenceException",
         "Tag: tag name is null."},
        {"tag of a number without a name",
         [&]
         {
             // The native setter accepts a number without a name, and only reading the tag back
             // raises. The change stays on the shared game object, so a case that needs tag 6 has
             // to stand before this one.
             gameObject.SetTag(4);
             KorvaEngine_GameObject_get_tag(wrapper, nullptr);
         },
         "KorvaException", "GameObject has undefined tag!"},
    };
    ExpectRaises(cases);
}

TEST_F(BindingsTest, FindGameObjectsWithTagGivesTheActiveTaggedGameObjects)
{
    GameObject& first = NewGameObject("First");
    GameObject& second = NewGameObject("Second");
    GameObject& inactive = NewGameObject("Inactive");
    GameObject& other = NewGameObject("Other");
    for (GameObject* gameObject : {&first, &second, &inactive})
        gameObject->SetTag(7);
    other.SetTag(6);
    // Deactivated after it was tagged, so the query has to leave out an object that carries the
    // right tag. Of the four, "Inactive" drops out here and "Other" by its tag 6, which leaves
    // two.
    inactive.SetActive(false);

    ScriptingArrayPtr found = KorvaEngine_GameObject_FindGameObjectsWithTag(ManagedString("GameController"), nullptr);
    ASSERT_EQ(2u, GetScriptingArraySize(found));
    std::vector<std::string> names;
    for (int32_t i = 0; i < 2; ++i)
        names.push_back(static_cast<GameObject*>(GetCachedPtrFromScriptingWrapper(GetScriptingArrayObjectElement(found, i)))->GetName());
    EXPECT_EQ((std::vector<std::string>{"Second", "First"}), names) << "the list is in insertion order, newest first";
    // The result has to be a real GameObject array of rank 1. An array of plain objects would hold
    // the same elements but fail this check.
    EXPECT_EQ(scripting_array_class_get(behaviour_testing::EngineClass("GameObject"), 1),
              scripting_object_get_class(reinterpret_cast<ScriptingObjectPtr>(found)));
}

TEST_F(BindingsTest, FastPathStoresTheResultInTheSlotBeforeTheAddressAndNullBeforeRaising)
{
    GameObject& gameObject = NewGameObject("Fast");
    auto* wrapper = WrapperOf<KorvaEngine_GameObject>(gameObject);
    auto* type = reinterpret_cast<System_Type*>(GetScriptingTypeObjectOfClass(behaviour_testing::EngineClass("Transform")));
    // Slot 0 starts with a non-null filler, so a store to it is visible, and slot 1 starts as
    // null. The call gets the address of slot 1 and has to write one pointer lower, into slot 0.
    ScriptingObjectPtr slots[2] = {reinterpret_cast<ScriptingObjectPtr>(&slots), nullptr};
    const auto oneFurther = reinterpret_cast<intptr_t>(&slots[1]);

    KorvaEngine_Component* found = KorvaEngine_GameObject_GetComponentFastPath(wrapper, type, oneFurther, nullptr);
    EXPECT_EQ(ScriptingWrapperFor(&gameObject.GetTransform()), reinterpret_cast<ScriptingObjectPtr>(found));
    EXPECT_EQ(reinterpret_cast<ScriptingObjectPtr>(found), slots[0]);

    auto* gone = DestroyedGameObjectWrapper();
    // Slot 0 still holds the transform's wrapper from the first call. Finding null there
    // afterwards shows that the slot is written before the exception leaves the body; otherwise
    // the caller would be left with the earlier component.
    const RaisedException raised = RaisedBy([&] { KorvaEngine_GameObject_GetComponentFastPath(gone, type, oneFurther, nullptr); });
    EXPECT_EQ("NullReferenceException", raised.className);
    EXPECT_EQ(nullptr, slots[0]);
    EXPECT_EQ(nullptr, slots[1]) << "nothing is written past the slot";
}

// ---- Transforms -------------------------------------------------------------------

void ExpectVector(const Vector3f& expected, const KorvaEngine_Vector3& actual)
{
    // Each axis is compared with a tolerance, because the values pass through parent positions,
    // rotations and scales in single precision.
    EXPECT_NEAR(expected.x, actual.x, 1e-5f);
    EXPECT_NEAR(expected.y, actual.y, 1e-5f);
    EXPECT_NEAR(expected.z, actual.z, 1e-5f);
}

TEST_F(BindingsTest, TransformValuesRoundTripThroughTheManagedProperties)
{
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child", &parent);
    parent.GetTransform().SetPosition(Vector3f(10.0f, 0.0f, 0.0f));
    auto* transform = WrapperOf<KorvaEngine_Transform>(child.GetTransform());

    // The parent stands at x = 10 without rotation or scale, so the world position (11, 2, 3) has
    // to be stored as the local (1, 2, 3).
    KorvaEngine_Transform_set_position(transform, KorvaEngine_Vector3{11.0f, 2.0f, 3.0f}, nullptr);
    ExpectVector(Vector3f(11.0f, 2.0f, 3.0f), KorvaEngine_Transform_get_position(transform, nullptr));
    ExpectVector(Vector3f(1.0f, 2.0f, 3.0f), KorvaEngine_Transform_get_localPosition(transform, nullptr));

    // The opposite direction: the local x of -1 added to the parent's 10 gives a world x of 9.
    KorvaEngine_Transform_set_localPosition(transform, KorvaEngine_Vector3{-1.0f, 0.0f, 0.5f}, nullptr);
    ExpectVector(Vector3f(9.0f, 0.0f, 0.5f), KorvaEngine_Transform_get_position(transform, nullptr));

    // A quarter turn about y, given unnormalised: the local rotation is stored normalised.
    KorvaEngine_Transform_set_localRotation(transform, KorvaEngine_Quaternion{0.0f, 2.0f, 0.0f, 2.0f}, nullptr);
    // The length of (0, 2, 0, 2) is the square root of 8, about 2.828, so y and w each become 2 /
    // 2.828 = 0.7071.
    const KorvaEngine_Quaternion local = KorvaEngine_Transform_get_localRotation(transform, nullptr);
    EXPECT_NEAR(0.70710678f, local.y, 1e-5f);
    EXPECT_NEAR(0.70710678f, local.w, 1e-5f);
    // Setting the identity also removes the quarter turn, so the point transformed below is
    // affected by scale and position alone.
    KorvaEngine_Transform_set_rotation(transform, KorvaEngine_Quaternion{0.0f, 0.0f, 0.0f, 1.0f}, nullptr);
    const KorvaEngine_Quaternion world = KorvaEngine_Transform_get_rotation(transform, nullptr);
    EXPECT_NEAR(0.0f, world.y, 1e-5f);
    EXPECT_NEAR(1.0f, world.w, 1e-5f);

    KorvaEngine_Transform_set_localScale(transform, KorvaEngine_Vector3{2.0f, 3.0f, 4.0f}, nullptr);
    ExpectVector(Vector3f(2.0f, 3.0f, 4.0f), KorvaEngine_Transform_get_localScale(transform, nullptr));
    // The point (1, 1, 1) is scaled to (2, 3, 4), moved by the local position (-1, 0, 0.5) to (1,
    // 3, 4.5) and by the parent's x of 10 to (11, 3, 4.5).
    KorvaEngine_Vector3 point{1.0f, 1.0f, 1.0f};
    KorvaEngine_Vector3 transformed{};
    KorvaEngine_Transform_INTERNAL_CALL_TransformPoint(transform, &point, &transformed, nullptr);
    ExpectVector(Vector3f(11.0f, 3.0f, 4.5f), transformed);
}

TEST_F(BindingsTest, SetParentKeepsTheWorldPoseInMode1AndTheLocalValuesInMode2)
{
    GameObject& parent = NewGameObject("Parent");
    parent.GetTransform().SetPosition(Vector3f(0.0f, 5.0f, 0.0f));
    auto* parentWrapper = WrapperOf<KorvaEngine_Transform>(parent.GetTransform());
    struct Case
    {
        bool worldPositionStays;
        Vector3f position;
        Vector3f localPosition;
    };
    // The parent is at y = 5 and the child starts at (1, 0, 0). Keeping the world position makes
    // the local y 0 - 5 = -5; keeping the local values makes the world y 0 + 5 = 5.
    const Case cases[] = {
        {true, Vector3f(1.0f, 0.0f, 0.0f), Vector3f(1.0f, -5.0f, 0.0f)},
        {false, Vector3f(1.0f, 5.0f, 0.0f), Vector3f(1.0f, 0.0f, 0.0f)},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.worldPositionStays);
        // A new child for each case, so both start as roots at the same position. The earlier
        // child stays under the parent, which the lines after the loop rely on.
        GameObject& child = NewGameObject("Child");
        child.GetTransform().SetPosition(Vector3f(1.0f, 0.0f, 0.0f));
        auto* transform = WrapperOf<KorvaEngine_Transform>(child.GetTransform());
        KorvaEngine_Transform_SetParent_Transform_Boolean(transform, parentWrapper, c.worldPositionStays, nullptr);
        EXPECT_EQ(parentWrapper, KorvaEngine_Transform_get_parent(transform, nullptr));
        ExpectVector(c.position, KorvaEngine_Transform_get_position(transform, nullptr));
        ExpectVector(c.localPosition, KorvaEngine_Transform_get_localPosition(transform, nullptr));
    }
    // Without a parent the transform becomes a root again.
    auto* last = KorvaEngine_Transform_GetChild(parentWrapper, 1, nullptr);
    // Index 1 is the child of the second case. Of the two children added in the loop, one remains
    // after this.
    KorvaEngine_Transform_set_parent(last, nullptr, nullptr);
    EXPECT_EQ(nullptr, KorvaEngine_Transform_get_parent(last, nullptr));
    EXPECT_EQ(1, KorvaEngine_Transform_get_childCount(parentWrapper, nullptr));
}

TEST_F(BindingsTest, GetChildOutsideTheChildrenRaises)
{
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child", &parent);
    auto* transform = WrapperOf<KorvaEngine_Transform>(parent.GetTransform());
    EXPECT_EQ(WrapperOf<KorvaEngine_Transform>(child.GetTransform()), KorvaEngine_Transform_GetChild(transform, 0, nullptr));
    const int32_t childCount = KorvaEngine_Transform_get_childCount(transform, nullptr);
    // With one child the first index past the end is 1, and -1 covers the lower bound. Both raise
    // the same exception, and index 0 worked above.
    for (int32_t index : {childCount, -1})
    {
        SCOPED_TRACE(index);
        const RaisedException raised = RaisedBy([&] { KorvaEngine_Transform_GetChild(transform, index, nullptr); });
        EXPECT_EQ("KorvaException", raised.className);
        EXPECT_EQ("Transform child out of bounds", raised.message);
    }
}

// ---- Script behaviours ---------------------------------------------------------------

TEST_F(BindingsTest, ScriptsMoveTheirTransformThroughTheManagedWrappers)
{
    GameObject& gameObject = NewGameObject("Climbing");
    MonoBehaviour& climber = AddScript(gameObject, "Climber");
    for (int i = 0; i < 2; ++i)
    {
        ScriptingInvocation climb(climber.GetInstance(), "Climb");
        // Invoke hands a managed exception back through this pointer, so it has to be checked
        // after every call or a failed script would pass unnoticed.
        ScriptingExceptionPtr exception = nullptr;
        climb.Invoke(&exception);
        EXPECT_EQ(nullptr, exception);
    }
    // Two calls give a height of 2, so the second climb started from the position the first one
    // had written through the wrapper.
    EXPECT_EQ(2.0f, gameObject.GetTransform().GetPosition().y);
}

TEST_F(BindingsTest, InvokeRepeatingWithRateZeroCallsOnceAndTooSmallARateRaises)
{
    GameObject& gameObject = NewGameObject("Invoking");
    auto* behaviour = WrapperOf<KorvaEngine_MonoBehaviour>(AddScript(gameObject, "Climber"));
    // A rate of 0 means a single call and is exempt from the lower limit tested below. The call is
    // only queued here and runs in the first step; a repeating one would have written a second
    // "Ping" in the step to 2.0.
    KorvaEngine_MonoBehaviour_InvokeRepeating(behaviour, ManagedString("Ping"), 0.0f, 0.0f, nullptr);
    EXPECT_TRUE(KorvaEngine_MonoBehaviour_IsInvoking_0(behaviour, nullptr));
    StepDelayedCallsTo(1.0);
    StepDelayedCallsTo(2.0);
    EXPECT_EQ("Ping\n", behaviour_testing::TakeJournal());
    EXPECT_FALSE(KorvaEngine_MonoBehaviour_IsInvoking_String(behaviour, ManagedString("Ping"), nullptr));

    // 0.000001 is above 0 but below the limit of 0.00001, so it raises. The message is compared as
    // it stands, with its closing parenthesis, and the last check shows that nothing was queued
    // before the exception.
    const RaisedException raised =
        RaisedBy([&] { KorvaEngine_MonoBehaviour_InvokeRepeating(behaviour, ManagedString("Ping"), 0.0f, 0.000001f, nullptr); });
    EXPECT_EQ("KorvaException", raised.className);
    EXPECT_EQ("Invoke repeat rate has to be larger than 0.00001F)", raised.message);
    EXPECT_FALSE(KorvaEngine_MonoBehaviour_IsInvoking_0(behaviour, nullptr));
}

TEST_F(BindingsTest, CoroutinesStartOnlyFromMonoBehavioursAndNeedARoutine)
{
    GameObject& gameObject = NewGameObject("Coroutines");
    auto* behaviour = WrapperOf<KorvaEngine_MonoBehaviour>(AddScript(gameObject, "Climber"));
    // A wrapper of the MonoBehaviour class over a native object of another class.
    auto* impostor = reinterpret_cast<KorvaEngine_MonoBehaviour*>(scripting_object_new(behaviour_testing::EngineClass("MonoBehaviour")));
    // The managed class is right but the native pointer leads to a game object, so the call can be
    // refused only by looking at the class of the native object.
    SetCachedPtrInScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(impostor), &gameObject);
    // A string stands in for the routine, since these cases need just a managed object that is not
    // null. The last case shows that starting with it on a real behaviour raises nothing.
    auto* routine = reinterpret_cast<System_Object*>(scripting_string_new_wrapper("routine"));

    const RaiseCase cases[] = {
        {"not a MonoBehaviour", [&] { KorvaEngine_MonoBehaviour_StartCoroutine_Auto_Internal(impostor, routine, nullptr); },
         "ArgumentException", "Coroutines can only be started from a MonoBehaviour"},
        {"by name, not a MonoBehaviour",
         [&] { KorvaEngine_MonoBehaviour_StartCoroutine_String_Object(impostor, ManagedString("Ping"), nullptr, nullptr); },
         "ArgumentException", "Coroutines can only be started from a MonoBehaviour"},
        {"stopped, not a MonoBehaviour", [&] { KorvaEngine_MonoBehaviour_StopCoroutineViaEnumerator_Auto(impostor, routine, nullptr); },
         "ArgumentException", "Coroutines can only be stopped on a MonoBehaviour"},
        {"null routine", [&] { KorvaEngine_MonoBehaviour_StartCoroutine_Auto_Internal(behaviour, nullptr, nullptr); },
         "NullReferenceException", "(null)"},
        {"null name", [&] { KorvaEngine_MonoBehaviour_StartCoroutine_String_Object(behaviour, nullptr, nullptr, nullptr); },
         "NullReferenceException", "(null)"},
        {"a routine on a MonoBehaviour", [&] { KorvaEngine_MonoBehaviour_StartCoroutine_Auto_Internal(behaviour, routine, nullptr); }, "",
         ""},
    };
    ExpectRaises(cases);
    // The game object is destroyed in TearDown and knows nothing of this second wrapper, so the
    // pointer is taken out by hand before it can dangle.
    SetCachedPtrInScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(impostor), nullptr);
}
} // namespace
