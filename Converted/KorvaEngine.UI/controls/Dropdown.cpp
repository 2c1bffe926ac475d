// Bodies of the dropdown, its item, option records, delayed destruction and
// item listener, written as converted code calls its callees.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "tarvic-program.h"

namespace
{
using DropdownSelf = KorvaEngine_UI_Dropdown;
using DropdownMethod = const TarvicMethodInfo*;
using DropdownItemT = KorvaEngine_UI_Dropdown_DropdownItem;
using OptionT = KorvaEngine_UI_Dropdown_OptionData;
using ui_graphics::Call;

// Seconds. Show uses it for the fade in, and Hide uses it both for the fade out and for the delay
// before the list is destroyed. Sharing one value keeps the list alive until its fade out has run;
// a shorter delay would cut the fade off.
constexpr float kDropdownFade = 0.15f;
// Navigation mode that Show writes to two neighbouring toggles when it links them to each other by
// hand.
constexpr int32_t kDropdownExplicit = 4;

// Method records that the helpers and bodies here hand to their callees. Each one starts null and
// is filled by the static constructor further down. The helpers pass them on unchecked, so a
// record added here also needs its assignment there.
struct DropdownCallRecords
{
    DropdownMethod equality = nullptr;
    DropdownMethod transform = nullptr;
    DropdownMethod gameObject = nullptr;
    DropdownMethod setActive = nullptr;
    DropdownMethod activeSelf = nullptr;
    DropdownMethod parent = nullptr;
    DropdownMethod setParent = nullptr;
    DropdownMethod getComponent = nullptr;
    DropdownMethod addComponent = nullptr;
    DropdownMethod setName = nullptr;
    DropdownMethod destroy = nullptr;
    DropdownMethod instantiate = nullptr;
    DropdownMethod setText = nullptr;
    DropdownMethod setSprite = nullptr;
    DropdownMethod setEnabled = nullptr;
    DropdownMethod setIsOn = nullptr;
    DropdownMethod getIsOn = nullptr;
    DropdownMethod refresh = nullptr;
    DropdownMethod getRect = nullptr;
    DropdownMethod getSizeDelta = nullptr;
    DropdownMethod setSizeDelta = nullptr;
    DropdownMethod getAnchorMin = nullptr;
    DropdownMethod setAnchorMin = nullptr;
    DropdownMethod getAnchorMax = nullptr;
    DropdownMethod setAnchorMax = nullptr;
    DropdownMethod getAnchored = nullptr;
    DropdownMethod setAnchored = nullptr;
    DropdownMethod getPivot = nullptr;
    DropdownMethod isActive = nullptr;
    DropdownMethod isInteractable = nullptr;
    DropdownMethod logError = nullptr;
    DropdownMethod isChildOf = nullptr;
};

// One shared set of records, held in a function-local static so that it exists on first use
// whatever the order of static initialisation. Bodies that reach their callees purely through
// these records, such as the property setters, use no TV_METHOD, TV_CLASS or TV_STR and have no
// TV_METHOD_INIT line.
DropdownCallRecords& D()
{
    static DropdownCallRecords records{};
    return records;
}

// Asks the engine's equality operator and not the pointer, so an object behind a non-null pointer
// can still count as null if that operator says so. Use this where absence is a normal case to be
// handled, and DropdownNotNull where it is an error.
bool DropdownIsNull(void* object)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, D().equality);
}

// Plain pointer test that raises the managed null reference exception, as managed code would on
// using the reference. Unlike DropdownIsNull it does not consult the engine, so it catches null
// pointers and nothing else.
void DropdownNotNull(const void* object)
{
    if (object == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
}

// Takes void* so that differently typed components can be passed without a cast at the call. The
// argument must really be a component, since the cast is unchecked.
KorvaEngine_Transform* DropdownTransformOf(void* component)
{
    DropdownNotNull(component);
    return KorvaEngine_Component_get_transform(reinterpret_cast<KorvaEngine_Component*>(component), D().transform);
}

// Same unchecked cast as DropdownTransformOf: pass a component here, not a game object.
KorvaEngine_GameObject* DropdownObjectOf(void* component)
{
    DropdownNotNull(component);
    return KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(component), D().gameObject);
}

void DropdownSetActive(KorvaEngine_GameObject* object, bool active)
{
    DropdownNotNull(object);
    KorvaEngine_GameObject_SetActive(object, active, D().setActive);
}

// Gives null at the top of the hierarchy, which ends the canvas search in Show. The transform
// passed in must not be null itself.
KorvaEngine_Transform* DropdownParent(KorvaEngine_Transform* transform)
{
    DropdownNotNull(transform);
    return KorvaEngine_Transform_get_parent(transform, D().parent);
}

// The list, its items and the blocker are all attached through here, so the three get the same
// false flag in SetParent.
void DropdownReparent(void* transform, KorvaEngine_Transform* parent)
{
    DropdownNotNull(transform);
    KorvaEngine_Transform_SetParent_Transform_Boolean(reinterpret_cast<KorvaEngine_Transform*>(transform), parent, false, D().setParent);
}

// The class comes from the caller, where TV_CLASS resolves it, and is turned into the type object
// that the lookup expects. The result may be null, so callers test it with one of the two null
// helpers.
KorvaEngine_Component* DropdownComponent(KorvaEngine_GameObject* object, TarvicClass* klass)
{
    DropdownNotNull(object);
    return KorvaEngine_GameObject_GetComponent_Type(object, korva_api::TypeObjectOf(klass), D().getComponent);
}

KorvaEngine_Component* DropdownAdd(KorvaEngine_GameObject* object, TarvicClass* klass)
{
    DropdownNotNull(object);
    return KorvaEngine_GameObject_AddComponent_Type(object, korva_api::TypeObjectOf(klass), D().addComponent);
}

void DropdownName(void* object, System_String* name)
{
    DropdownNotNull(object);
    KorvaEngine_Object_set_name(reinterpret_cast<KorvaEngine_Object*>(object), name, D().setName);
}

// Has no null check of its own. Hide and DestroyList test the object before they call the virtual
// methods that end here.
void DropdownDestroy(void* object)
{
    KorvaEngine_Object_Destroy_Object(reinterpret_cast<KorvaEngine_Object*>(object), D().destroy);
}

KorvaEngine_Rect DropdownRectOf(void* rect)
{
    DropdownNotNull(rect);
    return KorvaEngine_RectTransform_get_rect(reinterpret_cast<KorvaEngine_RectTransform*>(rect), D().getRect);
}

// Raises if the option record is missing. Callers also rely on it for that check: DropdownOptionAt
// makes none and must come after a successful count.
int32_t DropdownOptionCount(DropdownSelf* self, TarvicClass* listClass)
{
    DropdownNotNull(self->m_Options);
    return Call<int32_t>(listClass, "get_Count", 0, self->m_Options->m_Options);
}

// Needs an index from 0 to count - 1 and an m_Options already checked by DropdownOptionCount.
OptionT* DropdownOptionAt(DropdownSelf* self, int32_t index, TarvicClass* listClass)
{
    return Call<OptionT*>(listClass, "get_Item", 1, self->m_Options->m_Options, index);
}

// Called after a change to the options, the template or the caption and item parts, so that the
// caption matches the current state. It goes through the stored record, so the small setters need
// not resolve the method themselves.
void DropdownRefresh(DropdownSelf* self)
{
    KorvaEngine_UI_Dropdown_RefreshShownValue(self, D().refresh);
}

// A missing text component is allowed and skipped. A null string is replaced by the caller's empty
// one, so an option without text clears the caption and does not leave the previous option's text
// standing.
void DropdownShowText(KorvaEngine_UI_Text* text, System_String* value, System_String* empty)
{
    if (!DropdownIsNull(text))
        korva_api::CallVirtual<void>(text, D().setText, value != nullptr ? value : empty);
}

// An image shows the sprite and is enabled exactly when there is one.
void DropdownShowImage(KorvaEngine_UI_Image* image, KorvaEngine_Sprite* sprite)
{
    if (DropdownIsNull(image))
        return;
    // The sprite is assigned even when it is null, which drops the reference to the previous
    // option's sprite; disabling the image then keeps it from drawing without one.
    KorvaEngine_UI_Image_set_sprite(image, sprite, D().setSprite);
    KorvaEngine_Behaviour_set_enabled(reinterpret_cast<KorvaEngine_Behaviour*>(image), !DropdownIsNull(sprite), D().setEnabled);
}

// The component's object is the ancestor's or below it.
bool DropdownIsChildOf(void* component, void* ancestor)
{
    return KorvaEngine_Transform_IsChildOf(DropdownTransformOf(component), DropdownTransformOf(ancestor), D().isChildOf);
}

// Builds a new managed string on each call, for text made at run time such as item names. Fixed
// texts use TV_STR.
System_String* DropdownLiteral(const char* text)
{
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text));
}
} // namespace

// ---- Records -----------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_Dropdown_OptionData_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_OptionData_ctor_0);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// Sets the text and leaves m_Image as the new object came. AddOptions for a list of strings builds
// its records with this one.
TV_BODY(KorvaEngine_UI_Dropdown_OptionData_ctor_String)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_OptionData_ctor_String);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Text = text;
}

