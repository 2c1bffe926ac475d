// Script objects over the EngineScripts program: component and object searches,
// script messages, destruction and invocations requested by scripts, and the
// native objects behind scriptable objects.

#include "Runtime/ScriptObjects/ScriptObjects.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/PPtr.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Exception.h"
#include "tools/TestSupport/LogRecorder.h"

namespace
{
// Takes the short class name and looks in one fixed namespace, so the fixture class "Transform"
// stays apart from the engine class of the same short name, which tests get through EngineClass.
ScriptingClassPtr ObjectFixture(const char* name)
{
    return behaviour_testing::FixtureClass("Fixtures.Objects", name);
}

// The searches and creation calls under test take a managed type object, while the fixture lookups
// give a class pointer; this bridges the two.
ScriptingObjectPtr TypeOf(ScriptingClassPtr klass)
{
    return GetScriptingTypeObjectOfClass(klass);
}

// The managed string or object field of the object, by the runtime's offsets.
template <class T> T* ManagedFieldSlot(ScriptingObjectPtr object, const char* name)
{
    // The lookup starts at the runtime class of the object, so the caller names the field alone. T
    // has to match the type the field is declared with, because the slot is reached by a plain
    // cast on the address.
    ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(object), name);
    EXPECT_NE(nullptr, field) << name;
    return reinterpret_cast<T*>(reinterpret_cast<char*>(object) + scripting_field_get_offset(field));
}

// Gives an empty string when nothing was raised, so one comparison can serve both the raising and
// the quiet cases of a table. Otherwise the result is the class name without its namespace and the
// message, as in "ArgumentException: Type cannot be null."
std::string ScriptObjectsExceptionText(ScriptingExceptionPtr exception)
{
    if (exception == nullptr)
        return "";
    const std::string message = ScriptingStringToEngineString(*ManagedFieldSlot<ScriptingStringPtr>(exception, "message")).c_str();
    return std::string(scripting_class_get_name(scripting_object_get_class(exception))) + ": " + message;
}

// What the managed hook calls: a test-chosen action with the object that
// reached the hook.
std::function<void(ScriptingObjectPtr)> s_ScriptObjectsHookAction;

// A std::function has no plain address to hand to managed code, so the managed side gets this
// function, which forwards to whatever action is set at the time of the call. With no action set
// it does nothing.
void ScriptObjectsHookTrampoline(ScriptingObjectPtr argument)
{
    if (s_ScriptObjectsHookAction)
        s_ScriptObjectsHookAction(argument);
}

void InstallScriptObjectsHook(std::function<void(ScriptingObjectPtr)> action)
{
    // The action is in place before the managed Install runs, so the trampoline has its target as
    // soon as the managed side knows the address.
    s_ScriptObjectsHookAction = std::move(action);
    ScriptingInvocation install(ObjectFixture("Hook"), "Install");
    // An empty std::function tests false, so InstallScriptObjectsHook(nullptr) passes 0 and takes
    // the hook down. The static is tested and not the parameter, whose content is unspecified
    // after the move.
    install.AddIntPtr(s_ScriptObjectsHookAction ? reinterpret_cast<intptr_t>(&ScriptObjectsHookTrampoline) : 0);
    ScriptingExceptionPtr exception = nullptr;
    install.Invoke(&exception);
    EXPECT_EQ(nullptr, exception);
}

// Runs the action from a managed frame; what it raised comes back as the
// managed exception.
ScriptingExceptionPtr RunFromManagedFrame(std::function<void(ScriptingObjectPtr)> action, ScriptingObjectPtr argument)
{
    // This is the same static that InstallScriptObjectsHook sets, so a run replaces the action of
    // an installed hook and leaves none behind.
    s_ScriptObjectsHookAction = std::move(action);
    ScriptingInvocation run(ObjectFixture("Hook"), "Run");
    run.AddIntPtr(reinterpret_cast<intptr_t>(&ScriptObjectsHookTrampoline));
    run.AddObject(argument);
    // The exception is a result that the caller compares, so the invocation is told not to log it.
    run.SetLogException(false);
    ScriptingExceptionPtr exception = nullptr;
    run.Invoke(&exception);
    // The action may capture locals of the calling test by reference; dropping it here keeps a
    // later trampoline call from reaching them.
    s_ScriptObjectsHookAction = nullptr;
    return exception;
}

// The scripting manager's script of the class, made when it has none.
void EnsureScriptForFixture(const char* className)
{
    // Lookups by class name go through the manager's scripts, so tests of such lookups call this
    // first. The script is not put among a test's owned objects, so TearDown leaves it in place,
    // and the search by class keeps a later call from adding a second one.
    ScriptingClassPtr klass = ObjectFixture(className);
    if (FindMonoScriptByClass(behaviour_testing::Manager().GetScripts(), klass) == nullptr)
        CreateMonoScriptForClass(klass);
}

// The cast is unchecked: the wrapper must stand for a MonoBehaviour, which holds for the instances
// of script components and of scriptable objects. A wrapper without a native object comes out as
// null.
MonoBehaviour* BehaviourOf(ScriptingObjectPtr instance)
{
    return static_cast<MonoBehaviour*>(GetCachedPtrFromScriptingWrapper(instance));
}

// The game objects of the wrapped components, in order; "null" for an empty slot.
std::string GameObjectNames(ScriptingArrayPtr array, uint32_t count)
{
    std::string names;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!names.empty())
            names += ' ';
        const auto* component = static_cast<const Korva::Component*>(
            GetCachedPtrFromScriptingWrapper(GetScriptingArrayObjectElement(array, static_cast<int32_t>(i))));
        names += component != nullptr ? component->GetGameObject().GetName() : "null";
    }
    return names;
}

// The search hands back its array as a plain object reference. The cast holds only for a request
// without singleResult and without a results list, since those give a component or null instead.
std::string GameObjectNames(ScriptingObjectPtr array)
{
    auto* components = reinterpret_cast<ScriptingArrayPtr>(array);
    return GameObjectNames(components, GetScriptingArraySize(components));
}

// Uses the same "null" text as the array form, so a single result can be compared with the first
// name of a list.
std::string GameObjectNameOf(ScriptingObjectPtr wrapper)
{
    const auto* component = static_cast<const Korva::Component*>(GetCachedPtrFromScriptingWrapper(wrapper));
    return component != nullptr ? component->GetGameObject().GetName() : "null";
}

// Fills the fields that most searches here vary; typedArray and resultsList keep the defaults of
// the request, and tests that need them set them afterwards. For recursive searches, direction 0
// goes down to the children and 1 goes up to the parents.
ComponentSearchRequest SearchRequest(GameObject& gameObject, ScriptingClassPtr klass, bool recursive, bool single, bool includeInactive,
                                     int32_t direction)
{
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    request.searchType = TypeOf(klass);
    request.recursive = recursive ? 1 : 0;
    request.singleResult = single ? 1 : 0;
    request.includeInactive = includeInactive ? 1 : 0;
    request.direction = direction;
    return request;
}

