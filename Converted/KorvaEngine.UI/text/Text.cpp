// Bodies of the UI text and the font update tracker, written as converted
// code calls its callees.

#include "Converted/KorvaEngine/ApiSupport.h"
#include "Converted/KorvaEngine.UI/graphics/UICalls.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
using ui_graphics::Call;
using TrackedTextList = System_Collections_Generic_List_System_Object;

// The name that AssignDefaultFont passes to the built-in resource lookup.
constexpr const char* kDefaultFontResource = "Arial.ttf";

// Asks the engine's equality operator, so an object that the engine treats as null is caught even
// when its pointer is set. Fonts, materials, textures, canvases and the text itself are tested
// this way.
bool TextIsNull(void* object, const TarvicMethodInfo* equality)
{
    return KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(object), nullptr, equality);
}

// Null and zero length are treated alike. The null test comes first because the length is read
// from the string object.
bool TextStringEmpty(System_String* text)
{
    return text == nullptr || tarvic::vm::String::GetLength(reinterpret_cast<TarvicString*>(text)) == 0;
}

// The dirty calls of a setter that changed its value.
struct TextDirtyCalls
{
    // Both entries are method records for virtual calls, so a subclass that overrides the dirty
    // methods is still reached.
    const TarvicMethodInfo* vertices;
    const TarvicMethodInfo* layout;
};

// The shared path of the value setters: nothing happens for an equal value, otherwise the field is
// written and the graphic is marked. The field is a reference into the font data, so the write
// lands there directly. Skipping equal values matters because callers may set the same value
// repeatedly and each dirty call asks for a rebuild.
template <typename T> void TextSet(KorvaEngine_UI_Text* self, T& field, T value, bool layoutToo, const TextDirtyCalls& calls)
{
    if (field == value)
        return;
    // Written before the dirty calls, so that anything reading the setting during those calls sees
    // the new value.
    field = value;
    korva_api::CallVirtual<void>(self, calls.vertices);
    if (layoutToo)
        korva_api::CallVirtual<void>(self, calls.layout);
}
} // namespace

TV_BODY(KorvaEngine_UI_Text_ctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_ctor);
    (void)method;
    // Each text gets its own font data object, so changing a setting on one text leaves the others
    // as they are. The fields are filled before the base constructor runs.
    self->m_FontData = KorvaEngine_UI_FontData_get_defaultFontData(TV_METHOD(KorvaEngine.UI.FontData::get_defaultFontData()));
    self->m_Text = TV_STR("");
    // Room for the four corners of one quad. OnPopulateMesh reuses this array for each quad it
    // emits instead of allocating one.
    self->m_TempVerts = reinterpret_cast<decltype(self->m_TempVerts)>(tarvic::vm::Array::NewSpecific(TV_CLASS(KorvaEngine.UIVertex[]), 4));
    KorvaEngine_UI_MaskableGraphic_ctor(reinterpret_cast<KorvaEngine_UI_MaskableGraphic*>(self),
                                        TV_METHOD(KorvaEngine.UI.MaskableGraphic::.ctor()));
    KorvaEngine_UI_Graphic_set_useLegacyMeshGeneration(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), false,
                                                       TV_METHOD(KorvaEngine.UI.Graphic::set_useLegacyMeshGeneration(System.Boolean)));
}

// Creates the generator used for drawing on first use and then keeps it. OnPopulateMesh fills it,
// while OnEnable and FontTextureChanged invalidate it.
TV_BODY(KorvaEngine_UI_Text_get_cachedTextGenerator)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_get_cachedTextGenerator);
    (void)method;
    if (self->m_TextCache == nullptr)
    {
        auto* generator = reinterpret_cast<KorvaEngine_TextGenerator*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.TextGenerator)));
        // The text length at the time of creation selects the constructor and is handed over as
        // its argument. A later change of the text keeps the same generator, so the length is only
        // a starting value.
        if (TextStringEmpty(self->m_Text))
            KorvaEngine_TextGenerator_ctor_0(generator, TV_METHOD(KorvaEngine.TextGenerator::.ctor()));
        else
            KorvaEngine_TextGenerator_ctor_Int32(generator, tarvic::vm::String::GetLength(reinterpret_cast<TarvicString*>(self->m_Text)),
                                                 TV_METHOD(KorvaEngine.TextGenerator::.ctor(System.Int32)));
        self->m_TextCache = generator;
    }
    return self->m_TextCache;
}

// A second generator reserved for measuring. The preferred sizes are computed with extents that
// differ from the drawn rectangle, and keeping them apart leaves the drawing generator's result
// alone.
TV_BODY(KorvaEngine_UI_Text_get_cachedTextGeneratorForLayout)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_get_cachedTextGeneratorForLayout);
    (void)method;
    if (self->m_TextCacheForLayout == nullptr)
    {
        auto* generator = reinterpret_cast<KorvaEngine_TextGenerator*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.TextGenerator)));
        KorvaEngine_TextGenerator_ctor_0(generator, TV_METHOD(KorvaEngine.TextGenerator::.ctor()));
        self->m_TextCacheForLayout = generator;
    }
    return self->m_TextCacheForLayout;
}