// Counterpart for sprites: m_Text is left as allocated, and DropdownShowText turns a null text
// into an empty caption.
TV_BODY(KorvaEngine_UI_Dropdown_OptionData_ctor_Sprite)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_OptionData_ctor_Sprite);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Image = image;
}

TV_BODY(KorvaEngine_UI_Dropdown_OptionData_ctor_String_Sprite)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_OptionData_ctor_String_Sprite);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Text = text;
    self->m_Image = image;
}

TV_BODY(KorvaEngine_UI_Dropdown_OptionData_get_text)
{
    (void)method;
    return self->m_Text;
}

// Changes the record alone. A dropdown that is showing this option keeps its old caption until
// RefreshShownValue runs.
TV_BODY(KorvaEngine_UI_Dropdown_OptionData_set_text)
{
    (void)method;
    self->m_Text = value;
}

TV_BODY(KorvaEngine_UI_Dropdown_OptionData_get_image)
{
    (void)method;
    return self->m_Image;
}

// As with the text, no dropdown is told about the new sprite; the caption follows at the next
// refresh.
TV_BODY(KorvaEngine_UI_Dropdown_OptionData_set_image)
{
    (void)method;
    self->m_Image = value;
}

// Starts with an empty list and not with null, so a new dropdown can count, add and clear options
// at once.
TV_BODY(KorvaEngine_UI_Dropdown_OptionDataList_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_OptionDataList_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + OptionData>);
    TarvicObject* options = tarvic::vm::Object::New(listClass);
    // The list is made in two steps: New gives the bare object and the call to its constructor by
    // name makes it usable. Storing it in m_Options comes last, when it is complete.
    Call<void>(listClass, ".ctor", 0, options);
    self->m_Options = reinterpret_cast<decltype(self->m_Options)>(options);
}

TV_BODY(KorvaEngine_UI_Dropdown_OptionDataList_get_options)
{
    (void)method;
    return self->m_Options;
}

// Takes the list itself, not a copy, and refreshes nothing. The dropdown's own options setter
// writes the field directly and then refreshes the caption.
TV_BODY(KorvaEngine_UI_Dropdown_OptionDataList_set_options)
{
    (void)method;
    self->m_Options = value;
}

TV_BODY(KorvaEngine_UI_Dropdown_DropdownEvent_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_DropdownEvent_ctor);
    (void)method;
    KorvaEngine_Events_KorvaEvent_System_Int32_ctor(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(self),
                                                    TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::.ctor()));
}

// ---- Item --------------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_DropdownItem_ctor);
    (void)method;
    KorvaEngine_MonoBehaviour_ctor(reinterpret_cast<KorvaEngine_MonoBehaviour*>(self), TV_METHOD(KorvaEngine.MonoBehaviour::.ctor()));
}

TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_get_text)
{
    (void)method;
    return self->m_Text;
}

TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_set_text)
{
    (void)method;
    self->m_Text = value;
}

TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_get_image)
{
    (void)method;
    return self->m_Image;
}

TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_set_image)
{
    (void)method;
    self->m_Image = value;
}

// The item's own rect. Show reads its size from the template's item and its parent as the content
// that holds the options.
TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_get_rectTransform)
{
    (void)method;
    return self->m_RectTransform;
}

TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_set_rectTransform)
{
    (void)method;
    self->m_RectTransform = value;
}

// The toggle whose change event reports that this option was chosen. SetupTemplate fills it on the
// template's item, and Show attaches the listener to the one on each item it adds.
TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_get_toggle)
{
    (void)method;
    return self->m_Toggle;
}

TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_set_toggle)
{
    (void)method;
    self->m_Toggle = value;
}

// EventSystem.current.SetSelectedGameObject(gameObject)
TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_OnPointerEnter)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_DropdownItem_OnPointerEnter);
    (void)method;
    (void)eventData;
    KorvaEngine_EventSystems_EventSystem* current =
        KorvaEngine_EventSystems_EventSystem_get_current(TV_METHOD(KorvaEngine.EventSystems.EventSystem::get_current()));
    // With no current event system this raises a null reference exception; hovering is not
    // silently ignored.
    DropdownNotNull(current);
    KorvaEngine_EventSystems_EventSystem_SetSelectedGameObject_GameObject(
        current, DropdownObjectOf(self), TV_METHOD(KorvaEngine.EventSystems.EventSystem::SetSelectedGameObject(KorvaEngine.GameObject)));
}

// Cancelling while an item has the focus reaches the item and not the dropdown, so the item looks
// up through its parents for the dropdown and closes it. An item with no dropdown above it does
// nothing.
TV_BODY(KorvaEngine_UI_Dropdown_DropdownItem_OnCancel)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_DropdownItem_OnCancel);
    (void)method;
    (void)eventData;
    auto* dropdown = reinterpret_cast<DropdownSelf*>(KorvaEngine_Component_GetComponentInParent_Type(
        reinterpret_cast<KorvaEngine_Component*>(self), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Dropdown)),
        TV_METHOD(KorvaEngine.Component::GetComponentInParent(System.Type))));
    if (!DropdownIsNull(dropdown))
        KorvaEngine_UI_Dropdown_Hide(dropdown, TV_METHOD(KorvaEngine.UI.Dropdown::Hide()));
}

// ---- Dropdown ----------------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_Dropdown_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_cctor);
    (void)method;
    // Fills the shared records before anything here uses them. Up to the end of this body no
    // helper that reads them is called, so the order of the assignments does not matter.
    DropdownCallRecords& d = D();
    d.transform = TV_METHOD(KorvaEngine.Component::get_transform());
    d.gameObject = TV_METHOD(KorvaEngine.Component::get_gameObject());
    d.setActive = TV_METHOD(KorvaEngine.GameObject::SetActive(System.Boolean));
    d.activeSelf = TV_METHOD(KorvaEngine.GameObject::get_activeSelf());
    d.parent = TV_METHOD(KorvaEngine.Transform::get_parent());
    d.setParent = TV_METHOD(KorvaEngine.Transform::SetParent(KorvaEngine.Transform, System.Boolean));
    d.getComponent = TV_METHOD(KorvaEngine.GameObject::GetComponent(System.Type));
    d.addComponent = TV_METHOD(KorvaEngine.GameObject::AddComponent(System.Type));
    d.setName = TV_METHOD(KorvaEngine.Object::set_name(System.String));
    d.destroy = TV_METHOD(KorvaEngine.Object::Destroy(KorvaEngine.Object));
    d.instantiate = TV_METHOD(KorvaEngine.Object::Instantiate(KorvaEngine.Object));
    d.setText = TV_METHOD(KorvaEngine.UI.Text::set_text(System.String));
    d.setSprite = TV_METHOD(KorvaEngine.UI.Image::set_sprite(KorvaEngine.Sprite));
    d.setEnabled = TV_METHOD(KorvaEngine.Behaviour::set_enabled(System.Boolean));
    d.setIsOn = TV_METHOD(KorvaEngine.UI.Toggle::set_isOn(System.Boolean));
    d.getIsOn = TV_METHOD(KorvaEngine.UI.Toggle::get_isOn());
    d.refresh = TV_METHOD(KorvaEngine.UI.Dropdown::RefreshShownValue());
    d.getRect = TV_METHOD(KorvaEngine.RectTransform::get_rect());
    d.getSizeDelta = TV_METHOD(KorvaEngine.RectTransform::get_sizeDelta());
    d.setSizeDelta = TV_METHOD(KorvaEngine.RectTransform::set_sizeDelta(KorvaEngine.Vector2));
    d.getAnchorMin = TV_METHOD(KorvaEngine.RectTransform::get_anchorMin());
    d.setAnchorMin = TV_METHOD(KorvaEngine.RectTransform::set_anchorMin(KorvaEngine.Vector2));
    d.getAnchorMax = TV_METHOD(KorvaEngine.RectTransform::get_anchorMax());
    d.setAnchorMax = TV_METHOD(KorvaEngine.RectTransform::set_anchorMax(KorvaEngine.Vector2));
    d.getAnchored = TV_METHOD(KorvaEngine.RectTransform::get_anchoredPosition());
    d.setAnchored = TV_METHOD(KorvaEngine.RectTransform::set_anchoredPosition(KorvaEngine.Vector2));
    d.getPivot = TV_METHOD(KorvaEngine.RectTransform::get_pivot());
    d.isActive = TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive());
    d.isInteractable = TV_METHOD(KorvaEngine.UI.Selectable::IsInteractable());
    d.logError = TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object, KorvaEngine.Object));
    d.isChildOf = TV_METHOD(KorvaEngine.Transform::IsChildOf(KorvaEngine.Transform));
    d.equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Dropdown_StaticFields>(TV_CLASS(KorvaEngine.UI.Dropdown));
    // A single blank option shared by all dropdowns. RefreshShownValue displays it when there are
    // no options, which clears the caption without a separate branch. Since it is shared, writing
    // to its text or image would alter what every empty dropdown shows.
    auto* none = reinterpret_cast<OptionT*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Dropdown + OptionData)));
    KorvaEngine_UI_Dropdown_OptionData_ctor_0(none, TV_METHOD(KorvaEngine.UI.Dropdown + OptionData::.ctor()));
    statics->s_NoOptionData = none;
}

