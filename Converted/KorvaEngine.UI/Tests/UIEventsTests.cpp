// The UI library's event records, pools, dispatch, selection and raycaster
// registry (Converted/KorvaEngine.UI/eventsystems) called as converted code
// calls them, over the UIFixtures probes on engine game objects: tables of
// the rows that matter.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CameraPage.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Renderers/RendererPage.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Mono/ScriptTransferCommands.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/TestSupport/TransferTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/MetadataCache.h"
#include "libtarvic/include/vm/EntryCall.h"
#include "libtarvic/include/vm/Generics.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Runtime.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"
#include "Converted/KorvaEngine.UI/Tests/UITestSupport.h"

namespace
{
// The value is shared by the tests of this file, with 0 for a free cursor. A test that sets it to
// 1 must put back 0 before it returns, or the next mouse test would find its pointer off screen.
int32_t s_CursorLock = 0;
} // namespace

// The cursor lock the mouse road reads, set by the tests.
extern "C" [[gnu::used]] int32_t __wrap__ZN5korva6icalls11KorvaEngine6Cursor13get_lockStateEv()
{
    // The linker's wrap option sends calls of a symbol to the same name with a __wrap_ prefix.
    // That is why the function carries the mangled name as plain C text, which has to match letter
    // by letter, and why it is marked used: no C++ code here calls it.
    return s_CursorLock;
}

namespace
{
using module_bindings_testing::s_Log;
using Pointer = KorvaEngine_EventSystems_PointerEventData;
using ui_testing::ErrorsLogged;
using ui_testing::ProbeClass;
using ui_testing::TakeEvents;
using ui_testing::UIClass;
using ui_testing::WrapperOf;

// Finds a class of the event namespace by its plain name. Nested classes, such as the trigger's
// Entry, are reached through their outer class instead.
TarvicClass* EventSystemsClass(const char* name)
{
    return UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", name);
}

// Allocates a managed object and views it as T. Nothing ties T to className, so the caller has to
// pass a matching pair. No constructor has run when it returns; NewPointer and NewAxis call theirs
// next.
template <typename T> T* NewRecord(const char* className)
{
    TarvicObject* record = tarvic::vm::Object::New(EventSystemsClass(className));
    return reinterpret_cast<T*>(record);
}

// Gives a constructed pointer record with null as its constructor argument, so that a test can
// dispatch without having an event system.
KorvaEngine_EventSystems_PointerEventData* NewPointer()
{
    auto* pointer = NewRecord<KorvaEngine_EventSystems_PointerEventData>("PointerEventData");
    KorvaEngine_EventSystems_PointerEventData_ctor(pointer, nullptr, nullptr);
    return pointer;
}

// The axis counterpart of NewPointer. It also serves as the record of the wrong type in the test
// that sends it to click handlers.
KorvaEngine_EventSystems_AxisEventData* NewAxis()
{
    auto* axis = NewRecord<KorvaEngine_EventSystems_AxisEventData>("AxisEventData");
    KorvaEngine_EventSystems_AxisEventData_ctor(axis, nullptr, nullptr);
    return axis;
}

// A callable of the same class as the reflected one over the recorded query
// of that name in UIFixtures.
template <typename Callable> Callable* RecordedQuery(Callable* reflected, const char* name)
{
    // The class is read from the reflected object itself, so the new callable has exactly the type
    // of the cache field it will replace.
    TarvicClass* callableClass = tarvic::vm::Object::GetClass(reinterpret_cast<TarvicObject*>(reflected));
    TarvicObject* recorded = tarvic::vm::Object::New(callableClass);
    // The constructor's two arguments are the target object and the method. The count of 2 in the
    // lookup selects that overload.
    const TarvicMethodInfo* constructor = tarvic::vm::Class::GetMethodFromName(callableClass, ".ctor", 2);
    // The lookup asks for three parameters, so a recorded query whose parameter count changes is
    // no longer found and the check below reports its name.
    const TarvicMethodInfo* target = tarvic::vm::Class::GetMethodFromName(ProbeClass("RecordedQueries"), name, 3);
    // An ASSERT cannot stand here, because it returns without a value and this function has a
    // result. The failure is recorded and the code goes on.
    EXPECT_NE(nullptr, target) << name;
    // The constructor runs through its entry address. The recorded query gets a null target, and
    // the method travels as an integer the size of a pointer, as the constructor's second
    // parameter expects.
    tarvic::vm::CallEntry<void>(tarvic::vm::MetadataCache::GetObjectEntry(constructor), recorded, constructor, static_cast<void*>(nullptr),
                                reinterpret_cast<intptr_t>(target));
    return reinterpret_cast<Callable*>(recorded);
}

// The base of the tests here. It adds to the library fixture a way to put a labelled event probe
// on a game object.
class UIEvents : public ui_testing::UILibraryTest
{
protected:
    // The probe writes a line of event name, object name and label for each event it gets. An
    // empty label therefore leaves a space before the line break, as in "OnPointerClick Box ".
    // Pass native to get the behaviour that can be switched on and off.
    UIFixtures_EventProbe* AddProbe(GameObject& gameObject, const char* label = "", MonoBehaviour** native = nullptr)
    {
        auto* probe = AddScript<UIFixtures_EventProbe>(gameObject, ProbeClass("EventProbe"), native);
        probe->label = module_bindings_testing::ManagedString(label);
        return probe;
    }
};

// ---- Records ---------------------------------------------------------------------------

TEST_F(UIEvents, PointerPressMovesTheLastPressOnlyWhenItChanges)
{
    KorvaEngine_GameObject* a = WrapperOf(NewGameObject("A"));
    KorvaEngine_GameObject* b = WrapperOf(NewGameObject("B"));
    const struct
    {
        KorvaEngine_GameObject* set;
        KorvaEngine_GameObject* press;
        KorvaEngine_GameObject* last;
    } steps[] = {
        {a, a, nullptr},       // from none to A: none moves into lastPress
        {a, a, nullptr},       // the same object keeps lastPress
        {b, b, a},             // another object moves A into lastPress
        {nullptr, nullptr, b}, // null moves B into lastPress
    };
    // One record serves all the rows, so each row starts from what the row before it left. The
    // presses A, A, B, null give the last presses null, null, A, B.
    KorvaEngine_EventSystems_PointerEventData* pointer = NewPointer();
    for (const auto& step : steps)
    {
        KorvaEngine_EventSystems_PointerEventData_set_pointerPress(pointer, step.set, nullptr);
        EXPECT_EQ(step.press, KorvaEngine_EventSystems_PointerEventData_get_pointerPress(pointer, nullptr));
        // The backing field is read directly, so the check sees what the setter stored without a
        // getter in between.
        EXPECT_EQ(step.last, pointer->lastPress_k_BackingField);
    }
}

TEST_F(UIEvents, ANewPointerRecordAndTheRaycastRecordStartAsDocumented)
{
    KorvaEngine_EventSystems_PointerEventData* pointer = NewPointer();
    // The same id, -1, is the one under which the mouse tests later fetch the left button's
    // record.
    EXPECT_EQ(-1, pointer->pointerId_k_BackingField);
    EXPECT_TRUE(pointer->useDragThreshold_k_BackingField);
    EXPECT_FALSE(pointer->eligibleForClick_k_BackingField);
    ASSERT_NE(nullptr, pointer->hovered);
    // The list is viewed as a list of objects just to read its size. The view must not be used to
    // read elements as another type.
    EXPECT_EQ(0, reinterpret_cast<System_Collections_Generic_List_System_Object*>(pointer->hovered)->size);
    // The record has no raycast result with a module yet, so there is no camera to give, and the
    // getter has to cope with that.
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_PointerEventData_get_enterEventCamera(pointer, nullptr));
    EXPECT_FALSE(KorvaEngine_EventSystems_PointerEventData_IsPointerMoving(pointer, nullptr));
    // A negative movement on one axis is enough to count as moving. A test for values above zero,
    // or for x alone, would miss it.
    pointer->delta_k_BackingField = KorvaEngine_Vector2{0.0f, -0.5f};
    EXPECT_TRUE(KorvaEngine_EventSystems_PointerEventData_IsPointerMoving(pointer, nullptr));

    KorvaEngine_EventSystems_RaycastResult result{};
    // The size pins the native layout to the managed one. Later tests view the storage of a
    // managed list as an array of this struct, and with another size each element after the first
    // would be read from the wrong place.
    EXPECT_EQ(72u, sizeof(result));
    // A zeroed record has no normal at all, while Clear sets the normal to (0, 1, 0). The check
    // before the call shows that the 1 comes from Clear.
    EXPECT_EQ(0.0f, result.worldNormal.y);
    KorvaEngine_EventSystems_RaycastResult_Clear(&result, nullptr);
    EXPECT_EQ(0.0f, result.worldNormal.x);
    EXPECT_EQ(1.0f, result.worldNormal.y);
    EXPECT_EQ(0.0f, result.worldNormal.z);
    // A cleared record has no object and no module, so it does not count as a hit.
    EXPECT_FALSE(KorvaEngine_EventSystems_RaycastResult_get_isValid(&result, nullptr));

    KorvaEngine_EventSystems_AxisEventData* axis = NewAxis();
    // 4 is the value for no direction, the same one that DetermineMoveDirection gives for a small
    // input in the table further down.
    EXPECT_EQ(4, axis->moveDir_k_BackingField);
    // Use and Reset belong to the abstract base record, so the axis record is passed as its base.
    // The same record goes through both calls, which shows that Reset takes back what Use set.
    KorvaEngine_EventSystems_AbstractEventData_Use(reinterpret_cast<KorvaEngine_EventSystems_AbstractEventData*>(axis), nullptr);
    EXPECT_TRUE(
        KorvaEngine_EventSystems_AbstractEventData_get_used(reinterpret_cast<KorvaEngine_EventSystems_AbstractEventData*>(axis), nullptr));
    KorvaEngine_EventSystems_AbstractEventData_Reset(reinterpret_cast<KorvaEngine_EventSystems_AbstractEventData*>(axis), nullptr);
    EXPECT_FALSE(
        KorvaEngine_EventSystems_AbstractEventData_get_used(reinterpret_cast<KorvaEngine_EventSystems_AbstractEventData*>(axis), nullptr));
}

TEST_F(UIEvents, AResultWhoseObjectWasDestroyedIsInvalid)
{
    GameObject& holder = NewGameObject("Holder");
    GameObject& hit = NewGameObject("Hit");
    auto* raycaster = AddScript<UIFixtures_BoxRaycaster>(holder, ProbeClass("BoxRaycaster"));
    KorvaEngine_EventSystems_RaycastResult result{};
    // Both the module and the object are filled in before the record is expected to be valid. The
    // object goes through the setter, the module straight into the field.
    result.module = reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(raycaster);
    KorvaEngine_EventSystems_RaycastResult_set_gameObject(&result, WrapperOf(hit), nullptr);
    EXPECT_TRUE(KorvaEngine_EventSystems_RaycastResult_get_isValid(&result, nullptr));
    // The text is taken while the object is alive. The number -2147483648 in it is the lowest
    // 32-bit integer, which this raycaster reports for both of its priorities.
    const std::string text = module_bindings_testing::Utf8(KorvaEngine_EventSystems_RaycastResult_ToString(&result, nullptr));
    // The module prints as a raycaster does: its object, camera and priorities.
    EXPECT_EQ(0u, text.find("Name: Hit (KorvaEngine.GameObject)\nmodule: Name: Holder (KorvaEngine.GameObject)\neventCamera: Null\n"
                            "sortOrderPriority: -2147483648\nrenderOrderPriority: -2147483648\ndistance: 0.00\n"))
        << text;
    EXPECT_NE(std::string::npos, text.find("\nworldNormal: (0.00, 0.00, 0.00)\n")) << text;
    // The record still holds its reference after this, so a plain null test would call it valid.
    // The validity has to follow the native object, which is gone.
    DestroyObjectHighLevel(&hit);
    EXPECT_FALSE(KorvaEngine_EventSystems_RaycastResult_get_isValid(&result, nullptr));
    // An invalid record prints as an empty text, not as a list of empty fields.
    EXPECT_EQ("", module_bindings_testing::Utf8(KorvaEngine_EventSystems_RaycastResult_ToString(&result, nullptr)));
}

