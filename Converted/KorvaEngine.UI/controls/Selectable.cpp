// Bodies of the selectable and its records, written as converted code calls
// its callees. Lists are the managed generic lists, reached by name.

#include <cmath>
#include <limits>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;
using SelectableList = System_Collections_Generic_List_System_Object;
using Self = KorvaEngine_UI_Selectable;

// The states that DoStateTransition can show. The first three are also stored in
// m_CurrentSelectionState, whereas kDisabled is only picked at display time by
// InternalEvaluateAndTransitionToSelectionState.
constexpr int32_t kNormal = 0;
constexpr int32_t kHighlighted = 1;
constexpr int32_t kPressed = 2;
constexpr int32_t kDisabled = 3;
// The ways of showing a state. Any other number falls into the default branch of the switches and
// shows nothing.
constexpr int32_t kTransitionColorTint = 1;
constexpr int32_t kTransitionSpriteSwap = 2;
constexpr int32_t kTransitionAnimation = 3;
// The navigation mode is partly a bit set: FindOn tests bit 1 for left and right and bit 2 for up
// and down. None and explicit are compared as whole values instead.
constexpr int32_t kModeNone = 0;
constexpr int32_t kModeExplicit = 4;

using Method = const TarvicMethodInfo*;

// Asks the engine's equality operator instead of testing the pointer, so an object the operator
// treats as gone counts as null even though the pointer is set.
bool IsNull(void* object, Method equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// Compares through the engine's operator for the same reason, which matters for sprites, game
// objects and navigation targets alike.
bool ObjectsEqual(void* a, void* b, Method equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(a), reinterpret_cast<KorvaEngine_Object*>(b), equality);
}

bool ColorsEqual(KorvaEngine_Color a, KorvaEngine_Color b, Method equality)
{
    return KorvaEngine_Color_op_Equality(a, b, equality);
}

// Maps channels from 0..255 to 0..1: 200 becomes about 0.784 and 128 about 0.502.
KorvaEngine_Color Color8(int r, int g, int b, int a)
{
    return KorvaEngine_Color{float(r) / 255.0f, float(g) / 255.0f, float(b) / 255.0f, float(a) / 255.0f};
}

// Dispatched virtually, so a derived control's own version of the check is the one that counts.
bool IsActive(void* self, Method isActive)
{
    return korva_api::CallVirtual<bool>(self, isActive);
}

// Also virtual. FindSelectable relies on this when it asks other controls of unknown derived type.
bool IsInteractable(Self* self, Method isInteractable)
{
    return korva_api::CallVirtual<bool>(self, isInteractable);
}

KorvaEngine_GameObject* GameObjectOf(void* component, Method getGameObject)
{
    return KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(component), getGameObject);
}

KorvaEngine_Transform* TransformOf(void* component, Method getTransform)
{
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(component), getTransform);
}

KorvaEngine_EventSystems_EventSystem* CurrentEventSystem(Method getCurrent)
{
    return KorvaEngine_EventSystems_EventSystem_get_current(getCurrent);
}

// Gives the shared list itself, viewed as a list of plain objects. OnEnable and OnDisable change
// it through this pointer and FindSelectable walks it.
SelectableList* AllSelectables(Method getAll)
{
    return reinterpret_cast<SelectableList*>(KorvaEngine_UI_Selectable_get_allSelectables(getAll));
}

void Evaluate(Self* self, KorvaEngine_EventSystems_BaseEventData* eventData, Method evaluate)
{
    KorvaEngine_UI_Selectable_EvaluateAndTransitionToSelectionState(self, eventData, evaluate);
}

void OnSetProperty(Self* self, Method onSetProperty)
{
    KorvaEngine_UI_Selectable_OnSetProperty(self, onSetProperty);
}

bool IsLeftButton(KorvaEngine_EventSystems_PointerEventData* eventData, Method getButton)
{
    // A missing event raises the managed null reference exception here, before any state of the
    // control has been touched.
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    return KorvaEngine_EventSystems_PointerEventData_get_button(eventData, getButton) == 0;
}

// What the search along a rotated axis calls.
struct SearchCalls
{
    // Bodies in this code run TV_METHOD_INIT before they use TV_METHOD. Helpers have no such step,
    // so their callers look the method records up and hand them over.
    Method getTransform;
    Method getRotation;
    Method rotate;
    Method find;
};

// The explicit target, or the search along the rotated axis when the mode's
// bit allows it.
Self* FindOn(Self* self, Self* explicitTarget, int32_t bit, KorvaEngine_Vector3 axis, const SearchCalls& calls)
{
    // The configured target is returned as it stands and may be null. Whether it is active is
    // checked later by Navigate.
    if (self->m_Navigation.m_Mode == kModeExplicit)
        return explicitTarget;
    // Mode 1 allows only the horizontal search, 2 only the vertical and 3 both. Mode 0 has no bit
    // set and so finds nothing.
    if ((self->m_Navigation.m_Mode & bit) == 0)
        return nullptr;
    // The axis is given in the control's own frame and turned into world space. A control rotated
    // by a quarter turn therefore looks for its right neighbour along its own right side.
    const KorvaEngine_Quaternion rotation = KorvaEngine_Transform_get_rotation(TransformOf(self, calls.getTransform), calls.getRotation);
    const KorvaEngine_Vector3 dir = KorvaEngine_Quaternion_op_Multiply_Quaternion_Vector3(rotation, axis, calls.rotate);
    return KorvaEngine_UI_Selectable_FindSelectable(self, dir, calls.find);
}

// Callers have to cope with a null result: FindSelectable falls back to the transform's origin and
// GetPointOnRectEdge to the zero point.
KorvaEngine_RectTransform* AsRectTransform(KorvaEngine_Transform* transform, TarvicClass* rectTransformClass)
{
    return reinterpret_cast<KorvaEngine_RectTransform*>(korva_api::CastTo(transform, rectTransformClass));
}
} // namespace

// ---- ColorBlock --------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_ColorBlock_get_normalColor)
{
    (void)method;
    return self->m_NormalColor;
}
// Changes only this record and notifies no control. A selectable picks new colours up when a whole
// block is given to set_colors.
TV_BODY(KorvaEngine_UI_ColorBlock_set_normalColor)
{
    (void)method;
    self->m_NormalColor = value;
}
TV_BODY(KorvaEngine_UI_ColorBlock_get_highlightedColor)
{
    (void)method;
    return self->m_HighlightedColor;
}
TV_BODY(KorvaEngine_UI_ColorBlock_set_highlightedColor)
{
    (void)method;
    self->m_HighlightedColor = value;
}
TV_BODY(KorvaEngine_UI_ColorBlock_get_pressedColor)
{
    (void)method;
    return self->m_PressedColor;
}
TV_BODY(KorvaEngine_UI_ColorBlock_set_pressedColor)
{
    (void)method;
    self->m_PressedColor = value;
}
TV_BODY(KorvaEngine_UI_ColorBlock_get_disabledColor)
{
    (void)method;
    return self->m_DisabledColor;
}
TV_BODY(KorvaEngine_UI_ColorBlock_set_disabledColor)
{
    (void)method;
    self->m_DisabledColor = value;
}
TV_BODY(KorvaEngine_UI_ColorBlock_get_colorMultiplier)
{
    (void)method;
    return self->m_ColorMultiplier;
}
// DoStateTransition multiplies the chosen state colour by this. Clearing the state in
// InstantClearState does not use it.
TV_BODY(KorvaEngine_UI_ColorBlock_set_colorMultiplier)
{
    (void)method;
    self->m_ColorMultiplier = value;
}
TV_BODY(KorvaEngine_UI_ColorBlock_get_fadeDuration)
{
    (void)method;
    return self->m_FadeDuration;
}
// Taken by StartColorTween as the length of the cross-fade, except for instant changes, which use
// 0.
TV_BODY(KorvaEngine_UI_ColorBlock_set_fadeDuration)
{
    (void)method;
    self->m_FadeDuration = value;
}

TV_BODY(KorvaEngine_UI_ColorBlock_get_defaultColorBlock)
{
    (void)method;
    // Starts zeroed, and then every field is given a value. Pressed and disabled share the same
    // grey and differ only in alpha, 1 against about 0.502.
    KorvaEngine_UI_ColorBlock block{};
    block.m_NormalColor = Color8(255, 255, 255, 255);
    block.m_HighlightedColor = Color8(245, 245, 245, 255);
    block.m_PressedColor = Color8(200, 200, 200, 255);
    block.m_DisabledColor = Color8(200, 200, 200, 128);
    block.m_ColorMultiplier = 1.0f;
    block.m_FadeDuration = 0.1f;
    return block;
}