// The font's atlas, else the graphic's own material's texture (even none),
// else white.
TV_BODY(KorvaEngine_UI_Text_get_mainTexture)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_get_mainTexture);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    const TarvicMethodInfo* mainTextureOf = TV_METHOD(KorvaEngine.Material::get_mainTexture());
    // Each step of the chain from font to material to texture can be missing, and a miss at any of
    // them falls through to the graphic's own material below.
    KorvaEngine_Font* font = self->m_FontData->m_Font;
    if (!TextIsNull(font, equality))
    {
        KorvaEngine_Material* material = KorvaEngine_Font_get_material(font, TV_METHOD(KorvaEngine.Font::get_material()));
        if (!TextIsNull(material, equality))
        {
            KorvaEngine_Texture* texture = KorvaEngine_Material_get_mainTexture(material, mainTextureOf);
            if (!TextIsNull(texture, equality))
                return texture;
        }
    }
    auto* graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(self);
    // Once the graphic has its own material, that material's texture is returned without a further
    // test, so the result can be null here.
    if (!TextIsNull(graphic->m_Material, equality))
        return KorvaEngine_Material_get_mainTexture(graphic->m_Material, mainTextureOf);
    return KorvaEngine_UI_Graphic_get_mainTexture(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_mainTexture()));
}

// The reaction to a rebuilt font texture, called by FontUpdateTracker for each text that uses the
// font. The generated vertices refer to places in the old texture, so the generator is invalidated
// and the geometry is renewed.
TV_BODY(KorvaEngine_UI_Text_FontTextureChanged)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_FontTextureChanged);
    (void)method;
    // The tracker's list may still hold a text that the engine already counts as null. The flag is
    // set while OnPopulateMesh runs; reacting then would invalidate the generator in the middle of
    // being filled.
    if (TextIsNull(self, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) ||
        korva_api::StoredBool(self->m_DisableFontTextureRebuiltCallback))
        return;
    // Done before the activity test, so an inactive text does not draw from outdated vertices when
    // it becomes active again.
    KorvaEngine_TextGenerator_Invalidate(
        KorvaEngine_UI_Text_get_cachedTextGenerator(self, TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGenerator())),
        TV_METHOD(KorvaEngine.TextGenerator::Invalidate()));
    if (!korva_api::CallVirtual<bool>(self, TV_METHOD(KorvaEngine.EventSystems.UIBehaviour::IsActive())))
        return;
    // During a running rebuild the geometry is updated at once, within that rebuild. Outside one,
    // marking everything dirty leaves the work to the next regular rebuild.
    if (KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingGraphics(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::IsRebuildingGraphics())) ||
        KorvaEngine_UI_CanvasUpdateRegistry_IsRebuildingLayout(TV_METHOD(KorvaEngine.UI.CanvasUpdateRegistry::IsRebuildingLayout())))
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::UpdateGeometry()));
    else
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetAllDirty()));
}

TV_BODY(KorvaEngine_UI_Text_get_font)
{
    (void)method;
    return self->m_FontData->m_Font;
}

// Changes the font and moves the text from the old font's tracking list to the new one's. Setting
// the same font again returns early and leaves tracking and dirty state untouched.
TV_BODY(KorvaEngine_UI_Text_set_font)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_font);
    (void)method;
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->m_FontData->m_Font),
                                       reinterpret_cast<KorvaEngine_Object*>(value),
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // UntrackText finds the list by the font currently stored in the font data, so it must run
    // before the assignment, and TrackText after it. When changing from F1 to F2, assigning first
    // would search F2's list and leave the text registered under F1.
    KorvaEngine_UI_FontUpdateTracker_UntrackText(self, TV_METHOD(KorvaEngine.UI.FontUpdateTracker::UntrackText(KorvaEngine.UI.Text)));
    self->m_FontData->m_Font = value;
    KorvaEngine_UI_FontUpdateTracker_TrackText(self, TV_METHOD(KorvaEngine.UI.FontUpdateTracker::TrackText(KorvaEngine.UI.Text)));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetAllDirty()));
}

TV_BODY(KorvaEngine_UI_Text_get_text)
{
    (void)method;
    return self->m_Text;
}

// Null and empty values share one branch that stores the literal, so this setter does not put a
// null string into the field. If the old text was empty too, nothing is marked dirty.
TV_BODY(KorvaEngine_UI_Text_set_text)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_text);
    (void)method;
    if (TextStringEmpty(value))
    {
        if (TextStringEmpty(self->m_Text))
            return;
        self->m_Text = TV_STR("");
        korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
        return;
    }
    // The strings are compared by content, so a different string object with the same characters
    // causes no rebuild.
    if (System_String_op_Equality(self->m_Text, value, TV_METHOD(System.String::op_Equality(System.String, System.String))))
        return;
    self->m_Text = value;
    // A non-empty text can change both the drawn glyphs and the preferred size, so the vertices
    // and the layout are both marked.
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()));
    korva_api::CallVirtual<void>(self, TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty()));
}

TV_BODY(KorvaEngine_UI_Text_get_supportRichText)
{
    (void)method;
    return korva_api::StoredBool(self->m_FontData->m_RichText);
}

TV_BODY(KorvaEngine_UI_Text_set_supportRichText)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_supportRichText);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    // The flag setters read the old value through StoredBool and do the comparison themselves
    // instead of handing the raw field to TextSet. The effect is the same: no change, no dirty
    // calls.
    bool current = korva_api::StoredBool(self->m_FontData->m_RichText);
    if (current == value)
        return;
    self->m_FontData->m_RichText = value;
    korva_api::CallVirtual<void>(self, calls.vertices);
    korva_api::CallVirtual<void>(self, calls.layout);
}

