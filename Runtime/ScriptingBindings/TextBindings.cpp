// Internal calls of KorvaEngine.TextMesh, KorvaEngine.Font and
// KorvaEngine.TextGenerator. The generator's record holds what the text
// module laid out; the UI library copies it into its lists after every change.

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Services/Cameras.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/ScriptingBindings/UIBindingsCommon.h"

// Script calls on text meshes, fonts and text generators are turned here into calls on the text
// services, with strings, flags and colours converted on the way in and results on the way out.
// The generator's functions share one TextGeneratorRecord per script object: Init stores it, the
// populate call fills it, the counts, the extents and the list getters read it, and Dispose_cpp
// takes it back and deletes it. Init therefore has to run first, and what a getter reports is the
// outcome of the latest populate. The font functions keep no state and look the font's data up
// again on each call.
struct KorvaEngine_Color;
struct KorvaEngine_Font;
struct KorvaEngine_Material;
struct KorvaEngine_Rect;
struct KorvaEngine_TextGenerator;
struct KorvaEngine_TextMesh;

namespace
{
// The list is checked before the record, so that a null list raises even for a
// generator that has none.
ScriptingObjectPtr TextGeneratorResultList(System_Object* list)
{
    // Hands the checked list back in the form FillList takes, so the three getters share one check
    // and one message.
    return korva::bindings::ui::RequireList(list, "The results list cannot be null");
}
} // namespace

namespace korva::icalls::KorvaEngine::TextMesh
{
void set_text(KorvaEngine_TextMesh* self, System_String* value)
{
    ::TextRenderingPrivate::TextMesh& textMesh = bindings::ResolveNativeObject<::TextRenderingPrivate::TextMesh>(self);
    GetTextServices().SetTextMeshText(textMesh, bindings::ToEngineString(value));
}
} // namespace korva::icalls::KorvaEngine::TextMesh

namespace korva::icalls::KorvaEngine::Font
{
KorvaEngine_Material* get_material(KorvaEngine_Font* self)
{
    // The service answers with an instance ID, not a pointer, so the script-side material has to
    // be looked up from that ID.
    const InstanceID material = GetTextServices().GetFontMaterial(bindings::ResolveNativeObject<::Object>(self));
    return bindings::AsLayout<KorvaEngine_Material>(GetScriptingWrapperForInstanceID(material));
}

// A font without glyph data answers false: the null test comes first and keeps *glyphs from being
// evaluated. The argument is a single UTF-16 unit widened to an integer, so 'A' is asked as 65,
// and a character above U+FFFF cannot be asked for in one call.
int32_t HasCharacter(KorvaEngine_Font* self, char16_t c)
{
    TextServices& services = GetTextServices();
    FontGlyphData* glyphs = services.GetFontGlyphData(bindings::ResolveNativeObject<::Object>(self));
    return bindings::BooleanResult(glyphs != nullptr && services.HasCharacter(*glyphs, static_cast<int32_t>(c)));
}

// Compares the mode held in the glyph data. A font that has no glyph data counts as not dynamic.
int32_t get_dynamic(KorvaEngine_Font* self)
{
    const FontGlyphData* glyphs = GetTextServices().GetFontGlyphData(bindings::ResolveNativeObject<::Object>(self));
    return bindings::BooleanResult(glyphs != nullptr && glyphs->mode == FontGlyphData::kDynamicMode);
}

int32_t get_fontSize(KorvaEngine_Font* self)
{
    return GetTextServices().GetFontSize(bindings::ResolveNativeObject<::Object>(self));
}
} // namespace korva::icalls::KorvaEngine::Font