TV_BODY(KorvaEngine_UI_ColorBlock_Equals_Object)
{
    TV_METHOD_INIT(KorvaEngine_UI_ColorBlock_Equals_Object);
    (void)method;
    // The type test must come first, because the unboxed memory is read as a ColorBlock on the
    // next lines.
    if (!korva_api::IsInstance(obj, TV_CLASS(KorvaEngine.UI.ColorBlock)))
        return false;
    auto* other = static_cast<KorvaEngine_UI_ColorBlock*>(tarvic::vm::Object::Unbox(reinterpret_cast<TarvicObject*>(obj)));
    return KorvaEngine_UI_ColorBlock_Equals_ColorBlock(self, *other,
                                                       TV_METHOD(KorvaEngine.UI.ColorBlock::Equals(KorvaEngine.UI.ColorBlock)));
}

TV_BODY(KorvaEngine_UI_ColorBlock_Equals_ColorBlock)
{
    TV_METHOD_INIT(KorvaEngine_UI_ColorBlock_Equals_ColorBlock);
    (void)method;
    // Colours are compared by the engine's operator, but the multiplier and the duration by exact
    // float equality. The chain stops at the first difference.
    return ColorsEqual(self->m_NormalColor, other.m_NormalColor,
                       TV_METHOD(KorvaEngine.Color::op_Equality(KorvaEngine.Color, KorvaEngine.Color))) &&
           ColorsEqual(self->m_HighlightedColor, other.m_HighlightedColor,
                       TV_METHOD(KorvaEngine.Color::op_Equality(KorvaEngine.Color, KorvaEngine.Color))) &&
           ColorsEqual(self->m_PressedColor, other.m_PressedColor,
                       TV_METHOD(KorvaEngine.Color::op_Equality(KorvaEngine.Color, KorvaEngine.Color))) &&
           ColorsEqual(self->m_DisabledColor, other.m_DisabledColor,
                       TV_METHOD(KorvaEngine.Color::op_Equality(KorvaEngine.Color, KorvaEngine.Color))) &&
           self->m_ColorMultiplier == other.m_ColorMultiplier && self->m_FadeDuration == other.m_FadeDuration;
}

TV_BODY(KorvaEngine_UI_ColorBlock_op_Equality)
{
    TV_METHOD_INIT(KorvaEngine_UI_ColorBlock_op_Equality);
    (void)method;
    // The operands arrive as copies, so the address of the first can serve as the instance for
    // Equals.
    return KorvaEngine_UI_ColorBlock_Equals_ColorBlock(&point1, point2,
                                                       TV_METHOD(KorvaEngine.UI.ColorBlock::Equals(KorvaEngine.UI.ColorBlock)));
}

TV_BODY(KorvaEngine_UI_ColorBlock_op_Inequality)
{
    TV_METHOD_INIT(KorvaEngine_UI_ColorBlock_op_Inequality);
    (void)method;
    // Defined as the negation of Equals, so the two operators cannot disagree.
    return !KorvaEngine_UI_ColorBlock_Equals_ColorBlock(&point1, point2,
                                                        TV_METHOD(KorvaEngine.UI.ColorBlock::Equals(KorvaEngine.UI.ColorBlock)));
}

// The platform's value-record hash of the boxed block.
TV_BODY(KorvaEngine_UI_ColorBlock_GetHashCode)
{
    TV_METHOD_INIT(KorvaEngine_UI_ColorBlock_GetHashCode);
    (void)method;
    // The value type's hash expects an object, so the record is boxed just for this call.
    TarvicObject* boxed = tarvic::vm::Object::Box(TV_CLASS(KorvaEngine.UI.ColorBlock), self);
    return System_ValueType_GetHashCode(reinterpret_cast<System_ValueType*>(boxed), TV_METHOD(System.ValueType::GetHashCode()));
}

// ---- SpriteState -------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_SpriteState_get_highlightedSprite)
{
    (void)method;
    return self->m_HighlightedSprite;
}
TV_BODY(KorvaEngine_UI_SpriteState_set_highlightedSprite)
{
    (void)method;
    self->m_HighlightedSprite = value;
}
TV_BODY(KorvaEngine_UI_SpriteState_get_pressedSprite)
{
    (void)method;
    return self->m_PressedSprite;
}
// As with the colour block, a selectable notices a new sprite only when the whole record goes
// through set_spriteState.
TV_BODY(KorvaEngine_UI_SpriteState_set_pressedSprite)
{
    (void)method;
    self->m_PressedSprite = value;
}
TV_BODY(KorvaEngine_UI_SpriteState_get_disabledSprite)
{
    (void)method;
    return self->m_DisabledSprite;
}
TV_BODY(KorvaEngine_UI_SpriteState_set_disabledSprite)
{
    (void)method;
    self->m_DisabledSprite = value;
}

TV_BODY(KorvaEngine_UI_SpriteState_Equals)
{
    TV_METHOD_INIT(KorvaEngine_UI_SpriteState_Equals);
    (void)method;
    // All three sprites must match by the engine's equality. set_spriteState depends on this
    // result to decide whether anything is stored and redrawn.
    return ObjectsEqual(self->m_HighlightedSprite, other.m_HighlightedSprite,
                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
           ObjectsEqual(self->m_PressedSprite, other.m_PressedSprite,
                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
           ObjectsEqual(self->m_DisabledSprite, other.m_DisabledSprite,
                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)));
}

// ---- AnimationTriggers -------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_AnimationTriggers_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_AnimationTriggers_ctor);
    (void)method;
    // Default trigger names, later passed to the animator as text. The animator's controller needs
    // triggers of the same names for the transition to show.
    self->m_NormalTrigger = TV_STR("Normal");
    self->m_HighlightedTrigger = TV_STR("Highlighted");
    self->m_PressedTrigger = TV_STR("Pressed");
    self->m_DisabledTrigger = TV_STR("Disabled");
    // The base constructor runs after the fields are set, in the order C# gives to field
    // initialisers.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(KorvaEngine_UI_AnimationTriggers_get_normalTrigger)
{
    (void)method;
    return self->m_NormalTrigger;
}
// No notification follows. The selectable holds this object by reference, so the new name is used
// from its next transition on.
TV_BODY(KorvaEngine_UI_AnimationTriggers_set_normalTrigger)
{
    (void)method;
    self->m_NormalTrigger = value;
}
TV_BODY(KorvaEngine_UI_AnimationTriggers_get_highlightedTrigger)
{
    (void)method;
    return self->m_HighlightedTrigger;
}
TV_BODY(KorvaEngine_UI_AnimationTriggers_set_highlightedTrigger)
{
    (void)method;
    self->m_HighlightedTrigger = value;
}
TV_BODY(KorvaEngine_UI_AnimationTriggers_get_pressedTrigger)
{
    (void)method;
    return self->m_PressedTrigger;
}
TV_BODY(KorvaEngine_UI_AnimationTriggers_set_pressedTrigger)
{
    (void)method;
    self->m_PressedTrigger = value;
}
TV_BODY(KorvaEngine_UI_AnimationTriggers_get_disabledTrigger)
{
    (void)method;
    return self->m_DisabledTrigger;
}
TV_BODY(KorvaEngine_UI_AnimationTriggers_set_disabledTrigger)
{
    (void)method;
    self->m_DisabledTrigger = value;
}

// ---- Navigation --------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_Navigation_get_mode)
{
    (void)method;
    return self->m_Mode;
}
// Stored without a check. FindOn treats the number as bits unless it is exactly the explicit mode.
TV_BODY(KorvaEngine_UI_Navigation_set_mode)
{
    (void)method;
    self->m_Mode = value;
}
TV_BODY(KorvaEngine_UI_Navigation_get_selectOnUp)
{
    (void)method;
    return self->m_SelectOnUp;
}
// The four explicit targets are read only when the mode is explicit; under the other modes FindOn
// searches by position or returns nothing.
TV_BODY(KorvaEngine_UI_Navigation_set_selectOnUp)
{
    (void)method;
    self->m_SelectOnUp = value;
}
TV_BODY(KorvaEngine_UI_Navigation_get_selectOnDown)
{
    (void)method;
    return self->m_SelectOnDown;
}
TV_BODY(KorvaEngine_UI_Navigation_set_selectOnDown)
{
    (void)method;
    self->m_SelectOnDown = value;
}
TV_BODY(KorvaEngine_UI_Navigation_get_selectOnLeft)
{
    (void)method;
    return self->m_SelectOnLeft;
}
TV_BODY(KorvaEngine_UI_Navigation_set_selectOnLeft)
{
    (void)method;
    self->m_SelectOnLeft = value;
}
TV_BODY(KorvaEngine_UI_Navigation_get_selectOnRight)
{
    (void)method;
    return self->m_SelectOnRight;
}
TV_BODY(KorvaEngine_UI_Navigation_set_selectOnRight)
{
    (void)method;
    self->m_SelectOnRight = value;
}