TV_BODY(KorvaEngine_UI_Text_get_resizeTextForBestFit)
{
    (void)method;
    return korva_api::StoredBool(self->m_FontData->m_BestFit);
}

TV_BODY(KorvaEngine_UI_Text_set_resizeTextForBestFit)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_resizeTextForBestFit);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    // Best fit affects the generated glyph sizes, so a real change marks the layout along with the
    // vertices.
    bool current = korva_api::StoredBool(self->m_FontData->m_BestFit);
    if (current == value)
        return;
    self->m_FontData->m_BestFit = value;
    korva_api::CallVirtual<void>(self, calls.vertices);
    korva_api::CallVirtual<void>(self, calls.layout);
}

TV_BODY(KorvaEngine_UI_Text_get_resizeTextMinSize)
{
    (void)method;
    return self->m_FontData->m_MinSize;
}

TV_BODY(KorvaEngine_UI_Text_set_resizeTextMinSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_resizeTextMinSize);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    // The value is stored as given, even if it is above the current font size. FontData restores
    // the order of the three sizes when it is deserialized.
    TextSet(self, self->m_FontData->m_MinSize, value, true, calls);
}

TV_BODY(KorvaEngine_UI_Text_get_resizeTextMaxSize)
{
    (void)method;
    return self->m_FontData->m_MaxSize;
}

TV_BODY(KorvaEngine_UI_Text_set_resizeTextMaxSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_resizeTextMaxSize);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    // Like the minimum, this is not compared with the font size here. Both limits reach the
    // generator only for dynamic fonts, as GetGenerationSettings decides.
    TextSet(self, self->m_FontData->m_MaxSize, value, true, calls);
}

TV_BODY(KorvaEngine_UI_Text_get_alignment)
{
    (void)method;
    return self->m_FontData->m_Alignment;
}

TV_BODY(KorvaEngine_UI_Text_set_alignment)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_alignment);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    // The alignment is also the index into the pivot table of GetTextAnchorPivot, which covers the
    // values 0 to 8. Other values are stored here without complaint.
    TextSet(self, self->m_FontData->m_Alignment, value, true, calls);
}

TV_BODY(KorvaEngine_UI_Text_get_alignByGeometry)
{
    (void)method;
    return korva_api::StoredBool(self->m_FontData->m_AlignByGeometry);
}

TV_BODY(KorvaEngine_UI_Text_set_alignByGeometry)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_alignByGeometry);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    bool current = korva_api::StoredBool(self->m_FontData->m_AlignByGeometry);
    if (current == value)
        return;
    self->m_FontData->m_AlignByGeometry = value;
    // In contrast to the other setting changes, only the vertices are marked, so this one does not
    // request a new layout.
    korva_api::CallVirtual<void>(self, calls.vertices);
}

TV_BODY(KorvaEngine_UI_Text_get_fontSize)
{
    (void)method;
    return self->m_FontData->m_FontSize;
}

TV_BODY(KorvaEngine_UI_Text_set_fontSize)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_fontSize);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    // With a font that is not dynamic the size does not reach the generator directly. It acts
    // through get_pixelsPerUnit, which scales the finished glyphs by it.
    TextSet(self, self->m_FontData->m_FontSize, value, true, calls);
}

TV_BODY(KorvaEngine_UI_Text_get_horizontalOverflow)
{
    (void)method;
    return self->m_FontData->m_HorizontalOverflow;
}

TV_BODY(KorvaEngine_UI_Text_set_horizontalOverflow)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_horizontalOverflow);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    TextSet(self, self->m_FontData->m_HorizontalOverflow, value, true, calls);
}

TV_BODY(KorvaEngine_UI_Text_get_verticalOverflow)
{
    (void)method;
    return self->m_FontData->m_VerticalOverflow;
}

TV_BODY(KorvaEngine_UI_Text_set_verticalOverflow)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_verticalOverflow);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    TextSet(self, self->m_FontData->m_VerticalOverflow, value, true, calls);
}

TV_BODY(KorvaEngine_UI_Text_get_lineSpacing)
{
    (void)method;
    return self->m_FontData->m_LineSpacing;
}

TV_BODY(KorvaEngine_UI_Text_set_lineSpacing)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_lineSpacing);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    // An exact float comparison decides whether the value changed, so a difference in the last
    // digit already causes a rebuild.
    TextSet(self, self->m_FontData->m_LineSpacing, value, true, calls);
}

TV_BODY(KorvaEngine_UI_Text_get_fontStyle)
{
    (void)method;
    return self->m_FontData->m_FontStyle;
}

TV_BODY(KorvaEngine_UI_Text_set_fontStyle)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_set_fontStyle);
    (void)method;
    const TextDirtyCalls calls{TV_METHOD(KorvaEngine.UI.Graphic::SetVerticesDirty()), TV_METHOD(KorvaEngine.UI.Graphic::SetLayoutDirty())};
    TextSet(self, self->m_FontData->m_FontStyle, value, true, calls);
}