// ---- Pools ----------------------------------------------------------------------------

// A new pool of handler lists with no actions, of the class dispatch uses;
// its methods are called with their own records, which give the generic
// code its element class.
struct ListPoolProbe
{
    // The untyped object that the constructor fills in. Self gives the typed view that the shared
    // pool functions take.
    TarvicObject* pool = nullptr;
    TarvicClass* klass = nullptr;

    // Builds a separate pool next to the one dispatch uses, so that counts start at zero and no
    // earlier dispatch can change them.
    ListPoolProbe()
    {
        // The class's static constructor must have run before its static fields are read below,
        // since it is what creates the handler list pool.
        tarvic::vm::Runtime::ClassInit(EventSystemsClass("ExecuteEvents"));
        auto* statics =
            tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_ExecuteEvents_StaticFields>(EventSystemsClass("ExecuteEvents"));
        // The class comes from the live pool, so the probe has the same element class as dispatch
        // without having to put the generic class together by name.
        klass = reinterpret_cast<TarvicObject*>(statics->s_HandlerListPool)->klass;
        pool = tarvic::vm::Object::New(klass);
        // Both actions are null, so neither Get nor Release has anything to call. The method
        // record of this exact class goes with the call.
        KorvaEngine_UI_ObjectPool_Shared_ctor(reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(pool), nullptr, nullptr,
                                              Method(".ctor", 2));
    }
    // Looks up a method of the pool's own class by name and argument count. A record taken from a
    // pool of another element would lead the shared code to the wrong element class.
    const TarvicMethodInfo* Method(const char* name, int32_t arguments) const
    {
        return tarvic::vm::Class::GetMethodFromName(klass, name, arguments);
    }
    auto* Self() const { return reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(pool); }
    System_Object* Get() const { return KorvaEngine_UI_ObjectPool_Shared_Get(Self(), Method("Get", 0)); }
    void Release(System_Object* list) const { KorvaEngine_UI_ObjectPool_Shared_Release(Self(), list, Method("Release", 1)); }
    // Counts the lists the pool has ever made, whether held or given back.
    int32_t All() const { return KorvaEngine_UI_ObjectPool_Shared_get_countAll(Self(), Method("get_countAll", 0)); }
    // Counts the lists now held by callers. With the two counts beside it, the rule is that all
    // equals active plus inactive.
    int32_t Active() const { return KorvaEngine_UI_ObjectPool_Shared_get_countActive(Self(), Method("get_countActive", 0)); }
    int32_t Inactive() const { return KorvaEngine_UI_ObjectPool_Shared_get_countInactive(Self(), Method("get_countInactive", 0)); }
};

// Follows one pool through making, giving back and handing out again, with the counts checked
// along the way.
TEST_F(UIEvents, AnEmptyPoolMakesAndCountsAndTheTopReleasedTwiceIsRefusedOnce)
{
    ListPoolProbe pool;
    System_Object* first = pool.Get();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, pool.All());
    EXPECT_EQ(1, pool.Active());
    // The first list is still held, so the pool has to make a second one and its total goes from 1
    // to 2.
    System_Object* second = pool.Get();
    EXPECT_NE(first, second);
    EXPECT_EQ(2, pool.All());
    pool.Release(first);
    EXPECT_EQ(1, pool.Inactive());
    // The log is emptied so that the size check below counts nothing but the error of the second
    // release.
    s_Log.clear();
    // The first list is now on top of the pool's stack, which is the case the pool detects. It
    // logs an error and leaves its stack as it was.
    pool.Release(first);
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("Internal error. Trying to release an object that is already released to the pool.", ErrorsLogged()[0]);
    EXPECT_EQ(1, pool.Inactive()) << "the element is not pushed again";
    // The stack now holds first and second. The two calls of Get below empty it again, so the
    // total stays at 2 and nothing is left inactive. Had the refused release pushed its list, both
    // calls could not have ended at these counts.
    pool.Release(second);
    System_Object* again = pool.Get();
    System_Object* another = pool.Get();
    EXPECT_NE(again, another) << "two holders never share one list";
    EXPECT_EQ(2, pool.All());
    EXPECT_EQ(0, pool.Inactive());
}

// The list pools of every reference element share one code, which reaches
// its pool, stack and list methods through the data of the instance it runs
// for: each pool makes, keeps and clears lists of its own element class.
TEST_F(UIEvents, ListPoolsOfTwoReferenceElementsShareCodeAndKeepTheirOwnLists)
{
    // Metadata names of generic classes end in a backtick and the number of type parameters, so a
    // lookup without the suffix finds nothing.
    TarvicClass* definition = UIClass("KorvaEngine.UI", "KorvaEngine.UI", "ListPool`1");
    TarvicClass* listDefinition = UIClass("mscorlib", "System.Collections.Generic", "List`1");
    ASSERT_NE(nullptr, definition);
    ASSERT_NE(nullptr, listDefinition);
    struct Pool
    {
        TarvicClass* element;
        TarvicClass* list;
        const TarvicMethodInfo* get;
        const TarvicMethodInfo* release;
    };
    // Closes both generic classes over one element. The pool and the list share the same
    // instantiation, so the list class found here is the one that pool has to produce.
    auto poolOf = [&](const char* element)
    {
        TarvicClass* elementClass = UIClass("KorvaEngine", "KorvaEngine", element);
        const TarvicType* argument = elementClass->byvalType;
        const TarvicGenericInst* inst = tarvic::vm::MetadataCache::GetGenericInst(&argument, 1);
        TarvicClass* pool = tarvic::vm::GenericClass::GetClass(tarvic::vm::Generics::GetGenericClass(definition, inst));
        TarvicClass* list = tarvic::vm::GenericClass::GetClass(tarvic::vm::Generics::GetGenericClass(listDefinition, inst));
        return Pool{elementClass, list, tarvic::vm::Class::GetMethodFromName(pool, "Get", 0),
                    tarvic::vm::Class::GetMethodFromName(pool, "Release", 1)};
    };
    const Pool components = poolOf("Component");
    const Pool transforms = poolOf("Transform");
    // If the two list classes were the same, the class checks below could not tell one pool's
    // lists from the other's.
    ASSERT_NE(components.list, transforms.list);
    // Both calls enter the same function. What differs is the method record, which is all that
    // tells the code which pool it runs for.
    System_Collections_Generic_List_System_Object* component = KorvaEngine_UI_ListPool_Shared_Get(components.get);
    System_Collections_Generic_List_System_Object* transform = KorvaEngine_UI_ListPool_Shared_Get(transforms.get);
    ASSERT_NE(nullptr, component);
    ASSERT_NE(nullptr, transform);
    EXPECT_EQ(components.list, reinterpret_cast<TarvicObject*>(component)->klass);
    EXPECT_EQ(transforms.list, reinterpret_cast<TarvicObject*>(transform)->klass);
    // A second name for the transform list, used to look into it after it has been given back.
    auto* kept = transform;
    // The element put in is the list itself. Any reference would do, as the test looks only at the
    // count going from 1 to 0 when the list is released.
    System_Collections_Generic_List_Shared_Add(kept, reinterpret_cast<System_Object*>(kept),
                                               tarvic::vm::Class::GetMethodFromName(transforms.list, "Add", 1));
    ASSERT_EQ(1, kept->size);
    KorvaEngine_UI_ListPool_Shared_Release(transform, transforms.release);
    EXPECT_EQ(0, kept->size) << "the release step clears the list";
    // The pool had its one list given back, so it hands out the same list and does not make
    // another.
    EXPECT_EQ(transform, KorvaEngine_UI_ListPool_Shared_Get(transforms.get)) << "the transform pool takes its list back";
    // The component list is still held at this point, so this pool has to make a new one. Getting
    // the transform list here would mean that the two pools share a stack.
    EXPECT_NE(transform, KorvaEngine_UI_ListPool_Shared_Get(components.get)) << "the component pool never hands it out";
    KorvaEngine_UI_ListPool_Shared_Release(component, components.release);
    KorvaEngine_UI_ListPool_Shared_Release(transform, transforms.release);

    // The list pool's own road to its rarer steps: a stack that must grow, and
    // the top released twice, refused once and not pushed again.
    auto* pool = reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_ListPool_System_Object_StaticFields>(transforms.get->klass)->s_ListPool);
    // The capacity of the pool's stack, not its count. The array may not exist yet, in which case
    // the capacity is 0 and a single list is enough to force growth.
    const uint32_t room = pool->m_Stack->array == nullptr ? 0 : uint32_t(tarvic::vm::Array::GetLength(pool->m_Stack->array));
    // One more than the capacity. With room for 4, five lists are taken, which empties the stack,
    // and giving back the fifth needs a larger array.
    std::vector<System_Collections_Generic_List_System_Object*> lists(room + 1); // the held ones, then new ones
    for (auto*& list : lists)
        list = KorvaEngine_UI_ListPool_Shared_Get(transforms.get);
    for (auto* list : lists)
        KorvaEngine_UI_ListPool_Shared_Release(list, transforms.release);
    // The array has been replaced by a longer one. It is read from the stack again here, because a
    // pointer kept from before the growth would show the old array.
    EXPECT_GT(uint32_t(tarvic::vm::Array::GetLength(pool->m_Stack->array)), room);
    s_Log.clear();
    // The last list of the vector was also the last one given back, so it is the one on top, where
    // a second release is noticed.
    KorvaEngine_UI_ListPool_Shared_Release(lists.back(), transforms.release);
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("Internal error. Trying to release an object that is already released to the pool.", ErrorsLogged()[0]);
    // The count equals the lists given back, so the stack held nothing else when they were taken
    // and the refused release added nothing.
    EXPECT_EQ(int32_t(lists.size()), pool->m_Stack->size);
    // A stack gives back in reverse, so the lists must come out from the last to the first. This
    // also shows that growth kept their order.
    for (auto list = lists.rbegin(); list != lists.rend(); ++list)
        EXPECT_EQ(*list, KorvaEngine_UI_ListPool_Shared_Get(transforms.get));
    // This pool is a static that outlives the test, so the lists go back to it.
    for (auto* list : lists)
        KorvaEngine_UI_ListPool_Shared_Release(list, transforms.release);
}

