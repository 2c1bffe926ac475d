// Managed members of the GUI skin and its settings: the twenty slots under
// their fixed keys and the custom styles under their names in one table that
// ignores letter case, the missing style, the active skin and its callback.

#include <iterator>
#include <type_traits>

#include "ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
using GUISkinsTable = System_Collections_Generic_Dictionary_System_Object_System_Object;

template <typename T> GUISkinsTable* GUISkinsAsTable(T* table)
{
    return reinterpret_cast<GUISkinsTable*>(table);
}

System_Object* GUISkinsText(System_String* text)
{
    return reinterpret_cast<System_Object*>(text);
}

// The slots in the order the table visits them: 1, 2, 3, 4, 7, 5, 6, 8, ...
using GUISkinsSlot = KorvaEngine_GUIStyle* KorvaEngine_GUISkin::*;
constexpr GUISkinsSlot kGUISkinsSlots[] = {
    &KorvaEngine_GUISkin::m_box,
    &KorvaEngine_GUISkin::m_button,
    &KorvaEngine_GUISkin::m_toggle,
    &KorvaEngine_GUISkin::m_label,
    &KorvaEngine_GUISkin::m_window,
    &KorvaEngine_GUISkin::m_textField,
    &KorvaEngine_GUISkin::m_textArea,
    &KorvaEngine_GUISkin::m_horizontalSlider,
    &KorvaEngine_GUISkin::m_horizontalSliderThumb,
    &KorvaEngine_GUISkin::m_verticalSlider,
    &KorvaEngine_GUISkin::m_verticalSliderThumb,
    &KorvaEngine_GUISkin::m_horizontalScrollbar,
    &KorvaEngine_GUISkin::m_horizontalScrollbarThumb,
    &KorvaEngine_GUISkin::m_horizontalScrollbarLeftButton,
    &KorvaEngine_GUISkin::m_horizontalScrollbarRightButton,
    &KorvaEngine_GUISkin::m_verticalScrollbar,
    &KorvaEngine_GUISkin::m_verticalScrollbarThumb,
    &KorvaEngine_GUISkin::m_verticalScrollbarUpButton,
    &KorvaEngine_GUISkin::m_verticalScrollbarDownButton,
    &KorvaEngine_GUISkin::m_ScrollView,
};
} // namespace

// ---- GUISettings -------------------------------------------------------------------------

TV_BODY(KorvaEngine_GUISettings_ctor)
{
    TV_METHOD_INIT(KorvaEngine_GUISettings_ctor);
    (void)method;
    self->m_DoubleClickSelectsWord = true;
    self->m_TripleClickSelectsLine = true;
    self->m_CursorColor = KorvaEngine_Color{1.0f, 1.0f, 1.0f, 1.0f};
    self->m_CursorFlashSpeed = -1.0f;
    self->m_SelectionColor = KorvaEngine_Color{0.5f, 0.5f, 1.0f, 1.0f};
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

TV_BODY(KorvaEngine_GUISettings_get_cursorColor)
{
    TV_METHOD_INIT(KorvaEngine_GUISettings_get_cursorColor);
    (void)method;
    return self->m_CursorColor;
}

TV_BODY(KorvaEngine_GUISettings_get_selectionColor)
{
    TV_METHOD_INIT(KorvaEngine_GUISettings_get_selectionColor);
    (void)method;
    return self->m_SelectionColor;
}

// Below 0 the platform's speed.
TV_BODY(KorvaEngine_GUISettings_get_cursorFlashSpeed)
{
    TV_METHOD_INIT(KorvaEngine_GUISettings_get_cursorFlashSpeed);
    (void)method;
    if (self->m_CursorFlashSpeed >= 0.0f)
        return self->m_CursorFlashSpeed;
    return KorvaEngine_GUISettings_Internal_GetCursorFlashSpeed(TV_METHOD(KorvaEngine.GUISettings::Internal_GetCursorFlashSpeed()));
}

// ---- GUISkin --------------------------------------------------------------------------------

TV_BODY(KorvaEngine_GUISkin_ctor)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_ctor);
    (void)method;
    auto* settings = reinterpret_cast<KorvaEngine_GUISettings*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GUISettings)));
    KorvaEngine_GUISettings_ctor(settings, TV_METHOD(KorvaEngine.GUISettings::.ctor()));
    self->m_Settings = settings;
    self->m_Styles = nullptr;
    KorvaEngine_ScriptableObject_ctor(reinterpret_cast<KorvaEngine_ScriptableObject*>(self),
                                      TV_METHOD(KorvaEngine.ScriptableObject::.ctor()));
    self->m_CustomStyles = tarvic::vm::Array::New(TV_CLASS(KorvaEngine.GUIStyle), 1);
}