// The ratio between the generator's pixels and canvas units. OnPopulateMesh multiplies vertices by
// its inverse and the preferred sizes divide by it, so generation and conversion have to use the
// same value.
TV_BODY(KorvaEngine_UI_Text_get_pixelsPerUnit)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_get_pixelsPerUnit);
    (void)method;
    const TarvicMethodInfo* equality = TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object));
    KorvaEngine_Canvas* canvas =
        KorvaEngine_UI_Graphic_get_canvas(reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::get_canvas()));
    if (TextIsNull(canvas, equality))
        return 1.0f;
    KorvaEngine_Font* font = self->m_FontData->m_Font;
    // A dynamic font is rasterised for the screen, so the canvas scale is the ratio. A missing
    // font takes the same way out, which also keeps the calls below from running on null.
    if (TextIsNull(font, equality) || KorvaEngine_Font_get_dynamic(font, TV_METHOD(KorvaEngine.Font::get_dynamic())))
        return KorvaEngine_Canvas_get_scaleFactor(canvas, TV_METHOD(KorvaEngine.Canvas::get_scaleFactor()));
    const int32_t requested = self->m_FontData->m_FontSize;
    const int32_t own = KorvaEngine_Font_get_fontSize(font, TV_METHOD(KorvaEngine.Font::get_fontSize()));
    // Guards both sides: a requested size of 0 would divide by zero here, and an own size of 0
    // would give a ratio of 0, by which the callers then divide.
    if (requested <= 0 || own <= 0)
        return 1.0f;
    // A fixed font made at size 32 and requested at 16 gives 2.0, so its glyphs are drawn at half
    // their generated size. The casts matter, since integer division would turn 16 / 32 into 0.
    return float(own) / float(requested);
}

// The base class is enabled first. The text was not tracked while disabled and may have missed a
// rebuild of the font texture, so the generator is invalidated before tracking starts again.
TV_BODY(KorvaEngine_UI_Text_OnEnable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_OnEnable);
    (void)method;
    KorvaEngine_UI_MaskableGraphic_OnEnable(reinterpret_cast<KorvaEngine_UI_MaskableGraphic*>(self),
                                            TV_METHOD(KorvaEngine.UI.MaskableGraphic::OnEnable()));
    KorvaEngine_TextGenerator_Invalidate(
        KorvaEngine_UI_Text_get_cachedTextGenerator(self, TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGenerator())),
        TV_METHOD(KorvaEngine.TextGenerator::Invalidate()));
    KorvaEngine_UI_FontUpdateTracker_TrackText(self, TV_METHOD(KorvaEngine.UI.FontUpdateTracker::TrackText(KorvaEngine.UI.Text)));
}

// Runs the steps of OnEnable in reverse: tracking ends first, so that no texture callback arrives
// at a text whose base class is already disabled.
TV_BODY(KorvaEngine_UI_Text_OnDisable)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_OnDisable);
    (void)method;
    KorvaEngine_UI_FontUpdateTracker_UntrackText(self, TV_METHOD(KorvaEngine.UI.FontUpdateTracker::UntrackText(KorvaEngine.UI.Text)));
    KorvaEngine_UI_MaskableGraphic_OnDisable(reinterpret_cast<KorvaEngine_UI_MaskableGraphic*>(self),
                                             TV_METHOD(KorvaEngine.UI.MaskableGraphic::OnDisable()));
}

TV_BODY(KorvaEngine_UI_Text_UpdateGeometry)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_UpdateGeometry);
    (void)method;
    // Without a font there is nothing to generate, and the base update is skipped as a whole. The
    // existing geometry therefore stays as it is.
    if (TextIsNull(self->m_FontData->m_Font, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    KorvaEngine_UI_Graphic_UpdateGeometry(reinterpret_cast<KorvaEngine_UI_Graphic*>(self),
                                          TV_METHOD(KorvaEngine.UI.Graphic::UpdateGeometry()));
}

TV_BODY(KorvaEngine_UI_Text_AssignDefaultFont)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_AssignDefaultFont);
    (void)method;
    KorvaEngine_Object* font = KorvaEngine_Resources_GetBuiltinResource_Type_String(
        korva_api::TypeObjectOf(TV_CLASS(KorvaEngine.Font)),
        reinterpret_cast<System_String*>(tarvic::vm::String::New(kDefaultFontResource)),
        TV_METHOD(KorvaEngine.Resources::GetBuiltinResource(System.Type, System.String)));
    // Goes through the setter instead of writing the field, so the tracker learns of the font and
    // the graphic is marked dirty.
    KorvaEngine_UI_Text_set_font(self, reinterpret_cast<KorvaEngine_Font*>(font),
                                 TV_METHOD(KorvaEngine.UI.Text::set_font(KorvaEngine.Font)));
}