TV_BODY(KorvaEngine_UI_Navigation_get_defaultNavigation)
{
    (void)method;
    KorvaEngine_UI_Navigation navigation{};
    // 3 is bit 1 plus bit 2, so both axes are searched by position. The explicit targets stay null
    // from the zeroed record.
    navigation.m_Mode = 3;
    return navigation;
}

TV_BODY(KorvaEngine_UI_Navigation_Equals)
{
    TV_METHOD_INIT(KorvaEngine_UI_Navigation_Equals);
    (void)method;
    // The mode is a plain number and is compared first, which saves the engine calls for the
    // targets when it differs.
    return self->m_Mode == other.m_Mode &&
           ObjectsEqual(self->m_SelectOnUp, other.m_SelectOnUp,
                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
           ObjectsEqual(self->m_SelectOnDown, other.m_SelectOnDown,
                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
           ObjectsEqual(self->m_SelectOnLeft, other.m_SelectOnLeft,
                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
           ObjectsEqual(self->m_SelectOnRight, other.m_SelectOnRight,
                        TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)));
}

// ---- The setters' record comparisons -----------------------------------------------------

namespace
{
// Returns true only when something was stored, and the property setters use that to decide whether
// to notify. If the given comparison calls the two equal, the old record stays untouched.
template <typename V, typename Equal> bool SetRecord(V* currentValue, V newValue, Equal equal)
{
    if (equal(currentValue, newValue))
        return false;
    *currentValue = newValue;
    return true;
}
} // namespace

TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetStruct_Navigation)
{
    TV_METHOD_INIT(KorvaEngine_UI_SetPropertyUtility_SetStruct_Navigation);
    (void)method;
    // Navigation_Equals decides here, so targets are compared by the engine's equality and not by
    // pointer.
    return SetRecord(
        currentValue, newValue,
        [](KorvaEngine_UI_Navigation* a, KorvaEngine_UI_Navigation b)
        { return KorvaEngine_UI_Navigation_Equals(a, b, TV_METHOD(KorvaEngine.UI.Navigation::Equals(KorvaEngine.UI.Navigation))); });
}

TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetStruct_Transition)
{
    (void)method;
    // The transition kind is a plain integer here, so no managed comparison has to be looked up.
    return SetRecord(currentValue, newValue, [](int32_t* a, int32_t b) { return *a == b; });
}

TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetStruct_ColorBlock)
{
    TV_METHOD_INIT(KorvaEngine_UI_SetPropertyUtility_SetStruct_ColorBlock);
    (void)method;
    return SetRecord(currentValue, newValue,
                     [](KorvaEngine_UI_ColorBlock* a, KorvaEngine_UI_ColorBlock b) {
                         // Goes through the block's own Equals, which means its exact comparison
                         // of multiplier and duration also decides whether a setter notifies.
                         return KorvaEngine_UI_ColorBlock_Equals_ColorBlock(
                             a, b, TV_METHOD(KorvaEngine.UI.ColorBlock::Equals(KorvaEngine.UI.ColorBlock)));
                     });
}

TV_BODY(KorvaEngine_UI_SetPropertyUtility_SetStruct_SpriteState)
{
    TV_METHOD_INIT(KorvaEngine_UI_SetPropertyUtility_SetStruct_SpriteState);
    (void)method;
    // Follows the same pattern with the sprite record's own Equals.
    return SetRecord(
        currentValue, newValue,
        [](KorvaEngine_UI_SpriteState* a, KorvaEngine_UI_SpriteState b)
        { return KorvaEngine_UI_SpriteState_Equals(a, b, TV_METHOD(KorvaEngine.UI.SpriteState::Equals(KorvaEngine.UI.SpriteState))); });
}

// ---- Selectable --------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_Selectable_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_ctor);
    (void)method;
    // The defaults make a new control searchable on both axes and tinted by colour, without any
    // further setup.
    self->m_Navigation = KorvaEngine_UI_Navigation_get_defaultNavigation(TV_METHOD(KorvaEngine.UI.Navigation::get_defaultNavigation()));
    self->m_Transition = kTransitionColorTint;
    self->m_Colors = KorvaEngine_UI_ColorBlock_get_defaultColorBlock(TV_METHOD(KorvaEngine.UI.ColorBlock::get_defaultColorBlock()));
    auto* triggers =
        reinterpret_cast<KorvaEngine_UI_AnimationTriggers*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.AnimationTriggers)));
    // The triggers object is needed even in colour-tint mode, since DoStateTransition raises an
    // exception when it is null.
    KorvaEngine_UI_AnimationTriggers_ctor(triggers, TV_METHOD(KorvaEngine.UI.AnimationTriggers::.ctor()));
    self->m_AnimationTriggers = triggers;
    // Both flags must be true for IsInteractable. The second belongs to the canvas groups and
    // stays true until OnCanvasGroupChanged finds a group that says otherwise.
    self->m_Interactable = true;
    self->m_GroupsAllowInteraction = true;
    // The generic list has no direct function here, so its constructor is reached by name and
    // argument count.
    TarvicClass* groupListClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.CanvasGroup>);
    TarvicObject* groups = tarvic::vm::Object::New(groupListClass);
    Call<void>(groupListClass, ".ctor", 0, groups);
    // A scratch list that OnCanvasGroupChanged hands to GetComponents at each level, which avoids
    // making a new list per call.
    self->m_CanvasGroupCache = reinterpret_cast<decltype(self->m_CanvasGroupCache)>(groups);
    // Placed after the field setup, so code reached from the base constructor sees the defaults
    // above.
    KorvaEngine_EventSystems_UIBehaviour_ctor(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                              TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::.ctor()));
}

// Creates the one list that all selectables share. It is constructed before it is stored, so no
// reader can get an unfinished list from the static field.
TV_BODY(KorvaEngine_UI_Selectable_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_cctor);
    (void)method;
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Selectable>);
    TarvicObject* list = tarvic::vm::Object::New(listClass);
    Call<void>(listClass, ".ctor", 0, list);
    tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Selectable_StaticFields>(TV_CLASS(KorvaEngine.UI.Selectable))->s_List =
        reinterpret_cast<decltype(KorvaEngine_UI_Selectable_StaticFields::s_List)>(list);
}

TV_BODY(KorvaEngine_UI_Selectable_get_allSelectables)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_get_allSelectables);
    (void)method;
    TarvicClass* selectableClass = TV_CLASS(KorvaEngine.UI.Selectable);
    // Makes sure the static constructor has run. Without it the first reader could find s_List
    // still null.
    tarvic::vm::Runtime::ClassInit(selectableClass);
    // This is the live list, not a copy, so additions and removals by any control show up at once
    // for everyone holding it.
    return tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Selectable_StaticFields>(selectableClass)->s_List;
}

