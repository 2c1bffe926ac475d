// The UI library's event records, pools, dispatch, selection and raycaster
// registry (Converted/KorvaEngine.UI/eventsystems) called as converted code
// calls them, over the UIFixtures probes on engine game objects: tables of
// the rows that matter.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/Tests/Common/BehaviourTestEnvironment.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/Tests/ModuleBindingsTestSupport.h"
#include "Runtime/Transform/Transform.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Runtime.h"
#include "tarvic-program.h"

// The managed exceptions the engine logged: class name and message.
inline std::vector<std::string> s_UIExceptions;
extern "C" void __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(TarvicObject* exception, int32_t instanceID, const char* message);
extern "C" [[gnu::used]] inline void __wrap__Z21LogScriptingExceptionP12TarvicObjectiPKc(TarvicObject* exception, int32_t instanceID,
                                                                                         const char* message)
{
    if (exception != nullptr)
    {
        System_String* text = reinterpret_cast<System_Exception*>(exception)->message;
        s_UIExceptions.push_back(std::string(exception->klass->name) + ": " +
                                 (text != nullptr ? module_bindings_testing::Utf8(text) : std::string()));
    }
    __real__Z21LogScriptingExceptionP12TarvicObjectiPKc(exception, instanceID, message);
}

namespace
{
using module_bindings_testing::s_Log;

TarvicClass* UIClass(const char* assemblyName, const char* namespaze, const char* name)
{
    const tarvic::vm::TarvicAssemblyDefinition* assembly = tarvic::vm::Assembly::Load(assemblyName);
    return assembly != nullptr ? tarvic::vm::Image::ClassFromName(tarvic::vm::Assembly::GetImage(assembly), namespaze, name) : nullptr;
}

TarvicClass* EventSystemsClass(const char* name)
{
    return UIClass("KorvaEngine.UI", "KorvaEngine.EventSystems", name);
}

TarvicClass* ProbeClass(const char* name)
{
    return UIClass("UIFixtures", "UIFixtures", name);
}

std::string TakeEvents()
{
    return module_bindings_testing::Utf8(UIFixtures_EventLog_Take(nullptr));
}

template <typename T> T* NewRecord(const char* className)
{
    TarvicObject* record = tarvic::vm::Object::New(EventSystemsClass(className));
    return reinterpret_cast<T*>(record);
}

KorvaEngine_EventSystems_PointerEventData* NewPointer()
{
    auto* pointer = NewRecord<KorvaEngine_EventSystems_PointerEventData>("PointerEventData");
    KorvaEngine_EventSystems_PointerEventData_ctor(pointer, nullptr, nullptr);
    return pointer;
}

KorvaEngine_EventSystems_AxisEventData* NewAxis()
{
    auto* axis = NewRecord<KorvaEngine_EventSystems_AxisEventData>("AxisEventData");
    KorvaEngine_EventSystems_AxisEventData_ctor(axis, nullptr, nullptr);
    return axis;
}

KorvaEngine_GameObject* WrapperOf(GameObject& gameObject)
{
    return reinterpret_cast<KorvaEngine_GameObject*>(ScriptingWrapperFor(&gameObject));
}

std::vector<std::string> ErrorsLogged()
{
    std::vector<std::string> errors;
    for (const auto& entry : s_Log)
        errors.push_back(entry.message.substr(0, entry.message.find('\n')));
    return errors;
}

class UIEvents : public module_bindings_testing::ModuleBindingsTest
{
protected:
    void SetUp() override
    {
        ModuleBindingsTest::SetUp();
        TakeEvents();
        s_UIExceptions.clear();
    }

    void TearDown() override
    {
        for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
        {
            if (Object* object = Object::IDToPointer(*it))
                DestroyObjectHighLevel(object);
        }
        TakeEvents();
        ModuleBindingsTest::TearDown();
    }

    GameObject& NewGameObject(const char* name, GameObject* parent = nullptr)
    {
        GameObject* gameObject = CreateGameObjectWithName(name);
        m_GameObjects.push_back(gameObject->GetInstanceID());
        if (parent != nullptr)
            gameObject->GetTransform().SetParent(&parent->GetTransform());
        return *gameObject;
    }