// Collects the settings for one generator run from the font data, the canvas and the graphic.
// Drawing passes the rectangle's size as extents, the preferred width passes zero, and the
// preferred height passes the current width with zero height.
TV_BODY(KorvaEngine_UI_Text_GetGenerationSettings)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_GetGenerationSettings);
    (void)method;
    KorvaEngine_UI_FontData* data = self->m_FontData;
    KorvaEngine_TextGenerationSettings settings{};
    settings.generationExtents = extents;
    // The null test has to come before the dynamic query, which needs a font object.
    const bool dynamic = !TextIsNull(data->m_Font, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))) &&
                         KorvaEngine_Font_get_dynamic(data->m_Font, TV_METHOD(KorvaEngine.Font::get_dynamic()));
    // For a fixed font the three sizes keep the zero from the initialisation, because its glyphs
    // exist in one size and get_pixelsPerUnit does the scaling afterwards.
    if (dynamic)
    {
        settings.fontSize = data->m_FontSize;
        settings.resizeTextMinSize = data->m_MinSize;
        settings.resizeTextMaxSize = data->m_MaxSize;
    }
    settings.textAnchor = data->m_Alignment;
    settings.alignByGeometry = korva_api::StoredBool(data->m_AlignByGeometry);
    // The same ratio that later converts the result back to canvas units. For a canvas scale of 2
    // the glyphs are generated at twice the density and then halved.
    settings.scaleFactor = KorvaEngine_UI_Text_get_pixelsPerUnit(self, TV_METHOD(KorvaEngine.UI.Text::get_pixelsPerUnit()));
    // A virtual call, so a subclass that overrides the colour is respected.
    settings.color = korva_api::CallVirtual<KorvaEngine_Color>(self, TV_METHOD(KorvaEngine.UI.Graphic::get_color()));
    settings.font = data->m_Font;
    settings.pivot = KorvaEngine_RectTransform_get_pivot(
        KorvaEngine_UI_Graphic_get_rectTransform(reinterpret_cast<KorvaEngine_UI_Graphic*>(self),
                                                 TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform())),
        TV_METHOD(KorvaEngine.RectTransform::get_pivot()));
    settings.richText = korva_api::StoredBool(data->m_RichText);
    settings.lineSpacing = data->m_LineSpacing;
    settings.fontStyle = data->m_FontStyle;
    settings.resizeTextForBestFit = korva_api::StoredBool(data->m_BestFit);
    settings.updateBounds = false;
    settings.horizontalOverflow = data->m_HorizontalOverflow;
    settings.verticalOverflow = data->m_VerticalOverflow;
    return settings;
}

// The anchors run in rows of three from top left to bottom right, so x is the column divided by 2
// and y is 1 minus the row divided by 2. Anchor 5 is row 1, column 2 and gives (1, 0.5). A value
// outside 0 to 8 gives (0, 0), the same as anchor 6.
TV_BODY(KorvaEngine_UI_Text_GetTextAnchorPivot)
{
    (void)method;
    static constexpr KorvaEngine_Vector2 kPivots[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {1.0f, 1.0f}, {0.0f, 0.5f}, {0.5f, 0.5f},
                                                      {1.0f, 0.5f}, {0.0f, 0.0f}, {0.5f, 0.0f}, {1.0f, 0.0f}};
    return anchor >= 0 && anchor < 9 ? kPivots[anchor] : KorvaEngine_Vector2{0.0f, 0.0f};
}