// Every test owns the objects it makes; they go, with every pending delayed
// call, when it ends.
class ScriptObjectsTest : public ::testing::Test
{
protected:
    // The clock and the journal are shared by all tests, so both start from a known state. Taking
    // the journal also empties it, which is why the result can be dropped here.
    void SetUp() override
    {
        SetClock(0.0);
        behaviour_testing::TakeJournal();
    }

    void TearDown() override
    {
        // The hook goes first: destroying the owned objects below can run script callbacks, and an
        // action left installed may hold references to locals of a test body that has already
        // returned.
        InstallScriptObjectsHook(nullptr);
        // Pending calls would otherwise carry over into the next test, where a clock step could
        // run them.
        GetDelayedCallManager().ClearAll();
        for (InstanceID instanceID : m_Owned)
        {
            // An owned object may be gone already, destroyed by the test itself or along with its
            // parent. Its identifier then resolves to null and the entry is skipped, which a
            // stored pointer could not tell.
            if (Object* object = Object::IDToPointer(instanceID))
            {
                // Some tests mark their objects persistent; the mark is taken off so that these
                // are destroyed like the others.
                SetIsPersistent(object, false);
                DestroyObjectHighLevel(object);
            }
        }
        // Drops whatever the scripts wrote while they were being destroyed.
        behaviour_testing::TakeJournal();
    }

    GameObject& NewGameObject(const char* name, GameObject* parent = nullptr, bool active = true)
    {
        // Ownership is recorded as soon as the object exists, so hook actions may call this in the
        // middle of a message and the new object still goes at the end. The reference is good only
        // until the object is destroyed; a test that destroys it keeps the identifier instead.
        GameObject* gameObject = CreateGameObjectWithName(name);
        m_Owned.push_back(gameObject->GetInstanceID());
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        if (!active)
            gameObject->SetActive(false);
        return *gameObject;
    }

    // A script component bound to the fixture class the way components added by
    // class are, its label set before it wakes.
    MonoBehaviour& AddScript(GameObject& gameObject, const char* className, const char* label = nullptr)
    {
        // Builds the component by hand, and the order matters: it is attached to its game object
        // first, then gets its managed instance, which has to exist before the label can be
        // written, and only then is it reset and woken. Journal lines written from the reset or
        // the awake can thus carry the label. The component is not recorded in m_Owned, because it
        // goes with its game object.
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, ObjectFixture(className), nullptr);
        // A fatal ASSERT needs a function that returns void, so a missing instance is recorded as
        // a plain failure and the label step checks for it again.
        EXPECT_NE(nullptr, behaviour->GetInstance()) << className;
        if (label != nullptr && behaviour->GetInstance() != nullptr)
            *ManagedFieldSlot<ScriptingStringPtr>(behaviour->GetInstance(), "label") = scripting_string_new_wrapper(label);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        return *behaviour;
    }

    // For objects made without NewGameObject, such as scriptable objects and scripts, which have
    // no owned game object to go with.
    void Own(Object& object) { m_Owned.push_back(object.GetInstanceID()); }

    static void SetClock(double time)
    {
        behaviour_testing::SteppedClock& clock = behaviour_testing::Clock();
        // All three times get the same value, so a call sees one time whichever of them it is
        // measured against. The frame count grows even when the time stays put, so
        // StepDelayedCallsTo(0.0) right after SetUp still counts as a new frame.
        clock.fixed = clock.frame = clock.active = time;
        ++clock.frameCount;
    }

    // The delayed calls of the phase after Update at that time.
    static void StepDelayedCallsTo(double time)
    {
        // The clock has to move before the update, which takes no time argument and so judges what
        // is due by the clock.
        SetClock(time);
        GetDelayedCallManager().Update(kRunDynamicFrameRate);
    }

    // Identifiers in order of creation. A parent is made before its children, so TearDown reaches
    // it first and the children's entries then find nothing. The object searches also use this
    // list to tell a test's objects from the rest.
    std::vector<InstanceID> m_Owned;
};

// ---- Component search ------------------------------------------------------

TEST_F(ScriptObjectsTest, NativeSearchWalksFollowTheInactiveRules)
{
    // root (inactive) -> a -> a1, root -> b (inactive) -> b1;
    // top -> mid (inactive) -> leaf.
    GameObject& root = NewGameObject("root");
    GameObject& a = NewGameObject("a", &root);
    GameObject& a1 = NewGameObject("a1", &a);
    GameObject& b = NewGameObject("b", &root, false);
    NewGameObject("b1", &b);
    // Switched off after the children are made: a and a1 keep their own active flag and are
    // inactive only through root, while b is switched off itself. The cases below depend on this
    // difference.
    root.SetActive(false);
    GameObject& top = NewGameObject("top");
    GameObject& mid = NewGameObject("mid", &top, false);
    GameObject& leaf = NewGameObject("leaf", &mid);

    // Each game object here has a Transform, so the components found spell out exactly which game
    // objects the walk accepted.
    ScriptingClassPtr transform = behaviour_testing::EngineClass("Transform");
    struct Case
    {
        const char* name;
        GameObject* start;
        bool recursive;
        bool includeInactive;
        int32_t direction;
        const char* found;
    };
    // Downwards, an object's own flag decides: root is the start and is searched although it is
    // off, a and a1 are on themselves, and b cuts off its subtree, giving "root a a1". Upwards,
    // the state in the hierarchy decides: leaf and mid drop out because mid is off, leaving top,
    // and from a1 nothing is left because a1, a and root are all inactive through root.
    const Case cases[] = {
        {"this game object alone, inactive", &root, false, false, 0, "root"},
        {"children, inactive subtrees left out", &root, true, false, 0, "root a a1"},
        {"children, inactive included", &root, true, true, 0, "root a a1 b b1"},
        {"parents, inactive in the hierarchy left out", &leaf, true, false, 1, "top"},
        {"parents, inactive included", &leaf, true, true, 1, "leaf mid top"},
        {"parents of an inactive start", &a1, true, false, 1, ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, GameObjectNames(FindComponentsOfType(
                               SearchRequest(*c.start, transform, c.recursive, false, c.includeInactive, c.direction))));
        // The single result is the first of the same walk.
        const std::string first = std::string(c.found).substr(0, std::string(c.found).find(' '));
        ScriptingObjectPtr single =
            FindComponentsOfType(SearchRequest(*c.start, transform, c.recursive, true, c.includeInactive, c.direction));
        // The expected name is the text up to the first space, or all of it when there is none,
        // because find then gives npos: "root a a1" becomes "root". A walk that finds nothing
        // gives a null single result, which GameObjectNameOf writes as "null".
        EXPECT_EQ(first.empty() ? "null" : first, GameObjectNameOf(single));
    }

    // The fast lookup looks at inactive game objects too.
    EXPECT_EQ(&root.GetTransform(), GetCachedPtrFromScriptingWrapper(FindComponentOfTypeFast(root, TypeOf(transform))));
}