TV_BODY(KorvaEngine_UI_Selectable_get_navigation)
{
    (void)method;
    return self->m_Navigation;
}
TV_BODY(KorvaEngine_UI_Selectable_get_transition)
{
    (void)method;
    return self->m_Transition;
}
// Hands out a copy of the record. Changing that copy has no effect until it is assigned back
// through set_colors.
TV_BODY(KorvaEngine_UI_Selectable_get_colors)
{
    (void)method;
    return self->m_Colors;
}
TV_BODY(KorvaEngine_UI_Selectable_get_spriteState)
{
    (void)method;
    return self->m_SpriteState;
}
// Unlike the colours, this is the object itself, so trigger names can be changed in place without
// the control being told.
TV_BODY(KorvaEngine_UI_Selectable_get_animationTriggers)
{
    (void)method;
    return self->m_AnimationTriggers;
}
TV_BODY(KorvaEngine_UI_Selectable_get_targetGraphic)
{
    (void)method;
    return self->m_TargetGraphic;
}
// Only the control's own switch. IsInteractable is the full answer, as it also takes the canvas
// groups into account.
TV_BODY(KorvaEngine_UI_Selectable_get_interactable)
{
    (void)method;
    return self->m_Interactable;
}
TV_BODY(KorvaEngine_UI_Selectable_get_isPointerInside)
{
    (void)method;
    return self->m_IsPointerInside;
}
// Sets the flag alone. The pointer handlers call Evaluate after their change, and code using this
// setter gets no such refresh.
TV_BODY(KorvaEngine_UI_Selectable_set_isPointerInside)
{
    (void)method;
    self->m_IsPointerInside = value;
}
TV_BODY(KorvaEngine_UI_Selectable_get_isPointerDown)
{
    (void)method;
    return self->m_IsPointerDown;
}
TV_BODY(KorvaEngine_UI_Selectable_set_isPointerDown)
{
    (void)method;
    self->m_IsPointerDown = value;
}
TV_BODY(KorvaEngine_UI_Selectable_get_hasSelection)
{
    (void)method;
    return self->m_HasSelection;
}
// Likewise a bare write. OnSelect and OnDeselect pair the change with an evaluation.
TV_BODY(KorvaEngine_UI_Selectable_set_hasSelection)
{
    (void)method;
    self->m_HasSelection = value;
}
// The stored state does not say disabled: a switched-off control can still report normal or
// pressed here while the disabled look is on screen.
TV_BODY(KorvaEngine_UI_Selectable_get_currentSelectionState)
{
    (void)method;
    return self->m_CurrentSelectionState;
}

TV_BODY(KorvaEngine_UI_Selectable_set_navigation)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_set_navigation);
    (void)method;
    // OnSetProperty runs only when the record really changed, so assigning an equal navigation
    // causes no new transition.
    if (KorvaEngine_UI_SetPropertyUtility_SetStruct_Navigation(
            &self->m_Navigation, value,
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<KorvaEngine.UI.Navigation>(KorvaEngine.UI.Navigation&,
                                                                                              KorvaEngine.UI.Navigation))))
        OnSetProperty(self, TV_METHOD(KorvaEngine.UI.Selectable::OnSetProperty()));
}

TV_BODY(KorvaEngine_UI_Selectable_set_transition)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_set_transition);
    (void)method;
    // On a change the current state is shown again at once by the new kind of transition.
    if (KorvaEngine_UI_SetPropertyUtility_SetStruct_Transition(
            &self->m_Transition, value,
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<KorvaEngine.UI.Selectable + Transition>(
                KorvaEngine.UI.Selectable + Transition&, KorvaEngine.UI.Selectable + Transition))))
        OnSetProperty(self, TV_METHOD(KorvaEngine.UI.Selectable::OnSetProperty()));
}

TV_BODY(KorvaEngine_UI_Selectable_set_colors)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_set_colors);
    (void)method;
    // On a change the current state is replayed, so the graphic fades to the new colour without
    // waiting for the next pointer event.
    if (KorvaEngine_UI_SetPropertyUtility_SetStruct_ColorBlock(
            &self->m_Colors, value,
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<KorvaEngine.UI.ColorBlock>(KorvaEngine.UI.ColorBlock&,
                                                                                              KorvaEngine.UI.ColorBlock))))
        OnSetProperty(self, TV_METHOD(KorvaEngine.UI.Selectable::OnSetProperty()));
}

TV_BODY(KorvaEngine_UI_Selectable_set_spriteState)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_set_spriteState);
    (void)method;
    // On a change the sprite for the current state is put in place right away when sprite swap is
    // the transition in use.
    if (KorvaEngine_UI_SetPropertyUtility_SetStruct_SpriteState(
            &self->m_SpriteState, value,
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<KorvaEngine.UI.SpriteState>(KorvaEngine.UI.SpriteState&,
                                                                                               KorvaEngine.UI.SpriteState))))
        OnSetProperty(self, TV_METHOD(KorvaEngine.UI.Selectable::OnSetProperty()));
}

TV_BODY(KorvaEngine_UI_Selectable_set_animationTriggers)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_set_animationTriggers);
    (void)method;
    // The field is viewed as a plain object slot because the shared version of SetClass works on
    // System.Object references. It writes through this pointer.
    auto** slot = reinterpret_cast<System_Object**>(&self->m_AnimationTriggers);
    if (KorvaEngine_UI_SetPropertyUtility_SetClass_Object(
            slot, reinterpret_cast<System_Object*>(value),
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetClass<System.Object>(System.Object&, System.Object))))
        OnSetProperty(self, TV_METHOD(KorvaEngine.UI.Selectable::OnSetProperty()));
}

TV_BODY(KorvaEngine_UI_Selectable_set_targetGraphic)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_set_targetGraphic);
    (void)method;
    // Same slot view as for the triggers. The former graphic is simply let go; only the new one
    // takes part in the transition that follows.
    auto** slot = reinterpret_cast<System_Object**>(&self->m_TargetGraphic);
    if (KorvaEngine_UI_SetPropertyUtility_SetClass_Object(
            slot, reinterpret_cast<System_Object*>(value),
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetClass<System.Object>(System.Object&, System.Object))))
        OnSetProperty(self, TV_METHOD(KorvaEngine.UI.Selectable::OnSetProperty()));
}

TV_BODY(KorvaEngine_UI_Selectable_set_interactable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_set_interactable);
    (void)method;
    // Nothing further happens when the flag already has this value, so neither the selection nor
    // the look is touched.
    if (!KorvaEngine_UI_SetPropertyUtility_SetStruct_Boolean(
            &self->m_Interactable, value,
            TV_METHOD(KorvaEngine.UI.SetPropertyUtility::SetStruct<System.Boolean>(System.Boolean&, System.Boolean))))
        return;
    // SetStruct has already stored the new value, so this branch means the control was just
    // switched off.
    if (!self->m_Interactable)
    {
        KorvaEngine_EventSystems_EventSystem* current = CurrentEventSystem(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()));
        // The selection is cleared only if it rests on this very object; switching off one control
        // must not deselect another. Without this, key and pad input would keep going to a control
        // that is off.
        if (!IsNull(current, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
            ObjectsEqual(KorvaEngine_EventSystems_EventSystem_get_currentSelectedGameObject(
                             current, TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_currentSelectedGameObject())),
                         GameObjectOf(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                         TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
            KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject(
                current, nullptr, TV_METHOD(KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject)));
    }
    // Comes after the selection has been dealt with, and shows the disabled look or brings the
    // stored state back.
    OnSetProperty(self, TV_METHOD(KorvaEngine.UI.Selectable::OnSetProperty()));
}

TV_BODY(KorvaEngine_UI_Selectable_get_image)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_get_image);
    (void)method;
    // The target graphic may be of another kind than Image. DoSpriteSwap therefore tests the
    // result before it uses it.
    return reinterpret_cast<KorvaEngine_UI_Image*>(korva_api::CastTo(self->m_TargetGraphic, TV_CLASS(KorvaEngine.UI.Image)));
}

TV_BODY(KorvaEngine_UI_Selectable_set_image)
{
    (void)method;
    // Written directly, without the comparison and the notification of set_targetGraphic. The new
    // image takes on the state's look at the next transition.
    self->m_TargetGraphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(value);
}

TV_BODY(KorvaEngine_UI_Selectable_get_animator)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_get_animator);
    (void)method;
    // Looked up on the object at each call and not cached, so an animator added later is found.
    // TriggerAnimation handles a missing one.
    return reinterpret_cast<KorvaEngine_Animator*>(KorvaEngine_Component_GetComponent_Type(
        reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Animator)),
        TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
}

TV_BODY(KorvaEngine_UI_Selectable_Awake)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_Awake);
    (void)method;
    // Fills in a graphic from the same object only when none was assigned, so a choice made
    // beforehand is kept. If there is none, the field stays empty and the colour tween does
    // nothing.
    if (IsNull(self->m_TargetGraphic, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        self->m_TargetGraphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(KorvaEngine_Component_GetComponent_Type(
            reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Graphic)),
            TV_METHOD(KorvaEngine.Component::GetComponent(System.Type))));
}