// The shared pool code runs the stack and the actions inline: a bound action
// gets its target, a combined one calls each of its members, a full stack
// grows, and a pop clears its slot and moves the stack's version.
TEST_F(UIEvents, APoolCallsBoundAndCombinedActionsAndItsStackGrowsAndClearsPoppedSlots)
{
    // The probe is used here for its class and method records. The pool under test is made below,
    // with actions.
    ListPoolProbe probe;
    const TarvicMethodInfo* ctor = probe.Method(".ctor", 2);
    // The exact action class is read from the type of the constructor's first parameter, so the
    // actions made below fit the pool's element.
    TarvicClass* actionClass = tarvic::vm::Class::FromType(ctor->parameters[0].parameterType);
    // The actions log into lists of objects: List<object>.Add bound to a log.
    const TarvicType* object = UIClass("mscorlib", "System", "Object")->byvalType;
    TarvicClass* logClass = tarvic::vm::GenericClass::GetClass(tarvic::vm::Generics::GetGenericClass(
        UIClass("mscorlib", "System.Collections.Generic", "List`1"), tarvic::vm::MetadataCache::GetGenericInst(&object, 1)));
    ASSERT_NE(nullptr, logClass);
    const TarvicMethodInfo* add = tarvic::vm::Class::GetMethodFromName(logClass, "Add", 1);
    // Allocation and construction are two steps, as with the records. The log must be constructed
    // before Add can work on it.
    auto newLog = [&]
    {
        auto* log = reinterpret_cast<System_Collections_Generic_List_System_Object*>(tarvic::vm::Object::New(logClass));
        System_Collections_Generic_List_Shared_ctor_0(log, tarvic::vm::Class::GetMethodFromName(logClass, ".ctor", 0));
        return log;
    };
    // Makes an action whose target is the log and whose method is List.Add. When the pool calls it
    // with a list, that list is appended to the log, so the log shows both how often and with what
    // the action ran.
    auto addingTo = [&](System_Collections_Generic_List_System_Object* log)
    {
        auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Object*>(tarvic::vm::Object::New(actionClass));
        KorvaEngine_Events_KorvaAction_Shared_ctor(action, reinterpret_cast<System_Object*>(log), reinterpret_cast<intptr_t>(add),
                                                   tarvic::vm::Class::GetMethodFromName(actionClass, ".ctor", 2));
        return reinterpret_cast<System_Delegate*>(action);
    };
    auto* gotA = newLog();
    auto* gotB = newLog();
    auto* released = newLog();
    const TarvicMethodInfo* combine = tarvic::vm::Class::GetMethodFromName(UIClass("mscorlib", "System", "Delegate"), "Combine", 2);
    // The combined action has two members, one for each log. If the pool ran just the last member,
    // gotA would stay empty; if it passed the wrong target, an entry would land in the wrong log.
    auto* onGet = System_Delegate_Combine(addingTo(gotA), addingTo(gotB), combine);
    auto* pool = reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(tarvic::vm::Object::New(probe.klass));
    // The first action runs on Get and the second on Release. The fresh pool uses the probe's
    // constructor record because it is of the same class.
    KorvaEngine_UI_ObjectPool_Shared_ctor(pool, reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Object*>(onGet),
                                          reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Object*>(addingTo(released)), ctor);
    const TarvicMethodInfo* get = probe.Method("Get", 0);
    const TarvicMethodInfo* release = probe.Method("Release", 1);

    constexpr int kLists = 6; // more than the stack's first array holds
    System_Object* lists[kLists];
    for (System_Object*& list : lists)
        list = KorvaEngine_UI_ObjectPool_Shared_Get(pool, get);
    for (System_Object* list : lists)
        KorvaEngine_UI_ObjectPool_Shared_Release(pool, list, release);
    // Six calls of Get ran both members of the combined action, and six releases ran the single
    // one, so each log has six entries.
    ASSERT_EQ(kLists, gotA->size);
    ASSERT_EQ(kLists, gotB->size);
    ASSERT_EQ(kLists, released->size);
    // Finds the first element anew at each use. A list's array is replaced when it grows, so the
    // address must not be kept across an Add.
    auto itemsOf = [](System_Collections_Generic_List_System_Object* log)
    { return reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(log->items)); };
    for (int i = 0; i < kLists; ++i)
    {
        EXPECT_EQ(lists[i], itemsOf(gotA)[i]);
        EXPECT_EQ(lists[i], itemsOf(gotB)[i]);
        EXPECT_EQ(lists[i], itemsOf(released)[i]);
    }
    // The lists were released in the order 0 to 5, so slot 5 is the top of the stack and will be
    // the one popped.
    auto* stack = pool->m_Stack;
    ASSERT_EQ(kLists, stack->size);
    // The version is noted before the pop, so that the comparison below sees the change made by
    // that single pop.
    const int32_t version = stack->version;
    EXPECT_EQ(lists[kLists - 1], KorvaEngine_UI_ObjectPool_Shared_Get(pool, get)) << "the last released comes back first";
    // The slot is read behind the stack's new end. It must be null, or the stack's array would
    // keep the list alive for the collector after its user had dropped it.
    EXPECT_EQ(nullptr, reinterpret_cast<System_Object**>(tarvic::vm::Array::GetFirstElementAddress(stack->array))[kLists - 1])
        << "the stack keeps no reference to a list it handed out";
    EXPECT_NE(version, stack->version);
    // The extra Get ran its action too, which makes 7 entries, while the number of lists made
    // stays at 6 because this one came from the stack.
    EXPECT_EQ(kLists + 1, gotA->size);
    EXPECT_EQ(kLists, pool->m_CountAll);
}

TEST_F(UIEvents, DispatchLeavesNoHandlerListOut)
{
    GameObject& go = NewGameObject("Box");
    AddProbe(go);
    // Initialises the class so that its static pool exists before it is read. Dispatch has not run
    // yet in this test.
    tarvic::vm::Runtime::ClassInit(EventSystemsClass("ExecuteEvents"));
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_ExecuteEvents_StaticFields>(EventSystemsClass("ExecuteEvents"));
    auto* pool = reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_HandlerListPool);
    // The first dispatch may have to make a list, so the count is taken after it and compared with
    // the count after the second.
    KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler(
        WrapperOf(go), reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(NewPointer()),
        KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(nullptr), nullptr);
    const int32_t made = pool->m_CountAll;
    KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler(
        WrapperOf(go), reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(NewPointer()),
        KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(nullptr), nullptr);
    // A list that dispatch failed to give back would force the second dispatch to make another,
    // and the count would rise by one.
    EXPECT_EQ(made, pool->m_CountAll) << "the steady state makes no list";
    EXPECT_EQ("OnPointerClick Box \nOnPointerClick Box \n", TakeEvents());
}

// ---- Dispatch -------------------------------------------------------------------------

KorvaEngine_EventSystems_BaseEventData* AsBase(void* record)
{
    // Takes any pointer and checks nothing, which lets the tests hand a record of the wrong type
    // to a handler on purpose.
    return reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(record);
}

// Sends a click to one object without going up its parents. The result says whether a handler was
// found, not whether it succeeded: it is also true when the handlers throw.
bool Click(KorvaEngine_GameObject* target, void* record)
{
    return KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler(
        target, AsBase(record), KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(nullptr), nullptr);
}

// Sends a click to the object or its nearest ancestor that can handle it. It returns the object
// that did, or null when the chain has none or the root is null.
KorvaEngine_GameObject* ClickUp(KorvaEngine_GameObject* root, void* record)
{
    return KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerClickHandler(
        root, AsBase(record), KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(nullptr), nullptr);
}

TEST_F(UIEvents, EveryEnabledHandlerComponentReceivesTheEventInComponentOrder)
{
    GameObject& go = NewGameObject("Box");
    AddProbe(go, "first");
    MonoBehaviour* disabled = nullptr;
    AddProbe(go, "off", &disabled);
    AddProbe(go, "second");
    // The middle probe is switched off after all three are in place, so the expected text shows
    // both that it is skipped and that the other two keep their order.
    disabled->SetEnabled(false);
    EXPECT_TRUE(Click(WrapperOf(go), NewPointer()));
    EXPECT_EQ("OnPointerClick Box first\nOnPointerClick Box second\n", TakeEvents());
    EXPECT_TRUE(s_Log.empty());

    // A null target, a destroyed one and an inactive one have no handlers and log nothing.
    EXPECT_FALSE(Click(nullptr, NewPointer()));
    GameObject& inactive = NewGameObject("Inactive");
    AddProbe(inactive);
    // The probe itself stays enabled here. It is the inactive game object that keeps it from
    // getting the event.
    inactive.SetActive(false);
    EXPECT_FALSE(Click(WrapperOf(inactive), NewPointer()));
    GameObject& gone = NewGameObject("Gone");
    AddProbe(gone);
    // The wrapper is taken while the native object still exists. After the destruction it is the
    // only handle left to pass, and dispatch must see that it stands for nothing.
    KorvaEngine_GameObject* goneWrapper = WrapperOf(gone);
    DestroyObjectHighLevel(&gone);
    EXPECT_FALSE(Click(goneWrapper, NewPointer()));
    EXPECT_EQ("", TakeEvents());
    EXPECT_TRUE(s_Log.empty());
    // Errors and exceptions are collected apart, so both are checked to show that these targets
    // are passed over quietly.
    EXPECT_TRUE(s_UIExceptions.empty());
}

// A game object of a few components is dispatched to from room on the stack,
// one of many through the pooled lists: both give the same handlers in the
// same order, and the long one's steady state makes no list either.
TEST_F(UIEvents, FewAndManyComponentsGiveTheSameHandlersInComponentOrder)
{
    tarvic::vm::Runtime::ClassInit(EventSystemsClass("ExecuteEvents"));
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_ExecuteEvents_StaticFields>(EventSystemsClass("ExecuteEvents"));
    // The counts cover small and large objects and two neighbouring values, 15 and 16, so that a
    // mistake at the change between the two ways has a better chance to show.
    for (const int probes : {3, 15, 16, 40})
    {
        GameObject& go = NewGameObject("Box");
        std::string expected;
        for (int i = 0; i < probes; ++i)
        {
            const std::string label = "p" + std::to_string(i);
            MonoBehaviour* native = nullptr;
            AddProbe(go, label.c_str(), &native);
            // Switches off the probes 1, 4, 7 and so on. With three probes the expected lines are
            // those of p0 and p2, which makes a skipped or doubled component visible in the text.
            if (i % 3 == 1)
                native->SetEnabled(false);
            else
                expected += "OnPointerClick Box " + label + "\n";
        }
        EXPECT_TRUE(Click(WrapperOf(go), NewPointer())) << probes;
        EXPECT_EQ(expected, TakeEvents()) << probes;
        // The search for a handler has to agree with the dispatch for the same number of
        // components.
        EXPECT_EQ(WrapperOf(go), KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler(WrapperOf(go), nullptr))
            << probes;
        auto* pool = reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_HandlerListPool);
        // The count is read after the first click at this size, as that click may still make
        // lists. The second click must not.
        const int32_t made = pool->m_CountAll;
        EXPECT_TRUE(Click(WrapperOf(go), NewPointer())) << probes;
        EXPECT_EQ(made, pool->m_CountAll) << probes;
        EXPECT_EQ(expected, TakeEvents()) << probes;
    }
    EXPECT_TRUE(s_Log.empty());
}

TEST_F(UIEvents, AThrowingHandlerIsLoggedAndTheNextOneStillRuns)
{
    GameObject& go = NewGameObject("Box");
    // The throwing component is added first, so the labelled probe comes after it in component
    // order and would get nothing if the exception ended the loop.
    AddScript<UIFixtures_ThrowingProbe>(go, ProbeClass("ThrowingProbe"));
    AddProbe(go, "after");
    EXPECT_TRUE(Click(WrapperOf(go), NewPointer()));
    EXPECT_EQ("OnPointerClick Box after\n", TakeEvents());
    // The exception ends up in the exception list as class name and message. The dispatch itself
    // still returns true.
    EXPECT_EQ(std::vector<std::string>{"InvalidOperationException: probe failure"}, s_UIExceptions);
}

