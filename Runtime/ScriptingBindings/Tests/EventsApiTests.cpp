// The engine API's input event, serializable events, analytics calls and
// analytics tracker (Converted/KorvaEngine, Converted/KorvaAnalytics) called
// as converted code calls them, over the Fixtures.Events listeners and the
// printing analytics service: tables of the edge rows that matter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Services/Analytics.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "tarvic-program.h"
#include "tools/TestSupport/ServiceFakes/PrintingAnalyticsServices.h"

namespace
{
using behaviour_testing::RaisedBy;

// The scripting layer and the VM name the same class pointer by different types, so the casts in
// these helpers change the view and convert nothing.
TarvicClass* EventsEngineClass(const char* name)
{
    return reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass(name));
}

TarvicClass* EventsFixtureClass(const char* name)
{
    return reinterpret_cast<TarvicClass*>(behaviour_testing::FixtureClass("Fixtures.Events", name));
}

System_String* EventsText(const char* utf8)
{
    return reinterpret_cast<System_String*>(behaviour_testing::ManagedText(utf8));
}

std::string EventsUtf8(System_String* text)
{
    // A null string gets a visible marker, so a test can tell null from empty text; the type name
    // trimming test depends on that difference.
    return text == nullptr ? "<null>" : behaviour_testing::TextOf(reinterpret_cast<ScriptingStringPtr>(text));
}

// Boxing copies the value from the address of the parameter, so T must be as wide as the value the
// class holds: uint8_t for Byte, char16_t for Char, int for the TouchPhase enum. The callers pick
// the C++ type to match the class, and nothing here checks it.
template <typename T> System_Object* EventsBoxed(TarvicClass* klass, T value)
{
    return reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(klass, &value));
}

TarvicClass* EventsCoreClass(const char* name)
{
    return reinterpret_cast<TarvicClass*>(scripting_class_from_name(scripting_get_corlib(), "System", name));
}

// The tracker's class, of an assembly the fixtures' manager does not list.
ScriptingClassPtr EventsTrackerClass()
{
    // The assembly is loaded by name and its image asked directly. A failed load gives null
    // instead of a crash inside the image lookup.
    const tarvic::vm::TarvicAssemblyDefinition* assembly = tarvic::vm::Assembly::Load("KorvaAnalytics");
    return assembly != nullptr ? reinterpret_cast<ScriptingClassPtr>(tarvic::vm::Image::ClassFromName(
                                     tarvic::vm::Assembly::GetImage(assembly), "KorvaEngine.Analytics", "AnalyticsTracker"))
                               : nullptr;
}

// ---- The GUI event -----------------------------------------------------------------

struct EventRecord
{
    // The numbers are the engine's raw event types. The text table below shows which is which: 0
    // is MouseDown, 4 KeyDown, 5 KeyUp, 7 Repaint and 14 ExecuteCommand.
    int32_t type;
    // Bit flags: 1 prints as Shift, and 0x20 is caps lock.
    int32_t modifiers;
    int32_t keyCode;
    uint16_t character;
    float x;
    float y;
    const char* command;
};

// Makes a managed event and fills the native record behind it, skipping the property setters, so
// that a row can hold any combination of values.
KorvaEngine_Event* NewEvent(const EventRecord& values)
{
    auto* event = reinterpret_cast<KorvaEngine_Event*>(tarvic::vm::Object::New(EventsEngineClass("Event")));
    // Allocation does not run the constructor, so it is called by hand. It has to come before the
    // record is fetched, because the lines below write through that pointer without a null check.
    KorvaEngine_Event_ctor_0(event, nullptr);
    InputEvent* record = korva::bindings::RecordOrNull<InputEvent>(event);
    record->type = values.type;
    record->modifiers = values.modifiers;
    record->keyCode = values.keyCode;
    record->character = values.character;
    record->mousePosition = Vector2f(values.x, values.y);
    record->commandName = values.command;
    return event;
}