    // An awake script behaviour of the class on the game object; its managed instance.
    template <typename T> T* AddScript(GameObject& gameObject, TarvicClass* klass, MonoBehaviour** native = nullptr)
    {
        auto* behaviour = static_cast<MonoBehaviour*>(
            CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
        behaviour->ResetToDefaults();
        gameObject.AddComponentInternal(*behaviour);
        CreateScriptableObjectInstance(*behaviour, reinterpret_cast<ScriptingClassPtr>(klass), nullptr);
        behaviour->ResetAndNotify();
        behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
        if (native != nullptr)
            *native = behaviour;
        return reinterpret_cast<T*>(behaviour->GetInstance());
    }

    UIFixtures_EventProbe* AddProbe(GameObject& gameObject, const char* label = "", MonoBehaviour** native = nullptr)
    {
        auto* probe = AddScript<UIFixtures_EventProbe>(gameObject, ProbeClass("EventProbe"), native);
        probe->label = module_bindings_testing::ManagedString(label);
        return probe;
    }

    std::vector<InstanceID> m_GameObjects;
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
    KorvaEngine_EventSystems_PointerEventData* pointer = NewPointer();
    for (const auto& step : steps)
    {
        KorvaEngine_EventSystems_PointerEventData_set_pointerPress(pointer, step.set, nullptr);
        EXPECT_EQ(step.press, KorvaEngine_EventSystems_PointerEventData_get_pointerPress(pointer, nullptr));
        EXPECT_EQ(step.last, pointer->lastPress_k_BackingField);
    }
}

TEST_F(UIEvents, ANewPointerRecordAndTheRaycastRecordStartAsDocumented)
{
    KorvaEngine_EventSystems_PointerEventData* pointer = NewPointer();
    EXPECT_EQ(-1, pointer->pointerId_k_BackingField);
    EXPECT_TRUE(pointer->useDragThreshold_k_BackingField);
    EXPECT_FALSE(pointer->eligibleForClick_k_BackingField);
    ASSERT_NE(nullptr, pointer->hovered);
    EXPECT_EQ(0, reinterpret_cast<System_Collections_Generic_List_System_Object*>(pointer->hovered)->size);
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_PointerEventData_get_enterEventCamera(pointer, nullptr));
    EXPECT_FALSE(KorvaEngine_EventSystems_PointerEventData_IsPointerMoving(pointer, nullptr));
    pointer->delta_k_BackingField = KorvaEngine_Vector2{0.0f, -0.5f};
    EXPECT_TRUE(KorvaEngine_EventSystems_PointerEventData_IsPointerMoving(pointer, nullptr));

    KorvaEngine_EventSystems_RaycastResult result{};
    EXPECT_EQ(72u, sizeof(result));
    EXPECT_EQ(0.0f, result.worldNormal.y);
    KorvaEngine_EventSystems_RaycastResult_Clear(&result, nullptr);
    EXPECT_EQ(0.0f, result.worldNormal.x);
    EXPECT_EQ(1.0f, result.worldNormal.y);
    EXPECT_EQ(0.0f, result.worldNormal.z);
    EXPECT_FALSE(KorvaEngine_EventSystems_RaycastResult_get_isValid(&result, nullptr));

    KorvaEngine_EventSystems_AxisEventData* axis = NewAxis();
    EXPECT_EQ(4, axis->moveDir_k_BackingField);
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
    auto* raycaster = AddProbe(holder);
    KorvaEngine_EventSystems_RaycastResult result{};
    result.module = reinterpret_cast<KorvaEngine_EventSystems_BaseRaycaster*>(raycaster);
    KorvaEngine_EventSystems_RaycastResult_set_gameObject(&result, WrapperOf(hit), nullptr);
    EXPECT_TRUE(KorvaEngine_EventSystems_RaycastResult_get_isValid(&result, nullptr));
    DestroyObjectHighLevel(&hit);
    EXPECT_FALSE(KorvaEngine_EventSystems_RaycastResult_get_isValid(&result, nullptr));
}

// ---- Pools ----------------------------------------------------------------------------

// A new pool of handler lists with no actions, of the class dispatch uses;
// its methods are called with their own records, which give the generic
// code its element class.
struct ListPoolProbe
{
    TarvicObject* pool = nullptr;
    TarvicClass* klass = nullptr;