// The generator's quads scaled to canvas units and shifted so that the first
// glyph corner sits on a pixel; the trailing four vertices are not drawn. The
// re-entry guard is cleared on every way out, so later texture rebuilds
// still reach the text.
TV_BODY(KorvaEngine_UI_Text_OnPopulateMesh)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_OnPopulateMesh);
    (void)method;
    // This return comes before the guard flag is set, so there is nothing to reset. The mesh
    // passed in is left as it was.
    if (TextIsNull(self->m_FontData->m_Font, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    // Filling the generator can make the font rebuild its texture, which comes back through the
    // tracker to FontTextureChanged on this very text. The flag has to be up before the generator
    // is touched.
    self->m_DisableFontTextureRebuiltCallback = true;
    try
    {
        auto* graphic = reinterpret_cast<KorvaEngine_UI_Graphic*>(self);
        const KorvaEngine_Rect rect = KorvaEngine_RectTransform_get_rect(
            KorvaEngine_UI_Graphic_get_rectTransform(graphic, TV_METHOD(KorvaEngine.UI.Graphic::get_rectTransform())),
            TV_METHOD(KorvaEngine.RectTransform::get_rect()));
        const KorvaEngine_TextGenerationSettings settings =
            KorvaEngine_UI_Text_GetGenerationSettings(self, KorvaEngine_Vector2{rect.m_Width, rect.m_Height},
                                                      TV_METHOD(KorvaEngine.UI.Text::GetGenerationSettings(KorvaEngine.Vector2)));
        KorvaEngine_TextGenerator* generator =
            KorvaEngine_UI_Text_get_cachedTextGenerator(self, TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGenerator()));
        // The text is read through the virtual getter, so a subclass can supply a different string
        // for drawing. The game object is passed along as the context for anything the generator
        // reports.
        KorvaEngine_TextGenerator_PopulateAndReport(
            generator, korva_api::CallVirtual<System_String*>(self, TV_METHOD(KorvaEngine.UI.Text::get_text())), settings,
            reinterpret_cast<KorvaEngine_Object*>(KorvaEngine_Component_get_gameObject(reinterpret_cast<KorvaEngine_Component*>(self),
                                                                                       TV_METHOD(KorvaEngine.Component::get_gameObject()))),
            TV_METHOD(KorvaEngine.TextGenerator::PopulateAndReport(System.String, KorvaEngine.TextGenerationSettings, KorvaEngine.Object)));
        auto* verts = KorvaEngine_TextGenerator_get_vertices(generator, TV_METHOD(KorvaEngine.TextGenerator::get_vertices()));
        const TarvicMethodInfo* itemOf = TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::get_Item(System.Int32));
        const int32_t count = System_Collections_Generic_List_KorvaEngine_UIVertex_get_Count(
            verts, TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::get_Count()));
        // Cleared before the count is tested, so that a text which generates no vertices ends up
        // with an empty mesh instead of the previous glyphs.
        KorvaEngine_UI_VertexHelper_Clear(toFill, TV_METHOD(KorvaEngine.UI.VertexHelper::Clear()));
        if (count >= 4)
        {
            const float unitsPerPixel =
                1.0f / KorvaEngine_UI_Text_get_pixelsPerUnit(self, TV_METHOD(KorvaEngine.UI.Text::get_pixelsPerUnit()));
            // With a count of 12, 8 vertices remain and give two quads. With exactly 4, nothing is
            // left to draw, although reading item 0 below is still valid.
            const int32_t vertCount = count - 4;
            const KorvaEngine_Vector3 first = System_Collections_Generic_List_KorvaEngine_UIVertex_get_Item(verts, 0, itemOf).position;
            KorvaEngine_Vector2 snap{first.x * unitsPerPixel, first.y * unitsPerPixel};
            const KorvaEngine_Vector2 adjusted = KorvaEngine_UI_Graphic_PixelAdjustPoint(
                graphic, snap, TV_METHOD(KorvaEngine.UI.Graphic::PixelAdjustPoint(KorvaEngine.Vector2)));
            // From here on, snap holds the distance to the pixel position and no longer the
            // position itself. If the first corner is at (1.5, 2.25) and is adjusted to (2, 2),
            // the offset is (0.5, -0.25).
            snap = KorvaEngine_Vector2{adjusted.x - snap.x, adjusted.y - snap.y};
            const bool shift =
                KorvaEngine_Vector2_op_Inequality(snap, KorvaEngine_Vector2{0.0f, 0.0f},
                                                  TV_METHOD(KorvaEngine.Vector2::op_Inequality(KorvaEngine.Vector2, KorvaEngine.Vector2)));
            auto* quad = reinterpret_cast<KorvaEngine_UIVertex*>(
                tarvic::vm::Array::GetFirstElementAddress(reinterpret_cast<TarvicArray*>(self->m_TempVerts)));
            const TarvicMethodInfo* addQuad = TV_METHOD(KorvaEngine.UI.VertexHelper::AddUIVertexQuad(KorvaEngine.UIVertex[]));
            for (int32_t i = 0; i < vertCount; ++i)
            {
                // The low two bits give the corner within the quad, running 0, 1, 2, 3 and
                // starting over, so vertex 6 lands in slot 2.
                const int32_t k = i & 3;
                quad[k] = System_Collections_Generic_List_KorvaEngine_UIVertex_get_Item(verts, i, itemOf);
                // Scaling comes before the shift, because the offset is already in canvas units.
                // In the other order the offset would be scaled as well and the corner would miss
                // the pixel.
                quad[k].position.x *= unitsPerPixel;
                quad[k].position.y *= unitsPerPixel;
                quad[k].position.z *= unitsPerPixel;
                if (shift)
                {
                    quad[k].position.x += snap.x;
                    quad[k].position.y += snap.y;
                }
                // A quad is emitted once its fourth corner is in place. The array is overwritten
                // by the next four vertices, so AddUIVertexQuad has to take the values over during
                // the call.
                if (k == 3)
                    KorvaEngine_UI_VertexHelper_AddUIVertexQuad(toFill, reinterpret_cast<TarvicArray*>(self->m_TempVerts), addQuad);
            }
        }
    }
    catch (const TarvicExceptionWrapper&)
    {
        // The flag goes down before the exception travels on. If it stayed up, FontTextureChanged
        // would return early on each later texture rebuild.
        self->m_DisableFontTextureRebuiltCallback = false;
        throw;
    }
    self->m_DisableFontTextureRebuiltCallback = false;
}

TV_BODY(KorvaEngine_UI_Text_CalculateLayoutInputHorizontal)
{
    (void)method;
    (void)self;
}

TV_BODY(KorvaEngine_UI_Text_CalculateLayoutInputVertical)
{
    (void)method;
    (void)self;
}

TV_BODY(KorvaEngine_UI_Text_get_minWidth)
{
    (void)method;
    (void)self;
    return 0.0f;
}

// Measures the text with zero extents, so the current size of the rectangle has no influence on
// the result. The generator answers in its own pixels; a measured 120 at 2 pixels per unit gives
// 60 canvas units.
TV_BODY(KorvaEngine_UI_Text_get_preferredWidth)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_get_preferredWidth);
    (void)method;
    const KorvaEngine_TextGenerationSettings settings = KorvaEngine_UI_Text_GetGenerationSettings(
        self, KorvaEngine_Vector2{0.0f, 0.0f}, TV_METHOD(KorvaEngine.UI.Text::GetGenerationSettings(KorvaEngine.Vector2)));
    return KorvaEngine_TextGenerator_MeasureWidth(
               KorvaEngine_UI_Text_get_cachedTextGeneratorForLayout(self,
                                                                    TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGeneratorForLayout())),
               self->m_Text, settings,
               TV_METHOD(KorvaEngine.TextGenerator::MeasureWidth(System.String, KorvaEngine.TextGenerationSettings))) /
           KorvaEngine_UI_Text_get_pixelsPerUnit(self, TV_METHOD(KorvaEngine.UI.Text::get_pixelsPerUnit()));
}

TV_BODY(KorvaEngine_UI_Text_get_flexibleWidth)
{
    (void)method;
    (void)self;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_Text_get_minHeight)
{
    (void)method;
    (void)self;
    return 0.0f;
}