TEST(EventsApiInput, EqualityHashAndTextOfTheGUIEvent)
{
    // Equality and hash have separate columns because neither follows from the other here. The
    // first pair is equal with different hashes, while the mouse pair of types 0 and 1 and the
    // command pair share a hash and are still unequal.
    const struct
    {
        EventRecord a;
        EventRecord b;
        bool equal;
        bool sameHash;
    } pairs[] = {
        // Caps lock (0x20) takes no part in equality, yet the hash has it.
        {{4, 0x20 | 1, 97, 0, 0, 0, ""}, {4, 1, 97, 0, 0, 0, ""}, true, false},
        {{4, 1, 97, 0, 0, 0, ""}, {4, 2, 97, 0, 0, 0, ""}, false, false},
        // Mouse events of two types at one position.
        {{0, 0, 0, 0, 3, 4, ""}, {1, 0, 0, 0, 3, 4, ""}, false, true},
        {{2, 0, 0, 0, 3, 4, ""}, {2, 0, 0, 0, 3, 4, ""}, true, true},
        // Two identical command events are not equal.
        {{13, 2, 0, 0, 0, 0, "Copy"}, {13, 2, 0, 0, 0, 0, "Copy"}, false, true},
    };
    for (const auto& row : pairs)
    {
        KorvaEngine_Event* a = NewEvent(row.a);
        KorvaEngine_Event* b = NewEvent(row.b);
        SCOPED_TRACE(std::to_string(row.a.type) + "/" + std::to_string(row.a.modifiers));
        EXPECT_EQ(row.equal, KorvaEngine_Event_Equals(a, reinterpret_cast<System_Object*>(b), nullptr));
        EXPECT_EQ(row.sameHash, KorvaEngine_Event_GetHashCode(a, nullptr) == KorvaEngine_Event_GetHashCode(b, nullptr));
        // An event equals itself in every row, including the command row, where a second event
        // with the same contents does not. Identity therefore counts apart from the comparison of
        // fields.
        EXPECT_TRUE(KorvaEngine_Event_Equals(a, reinterpret_cast<System_Object*>(a), nullptr));
        EXPECT_FALSE(KorvaEngine_Event_Equals(a, nullptr, nullptr));
    }
    // The expected hash is built from 37 and the modifiers alone: 37 | 2 is 39.
    EXPECT_EQ(37 | 2, KorvaEngine_Event_GetHashCode(NewEvent({13, 2, 0, 0, 0, 0, "Copy"}), nullptr));
    // For a key event the key code is the base: 97 * 37 is 3589, which is odd, so or-ing in
    // modifier 1 leaves 3589. A caps lock bit in the same expression would give 3621, which is how
    // that flag can reach a hash.
    EXPECT_EQ(((97 & 0xFFFF) * 37) | 1, KorvaEngine_Event_GetHashCode(NewEvent({5, 1, 97, 0, 0, 0, ""}), nullptr));

    // Each kind of event prints its own parts. A key event with character 0 leaves the Character
    // part out, a set character prints as its number (65), mouse positions have two decimals, a
    // command is quoted after its type, and a repaint prints its type alone.
    const struct
    {
        EventRecord event;
        const char* text;
    } texts[] = {
        {{4, 1, 97, 65, 0, 0, ""}, "Event:KeyDown   Character:65   Modifiers:Shift   KeyCode:A"},
        {{5, 0, 273, 0, 0, 0, ""}, "Event:KeyUp   Modifiers:None   KeyCode:UpArrow"},
        {{0, 0, 0, 0, 1.5f, 2, ""}, "Event:MouseDown   Position:(1.50, 2.00) Modifiers:None"},
        {{14, 0, 0, 0, 0, 0, "Paste"}, "Event:ExecuteCommand  \"Paste\""},
        {{7, 0, 0, 0, 0, 0, ""}, "Event:Repaint"},
    };
    for (const auto& row : texts)
        EXPECT_EQ(row.text, EventsUtf8(KorvaEngine_Event_ToString(NewEvent(row.event), nullptr)));
}

TEST(EventsApiInput, NoTouchesIsAnEmptyArrayAndTheMasterEventIsMadeOnce)
{
    TarvicArray* touches = KorvaEngine_Input_get_touches(nullptr);
    // An assertion that ends the test, since the length is read through this pointer next.
    ASSERT_NE(nullptr, touches);
    EXPECT_EQ(0u, tarvic::vm::Array::GetLength(touches));

    KorvaEngine_Event_Internal_MakeMasterEventCurrent(0, nullptr);
    KorvaEngine_Event* first = KorvaEngine_Event_get_current(nullptr);
    ASSERT_NE(nullptr, first);
    // Making the master event current for another display must keep the managed object and change
    // just its record: the pointer stays the same while displayIndex goes from 0 to 1.
    KorvaEngine_Event_Internal_MakeMasterEventCurrent(1, nullptr);
    EXPECT_EQ(first, KorvaEngine_Event_get_current(nullptr));
    EXPECT_EQ(1, korva::bindings::RecordOrNull<InputEvent>(first)->displayIndex);
}

// ---- Events and listeners ------------------------------------------------------------