// The fields are set before the base constructor runs, the order C# gives to field initialisers.
// Code reached from the Selectable constructor therefore already finds the option record, the
// event and the item list.
TV_BODY(KorvaEngine_UI_Dropdown_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_ctor);
    (void)method;
    auto* options = reinterpret_cast<KorvaEngine_UI_Dropdown_OptionDataList*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Dropdown + OptionDataList)));
    KorvaEngine_UI_Dropdown_OptionDataList_ctor(options, TV_METHOD(KorvaEngine.UI.Dropdown + OptionDataList::.ctor()));
    self->m_Options = options;
    auto* onValueChanged = reinterpret_cast<KorvaEngine_UI_Dropdown_DropdownEvent*>(
        tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Dropdown + DropdownEvent)));
    KorvaEngine_UI_Dropdown_DropdownEvent_ctor(onValueChanged, TV_METHOD(KorvaEngine.UI.Dropdown + DropdownEvent::.ctor()));
    self->m_OnValueChanged = onValueChanged;
    TarvicClass* itemsClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + DropdownItem>);
    TarvicObject* items = tarvic::vm::Object::New(itemsClass);
    Call<void>(itemsClass, ".ctor", 0, items);
    // The list of items belonging to the open list object. Show clears and refills it, DestroyList
    // empties it, and the list instance itself is kept for the dropdown's whole life.
    self->m_Items = reinterpret_cast<decltype(self->m_Items)>(items);
    KorvaEngine_UI_Selectable_ctor(reinterpret_cast<KorvaEngine_UI_Selectable*>(self), TV_METHOD(KorvaEngine.UI.Selectable::.ctor()));
}

TV_BODY(KorvaEngine_UI_Dropdown_get_template)
{
    (void)method;
    return self->m_Template;
}

// Stores the template and refreshes the caption. The template is not examined here; that happens
// in SetupTemplate when Show finds m_ValidTemplate false.
TV_BODY(KorvaEngine_UI_Dropdown_set_template)
{
    (void)method;
    self->m_Template = value;
    DropdownRefresh(self);
}

TV_BODY(KorvaEngine_UI_Dropdown_get_captionText)
{
    (void)method;
    return self->m_CaptionText;
}

// The refresh writes the current option's text to the new component at once. Passing null is fine,
// since the refresh skips a missing text.
TV_BODY(KorvaEngine_UI_Dropdown_set_captionText)
{
    (void)method;
    self->m_CaptionText = value;
    DropdownRefresh(self);
}

TV_BODY(KorvaEngine_UI_Dropdown_get_captionImage)
{
    (void)method;
    return self->m_CaptionImage;
}

// The refresh also enables or disables the new image, depending on whether the current option has
// a sprite.
TV_BODY(KorvaEngine_UI_Dropdown_set_captionImage)
{
    (void)method;
    self->m_CaptionImage = value;
    DropdownRefresh(self);
}

TV_BODY(KorvaEngine_UI_Dropdown_get_itemText)
{
    (void)method;
    return self->m_ItemText;
}

// This is the text inside the template's item, not the caption. SetupTemplate requires it to sit
// on the item or below it and copies it into the item component.
TV_BODY(KorvaEngine_UI_Dropdown_set_itemText)
{
    (void)method;
    self->m_ItemText = value;
    DropdownRefresh(self);
}

TV_BODY(KorvaEngine_UI_Dropdown_get_itemImage)
{
    (void)method;
    return self->m_ItemImage;
}

// Subject to the same rule as the item text: SetupTemplate accepts it on the item object or below
// it.
TV_BODY(KorvaEngine_UI_Dropdown_set_itemImage)
{
    (void)method;
    self->m_ItemImage = value;
    DropdownRefresh(self);
}

TV_BODY(KorvaEngine_UI_Dropdown_get_onValueChanged)
{
    (void)method;
    return self->m_OnValueChanged;
}

// A null event is accepted here, but the next effective change of the value then raises a null
// reference exception in set_value.
TV_BODY(KorvaEngine_UI_Dropdown_set_onValueChanged)
{
    (void)method;
    self->m_OnValueChanged = value;
}

// Hands out the live list. Code that changes it directly must call RefreshShownValue afterwards,
// because the list does not tell the dropdown about changes.
TV_BODY(KorvaEngine_UI_Dropdown_get_options)
{
    (void)method;
    DropdownNotNull(self->m_Options);
    return self->m_Options->m_Options;
}

// Replaces the inner list and keeps the record around it. m_Value is not touched, so it may lie
// beyond the end of a shorter list; the refresh clamps for display without storing the result.
TV_BODY(KorvaEngine_UI_Dropdown_set_options)
{
    (void)method;
    DropdownNotNull(self->m_Options);
    self->m_Options->m_Options = value;
    DropdownRefresh(self);
}

TV_BODY(KorvaEngine_UI_Dropdown_get_value)
{
    (void)method;
    return self->m_Value;
}

// In the player the application is always playing, so an equal value or an
// empty option list is ignored.
TV_BODY(KorvaEngine_UI_Dropdown_set_value)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_set_value);
    (void)method;
    // Counted before the comparison, so a missing option record raises even when the value would
    // not change.
    const int32_t count = DropdownOptionCount(self, TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + OptionData>));
    if (value == self->m_Value || count == 0)
        return;
    // The comparison above uses the raw argument and the clamp comes after it. With three options
    // and m_Value 0, a request for 9 is stored as 2; a negative request gives 0.
    self->m_Value =
        KorvaEngine_Mathf_Clamp(value, 0, count - 1, TV_METHOD(KorvaEngine.Mathf::Clamp(System.Int32, System.Int32, System.Int32)));
    // The caption is brought up to date before listeners run, so a listener that reads it sees the
    // new option. The event carries the clamped value, not the one asked for.
    DropdownRefresh(self);
    DropdownNotNull(self->m_OnValueChanged);
    KorvaEngine_Events_KorvaEvent_System_Int32_Invoke(reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Int32*>(self->m_OnValueChanged),
                                                      self->m_Value,
                                                      TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Int32>::Invoke(System.Int32)));
}

// Prepares what opening and closing rely on. The fades need the tween runner made here, so Show
// and Hide expect Awake to have run.
TV_BODY(KorvaEngine_UI_Dropdown_Awake)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_Awake);
    (void)method;
    TarvicClass* runnerClass = TV_CLASS(KorvaEngine.UI.CoroutineTween.TweenRunner<KorvaEngine.UI.CoroutineTween.FloatTween>);
    TarvicObject* runner = tarvic::vm::Object::New(runnerClass);
    Call<void>(runnerClass, ".ctor", 0, runner);
    // Ties the runner to this dropdown. It must come before the first StartTween, which is made in
    // AlphaFadeList.
    Call<void>(runnerClass, "Init", 1, runner, static_cast<void*>(self));
    self->m_AlphaTweenRunner = reinterpret_cast<decltype(self->m_AlphaTweenRunner)>(runner);
    // Brings the caption image into line with the rule of DropdownShowImage for the sprite it
    // already has, without going through the options.
    if (!DropdownIsNull(self->m_CaptionImage))
        KorvaEngine_Behaviour_set_enabled(
            reinterpret_cast<KorvaEngine_Behaviour*>(self->m_CaptionImage),
            !DropdownIsNull(KorvaEngine_UI_Image_get_sprite(self->m_CaptionImage, TV_METHOD(KorvaEngine.UI.Image::get_sprite()))),
            D().setEnabled);
    // The template is a pattern for the list and is kept out of sight. It is switched on briefly
    // in SetupTemplate and in Show and switched off again at the end of each.
    if (!DropdownIsNull(self->m_Template))
        DropdownSetActive(DropdownObjectOf(self->m_Template), false);
}

// Pushes the current option into the caption text and image. It reads m_Value but does not correct
// it, and it raises no event, so it can be called after any change to the options.
TV_BODY(KorvaEngine_UI_Dropdown_RefreshShownValue)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_RefreshShownValue);
    (void)method;
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + OptionData>);
    // Default for an empty option list: its null text becomes an empty caption and its null sprite
    // disables the caption image.
    OptionT* data =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_Dropdown_StaticFields>(TV_CLASS(KorvaEngine.UI.Dropdown))->s_NoOptionData;
    const int32_t count = DropdownOptionCount(self, listClass);
    // Clamps a copy of the index, for m_Value can be out of range after the list was replaced or
    // shortened. With three options, a stored 5 shows option 2 and a stored -1 shows option 0.
    if (count > 0)
        data = DropdownOptionAt(self, self->m_Value < 0 ? 0 : (self->m_Value > count - 1 ? count - 1 : self->m_Value), listClass);
    DropdownNotNull(data);
    DropdownShowText(self->m_CaptionText, data->m_Text, TV_STR(""));
    DropdownShowImage(self->m_CaptionImage, data->m_Image);
}

// Adds the caller's own records, not copies, so a later change to one of them also changes the
// option here. The caption is refreshed once at the end.
TV_BODY(KorvaEngine_UI_Dropdown_AddOptions_List_OptionData)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_AddOptions_List_OptionData);
    (void)method;
    DropdownNotNull(self->m_Options);
    Call<void>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + OptionData>), "AddRange", 1, self->m_Options->m_Options,
               static_cast<void*>(options));
    DropdownRefresh(self);
}