// Measures the height the text needs at its present width, since the width decides where lines
// wrap. The width must therefore be final before this value is read; a later change of width can
// make it outdated.
TV_BODY(KorvaEngine_UI_Text_get_preferredHeight)
{
    TV_METHOD_INIT(KorvaEngine_UI_Text_get_preferredHeight);
    (void)method;
    const KorvaEngine_Rect adjusted = KorvaEngine_UI_Graphic_GetPixelAdjustedRect(
        reinterpret_cast<KorvaEngine_UI_Graphic*>(self), TV_METHOD(KorvaEngine.UI.Graphic::GetPixelAdjustedRect()));
    const KorvaEngine_TextGenerationSettings settings = KorvaEngine_UI_Text_GetGenerationSettings(
        self, KorvaEngine_Vector2{adjusted.m_Width, 0.0f}, TV_METHOD(KorvaEngine.UI.Text::GetGenerationSettings(KorvaEngine.Vector2)));
    return KorvaEngine_TextGenerator_MeasureHeight(
               KorvaEngine_UI_Text_get_cachedTextGeneratorForLayout(self,
                                                                    TV_METHOD(KorvaEngine.UI.Text::get_cachedTextGeneratorForLayout())),
               self->m_Text, settings,
               TV_METHOD(KorvaEngine.TextGenerator::MeasureHeight(System.String, KorvaEngine.TextGenerationSettings))) /
           KorvaEngine_UI_Text_get_pixelsPerUnit(self, TV_METHOD(KorvaEngine.UI.Text::get_pixelsPerUnit()));
}

TV_BODY(KorvaEngine_UI_Text_get_flexibleHeight)
{
    (void)method;
    (void)self;
    return -1.0f;
}

TV_BODY(KorvaEngine_UI_Text_get_layoutPriority)
{
    (void)method;
    (void)self;
    return 0;
}

// ---- FontUpdateTracker -----------------------------------------------------------------------

TV_BODY(KorvaEngine_UI_FontUpdateTracker_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UI_FontUpdateTracker_cctor);
    (void)method;
    TarvicClass* mapClass =
        TV_CLASS(System.Collections.Generic.Dictionary<KorvaEngine.Font, System.Collections.Generic.List<KorvaEngine.UI.Text>>);
    // The map from font to the texts using it is fully constructed before it is published in the
    // static field. TrackText, UntrackText and RebuildForFont request class initialisation before
    // they read that field.
    TarvicObject* map = tarvic::vm::Object::New(mapClass);
    Call<void>(mapClass, ".ctor", 0, map);
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_FontUpdateTracker_StaticFields>(TV_CLASS(KorvaEngine.UI.FontUpdateTracker));
    statics->m_Tracked = reinterpret_cast<decltype(statics->m_Tracked)>(map);
}