// Listeners on game objects the test owns; the journal and the probe's event
// start empty.
class EventsApiListeners : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        // Taking the journal also empties it, so the discarded result clears whatever lines were
        // left before the test.
        behaviour_testing::TakeJournal();
    }

    void TearDown() override
    {
        // The objects are kept as instance IDs and looked up again here, so one that a test has
        // already destroyed comes back as null and is skipped. A stored pointer would dangle in
        // that case.
        for (InstanceID instanceID : m_GameObjects)
        {
            if (Object* object = Object::IDToPointer(instanceID))
                DestroyObjectHighLevel(object);
        }
        // Destroying the objects comes first and this clearing after it, so lines written during
        // destruction do not reach the next test. The base class is torn down last, once the
        // objects are gone.
        behaviour_testing::TakeJournal();
        ModuleBindingsTest::TearDown();
    }

    GameObject& NewGameObject(const char* name)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        // Recording the ID hands the object to TearDown, so callers do not destroy it themselves.
        m_GameObjects.push_back(gameObject->GetInstanceID());
        return *gameObject;
    }

    // An awake script behaviour of the class on a new game object.
    MonoBehaviour& NewBehaviour(ScriptingClassPtr klass, const char* name = "Holder")
    {
        GameObject& gameObject = NewGameObject(name);
        // The steps build on each other: the native component gets its defaults, is attached to
        // the game object, then receives its managed instance, and is awakened last. Awaking thus
        // finds both the game object and the instance in place, and GetInstance can be used on the
        // result.
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, klass, nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return *behaviour;
    }

    // Returns the managed instance, not the native component. Its lifetime hangs on the game
    // object recorded by NewGameObject.
    Fixtures_Events_Listener* NewListener(const char* name = "Listener")
    {
        return reinterpret_cast<Fixtures_Events_Listener*>(
            NewBehaviour(behaviour_testing::FixtureClass("Fixtures.Events", "Listener"), name).GetInstance());
    }

    // Destroys the native component behind the wrapper and leaves its game object for TearDown.
    // The managed object still exists afterwards, so an event can go on holding a target whose
    // native side is gone, which is the state the destroyed target tests need.
    static void DestroyListener(Fixtures_Events_Listener* listener)
    {
        auto* behaviour = reinterpret_cast<Object*>(GetCachedPtrFromScriptingWrapper(reinterpret_cast<ScriptingObjectPtr>(listener)));
        DestroyObjectHighLevel(behaviour);
    }

    // Adds a listener as serialized data would describe it: target, method name and mode. In the
    // rows below, mode 0 passes on the value of the invocation, 2 the stored object and 3 the
    // stored integer. Call state 0 switches the listener off, and the default 2 lets it run.
    static void Stored(Fixtures_Events_IntEvent* event, Fixtures_Events_Listener* target, const char* method, int32_t mode,
                       int32_t argument = 0, int32_t callState = 2, KorvaEngine_Object* objectArgument = nullptr,
                       const char* typeName = nullptr)
    {
        Fixtures_Events_EventProbe_AddStored(event, reinterpret_cast<KorvaEngine_Object*>(target), EventsText(method), mode, argument,
                                             objectArgument, typeName != nullptr ? EventsText(typeName) : nullptr, callState, nullptr);
    }

    // Returns the lines written since the journal was last taken, so consecutive calls do not see
    // each other's output. A listener that raises would leave this function before the journal is
    // read, which is why the exception test calls the probe directly.
    static std::string Invoked(Fixtures_Events_IntEvent* event, int32_t value)
    {
        Fixtures_Events_EventProbe_Invoke(event, value, nullptr);
        return behaviour_testing::TakeJournal();
    }

    std::vector<InstanceID> m_GameObjects;
};

TEST_F(EventsApiListeners, StoredListenersRunFirstAndRunTimeOnesOncePerAddition)
{
    Fixtures_Events_IntEvent* event = Fixtures_Events_EventProbe_NewEvent(nullptr);
    EXPECT_EQ("", Invoked(event, 1)) << "no listeners";

    Fixtures_Events_Listener* listener = NewListener();
    // The run-time listener is added before the stored ones, so the expected order, "take 7" ahead
    // of "take 3", cannot come from the order of addition. The 7 is the stored argument and the 3
    // the invoked value.
    Fixtures_Events_EventProbe_AddTake(event, listener, nullptr);
    Stored(event, listener, "Take", 3, 7);
    Stored(event, listener, "Take", 3, 8, 0);
    Stored(event, listener, "Missing", 1);
    Stored(event, listener, "", 1);
    // Mode 9 is no known mode. Like the switched off, missing and unnamed entries above it, it
    // must be skipped without raising and without stopping the listeners that follow.
    Stored(event, listener, "Ping", 9);
    EXPECT_EQ("take 7\ntake 3\n", Invoked(event, 3)) << "stored first; off, missing, unnamed and unknown modes skipped";

    Fixtures_Events_EventProbe_AddTake(event, listener, nullptr);
    EXPECT_EQ("take 7\ntake 4\ntake 4\n", Invoked(event, 4));
    Fixtures_Events_EventProbe_RemoveTake(event, listener, nullptr);
    EXPECT_EQ("take 7\n", Invoked(event, 5)) << "one removal takes both additions";
    Fixtures_Events_EventProbe_RemoveTake(event, listener, nullptr);
    EXPECT_EQ("take 7\n", Invoked(event, 5)) << "removing what is not there changes nothing";
}