TV_BODY(KorvaEngine_GUISkin_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_OnEnable);
    (void)method;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_font)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_font);
    (void)method;
    return self->m_Font;
}

TV_BODY(KorvaEngine_GUISkin_set_font)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_font);
    (void)method;
    self->m_Font = value;
    if (KorvaEngine_Object_op_Equality(
            reinterpret_cast<KorvaEngine_Object*>(self),
            reinterpret_cast<KorvaEngine_Object*>(
                tarvic::codegen::StaticFieldsOf<KorvaEngine_GUISkin_StaticFields>(TV_CLASS(KorvaEngine.GUISkin))->current),
            TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        KorvaEngine_GUIStyle_SetDefaultFont(value, TV_METHOD(KorvaEngine.GUIStyle::SetDefaultFont(KorvaEngine.Font)));
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_box)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_box);
    (void)method;
    return self->m_box;
}

TV_BODY(KorvaEngine_GUISkin_set_box)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_box);
    (void)method;
    self->m_box = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_button)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_button);
    (void)method;
    return self->m_button;
}

TV_BODY(KorvaEngine_GUISkin_set_button)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_button);
    (void)method;
    self->m_button = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_toggle)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_toggle);
    (void)method;
    return self->m_toggle;
}

TV_BODY(KorvaEngine_GUISkin_set_toggle)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_toggle);
    (void)method;
    self->m_toggle = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_label)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_label);
    (void)method;
    return self->m_label;
}

TV_BODY(KorvaEngine_GUISkin_set_label)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_label);
    (void)method;
    self->m_label = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_textField)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_textField);
    (void)method;
    return self->m_textField;
}

TV_BODY(KorvaEngine_GUISkin_set_textField)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_textField);
    (void)method;
    self->m_textField = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_textArea)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_textArea);
    (void)method;
    return self->m_textArea;
}

TV_BODY(KorvaEngine_GUISkin_set_textArea)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_textArea);
    (void)method;
    self->m_textArea = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_window)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_window);
    (void)method;
    return self->m_window;
}

TV_BODY(KorvaEngine_GUISkin_set_window)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_window);
    (void)method;
    self->m_window = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_horizontalSlider)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_horizontalSlider);
    (void)method;
    return self->m_horizontalSlider;
}

TV_BODY(KorvaEngine_GUISkin_set_horizontalSlider)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_horizontalSlider);
    (void)method;
    self->m_horizontalSlider = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_horizontalSliderThumb)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_horizontalSliderThumb);
    (void)method;
    return self->m_horizontalSliderThumb;
}

TV_BODY(KorvaEngine_GUISkin_set_horizontalSliderThumb)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_horizontalSliderThumb);
    (void)method;
    self->m_horizontalSliderThumb = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_verticalSlider)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_verticalSlider);
    (void)method;
    return self->m_verticalSlider;
}

TV_BODY(KorvaEngine_GUISkin_set_verticalSlider)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_verticalSlider);
    (void)method;
    self->m_verticalSlider = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_verticalSliderThumb)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_verticalSliderThumb);
    (void)method;
    return self->m_verticalSliderThumb;
}

TV_BODY(KorvaEngine_GUISkin_set_verticalSliderThumb)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_verticalSliderThumb);
    (void)method;
    self->m_verticalSliderThumb = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_horizontalScrollbar)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_horizontalScrollbar);
    (void)method;
    return self->m_horizontalScrollbar;
}

TV_BODY(KorvaEngine_GUISkin_set_horizontalScrollbar)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_horizontalScrollbar);
    (void)method;
    self->m_horizontalScrollbar = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_horizontalScrollbarThumb)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_horizontalScrollbarThumb);
    (void)method;
    return self->m_horizontalScrollbarThumb;
}