// Every group of a level is looked at before an off or ignoring group ends
// the walk.
TV_BODY(KorvaEngine_UI_Selectable_OnCanvasGroupChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnCanvasGroupChanged);
    (void)method;
    TarvicClass* groupListClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.CanvasGroup>);
    // With no group on the way up, the control counts as allowed.
    bool groupAllowInteraction = true;
    KorvaEngine_Transform* t = TransformOf(self, TV_METHOD(KorvaEngine.Component::get_transform()));
    // The walk starts at the control's own transform, so a group on the same object counts too,
    // and ends at the root, whose parent is null.
    while (!IsNull(t, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        // The same list is passed at each level, so the count must be read anew after this call.
        KorvaEngine_Component_GetComponents_Type_Object(reinterpret_cast<KorvaEngine_Component*>(t),
                                                        korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.CanvasGroup)),
                                                        reinterpret_cast<System_Object*>(self->m_CanvasGroupCache),
                                                        TV_METHOD(KorvaEngine.Component::GetComponents(System.Type, System.Object)));
        bool shouldBreak = false;
        const int32_t count = Call<int32_t>(groupListClass, "get_Count", 0, self->m_CanvasGroupCache);
        for (int32_t i = 0; i < count; ++i)
        {
            auto* group = Call<KorvaEngine_CanvasGroup*>(groupListClass, "get_Item", 1, self->m_CanvasGroupCache, i);
            if (group == nullptr)
                tarvic::vm::Exception::RaiseNullReferenceException();
            if (!KorvaEngine_CanvasGroup_get_interactable(group, TV_METHOD(KorvaEngine.CanvasGroup::get_interactable())))
            {
                // One group that is off settles the answer, and nothing further up can turn it
                // back on.
                groupAllowInteraction = false;
                shouldBreak = true;
            }
            // The levels above no longer matter, but the result found so far stays. An
            // interactable group that ignores its parents therefore keeps its controls usable
            // beneath a panel that is switched off.
            if (KorvaEngine_CanvasGroup_get_ignoreParentGroups(group, TV_METHOD(KorvaEngine.CanvasGroup::get_ignoreParentGroups())))
                shouldBreak = true;
        }
        if (shouldBreak)
            break;
        t = KorvaEngine_Transform_get_parent(t, TV_METHOD(KorvaEngine.Transform::get_parent()));
    }
    // The change is stored before the notification, because the transition it triggers calls
    // IsInteractable, which reads this field.
    if (groupAllowInteraction != self->m_GroupsAllowInteraction)
    {
        self->m_GroupsAllowInteraction = groupAllowInteraction;
        OnSetProperty(self, TV_METHOD(KorvaEngine.UI.Selectable::OnSetProperty()));
    }
}

TV_BODY(KorvaEngine_UI_Selectable_IsInteractable)
{
    (void)method;
    // Both switches have to be on. Because they are separate, a control turned off by itself stays
    // off when its groups become interactable again.
    return self->m_GroupsAllowInteraction && self->m_Interactable;
}

TV_BODY(KorvaEngine_UI_Selectable_OnDidApplyAnimationProperties)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnDidApplyAnimationProperties);
    (void)method;
    // An animation can write the fields without going through the setters, so the look is brought
    // in line here.
    OnSetProperty(self, TV_METHOD(KorvaEngine.UI.Selectable::OnSetProperty()));
}

TV_BODY(KorvaEngine_UI_Selectable_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnEnable);
    (void)method;
    KorvaEngine_EventSystems_UIBehaviour_OnEnable(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                  TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnEnable()));
    // Joins the list that FindSelectable walks. OnDisable takes the control out again, so the list
    // holds enabled controls.
    Call<void>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Selectable>), "Add", 1,
               AllSelectables(TV_METHOD(KorvaEngine.UI.Selectable::get_allSelectables())), static_cast<void*>(self));
    // Selection may have arrived while the control was inactive: OnSelect then sets the flag, but
    // the evaluation returns early. The stored state is therefore rebuilt from the flag.
    self->m_CurrentSelectionState = self->m_HasSelection ? kHighlighted : kNormal;
    // Applied instantly, so a control that appears does not fade in from an old colour.
    KorvaEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState(
        self, true, TV_METHOD(KorvaEngine.UI.Selectable::InternalEvaluateAndTransitionToSelectionState(System.Boolean)));
}

// The common end of the property setters. It shows the stored state again with the normal fade and
// does not work the state out anew.
TV_BODY(KorvaEngine_UI_Selectable_OnSetProperty)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnSetProperty);
    (void)method;
    KorvaEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState(
        self, false, TV_METHOD(KorvaEngine.UI.Selectable::InternalEvaluateAndTransitionToSelectionState(System.Boolean)));
}

TV_BODY(KorvaEngine_UI_Selectable_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnDisable);
    (void)method;
    // Leaves the list first, so navigation can no longer land on this control while it shuts down.
    Call<bool>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Selectable>), "Remove", 1,
               AllSelectables(TV_METHOD(KorvaEngine.UI.Selectable::get_allSelectables())), static_cast<void*>(self));
    // A virtual call, which gives derived controls the chance to clear their own state as well.
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Selectable::InstantClearState()));
    KorvaEngine_EventSystems_UIBehaviour_OnDisable(reinterpret_cast<KorvaEngine_EventSystems_UIBehaviour*>(self),
                                                   TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::OnDisable()));
}

TV_BODY(KorvaEngine_UI_Selectable_InstantClearState)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_InstantClearState);
    (void)method;
    // All three flags are reset, because exit, release or deselect events may not reach a disabled
    // control. OnEnable later derives the state from the cleared selection flag.
    self->m_IsPointerInside = false;
    self->m_IsPointerDown = false;
    self->m_HasSelection = false;
    // Calls the effects directly and not through DoStateTransition, which returns early once the
    // object is inactive in the hierarchy, as it can be during OnDisable.
    switch (self->m_Transition)
    {
    case kTransitionColorTint:
        // Plain white, applied without a fade, and not the normal colour of the block.
        KorvaEngine_UI_Selectable_StartColorTween(self, KorvaEngine_Color{1.0f, 1.0f, 1.0f, 1.0f}, true,
                                                  TV_METHOD(KorvaEngine.UI.Selectable::StartColorTween(KorvaEngine.Color, System.Boolean)));
        break;
    case kTransitionSpriteSwap:
        // Passing null takes the override away, so the image goes back to its own sprite.
        KorvaEngine_UI_Selectable_DoSpriteSwap(self, nullptr, TV_METHOD(KorvaEngine.UI.Selectable::DoSpriteSwap(KorvaEngine.Sprite)));
        break;
    case kTransitionAnimation:
        if (self->m_AnimationTriggers == nullptr)
            tarvic::vm::Exception::RaiseNullReferenceException();
        KorvaEngine_UI_Selectable_TriggerAnimation(self, self->m_AnimationTriggers->m_NormalTrigger,
                                                   TV_METHOD(KorvaEngine.UI.Selectable::TriggerAnimation(System.String)));
        break;
    default:
        break;
    }
}