TEST_F(EventsApiListeners, ListenersAddedDuringAnInvocationRunFromTheNextOne)
{
    Fixtures_Events_IntEvent* event = Fixtures_Events_EventProbe_NewEvent(nullptr);
    Fixtures_Events_Listener* listener = NewListener();
    // The stored listener adds Take while the event is being walked. The first invocation prints
    // no take line, so the calls to run are settled before the first of them starts. The second
    // prints exactly one, from the addition made during the first, although the stored listener
    // has run again by then.
    Stored(event, listener, "AddDuring", 0);
    EXPECT_EQ("add-during 1\n", Invoked(event, 1));
    EXPECT_EQ("add-during 2\ntake 2\n", Invoked(event, 2));
}

TEST_F(EventsApiListeners, ANestedInvocationSharesTheArgumentArray)
{
    Fixtures_Events_IntEvent* event = Fixtures_Events_EventProbe_NewEvent(nullptr);
    Fixtures_Events_Listener* listener = NewListener();
    // Trace for value 1: the outer call prints "reenter 1" and invokes the event with 2, which
    // prints "reenter 2" and "take 2". Back in the outer walk, Take reads the shared array and
    // prints 2 again. With an array for each invocation the last line would be "take 1".
    Stored(event, listener, "Reenter", 0);
    Fixtures_Events_EventProbe_AddTake(event, listener, nullptr);
    // The outer walk goes on with the argument the nested one stored.
    EXPECT_EQ("reenter 1\nreenter 2\ntake 2\ntake 2\n", Invoked(event, 1));
}

TEST_F(EventsApiListeners, DestroyedTargetsAreSkippedBeforeAndAfterBinding)
{
    Fixtures_Events_IntEvent* before = Fixtures_Events_EventProbe_NewEvent(nullptr);
    Fixtures_Events_Listener* early = NewListener("Early");
    Stored(before, early, "Take", 3, 7);
    // The target goes before the event has ever been invoked, so the stored call is first resolved
    // against a destroyed object.
    DestroyListener(early);
    EXPECT_EQ("", Invoked(before, 1));

    Fixtures_Events_IntEvent* after = Fixtures_Events_EventProbe_NewEvent(nullptr);
    Fixtures_Events_Listener* late = NewListener("Late");
    Stored(after, late, "Take", 3, 7);
    Fixtures_Events_EventProbe_AddTake(after, late, nullptr);
    // This invocation makes the stored call ready while its target is alive. The destruction that
    // follows therefore tests calls that already exist, both the stored and the run-time one.
    EXPECT_EQ("take 7\ntake 1\n", Invoked(after, 1));
    DestroyListener(late);
    EXPECT_EQ("", Invoked(after, 2)) << "stored and run-time calls on a destroyed target do nothing";
}

TEST_F(EventsApiListeners, AnObjectArgumentOfAnUnrelatedTypeIsPassedAsNull)
{
    Fixtures_Events_IntEvent* event = Fixtures_Events_EventProbe_NewEvent(nullptr);
    Fixtures_Events_Listener* listener = NewListener();
    GameObject& other = NewGameObject("Other");
    auto* otherWrapper = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(&other));
    // The argument is a game object where a transform is declared. The call is still made, with
    // null in its place, rather than being dropped. The type name is tried with and without its
    // assembly part, and the last entry shows that a real transform gets through under the short
    // name.
    Stored(event, listener, "TakeTransform", 2, 0, 2, otherWrapper, "KorvaEngine.Transform, KorvaEngine");
    Stored(event, listener, "TakeTransform", 2, 0, 2, otherWrapper, "KorvaEngine.Transform");
    auto* transform = reinterpret_cast<KorvaEngine_Object*>(ScriptingWrapperFor(&other.GetTransform()));
    Stored(event, listener, "TakeTransform", 2, 0, 2, transform, "KorvaEngine.Transform");
    EXPECT_EQ("transform null\ntransform null\ntransform\n", Invoked(event, 1));
}