TV_BODY(KorvaEngine_GUISkin_set_horizontalScrollbarThumb)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_horizontalScrollbarThumb);
    (void)method;
    self->m_horizontalScrollbarThumb = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_horizontalScrollbarLeftButton)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_horizontalScrollbarLeftButton);
    (void)method;
    return self->m_horizontalScrollbarLeftButton;
}

TV_BODY(KorvaEngine_GUISkin_set_horizontalScrollbarLeftButton)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_horizontalScrollbarLeftButton);
    (void)method;
    self->m_horizontalScrollbarLeftButton = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_horizontalScrollbarRightButton)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_horizontalScrollbarRightButton);
    (void)method;
    return self->m_horizontalScrollbarRightButton;
}

TV_BODY(KorvaEngine_GUISkin_set_horizontalScrollbarRightButton)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_horizontalScrollbarRightButton);
    (void)method;
    self->m_horizontalScrollbarRightButton = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_verticalScrollbar)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_verticalScrollbar);
    (void)method;
    return self->m_verticalScrollbar;
}

TV_BODY(KorvaEngine_GUISkin_set_verticalScrollbar)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_verticalScrollbar);
    (void)method;
    self->m_verticalScrollbar = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_verticalScrollbarThumb)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_verticalScrollbarThumb);
    (void)method;
    return self->m_verticalScrollbarThumb;
}

TV_BODY(KorvaEngine_GUISkin_set_verticalScrollbarThumb)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_verticalScrollbarThumb);
    (void)method;
    self->m_verticalScrollbarThumb = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_verticalScrollbarUpButton)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_verticalScrollbarUpButton);
    (void)method;
    return self->m_verticalScrollbarUpButton;
}

TV_BODY(KorvaEngine_GUISkin_set_verticalScrollbarUpButton)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_verticalScrollbarUpButton);
    (void)method;
    self->m_verticalScrollbarUpButton = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_verticalScrollbarDownButton)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_verticalScrollbarDownButton);
    (void)method;
    return self->m_verticalScrollbarDownButton;
}

TV_BODY(KorvaEngine_GUISkin_set_verticalScrollbarDownButton)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_verticalScrollbarDownButton);
    (void)method;
    self->m_verticalScrollbarDownButton = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_scrollView)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_scrollView);
    (void)method;
    return self->m_ScrollView;
}

TV_BODY(KorvaEngine_GUISkin_set_scrollView)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_scrollView);
    (void)method;
    self->m_ScrollView = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_customStyles)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_customStyles);
    (void)method;
    return self->m_CustomStyles;
}

TV_BODY(KorvaEngine_GUISkin_set_customStyles)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_set_customStyles);
    (void)method;
    self->m_CustomStyles = value;
    KorvaEngine_GUISkin_Refresh(self, TV_METHOD(KorvaEngine.GUISkin::Refresh()));
}

TV_BODY(KorvaEngine_GUISkin_get_settings)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_settings);
    (void)method;
    return self->m_Settings;
}

TV_BODY(KorvaEngine_GUISkin_get_error)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_get_error);
    (void)method;
    KorvaEngine_GUISkin_StaticFields* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUISkin_StaticFields>(TV_CLASS(KorvaEngine.GUISkin));
    if (statics->ms_Error == nullptr)
    {
        auto* style = reinterpret_cast<KorvaEngine_GUIStyle*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GUIStyle)));
        KorvaEngine_GUIStyle_ctor_0(style, TV_METHOD(KorvaEngine.GUIStyle::.ctor()));
        statics->ms_Error = style;
    }
    return statics->ms_Error;
}

TV_BODY(KorvaEngine_GUISkin_Refresh)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_Refresh);
    (void)method;
    if (self->m_CustomStyles == nullptr)
        KorvaEngine_DebugLog_Log(GUISkinsText(TV_STR("The GUI skin has no custom style array; it is read as none.")),
                                 TV_METHOD(KorvaEngine.DebugLog::Log(System.Object)));
    KorvaEngine_GUISkin_BuildStyleTable(self, TV_METHOD(KorvaEngine.GUISkin::BuildStyleTable()));
}