TEST_F(ScriptObjectsTest, ArrayResultsAreTypedOnlyWhenAsked)
{
    GameObject& gameObject = NewGameObject("typed");
    ScriptingClassPtr transform = behaviour_testing::EngineClass("Transform");
    for (const bool typed : {false, true})
    {
        SCOPED_TRACE(typed);
        ComponentSearchRequest request = SearchRequest(gameObject, transform, false, false, false, 0);
        request.typedArray = typed ? 1 : 0;
        ScriptingObjectPtr array = FindComponentsOfType(request);
        ScriptingClassPtr element = typed ? transform : GetCommonScriptingClasses().component;
        // The contents are the same in both rounds, so the array's class is what tells them apart:
        // an array of the general component class by default, an array of Transform when
        // typedArray is set.
        EXPECT_EQ(scripting_array_class_get(element, 1), scripting_object_get_class(array));
        EXPECT_EQ("typed", GameObjectNames(array));
    }
}

// A walk keeps its first matches in room of its own and moves them to the
// heap when more come: each count around that room and its doublings keeps
// every match, in walk order.
TEST_F(ScriptObjectsTest, LongSearchesKeepEveryMatchInOrder)
{
    ScriptingClassPtr transform = behaviour_testing::EngineClass("Transform");
    // The counts sit just below, at and just above 16, and 33 is one past its double, 32.
    for (const int matches : {15, 16, 17, 33})
    {
        SCOPED_TRACE(matches);
        GameObject* chainRoot = nullptr;
        GameObject* last = nullptr;
        std::string expected;
        for (int i = 0; i < matches; ++i)
        {
            const std::string name = "m" + std::to_string(matches) + "_" + std::to_string(i);
            // Each object becomes the child of the one before, and the first has no parent, so the
            // chain allows a single walk order. The count is part of the name, as in "m15_0
            // m15_1", because the chains of earlier rounds live on until TearDown.
            last = &NewGameObject(name.c_str(), last);
            if (chainRoot == nullptr)
                chainRoot = last;
            expected += (i == 0 ? "" : " ") + name;
        }
        EXPECT_EQ(expected, GameObjectNames(FindComponentsOfType(SearchRequest(*chainRoot, transform, true, false, false, 0))));
    }
}

TEST_F(ScriptObjectsTest, ResultsListReusesItsArrayWhenLongEnough)
{
    ScriptingClassPtr transform = behaviour_testing::EngineClass("Transform");
    GameObject& junk = NewGameObject("junk");
    // This wrapper is put in all slots beforehand, so a slot that the search leaves untouched
    // reads "junk" in the names compared below.
    ScriptingObjectPtr junkWrapper = ScriptingWrapperFor(&junk.GetTransform());
    struct Case
    {
        int matches;
        bool sameArray;
        const char* items;
    };
    // The list starts with 8 slots. Three matches fit, and the five slots behind them are set to
    // null; eight fit exactly; nine do not, so the list gets a new array of exactly nine.
    const Case cases[] = {
        {3, true, "c0 c1 c2 null null null null null"},
        {8, true, "c0 c1 c2 c3 c4 c5 c6 c7"},
        {9, false, "c0 c1 c2 c3 c4 c5 c6 c7 c8"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.matches);
        GameObject* chainRoot = nullptr;
        GameObject* last = nullptr;
        for (int i = 0; i < c.matches; ++i)
        {
            last = &NewGameObject(("c" + std::to_string(i)).c_str(), last);
            if (chainRoot == nullptr)
                chainRoot = last;
        }

        ScriptingInvocation make(ObjectFixture("Hook"), "NewComponentList");
        make.AddInt(8);
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr list = make.Invoke(&exception);
        ASSERT_NE(nullptr, list);
        // The search fills the managed list through its private fields, so the test reads these by
        // name: _items is the backing array and _size the number of elements in use.
        ScriptingArrayPtr items = *ManagedFieldSlot<ScriptingArrayPtr>(list, "_items");
        ASSERT_EQ(8u, GetScriptingArraySize(items));
        for (int32_t i = 0; i < 8; ++i)
            SetScriptingArrayObjectElement(items, i, junkWrapper);
        // List enumerators compare this counter to notice a change, so a fill from native code has
        // to raise it as well. It is read before the search, and one search is expected to add
        // exactly one.
        const int32_t version = *ManagedFieldSlot<int32_t>(list, "_version");

        ComponentSearchRequest request = SearchRequest(*chainRoot, transform, true, false, false, 0);
        request.resultsList = list;
        // With a results list the matches go into the list, and the return value is null even
        // though there are matches.
        EXPECT_EQ(nullptr, FindComponentsOfType(request));

        ScriptingArrayPtr after = *ManagedFieldSlot<ScriptingArrayPtr>(list, "_items");
        EXPECT_EQ(c.sameArray, after == items);
        EXPECT_EQ(c.sameArray ? 8u : static_cast<uint32_t>(c.matches), GetScriptingArraySize(after));
        EXPECT_EQ(c.items, GameObjectNames(after, GetScriptingArraySize(after)));
        EXPECT_EQ(c.matches, *ManagedFieldSlot<int32_t>(list, "_size"));
        EXPECT_EQ(version + 1, *ManagedFieldSlot<int32_t>(list, "_version"));
        // Destroying the root takes the whole chain along; the identifiers left in m_Owned then
        // resolve to nothing in TearDown.
        DestroyObjectHighLevel(chainRoot);
    }
}

TEST_F(ScriptObjectsTest, NullSearchTypeRaisesArgumentException)
{
    GameObject& gameObject = NewGameObject("untyped");
    // Built without SearchRequest, which needs a class to make the type from; searchType keeps its
    // default and counts as missing.
    ComponentSearchRequest request;
    request.gameObject = &gameObject;
    const std::function<void()> searches[] = {
        [&] { FindComponentsOfType(request); },
        [&] { FindComponentOfTypeFast(gameObject, nullptr); },
    };
    for (const auto& search : searches)
    {
        std::string raised;
        // No managed frame lies between the test and the search, so the exception arrives as a C++
        // throw and is caught directly, unlike in RunFromManagedFrame. The text stays empty when
        // nothing is thrown, so a silent search fails the comparison too.
        try
        {
            search();
        }
        catch (const TarvicExceptionWrapper& wrapper)
        {
            raised = ScriptObjectsExceptionText(wrapper.exception);
        }
        EXPECT_EQ("ArgumentException: Type cannot be null.", raised);
    }
}

