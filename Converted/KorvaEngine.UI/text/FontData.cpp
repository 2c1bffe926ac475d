// Bodies of the font data, written as converted code calls its callees.

#include <algorithm>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "tarvic-program.h"

TV_BODY(KorvaEngine_UI_FontData_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_FontData_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
}

// Builds a new object on each call, so a text that takes these defaults can change them without
// affecting another text. The font is not set here. The sizes 10, 14 and 40 already satisfy the
// order minimum, size, maximum that OnAfterDeserialize enforces.
TV_BODY(KorvaEngine_UI_FontData_get_defaultFontData)
{
    TV_METHOD_INIT(KorvaEngine_UI_FontData_get_defaultFontData);
    (void)method;
    auto* data = reinterpret_cast<KorvaEngine_UI_FontData*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.UI.FontData)));
    KorvaEngine_UI_FontData_ctor(data, TV_METHOD(KorvaEngine.UI.FontData::.ctor()));
    data->m_FontSize = 14;
    data->m_LineSpacing = 1.0f;
    data->m_FontStyle = 0;
    data->m_BestFit = false;
    data->m_MinSize = 10;
    data->m_MaxSize = 40;
    data->m_Alignment = 0;
    data->m_HorizontalOverflow = 0;
    data->m_VerticalOverflow = 0;
    data->m_RichText = true;
    data->m_AlignByGeometry = false;
    return data;
}

TV_BODY(KorvaEngine_UI_FontData_get_font)
{
    (void)method;
    return self->m_Font;
}

// Stores the reference and nothing else. Tracking the font and marking the graphic dirty are done
// by the font setter of Text, so setting the font here skips both.
TV_BODY(KorvaEngine_UI_FontData_set_font)
{
    (void)method;
    self->m_Font = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_fontSize)
{
    (void)method;
    return self->m_FontSize;
}

// No range check is made here, nor in the minimum and maximum setters; the limits are applied when
// the data is deserialized.
TV_BODY(KorvaEngine_UI_FontData_set_fontSize)
{
    (void)method;
    self->m_FontSize = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_fontStyle)
{
    (void)method;
    return self->m_FontStyle;
}

TV_BODY(KorvaEngine_UI_FontData_set_fontStyle)
{
    (void)method;
    self->m_FontStyle = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_bestFit)
{
    (void)method;
    // The flags of this class are read through StoredBool instead of being returned as the raw
    // field.
    return korva_api::StoredBool(self->m_BestFit);
}

TV_BODY(KorvaEngine_UI_FontData_set_bestFit)
{
    (void)method;
    self->m_BestFit = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_minSize)
{
    (void)method;
    return self->m_MinSize;
}

TV_BODY(KorvaEngine_UI_FontData_set_minSize)
{
    (void)method;
    self->m_MinSize = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_maxSize)
{
    (void)method;
    return self->m_MaxSize;
}

TV_BODY(KorvaEngine_UI_FontData_set_maxSize)
{
    (void)method;
    self->m_MaxSize = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_alignment)
{
    (void)method;
    return self->m_Alignment;
}

TV_BODY(KorvaEngine_UI_FontData_set_alignment)
{
    (void)method;
    self->m_Alignment = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_alignByGeometry)
{
    (void)method;
    return korva_api::StoredBool(self->m_AlignByGeometry);
}

TV_BODY(KorvaEngine_UI_FontData_set_alignByGeometry)
{
    (void)method;
    self->m_AlignByGeometry = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_richText)
{
    (void)method;
    return korva_api::StoredBool(self->m_RichText);
}

TV_BODY(KorvaEngine_UI_FontData_set_richText)
{
    (void)method;
    self->m_RichText = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_horizontalOverflow)
{
    (void)method;
    return self->m_HorizontalOverflow;
}

TV_BODY(KorvaEngine_UI_FontData_set_horizontalOverflow)
{
    (void)method;
    self->m_HorizontalOverflow = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_verticalOverflow)
{
    (void)method;
    return self->m_VerticalOverflow;
}

TV_BODY(KorvaEngine_UI_FontData_set_verticalOverflow)
{
    (void)method;
    self->m_VerticalOverflow = value;
}

TV_BODY(KorvaEngine_UI_FontData_get_lineSpacing)
{
    (void)method;
    return self->m_LineSpacing;
}

TV_BODY(KorvaEngine_UI_FontData_set_lineSpacing)
{
    (void)method;
    self->m_LineSpacing = value;
}

TV_BODY(KorvaEngine_UI_FontData_KorvaEngine_ISerializationCallbackReceiver_OnBeforeSerialize)
{
    (void)method;
    (void)self;
}

// Brings loaded sizes into the range 0 to 300 and into the order minimum, size, maximum. Loaded
// values of size 14, minimum 20 and maximum 10 become 14, 14 and 14.
TV_BODY(KorvaEngine_UI_FontData_KorvaEngine_ISerializationCallbackReceiver_OnAfterDeserialize)
{
    (void)method;
    // The size has to be clamped first because it is a bound for the other two. std::clamp
    // requires its lower bound not to exceed the upper one; a loaded size of 500 left as it is
    // would give the maximum a range from 500 down to 300.
    self->m_FontSize = std::clamp(self->m_FontSize, 0, 300);
    self->m_MinSize = std::clamp(self->m_MinSize, 0, self->m_FontSize);
    self->m_MaxSize = std::clamp(self->m_MaxSize, self->m_FontSize, 300);
}