TEST_F(UIEvents, ARecordOfTheWrongTypeIsLoggedOncePerHandler)
{
    GameObject& go = NewGameObject("Box");
    AddProbe(go, "a");
    AddProbe(go, "b");
    // A move record where a pointer record is due.
    EXPECT_TRUE(Click(WrapperOf(go), NewAxis()));
    EXPECT_EQ("", TakeEvents());
    const std::string wrongType = "ArgumentException: Invalid type: AxisEventData passed to event expecting PointerEventData";
    // Two equal entries show that the failure of the first handler does not end the loop. The
    // outer parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ((std::vector<std::string>{wrongType, wrongType}), s_UIExceptions);
}

TEST_F(UIEvents, AHierarchyDispatchStopsAtTheFirstHandlingObject)
{
    GameObject& grandparent = NewGameObject("Grandparent");
    GameObject& parent = NewGameObject("Parent", &grandparent);
    GameObject& child = NewGameObject("Child", &parent);
    // The child has no probe, so the walk has to go up one level. The grandparent has one that
    // must stay silent, because the parent ends the walk.
    AddProbe(grandparent);
    AddProbe(parent);
    EXPECT_EQ(WrapperOf(parent), ClickUp(WrapperOf(child), NewPointer()));
    EXPECT_EQ("OnPointerClick Parent \n", TakeEvents());
    // The search follows the same chain as the dispatch but sends nothing. It starts at the given
    // object, so for the parent it returns the parent itself.
    EXPECT_EQ(WrapperOf(parent), KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler(WrapperOf(child), nullptr));
    EXPECT_EQ(WrapperOf(parent), KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler(WrapperOf(parent), nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler(nullptr, nullptr));
    // A null root is an empty chain: nothing is sent and null comes back.
    EXPECT_EQ(nullptr, ClickUp(nullptr, NewPointer()));
}

// A handler on the outer chain that dispatches up another hierarchy: the
// outer walk goes on over its own chain, so the inner chain's objects get
// the outer event only from the inner dispatch.
TEST_F(UIEvents, ANestedHierarchyDispatchLeavesTheOuterWalkOnItsOwnChain)
{
    GameObject& otherRoot = NewGameObject("OtherRoot");
    GameObject& otherChild = NewGameObject("OtherChild", &otherRoot);
    AddProbe(otherRoot, "inner");
    // Top is the ancestor that would wrongly stay out of the walk, or OtherRoot the one that would
    // wrongly enter it, if both dispatches used one list of the chain.
    GameObject& top = NewGameObject("Top");
    GameObject& middle = NewGameObject("Middle", &top);
    GameObject& bottom = NewGameObject("Bottom", &middle);
    auto* nesting = AddScript<UIFixtures_NestingProbe>(bottom, ProbeClass("NestingProbe"));
    // The nested click starts at OtherChild, which has no handler, and so ends at OtherRoot.
    nesting->target = WrapperOf(otherChild);
    AddProbe(top, "outer");
    // Pointer down from Bottom: Bottom handles it, after its own click up OtherChild's chain.
    KorvaEngine_GameObject* handled = KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerDownHandler(
        WrapperOf(bottom), AsBase(NewPointer()), KorvaEngine_EventSystems_ExecuteEvents_get_pointerDownHandler(nullptr), nullptr);
    // The result is the outer handler, Bottom, and not OtherRoot, which the nested dispatch found
    // in the meantime.
    EXPECT_EQ(WrapperOf(bottom), handled);
    // The nested click arrives first, because it runs inside Bottom's handler. The second line is
    // written by the handler afterwards and names the object its own dispatch returned.
    EXPECT_EQ("OnPointerClick OtherRoot inner\nNestingProbe OtherRoot\n", TakeEvents());
    // A click from Middle: Middle has no handler, so Top gets it; OtherRoot nothing.
    EXPECT_EQ(WrapperOf(top), ClickUp(WrapperOf(middle), NewPointer()));
    EXPECT_EQ("OnPointerClick Top outer\n", TakeEvents());
}

TEST_F(UIEvents, TheSeventeenFunctionsCallTheirKindsOperation)
{
    GameObject& go = NewGameObject("Box");
    AddProbe(go);
    KorvaEngine_GameObject* target = WrapperOf(go);
    auto* pointer = AsBase(NewPointer());
    auto* axis = AsBase(NewAxis());
    // Pairs one dispatch function with the getter of its functor. Both are passed as values of
    // their own types, so a pair that does not fit together fails to compile or to give the
    // expected line.
    const auto send = [&](auto execute, auto function, KorvaEngine_EventSystems_BaseEventData* record)
    { EXPECT_TRUE(execute(target, record, function(nullptr), nullptr)); };
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerEnterHandler,
         KorvaEngine_EventSystems_ExecuteEvents_get_pointerEnterHandler, pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerExitHandler, KorvaEngine_EventSystems_ExecuteEvents_get_pointerExitHandler,
         pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerDownHandler, KorvaEngine_EventSystems_ExecuteEvents_get_pointerDownHandler,
         pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerUpHandler, KorvaEngine_EventSystems_ExecuteEvents_get_pointerUpHandler,
         pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler,
         KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler, pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IInitializePotentialDragHandler,
         KorvaEngine_EventSystems_ExecuteEvents_get_initializePotentialDragHandler, pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IBeginDragHandler, KorvaEngine_EventSystems_ExecuteEvents_get_beginDragHandler,
         pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDragHandler, KorvaEngine_EventSystems_ExecuteEvents_get_dragHandler, pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IEndDragHandler, KorvaEngine_EventSystems_ExecuteEvents_get_endDragHandler,
         pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDropHandler, KorvaEngine_EventSystems_ExecuteEvents_get_dropHandler, pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IScrollHandler, KorvaEngine_EventSystems_ExecuteEvents_get_scrollHandler, pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IUpdateSelectedHandler,
         KorvaEngine_EventSystems_ExecuteEvents_get_updateSelectedHandler, pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISelectHandler, KorvaEngine_EventSystems_ExecuteEvents_get_selectHandler, pointer);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IDeselectHandler, KorvaEngine_EventSystems_ExecuteEvents_get_deselectHandler,
         pointer);
    // The move handler needs an axis record. Submit and cancel are sent with the same one, and it
    // serves them as well.
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IMoveHandler, KorvaEngine_EventSystems_ExecuteEvents_get_moveHandler, axis);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISubmitHandler, KorvaEngine_EventSystems_ExecuteEvents_get_submitHandler, axis);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_ICancelHandler, KorvaEngine_EventSystems_ExecuteEvents_get_cancelHandler, axis);
    // The lines stand in the order of the calls above, so a getter that returned the functor of
    // another kind would show as a wrong name at that place.
    EXPECT_EQ("OnPointerEnter Box \nOnPointerExit Box \nOnPointerDown Box \nOnPointerUp Box \nOnPointerClick Box \n"
              "OnInitializePotentialDrag Box \nOnBeginDrag Box \nOnDrag Box \nOnEndDrag Box \nOnDrop Box \nOnScroll Box \n"
              "OnUpdateSelected Box \nOnSelect Box \nOnDeselect Box \nOnMove Box \nOnSubmit Box \nOnCancel Box \n",
              TakeEvents());
    EXPECT_TRUE(s_Log.empty());
}

// ---- Event system and raycasters -------------------------------------------------------

TEST_F(UIEvents, SelectionSendsDeselectAndSelectOnceAndRefusesARecursiveChange)
{
    GameObject& systemObject = NewGameObject("EventSystem");
    auto* system = AddScript<KorvaEngine_EventSystems_EventSystem>(systemObject, EventSystemsClass("EventSystem"));
    GameObject& a = NewGameObject("A");
    GameObject& b = NewGameObject("B");
    GameObject& c = NewGameObject("C");
    AddProbe(a);
    // The reselecting probe is added to B before the plain one, so its attempt to select C runs
    // first and the plain probe's line shows that B's dispatch went on after it.
    auto* reselect = AddScript<UIFixtures_ReselectProbe>(b, ProbeClass("ReselectProbe"));
    reselect->system = system;
    reselect->other = WrapperOf(c);
    AddProbe(b);
    AddProbe(c);
    // Selects through the event system's overload for a game object. A null target is passed on as
    // null, which clears the selection.
    const auto select = [&](GameObject* target)
    {
        KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject(system, target != nullptr ? WrapperOf(*target) : nullptr,
                                                                              nullptr);
    };
    select(&a);
    EXPECT_EQ("OnSelect A \n", TakeEvents());
    select(&a);
    EXPECT_EQ("", TakeEvents()) << "selecting the selected object sends nothing";
    s_Log.clear();
    // A is deselected and B selected. During B's select event the probe asks for C, which is
    // refused with one error, so C never gets an event.
    select(&b);
    EXPECT_EQ("OnDeselect A \nOnSelect B \n", TakeEvents());
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("Attempting to select C (KorvaEngine.GameObject) while already selecting an object.", ErrorsLogged()[0]);
    EXPECT_EQ(WrapperOf(b), KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr));
    // The flag that refuses nested changes has to be down again, or the selection of null below
    // would be refused as well.
    EXPECT_FALSE(KorvaEngine_EventSystems_EventSystem_get_alreadySelecting(system, nullptr));
    // Selecting nothing still tells the old object, but there is no new one to send a select event
    // to.
    select(nullptr);
    EXPECT_EQ("OnDeselect B \n", TakeEvents());
}

TEST_F(UIEvents, OnlyTheFirstEnabledEventSystemIsCurrent)
{
    // The current system is a static, so it is cleared first. Otherwise one left by an earlier
    // test would keep this test's first system from becoming current.
    KorvaEngine_EventSystems_EventSystem_set_current(nullptr, nullptr);
    GameObject& first = NewGameObject("First");
    MonoBehaviour* firstNative = nullptr;
    auto* firstSystem = AddScript<KorvaEngine_EventSystems_EventSystem>(first, EventSystemsClass("EventSystem"), &firstNative);
    GameObject& second = NewGameObject("Second");
    MonoBehaviour* secondNative = nullptr;
    AddScript<KorvaEngine_EventSystems_EventSystem>(second, EventSystemsClass("EventSystem"), &secondNative);
    EXPECT_EQ(firstSystem, KorvaEngine_EventSystems_EventSystem_get_current(nullptr));
    firstNative->SetEnabled(false);
    // The second system was enabled while the first was current and was passed over then. Losing
    // the first does not bring it back into play.
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_EventSystem_get_current(nullptr)) << "the second does not take over";
    // Enabling is the moment at which a system can become current. Off and on again, with none
    // current, the second one takes the place.
    secondNative->SetEnabled(false);
    secondNative->SetEnabled(true);
    EXPECT_NE(nullptr, KorvaEngine_EventSystems_EventSystem_get_current(nullptr));
    EXPECT_NE(firstSystem, KorvaEngine_EventSystems_EventSystem_get_current(nullptr));
    // Leaves no current system behind for the next test.
    secondNative->SetEnabled(false);
}
// ---- Input modules over scripted input ------------------------------------------------

struct TouchAt
{
    // The finger number is the id under which the module keeps the pointer's record, as the text
    // with "Pointer: 3" shows. One gesture must keep the same number through its frames.
    int32_t finger;
    float x;
    float y;
    int32_t phase; // 0 began, 1 moved, 2 stationary, 3 ended, 4 cancelled
    // 0 is a direct touch. The tap test sends type 1 as an indirect touch and expects no events
    // from it.
    int32_t type = 0;
};