TEST_F(ScriptObjectsTest, ScriptSearchesMatchDerivedClassesAndInterfaces)
{
    // The order of the scripts matters: Quiet comes first, so a first-match search has to pass
    // over a script that does not fit, and the derived class comes before its base, so the first
    // Receiver is the derived one.
    GameObject& gameObject = NewGameObject("scripted");
    AddScript(gameObject, "Quiet");
    MonoBehaviour& derived = AddScript(gameObject, "DerivedReceiver", "derived");
    AddScript(gameObject, "Receiver", "receiver");

    // Reads the label field from each result, so it suits only searches whose matches have that
    // field.
    const auto labels = [](ScriptingObjectPtr result)
    {
        auto* array = reinterpret_cast<ScriptingArrayPtr>(result);
        std::string found;
        for (uint32_t i = 0; i < GetScriptingArraySize(array); ++i)
        {
            ScriptingObjectPtr instance = GetScriptingArrayObjectElement(array, static_cast<int32_t>(i));
            found += found.empty() ? "" : " ";
            found += ScriptingStringToEngineString(*ManagedFieldSlot<ScriptingStringPtr>(instance, "label")).c_str();
        }
        return found;
    };
    struct Case
    {
        const char* type;
        const char* found;
    };
    // A base class and an interface each match both labelled scripts, in the order they were
    // added; the derived class matches itself alone. An interface that none of the scripts
    // implements gives an empty array and not null, since the helper reads its size.
    const Case cases[] = {
        {"Receiver", "derived receiver"},
        {"DerivedReceiver", "derived"},
        {"IProbe", "derived receiver"},
        {"IUnimplemented", ""},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.type);
        EXPECT_EQ(c.found, labels(FindComponentsOfType(SearchRequest(gameObject, ObjectFixture(c.type), false, false, false, 0))));
    }
    EXPECT_EQ(derived.GetInstance(), FindComponentOfTypeFast(gameObject, TypeOf(ObjectFixture("IProbe"))));
    EXPECT_EQ(derived.GetInstance(), FindComponentOfTypeFast(gameObject, TypeOf(ObjectFixture("Receiver"))));
    // Script components are matched by the engine class they are made of too.
    EXPECT_EQ(3u, GetScriptingArraySize(reinterpret_cast<ScriptingArrayPtr>(FindComponentsOfType(
                      SearchRequest(gameObject, behaviour_testing::EngineClass("MonoBehaviour"), false, false, false, 0)))));
}

TEST_F(ScriptObjectsTest, SingleChildrenSearchSkipsInactiveSubtreesUnlessAsked)
{
    // root (inactive, Quiet) -> hidden (inactive) -> deep (Receiver).
    GameObject& root = NewGameObject("root");
    AddScript(root, "Quiet");
    GameObject& hidden = NewGameObject("hidden", &root, false);
    GameObject& deep = NewGameObject("deep", &hidden);
    MonoBehaviour& receiver = AddScript(deep, "Receiver", "deep");
    root.SetActive(false);

    // IProbe is found on deep alone. deep's own flag is on, but hidden above it is off, so the
    // walk that leaves out inactive objects stops at hidden and gives null; including inactive
    // objects lets it reach deep.
    ScriptingClassPtr probe = ObjectFixture("IProbe");
    EXPECT_EQ(nullptr, FindComponentsOfType(SearchRequest(root, probe, true, true, false, 0)));
    EXPECT_EQ(receiver.GetInstance(), FindComponentsOfType(SearchRequest(root, probe, true, true, true, 0)));
    // The start is searched even when it is inactive.
    EXPECT_NE(nullptr, FindComponentsOfType(SearchRequest(root, ObjectFixture("Quiet"), true, true, false, 0)));
}

TEST_F(ScriptObjectsTest, ComponentByTypeNamePrefersEngineClassesThenScripts)
{
    EnsureScriptForFixture("Transform");
    EnsureScriptForFixture("Receiver");
    GameObject& gameObject = NewGameObject("named");
    // This script shares its short class name with the engine component, so both could answer to
    // "Transform". The two checks below show that the engine component is returned.
    MonoBehaviour& sameName = AddScript(gameObject, "Transform");
    AddScript(gameObject, "Quiet");
    MonoBehaviour& derived = AddScript(gameObject, "DerivedReceiver", "derived");
    AddScript(gameObject, "Receiver", "receiver");

    EXPECT_EQ(&gameObject.GetTransform(), GetCachedPtrFromScriptingWrapper(FindComponentByTypeName(gameObject, "Transform")));
    EXPECT_NE(sameName.GetInstance(), FindComponentByTypeName(gameObject, "Transform"));
    // Through the script of that class name: the first component of the class or a derived one.
    EXPECT_EQ(derived.GetInstance(), FindComponentByTypeName(gameObject, "Receiver"));
    // Without a script of that name, by the components' full class names.
    ScriptingObjectPtr quiet = FindComponentByTypeName(gameObject, "Fixtures.Objects.Quiet");
    ASSERT_NE(nullptr, quiet);
    EXPECT_EQ(ObjectFixture("Quiet"), scripting_object_get_class(quiet));
    EXPECT_EQ(nullptr, FindComponentByTypeName(gameObject, ""));
    EXPECT_EQ(nullptr, FindComponentByTypeName(gameObject, "Nothing"));
}

// ---- Object search ---------------------------------------------------------

// The owned objects among the wrappers, by name, in the array's order.
std::string OwnedObjectNames(ScriptingArrayPtr array, const std::vector<InstanceID>& owned)
{
    // The search covers all loaded objects, including any the test environment keeps, so the
    // results are cut down to the identifiers the caller passes in.
    std::string names;
    for (uint32_t i = 0; i < GetScriptingArraySize(array); ++i)
    {
        const Object* object = GetCachedPtrFromScriptingWrapper(GetScriptingArrayObjectElement(array, static_cast<int32_t>(i)));
        if (object == nullptr || std::find(owned.begin(), owned.end(), object->GetInstanceID()) == owned.end())
            continue;
        names += names.empty() ? "" : " ";
        names += object->GetName();
    }
    return names;
}

TEST_F(ScriptObjectsTest, FindAllObjectsOfTypeKeepsSceneObjectsInModeOne)
{
    // Made in reverse so that ascending identifiers give the names in order.
    GameObject& hidden = NewGameObject("hidden");
    hidden.SetHideFlags(4);
    GameObject& stored = NewGameObject("stored");
    SetIsPersistent(&stored, true);
    NewGameObject("inactive", nullptr, false);
    NewGameObject("active");

    ScriptingObjectPtr type = TypeOf(behaviour_testing::EngineClass("GameObject"));
    // The names come out in the reverse of the order of creation. hidden, with its hide flags set,
    // is missing from both lists, while stored, which is persistent, and inactive drop out only
    // when scene objects alone are asked for.
    EXPECT_EQ("active inactive stored", OwnedObjectNames(FindAllObjectsOfType(type, kFindAllObjects), m_Owned));
    EXPECT_EQ("active", OwnedObjectNames(FindAllObjectsOfType(type, kFindSceneObjectsOnly), m_Owned));
}