TV_BODY(KorvaEngine_UI_Dropdown_AddOptions_List_String)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_AddOptions_List_String);
    (void)method;
    TarvicClass* textsClass = TV_CLASS(System.Collections.Generic.List<System.String>);
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + OptionData>);
    // Both references are checked before the loop, so a null one raises before an option has been
    // added.
    DropdownNotNull(options);
    DropdownNotNull(self->m_Options);
    const int32_t count = Call<int32_t>(textsClass, "get_Count", 0, options);
    for (int32_t i = 0; i < count; ++i)
    {
        // A new record for each string, in the order given. A null string is stored as it is and
        // still makes an option.
        auto* data = reinterpret_cast<OptionT*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Dropdown + OptionData)));
        KorvaEngine_UI_Dropdown_OptionData_ctor_String(data, Call<System_String*>(textsClass, "get_Item", 1, options, i),
                                                       TV_METHOD(KorvaEngine.UI.Dropdown + OptionData::.ctor(System.String)));
        Call<void>(listClass, "Add", 1, self->m_Options->m_Options, static_cast<void*>(data));
    }
    // One refresh after the loop, not one per option. It matters most when the list was empty
    // before, as the caption then changes from blank to a real option.
    DropdownRefresh(self);
}

// Works like the overload for strings but makes records that carry a sprite and no text. Their
// names in the open list are just "Item" and a number, and the caption text is empty while one is
// selected.
TV_BODY(KorvaEngine_UI_Dropdown_AddOptions_List_Sprite)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_AddOptions_List_Sprite);
    (void)method;
    TarvicClass* spritesClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.Sprite>);
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + OptionData>);
    DropdownNotNull(options);
    DropdownNotNull(self->m_Options);
    const int32_t count = Call<int32_t>(spritesClass, "get_Count", 0, options);
    for (int32_t i = 0; i < count; ++i)
    {
        auto* data = reinterpret_cast<OptionT*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.Dropdown + OptionData)));
        KorvaEngine_UI_Dropdown_OptionData_ctor_Sprite(data, Call<KorvaEngine_Sprite*>(spritesClass, "get_Item", 1, options, i),
                                                       TV_METHOD(KorvaEngine.UI.Dropdown + OptionData::.ctor(KorvaEngine.Sprite)));
        Call<void>(listClass, "Add", 1, self->m_Options->m_Options, static_cast<void*>(data));
    }
    DropdownRefresh(self);
}

// Empties the list in place, so code holding the list from the options getter sees it empty too.
// The caption goes blank through the shared blank option, while m_Value keeps its number.
TV_BODY(KorvaEngine_UI_Dropdown_ClearOptions)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_ClearOptions);
    (void)method;
    DropdownNotNull(self->m_Options);
    Call<void>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + OptionData>), "Clear", 0, self->m_Options->m_Options);
    DropdownRefresh(self);
}

// The first failing check logs its error with the template as context and
// leaves the template inactive and invalid.
TV_BODY(KorvaEngine_UI_Dropdown_SetupTemplate)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_SetupTemplate);
    (void)method;
    // Assume the worst first, so that an early return or an exception on the way leaves the
    // dropdown without a valid template and the next Show tries again.
    self->m_ValidTemplate = false;
    if (DropdownIsNull(self->m_Template))
    {
        KorvaEngine_DebugLog_LogError_Object_Object(reinterpret_cast<System_Object*>(TV_STR("The dropdown has no template assigned.")),
                                                    reinterpret_cast<KorvaEngine_Object*>(self), D().logError);
        return;
    }
    KorvaEngine_GameObject* templateObject = DropdownObjectOf(self->m_Template);
    // Switched on for the component search and the set-up that follow. Each way out below this
    // line switches the template off again before returning.
    DropdownSetActive(templateObject, true);
    auto* toggle = reinterpret_cast<KorvaEngine_UI_Toggle*>(KorvaEngine_Component_GetComponentInChildren_Type(
        reinterpret_cast<KorvaEngine_Component*>(self->m_Template), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Toggle)),
        TV_METHOD(KorvaEngine.Component::GetComponentInChildren(System.Type))));
    self->m_ValidTemplate = true;
    System_String* error = nullptr;
    // The toggle must be tested for null first, since asking a missing one for its transform would
    // raise. A toggle on the template object itself is refused as well: the item has to be a child
    // that can be cloned on its own within the list.
    if (DropdownIsNull(toggle) || KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(DropdownTransformOf(toggle)),
                                                                 reinterpret_cast<KorvaEngine_Object*>(self->m_Template), D().equality))
        error = TV_STR("The dropdown template has no child object with a toggle to serve as the item.");
    else if (!korva_api::IsInstance(DropdownParent(DropdownTransformOf(toggle)), TV_CLASS(KorvaEngine.RectTransform)))
        error = TV_STR("The dropdown template's item has a parent without a rect transform.");
    else if (!DropdownIsNull(self->m_ItemText) && !DropdownIsChildOf(self->m_ItemText, toggle))
        error = TV_STR("The dropdown's item text must be on the item object or one of its children.");
    else if (!DropdownIsNull(self->m_ItemImage) && !DropdownIsChildOf(self->m_ItemImage, toggle))
        error = TV_STR("The dropdown's item image must be on the item object or one of its children.");
    if (error != nullptr)
    {
        self->m_ValidTemplate = false;
        KorvaEngine_DebugLog_LogError_Object_Object(reinterpret_cast<System_Object*>(error),
                                                    reinterpret_cast<KorvaEngine_Object*>(self->m_Template), D().logError);
        DropdownSetActive(templateObject, false);
        return;
    }
    // The item component is added after all checks have passed, so a refused template does not
    // gain one at each attempt. Show later finds its counterpart in the cloned list and takes the
    // item's text, image, toggle and rect from it.
    auto* item = reinterpret_cast<DropdownItemT*>(DropdownAdd(DropdownObjectOf(toggle), TV_CLASS(KorvaEngine.UI.Dropdown + DropdownItem)));
    DropdownNotNull(item);
    item->m_Text = self->m_ItemText;
    item->m_Image = self->m_ItemImage;
    item->m_Toggle = toggle;
    item->m_RectTransform = reinterpret_cast<KorvaEngine_RectTransform*>(DropdownTransformOf(toggle));
    DropdownMethod getOrAdd = TV_METHOD(KorvaEngine.UI.UIComponentUtility::GetOrAddComponent<KorvaEngine.Canvas>(KorvaEngine.GameObject));
    auto* popupCanvas =
        reinterpret_cast<KorvaEngine_Canvas*>(KorvaEngine_UI_UIComponentUtility_GetOrAddComponent_Object(templateObject, getOrAdd));
    KorvaEngine_Canvas_set_overrideSorting(popupCanvas, true, TV_METHOD(KorvaEngine.Canvas::set_overrideSorting(System.Boolean)));
    // A high order puts the list above ordinary canvases. CreateBlocker reads this value back from
    // the cloned list and uses one less, so 30000 here gives 29999 for the blocker.
    KorvaEngine_Canvas_set_sortingOrder(popupCanvas, 30000, TV_METHOD(KorvaEngine.Canvas::set_sortingOrder(System.Int32)));
    // Components the template already has are kept and missing ones are added. The raycaster lets
    // the list's own canvas receive pointer input.
    KorvaEngine_UI_UIComponentUtility_GetOrAddComponent_Object(
        templateObject,
        TV_METHOD(KorvaEngine.UI.UIComponentUtility::GetOrAddComponent<KorvaEngine.UI.GraphicRaycaster>(KorvaEngine.GameObject)));
    // The fades need this group: AlphaFadeList and SetAlpha look it up on the cloned list and
    // raise if it is not there.
    KorvaEngine_UI_UIComponentUtility_GetOrAddComponent_Object(
        templateObject, TV_METHOD(KorvaEngine.UI.UIComponentUtility::GetOrAddComponent<KorvaEngine.CanvasGroup>(KorvaEngine.GameObject)));
    DropdownSetActive(templateObject, false);
    self->m_ValidTemplate = true;
}

TV_BODY(KorvaEngine_UI_Dropdown_OnPointerClick)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_OnPointerClick);
    (void)method;
    (void)eventData;
    KorvaEngine_UI_Dropdown_Show(self, TV_METHOD(KorvaEngine.UI.Dropdown::Show()));
}

TV_BODY(KorvaEngine_UI_Dropdown_OnSubmit)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_OnSubmit);
    (void)method;
    (void)eventData;
    KorvaEngine_UI_Dropdown_Show(self, TV_METHOD(KorvaEngine.UI.Dropdown::Show()));
}

// Cancel while the dropdown itself has the focus. With no list open, Hide skips the fade and the
// destruction and just selects the dropdown again.
TV_BODY(KorvaEngine_UI_Dropdown_OnCancel)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_OnCancel);
    (void)method;
    (void)eventData;
    KorvaEngine_UI_Dropdown_Hide(self, TV_METHOD(KorvaEngine.UI.Dropdown::Hide()));
}