// Registers the text under its current font. The first font to enter the map also subscribes the
// tracker to the engine's texture event, and the subscription then serves all fonts.
TV_BODY(KorvaEngine_UI_FontUpdateTracker_TrackText)
{
    TV_METHOD_INIT(KorvaEngine_UI_FontUpdateTracker_TrackText);
    (void)method;
    KorvaEngine_Font* font = t->m_FontData->m_Font;
    // A text without a font is not tracked. Setting a font later goes through set_font, which
    // calls this method again.
    if (TextIsNull(font, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    TarvicClass* trackerClass = TV_CLASS(KorvaEngine.UI.FontUpdateTracker);
    tarvic::vm::Runtime::ClassInit(trackerClass);
    void* tracked = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_FontUpdateTracker_StaticFields>(trackerClass)->m_Tracked;
    TarvicClass* mapClass =
        TV_CLASS(System.Collections.Generic.Dictionary<KorvaEngine.Font, System.Collections.Generic.List<KorvaEngine.UI.Text>>);
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Text>);
    TarvicObject* list = nullptr;
    if (!Call<bool>(mapClass, "TryGetValue", 2, tracked, static_cast<void*>(font), &list))
    {
        // Must be tested before the new entry is added. With an empty map, adding F1 subscribes
        // once; adding F2 afterwards finds a count of 1 and does not subscribe again, so a rebuild
        // is reported once and not once per font.
        if (Call<int32_t>(mapClass, "get_Count", 0, tracked) == 0)
        {
            TarvicClass* handlerClass = TV_CLASS(KorvaEngine.Font + TextureRebuiltHandler);
            TarvicObject* handler = tarvic::vm::Object::New(handlerClass);
            // The delegate gets a null target because RebuildForFont is a static method, which
            // leaves the method record as the only thing that identifies the handler.
            Call<void>(handlerClass, ".ctor", 2, handler, static_cast<void*>(nullptr),
                       reinterpret_cast<intptr_t>(TV_METHOD(KorvaEngine.UI.FontUpdateTracker::RebuildForFont(KorvaEngine.Font))));
            KorvaEngine_Font_add_textureRebuilt(reinterpret_cast<KorvaEngine_Font_TextureRebuiltHandler*>(handler),
                                                TV_METHOD(KorvaEngine.Font::add_textureRebuilt(KorvaEngine.Font + TextureRebuiltHandler)));
        }
        list = tarvic::vm::Object::New(listClass);
        Call<void>(listClass, ".ctor", 0, list);
        Call<void>(mapClass, "Add", 2, tracked, static_cast<void*>(font), static_cast<void*>(list));
    }
    // Keeps a text from being listed twice under one font, for instance when set_font has tracked
    // it and OnEnable does so again. A second entry would repeat the rebuild and would survive a
    // single removal.
    if (!Call<bool>(listClass, "Contains", 1, list, static_cast<void*>(t)))
        Call<void>(listClass, "Add", 1, list, static_cast<void*>(t));
}

// Receives the font whose texture was rebuilt and passes the event to each text listed under it.
// Fonts with no tracked text are ignored.
TV_BODY(KorvaEngine_UI_FontUpdateTracker_RebuildForFont)
{
    TV_METHOD_INIT(KorvaEngine_UI_FontUpdateTracker_RebuildForFont);
    (void)method;
    TarvicClass* trackerClass = TV_CLASS(KorvaEngine.UI.FontUpdateTracker);
    tarvic::vm::Runtime::ClassInit(trackerClass);
    void* tracked = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_FontUpdateTracker_StaticFields>(trackerClass)->m_Tracked;
    TarvicObject* list = nullptr;
    // The null test precedes the lookup because a dictionary does not accept a null key.
    if (f == nullptr ||
        !Call<bool>(TV_CLASS(System.Collections.Generic.Dictionary<KorvaEngine.Font, System.Collections.Generic.List<KorvaEngine.UI.Text>>),
                    "TryGetValue", 2, tracked, static_cast<void*>(f), &list))
        return;
    // The enumerator refuses a list changed during the walk.
    auto walk = System_Collections_Generic_List_Shared_GetEnumerator(
        reinterpret_cast<TrackedTextList*>(list), TV_METHOD(System.Collections.Generic.List<KorvaEngine.UI.Text>::GetEnumerator()));
    const TarvicMethodInfo* moveNext = TV_METHOD(System.Collections.Generic.ListEnumerator<KorvaEngine.UI.Text>::MoveNext());
    const TarvicMethodInfo* changed = TV_METHOD(KorvaEngine.UI.Text::FontTextureChanged());
    // FontTextureChanged must not lead to tracking or untracking a text of this font, for instance
    // by changing its font, because that would alter the list being walked.
    while (System_Collections_Generic_ListEnumerator_Shared_MoveNext(&walk, moveNext))
        KorvaEngine_UI_Text_FontTextureChanged(reinterpret_cast<KorvaEngine_UI_Text*>(walk.current), changed);
}

// Removes the text from the list of its current font and cleans up behind it. It relies on the
// font data still naming the font under which the text was tracked.
TV_BODY(KorvaEngine_UI_FontUpdateTracker_UntrackText)
{
    TV_METHOD_INIT(KorvaEngine_UI_FontUpdateTracker_UntrackText);
    (void)method;
    KorvaEngine_Font* font = t->m_FontData->m_Font;
    if (TextIsNull(font, TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
        return;
    TarvicClass* trackerClass = TV_CLASS(KorvaEngine.UI.FontUpdateTracker);
    tarvic::vm::Runtime::ClassInit(trackerClass);
    void* tracked = tarvic::codegen::StaticFieldsOf<KorvaEngine_UI_FontUpdateTracker_StaticFields>(trackerClass)->m_Tracked;
    TarvicClass* mapClass =
        TV_CLASS(System.Collections.Generic.Dictionary<KorvaEngine.Font, System.Collections.Generic.List<KorvaEngine.UI.Text>>);
    TarvicClass* listClass = TV_CLASS(System.Collections.Generic.List<KorvaEngine.UI.Text>);
    TarvicObject* list = nullptr;
    // An unknown font has no list, so an untrack without an earlier track ends here.
    if (!Call<bool>(mapClass, "TryGetValue", 2, tracked, static_cast<void*>(font), &list))
        return;
    // The result is not used: removing a text that is not in the list changes nothing, and the
    // count below decides how to continue.
    Call<bool>(listClass, "Remove", 1, list, static_cast<void*>(t));
    if (Call<int32_t>(listClass, "get_Count", 0, list) > 0)
        return;
    // Empty lists are dropped, so the number of map entries equals the number of fonts in use.
    // Both the subscribing and the unsubscribing depend on that count reaching zero.
    Call<bool>(mapClass, "Remove", 1, tracked, static_cast<void*>(font));
    if (Call<int32_t>(mapClass, "get_Count", 0, tracked) == 0)
    {
        TarvicClass* handlerClass = TV_CLASS(KorvaEngine.Font + TextureRebuiltHandler);
        // A new delegate is enough to unsubscribe, because delegates with the same target and
        // method compare as equal. Its target and method must therefore match those used in
        // TrackText; otherwise the removal would find nothing.
        TarvicObject* handler = tarvic::vm::Object::New(handlerClass);
        Call<void>(handlerClass, ".ctor", 2, handler, static_cast<void*>(nullptr),
                   reinterpret_cast<intptr_t>(TV_METHOD(KorvaEngine.UI.FontUpdateTracker::RebuildForFont(KorvaEngine.Font))));
        KorvaEngine_Font_remove_textureRebuilt(
            reinterpret_cast<KorvaEngine_Font_TextureRebuiltHandler*>(handler),
            TV_METHOD(KorvaEngine.Font::remove_textureRebuilt(KorvaEngine.Font + TextureRebuiltHandler)));
    }
}