namespace korva::icalls::KorvaEngine::TextGenerator
{
void Init(KorvaEngine_TextGenerator* self)
{
    // The memory label has to match the one Dispose_cpp deletes with.
    bindings::StoreRecord(self, KORVA_NEW(TextGeneratorRecord, MemLabel::Font));
}

void Dispose_cpp(KorvaEngine_TextGenerator* self)
{
    // With no record to take, the pointer is null and the delete is skipped, so disposing a
    // generator that holds none does nothing.
    if (TextGeneratorRecord* record = bindings::TakeRecord<TextGeneratorRecord>(self))
        KORVA_DELETE(record, MemLabel::Font);
}

// Gathers the loose arguments into one settings object, lays the text out into the generator's
// record and reports in two ways: the return value says whether the record is valid, and error
// receives the error bits. The record, string and font are resolved before any layout starts.
int32_t INTERNAL_CALL_Populate_Internal_cpp(KorvaEngine_TextGenerator* self_, System_String* str, KorvaEngine_Font* font,
                                            KorvaEngine_Color* color, int32_t fontSize, float scaleFactor, float lineSpacing, int32_t style,
                                            int32_t richText, int32_t resizeTextForBestFit, int32_t resizeTextMinSize,
                                            int32_t resizeTextMaxSize, int32_t verticalOverFlow, int32_t horizontalOverflow,
                                            int32_t updateBounds, int32_t anchor, float extentsX, float extentsY, float pivotX,
                                            float pivotY, int32_t generateOutOfBounds, int32_t alignByGeometry, uint32_t* error)
{
    TextGeneratorRecord& record = bindings::ResolveRecord<TextGeneratorRecord>(self_);
    const EngineString text = bindings::ToEngineString(str);
    ::Object& fontObject = bindings::ResolveNativeObject<::Object>(font);

    TextGenerationSettings settings;
    // Settings are assigned by name because the argument order is easy to mix up: scaleFactor
    // comes before lineSpacing and verticalOverFlow before horizontalOverflow. Each pair shares a
    // type, so a swap would still compile.
    settings.fontSize = fontSize;
    settings.lineSpacing = lineSpacing;
    settings.scaleFactor = scaleFactor;
    settings.fontStyle = style;
    // Flags arrive as 4-byte integers and are compared with zero, so 1 and 2 both become true.
    settings.richText = richText != 0;
    settings.resizeTextForBestFit = resizeTextForBestFit != 0;
    settings.resizeTextMinSize = resizeTextMinSize;
    settings.resizeTextMaxSize = resizeTextMaxSize;
    settings.verticalOverflow = verticalOverFlow;
    settings.horizontalOverflow = horizontalOverflow;
    settings.updateBounds = updateBounds != 0;
    settings.textAnchor = anchor;
    // Two floats make one vector: extentsX 200 and extentsY 50 give generation extents of (200,
    // 50).
    settings.generationExtents = Vector2f(extentsX, extentsY);
    settings.pivot = Vector2f(pivotX, pivotY);
    settings.generateOutOfBounds = generateOutOfBounds != 0;
    settings.alignByGeometry = alignByGeometry != 0;

    TextServices& services = GetTextServices();
    const ColorRGBA32 packed = CameraServices::FromColorRGBAf(bindings::ReadValue<ColorRGBAf>(color));
    // Errors are collected in a local that starts at 0 and are copied out only once PopulateText
    // has returned. The copy is unconditional, so error must point to writable memory.
    uint32_t errors = 0;
    services.PopulateText(record, text, services.GetFontGlyphData(fontObject), packed, settings, errors);
    *error = errors;
    // Success is read from the record, not worked out from the error bits, so a caller that wants
    // the reason has to look at error as well.
    return bindings::BooleanResult(record.valid != 0);
}

void INTERNAL_get_rectExtents(KorvaEngine_TextGenerator* self, KorvaEngine_Rect* value)
{
    const TextGeneratorRecord& record = bindings::ResolveRecord<TextGeneratorRecord>(self);
    // The origin is fixed at zero and only the size comes from the record: extents of (120, 40)
    // give the rectangle (0, 0, 120, 40).
    bindings::WriteValue(value, ::Rectf(0.0f, 0.0f, record.extents.x, record.extents.y));
}

int32_t get_characterCount(KorvaEngine_TextGenerator* self)
{
    const TextGeneratorRecord& record = bindings::ResolveRecord<TextGeneratorRecord>(self);
    // An invalid record counts as empty, even if its vector still holds entries.
    return record.valid != 0 ? static_cast<int32_t>(record.characters.size()) : 0;
}

int32_t get_lineCount(KorvaEngine_TextGenerator* self)
{
    const TextGeneratorRecord& record = bindings::ResolveRecord<TextGeneratorRecord>(self);
    // Follows the same rule as the character count: with 3 lines stored the answer is 3 while the
    // record is valid and 0 otherwise.
    return record.valid != 0 ? static_cast<int32_t>(record.lines.size()) : 0;
}

void GetVerticesInternal(KorvaEngine_TextGenerator* self, System_Object* vertices)
{
    const ScriptingObjectPtr list = TextGeneratorResultList(vertices);
    const TextGeneratorRecord& record = bindings::ResolveRecord<TextGeneratorRecord>(self);
    // The class passed here describes the list's elements and has to belong with the vector beside
    // it. The number of elements follows the vector itself, as valid is not consulted.
    bindings::ui::FillList(list, GetTextRenderingScriptingClasses().uiVertex, record.vertices);
}

void GetCharactersInternal(KorvaEngine_TextGenerator* self, System_Object* characters)
{
    const ScriptingObjectPtr list = TextGeneratorResultList(characters);
    const TextGeneratorRecord& record = bindings::ResolveRecord<TextGeneratorRecord>(self);
    // Pairs uiCharInfo with the characters; the steps otherwise match GetVerticesInternal.
    bindings::ui::FillList(list, GetTextRenderingScriptingClasses().uiCharInfo, record.characters);
}

void GetLinesInternal(KorvaEngine_TextGenerator* self, System_Object* lines)
{
    const ScriptingObjectPtr list = TextGeneratorResultList(lines);
    const TextGeneratorRecord& record = bindings::ResolveRecord<TextGeneratorRecord>(self);
    // Pairs uiLineInfo with the lines. A new kind of result would need its own class and vector
    // pair in the same way.
    bindings::ui::FillList(list, GetTextRenderingScriptingClasses().uiLineInfo, record.lines);
}
} // namespace korva::icalls::KorvaEngine::TextGenerator