// Nothing while a list is shown or still closing; the list opens above the
// control on an axis where it would leave the root canvas.
TV_BODY(KorvaEngine_UI_Dropdown_Show)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_Show);
    (void)method;
    // The state checks are virtual, so a derived control can refuse to open. m_Dropdown stays set
    // until DestroyList clears it, which is why a click during the fade out has no effect.
    if (!korva_api::CallVirtual<bool>(self, D().isActive) || !korva_api::CallVirtual<bool>(self, D().isInteractable) ||
        !DropdownIsNull(self->m_Dropdown))
        return;
    // The set-up runs until it succeeds once; later openings skip it. A template that fails is
    // examined, and its error logged, at each attempt to open.
    if (!self->m_ValidTemplate)
    {
        KorvaEngine_UI_Dropdown_SetupTemplate(self, TV_METHOD(KorvaEngine.UI.Dropdown::SetupTemplate()));
        if (!self->m_ValidTemplate)
            return;
    }
    // The nearest enclosing canvas serves as the root canvas.
    KorvaEngine_Canvas* rootCanvas = nullptr;
    // Starts at the dropdown's own object, so a canvas there wins over one further up. The search
    // stops at the first canvas found or at the top of the hierarchy.
    for (KorvaEngine_Transform* t = DropdownTransformOf(self); !DropdownIsNull(t) && rootCanvas == nullptr; t = DropdownParent(t))
    {
        auto* canvas = reinterpret_cast<KorvaEngine_Canvas*>(DropdownComponent(DropdownObjectOf(t), TV_CLASS(KorvaEngine.Canvas)));
        if (!DropdownIsNull(canvas))
            rootCanvas = canvas;
    }
    // Without a canvas there is nothing to place the list or the blocker on. Returning here,
    // before the template is switched on, leaves no state to undo.
    if (rootCanvas == nullptr)
        return;

    KorvaEngine_GameObject* templateObject = DropdownObjectOf(self->m_Template);
    DropdownSetActive(templateObject, true);
    // A virtual call, so a derived dropdown can build the list in its own way. What it returns
    // must contain a DropdownItem, a Canvas and a CanvasGroup, all of which are looked up on it
    // later.
    self->m_Dropdown = korva_api::CallVirtual<KorvaEngine_GameObject*>(
        self, TV_METHOD(KorvaEngine.UI.Dropdown::CreateDropdownList(KorvaEngine.GameObject)), templateObject);
    DropdownName(self->m_Dropdown, TV_STR("Dropdown List"));
    DropdownSetActive(self->m_Dropdown, true);
    auto* listRect = reinterpret_cast<KorvaEngine_RectTransform*>(
        KorvaEngine_GameObject_get_transform(self->m_Dropdown, TV_METHOD(KorvaEngine.GameObject::get_transform())));
    // The list becomes a sibling of the template. This keeps it under the dropdown when the
    // template is, and the item's OnCancel depends on that to find the dropdown above it.
    DropdownReparent(listRect, DropdownParent(reinterpret_cast<KorvaEngine_Transform*>(self->m_Template)));

    // Looks in the clone, not in the template, so the items added below end up in the new list and
    // the template stays unchanged.
    auto* itemTemplate = reinterpret_cast<DropdownItemT*>(KorvaEngine_Component_GetComponentInChildren_Type(
        reinterpret_cast<KorvaEngine_Component*>(listRect), korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.UI.Dropdown + DropdownItem)),
        TV_METHOD(KorvaEngine.Component::GetComponentInChildren(System.Type))));
    DropdownNotNull(itemTemplate);
    // The item's parent is the content that gets resized for all options. The cast relies on
    // SetupTemplate having refused an item whose parent has no rect transform.
    auto* content = reinterpret_cast<KorvaEngine_RectTransform*>(
        DropdownParent(reinterpret_cast<KorvaEngine_Transform*>(itemTemplate->m_RectTransform)));
    // On while it is measured and cloned, and off again at the end of Show, so the pattern does
    // not appear as an extra option.
    DropdownSetActive(DropdownObjectOf(itemTemplate), true);
    // Both rects are read before the content is resized below. Measuring later would take the
    // margins from the enlarged content and misplace the items.
    const KorvaEngine_Rect contentRect = DropdownRectOf(content);
    const KorvaEngine_Rect itemRect = DropdownRectOf(itemTemplate->m_RectTransform);
    const KorvaEngine_Vector3 itemLocal = KorvaEngine_Transform_get_localPosition(
        reinterpret_cast<KorvaEngine_Transform*>(itemTemplate->m_RectTransform), TV_METHOD(KorvaEngine.Transform::get_localPosition()));
    // Distance from the content's lower left corner to the item's, that is, the template's margin
    // there. Say the content is 28 high with its y from -28 to 0, and the item is 20 high with its
    // y from -10 to 10 and a local y of -14: the lower margin is -10 + 28 - 14 = 4.
    const KorvaEngine_Vector2 offsetMin{itemRect.m_XMin - contentRect.m_XMin + itemLocal.x,
                                        itemRect.m_YMin - contentRect.m_YMin + itemLocal.y};
    // The same for the upper right corners, so a margin comes out negative. With the numbers
    // above: -10 + 20 - (-28 + 28) - 14 = -4, four units below the content's top.
    const KorvaEngine_Vector2 offsetMax{itemRect.m_XMin + itemRect.m_Width - (contentRect.m_XMin + contentRect.m_Width) + itemLocal.x,
                                        itemRect.m_YMin + itemRect.m_Height - (contentRect.m_YMin + contentRect.m_Height) + itemLocal.y};
    const KorvaEngine_Vector2 itemSize{itemRect.m_Width, itemRect.m_Height};

    TarvicClass* itemsClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + DropdownItem>);
    TarvicClass* optionsClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + OptionData>);
    // Starts from an empty list because AddItem both appends to it and takes the number in the
    // item's name from its count.
    Call<void>(itemsClass, "Clear", 0, self->m_Items);
    KorvaEngine_UI_Toggle* previous = nullptr;
    const int32_t optionCount = DropdownOptionCount(self, optionsClass);
    for (int32_t i = 0; i < optionCount; ++i)
    {
        DropdownItemT* item = KorvaEngine_UI_Dropdown_AddItem(
            self, DropdownOptionAt(self, i, optionsClass), self->m_Value == i, itemTemplate, self->m_Items,
            TV_METHOD(KorvaEngine.UI.Dropdown::AddItem(KorvaEngine.UI.Dropdown + OptionData, System.Boolean,
                                                       KorvaEngine.UI.Dropdown + DropdownItem,
                                                       System.Collections.Generic.List<KorvaEngine.UI.Dropdown + DropdownItem>)));
        if (item == nullptr)
            continue;
        KorvaEngine_UI_Toggle* toggle = item->m_Toggle;
        DropdownNotNull(toggle);
        // Set before the listener is attached below. The other way round, marking the current
        // option while building the list would count as a choice and close the list again.
        KorvaEngine_UI_Toggle_set_isOn(toggle, self->m_Value == i, D().setIsOn);
        // One choice object per item remembers which toggle belongs to which dropdown, since the
        // toggle's event itself delivers nothing but a bool.
        auto* choice =
            reinterpret_cast<KorvaEngine_UI_DropdownItemChoice*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.DropdownItemChoice)));
        KorvaEngine_UI_DropdownItemChoice_ctor(
            choice, self, toggle, TV_METHOD(KorvaEngine.UI.DropdownItemChoice::.ctor(KorvaEngine.UI.Dropdown, KorvaEngine.UI.Toggle)));
        auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Boolean*>(
            tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction<System.Boolean>)));
        // The delegate takes the choice object as its target and the method record, passed as a
        // pointer-sized integer, as the method to run.
        KorvaEngine_Events_KorvaAction_System_Boolean_ctor(
            action, reinterpret_cast<System_Object*>(choice),
            reinterpret_cast<intptr_t>(TV_METHOD(KorvaEngine.UI.DropdownItemChoice::Chosen(System.Boolean))),
            TV_METHOD(KorvaEngine.Events.KorvaAction<System.Boolean>::.ctor(System.Object, System.IntPtr)));
        KorvaEngine_Events_KorvaEvent_System_Boolean_AddListener(
            reinterpret_cast<KorvaEngine_Events_KorvaEvent_System_Boolean*>(toggle->onValueChanged), action,
            TV_METHOD(KorvaEngine.Events.KorvaEvent<System.Boolean>::AddListener(KorvaEngine.Events.KorvaAction<System.Boolean>)));
        // Puts the focus on the current option, so keyboard or gamepad movement starts there. If
        // m_Value matches no option, no item is selected here.
        if (toggle->m_IsOn)
            korva_api::CallVirtual<void>(toggle, TV_METHOD(KorvaEngine.UI.Selectable::Select()));
        // Links neighbours in both directions: down and right lead to the next item, up and left
        // lead back. The first item gets no new link backwards and the last none forwards, so
        // movement does not wrap around.
        if (previous != nullptr)
        {
            auto* before = reinterpret_cast<KorvaEngine_UI_Selectable*>(previous);
            auto* now = reinterpret_cast<KorvaEngine_UI_Selectable*>(toggle);
            // Works on a copy of the navigation record and hands it back through the setter.
            // Copying first keeps the links already there: a middle item gets its backward links
            // in one pass and its forward links in the next.
            KorvaEngine_UI_Navigation navigation = before->m_Navigation;
            navigation.m_Mode = kDropdownExplicit;
            navigation.m_SelectOnDown = now;
            navigation.m_SelectOnRight = now;
            KorvaEngine_UI_Selectable_set_navigation(before, navigation,
                                                     TV_METHOD(KorvaEngine.UI.Selectable::set_navigation(KorvaEngine.UI.Navigation)));
            navigation = now->m_Navigation;
            navigation.m_Mode = kDropdownExplicit;
            navigation.m_SelectOnLeft = before;
            navigation.m_SelectOnUp = before;
            KorvaEngine_UI_Selectable_set_navigation(now, navigation,
                                                     TV_METHOD(KorvaEngine.UI.Selectable::set_navigation(KorvaEngine.UI.Navigation)));
        }
        previous = toggle;
    }

    // Counts the items really added and not the options, as the layout below depends on how many
    // rects there are to place.
    const int32_t itemCount = Call<int32_t>(itemsClass, "get_Count", 0, self->m_Items);
    KorvaEngine_Vector2 contentSize = KorvaEngine_RectTransform_get_sizeDelta(content, D().getSizeDelta);
    // Room for all items plus the template's margins, the upper one being negative and so
    // subtracted. Three items of 20 with margins 4 and -4 give 20 * 3 + 4 + 4 = 68.
    contentSize.y = itemSize.y * float(itemCount) + offsetMin.y - offsetMax.y;
    KorvaEngine_RectTransform_set_sizeDelta(content, contentSize, D().setSizeDelta);
    // Measured after the content got its new size. A list 150 high with content 68 high has 82 to
    // spare and is shortened by that amount. Content taller than the list leaves the list's height
    // as it is.
    const float extra = DropdownRectOf(listRect).m_Height - DropdownRectOf(content).m_Height;
    if (extra > 0.0f)
    {
        KorvaEngine_Vector2 size = KorvaEngine_RectTransform_get_sizeDelta(listRect, D().getSizeDelta);
        size.y -= extra;
        KorvaEngine_RectTransform_set_sizeDelta(listRect, size, D().setSizeDelta);
    }

    // Taken after the list has its final height, since the corners decide whether it fits. The
    // array has four places, one for each corner of the rect.
    TarvicArray* cornerArray = tarvic::vm::Array::NewSpecific(TV_CLASS(KorvaEngine.Vector3[]), 4);
    KorvaEngine_RectTransform_FillWorldCorners(listRect, cornerArray,
                                               TV_METHOD(KorvaEngine.RectTransform::FillWorldCorners(KorvaEngine.Vector3[])));
    const auto* corners = reinterpret_cast<const KorvaEngine_Vector3*>(tarvic::vm::Array::GetFirstElementAddress(cornerArray));
    KorvaEngine_Transform* canvasTransform = DropdownTransformOf(rootCanvas);
    const KorvaEngine_Rect canvasRect = DropdownRectOf(canvasTransform);
    for (int32_t axis = 0; axis < 2; ++axis)
    {
        bool outside = false;
        for (int32_t i = 0; i < 4; ++i)
        {
            // The corners are in world space and the canvas rect is in the canvas's own space, so
            // each corner is converted before comparing. This keeps the test right for a scaled or
            // rotated canvas.
            const KorvaEngine_Vector3 p = KorvaEngine_Transform_InverseTransformPoint(
                canvasTransform, corners[i], TV_METHOD(KorvaEngine.Transform::InverseTransformPoint(KorvaEngine.Vector3)));
            const float along = axis == 0 ? p.x : p.y;
            const float min = axis == 0 ? canvasRect.m_XMin : canvasRect.m_YMin;
            const float max = min + (axis == 0 ? canvasRect.m_Width : canvasRect.m_Height);
            // A corner exactly on the edge counts as inside. For a canvas from -400 with width
            // 800, a corner at 400 fits and one at 410 does not. One corner outside is enough, and
            // the two axes are decided separately.
            if (along < min || along > max)
            {
                outside = true;
                break;
            }
        }
        if (outside)
            KorvaEngine_RectTransformUtility_MirrorLayoutOnAxis(
                listRect, axis, false, false,
                TV_METHOD(KorvaEngine.RectTransformUtility::MirrorLayoutOnAxis(KorvaEngine.RectTransform, System.Int32, System.Boolean,
                                                                               System.Boolean)));
    }

    for (int32_t i = 0; i < itemCount; ++i)
    {
        DropdownItemT* item = Call<DropdownItemT*>(itemsClass, "get_Item", 1, self->m_Items, i);
        DropdownNotNull(item);
        KorvaEngine_RectTransform* rect = item->m_RectTransform;
        KorvaEngine_Vector2 v = KorvaEngine_RectTransform_get_anchorMin(rect, D().getAnchorMin);
        // Both vertical anchors go to the content's bottom edge and the horizontal ones stay as
        // the template had them. The position and height set below are then measured from that
        // edge alone.
        KorvaEngine_RectTransform_set_anchorMin(rect, KorvaEngine_Vector2{v.x, 0.0f}, D().setAnchorMin);
        v = KorvaEngine_RectTransform_get_anchorMax(rect, D().getAnchorMax);
        KorvaEngine_RectTransform_set_anchorMax(rect, KorvaEngine_Vector2{v.x, 0.0f}, D().setAnchorMax);
        v = KorvaEngine_RectTransform_get_anchoredPosition(rect, D().getAnchored);
        const float pivotY = KorvaEngine_RectTransform_get_pivot(rect, D().getPivot).y;
        // Counts from the bottom, so the first option gets the highest place. With three items of
        // height 20, lower margin 4 and pivot 0.5, item 0 lies at 4 + 40 + 10 = 54 and item 2 at 4
        // + 0 + 10 = 14. Adding height times pivot turns the lower edge into the pivot's position.
        KorvaEngine_RectTransform_set_anchoredPosition(
            rect, KorvaEngine_Vector2{v.x, offsetMin.y + itemSize.y * float(itemCount - 1 - i) + itemSize.y * pivotY}, D().setAnchored);
        v = KorvaEngine_RectTransform_get_sizeDelta(rect, D().getSizeDelta);
        // With the two vertical anchors at the same height, the size delta is the item's height
        // itself. The width keeps its template value.
        KorvaEngine_RectTransform_set_sizeDelta(rect, KorvaEngine_Vector2{v.x, itemSize.y}, D().setSizeDelta);
    }

    // Starts from 0 explicitly, whatever alpha the clone has, so that the list fades in from
    // nothing.
    KorvaEngine_UI_Dropdown_AlphaFadeList_Single_Single_Single(
        self, kDropdownFade, 0.0f, 1.0f, TV_METHOD(KorvaEngine.UI.Dropdown::AlphaFadeList(System.Single, System.Single, System.Single)));
    // The template and the item pattern are needed no further in this opening. The pattern is
    // switched off but stays in the content, because OnSelectItem counts it when it works out an
    // option's index.
    DropdownSetActive(templateObject, false);
    DropdownSetActive(DropdownObjectOf(itemTemplate), false);
    // Made last because it reads the layer and order from the canvas on m_Dropdown. The object is
    // kept so that Hide can remove it.
    self->m_Blocker = korva_api::CallVirtual<KorvaEngine_GameObject*>(
        self, TV_METHOD(KorvaEngine.UI.Dropdown::CreateBlocker(KorvaEngine.Canvas)), rootCanvas);
}