    ListPoolProbe()
    {
        tarvic::vm::Runtime::ClassInit(EventSystemsClass("ExecuteEvents"));
        auto* statics =
            tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_ExecuteEvents_StaticFields>(EventSystemsClass("ExecuteEvents"));
        klass = reinterpret_cast<TarvicObject*>(statics->s_HandlerListPool)->klass;
        pool = tarvic::vm::Object::New(klass);
        KorvaEngine_UI_ObjectPool_Shared_ctor(reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(pool), nullptr, nullptr,
                                              Method(".ctor", 2));
    }
    const TarvicMethodInfo* Method(const char* name, int32_t arguments) const
    {
        return tarvic::vm::Class::GetMethodFromName(klass, name, arguments);
    }
    auto* Self() const { return reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(pool); }
    System_Object* Get() const { return KorvaEngine_UI_ObjectPool_Shared_Get(Self(), Method("Get", 0)); }
    void Release(System_Object* list) const { KorvaEngine_UI_ObjectPool_Shared_Release(Self(), list, Method("Release", 1)); }
    int32_t All() const { return KorvaEngine_UI_ObjectPool_Shared_get_countAll(Self(), Method("get_countAll", 0)); }
    int32_t Active() const { return KorvaEngine_UI_ObjectPool_Shared_get_countActive(Self(), Method("get_countActive", 0)); }
    int32_t Inactive() const { return KorvaEngine_UI_ObjectPool_Shared_get_countInactive(Self(), Method("get_countInactive", 0)); }
};

TEST_F(UIEvents, AnEmptyPoolMakesAndCountsAndTheTopReleasedTwiceIsRefusedOnce)
{
    ListPoolProbe pool;
    System_Object* first = pool.Get();
    ASSERT_NE(nullptr, first);
    EXPECT_EQ(1, pool.All());
    EXPECT_EQ(1, pool.Active());
    System_Object* second = pool.Get();
    EXPECT_NE(first, second);
    EXPECT_EQ(2, pool.All());
    pool.Release(first);
    EXPECT_EQ(1, pool.Inactive());
    s_Log.clear();
    pool.Release(first);
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("Internal error. Trying to release an object that is already released to the pool.", ErrorsLogged()[0]);
    EXPECT_EQ(1, pool.Inactive()) << "the element is not pushed again";
    pool.Release(second);
    System_Object* again = pool.Get();
    System_Object* another = pool.Get();
    EXPECT_NE(again, another) << "two holders never share one list";
    EXPECT_EQ(2, pool.All());
    EXPECT_EQ(0, pool.Inactive());
}

TEST_F(UIEvents, DispatchLeavesNoHandlerListOut)
{
    GameObject& go = NewGameObject("Box");
    AddProbe(go);
    tarvic::vm::Runtime::ClassInit(EventSystemsClass("ExecuteEvents"));
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_EventSystems_ExecuteEvents_StaticFields>(EventSystemsClass("ExecuteEvents"));
    auto* pool = reinterpret_cast<KorvaEngine_UI_ObjectPool_System_Object*>(statics->s_HandlerListPool);
    KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler(
        WrapperOf(go), reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(NewPointer()),
        KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(nullptr), nullptr);
    const int32_t made = pool->m_CountAll;
    KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler(
        WrapperOf(go), reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(NewPointer()),
        KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(nullptr), nullptr);
    EXPECT_EQ(made, pool->m_CountAll) << "the steady state makes no list";
    EXPECT_EQ("OnPointerClick Box \nOnPointerClick Box \n", TakeEvents());
}

// ---- Dispatch -------------------------------------------------------------------------

KorvaEngine_EventSystems_BaseEventData* AsBase(void* record)
{
    return reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(record);
}

bool Click(KorvaEngine_GameObject* target, void* record)
{
    return KorvaEngine_EventSystems_ExecuteEvents_Execute_IPointerClickHandler(
        target, AsBase(record), KorvaEngine_EventSystems_ExecuteEvents_get_pointerClickHandler(nullptr), nullptr);
}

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
    disabled->SetEnabled(false);
    EXPECT_TRUE(Click(WrapperOf(go), NewPointer()));
    EXPECT_EQ("OnPointerClick Box first\nOnPointerClick Box second\n", TakeEvents());
    EXPECT_TRUE(s_Log.empty());

    // A null target, a destroyed one and an inactive one have no handlers and log nothing.
    EXPECT_FALSE(Click(nullptr, NewPointer()));
    GameObject& inactive = NewGameObject("Inactive");
    AddProbe(inactive);
    inactive.SetActive(false);
    EXPECT_FALSE(Click(WrapperOf(inactive), NewPointer()));
    GameObject& gone = NewGameObject("Gone");
    AddProbe(gone);
    KorvaEngine_GameObject* goneWrapper = WrapperOf(gone);
    DestroyObjectHighLevel(&gone);
    EXPECT_FALSE(Click(goneWrapper, NewPointer()));
    EXPECT_EQ("", TakeEvents());
    EXPECT_TRUE(s_Log.empty());
    EXPECT_TRUE(s_UIExceptions.empty());
}

TEST_F(UIEvents, AThrowingHandlerIsLoggedAndTheNextOneStillRuns)
{
    GameObject& go = NewGameObject("Box");
    AddScript<UIFixtures_ThrowingProbe>(go, ProbeClass("ThrowingProbe"));
    AddProbe(go, "after");
    EXPECT_TRUE(Click(WrapperOf(go), NewPointer()));
    EXPECT_EQ("OnPointerClick Box after\n", TakeEvents());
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
    EXPECT_EQ((std::vector<std::string>{wrongType, wrongType}), s_UIExceptions);
}