TEST_F(EventsApiListeners, InstanceMethodsAreFoundFromTheClassUpButNotOnTheRootType)
{
    Fixtures_Events_Listener* listener = NewListener();
    // Builds the managed Type array that the lookup takes. Elements are written straight to their
    // addresses, so the element size passed must be that of a reference.
    auto typesOf = [](std::vector<TarvicClass*> classes)
    {
        TarvicArray* types = tarvic::vm::Array::New(EventsCoreClass("Type"), int32_t(classes.size()));
        for (size_t i = 0; i < classes.size(); ++i)
            *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(types, sizeof(void*), uint32_t(i))) =
                tarvic::vm::Reflection::GetTypeObject(tarvic::vm::Class::GetType(classes[i]));
        return types;
    };
    // Turns a lookup result into the name of the class that declares the method, which shows at
    // what level of the hierarchy the search stopped.
    auto declaringName = [](System_Reflection_MethodInfo* found)
    {
        if (found == nullptr)
            return std::string("none");
        System_Type* declaring =
            System_Reflection_MethodBase_get_DeclaringType(reinterpret_cast<System_Reflection_MethodBase*>(found), nullptr);
        return EventsUtf8(System_Type_get_Name(declaring, nullptr));
    };
    // Parameter types must match exactly. Secret with Int32 is not widened to the listener's Int64
    // version but found one class up, and with String it matches neither. GetType exists on every
    // object, yet gives none, because the search ends before the root type.
    const struct
    {
        const char* name;
        std::vector<TarvicClass*> types;
        const char* declaring;
    } rows[] = {
        {"Secret", {EventsCoreClass("Int64")}, "Listener"},
        // Not on the listener with these types: the base's private one.
        {"Secret", {EventsCoreClass("Int32")}, "ListenerBase"},
        {"Secret", {EventsCoreClass("String")}, "none"},
        {"Take", {EventsCoreClass("Int32")}, "Listener"},
        {"GetType", {}, "none"},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.declaring, declaringName(Fixtures_Events_EventProbe_Find(reinterpret_cast<System_Object*>(listener),
                                                                               EventsText(row.name), typesOf(row.types), nullptr)));
    }
    // A null target raises, unlike a method that cannot be found, which gives null.
    EXPECT_EQ("NullReferenceException",
              RaisedBy([&] { Fixtures_Events_EventProbe_Find(nullptr, EventsText("Take"), typesOf({}), nullptr); }).className);
}

TEST_F(EventsApiListeners, BoundCallsCheckTheirArguments)
{
    Fixtures_Events_Listener* listener = NewListener();
    TarvicClass* object = EventsCoreClass("Object");
    // Builds the managed object array for a bound call. Null entries are kept as null, and an
    // empty list gives an array of length zero.
    auto args = [&](std::vector<System_Object*> values)
    {
        TarvicArray* array = tarvic::vm::Array::New(object, int32_t(values.size()));
        for (size_t i = 0; i < values.size(); ++i)
            *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(array, sizeof(void*), uint32_t(i))) = values[i];
        return array;
    };
    // An empty raised name means that no exception is expected. The call takes exactly one
    // argument, so zero and two both fail, and a Single is not converted to the Int32 that Take
    // declares.
    const struct
    {
        std::vector<System_Object*> values;
        const char* raised;
        const char* journal;
    } rows[] = {
        {{EventsBoxed(EventsCoreClass("Int32"), 6)}, "", "take 6\n"},
        // Null passes the type check, then fails unboxing.
        {{nullptr}, "NullReferenceException", ""},
        {{EventsBoxed(EventsCoreClass("Single"), 1.5f)}, "ArgumentException", ""},
        {{}, "ArgumentException", ""},
        {{EventsBoxed(EventsCoreClass("Int32"), 1), EventsBoxed(EventsCoreClass("Int32"), 2)}, "ArgumentException", ""},
    };
    for (const auto& row : rows)
    {
        SCOPED_TRACE(row.values.size());
        // The array is built outside the lambda, so an exception caught below can come from the
        // call alone.
        TarvicArray* values = args(row.values);
        EXPECT_EQ(row.raised, RaisedBy([&] { Fixtures_Events_EventProbe_InvokeTakeCall(listener, values, nullptr); }).className);
        // Empty in each failing row, which shows that the listener was not entered. Taking the
        // journal also clears it for the next row.
        EXPECT_EQ(row.journal, behaviour_testing::TakeJournal());
    }
    const auto wrongType = RaisedBy(
        [&] { Fixtures_Events_EventProbe_InvokeTakeCall(listener, args({EventsBoxed(EventsCoreClass("Single"), 1.5f)}), nullptr); });
    // The message gives the index of the argument, then the type passed, then the type expected.
    EXPECT_EQ("Passed argument 'args[0]' is of the wrong type. Type:System.Single Expected:System.Int32", wrongType.message);
}

TEST_F(EventsApiListeners, AListenersExceptionEndsTheInvocation)
{
    Fixtures_Events_IntEvent* event = Fixtures_Events_EventProbe_NewEvent(nullptr);
    Fixtures_Events_Listener* listener = NewListener();
    Stored(event, listener, "Boom", 0);
    Fixtures_Events_EventProbe_AddTake(event, listener, nullptr);
    // The exception reaches whoever invoked the event. The empty journal below shows that Take,
    // which comes after the stored listener, did not run.
    EXPECT_EQ("InvalidOperationException", RaisedBy([&] { Fixtures_Events_EventProbe_Invoke(event, 1, nullptr); }).className);
    EXPECT_EQ("", behaviour_testing::TakeJournal());
}