// An event system with a standalone module reading scripted input and a box
// raycaster; frames run the system's Update.
class UIModules : public UIEvents
{
protected:
    void SetUp() override
    {
        UIEvents::SetUp();
        // The tests move this clock by hand, so each starts again at zero. Click counts and repeat
        // delays are measured on it.
        s_UITime = 0.0f;
        // Cleared before the system is added, so that the new system is the one that becomes
        // current.
        KorvaEngine_EventSystems_EventSystem_set_current(nullptr, nullptr);
        GameObject& holder = NewGameObject("EventSystem");
        system = AddScript<KorvaEngine_EventSystems_EventSystem>(holder, EventSystemsClass("EventSystem"), &systemNative);
        input = AddScript<UIFixtures_ScriptedInput>(holder, ProbeClass("ScriptedInput"));
        module = AddScript<KorvaEngine_EventSystems_StandaloneInputModule>(holder, EventSystemsClass("StandaloneInputModule"));
        // The module reads its input through this field. With the scripted object here, touches
        // and mouse come from the fields the tests set.
        reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(module)->m_DefaultInput =
            reinterpret_cast<KorvaEngine_EventSystems_BaseInput*>(input);
        // Touch support is on by default in these tests. The mouse tests turn it off or simply
        // give no touches.
        input->hasTouch = true;
        GameObject& raycasterObject = NewGameObject("Raycaster");
        raycaster = AddScript<UIFixtures_BoxRaycaster>(raycasterObject, ProbeClass("BoxRaycaster"), &raycasterNative);
        // Throws away whatever was recorded during the setup, so the first frame's text is a
        // test's own.
        TakeEvents();
    }

    void TearDown() override
    {
        // The registry of raycasters and the current event system are statics. Disabling the two
        // takes them out while their objects still exist, so this has to come before the base
        // teardown.
        raycasterNative->SetEnabled(false);
        systemNative->SetEnabled(false);
        UIEvents::TearDown();
    }

    // Gives the raycaster a rectangle of the screen that counts as a hit on the target. The
    // distance decides which of several overlapping boxes comes first.
    void Box(GameObject& target, float x, float y, float width, float height, float distance = 1.0f)
    {
        UIFixtures_BoxRaycaster_Add(raycaster, WrapperOf(target), KorvaEngine_Rect{x, y, width, height}, distance, nullptr);
    }

    // Replaces the touches of the scripted input. An empty list makes an array of length 0 and not
    // null, so the module can always read its length.
    void Touches(std::initializer_list<TouchAt> touches)
    {
        TarvicArray* array =
            tarvic::vm::Array::New(reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass("Touch")), int32_t(touches.size()));
        // Touches are values that lie side by side in the array, so they are filled in place.
        // Fields that are not set here keep the zeros of a new array.
        auto* items = reinterpret_cast<KorvaEngine_Touch*>(tarvic::vm::Array::GetFirstElementAddress(array));
        for (const TouchAt& touch : touches)
        {
            KorvaEngine_Touch& item = *items++;
            item.m_FingerId = touch.finger;
            item.m_Position = KorvaEngine_Vector2{touch.x, touch.y};
            item.m_Phase = touch.phase;
            item.m_Type = touch.type;
        }
        input->touches = array;
    }

    // One frame of the event system with these touches; the events it sent.
    std::string Frame(std::initializer_list<TouchAt> touches)
    {
        Touches(touches);
        // The system's Update is called directly, so one call is one frame and no player loop is
        // needed. The events are then taken, which empties the record for the next frame.
        KorvaEngine_EventSystems_EventSystem_Update(system, nullptr);
        return TakeEvents();
    }

    // The mouse: the position and this frame's press, release and held masks.
    std::string MouseFrame(float x, float y, int32_t down, int32_t up, int32_t held = 0)
    {
        // The masks hold one bit for each button, with 1 for the left. They stay in the input
        // after the frame, so a following call of Frame still sees them.
        input->mouse = KorvaEngine_Vector2{x, y};
        input->downMask = down;
        input->upMask = up;
        input->heldMask = held;
        // The frame has no touches, because a frame with a touch leaves the mouse unread.
        return Frame({});
    }

    KorvaEngine_EventSystems_EventSystem* system = nullptr;
    // The native side of the system, needed to enable and disable it, since the managed pointer
    // above reaches only the script's fields and methods.
    MonoBehaviour* systemNative = nullptr;
    UIFixtures_ScriptedInput* input = nullptr;
    // The module under test. Its cache list of raycast results is also borrowed by the raycaster
    // tests as a ready list of the right class.
    KorvaEngine_EventSystems_StandaloneInputModule* module = nullptr;
    UIFixtures_BoxRaycaster* raycaster = nullptr;
    // The native side of the raycaster. Switching it adds the raycaster to the registry or takes
    // it out.
    MonoBehaviour* raycasterNative = nullptr;
};

TEST_F(UIModules, ATapOnABoxGivesEnterDownUpClickAndExitOnce)
{
    GameObject& box = NewGameObject("Box");
    AddProbe(box);
    Box(box, 0, 0, 100, 100);
    EXPECT_EQ("", Frame({})) << "the frame of the module change processes nothing";
    // The first frame has made the module current, and later frames process input. This is why the
    // tests below run an empty frame before their first touch.
    EXPECT_EQ(reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(module),
              KorvaEngine_EventSystems_EventSystem_get_currentInputModule(system, nullptr));
    EXPECT_EQ("OnPointerEnter Box \nOnPointerDown Box \nOnInitializePotentialDrag Box \n", Frame({{3, 50, 50, 0}}));
    // A resting finger changes neither the hover nor the press and has no movement to drag with,
    // so it sends nothing.
    EXPECT_EQ("", Frame({{3, 50, 50, 2}}));
    // When a touch ends there is no pointer left to hover with, so the exit follows the click in
    // the same frame.
    EXPECT_EQ("OnPointerUp Box \nOnPointerClick Box \nOnPointerExit Box \n", Frame({{3, 50, 50, 3}}));
    EXPECT_EQ("", Frame({}));
    // An indirect touch gives no events.
    EXPECT_EQ("", Frame({{4, 50, 50, 0, 1}}));
    EXPECT_EQ("", Frame({{4, 50, 50, 3, 1}}));
    EXPECT_TRUE(s_Log.empty());
    EXPECT_TRUE(s_UIExceptions.empty());
}

TEST_F(UIModules, ADragBeginsAtTheThresholdAndDropsOnTheTargetWithoutAClick)
{
    GameObject& box = NewGameObject("Box");
    GameObject& target = NewGameObject("Target");
    AddProbe(box);
    AddProbe(target);
    Box(box, 0, 0, 100, 100);
    Box(target, 200, 0, 100, 100);
    Frame({});
    // The press is at x = 10, the point from which the two distances below are measured.
    EXPECT_EQ("OnPointerEnter Box \nOnPointerDown Box \nOnInitializePotentialDrag Box \n", Frame({{0, 10, 10, 0}}));
    EXPECT_EQ("", Frame({{0, 14, 10, 1}})) << "4 pixels from the press";
    // The begin event and the first drag come in the same frame. The distance of 5 counts as
    // reached, so the comparison includes the threshold itself.
    EXPECT_EQ("OnBeginDrag Box \nOnDrag Box \n", Frame({{0, 15, 10, 1}})) << "5 pixels";
    EXPECT_EQ("", Frame({{0, 15, 10, 2}})) << "no drag in a frame without movement";
    // The hover moves to Target before the drag is sent. The drag still goes to Box, since the
    // object is fixed at the press.
    EXPECT_EQ("OnPointerExit Box \nOnPointerEnter Target \nOnDrag Box \n", Frame({{0, 250, 10, 1}}));
    // Box gets the end of its press and of its drag, and Target the drop in between. No click is
    // listed: the press was on Box and the release is over Target.
    EXPECT_EQ("OnPointerUp Box \nOnDrop Target \nOnEndDrag Box \nOnPointerExit Target \n", Frame({{0, 250, 10, 3}}));
}

TEST_F(UIModules, MovingFromChildToSiblingLeavesTheCommonParentAlone)
{
    GameObject& parent = NewGameObject("Parent");
    GameObject& child = NewGameObject("Child", &parent);
    GameObject& sibling = NewGameObject("Sibling", &parent);
    AddProbe(parent);
    AddProbe(child);
    AddProbe(sibling);
    // The parent has no box of its own. It can be entered only through its children.
    Box(child, 0, 0, 100, 100);
    Box(sibling, 100, 0, 100, 100);
    Frame({});
    // The enter event goes from the hit object up to its parents, so Child comes before Parent.
    // The press goes to the child alone, as the first handler in the chain.
    EXPECT_EQ("OnPointerEnter Child \nOnPointerEnter Parent \nOnPointerDown Child \nOnInitializePotentialDrag Child \n",
              Frame({{1, 50, 50, 0}}));
    // The two objects share Parent, so the exit stops below it and the enter does too. The move of
    // 100 pixels also starts the drag, which stays with Child.
    EXPECT_EQ("OnPointerExit Child \nOnPointerEnter Sibling \nOnBeginDrag Child \nOnDrag Child \n", Frame({{1, 150, 50, 1}}));
    // Moving to nothing exits everything hovered, in hovered order (the
    // sibling joined after the parent).
    EXPECT_EQ("OnPointerExit Parent \nOnPointerExit Sibling \nOnDrag Child \n", Frame({{1, 500, 50, 1}}));
}

TEST_F(UIModules, ATapOnEmptySpaceDeselectsAndTheModuleAndSystemAreCurrent)
{
    GameObject& box = NewGameObject("Box");
    AddProbe(box);
    Box(box, 0, 0, 100, 100);
    Frame({});
    // The object is selected directly and not by a tap, so the frame below starts with a selection
    // that no pointer made.
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject(system, WrapperOf(box), nullptr);
    EXPECT_EQ("OnSelect Box \n", TakeEvents());
    // The selected object gets its update first, and then the touch at (500, 500) hits nothing and
    // clears the selection.
    EXPECT_EQ("OnUpdateSelected Box \nOnDeselect Box \n", Frame({{2, 500, 500, 0}}));
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr));
    EXPECT_EQ(system, KorvaEngine_EventSystems_EventSystem_get_current(nullptr));
}