TV_BODY(KorvaEngine_GUISkin_BuildStyleTable)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_BuildStyleTable);
    (void)method;
    for (GUISkinsSlot slot : kGUISkinsSlots)
    {
        if (self->*slot == nullptr)
        {
            auto* style = reinterpret_cast<KorvaEngine_GUIStyle*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.GUIStyle)));
            KorvaEngine_GUIStyle_ctor_0(style, TV_METHOD(KorvaEngine.GUIStyle::.ctor()));
            self->*slot = style;
        }
    }
    using Table = std::remove_pointer_t<decltype(self->m_Styles)>;
    auto* table = reinterpret_cast<Table*>(
        tarvic::vm::Object::New(TV_CLASS(System.Collections.Generic.Dictionary<System.String, KorvaEngine.GUIStyle>)));
    System_Collections_Generic_Dictionary_Shared_Shared_ctor_IEqualityComparer_Object(
        GUISkinsAsTable(table),
        reinterpret_cast<System_Object*>(
            System_StringComparer_get_OrdinalIgnoreCase(TV_METHOD(System.StringComparer::get_OrdinalIgnoreCase()))),
        TV_METHOD(System.Collections.Generic.Dictionary<System.String, KorvaEngine.GUIStyle>::.ctor(
            System.Collections.Generic.IEqualityComparer<System.String>)));
    self->m_Styles = table;
    const TarvicMethodInfo* setItem = TV_METHOD(
        System.Collections.Generic.Dictionary<System.String, KorvaEngine.GUIStyle>::set_Item(System.String, KorvaEngine.GUIStyle));
    const TarvicMethodInfo* setName = TV_METHOD(KorvaEngine.GUIStyle::set_name(System.String));
    // The keys, in the slots' order.
    System_String* const keys[] = {TV_STR("box"),
                                   TV_STR("button"),
                                   TV_STR("toggle"),
                                   TV_STR("label"),
                                   TV_STR("window"),
                                   TV_STR("textfield"),
                                   TV_STR("textarea"),
                                   TV_STR("horizontalslider"),
                                   TV_STR("horizontalsliderthumb"),
                                   TV_STR("verticalslider"),
                                   TV_STR("verticalsliderthumb"),
                                   TV_STR("horizontalscrollbar"),
                                   TV_STR("horizontalscrollbarthumb"),
                                   TV_STR("horizontalscrollbarleftbutton"),
                                   TV_STR("horizontalscrollbarrightbutton"),
                                   TV_STR("verticalscrollbar"),
                                   TV_STR("verticalscrollbarthumb"),
                                   TV_STR("verticalscrollbarupbutton"),
                                   TV_STR("verticalscrollbardownbutton"),
                                   TV_STR("scrollview")};
    static_assert(std::size(keys) == std::size(kGUISkinsSlots));
    for (size_t i = 0; i < std::size(kGUISkinsSlots); ++i)
    {
        KorvaEngine_GUIStyle* style = self->*kGUISkinsSlots[i];
        System_String* key = keys[i];
        System_Collections_Generic_Dictionary_Shared_Shared_set_Item(GUISkinsAsTable(table), GUISkinsText(key),
                                                                     reinterpret_cast<System_Object*>(style), setItem);
        KorvaEngine_GUIStyle_set_name(style, key, setName);
    }
    if (TarvicArray* custom = self->m_CustomStyles)
    {
        const uint32_t count = tarvic::vm::Array::GetLength(custom);
        const TarvicMethodInfo* getName = TV_METHOD(KorvaEngine.GUIStyle::get_name());
        for (uint32_t i = 0; i < count; ++i)
        {
            auto* style = *reinterpret_cast<KorvaEngine_GUIStyle**>(tarvic::vm::Array::GetElementAddress(custom, sizeof(void*), i));
            if (style == nullptr)
                continue;
            System_Collections_Generic_Dictionary_Shared_Shared_set_Item(GUISkinsAsTable(table),
                                                                         GUISkinsText(KorvaEngine_GUIStyle_get_name(style, getName)),
                                                                         reinterpret_cast<System_Object*>(style), setItem);
        }
    }
    KorvaEngine_GUIStyle* error = KorvaEngine_GUISkin_get_error(TV_METHOD(KorvaEngine.GUISkin::get_error()));
    KorvaEngine_GUIStyle_set_stretchHeight(error, true, TV_METHOD(KorvaEngine.GUIStyle::set_stretchHeight(System.Boolean)));
    KorvaEngine_GUIStyleState_set_textColor(KorvaEngine_GUIStyle_get_normal(error, TV_METHOD(KorvaEngine.GUIStyle::get_normal())),
                                            KorvaEngine_Color{1.0f, 0.0f, 0.0f, 1.0f},
                                            TV_METHOD(KorvaEngine.GUIStyleState::set_textColor(KorvaEngine.Color)));
}