TEST_F(ScriptObjectsTest, FindAllObjectsOfTypeKeepsScriptableObjectsButNotStoredOnesInModeOne)
{
    ScriptingObjectPtr settings = CreateScriptableObjectFromType(TypeOf(ObjectFixture("Settings")), true);
    // Made second, so it has the lower identifier and comes first in the result: "stored loose".
    ScriptingObjectPtr stored = CreateScriptableObjectFromType(TypeOf(ObjectFixture("Settings")), true);
    ASSERT_NE(nullptr, settings);
    ASSERT_NE(nullptr, stored);
    // The search and the ownership list deal in native objects, so the name, the identifier and
    // the persistent mark all belong to the MonoBehaviour behind the managed instance.
    Own(*BehaviourOf(settings));
    Own(*BehaviourOf(stored));
    BehaviourOf(settings)->SetName("loose");
    BehaviourOf(stored)->SetName("stored");
    SetIsPersistent(BehaviourOf(stored), true);
    GameObject& gameObject = NewGameObject("holder", nullptr, false);
    AddScript(gameObject, "Receiver", "inactive");

    ScriptingObjectPtr scriptable = TypeOf(GetCommonScriptingClasses().scriptableObject);
    EXPECT_EQ("stored loose", OwnedObjectNames(FindAllObjectsOfType(scriptable, kFindAllObjects),
                                               {BehaviourOf(settings)->GetInstanceID(), BehaviourOf(stored)->GetInstanceID()}));
    EXPECT_EQ("loose", OwnedObjectNames(FindAllObjectsOfType(TypeOf(ObjectFixture("Settings")), kFindSceneObjectsOnly),
                                        {BehaviourOf(settings)->GetInstanceID(), BehaviourOf(stored)->GetInstanceID()}));
    // A script component of an inactive game object is no scene object.
    EXPECT_EQ(0u, GetScriptingArraySize(FindAllObjectsOfType(TypeOf(ObjectFixture("Receiver")), kFindSceneObjectsOnly)));
    // Neither this count nor the one before is filtered by owner, so they rely on the TearDown of
    // earlier tests having destroyed their own Receiver components.
    EXPECT_EQ(1u, GetScriptingArraySize(FindAllObjectsOfType(TypeOf(ObjectFixture("Receiver")), kFindAllObjects)));
}

TEST_F(ScriptObjectsTest, FindAllObjectsOfTypeFindsMoreObjectsThanTheStackBufferHolds)
{
    for (int i = 0; i < 300; ++i)
        NewGameObject("many");
    ScriptingArrayPtr found = FindAllObjectsOfType(TypeOf(behaviour_testing::EngineClass("GameObject")), kFindAllObjects);
    // Collected in the order of the result and not in that of m_Owned, so the sort check is about
    // the search itself. It would not hold by accident, as identifiers go down with each object
    // made.
    std::vector<InstanceID> owned;
    for (uint32_t i = 0; i < GetScriptingArraySize(found); ++i)
    {
        const Object* object = GetCachedPtrFromScriptingWrapper(GetScriptingArrayObjectElement(found, static_cast<int32_t>(i)));
        if (object != nullptr && std::find(m_Owned.begin(), m_Owned.end(), object->GetInstanceID()) != m_Owned.end())
            owned.push_back(object->GetInstanceID());
    }
    EXPECT_EQ(300u, owned.size());
    EXPECT_TRUE(std::is_sorted(owned.begin(), owned.end()));
}

TEST_F(ScriptObjectsTest, FindAllObjectsOfTypeRejectsTypesThatAreNoEngineObjects)
{
    LogRecorder log;
    // Unlike the component searches, which raise an exception for a null type, this one logs an
    // error and returns null. A type that exists but is no engine object gets a message of its own
    // that names the class.
    EXPECT_EQ(nullptr, FindAllObjectsOfType(nullptr, kFindAllObjects));
    EXPECT_EQ(nullptr,
              FindAllObjectsOfType(TypeOf(scripting_class_from_name(scripting_get_corlib(), "System", "String")), kFindAllObjects));
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: Invalid Type", kLogTypeError));
    EXPECT_EQ(1, log.Count("FindAllObjectsOfType: The type has to be derived from KorvaEngine.Object. Type is String.", kLogTypeError));
}

// ---- Messages --------------------------------------------------------------

TEST_F(ScriptObjectsTest, MessageReachesEveryScriptWithTheMethodWhateverTheOptions)
{
    GameObject& gameObject = NewGameObject("target");
    AddScript(gameObject, "Receiver", "first");
    AddScript(gameObject, "Quiet");
    AddScript(gameObject, "DerivedReceiver", "second");
    // Both option values give the same results, even for a method that no script has. The return
    // value tells whether any script took the message: true for Ping and Take, false for Nobody.
    // Quiet sits between the two receivers to show that the walk goes on past a script without the
    // method.
    for (const int32_t options : {0, 1})
    {
        SCOPED_TRACE(options);
        EXPECT_TRUE(SendScriptMessageToGameObject(gameObject, "Ping", nullptr, options));
        EXPECT_EQ("first Ping\nsecond Ping\n", behaviour_testing::TakeJournal());
        EXPECT_TRUE(SendScriptMessageToGameObject(gameObject, EngineString("Take"),
                                                  reinterpret_cast<ScriptingObjectPtr>(scripting_string_new_wrapper("value")), options));
        EXPECT_EQ("first Take value\nsecond Take value\n", behaviour_testing::TakeJournal());
        EXPECT_FALSE(SendScriptMessageToGameObject(gameObject, "Nobody", nullptr, options));
        EXPECT_EQ("", behaviour_testing::TakeJournal());
    }

    // The scripts are still there and have the method, but an inactive game object takes no
    // messages, so the result is false.
    gameObject.SetActive(false);
    EXPECT_FALSE(SendScriptMessageToGameObject(gameObject, "Ping", nullptr, 0));
    EXPECT_EQ("", behaviour_testing::TakeJournal());
}

TEST_F(ScriptObjectsTest, ReceiverThatDestroysTheGameObjectEndsTheMessage)
{
    GameObject& gameObject = NewGameObject("doomed");
    // Kept because the reference cannot be used once the hook has destroyed the game object.
    const InstanceID instanceID = gameObject.GetInstanceID();
    AddScript(gameObject, "Receiver", "first");
    AddScript(gameObject, "Receiver", "second");
    InstallScriptObjectsHook([](ScriptingObjectPtr receiver)
                             { DestroyObjectImmediateFromScript(BehaviourOf(receiver)->GetGameObjectPtr(), true); });
    // The first receiver writes its line and then destroys the game object, so the second is not
    // called. The result is still true, since one script did take the message.
    EXPECT_TRUE(SendScriptMessageToGameObject(gameObject, "Hooked", nullptr, 0));
    EXPECT_EQ("first Hooked\n", behaviour_testing::TakeJournal());
    EXPECT_EQ(nullptr, Object::IDToPointer(instanceID));
}