TV_BODY(KorvaEngine_UI_Selectable_DoStateTransition)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_DoStateTransition);
    (void)method;
    // These starting values are used as they stand only for a state number outside the four known
    // ones.
    KorvaEngine_Color tintColor{0.0f, 0.0f, 0.0f, 1.0f};
    KorvaEngine_Sprite* transitionSprite = nullptr;
    System_String* triggerName = TV_STR("");
    // Checked before the switch because the branches read a trigger name whatever the transition
    // kind is. The triggers object is thus required for tint and sprite swap too.
    if (self->m_AnimationTriggers == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    switch (state)
    {
    case kNormal:
        // The normal state has a colour and a trigger but no sprite. The null left in
        // transitionSprite makes the swap remove any override.
        tintColor = self->m_Colors.m_NormalColor;
        triggerName = self->m_AnimationTriggers->m_NormalTrigger;
        break;
    case kHighlighted:
        tintColor = self->m_Colors.m_HighlightedColor;
        transitionSprite = self->m_SpriteState.m_HighlightedSprite;
        triggerName = self->m_AnimationTriggers->m_HighlightedTrigger;
        break;
    case kPressed:
        tintColor = self->m_Colors.m_PressedColor;
        transitionSprite = self->m_SpriteState.m_PressedSprite;
        triggerName = self->m_AnimationTriggers->m_PressedTrigger;
        break;
    case kDisabled:
        tintColor = self->m_Colors.m_DisabledColor;
        transitionSprite = self->m_SpriteState.m_DisabledSprite;
        triggerName = self->m_AnimationTriggers->m_DisabledTrigger;
        break;
    default:
        break;
    }
    // An object that is not active in the hierarchy shows no transition. OnEnable replays the
    // state when it comes back.
    if (!KorvaEngine_GameObject_get_activeInHierarchy(GameObjectOf(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
                                                      TV_METHOD(KorvaEngine.GameObject::get_activeInHierarchy())))
        return;
    switch (self->m_Transition)
    {
    case kTransitionColorTint:
        // A multiplier of 1 leaves the colour alone, while 2 raises a channel of 0.4 to 0.8. The
        // fade length comes from StartColorTween, depending on instant.
        KorvaEngine_UI_Selectable_StartColorTween(
            self,
            KorvaEngine_Color_op_Multiply(tintColor, self->m_Colors.m_ColorMultiplier,
                                          TV_METHOD(KorvaEngine.Color::op_Multiply(KorvaEngine.Color, System.Single))),
            instant, TV_METHOD(KorvaEngine.UI.Selectable::StartColorTween(KorvaEngine.Color, System.Boolean)));
        break;
    case kTransitionSpriteSwap:
        KorvaEngine_UI_Selectable_DoSpriteSwap(self, transitionSprite,
                                               TV_METHOD(KorvaEngine.UI.Selectable::DoSpriteSwap(KorvaEngine.Sprite)));
        break;
    case kTransitionAnimation:
        // Only the trigger for the new state is passed on; clearing the other three is left to
        // TriggerAnimation.
        KorvaEngine_UI_Selectable_TriggerAnimation(self, triggerName,
                                                   TV_METHOD(KorvaEngine.UI.Selectable::TriggerAnimation(System.String)));
        break;
    default:
        break;
    }
}

TV_BODY(KorvaEngine_UI_Selectable_FindSelectable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_FindSelectable);
    (void)method;
    // With a unit direction the dot product below is the distance travelled along it, which keeps
    // the scores of all candidates comparable.
    dir = KorvaEngine_Vector3_get_normalized(&dir, TV_METHOD(KorvaEngine.Vector3::get_normalized()));
    KorvaEngine_Transform* own = TransformOf(self, TV_METHOD(KorvaEngine.Component::get_transform()));
    // The direction arrives in world space, but the rectangle is described in local space, so the
    // control's rotation has to be undone first.
    const KorvaEngine_Quaternion inverse =
        KorvaEngine_Quaternion_Inverse(KorvaEngine_Transform_get_rotation(own, TV_METHOD(KorvaEngine.Transform::get_rotation())),
                                       TV_METHOD(KorvaEngine.Quaternion::Inverse(KorvaEngine.Quaternion)));
    const KorvaEngine_Vector3 localDir = KorvaEngine_Quaternion_op_Multiply_Quaternion_Vector3(
        inverse, dir, TV_METHOD(KorvaEngine.Quaternion::op_Multiply(KorvaEngine.Quaternion, KorvaEngine.Vector3)));
    // The search starts on the border of the control and not at its centre, so for a wide control
    // the distance counts from the side that faces the direction.
    const KorvaEngine_Vector3 edge = KorvaEngine_UI_Selectable_GetPointOnRectEdge(
        AsRectTransform(own, TV_CLASS(KorvaEngine.RectTransform)), KorvaEngine_Vector2{localDir.x, localDir.y},
        TV_METHOD(KorvaEngine.UI.Selectable::GetPointOnRectEdge(KorvaEngine.RectTransform, KorvaEngine.Vector2)));
    const KorvaEngine_Vector3 pos =
        KorvaEngine_Transform_TransformPoint(own, edge, TV_METHOD(KorvaEngine.Transform::TransformPoint(KorvaEngine.Vector3)));
    // Lower than any real score, so the first candidate that passes the tests is taken.
    float maxScore = -std::numeric_limits<float>::infinity();
    Self* bestPick = nullptr;
    SelectableList* list = AllSelectables(TV_METHOD(KorvaEngine.UI.Selectable::get_allSelectables()));
    const int32_t count = Call<int32_t>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Selectable>), "get_Count", 0, list);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* sel = Call<Self*>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Selectable>), "get_Item", 1, list, i);
        // The control itself is in the list as well and must not be its own neighbour. Entries the
        // engine regards as gone are skipped before they are used.
        if (sel == self || IsNull(sel, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
            continue;
        // Controls that are off or have navigation set to none cannot be reached by moving, even
        // when they are the nearest.
        if (!IsInteractable(sel, TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())) || sel->m_Navigation.m_Mode == kModeNone)
            continue;
        KorvaEngine_Transform* selTransform = TransformOf(sel, TV_METHOD(KorvaEngine.Component::get_transform()));
        KorvaEngine_RectTransform* selRect = AsRectTransform(selTransform, TV_CLASS(KorvaEngine.RectTransform));
        // Without a rect transform the candidate is measured at its own origin.
        KorvaEngine_Vector3 selCenter{0.0f, 0.0f, 0.0f};
        if (selRect != nullptr)
        {
            KorvaEngine_Rect rect = KorvaEngine_RectTransform_get_rect(selRect, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
            const KorvaEngine_Vector2 center = KorvaEngine_Rect_get_center(&rect, TV_METHOD(KorvaEngine.Rect::get_center()));
            selCenter = KorvaEngine_Vector3{center.x, center.y, 0.0f};
        }
        // Runs from the starting point on the border to the candidate's centre, both in world
        // space, so different parents and scales do not matter.
        const KorvaEngine_Vector3 myVector = KorvaEngine_Vector3_op_Subtraction(
            KorvaEngine_Transform_TransformPoint(selTransform, selCenter,
                                                 TV_METHOD(KorvaEngine.Transform::TransformPoint(KorvaEngine.Vector3))),
            pos, TV_METHOD(KorvaEngine.Vector3::op_Subtraction(KorvaEngine.Vector3, KorvaEngine.Vector3)));
        const float dot =
            KorvaEngine_Vector3_Dot(dir, myVector, TV_METHOD(KorvaEngine.Vector3::Dot(KorvaEngine.Vector3, KorvaEngine.Vector3)));
        // Drops candidates beside or behind the direction. One lying exactly at the starting point
        // gives 0 and is dropped too, which spares the score a division by 0. NaN fails the test
        // as well.
        if (!(dot > 0.0f))
            continue;
        KorvaEngine_Vector3 v = myVector;
        // Favours what is near and straight ahead. Going right, a target at (10, 0) scores 10 /
        // 100 = 0.1, while (20, 0) and (10, 10) score 20 / 400 and 10 / 200, both 0.05.
        const float score = dot / KorvaEngine_Vector3_get_sqrMagnitude(&v, TV_METHOD(KorvaEngine.Vector3::get_sqrMagnitude()));
        // The strict comparison keeps the earlier of two equal candidates, so ties go by the order
        // in the list.
        if (score > maxScore)
        {
            maxScore = score;
            bestPick = sel;
        }
    }
    // Null when nothing lies in that direction; Navigate then leaves the selection alone.
    return bestPick;
}

TV_BODY(KorvaEngine_UI_Selectable_GetPointOnRectEdge)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_GetPointOnRectEdge);
    (void)method;
    // A control without a rect transform has no edge, so the search starts from its origin.
    if (IsNull(rect, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return KorvaEngine_Vector3{0.0f, 0.0f, 0.0f};
    // A zero direction skips the scaling, which would divide by 0, and leads to the centre of the
    // rectangle.
    if (KorvaEngine_Vector2_op_Inequality(dir, KorvaEngine_Vector2{0.0f, 0.0f},
                                          TV_METHOD(KorvaEngine.Vector2::op_Inequality(KorvaEngine.Vector2, KorvaEngine.Vector2))))
    {
        // Makes the longer component exactly 1 or -1, which puts the point on the border. (0.6,
        // 0.8) becomes (0.75, 1), and on a 100 by 40 rectangle centred at 0 that gives (37.5, 20),
        // on the top edge.
        const float longest = std::fmax(std::fabs(dir.x), std::fabs(dir.y));
        dir = KorvaEngine_Vector2{dir.x / longest, dir.y / longest};
    }
    KorvaEngine_Rect r = KorvaEngine_RectTransform_get_rect(rect, TV_METHOD(KorvaEngine.RectTransform::get_rect()));
    const KorvaEngine_Vector2 center = KorvaEngine_Rect_get_center(&r, TV_METHOD(KorvaEngine.Rect::get_center()));
    const KorvaEngine_Vector2 size = KorvaEngine_Rect_get_size(&r, TV_METHOD(KorvaEngine.Rect::get_size()));
    return KorvaEngine_Vector3{center.x + size.x * dir.x * 0.5f, center.y + size.y * dir.y * 0.5f, 0.0f};
}

TV_BODY(KorvaEngine_UI_Selectable_Navigate)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_Navigate);
    (void)method;
    // No target, or one that is not active, leaves the selection where it is. This also covers the
    // null that a scrollbar returns to keep a move for itself.
    if (sel == nullptr || !IsActive(sel, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // The selection is changed through the event and not on the event system directly, so the move
    // event stays tied to the change.
    KorvaEngine_EventSystems_BaseEventData_set_selectedObject(
        reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
        GameObjectOf(sel, TV_METHOD(KorvaEngine.Component::get_gameObject())),
        TV_METHOD(KorvaEngine.EventSystems.BaseEventData::set_selectedObject(KorvaEngine.GameObject)));
}

TV_BODY(KorvaEngine_UI_Selectable_FindSelectableOnLeft)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_FindSelectableOnLeft);
    (void)method;
    // Left and right both pass bit 1, so the mode allows or forbids them together. The axis is the
    // control's own left, which FindOn rotates.
    return FindOn(self, self->m_Navigation.m_SelectOnLeft, 1, KorvaEngine_Vector3{-1.0f, 0.0f, 0.0f},
                  SearchCalls{TV_METHOD(KorvaEngine.Component::get_transform()), TV_METHOD(KorvaEngine.Transform::get_rotation()),
                              TV_METHOD(KorvaEngine.Quaternion::op_Multiply(KorvaEngine.Quaternion, KorvaEngine.Vector3)),
                              TV_METHOD(KorvaEngine.UI.Selectable::FindSelectable(KorvaEngine.Vector3))});
}