TEST_F(UIEvents, AHierarchyDispatchStopsAtTheFirstHandlingObject)
{
    GameObject& grandparent = NewGameObject("Grandparent");
    GameObject& parent = NewGameObject("Parent", &grandparent);
    GameObject& child = NewGameObject("Child", &parent);
    AddProbe(grandparent);
    AddProbe(parent);
    EXPECT_EQ(WrapperOf(parent), ClickUp(WrapperOf(child), NewPointer()));
    EXPECT_EQ("OnPointerClick Parent \n", TakeEvents());
    EXPECT_EQ(WrapperOf(parent), KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler(WrapperOf(child), nullptr));
    EXPECT_EQ(WrapperOf(parent), KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler(WrapperOf(parent), nullptr));
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_ExecuteEvents_GetEventHandler_IPointerClickHandler(nullptr, nullptr));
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
    GameObject& top = NewGameObject("Top");
    GameObject& middle = NewGameObject("Middle", &top);
    GameObject& bottom = NewGameObject("Bottom", &middle);
    auto* nesting = AddScript<UIFixtures_NestingProbe>(bottom, ProbeClass("NestingProbe"));
    nesting->target = WrapperOf(otherChild);
    AddProbe(top, "outer");
    // Pointer down from Bottom: Bottom handles it, after its own click up OtherChild's chain.
    KorvaEngine_GameObject* handled = KorvaEngine_EventSystems_ExecuteEvents_ExecuteHierarchy_IPointerDownHandler(
        WrapperOf(bottom), AsBase(NewPointer()), KorvaEngine_EventSystems_ExecuteEvents_get_pointerDownHandler(nullptr), nullptr);
    EXPECT_EQ(WrapperOf(bottom), handled);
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
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_IMoveHandler, KorvaEngine_EventSystems_ExecuteEvents_get_moveHandler, axis);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_ISubmitHandler, KorvaEngine_EventSystems_ExecuteEvents_get_submitHandler, axis);
    send(KorvaEngine_EventSystems_ExecuteEvents_Execute_ICancelHandler, KorvaEngine_EventSystems_ExecuteEvents_get_cancelHandler, axis);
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
    auto* reselect = AddScript<UIFixtures_ReselectProbe>(b, ProbeClass("ReselectProbe"));
    reselect->system = system;
    reselect->other = WrapperOf(c);
    AddProbe(b);
    AddProbe(c);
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
    select(&b);
    EXPECT_EQ("OnDeselect A \nOnSelect B \n", TakeEvents());
    ASSERT_EQ(1u, s_Log.size());
    EXPECT_EQ("Attempting to select C (KorvaEngine.GameObject) while already selecting an object.", ErrorsLogged()[0]);
    EXPECT_EQ(WrapperOf(b), KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(system, nullptr));
    EXPECT_FALSE(KorvaEngine_EventSystems_EventSystem_get_alreadySelecting(system, nullptr));
    select(nullptr);
    EXPECT_EQ("OnDeselect B \n", TakeEvents());
}

TEST_F(UIEvents, OnlyTheFirstEnabledEventSystemIsCurrent)
{
    KorvaEngine_EventSystems_EventSystem_set_current(nullptr, nullptr);
    GameObject& first = NewGameObject("First");
    MonoBehaviour* firstNative = nullptr;
    auto* firstSystem = AddScript<KorvaEngine_EventSystems_EventSystem>(first, EventSystemsClass("EventSystem"), &firstNative);
    GameObject& second = NewGameObject("Second");
    MonoBehaviour* secondNative = nullptr;
    AddScript<KorvaEngine_EventSystems_EventSystem>(second, EventSystemsClass("EventSystem"), &secondNative);
    EXPECT_EQ(firstSystem, KorvaEngine_EventSystems_EventSystem_get_current(nullptr));
    firstNative->SetEnabled(false);
    EXPECT_EQ(nullptr, KorvaEngine_EventSystems_EventSystem_get_current(nullptr)) << "the second does not take over";
    secondNative->SetEnabled(false);
    secondNative->SetEnabled(true);
    EXPECT_NE(nullptr, KorvaEngine_EventSystems_EventSystem_get_current(nullptr));
    EXPECT_NE(firstSystem, KorvaEngine_EventSystems_EventSystem_get_current(nullptr));
    secondNative->SetEnabled(false);
}
} // namespace