TEST(EventsApiArguments, TrimTypeNameCutsAtTheFirstOfTheVersionCultureAndKeyParts)
{
    // The cut falls at whichever part comes first in the text, not at a fixed one. In the third
    // row, cutting at Version would leave "A.B, Asm, PublicKeyToken=null". Text with none of the
    // parts comes back unchanged.
    const struct
    {
        const char* in;
        const char* out;
    } rows[] = {
        {"A.B, Asm, Version=1.0.0.0, Culture=neutral, PublicKeyToken=null", "A.B, Asm"},
        {"A.B, Asm, Culture=neutral", "A.B, Asm"},
        {"A.B, Asm, PublicKeyToken=null, Version=1.0.0.0", "A.B, Asm"},
        {"A.B, Asm", "A.B, Asm"},
        {"", ""},
    };
    for (const auto& row : rows)
        EXPECT_EQ(row.out, EventsUtf8(Fixtures_Events_EventProbe_Trim(EventsText(row.in), nullptr))) << row.in;
    // Null comes back as null, not as empty text.
    EXPECT_EQ("<null>", EventsUtf8(Fixtures_Events_EventProbe_Trim(nullptr, nullptr)));
}

// ---- Analytics and the tracker ---------------------------------------------------------

// One service for the whole program: the API's handler, made on the first
// send, keeps the client it was given.
PrintingAnalyticsServices& EventsAnalytics()
{
    // A static local lives until the program ends, so a handler that holds on to its client does
    // not outlast the service.
    static PrintingAnalyticsServices services;
    return services;
}

class EventsApiAnalytics : public EventsApiListeners
{
protected:
    void SetUp() override
    {
        EventsApiListeners::SetUp();
        // The service is shared by the tests, so each setting and counter is put back here before
        // it is installed. Tests may change them freely without restoring them.
        PrintingAnalyticsServices& services = EventsAnalytics();
        services.enabled = services.hasManager = services.hasClient = true;
        services.maxParameters = 10;
        services.maxEventBytes = 500;
        services.maxEventsPerHour = 100;
        services.sentThisHour = 0;
        services.sentEvent = nullptr;
        services.journal.clear();
        SetAnalyticsServices(&services);
    }

    void TearDown() override
    {
        // The service is detached before the listeners' objects are destroyed, so nothing done
        // during their destruction can send through it.
        SetAnalyticsServices(nullptr);
        EventsApiListeners::TearDown();
    }

    // A null name goes on as a null string instead of empty text, so both cases can be tested. The
    // result is the API's code, where 0 means the event was sent.
    static int32_t Send(const char* name, System_Collections_Generic_Dictionary_System_String_System_Object* data)
    {
        return KorvaEngine_Analytics_Analytics_CustomEvent_String_Dictionary_String_Object(name != nullptr ? EventsText(name) : nullptr,
                                                                                           data, nullptr);
    }

    // Describes the last event the service received. That event stays until the next send or a
    // reset, so a test that must prove a new send clears sentEvent first. The downcast relies on
    // the printing service having made the event.
    static std::string SentLine()
    {
        UserCustomEvent* sent = EventsAnalytics().sentEvent;
        return sent != nullptr ? PrintingAnalyticsServices::EventLine(static_cast<PrintingCustomEvent&>(*sent)) : "(none)";
    }

    // Puts the entries in the order given. Tests rely on that order, both for the text of a sent
    // event and for what was added before a failing value.
    static System_Collections_Generic_Dictionary_System_String_System_Object*
    Data(std::vector<std::pair<const char*, System_Object*>> entries)
    {
        auto* data = Fixtures_Events_EventProbe_NewData(nullptr);
        for (const auto& entry : entries)
            Fixtures_Events_EventProbe_Put(data, EventsText(entry.first), entry.second, nullptr);
        return data;
    }
};

TEST_F(EventsApiAnalytics, ValuesAreSentByTheirKindsInTheDictionarysOrder)
{
    // The row for 0.1f expects the double nearest to 0.1; plain widening would give about
    // 0.10000000149. The UInt32 4000000000 exceeds 2147483647, the largest int, and so keeps its
    // own kind. Byte and Char travel as int, an enum as the name of its value ("Moved" for 1), and
    // null as the text "null".
    ASSERT_EQ(0, Send("kinds", Data({{"f", EventsBoxed(EventsCoreClass("Single"), 0.1f)},
                                     {"d", EventsBoxed(EventsCoreClass("Double"), 0.25)},
                                     {"b", EventsBoxed(EventsCoreClass("Byte"), uint8_t(200))},
                                     {"u", EventsBoxed(EventsCoreClass("UInt32"), 4000000000u)},
                                     {"l", EventsBoxed(EventsCoreClass("Int64"), int64_t(-5))},
                                     {"c", EventsBoxed(EventsCoreClass("Char"), u'A')},
                                     {"t", EventsBoxed(EventsCoreClass("Boolean"), true)},
                                     {"s", reinterpret_cast<System_Object*>(EventsText("x"))},
                                     {"e", EventsBoxed(EventsEngineClass("TouchPhase"), 1)},
                                     {"n", nullptr}})));
    EXPECT_EQ("analytics kinds f=double:0.10000000000000001 d=double:0.25 b=int:200 u=uint32:4000000000 l=int64:-5 c=int:65 t=bool:true "
              "s=string:x e=string:Moved n=string:null",
              SentLine());
}