TEST_F(ScriptObjectsTest, MessageWhileObjectsAwakeWarnsAndIsStillSent)
{
    GameObject& gameObject = NewGameObject("early");
    AddScript(gameObject, "Receiver", "early");
    LogRecorder log;
    // The bit is added to the flags already set, and the previous value is kept, so that the
    // restore below leaves the shared state as it was found.
    const int32_t previous = SetDisallowImmediateDestruction(IsImmediateDestructionDisallowed() | kAwakingOrCheckingObjects);
    EXPECT_TRUE(SendScriptMessageToGameObject(gameObject, "Ping", nullptr, 0));
    SetDisallowImmediateDestruction(previous);
    EXPECT_EQ(1, log.Count("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.", kLogTypeWarning));
    EXPECT_EQ("early Ping\n", behaviour_testing::TakeJournal());
    // With the flag restored the same call is silent: the recorder still holds the earlier
    // warning, so a count that stays at 1 means no new one.
    EXPECT_TRUE(SendScriptMessageToGameObject(gameObject, "Ping", nullptr, 0));
    EXPECT_EQ(1, log.CountContaining("SendMessage cannot be called during Awake", kLogTypeWarning));
}

TEST_F(ScriptObjectsTest, UpwardsAndBroadcastWalkTheHierarchy)
{
    GameObject& top = NewGameObject("top");
    AddScript(top, "Receiver", "top");
    GameObject& left = NewGameObject("left", &top);
    AddScript(left, "Receiver", "left");
    GameObject& leftLeaf = NewGameObject("leftLeaf", &left);
    AddScript(leftLeaf, "Receiver", "leftLeaf");
    GameObject& right = NewGameObject("right", &top);
    AddScript(right, "Quiet");

    // Upwards the message goes to the start first and then from parent to parent. The broadcast
    // further down sends to a game object before its children, and finishes left's branch,
    // leftLeaf included, before right.
    EXPECT_TRUE(SendScriptMessageUpwards(leftLeaf, "Ping", nullptr, 0));
    EXPECT_EQ("leftLeaf Ping\nleft Ping\ntop Ping\n", behaviour_testing::TakeJournal());
    EXPECT_FALSE(SendScriptMessageUpwards(right, EngineString("Nobody"), nullptr, 0));

    EXPECT_TRUE(BroadcastScriptMessage(top, EngineString("Ping"), nullptr, 0));
    EXPECT_EQ("top Ping\nleft Ping\nleftLeaf Ping\n", behaviour_testing::TakeJournal());
    // top has a Ping receiver, but a broadcast goes down only, and right itself holds just Quiet,
    // so nothing takes the message.
    EXPECT_FALSE(BroadcastScriptMessage(right, "Ping", nullptr, 0));
}

TEST_F(ScriptObjectsTest, BroadcastTakesTheChildrenBeforeSendingToThem)
{
    GameObject& top = NewGameObject("top");
    AddScript(top, "Receiver", "top");
    GameObject& first = NewGameObject("first", &top);
    AddScript(first, "Receiver", "first");
    GameObject& second = NewGameObject("second", &top);
    AddScript(second, "Receiver", "second");
    GameObject& third = NewGameObject("third", &top);
    AddScript(third, "Receiver", "third");
    // The first child's receiver destroys its next sibling and adds a new one.
    const InstanceID secondID = second.GetInstanceID();
    InstallScriptObjectsHook(
        [&](ScriptingObjectPtr receiver)
        {
            // The receiver on top runs the hook as well; without this check it would already
            // destroy second and add late before the children are taken.
            if (BehaviourOf(receiver)->GetGameObjectPtr() != &first)
                return;
            DestroyObjectImmediateFromScript(Object::IDToPointer(secondID), false);
            AddScript(NewGameObject("late", &top), "Receiver", "late");
        });
    EXPECT_TRUE(BroadcastScriptMessage(top, "Hooked", nullptr, 0));
    // second was among the children taken but is gone when its turn comes, so it is skipped. late
    // was added after they were taken and is not visited, while third still gets the message.
    EXPECT_EQ("top Hooked\nfirst Hooked\nthird Hooked\n", behaviour_testing::TakeJournal());
}

TEST_F(ScriptObjectsTest, WalksEndWhenAReceiverDestroysTheGameObjectItWasSentTo)
{
    InstallScriptObjectsHook([](ScriptingObjectPtr receiver)
                             { DestroyObjectImmediateFromScript(BehaviourOf(receiver)->GetGameObjectPtr(), false); });
    // The hook stays installed for both rounds, and each round builds its own pair, because the
    // message destroys one or both of its objects.
    for (const bool upwards : {true, false})
    {
        SCOPED_TRACE(upwards);
        GameObject& top = NewGameObject("top");
        AddScript(top, "Receiver", "top");
        GameObject& child = NewGameObject("child", &top);
        AddScript(child, "Receiver", "child");
        const InstanceID topID = top.GetInstanceID();
        if (upwards)
        {
            // child is destroyed by its own receiver, so the walk has no object left to go up
            // from: top gets no message and stays alive.
            EXPECT_TRUE(SendScriptMessageUpwards(child, "Hooked", nullptr, 0));
            EXPECT_EQ("child Hooked\n", behaviour_testing::TakeJournal());
            EXPECT_EQ(&top, Object::IDToPointer(topID));
        }
        else
        {
            // top is destroyed before its children get their turn and takes child along, so only
            // the first line is written.
            EXPECT_TRUE(BroadcastScriptMessage(top, "Hooked", nullptr, 0));
            EXPECT_EQ("top Hooked\n", behaviour_testing::TakeJournal());
            EXPECT_EQ(nullptr, Object::IDToPointer(topID));
        }
    }
}

// ---- Destruction -----------------------------------------------------------

TEST_F(ScriptObjectsTest, DestroyWithoutDelayDisablesBehavioursOfTheObjectAndItsChildrenFirst)
{
    GameObject& top = NewGameObject("top");
    MonoBehaviour& own = AddScript(top, "Receiver", "own");
    GameObject& child = NewGameObject("child", &top);
    MonoBehaviour& childBehaviour = AddScript(child, "Receiver", "child");
    GameObject& grandchild = NewGameObject("grandchild", &child);
    MonoBehaviour& grandchildBehaviour = AddScript(grandchild, "Receiver", "grandchild");
    const InstanceID topID = top.GetInstanceID();

    // Even with no delay the destruction is left to a delayed call, so top can still be found
    // right after. Disabling happens at once, and reaches the behaviours of the object and of its
    // direct children; the grandchild keeps its enabled state until the object goes.
    DestroyObjectFromScript(topID, 0.0f);
    ASSERT_EQ(&top, Object::IDToPointer(topID));
    EXPECT_FALSE(own.GetEnabled());
    EXPECT_FALSE(childBehaviour.GetEnabled());
    EXPECT_TRUE(grandchildBehaviour.GetEnabled());

    // The time is unchanged, but a zero delay is already due at 0.0, so one update carries out the
    // destruction.
    StepDelayedCallsTo(0.0);
    EXPECT_EQ(nullptr, Object::IDToPointer(topID));
}