TV_BODY(KorvaEngine_UI_Selectable_FindSelectableOnRight)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_FindSelectableOnRight);
    (void)method;
    return FindOn(self, self->m_Navigation.m_SelectOnRight, 1, KorvaEngine_Vector3{1.0f, 0.0f, 0.0f},
                  SearchCalls{TV_METHOD(KorvaEngine.Component::get_transform()), TV_METHOD(KorvaEngine.Transform::get_rotation()),
                              TV_METHOD(KorvaEngine.Quaternion::op_Multiply(KorvaEngine.Quaternion, KorvaEngine.Vector3)),
                              TV_METHOD(KorvaEngine.UI.Selectable::FindSelectable(KorvaEngine.Vector3))});
}

TV_BODY(KorvaEngine_UI_Selectable_FindSelectableOnUp)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_FindSelectableOnUp);
    (void)method;
    // Up and down share bit 2 in the same way. The explicit target is used only in explicit mode,
    // where the bit plays no part.
    return FindOn(self, self->m_Navigation.m_SelectOnUp, 2, KorvaEngine_Vector3{0.0f, 1.0f, 0.0f},
                  SearchCalls{TV_METHOD(KorvaEngine.Component::get_transform()), TV_METHOD(KorvaEngine.Transform::get_rotation()),
                              TV_METHOD(KorvaEngine.Quaternion::op_Multiply(KorvaEngine.Quaternion, KorvaEngine.Vector3)),
                              TV_METHOD(KorvaEngine.UI.Selectable::FindSelectable(KorvaEngine.Vector3))});
}

TV_BODY(KorvaEngine_UI_Selectable_FindSelectableOnDown)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_FindSelectableOnDown);
    (void)method;
    return FindOn(self, self->m_Navigation.m_SelectOnDown, 2, KorvaEngine_Vector3{0.0f, -1.0f, 0.0f},
                  SearchCalls{TV_METHOD(KorvaEngine.Component::get_transform()), TV_METHOD(KorvaEngine.Transform::get_rotation()),
                              TV_METHOD(KorvaEngine.Quaternion::op_Multiply(KorvaEngine.Quaternion, KorvaEngine.Vector3)),
                              TV_METHOD(KorvaEngine.UI.Selectable::FindSelectable(KorvaEngine.Vector3))});
}

TV_BODY(KorvaEngine_UI_Selectable_OnMove)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnMove);
    (void)method;
    if (eventData == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    const TarvicMethodInfo* finder = nullptr;
    // The numbers run left, up, right, down. Any other direction returns without touching the
    // selection.
    switch (KorvaEngine_EventSystems_AxisEventData_get_moveDir(eventData, TV_METHOD(KorvaEngine.EventSystems.AxisEventData::get_moveDir())))
    {
    case 0:
        finder = TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnLeft());
        break;
    case 1:
        finder = TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnUp());
        break;
    case 2:
        finder = TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnRight());
        break;
    case 3:
        finder = TV_METHOD(KorvaEngine.UI.Selectable::FindSelectableOnDown());
        break;
    default:
        return;
    }
    // The finder is called virtually, so an override decides where the move goes. The scrollbar
    // uses this to return null for moves along its own axis.
    KorvaEngine_UI_Selectable_Navigate(
        eventData, korva_api::CallVirtual<Self*>(self, finder),
        TV_METHOD(KorvaEngine.UI.Selectable::Navigate(KorvaEngine.EventSystems.AxisEventData, KorvaEngine.UI.Selectable)));
}

TV_BODY(KorvaEngine_UI_Selectable_StartColorTween)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_StartColorTween);
    (void)method;
    // A control may have no graphic at all; its state is still tracked and only the tint is left
    // out.
    if (IsNull(self->m_TargetGraphic, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // A duration of 0 makes the change immediate. The colour is applied through the graphic's
    // virtual method, so each kind of graphic can fade in its own way.
    korva_api::CallVirtual<void>(
        self->m_TargetGraphic,
        TV_METHOD(KorvaEngine.UI.Graphic::CrossFadeColor(KorvaEngine.Color, System.Single, System.Boolean, System.Boolean)), targetColor,
        instant ? 0.0f : self->m_Colors.m_FadeDuration, true, true);
}

TV_BODY(KorvaEngine_UI_Selectable_DoSpriteSwap)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_DoSpriteSwap);
    (void)method;
    KorvaEngine_UI_Image* image = KorvaEngine_UI_Selectable_get_image(self, TV_METHOD(KorvaEngine.UI.Selectable::get_image()));
    // Covers both a missing graphic and one that is not an image.
    if (IsNull(image, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // Sets the override and not the image's own sprite, so a later null brings the original back.
    KorvaEngine_UI_Image_set_overrideSprite(image, newSprite, TV_METHOD(KorvaEngine.UI.Image::set_overrideSprite(KorvaEngine.Sprite)));
}

TV_BODY(KorvaEngine_UI_Selectable_TriggerAnimation)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_TriggerAnimation);
    (void)method;
    // Keeps callers from driving an animator when another kind of transition is chosen.
    if (self->m_Transition != kTransitionAnimation)
        return;
    KorvaEngine_Animator* animator = KorvaEngine_UI_Selectable_get_animator(self, TV_METHOD(KorvaEngine.UI.Selectable::get_animator()));
    // The order matters: the animator is tested before it is asked for its enabled state and its
    // controller. Without a controller, or with a null or empty name, there is nothing to set.
    if (IsNull(animator, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) ||
        !KorvaEngine_Behaviour_get_isActiveAndEnabled(reinterpret_cast<KorvaEngine_Behaviour*>(animator),
                                                      TV_METHOD(KorvaEngine.Behaviour::get_isActiveAndEnabled())) ||
        IsNull(
            KorvaEngine_Animator_get_runtimeAnimatorController(animator, TV_METHOD(KorvaEngine.Animator::get_runtimeAnimatorController())),
            TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) ||
        triggername == nullptr || triggername->m_stringLength == 0)
        return;
    KorvaEngine_UI_AnimationTriggers* triggers = self->m_AnimationTriggers;
    if (triggers == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    // A trigger stays set until the animator uses it up. Clearing all four first prevents one left
    // from an earlier state from firing after the new one.
    for (System_String* name :
         {triggers->m_NormalTrigger, triggers->m_PressedTrigger, triggers->m_HighlightedTrigger, triggers->m_DisabledTrigger})
        KorvaEngine_Animator_ResetTriggerString(animator, name, TV_METHOD(KorvaEngine.Animator::ResetTriggerString(System.String)));
    KorvaEngine_Animator_SetTriggerString(animator, triggername, TV_METHOD(KorvaEngine.Animator::SetTriggerString(System.String)));
}