// A full-canvas clear image under the list, its canvas one below the list's,
// whose click hides the list.
TV_BODY(KorvaEngine_UI_Dropdown_CreateBlocker)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_CreateBlocker);
    (void)method;
    auto* blocker = reinterpret_cast<KorvaEngine_GameObject*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GameObject)));
    KorvaEngine_GameObject_ctor_String(blocker, TV_STR("Blocker"), TV_METHOD(KorvaEngine.GameObject::.ctor(System.String)));
    // The rect transform is added first, as the placement below works on it.
    auto* rect = reinterpret_cast<KorvaEngine_RectTransform*>(DropdownAdd(blocker, TV_CLASS(KorvaEngine.RectTransform)));
    DropdownReparent(rect, DropdownTransformOf(rootCanvas));
    // Anchors from 0 to 1 with no extra size make the blocker exactly as large as the root canvas,
    // and keep it so if the canvas changes size.
    KorvaEngine_RectTransform_set_anchorMin(rect, KorvaEngine_Vector2{0.0f, 0.0f}, D().setAnchorMin);
    KorvaEngine_RectTransform_set_anchorMax(rect, KorvaEngine_Vector2{1.0f, 1.0f}, D().setAnchorMax);
    KorvaEngine_RectTransform_set_sizeDelta(rect, KorvaEngine_Vector2{0.0f, 0.0f}, D().setSizeDelta);
    auto* canvas = reinterpret_cast<KorvaEngine_Canvas*>(DropdownAdd(blocker, TV_CLASS(KorvaEngine.Canvas)));
    DropdownNotNull(canvas);
    KorvaEngine_Canvas_set_overrideSorting(canvas, true, TV_METHOD(KorvaEngine.Canvas::set_overrideSorting(System.Boolean)));
    auto* listCanvas = reinterpret_cast<KorvaEngine_Canvas*>(DropdownComponent(self->m_Dropdown, TV_CLASS(KorvaEngine.Canvas)));
    DropdownNotNull(listCanvas);
    // The same sorting layer as the list, so that the order set next is compared within one layer.
    // On another layer, one less would not guarantee a place directly beneath the list.
    KorvaEngine_Canvas_set_sortingLayerID(
        canvas, KorvaEngine_Canvas_get_sortingLayerID(listCanvas, TV_METHOD(KorvaEngine.Canvas::get_sortingLayerID())),
        TV_METHOD(KorvaEngine.Canvas::set_sortingLayerID(System.Int32)));
    KorvaEngine_Canvas_set_sortingOrder(
        canvas, KorvaEngine_Canvas_get_sortingOrder(listCanvas, TV_METHOD(KorvaEngine.Canvas::get_sortingOrder())) - 1,
        TV_METHOD(KorvaEngine.Canvas::set_sortingOrder(System.Int32)));
    DropdownAdd(blocker, TV_CLASS(KorvaEngine.UI.GraphicRaycaster));
    DropdownAdd(blocker, TV_CLASS(KorvaEngine.CanvasRenderer));
    auto* image = reinterpret_cast<KorvaEngine_UI_Graphic*>(DropdownAdd(blocker, TV_CLASS(KorvaEngine.UI.Image)));
    // Fully transparent: the image is there to receive the clicks for the button, not to be seen.
    korva_api::CallVirtual<void>(image, TV_METHOD(KorvaEngine.UI.Graphic::set_color(KorvaEngine.Color)),
                                 KorvaEngine_Color{0.0f, 0.0f, 0.0f, 0.0f});
    auto* button = reinterpret_cast<KorvaEngine_UI_Button*>(DropdownAdd(blocker, TV_CLASS(KorvaEngine.UI.Button)));
    DropdownNotNull(button);
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.Events.KorvaAction)));
    // The delegate calls Hide on this dropdown, and Hide then destroys the blocker together with
    // its button.
    KorvaEngine_Events_KorvaAction_ctor(action, reinterpret_cast<System_Object*>(self),
                                        reinterpret_cast<intptr_t>(TV_METHOD(KorvaEngine.UI.Dropdown::Hide())),
                                        TV_METHOD(KorvaEngine.Events.KorvaAction::.ctor(System.Object, System.IntPtr)));
    KorvaEngine_Events_KorvaEvent_AddListener(reinterpret_cast<KorvaEngine_Events_KorvaEvent*>(button->m_OnClick), action,
                                              TV_METHOD(KorvaEngine.Events.KorvaEvent::AddListener(KorvaEngine.Events.KorvaAction)));
    return blocker;
}