TEST_F(UIModules, TheTextFormsOfRecordsSystemsRaycastersAndModules)
{
    // Turns a managed string into a native one, so the checks compare contents and print readable
    // text on failure.
    auto text = [](System_String* managed) { return tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(managed)); };
    EXPECT_EQ("position: (0.00, 0.00)\ndelta: (0.00, 0.00)\neligibleForClick: False\npointerEnter: Null\npointerPress: Null\n"
              "lastPress: Null\npointerDrag: Null\nuseDragThreshold: True\npointerCurrentRaycast:\n\npointerPressRaycast:\n",
              text(KorvaEngine_EventSystems_PointerEventData_ToString(NewPointer(), nullptr)));
    // No frame has run yet, so the system has no current module and says so in its text.
    EXPECT_EQ("selected: Null\n\n\nNo module", text(KorvaEngine_EventSystems_EventSystem_ToString(system, nullptr)));

    // The first frame makes the module current and the second gives it a touch. Only then is there
    // a record for pointer 3 to print.
    Frame({});
    Frame({{3, 500, 500, 0}});
    const std::string withModule = text(KorvaEngine_EventSystems_EventSystem_ToString(system, nullptr));
    const std::string lead = "selected: Null\n\n\nPointer input module of type: KorvaEngine.EventSystems.StandaloneInputModule\n\n";
    // Just the beginning is compared, as the text goes on with the pointers' records.
    EXPECT_EQ(lead, withModule.substr(0, lead.size()));
    EXPECT_NE(std::string::npos, withModule.find("\nPointer: 3\nposition: (500.00, 500.00)\n")) << withModule;

    GameObject& holder = NewGameObject("Physics");
    auto* physics = AddScript<KorvaEngine_EventSystems_PhysicsRaycaster>(holder, EventSystemsClass("PhysicsRaycaster"));
    const std::string raycaster =
        text(KorvaEngine_EventSystems_BaseRaycaster_ToString(reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(physics), nullptr));
    EXPECT_EQ(0u, raycaster.find("Name: ")) << raycaster;
    EXPECT_NE(std::string::npos, raycaster.find("\nsortOrderPriority: -2147483648\nrenderOrderPriority: -2147483648")) << raycaster;
    // A raycaster without a camera of its own falls back to the main one. The line is therefore
    // checked only when the scene has no main camera.
    if (KorvaEngine_Camera_get_main(nullptr) == nullptr)
    {
        EXPECT_NE(std::string::npos, raycaster.find("\neventCamera: Null\n")) << raycaster;
    }

    // The touch module on scripted input without touches fakes them from the
    // mouse and has no left-button record yet.
    GameObject& touchHolder = NewGameObject("Touch");
    auto* scripted = AddScript<UIFixtures_ScriptedInput>(touchHolder, ProbeClass("ScriptedInput"));
    scripted->hasTouch = false;
    auto* touch = AddScript<KorvaEngine_EventSystems_TouchInputModule>(touchHolder, EventSystemsClass("TouchInputModule"));
    reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(touch)->m_DefaultInput =
        reinterpret_cast<KorvaEngine_EventSystems_BaseInput*>(scripted);
    EXPECT_EQ("Input: faked\n", text(KorvaEngine_EventSystems_TouchInputModule_ToString(touch, nullptr)));
    // The same module changes its answer when its input does, so the text is decided at the call
    // and not stored when the module is made.
    scripted->hasTouch = true;
    EXPECT_EQ("Input: touches\n", text(KorvaEngine_EventSystems_TouchInputModule_ToString(touch, nullptr)));
}

TEST_F(UIModules, ALockedCursorPutsTheMouseOffScreenAndExitsEverything)
{
    input->hasMouse = true;
    GameObject& box = NewGameObject("Box");
    AddProbe(box);
    Box(box, 0, 0, 100, 100);
    // Without touch support the module has to take the mouse. The first mouse frame, away from the
    // box, goes to the module change.
    input->hasTouch = false;
    MouseFrame(500, 500, 0, 0);
    EXPECT_EQ("OnPointerEnter Box \n", MouseFrame(50, 50, 0, 0));
    s_CursorLock = 1;
    // The point (60, 60) lies inside the box, so without the lock there would be no event at all.
    // The exit shows that the position given was not used.
    EXPECT_EQ("OnPointerExit Box \n", MouseFrame(60, 60, 0, 0));
    Pointer* left = KorvaEngine_EventSystems_PointerInputModule_GetLastPointerEventData(
        reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(module), -1, nullptr);
    // Put back before the ASSERT below, because a failing ASSERT leaves the test at once and the
    // lock would stay on for the others.
    s_CursorLock = 0;
    ASSERT_NE(nullptr, left);
    // The locked pointer is at (-1, -1) with no movement. Were the jump from (50, 50) counted as
    // movement, it could drive a drag.
    EXPECT_EQ(-1.0f, left->position_k_BackingField.x);
    EXPECT_EQ(-1.0f, left->position_k_BackingField.y);
    EXPECT_EQ(0.0f, left->delta_k_BackingField.x);
    EXPECT_EQ(0.0f, left->delta_k_BackingField.y);
    EXPECT_EQ("OnPointerEnter Box \n", MouseFrame(50, 50, 0, 0)) << "unlocked, the mouse hovers again";
}

TEST_F(UIModules, ADragOfAnotherObjectThanThePressedOneCancelsThePressAndItsClick)
{
    GameObject& pressed = NewGameObject("Pressed");
    GameObject& dragged = NewGameObject("Dragged");
    AddProbe(pressed);
    AddProbe(dragged);
    Pointer* pointer = NewPointer();
    // Goes through the setter, as the press does in the module. The remaining fields are set
    // directly to put the record in the middle of a drag.
    KorvaEngine_EventSystems_PointerEventData_set_pointerPress(pointer, WrapperOf(pressed), nullptr);
    pointer->pointerDrag_k_BackingField = WrapperOf(dragged);
    pointer->rawPointerPress_k_BackingField = WrapperOf(pressed);
    pointer->eligibleForClick_k_BackingField = true;
    // With the drag already under way, neither the threshold nor the begin event plays a part in
    // this test.
    pointer->dragging_k_BackingField = true;
    // A movement other than zero is needed, as a pointer that does not move sends no drag.
    pointer->delta_k_BackingField = KorvaEngine_Vector2{3.0f, 0.0f};
    KorvaEngine_EventSystems_PointerInputModule_ProcessDrag(reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(module), pointer,
                                                            nullptr);
    // The pressed object is released before the dragged one gets its event, so it does not stay
    // pressed while something else moves.
    EXPECT_EQ("OnPointerUp Pressed \nOnDrag Dragged \n", TakeEvents());
    EXPECT_FALSE(pointer->eligibleForClick_k_BackingField) << "no click follows on release";
    EXPECT_EQ(nullptr, pointer->m_PointerPress);
    EXPECT_EQ(nullptr, pointer->rawPointerPress_k_BackingField);
    // The press was cleared by way of the setter, which moved the old object here.
    EXPECT_EQ(WrapperOf(pressed), pointer->lastPress_k_BackingField);
}