TEST_F(ScriptObjectsTest, DestroyWithoutDelaySkipsBehavioursThatOnDisableDestroyed)
{
    GameObject& top = NewGameObject("top");
    AddScript(top, "DisableHook");
    GameObject& child = NewGameObject("child", &top);
    AddScript(child, "Receiver", "child");
    const InstanceID topID = top.GetInstanceID();
    const InstanceID childID = child.GetInstanceID();
    // Runs when the script on top is disabled, and destroys child before the turn of its behaviour
    // comes. The disabling pass then has to notice that this behaviour is gone.
    InstallScriptObjectsHook([&](ScriptingObjectPtr) { DestroyObjectImmediateFromScript(Object::IDToPointer(childID), false); });

    DestroyObjectFromScript(topID, 0.0f);
    EXPECT_EQ(nullptr, Object::IDToPointer(childID));
    // What remains to be checked is the scheduled destruction of top, so the hook is taken down
    // before the step.
    InstallScriptObjectsHook(nullptr);
    StepDelayedCallsTo(0.0);
    EXPECT_EQ(nullptr, Object::IDToPointer(topID));
}

TEST_F(ScriptObjectsTest, DelayedDestroyLeavesBehavioursEnabledUntilItIsDue)
{
    GameObject& gameObject = NewGameObject("later");
    MonoBehaviour& behaviour = AddScript(gameObject, "Receiver", "later");
    const InstanceID behaviourID = behaviour.GetInstanceID();

    // The target is the component, not its game object. Asked for at time 0 with a delay of 1, it
    // is still there at 0.5 and goes at exactly 1.0, leaving the Transform as the one component of
    // the game object.
    DestroyObjectFromScript(behaviourID, 1.0f);
    EXPECT_TRUE(behaviour.GetEnabled());
    StepDelayedCallsTo(0.5);
    EXPECT_EQ(&behaviour, Object::IDToPointer(behaviourID));
    StepDelayedCallsTo(1.0);
    EXPECT_EQ(nullptr, Object::IDToPointer(behaviourID));
    EXPECT_EQ(1u, gameObject.GetComponentCount());

    MonoBehaviour& immediate = AddScript(gameObject, "Receiver", "now");
    // A negative delay is treated like none: the behaviour is disabled at once.
    DestroyObjectFromScript(immediate.GetInstanceID(), -1.0f);
    EXPECT_FALSE(immediate.GetEnabled());
}

TEST_F(ScriptObjectsTest, DestroyOfNothingSchedulesNothing)
{
    GameObject& gameObject = NewGameObject("gone");
    const InstanceID goneID = gameObject.GetInstanceID();
    DestroyObjectHighLevel(&gameObject);
    // Counted after the direct destruction, so the comparison covers just the two requests below,
    // one for identifier 0 and one for an object that no longer exists.
    const size_t calls = GetDelayedCallManager().GetCallCount();
    DestroyObjectFromScript(0, 0.0f);
    DestroyObjectFromScript(goneID, 0.0f);
    EXPECT_EQ(calls, GetDelayedCallManager().GetCallCount());
}

// ---- Invocations -----------------------------------------------------------

TEST_F(ScriptObjectsTest, InvokeRefusesRepeatRatesUpToTheMinimum)
{
    GameObject& gameObject = NewGameObject("invoker");
    MonoBehaviour& behaviour = AddScript(gameObject, "Receiver", "invoker");
    struct Case
    {
        float repeatRate;
        bool raises;
    };
    // The limit itself, 0.00001, is refused and 0.00002 is accepted. Zero is accepted too, as it
    // means a single call without repeats, while a negative rate is refused and not taken for
    // zero.
    const Case cases[] = {{0.000001f, true}, {0.00001f, true}, {-0.5f, true}, {0.0f, false}, {0.00002f, false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.repeatRate);
        // Removes the invocation that an accepted round left behind, so that the count taken next
        // is a clean base and IsInvokingScriptMethod speaks for this round alone.
        CancelAllScriptMethodInvokes(behaviour);
        const size_t calls = GetDelayedCallManager().GetCallCount();
        // The refusal is raised as a managed exception, so the call is made from below a managed
        // frame and the exception comes back as a value. The receiver passed to the action is the
        // behaviour's own instance.
        ScriptingExceptionPtr raised = RunFromManagedFrame(
            [&](ScriptingObjectPtr receiver)
            { InvokeScriptMethodDelayed(*BehaviourOf(receiver), scripting_string_new_wrapper("Tick"), 1.0f, c.repeatRate); },
            behaviour.GetInstance());
        EXPECT_EQ(c.raises ? "KorvaException: Invoke repeat rate has to be larger than 0.00001F)" : "", ScriptObjectsExceptionText(raised));
        EXPECT_EQ(c.raises ? calls : calls + 1, GetDelayedCallManager().GetCallCount());
        EXPECT_EQ(!c.raises, IsInvokingScriptMethod(behaviour, "Tick"));
    }
}

TEST_F(ScriptObjectsTest, InvokeCallsOnceOrEveryRepeatRateAfterTheDelay)
{
    GameObject& gameObject = NewGameObject("ticker");
    MonoBehaviour& once = AddScript(gameObject, "Receiver", "once");
    MonoBehaviour& repeated = AddScript(gameObject, "Receiver", "repeated");
    InvokeScriptMethodDelayed(once, scripting_string_new_wrapper("Tick"), 1.0f, 0.0f);
    InvokeScriptMethodDelayed(repeated, scripting_string_new_wrapper("Tick"), 1.0f, 0.5f);

    struct Step
    {
        double time;
        const char* journal;
    };
    // The first repeated call comes at the delay of 1.0 and the next ones 0.5 apart, at 1.5 and
    // 2.0. The steps at 0.9 and 1.4 fall just before a due time and must run nothing. At 1.0 both
    // calls are due and run in the order they were requested.
    const Step steps[] = {
        {0.9, ""}, {1.0, "once Tick\nrepeated Tick\n"}, {1.4, ""}, {1.5, "repeated Tick\n"}, {2.0, "repeated Tick\n"},
    };
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.time);
        StepDelayedCallsTo(step.time);
        EXPECT_EQ(step.journal, behaviour_testing::TakeJournal());
    }
    // A single call leaves the schedule when it has run, while the repeating one stays pending.
    EXPECT_FALSE(IsInvokingAnyScriptMethod(once));
    EXPECT_TRUE(IsInvokingScriptMethod(repeated, "Tick"));
}