// Virtual counterpart to CreateBlocker. A derived dropdown that makes its blocker differently can
// undo it here; Hide drops its reference right after the call.
TV_BODY(KorvaEngine_UI_Dropdown_DestroyBlocker)
{
    (void)self;
    (void)method;
    DropdownDestroy(blocker);
}

// Default way to make the list: a plain copy of the template, with the components and item that
// SetupTemplate put on it.
TV_BODY(KorvaEngine_UI_Dropdown_CreateDropdownList)
{
    (void)self;
    (void)method;
    return reinterpret_cast<KorvaEngine_GameObject*>(
        KorvaEngine_Object_Instantiate_Object(reinterpret_cast<KorvaEngine_Object*>(template_), D().instantiate));
}

TV_BODY(KorvaEngine_UI_Dropdown_DestroyDropdownList)
{
    (void)self;
    (void)method;
    DropdownDestroy(dropdownList);
}

// Copies the pattern item of the open list. AddItem calls it virtually and does the attaching,
// naming and filling itself, so an override need only return an item.
TV_BODY(KorvaEngine_UI_Dropdown_CreateItem)
{
    (void)self;
    (void)method;
    return reinterpret_cast<DropdownItemT*>(
        KorvaEngine_Object_Instantiate_Object(reinterpret_cast<KorvaEngine_Object*>(itemTemplate), D().instantiate));
}

// Items go with their list object.
TV_BODY(KorvaEngine_UI_Dropdown_DestroyItem)
{
    (void)self;
    (void)item;
    (void)method;
}

// Makes one item, fills it from the option and appends it to the given list. The selected flag is
// not used here: items leave with their toggle off, and Show then switches on the right one.
TV_BODY(KorvaEngine_UI_Dropdown_AddItem)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_AddItem);
    (void)method;
    (void)selected;
    DropdownItemT* item = korva_api::CallVirtual<DropdownItemT*>(
        self, TV_METHOD(KorvaEngine.UI.Dropdown::CreateItem(KorvaEngine.UI.Dropdown + DropdownItem)), itemTemplate);
    DropdownNotNull(item);
    // Attached to the same parent as the pattern item and therefore after it among the children.
    // OnSelectItem relies on that order.
    DropdownReparent(item->m_RectTransform, DropdownParent(reinterpret_cast<KorvaEngine_Transform*>(itemTemplate->m_RectTransform)));
    DropdownSetActive(DropdownObjectOf(item), true);
    TarvicClass* itemsClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + DropdownItem>);
    DropdownNotNull(data);
    // The count is read before the item is appended, so it equals the item's index: the first
    // option "Red" becomes "Item 0: Red". An option without text is simply "Item 0".
    std::string name = "Item " + std::to_string(Call<int32_t>(itemsClass, "get_Count", 0, items));
    if (data->m_Text != nullptr)
        name += ": " + tarvic::vm::String::ToUtf8(reinterpret_cast<TarvicString*>(data->m_Text));
    DropdownName(DropdownObjectOf(item), DropdownLiteral(name.c_str()));
    // No listener of the dropdown is attached yet, so switching the toggle off is not taken for a
    // choice.
    if (!DropdownIsNull(item->m_Toggle))
        KorvaEngine_UI_Toggle_set_isOn(item->m_Toggle, false, D().setIsOn);
    if (!DropdownIsNull(item->m_Text))
        korva_api::CallVirtual<void>(item->m_Text, D().setText, data->m_Text);
    DropdownShowImage(item->m_Image, data->m_Image);
    Call<void>(itemsClass, "Add", 1, items, static_cast<void*>(item));
    return item;
}

// Starts from the list's present alpha and not from a fixed one. Closing a list that has faded in
// as far as 0.4 goes on from 0.4 down to the target, without a jump to full.
TV_BODY(KorvaEngine_UI_Dropdown_AlphaFadeList_Single_Single)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_AlphaFadeList_Single_Single);
    (void)method;
    auto* group = reinterpret_cast<KorvaEngine_CanvasGroup*>(DropdownComponent(self->m_Dropdown, TV_CLASS(KorvaEngine.CanvasGroup)));
    DropdownNotNull(group);
    KorvaEngine_UI_Dropdown_AlphaFadeList_Single_Single_Single(
        self, duration, KorvaEngine_CanvasGroup_get_alpha(group, TV_METHOD(KorvaEngine.CanvasGroup::get_alpha())), alpha,
        TV_METHOD(KorvaEngine.UI.Dropdown::AlphaFadeList(System.Single, System.Single, System.Single)));
}

TV_BODY(KorvaEngine_UI_Dropdown_AlphaFadeList_Single_Single_Single)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_AlphaFadeList_Single_Single_Single);
    (void)method;
    // Nothing to animate, so no tween is started. Hide still arranges the destruction separately,
    // so a list already at the target alpha goes away as usual.
    if (end == start)
        return;
    KorvaEngine_UI_CoroutineTween_FloatTween tween{};
    tween.m_Duration = duration;
    tween.m_StartValue = start;
    tween.m_TargetValue = end;
    // The fade runs on unscaled time, like the wait in the delayed destruction. A paused game with
    // time scale 0 still fades its list out before it is destroyed.
    tween.m_IgnoreTimeScale = true;
    TarvicClass* actionClass = TV_CLASS(KorvaEngine.Events.KorvaAction<System.Single>);
    auto* action = reinterpret_cast<KorvaEngine_Events_KorvaAction_System_Single*>(tarvic::vm::Object::New(actionClass));
    KorvaEngine_Events_KorvaAction_System_Single_ctor(
        action, reinterpret_cast<System_Object*>(self),
        reinterpret_cast<intptr_t>(TV_METHOD(KorvaEngine.UI.Dropdown::SetAlpha(System.Single))),
        TV_METHOD(KorvaEngine.Events.KorvaAction<System.Single>::.ctor(System.Object, System.IntPtr)));
    // The callback has to be in the tween before it is handed to StartTween below; each step then
    // passes its value to SetAlpha.
    KorvaEngine_UI_CoroutineTween_FloatTween_AddOnChangedCallback(
        &tween, action,
        TV_METHOD(KorvaEngine.UI.CoroutineTween.FloatTween::AddOnChangedCallback(KorvaEngine.Events.KorvaAction<System.Single>)));
    Call<void>(TV_CLASS(KorvaEngine.UI.CoroutineTween.TweenRunner<KorvaEngine.UI.CoroutineTween.FloatTween>), "StartTween", 1,
               self->m_AlphaTweenRunner, tween);
}

// Target of the running fade. The list may already be gone when a step arrives, since DestroyList
// clears m_Dropdown without stopping the tween, so a missing list is ignored.
TV_BODY(KorvaEngine_UI_Dropdown_SetAlpha)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_SetAlpha);
    (void)method;
    if (DropdownIsNull(self->m_Dropdown))
        return;
    auto* group = reinterpret_cast<KorvaEngine_CanvasGroup*>(DropdownComponent(self->m_Dropdown, TV_CLASS(KorvaEngine.CanvasGroup)));
    DropdownNotNull(group);
    KorvaEngine_CanvasGroup_set_alpha(group, alpha, TV_METHOD(KorvaEngine.CanvasGroup::set_alpha(System.Single)));
}