TEST_F(UIModules, PointerQueriesCreateNoRecordAndAreFalseWithoutAModule)
{
    EXPECT_FALSE(KorvaEngine_EventSystems_EventSystem_IsPointerOverGameObject_0(system, nullptr)) << "no module is current yet";
    Frame({});
    auto* pointerModule = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(module);
    // No pointer 42 has been seen. The query has to answer false without making a record, and the
    // next line checks that there is still none.
    EXPECT_FALSE(KorvaEngine_EventSystems_EventSystem_IsPointerOverGameObject_Int32(system, 42, nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_PointerInputModule_GetLastPointerEventData(pointerModule, 42, nullptr));
}

TEST_F(UIModules, ASupportedModuleThatNeverAsksBecomesCurrentByTheFallback)
{
    // The standalone module off: the quiet one is the only module.
    GameObject& holder = NewGameObject("Quiet");
    MonoBehaviour* otherSystem = nullptr;
    // The quiet module gets an event system of its own on the same object, so the standalone
    // module of the fixture is no candidate for it.
    auto* quietSystem = AddScript<KorvaEngine_EventSystems_EventSystem>(holder, EventSystemsClass("EventSystem"), &otherSystem);
    auto* quiet = AddScript<UIFixtures_QuietModule>(holder, ProbeClass("QuietModule"));
    quiet->label = module_bindings_testing::ManagedString("quiet");
    // The fixture's system is current, so it has to go first. The other one was enabled too early
    // to take its place and is switched off and on for that.
    systemNative->SetEnabled(false);
    otherSystem->SetEnabled(false);
    otherSystem->SetEnabled(true);
    ASSERT_EQ(quietSystem, KorvaEngine_EventSystems_EventSystem_get_current(nullptr));
    // The first update only chooses and activates the module; the second one lets it process.
    KorvaEngine_EventSystems_EventSystem_Update(quietSystem, nullptr);
    EXPECT_EQ("Activate quiet\n", TakeEvents());
    KorvaEngine_EventSystems_EventSystem_Update(quietSystem, nullptr);
    EXPECT_EQ("Process quiet\n", TakeEvents());
    // Disabling the system also deactivates its current module, which gives the module the chance
    // to drop its state.
    otherSystem->SetEnabled(false);
    EXPECT_EQ("Deactivate quiet\n", TakeEvents());
    // The fixture's system is switched on again, which returns it to the state that the teardown
    // starts from.
    systemNative->SetEnabled(true);
}

TEST_F(UIModules, ForcedActivationNeedsNeitherMouseNorTouch)
{
    input->hasTouch = false;
    input->hasMouse = false;
    auto* base = reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(module);
    // Calls the base class's method on the standalone module, so the answer comes from its
    // override, the way the event system asks it.
    EXPECT_FALSE(korva_api::CallVirtual<bool>(
        base, tarvic::vm::Class::GetMethodFromName(EventSystemsClass("BaseInputModule"), "IsModuleSupported", 0)));
    // The flag alone is enough: the input still reports neither mouse nor touch in the two checks
    // below.
    module->m_ForceModuleActive = true;
    EXPECT_TRUE(KorvaEngine_EventSystems_StandaloneInputModule_IsModuleSupported(module, nullptr));
    EXPECT_TRUE(KorvaEngine_EventSystems_StandaloneInputModule_ShouldActivateModule(module, nullptr));
}

TEST_F(UIModules, HitsOfADeeperCameraComeFirstWhateverTheirDistances)
{
    // The managed cameras answer from the real ones for this test.
    CameraPage cameras;
    // The services point to a local object, so they must be taken out before it dies.
    SetCameraServices(&cameras);
    struct Restore
    {
        // Runs on any way out of the test, including a failed ASSERT. It is declared after the
        // page and so destroyed before it, which clears the pointer while the page still exists.
        ~Restore() { SetCameraServices(nullptr); }
    } restore;
    // Each raycaster sees through the camera on its own object.
    auto raycasterWithCamera = [&](const char* name, float depth)
    {
        GameObject& holder = NewGameObject(name);
        // The depth is set on the camera. The raycaster finds that camera on its own object and
        // has no depth of its own.
        static_cast<Camera*>(AddComponentByName(holder, "Camera", nullptr))->SetDepth(depth);
        return reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(
            AddScript<KorvaEngine_EventSystems_PhysicsRaycaster>(holder, EventSystemsClass("PhysicsRaycaster")));
    };
    KorvaEngine_EventSystems_BaseRaycaster* front = raycasterWithCamera("Front", 1.0f);
    KorvaEngine_EventSystems_BaseRaycaster* back = raycasterWithCamera("Back", 0.0f);
    auto* frontCamera = KorvaEngine_EventSystems_PhysicsRaycaster_get_eventCamera(
        reinterpret_cast<KorvaEngine_EventSystems_PhysicsRaycaster*>(front), nullptr);
    ASSERT_NE(nullptr, frontCamera);
    // Checks that the depth set on the native camera arrives through the managed call. If it did
    // not, both cameras would compare as equal below.
    EXPECT_EQ(1.0f, KorvaEngine_Camera_get_depth(frontCamera, nullptr));
    GameObject& hit = NewGameObject("Hit");
    // The other hit is at distance 5, so the deeper camera's hit is once nearer, at 1, and once
    // farther, at 9. It has to win both times.
    for (const float frontDistance : {1.0f, 9.0f})
    {
        KorvaEngine_EventSystems_RaycastResult near{};
        near.module = back;
        near.m_GameObject = WrapperOf(hit);
        near.distance = 5.0f;
        // A copy of the other record with two fields changed, so nothing but the module and the
        // distance can decide the order.
        KorvaEngine_EventSystems_RaycastResult deep = near;
        deep.module = front;
        deep.distance = frontDistance;
        EXPECT_LT(KorvaEngine_EventSystems_EventSystem_RaycastComparer(deep, near, nullptr), 0) << frontDistance;
        // With the arguments swapped the sign must turn. A sort that got the same sign both ways
        // would have no defined order.
        EXPECT_GT(KorvaEngine_EventSystems_EventSystem_RaycastComparer(near, deep, nullptr), 0) << frontDistance;
    }
}

TEST_F(UIModules, ATwoDimensionalHitWithoutARendererHasSortingLayerAndOrderZero)
{
    // The managed renderers answer from the real ones for this test.
    RendererPage renderers;
    // The page is a local object too. The same kind of guard as for the cameras clears the pointer
    // before the page is destroyed.
    SetMeshServices(&renderers);
    struct Restore
    {
        ~Restore() { SetMeshServices(nullptr); }
    } restore;
    GameObject& holder = NewGameObject("Eye2D");
    AddComponentByName(holder, "Camera", nullptr);
    auto* physics2D = AddScript<KorvaEngine_EventSystems_Physics2DRaycaster>(holder, EventSystemsClass("Physics2DRaycaster"));
    GameObject& bare = NewGameObject("Bare");
    GameObject& drawn = NewGameObject("Drawn");
    Korva::Component* bareCollider = AddComponentByName(bare, "BoxCollider2D", nullptr);
    Korva::Component* drawnCollider = AddComponentByName(drawn, "BoxCollider2D", nullptr);
    auto* renderer = static_cast<Renderer*>(AddComponentByName(drawn, "SpriteRenderer", nullptr));
    ASSERT_NE(nullptr, bareCollider);
    ASSERT_NE(nullptr, drawnCollider);
    ASSERT_NE(nullptr, renderer);
    // An order other than zero on the drawn object shows that the value is read from its renderer,
    // while the bare one has none to read.
    renderer->SetSortingOrder(3);

    // The recorded query answers from these static fields and counts its calls in them, so the
    // test can set the hits and see that the query was used.
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_RecordedQueries_StaticFields>(ProbeClass("RecordedQueries"));
    TarvicArray* answer = tarvic::vm::Array::New(reinterpret_cast<TarvicClass*>(behaviour_testing::EngineClass("RaycastHit2D")), 2);
    auto* hits2D = reinterpret_cast<KorvaEngine_RaycastHit2D*>(tarvic::vm::Array::GetFirstElementAddress(answer));
    // The answer names the bare object first and the drawn one second, and the results are
    // expected in the same order.
    hits2D[0].m_Collider = reinterpret_cast<KorvaEngine_Collider2D*>(ScriptingWrapperFor(bareCollider));
    hits2D[1].m_Collider = reinterpret_cast<KorvaEngine_Collider2D*>(ScriptingWrapperFor(drawnCollider));
    statics->answer2D = reinterpret_cast<decltype(statics->answer2D)>(answer);
    statics->calls = 0;
    KorvaEngine_UI_ReflectionMethodsCache* cache = KorvaEngine_UI_ReflectionMethodsCache_get_Singleton(nullptr);
    // The cache is a single object that other tests use as well, so the real query is kept to be
    // put back.
    auto* reflected = cache->getRayIntersectionAll;
    cache->getRayIntersectionAll = RecordedQuery(reflected, "GetRayIntersectionAll");

    Pointer* pointer = NewPointer();
    // The module's own list has the exact managed class that the raycaster expects, which saves
    // building that generic class here.
    auto* results = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult*>(
        reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(module)->m_RaycastResultCache);
    KorvaEngine_EventSystems_Physics2DRaycaster_Raycast(physics2D, pointer, results, nullptr);
    // The real query and the empty answer are restored right after the call, before any check that
    // could end the test.
    cache->getRayIntersectionAll = reflected;
    statics->answer2D = nullptr;
    EXPECT_EQ(1, statics->calls);
    ASSERT_EQ(2, results->size);
    auto* hits = reinterpret_cast<KorvaEngine_EventSystems_RaycastResult*>(tarvic::vm::Array::GetFirstElementAddress(results->items));
    EXPECT_EQ(WrapperOf(bare), hits[0].m_GameObject);
    // No renderer means layer 0 and order 0 rather than an error or a value left over from another
    // hit.
    EXPECT_EQ(0, hits[0].sortingLayer);
    EXPECT_EQ(0, hits[0].sortingOrder);
    EXPECT_EQ(WrapperOf(drawn), hits[1].m_GameObject);
    EXPECT_EQ(3, hits[1].sortingOrder) << "the renderer's order where there is one";
    // The list belongs to the module, so it is left empty as it was found.
    System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Clear(results, nullptr);
}

TEST_F(UIModules, ThreeDimensionalHitsAreAppendedNearestFirstWithIndicesFromTheListSize)
{
    GameObject& holder = NewGameObject("Eye");
    AddComponentByName(holder, "Camera", nullptr);
    auto* physics = AddScript<KorvaEngine_EventSystems_PhysicsRaycaster>(holder, EventSystemsClass("PhysicsRaycaster"));
    // The recorded query in place of the reflected one, for this test only.
    KorvaEngine_UI_ReflectionMethodsCache* cache = KorvaEngine_UI_ReflectionMethodsCache_get_Singleton(nullptr);
    auto* reflected = cache->raycast3DAll;
    cache->raycast3DAll = RecordedQuery(reflected, "RaycastAll");
    auto* statics = tarvic::codegen::StaticFieldsOf<UIFixtures_RecordedQueries_StaticFields>(ProbeClass("RecordedQueries"));
    // The counter is a static that another test also moves, so it starts from zero for the check
    // below.
    statics->calls = 0;

    Pointer* pointer = NewPointer();
    // A point on the screen from which the raycaster can build its ray through the camera on its
    // object.
    pointer->position_k_BackingField = KorvaEngine_Vector2{10, 10};
    auto* results = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult*>(
        reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(module)->m_RaycastResultCache);
    // A record already in the list stands for the hit of an earlier raycaster. It must stay, and
    // the new hits must go behind it.
    KorvaEngine_EventSystems_RaycastResult earlier{};
    System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Add(
        results, earlier,
        tarvic::vm::Class::GetMethodFromName(tarvic::vm::Object::GetClass(reinterpret_cast<TarvicObject*>(results)), "Add", 1));
    KorvaEngine_EventSystems_PhysicsRaycaster_Raycast(physics, pointer, results, nullptr);
    cache->raycast3DAll = reflected;
    EXPECT_EQ(1, statics->calls);
    // The earlier record and the two hits of the recorded query make three.
    ASSERT_EQ(3, results->size);
    auto* hits = reinterpret_cast<KorvaEngine_EventSystems_RaycastResult*>(tarvic::vm::Array::GetFirstElementAddress(results->items));
    // The hit at distance 2 comes before the one at distance 5, so the raycaster orders its own
    // hits before it appends them.
    EXPECT_EQ(2.0f, hits[1].distance);
    EXPECT_EQ(5.0f, hits[2].distance);
    EXPECT_EQ(1.0f, hits[1].index) << "counted from the list's size";
    // The index is the size of the list at the moment of adding. With one record there, the hits
    // get 1 and 2, so indices do not repeat between raycasters.
    EXPECT_EQ(2.0f, hits[2].index);
    EXPECT_EQ(reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(physics), hits[1].module);
    System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Clear(results, nullptr);
}

TEST_F(UIModules, HitsOfEqualKeysOrderByDistanceThenIndex)
{
    GameObject& far = NewGameObject("Far");
    GameObject& nearFirst = NewGameObject("NearFirst");
    GameObject& nearSecond = NewGameObject("NearSecond");
    // The farthest box is added first, so it would lead the results if they were left in the order
    // of adding.
    Box(far, 0, 0, 10, 10, 5.0f);
    Box(nearFirst, 0, 0, 10, 10, 2.0f);
    Box(nearSecond, 0, 0, 10, 10, 2.0f);
    KorvaEngine_EventSystems_PointerEventData* pointer = NewPointer();
    // The point (5, 5) lies in all three boxes, so the order of the hits rests on distance and
    // index alone.
    pointer->position_k_BackingField = KorvaEngine_Vector2{5, 5};
    auto* results = reinterpret_cast<System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult*>(
        reinterpret_cast<KorvaEngine_EventSystems_BaseInputModule*>(module)->m_RaycastResultCache);
    // The hits get the indices 0 for Far, 1 for NearFirst and 2 for NearSecond. Distance puts Far
    // last, and the tie at 2 goes to the lower index.
    KorvaEngine_EventSystems_EventSystem_RaycastAll(system, pointer, results, nullptr);
    ASSERT_EQ(3, results->size);
    auto* hits = reinterpret_cast<KorvaEngine_EventSystems_RaycastResult*>(tarvic::vm::Array::GetFirstElementAddress(results->items));
    EXPECT_EQ(WrapperOf(nearFirst), hits[0].m_GameObject);
    EXPECT_EQ(WrapperOf(nearSecond), hits[1].m_GameObject);
    EXPECT_EQ(WrapperOf(far), hits[2].m_GameObject);
    // The index still shows the order of adding. Sorting moves the records and does not number
    // them again.
    EXPECT_EQ(1.0f, hits[0].index);
    System_Collections_Generic_List_KorvaEngine_EventSystems_RaycastResult_Clear(results, nullptr);
}

TEST_F(UIModules, TheRegistryKeepsOneEntryPerEnabledRaycaster)
{
    auto* list =
        reinterpret_cast<System_Collections_Generic_List_System_Object*>(KorvaEngine_EventSystems_RaycasterManager_GetRaycasters(nullptr));
    // Measured against a starting count, so the test does not depend on how many other raycasters
    // are registered.
    const int32_t before = list->size;
    // The raycaster registered itself when it was enabled, so this second request must change
    // nothing. Two entries would give each of its hits twice.
    KorvaEngine_EventSystems_RaycasterManager_AddRaycaster(reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(raycaster), nullptr);
    EXPECT_EQ(before, list->size) << "enabled twice, listed once";
    raycasterNative->SetEnabled(false);
    EXPECT_EQ(before - 1, list->size);
    raycasterNative->SetEnabled(true);
    EXPECT_EQ(before, list->size);
}

// A script object's fields as the stored root of a read.
struct StoredFields
{
    // The object whose fields are read or written. The struct only borrows it, and both directions
    // use the same struct.
    TarvicObject* instance;
    // The name of the root type. The type tree built below begins its root with the same one.
    static const char* GetTypeString() { return "MonoBehaviour"; }
    // Called with the writing and the converting transfer alike. The branch for the converting
    // read is dropped at compile time for others, so those need no function to set a type name.
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        ScriptingClassPtr klass = scripting_object_get_class(instance);
        if constexpr (std::is_same_v<TransferFunction, ConvertingReadTransfer>)
            transfer.SetCurrentTypeName(scripting_class_get_name(klass));
        TransferScriptObject(transfer, instance, klass, nullptr);
    }
};