TEST_F(ScriptObjectsTest, CancelRemovesOnlyInvocationsOfThatName)
{
    GameObject& gameObject = NewGameObject("cancelled");
    MonoBehaviour& behaviour = AddScript(gameObject, "Receiver", "cancelled");
    MonoBehaviour& other = AddScript(gameObject, "Receiver", "other");
    InvokeScriptMethodDelayed(behaviour, scripting_string_new_wrapper("Tick"), 1.0f, 0.5f);
    InvokeScriptMethodDelayed(behaviour, scripting_string_new_wrapper("Ping"), 1.0f, 0.0f);
    InvokeScriptMethodDelayed(other, scripting_string_new_wrapper("Tick"), 1.0f, 0.0f);
    const size_t calls = GetDelayedCallManager().GetCallCount();

    // "Tic" is a prefix of "Tick": names are compared whole, so nothing is removed.
    CancelScriptMethodInvoke(behaviour, "Tic");
    EXPECT_EQ(calls, GetDelayedCallManager().GetCallCount());
    EXPECT_TRUE(IsInvokingScriptMethod(behaviour, "Tick"));
    EXPECT_FALSE(IsInvokingScriptMethod(behaviour, "Tic"));

    // A cancel has to match both the behaviour and the name, so Ping on the same behaviour and
    // Tick on the other one both stay.
    CancelScriptMethodInvoke(behaviour, "Tick");
    EXPECT_FALSE(IsInvokingScriptMethod(behaviour, "Tick"));
    EXPECT_TRUE(IsInvokingScriptMethod(behaviour, "Ping"));
    EXPECT_TRUE(IsInvokingScriptMethod(other, "Tick"));

    CancelAllScriptMethodInvokes(behaviour);
    EXPECT_FALSE(IsInvokingAnyScriptMethod(behaviour));
    EXPECT_TRUE(IsInvokingAnyScriptMethod(other));
    // All three invocations would have been due by now; the one of the other behaviour is the only
    // one left to run.
    StepDelayedCallsTo(1.0);
    EXPECT_EQ("other Tick\n", behaviour_testing::TakeJournal());
}

// ---- Scriptable objects ----------------------------------------------------

TEST_F(ScriptObjectsTest, ScriptableObjectByNameNeedsAScriptableObjectScriptWithClass)
{
    EnsureScriptForFixture("Receiver");
    EnsureScriptForFixture("Settings");
    // A script object whose class name stands for no class: resolving it finds nothing, yet it is
    // put among the manager's scripts, so the lookup by name finds a script without a class.
    auto* ghost = static_cast<MonoScript*>(
        CreateObjectFromClassRecord(&MonoScript::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    Own(*ghost);
    ghost->Init("Ghost", "Fixtures.Objects", "BehaviourFixtures.dll", 0, Hash128(), false);
    ghost->ResolveScriptClass();
    behaviour_testing::Manager().GetScripts().insert(PPtr<MonoScript>(ghost));

    struct Case
    {
        const char* name;
        const char* error;
    };
    // The refusals differ by how far the lookup gets: no script of that name, a script whose class
    // has the wrong base, and a script that has no class. Each returns null and logs one error.
    const Case cases[] = {
        {"Nothing", "Instance of Nothing couldn't be created because there is no script with that name."},
        {"Receiver", "Instance of Receiver couldn't be created. The the script class needs to derive from ScriptableObject."},
        {"Ghost", "Instance of Ghost couldn't be created. All script needs to successfully compile first!"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogRecorder log;
        EXPECT_EQ(nullptr, CreateScriptableObjectByName(c.name));
        EXPECT_EQ(1, log.Count(c.error, kLogTypeError));
    }

    ScriptingObjectPtr settings = CreateScriptableObjectByName("Settings");
    ASSERT_NE(nullptr, settings);
    // The managed instance is backed by a MonoBehaviour without a game object, so no game object
    // takes it along and the test has to own it.
    MonoBehaviour* carrier = BehaviourOf(settings);
    Own(*carrier);
    EXPECT_EQ(ObjectFixture("Settings"), scripting_object_get_class(settings));
    EXPECT_EQ(nullptr, carrier->GetGameObjectPtr());
    EXPECT_EQ(kScriptKindScriptableObject, carrier->GetScriptType());
    EXPECT_EQ("Settings", carrier->GetScript()->GetScriptClassName());
    // The manager's set outlives the test, so the entry is removed before TearDown destroys the
    // ghost and would leave it pointing at nothing.
    behaviour_testing::Manager().GetScripts().erase(PPtr<MonoScript>(ghost));
}

TEST_F(ScriptObjectsTest, ScriptableObjectFromTypeWakesOnlyWhenAsked)
{
    EXPECT_EQ(nullptr, CreateScriptableObjectFromType(nullptr, true));
    // An abstract class makes no instance.
    EXPECT_EQ(nullptr, CreateScriptableObjectFromType(TypeOf(ObjectFixture("AbstractSettings")), true));
    // The instance and its native object exist in both rounds; the flag decides just whether the
    // object is woken.
    for (const bool awake : {false, true})
    {
        SCOPED_TRACE(awake);
        ScriptingObjectPtr settings = CreateScriptableObjectFromType(TypeOf(ObjectFixture("Settings")), awake);
        ASSERT_NE(nullptr, settings);
        MonoBehaviour* carrier = BehaviourOf(settings);
        Own(*carrier);
        EXPECT_EQ(ObjectFixture("Settings"), scripting_object_get_class(settings));
        EXPECT_EQ(awake, carrier->GetDidAwake());
    }
}

TEST_F(ScriptObjectsTest, ScriptableObjectDestroyedByItsAwakeGivesNull)
{
    // The class runs the hook while it wakes, so its native object is destroyed in the middle of
    // the creation call. The call then returns null and not a wrapper with nothing behind it, and
    // the test has nothing to own.
    InstallScriptObjectsHook([](ScriptingObjectPtr instance) { DestroyObjectImmediateFromScript(BehaviourOf(instance), false); });
    EXPECT_EQ(nullptr, CreateScriptableObjectFromType(TypeOf(ObjectFixture("AwakeHook")), true));
}

TEST_F(ScriptObjectsTest, ScriptableObjectMadeWithNewGetsItsNativeObjectAndAWarning)
{
    // Allocates the managed object alone, as a script's own new would, so there is no native
    // object behind it until the next call makes one and ties it to this same instance.
    ScriptingObjectPtr instance = scripting_object_new(ObjectFixture("Settings"));
    LogRecorder log;
    CreateNativeObjectForScriptableObject(instance);
    MonoBehaviour* carrier = BehaviourOf(instance);
    ASSERT_NE(nullptr, carrier);
    Own(*carrier);
    EXPECT_EQ(instance, carrier->GetInstance());
    EXPECT_EQ(1, log.Count("Fixtures.Objects.Settings must be instantiated using the ScriptableObject.CreateInstance method instead of new "
                           "Settings.",
                           kLogTypeWarning));

    // A second call finds the native object already there: the carrier stays the same and the
    // warning count remains at 1.
    CreateNativeObjectForScriptableObject(instance);
    EXPECT_EQ(carrier, BehaviourOf(instance));
    EXPECT_EQ(1, log.CountContaining("must be instantiated using the ScriptableObject.CreateInstance method", kLogTypeWarning));
}
} // namespace