TV_BODY(KorvaEngine_GUISkin_TryStyleByName)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_TryStyleByName);
    (void)method;
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        KorvaEngine_DebugLog_LogError_Object(GUISkinsText(TV_STR("A style was looked up in a GUI skin that has been destroyed.")),
                                             TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        return nullptr;
    }
    if (self->m_Styles == nullptr)
        KorvaEngine_GUISkin_BuildStyleTable(self, TV_METHOD(KorvaEngine.GUISkin::BuildStyleTable()));
    System_Object* found = nullptr;
    System_Collections_Generic_Dictionary_Shared_Shared_TryGetValue(
        GUISkinsAsTable(self->m_Styles), GUISkinsText(styleName), &found,
        TV_METHOD(
            System.Collections.Generic.Dictionary<System.String, KorvaEngine.GUIStyle>::TryGetValue(System.String, KorvaEngine.GUIStyle&)));
    return reinterpret_cast<KorvaEngine_GUIStyle*>(found);
}

TV_BODY(KorvaEngine_GUISkin_StyleByName)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_StyleByName);
    (void)method;
    if (KorvaEngine_GUIStyle* found =
            KorvaEngine_GUISkin_TryStyleByName(self, styleName, TV_METHOD(KorvaEngine.GUISkin::TryStyleByName(System.String))))
        return found;
    KorvaEngine_Event* current = KorvaEngine_Event_get_current(TV_METHOD(KorvaEngine.Event::get_current()));
    if (current == nullptr)
        tarvic::vm::Exception::RaiseNullReferenceException();
    int32_t type = KorvaEngine_Event_get_type(current, TV_METHOD(KorvaEngine.Event::get_type()));
    System_Object* typeName = korva_api::CallVirtual<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(KorvaEngine.EventType), &type),
                                                                     TV_METHOD(System.Object::ToString()));
    TarvicArray* parts = tarvic::vm::Array::New(TV_CLASS(System.String), 6);
    System_String* pieces[] = {
        TV_STR("Unable to find style '"),
        styleName,
        TV_STR("' in skin '"),
        KorvaEngine_Object_get_name(reinterpret_cast<KorvaEngine_Object*>(self), TV_METHOD(KorvaEngine.Object::get_name())),
        TV_STR("' "),
        reinterpret_cast<System_String*>(typeName),
    };
    for (uint32_t i = 0; i < 6; ++i)
        *reinterpret_cast<System_String**>(tarvic::vm::Array::GetElementAddress(parts, sizeof(void*), i)) = pieces[i];
    KorvaEngine_DebugLog_LogWarning_Object(
        GUISkinsText(System_String_Concat_StringArray(parts, TV_METHOD(System.String::Concat(System.String[])))),
        TV_METHOD(KorvaEngine.DebugLog::LogWarning(System.Object)));
    return KorvaEngine_GUISkin_get_error(TV_METHOD(KorvaEngine.GUISkin::get_error()));
}

TV_BODY(KorvaEngine_GUISkin_Activate)
{
    TV_METHOD_INIT(KorvaEngine_GUISkin_Activate);
    (void)method;
    KorvaEngine_GUISkin_StaticFields* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_GUISkin_StaticFields>(TV_CLASS(KorvaEngine.GUISkin));
    statics->current = self;
    KorvaEngine_GUIStyle_SetDefaultFont(self->m_Font, TV_METHOD(KorvaEngine.GUIStyle::SetDefaultFont(KorvaEngine.Font)));
    if (KorvaEngine_GUISkin_SkinChangedDelegate* changed = statics->m_SkinChanged)
        KorvaEngine_GUISkin_SkinChangedDelegate_Invoke(changed, TV_METHOD(KorvaEngine.GUISkin + SkinChangedDelegate::Invoke()));
}