// An inactive dropdown cannot run the delayed destruction, so its list goes
// at once; otherwise the list could never be destroyed and Show would do
// nothing for good.
TV_BODY(KorvaEngine_UI_Dropdown_Hide)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_Hide);
    (void)method;
    if (!DropdownIsNull(self->m_Dropdown))
    {
        // Started before the destruction is arranged, as it needs the list's canvas group.
        KorvaEngine_UI_Dropdown_AlphaFadeList_Single_Single(
            self, kDropdownFade, 0.0f, TV_METHOD(KorvaEngine.UI.Dropdown::AlphaFadeList(System.Single, System.Single)));
        // Both ways end in DestroyList: the routine after the fade time, the direct call at once.
        if (korva_api::CallVirtual<bool>(self, D().isActive))
            KorvaEngine_MonoBehaviour_StartCoroutine_IEnumerator(
                reinterpret_cast<KorvaEngine_MonoBehaviour*>(self),
                reinterpret_cast<System_Object*>(KorvaEngine_UI_Dropdown_DelayedDestroyDropdownList(
                    self, kDropdownFade, TV_METHOD(KorvaEngine.UI.Dropdown::DelayedDestroyDropdownList(System.Single)))),
                TV_METHOD(KorvaEngine.MonoBehaviour::StartCoroutine(System.Collections.IEnumerator)));
        else
            KorvaEngine_UI_Dropdown_DestroyList(self, TV_METHOD(KorvaEngine.UI.Dropdown::DestroyList()));
    }
    // The blocker goes immediately, not with the list, so the rest of the interface takes clicks
    // again while the list is still fading.
    if (!DropdownIsNull(self->m_Blocker))
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Dropdown::DestroyBlocker(KorvaEngine.GameObject)), self->m_Blocker);
    self->m_Blocker = nullptr;
    // Gives the focus back to the dropdown, since the item that had it is about to disappear. This
    // happens even when no list was open.
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Selectable::Select()));
}

// Only builds the routine; nothing is destroyed until StartCoroutine has it advanced through
// MoveNext.
TV_BODY(KorvaEngine_UI_Dropdown_DelayedDestroyDropdownList)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_DelayedDestroyDropdownList);
    (void)method;
    auto* routine =
        reinterpret_cast<KorvaEngine_UI_DropdownDelayedDestroy*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.DropdownDelayedDestroy)));
    KorvaEngine_UI_DropdownDelayedDestroy_ctor(
        routine, self, delay, TV_METHOD(KorvaEngine.UI.DropdownDelayedDestroy::.ctor(KorvaEngine.UI.Dropdown, System.Single)));
    return reinterpret_cast<System_Object*>(routine);
}

TV_BODY(KorvaEngine_UI_Dropdown_DestroyList)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_DestroyList);
    (void)method;
    TarvicClass* itemsClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Dropdown + DropdownItem>);
    // The count is read again on each pass, as the virtual DestroyItem may change the list. Items
    // that are already gone are skipped.
    for (int32_t i = 0; i < Call<int32_t>(itemsClass, "get_Count", 0, self->m_Items); ++i)
    {
        DropdownItemT* item = Call<DropdownItemT*>(itemsClass, "get_Item", 1, self->m_Items, i);
        if (!DropdownIsNull(item))
            korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Dropdown::DestroyItem(KorvaEngine.UI.Dropdown + DropdownItem)),
                                         item);
    }
    Call<void>(itemsClass, "Clear", 0, self->m_Items);
    // Can be run again without harm: a second call finds an empty item list and a null m_Dropdown
    // and does nothing more.
    if (!DropdownIsNull(self->m_Dropdown))
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Dropdown::DestroyDropdownList(KorvaEngine.GameObject)),
                                     self->m_Dropdown);
    // Clearing the field is what allows Show to open a new list.
    self->m_Dropdown = nullptr;
}

// Switching the toggle on raises its event again and lands here once more;
// the value setter ignores the unchanged value.
TV_BODY(KorvaEngine_UI_Dropdown_OnSelectItem)
{
    TV_METHOD_INIT(KorvaEngine_UI_Dropdown_OnSelectItem);
    (void)method;
    DropdownNotNull(toggle);
    // A click on the option that is already on switches it off. It is put back on here, so picking
    // the current option again leaves it marked and closes the list.
    if (!KorvaEngine_UI_Toggle_get_isOn(toggle, D().getIsOn))
        KorvaEngine_UI_Toggle_set_isOn(toggle, true, D().setIsOn);
    KorvaEngine_Transform* own = DropdownTransformOf(toggle);
    KorvaEngine_Transform* parent = DropdownParent(own);
    // Stays -1 when the toggle has no parent or is not found among the children; the test after
    // the search treats that like the pattern item.
    int32_t sibling = -1;
    if (!DropdownIsNull(parent))
    {
        const int32_t count = KorvaEngine_Transform_get_childCount(parent, TV_METHOD(KorvaEngine.Transform::get_childCount()));
        for (int32_t i = 0; i < count && sibling < 0; ++i)
            if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Transform_GetChild(
                                                   parent, i, TV_METHOD(KorvaEngine.Transform::GetChild(System.Int32)))),
                                               reinterpret_cast<KorvaEngine_Object*>(own), D().equality))
                sibling = i;
    }
    // The pattern item is expected to be the first child of the content, with the options
    // following in order, so the index is one less than the child's place: the third option is
    // child 3 and gives value 2. Child 0 and -1 are not options and end the call.
    if (sibling - 1 < 0)
        return;
    // The value is set first, so its listeners run while the list is still there; after that the
    // list is closed.
    KorvaEngine_UI_Dropdown_set_value(self, sibling - 1, TV_METHOD(KorvaEngine.UI.Dropdown::set_value(System.Int32)));
    KorvaEngine_UI_Dropdown_Hide(self, TV_METHOD(KorvaEngine.UI.Dropdown::Hide()));
}

// ---- Delayed destruction and the item listener -------------------------------------------

TV_BODY(KorvaEngine_UI_DropdownDelayedDestroy_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_DropdownDelayedDestroy_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Dropdown = dropdown;
    self->m_Delay = delay;
    // State 0 means not started, 1 means waiting and -1 means finished or disposed.
    self->m_State = 0;
}

// The wait is in real time, unaffected by the time scale.
TV_BODY(KorvaEngine_UI_DropdownDelayedDestroy_MoveNext)
{
    TV_METHOD_INIT(KorvaEngine_UI_DropdownDelayedDestroy_MoveNext);
    (void)method;
    if (self->m_State == 0)
    {
        auto* wait =
            reinterpret_cast<KorvaEngine_WaitForRealtimeSeconds*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.WaitForRealtimeSeconds)));
        KorvaEngine_WaitForRealtimeSeconds_ctor(wait, self->m_Delay, TV_METHOD(KorvaEngine.WaitForRealtimeSeconds::.ctor(System.Single)));
        self->m_Current = reinterpret_cast<System_Object*>(wait);
        // Set before returning, so the next call continues with the destruction and does not begin
        // a second wait.
        self->m_State = 1;
        return true;
    }
    // A finished or disposed routine lands here and stops without touching the dropdown.
    if (self->m_State != 1)
        return false;
    // Marked finished before the work, so that an exception in DestroyList does not lead to a
    // second attempt on a later call.
    self->m_State = -1;
    DropdownNotNull(self->m_Dropdown);
    KorvaEngine_UI_Dropdown_DestroyList(self->m_Dropdown, TV_METHOD(KorvaEngine.UI.Dropdown::DestroyList()));
    return false;
}

// Null-like until the first step has run; after that it is the wait object, which the coroutine
// scheduler reads to know how long to pause.
TV_BODY(KorvaEngine_UI_DropdownDelayedDestroy_get_Current)
{
    (void)method;
    return self->m_Current;
}

TV_BODY(KorvaEngine_UI_DropdownDelayedDestroy_Reset)
{
    (void)self;
    (void)method;
    tarvic::vm::Exception::Raise(tarvic::vm::Exception::GetNotSupportedException("A delayed list destruction cannot be reset."));
}

// Disposing during the wait cancels the destruction: MoveNext then returns false, and the list
// stays until DestroyList is reached in another way.
TV_BODY(KorvaEngine_UI_DropdownDelayedDestroy_Dispose)
{
    (void)method;
    self->m_State = -1;
}

TV_BODY(KorvaEngine_UI_DropdownItemChoice_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_DropdownItemChoice_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    self->m_Dropdown = dropdown;
    self->m_Toggle = toggle;
}

// The new state is ignored on purpose of the call order: switching off arrives here when the
// current option is clicked again, and OnSelectItem handles both directions as a choice.
TV_BODY(KorvaEngine_UI_DropdownItemChoice_Chosen)
{
    TV_METHOD_INIT(KorvaEngine_UI_DropdownItemChoice_Chosen);
    (void)method;
    (void)on;
    DropdownNotNull(self->m_Dropdown);
    KorvaEngine_UI_Dropdown_OnSelectItem(self->m_Dropdown, self->m_Toggle,
                                         TV_METHOD(KorvaEngine.UI.Dropdown::OnSelectItem(KorvaEngine.UI.Toggle)));
}