TEST_F(EventsApiAnalytics, EmptyAndNullDictionariesAndAClassValue)
{
    // The two cases take different paths, as the journal shows: an empty dictionary still creates
    // an event object, while a null one sends the bare name without creating any.
    EXPECT_EQ(0, Send("empty", Data({})));
    EXPECT_EQ((std::vector<std::string>{"create empty"}), EventsAnalytics().journal);
    EventsAnalytics().journal.clear();
    EXPECT_EQ(0, Send("bare", nullptr));
    EXPECT_EQ((std::vector<std::string>{"send bare"}), EventsAnalytics().journal);

    EventsAnalytics().journal.clear();
    auto* holder = tarvic::vm::Object::New(EventsFixtureClass("Holder"));
    const auto raised = RaisedBy(
        [&] {
            // The integer comes first on purpose: it is added before the holder, which is no
            // supported kind, raises. The journal then shows how far the work had got.
            Send("odd", Data({{"a", EventsBoxed(EventsCoreClass("Int32"), 1)}, {"h", reinterpret_cast<System_Object*>(holder)}}));
        });
    EXPECT_EQ("ArgumentException", raised.className);
    EXPECT_EQ((std::vector<std::string>{"create odd", "int a=1"}), EventsAnalytics().journal) << "the entries before it stay";
    for (const char* name : {"", static_cast<const char*>(nullptr)})
        EXPECT_EQ("ArgumentException", RaisedBy([&] { Send(name, nullptr); }).className);
}

TEST_F(EventsApiAnalytics, EveryResultCodeComesBackUnchanged)
{
    PrintingAnalyticsServices& services = EventsAnalytics();
    auto* one = Data({{"a", EventsBoxed(EventsCoreClass("Int32"), 1)}});
    // Each row after the first changes one setting, so its code belongs to that limit: 2 for
    // disabled, 3 for one parameter where none is allowed, 4 for an event over 4 bytes, and 5 for
    // an hourly allowance of 0.
    const struct
    {
        bool enabled;
        uint32_t maxParameters;
        size_t maxBytes;
        uint32_t perHour;
        int32_t code;
    } rows[] = {{true, 10, 500, 100, 0}, {false, 10, 500, 100, 2}, {true, 0, 500, 100, 3}, {true, 10, 4, 100, 4}, {true, 10, 500, 0, 5}};
    for (const auto& row : rows)
    {
        services.enabled = row.enabled;
        services.maxParameters = row.maxParameters;
        services.maxEventBytes = row.maxBytes;
        services.maxEventsPerHour = row.perHour;
        // Sends from earlier rows must not count towards this row's hourly limit.
        services.sentThisHour = 0;
        EXPECT_EQ(row.code, Send("coded", one)) << row.code;
    }
    // A handler made where the player has no client answers 1.
    services.enabled = true;
    // Must be set before the handler is constructed. The API's own handler may already hold a
    // client from an earlier send, so a separate one is made here. The hourly limit is still 0
    // from the last row, yet the answer is 1 and not 5, so the missing client decides.
    services.hasClient = false;
    auto* handler = reinterpret_cast<KorvaEngine_Analytics_KorvaAnalyticsHandler*>(tarvic::vm::Object::New(reinterpret_cast<TarvicClass*>(
        behaviour_testing::Manager().GetScriptingClass("KorvaEngine.dll", "KorvaEngine.Analytics", "KorvaAnalyticsHandler"))));
    KorvaEngine_Analytics_KorvaAnalyticsHandler_ctor(handler, nullptr);
    EXPECT_EQ(1, KorvaEngine_Analytics_KorvaAnalyticsHandler_CustomEvent_String(handler, EventsText("none"), nullptr));
    KorvaEngine_Analytics_KorvaAnalyticsHandler_Dispose(handler, nullptr);
}