// The fields of a fresh object of the class after a converting read of a stored
// layout whose field of the given name was stored under another name.
TarvicObject* ReadWithFieldStoredAs(const char* className, const char* field, const char* storedName, uint8_t value)
{
    // The object is allocated without running its constructor, so all its fields are zero apart
    // from the one set next.
    TarvicObject* written = tarvic::vm::Object::New(EventSystemsClass(className));
    ScriptingClassPtr klass = scripting_object_get_class(written);
    // Copies one byte to the field's place in the object, which fits a boolean field. A wider
    // field would be set only in part.
    std::memcpy(reinterpret_cast<char*>(written) + scripting_field_get_offset(scripting_class_get_field_from_name(klass, field)), &value,
                1);
    TypeTree tree;
    static const char native[8] = {};
    TypeTreeBuildTransfer build(tree, 0, native, sizeof(native), written, scripting_class_instance_size(klass));
    // Opens the root node by hand. The script's fields become its children, so it has to be closed
    // after them.
    build.BeginTransfer("Base", "MonoBehaviour", nullptr, 0);
    TransferScriptObject(build, written, klass, nullptr);
    build.EndTransfer();
    // Renames the matching node in the description alone. The bytes in the stream do not change,
    // which is just the case of data stored when the field had another name.
    for (uint32_t i = 0; i < tree.GetNodeCount(); ++i)
    {
        if (std::strcmp(tree.GetString(tree.GetNode(i).m_NameStrOffset), field) == 0)
            tree.SetNodeName(i, storedName);
    }
    MemoryStream stream;
    StoredFields writtenFields{written};
    stream.Write(writtenFields);
    // The target is a second, fresh object. If the stored name is not accepted, its field stays 0,
    // which cannot be mistaken for the written 1.
    StoredFields readFields{tarvic::vm::Object::New(EventSystemsClass(className))};
    // The read goes by the names in the tree, so this is where a former name either leads to the
    // field or is passed over.
    stream.ConvertingRead(readFields, tree);
    return readFields.instance;
}

TEST_F(UIEvents, AStoredFieldIsReadUnderItsFormerNamesOnly)
{
    // The same stored name can be right for one class and wrong for the other:
    // m_AllowActivationOnStandalone is read by the touch module and not by the standalone one. The
    // last column says whether the value must arrive.
    const struct
    {
        const char* className;
        const char* storedName;
        bool read;
    } rows[] = {
        {"StandaloneInputModule", "m_ForceModuleActive", true},
        {"StandaloneInputModule", "m_AllowActivationOnMobileDevice", true},
        {"StandaloneInputModule", "m_AllowActivationOnStandalone", false},
        {"TouchInputModule", "m_AllowActivationOnStandalone", true},
        {"TouchInputModule", "m_AllowActivationOnMobileDevice", false},
        {"TouchInputModule", "m_ForceModuleActive_", false},
    };
    for (const auto& row : rows)
    {
        // The value written is 1, so a field that was found reads 1 and one that was not reads 0.
        TarvicObject* read = ReadWithFieldStoredAs(row.className, "m_ForceModuleActive", row.storedName, 1);
        ScriptingFieldPtr field = scripting_class_get_field_from_name(scripting_object_get_class(read), "m_ForceModuleActive");
        // Reads the byte at the field's offset, the counterpart of the copy that set it.
        const uint8_t value = *(reinterpret_cast<const uint8_t*>(read) + scripting_field_get_offset(field));
        EXPECT_EQ(row.read ? 1 : 0, value) << row.className << " stored as " << row.storedName;
    }
}

TEST_F(UIEvents, MoveDirectionsAndTheDefaultsOfTheRaycastersAndTriggers)
{
    // The directions are 0 left, 1 up, 2 right, 3 down and 4 none. (0.3, 0.3) is too small and
    // gives 4. Equal amounts go to the vertical axis, so (0.5, 0.5) and (-1, 1) give 1, while
    // (0.9, -0.2) goes to the larger one and gives 2.
    const struct
    {
        float x;
        float y;
        int32_t direction;
    } moves[] = {{0.5f, 0.5f, 1}, {0.3f, 0.3f, 4}, {-1.0f, 1.0f, 1}, {-1.0f, 0.2f, 0}, {0.9f, -0.2f, 2}, {0.0f, -0.7f, 3}};
    for (const auto& row : moves)
        EXPECT_EQ(row.direction, KorvaEngine_EventSystems_BaseInputModule_DetermineMoveDirection_Single_Single(row.x, row.y, nullptr))
            << row.x << ", " << row.y;

    // A 3D raycaster without a camera of its own and without a main camera.
    GameObject& holder = NewGameObject("Physics");
    auto* physics = AddScript<KorvaEngine_EventSystems_PhysicsRaycaster>(holder, EventSystemsClass("PhysicsRaycaster"));
    // Both values are fallbacks for a raycaster that finds no camera, so they can be checked only
    // when there is no main camera either.
    if (KorvaEngine_Camera_get_main(nullptr) == nullptr)
    {
        EXPECT_EQ(16777215, KorvaEngine_EventSystems_PhysicsRaycaster_get_depth(physics, nullptr));
        // -1 has all bits set, so without a camera no layer is left out.
        EXPECT_EQ(-1, KorvaEngine_EventSystems_PhysicsRaycaster_get_finalEventMask(physics, nullptr));
    }
    // The physics queries are bound once, the two all-hits ones by their exact parameters.
    KorvaEngine_UI_ReflectionMethodsCache* cache = KorvaEngine_UI_ReflectionMethodsCache_get_Singleton(nullptr);
    // The same object comes back on the second call, which is what lets the tests above swap a
    // query in the cache and be sure the raycasters see it.
    EXPECT_EQ(cache, KorvaEngine_UI_ReflectionMethodsCache_get_Singleton(nullptr));
    EXPECT_NE(nullptr, cache->getRayIntersectionAll);
    EXPECT_NE(nullptr, cache->raycast3DAll);
    EXPECT_NE(nullptr, cache->raycast2D);

    // A new trigger entry names pointer click; each kind's value is its table row.
    GameObject& triggerHolder = NewGameObject("Trigger");
    auto* trigger = AddScript<KorvaEngine_EventSystems_EventTrigger>(triggerHolder, EventSystemsClass("EventTrigger"));
    // The list does not exist until it is asked for. The getter below makes it, so later code can
    // rely on a list that is empty rather than null.
    EXPECT_EQ(nullptr, trigger->m_Delegates);
    auto* triggers = reinterpret_cast<System_Collections_Generic_List_System_Object*>(
        KorvaEngine_EventSystems_EventTrigger_get_triggers(trigger, nullptr));
    ASSERT_NE(nullptr, triggers);
    EXPECT_EQ(0, triggers->size);
    // Without entries the trigger still handles every kind.
    EXPECT_TRUE(Click(WrapperOf(triggerHolder), NewPointer()));
    std::vector<ScriptingClassPtr> nested;
    // The entry class is nested in the trigger's class and is picked out of its nested types by
    // its short name.
    GetScriptingClassNestedTypes(reinterpret_cast<ScriptingClassPtr>(EventSystemsClass("EventTrigger")), nested);
    TarvicClass* entryClass = nullptr;
    for (ScriptingClassPtr candidate : nested)
        if (std::string(scripting_class_get_name(candidate)) == "Entry")
            entryClass = reinterpret_cast<TarvicClass*>(candidate);
    ASSERT_NE(nullptr, entryClass);
    auto* entry = reinterpret_cast<KorvaEngine_EventSystems_EventTrigger_Entry*>(tarvic::vm::Object::New(entryClass));
    KorvaEngine_EventSystems_EventTrigger_Entry_ctor(entry, nullptr);
    EXPECT_EQ(4, entry->eventID) << "pointer click, the table's row 4";
    // The constructor also makes the callback, so listeners can be added to a new entry at once.
    EXPECT_NE(nullptr, entry->callback);
}

TEST_F(UIModules, MouseClicksCountWithinTheDoubleClickTimeAndATouchFrameIgnoresTheMouse)
{
    input->hasMouse = true;
    GameObject& box = NewGameObject("Box");
    AddProbe(box);
    Box(box, 0, 0, 100, 100);
    // This frame goes to the module change. The touch support left on does not matter, as there
    // are no touches.
    MouseFrame(50, 50, 0, 0);
    auto* pointerModule = reinterpret_cast<KorvaEngine_EventSystems_PointerInputModule*>(module);
    // Press and release in one frame click; the mouse enters on the
    // release's hover refresh, not on the press.
    EXPECT_EQ("OnPointerDown Box \nOnInitializePotentialDrag Box \nOnPointerUp Box \nOnPointerClick Box \nOnPointerEnter Box \n",
              MouseFrame(50, 50, 1, 1));
    // Each time is compared with the click before it, the first being at 0. The gap of 0.2 gives
    // 2, the gap of 0.4 starts again at 1, and the gaps 0.2 and 0.1 then give 2 and 3.
    const struct
    {
        float time;
        int32_t count;
    } taps[] = {{0.2f, 2}, {0.6f, 1}, {0.8f, 2}, {0.9f, 3}};
    for (const auto& tap : taps)
    {
        // The clock is set before the frame, because the count is worked out when the press is
        // processed.
        s_UITime = tap.time;
        MouseFrame(50, 50, 1, 1);
        Pointer* left = KorvaEngine_EventSystems_PointerInputModule_GetLastPointerEventData(pointerModule, -1, nullptr);
        ASSERT_NE(nullptr, left);
        EXPECT_EQ(tap.count, left->clickCount_k_BackingField) << tap.time;
    }
    // A frame with a touch: the mouse press is not processed.
    EXPECT_EQ("", Frame({{7, 500, 500, 0}}));
    // The mouse is still over Box with its left button down, so a press that was processed would
    // show as an event there. The touch at (500, 500) hits nothing itself.
    input->downMask = 1;
    EXPECT_EQ("", Frame({{7, 500, 500, 3}}));
}

TEST_F(UIModules, HeldNavigationMovesAtOnceAfterTheDelayAndAtTheRepeatRate)
{
    GameObject& box = NewGameObject("Box");
    AddProbe(box);
    Frame({});
    // Move events go to the selected object, so one must be selected first. Its select event is
    // then thrown away.
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject(system, WrapperOf(box), nullptr);
    TakeEvents();
    // The rows are successive frames of one run, and each depends on the move before it. After the
    // move at 0.51, the frame at 0.55 is too early and the one at 0.62 is not.
    const struct
    {
        float time;
        float x;
        float y;
        bool pressed;
        bool moves;
    } frames[] = {
        {0.00f, 1, 0, true, true},                                      // a fresh press moves at once
        {0.30f, 1, 0, false, false},                                    // held: waits the repeat delay
        {0.51f, 1, 0, false, true},                                     // the first repeat after 0.5 s
        {0.55f, 1, 0, false, false},       {0.62f, 1, 0, false, true},  // then every 0.1 s
        {0.73f, 1, 0, false, true},        {0.85f, -1, 0, false, true}, // reversing goes at the repeat rate, no delay
        {0.90f, 0, 0, false, false},                                    // released
        {2.00f, 0.3f, 0.3f, false, false},                              // inside the dead zone: never moves
        {3.00f, 0.3f, 0.3f, false, false},
    };
    for (const auto& frame : frames)
    {
        s_UITime = frame.time;
        input->horizontal = frame.x;
        input->vertical = frame.y;
        // Marks the frame in which the axis was pressed anew, as opposed to being held. Only such
        // a press may skip the wait.
        input->horizontalDown = frame.pressed;
        const std::string events = Frame({});
        // The selected object gets its update in each of these frames, whether it moves or not, so
        // the update line alone means that no move was sent.
        EXPECT_EQ(frame.moves ? "OnUpdateSelected Box \nOnMove Box \n" : "OnUpdateSelected Box \n", events) << frame.time;
    }
    EXPECT_EQ(0, module->m_ConsecutiveMoveCount) << "a move of no direction resets the count";
}
} // namespace