TV_BODY(KorvaEngine_UI_Selectable_IsHighlighted)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_IsHighlighted);
    (void)method;
    if (!IsActive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return false;
    // Pressed takes precedence, so a control that is held down is not reported as highlighted,
    // even when it is selected.
    if (KorvaEngine_UI_Selectable_IsPressed_0(self, TV_METHOD(KorvaEngine.UI.Selectable::IsPressed())))
        return false;
    // Selection alone is enough for the highlight; the pointer tests below can only add to it.
    bool selected = self->m_HasSelection;
    if (korva_api::IsInstance(eventData, TV_CLASS(KorvaEngine.EventSystems.PointerEventData)))
    {
        auto* pointerData = reinterpret_cast<KorvaEngine_EventSystems_PointerEventData*>(eventData);
        KorvaEngine_GameObject* press = KorvaEngine_EventSystems_PointerEventData_get_pointerPress(
            pointerData, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_pointerPress()));
        KorvaEngine_GameObject* own = GameObjectOf(self, TV_METHOD(KorvaEngine.Component::get_gameObject()));
        // The pointer adds a highlight in three cases: the press began here and was dragged off,
        // it was released with the pointer still here, or the pointer hovers with nothing pressed.
        // While another control is held, passing over this one does not light it up.
        selected |= (self->m_IsPointerDown && !self->m_IsPointerInside &&
                     ObjectsEqual(press, own, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)))) ||
                    (!self->m_IsPointerDown && self->m_IsPointerInside &&
                     ObjectsEqual(press, own, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)))) ||
                    (!self->m_IsPointerDown && self->m_IsPointerInside &&
                     IsNull(press, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))));
    }
    else
    {
        // Other events carry no press to look at, so having the pointer inside is sufficient.
        selected |= self->m_IsPointerInside;
    }
    return selected;
}

TV_BODY(KorvaEngine_UI_Selectable_IsPressed_BaseEventData)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_IsPressed_BaseEventData);
    (void)method;
    (void)eventData;
    // The event has no influence on the answer; this form exists beside the one without parameters
    // and passes the call on.
    return KorvaEngine_UI_Selectable_IsPressed_0(self, TV_METHOD(KorvaEngine.UI.Selectable::IsPressed()));
}

TV_BODY(KorvaEngine_UI_Selectable_IsPressed_0)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_IsPressed_0);
    (void)method;
    if (!IsActive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return false;
    // Both flags are needed: dragging off while holding the button ends the pressed look, and
    // coming back restores it.
    return self->m_IsPointerInside && self->m_IsPointerDown;
}

TV_BODY(KorvaEngine_UI_Selectable_UpdateSelectionState)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_UpdateSelectionState);
    (void)method;
    // The tests go from strongest to weakest: pressed, then highlighted, then normal. The result
    // is only stored here and is shown by the caller.
    if (KorvaEngine_UI_Selectable_IsPressed_0(self, TV_METHOD(KorvaEngine.UI.Selectable::IsPressed())))
        self->m_CurrentSelectionState = kPressed;
    else if (KorvaEngine_UI_Selectable_IsHighlighted(
                 self, eventData, TV_METHOD(KorvaEngine.UI.Selectable::IsHighlighted(KorvaEngine.EventSystems.BaseEventData))))
        self->m_CurrentSelectionState = kHighlighted;
    else
        self->m_CurrentSelectionState = kNormal;
}

TV_BODY(KorvaEngine_UI_Selectable_EvaluateAndTransitionToSelectionState)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_EvaluateAndTransitionToSelectionState);
    (void)method;
    // The handlers have already updated their flags when this returns early. The stored state
    // therefore stays behind until an evaluation runs on an active, interactable control.
    if (!IsActive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) ||
        !IsInteractable(self, TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())))
        return;
    KorvaEngine_UI_Selectable_UpdateSelectionState(
        self, eventData, TV_METHOD(KorvaEngine.UI.Selectable::UpdateSelectionState(KorvaEngine.EventSystems.BaseEventData)));
    // The state must be updated before this call, which shows whatever is stored. Changes coming
    // from events fade and are not instant.
    KorvaEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState(
        self, false, TV_METHOD(KorvaEngine.UI.Selectable::InternalEvaluateAndTransitionToSelectionState(System.Boolean)));
}

TV_BODY(KorvaEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_InternalEvaluateAndTransitionToSelectionState);
    (void)method;
    int32_t transitionState = self->m_CurrentSelectionState;
    // Disabled replaces the state only for display. The stored one survives and is shown again
    // once the control is interactable. An inactive control is not treated as disabled.
    if (IsActive(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())) &&
        !IsInteractable(self, TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())))
        transitionState = kDisabled;
    // Virtual, so a derived control can show the states in its own way while the choice of state
    // stays here.
    korva_api::CallVirtual<void>(
        self, TV_METHOD(KorvaEngine.UI.Selectable::DoStateTransition(KorvaEngine.UI.Selectable + SelectionState, System.Boolean)),
        transitionState, instant);
}

TV_BODY(KorvaEngine_UI_Selectable_OnPointerDown)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnPointerDown);
    (void)method;
    // Other buttons neither select nor press the control.
    if (!IsLeftButton(eventData, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_button())))
        return;
    KorvaEngine_EventSystems_EventSystem* current = CurrentEventSystem(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()));
    // A click also moves the selection here, unless the control is off, has navigation set to
    // none, or no event system is running.
    if (IsInteractable(self, TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable())) && self->m_Navigation.m_Mode != kModeNone &&
        !IsNull(current, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject_BaseEventData(
            current, GameObjectOf(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
            reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
            TV_METHOD(KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject,
                                                                                  KorvaEngine.EventSystems.BaseEventData)));
    // Recorded even when the control is off; the evaluation then returns without changing the
    // state.
    self->m_IsPointerDown = true;
    Evaluate(self, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
             TV_METHOD(KorvaEngine.UI.Selectable::EvaluateAndTransitionToSelectionState(KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_UI_Selectable_OnPointerUp)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnPointerUp);
    (void)method;
    if (!IsLeftButton(eventData, TV_METHOD(KorvaEngine.EventSystems.PointerEventData::get_button())))
        return;
    // Cleared before the evaluation, so the state falls back to highlighted or normal, depending
    // on the selection and on where the pointer is.
    self->m_IsPointerDown = false;
    Evaluate(self, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
             TV_METHOD(KorvaEngine.UI.Selectable::EvaluateAndTransitionToSelectionState(KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_UI_Selectable_OnPointerEnter)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnPointerEnter);
    (void)method;
    // No button test here, because hovering counts without one. If the button is still down from a
    // press that began here, the state returns to pressed.
    self->m_IsPointerInside = true;
    Evaluate(self, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
             TV_METHOD(KorvaEngine.UI.Selectable::EvaluateAndTransitionToSelectionState(KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_UI_Selectable_OnPointerExit)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnPointerExit);
    (void)method;
    // The button flag is kept, so a press dragged off the control can still be resumed by moving
    // back in.
    self->m_IsPointerInside = false;
    Evaluate(self, reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(eventData),
             TV_METHOD(KorvaEngine.UI.Selectable::EvaluateAndTransitionToSelectionState(KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_UI_Selectable_OnSelect)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnSelect);
    (void)method;
    // The flag must be set before the evaluation reads it. It also outlasts an inactive spell,
    // since OnEnable looks at it.
    self->m_HasSelection = true;
    Evaluate(self, eventData,
             TV_METHOD(KorvaEngine.UI.Selectable::EvaluateAndTransitionToSelectionState(KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_UI_Selectable_OnDeselect)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_OnDeselect);
    (void)method;
    // The highlight may remain after this if the pointer is still inside the control.
    self->m_HasSelection = false;
    Evaluate(self, eventData,
             TV_METHOD(KorvaEngine.UI.Selectable::EvaluateAndTransitionToSelectionState(KorvaEngine.EventSystems.BaseEventData)));
}

TV_BODY(KorvaEngine_UI_Selectable_Select)
{
    TV_METHOD_INIT(KorvaEngine_UI_Selectable_Select);
    (void)method;
    KorvaEngine_EventSystems_EventSystem* current = CurrentEventSystem(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()));
    // A call made while the event system is already changing its selection is dropped, which keeps
    // one change from starting another inside it.
    if (IsNull(current, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) ||
        KorvaEngine_EventSystems_EventSystem_get_alreadySelecting(current,
                                                                  TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_alreadySelecting())))
        return;
    // Only asks the event system to move the selection; m_HasSelection is not written here but in
    // OnSelect.
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject(
        current, GameObjectOf(self, TV_METHOD(KorvaEngine.Component::get_gameObject())),
        TV_METHOD(KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject)));
}