TEST_F(EventsApiAnalytics, TheTrackerReadsItsFieldsAndKeepsOrClearsItsParameters)
{
    ScriptingClassPtr trackerClass = EventsTrackerClass();
    ASSERT_NE(nullptr, trackerClass);
    auto* tracker = reinterpret_cast<KorvaEngine_Analytics_AnalyticsTracker*>(NewBehaviour(trackerClass, "Tracker").GetInstance());
    tracker->eventName = EventsText("seen");
    Fixtures_Events_Listener* listener = NewListener();
    listener->hp = 5;
    listener->holder = reinterpret_cast<Fixtures_Events_Holder*>(tarvic::vm::Object::New(EventsFixtureClass("Holder")));
    listener->holder->level = 3;
    auto* target = reinterpret_cast<KorvaEngine_Object*>(listener);
    Fixtures_Events_EventProbe_Track(tracker, EventsText("hp"), target, EventsText("hp"), false, nullptr, nullptr);
    // The path is followed one name at a time: Inner leads to the holder made above, and level is
    // read from it, giving 3. The third parameter has no target and carries the fixed value 42.
    Fixtures_Events_EventProbe_Track(tracker, EventsText("level"), target, EventsText("Inner.level"), false, nullptr, nullptr);
    Fixtures_Events_EventProbe_Track(tracker, EventsText("fixed"), nullptr, nullptr, true, EventsBoxed(EventsCoreClass("Int32"), 42),
                                     nullptr);

    // Trigger 0: the life-cycle messages send nothing.
    KorvaEngine_Analytics_AnalyticsTracker_Start(tracker, nullptr);
    KorvaEngine_Analytics_AnalyticsTracker_OnEnable(tracker, nullptr);
    // SetUp cleared sentEvent, so null here proves that neither message sent anything.
    EXPECT_EQ(nullptr, EventsAnalytics().sentEvent);
    EXPECT_EQ(0, KorvaEngine_Analytics_AnalyticsTracker_TriggerEvent(tracker, nullptr));
    // The tracker sends its values as text, so the integer 5 arrives as a string, unlike in a
    // dictionary passed directly.
    EXPECT_EQ("analytics seen hp=string:5 level=string:3 fixed=string:42", SentLine());

    // A destroyed target leaves its parameter's last value.
    listener->hp = 6;
    DestroyListener(listener);
    EXPECT_EQ(0, KorvaEngine_Analytics_AnalyticsTracker_TriggerEvent(tracker, nullptr));
    EXPECT_EQ("analytics seen hp=string:5 level=string:3 fixed=string:42", SentLine());

    // A renamed parameter changes the names' hash: the dictionary starts again.
    Fixtures_Events_EventProbe_Rename(tracker, 2, EventsText("constant"), nullptr);
    EXPECT_EQ(0, KorvaEngine_Analytics_AnalyticsTracker_TriggerEvent(tracker, nullptr));
    EXPECT_EQ("analytics seen constant=string:42", SentLine());

    // With trigger 2, Start sends.
    tracker->trigger = 2;
    // The expected text equals that of the previous send, so without this reset the check would
    // pass even if Start sent nothing.
    EventsAnalytics().sentEvent = nullptr;
    KorvaEngine_Analytics_AnalyticsTracker_Start(tracker, nullptr);
    EXPECT_EQ("analytics seen constant=string:42", SentLine());

    // A stored flag byte of 2 (scene data's bytes are stored as they are) is true.
    Fixtures_Events_EventProbe_Rename(tracker, 2, EventsText("fixed"), nullptr);
    Fixtures_Events_EventProbe_StoreFixedFlag(tracker, 2, 2, nullptr);
    EXPECT_EQ(0, KorvaEngine_Analytics_AnalyticsTracker_TriggerEvent(tracker, nullptr));
    EXPECT_EQ("analytics seen fixed=string:42", SentLine());
}

TEST_F(EventsApiAnalytics, ATrackedNameThatIsNeitherPropertyNorFieldRaises)
{
    ScriptingClassPtr trackerClass = EventsTrackerClass();
    auto* tracker = reinterpret_cast<KorvaEngine_Analytics_AnalyticsTracker*>(NewBehaviour(trackerClass, "Tracker").GetInstance());
    tracker->eventName = EventsText("seen");
    Fixtures_Events_Listener* listener = NewListener();
    // The target is alive and the name is the problem. A destroyed target is passed over quietly,
    // but an unknown name raises out of TriggerEvent, before anything is sent.
    Fixtures_Events_EventProbe_Track(tracker, EventsText("x"), reinterpret_cast<KorvaEngine_Object*>(listener), EventsText("nothing"),
                                     false, nullptr, nullptr);
    EXPECT_EQ("NullReferenceException", RaisedBy([&] { KorvaEngine_Analytics_AnalyticsTracker_TriggerEvent(tracker, nullptr); }).className);
    EXPECT_EQ(nullptr, EventsAnalytics().sentEvent) << "not sent";
}
} // namespace
