// The text generator's request cache, settings check, lazily filled result
// lists and disposal, the settings' equality and the vertex defaults.

#include <type_traits>

#include "Converted/KorvaEngine/ApiSupport.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// Written through PopulateNative's error pointer when the settings carry no font. It is a separate
// bit from the 1 and 2 that PopulateAndReport tests, so a result of 4 matches neither of its
// messages yet still counts as a failure.
constexpr int32_t kTextErrorNoFont = 4;

// Only allocates: the callers run the matching list constructor on the result before storing it in
// a field. The cast is unchecked, so klass must be the runtime class that T describes.
template <typename T> T* TextNew(TarvicClass* klass)
{
    return reinterpret_cast<T*>(tarvic::vm::Object::New(klass));
}

// Packs a single format argument for the DebugLog format calls, which take an object array. The
// argument fills {0} in the message.
TarvicArray* OneArgument(TarvicClass* objectClass, System_Object* argument)
{
    // The length is fixed at 1, so index 0 below is the only valid slot. Elements are object
    // references, hence the pointer-sized stride.
    TarvicArray* arguments = tarvic::vm::Array::New(objectClass, 1);
    *reinterpret_cast<System_Object**>(tarvic::vm::Array::GetElementAddress(arguments, sizeof(void*), 0)) = argument;
    return arguments;
}
} // namespace

// ---- TextGenerationSettings ----------------------------------------------------------

TV_BODY(KorvaEngine_TextGenerationSettings_CompareColors)
{
    // The comparison uses only its two arguments, so self has no influence on the result and is
    // discarded.
    TV_METHOD_INIT(KorvaEngine_TextGenerationSettings_CompareColors);
    (void)method;
    (void)self;
    const TarvicMethodInfo* near = TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single));
    // Each channel is compared with a tolerance instead of ==, so rounding noise in a color does
    // not make Equals fail and force a new generation. The first channel that differs ends the
    // test.
    return KorvaEngine_Mathf_Approximately(left.r, right.r, near) && KorvaEngine_Mathf_Approximately(left.g, right.g, near) &&
           KorvaEngine_Mathf_Approximately(left.b, right.b, near) && KorvaEngine_Mathf_Approximately(left.a, right.a, near);
}

// Serves both generationExtents and pivot in Equals. Both axes must match within the tolerance of
// Approximately; y is not looked at when x already differs.
TV_BODY(KorvaEngine_TextGenerationSettings_CompareVector2)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerationSettings_CompareVector2);
    (void)method;
    (void)self;
    const TarvicMethodInfo* near = TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single));
    return KorvaEngine_Mathf_Approximately(left.x, right.x, near) && KorvaEngine_Mathf_Approximately(left.y, right.y, near);
}

// In this order, stopping at the first difference.
TV_BODY(KorvaEngine_TextGenerationSettings_Equals)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerationSettings_Equals);
    (void)method;
    // Looked up once and shared by the two scalar float comparisons below, scaleFactor and
    // lineSpacing.
    const TarvicMethodInfo* near = TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single));
    const TarvicMethodInfo* vectors =
        TV_METHOD(KorvaEngine.TextGenerationSettings::CompareVector2(KorvaEngine.Vector2, KorvaEngine.Vector2));
    // Floats go through Approximately, while integers, enums and flags must match exactly. Fonts
    // are compared with the engine's own equality operator and not by raw pointer. PopulateCached
    // relies on this result to decide whether old output may be reused, so a setting that should
    // trigger a new generation has to take part here.
    return KorvaEngine_TextGenerationSettings_CompareColors(
               self, self->color, other.color,
               TV_METHOD(KorvaEngine.TextGenerationSettings::CompareColors(KorvaEngine.Color, KorvaEngine.Color))) &&
           self->fontSize == other.fontSize && KorvaEngine_Mathf_Approximately(self->scaleFactor, other.scaleFactor, near) &&
           self->resizeTextMinSize == other.resizeTextMinSize && self->resizeTextMaxSize == other.resizeTextMaxSize &&
           KorvaEngine_Mathf_Approximately(self->lineSpacing, other.lineSpacing, near) && self->fontStyle == other.fontStyle &&
           self->textAnchor == other.textAnchor && self->richText == other.richText && self->alignByGeometry == other.alignByGeometry &&
           self->resizeTextForBestFit == other.resizeTextForBestFit && self->updateBounds == other.updateBounds &&
           self->horizontalOverflow == other.horizontalOverflow && self->verticalOverflow == other.verticalOverflow &&
           KorvaEngine_TextGenerationSettings_CompareVector2(self, self->generationExtents, other.generationExtents, vectors) &&
           KorvaEngine_TextGenerationSettings_CompareVector2(self, self->pivot, other.pivot, vectors) &&
           KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(self->font),
                                          reinterpret_cast<KorvaEngine_Object*>(other.font),
                                          TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object)));
}

// ---- UIVertex ------------------------------------------------------------------------

TV_BODY(KorvaEngine_UIVertex_cctor)
{
    TV_METHOD_INIT(KorvaEngine_UIVertex_cctor);
    (void)method;
    auto* statics = tarvic::codegen::StaticFieldsOf<KorvaEngine_UIVertex_StaticFields>(TV_CLASS(KorvaEngine.UIVertex));
    // All four channels are bytes at their maximum, which is opaque white.
    statics->s_DefaultColor = KorvaEngine_Color32{255, 255, 255, 255};
    // The tangent points along x, and the fourth component is -1.
    statics->s_DefaultTangent = KorvaEngine_Vector4{1.0f, 0.0f, 0.0f, -1.0f};
}

// ---- TextGenerator -------------------------------------------------------------------

TV_BODY(KorvaEngine_TextGenerator_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_ctor_0);
    (void)method;
    // With 50 the constructor below reserves (50 + 1) * 4 = 204 vertices, 51 characters and 20
    // lines.
    KorvaEngine_TextGenerator_ctor_Int32(self, 50, TV_METHOD(KorvaEngine.TextGenerator::.ctor(System.Int32)));
}

// Creates the three result lists that the getters later fill and hand out. The capacities are only
// starting sizes for the lists, not limits on the text length.
TV_BODY(KorvaEngine_TextGenerator_ctor_Int32)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_ctor_Int32);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    auto* verts = TextNew<std::remove_pointer_t<decltype(self->m_Verts)>>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UIVertex>));
    // Reserves four vertices for each character, with room for one character more than requested.
    // An initialCapacity of 10 gives 44 vertices here and 11 entries in the character list.
    System_Collections_Generic_List_KorvaEngine_UIVertex_ctor_Int32(
        verts, (initialCapacity + 1) * 4, TV_METHOD(System.Collections.Generic.List<KorvaEngine.UIVertex>::.ctor(System.Int32)));
    self->m_Verts = verts;
    auto* characters =
        TextNew<std::remove_pointer_t<decltype(self->m_Characters)>>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UICharInfo>));
    System_Collections_Generic_List_KorvaEngine_UICharInfo_ctor_Int32(
        characters, initialCapacity + 1, TV_METHOD(System.Collections.Generic.List<KorvaEngine.UICharInfo>::.ctor(System.Int32)));
    self->m_Characters = characters;
    auto* lines =
        TextNew<std::remove_pointer_t<decltype(self->m_Lines)>>(TV_CLASS(System.Collections.Generic.List<KorvaEngine.UILineInfo>));
    // The line list starts at a fixed 20, whatever capacity the caller asked for.
    System_Collections_Generic_List_KorvaEngine_UILineInfo_ctor_Int32(
        lines, 20, TV_METHOD(System.Collections.Generic.List<KorvaEngine.UILineInfo>::.ctor(System.Int32)));
    self->m_Lines = lines;
    // Init comes last, when the base constructor has run and all three lists are in place.
    KorvaEngine_TextGenerator_Init(self, TV_METHOD(KorvaEngine.TextGenerator::Init()));
}

// try { Dispose(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_TextGenerator_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_Finalize);
    (void)method;
    // Emulates a finally block: the base finalizer runs exactly once on either path. Its
    // normal-path call stands after the try block, because inside it an exception from the base
    // finalizer would be caught and the finalizer run a second time.
    try
    {
        KorvaEngine_TextGenerator_Dispose(self, TV_METHOD(KorvaEngine.TextGenerator::Dispose()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        // Base finalization comes before the rethrow, since nothing after the throw would run. The
        // bare throw passes on the exception that was caught.
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

// Both explicit callers and the finalizer come through here. The method keeps no record of having
// run, so Dispose_cpp can be reached more than once for the same generator.
TV_BODY(KorvaEngine_TextGenerator_Dispose)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_Dispose);
    (void)method;
    KorvaEngine_TextGenerator_Dispose_cpp(self, TV_METHOD(KorvaEngine.TextGenerator::Dispose_cpp()));
}

TV_BODY(KorvaEngine_TextGenerator_Invalidate)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_Invalidate);
    (void)method;
    // Clearing this one flag is enough to make the next PopulateCached regenerate, because it is
    // tested before the stored string and settings. Those stay stored, and so do the list flags:
    // until the next request the getters still return lists they have already filled.
    self->m_HasGenerated = false;
}

// Reduces the error bits to success or failure: true only when no bit is set. Callers that need to
// know which error occurred use PopulateCached instead.
TV_BODY(KorvaEngine_TextGenerator_Populate)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_Populate);
    (void)method;
    return KorvaEngine_TextGenerator_PopulateCached(
               self, str, settings,
               TV_METHOD(KorvaEngine.TextGenerator::PopulateCached(System.String, KorvaEngine.TextGenerationSettings))) == 0;
}

// Works like Populate but also logs the font errors against context. The bits may come from the
// cache, so repeating an unchanged failing request logs the same messages again.
TV_BODY(KorvaEngine_TextGenerator_PopulateAndReport)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_PopulateAndReport);
    (void)method;
    const int32_t errors = KorvaEngine_TextGenerator_PopulateCached(
        self, str, settings, TV_METHOD(KorvaEngine.TextGenerator::PopulateCached(System.String, KorvaEngine.TextGenerationSettings)));
    const TarvicMethodInfo* logError = TV_METHOD(KorvaEngine.DebugLog::LogErrorFormat(KorvaEngine.Object, System.String, System.Object[]));
    // The bits are tested independently, so a value of 3 logs both messages. A value of 4, meaning
    // no font, logs neither and still returns false at the end.
    if ((errors & 1) != 0)
        KorvaEngine_DebugLog_LogErrorFormat(context, TV_STR("The font '{0}' is not dynamic: only its own size can be used."),
                                            OneArgument(TV_CLASS(System.Object), reinterpret_cast<System_Object*>(settings.font)),
                                            logError);
    if ((errors & 2) != 0)
        KorvaEngine_DebugLog_LogErrorFormat(context, TV_STR("The font '{0}' is not dynamic: only its own style can be used."),
                                            OneArgument(TV_CLASS(System.Object), reinterpret_cast<System_Object*>(settings.font)),
                                            logError);
    return errors == 0;
}

// Entry point that Populate and PopulateAndReport share. It returns the stored error bits when the
// request equals the previous one and regenerates otherwise. Failures are remembered too: asking
// twice for the same text without a font returns 4 both times, and only the first call reaches
// Regenerate.
TV_BODY(KorvaEngine_TextGenerator_PopulateCached)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_PopulateCached);
    (void)method;
    // The flag comes first so that the stored string and settings are consulted only after a
    // generation has filled them. The cheaper string test precedes the field-by-field settings
    // comparison.
    if (self->m_HasGenerated &&
        System_String_op_Equality(str, self->m_LastString, TV_METHOD(System.String::op_Equality(System.String, System.String))) &&
        KorvaEngine_TextGenerationSettings_Equals(
            &self->m_LastSettings, settings, TV_METHOD(KorvaEngine.TextGenerationSettings::Equals(KorvaEngine.TextGenerationSettings))))
        return self->m_LastErrors;
    // Kept in a member so that a later cache hit can report the same outcome without running the
    // generator.
    self->m_LastErrors = KorvaEngine_TextGenerator_Regenerate(
        self, str, settings, TV_METHOD(KorvaEngine.TextGenerator::Regenerate(System.String, KorvaEngine.TextGenerationSettings)));
    return self->m_LastErrors;
}

// Records the request, marks the three result lists as stale, then generates from the sanitized
// settings. PopulateCached stores the returned bits in m_LastErrors.
TV_BODY(KorvaEngine_TextGenerator_Regenerate)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_Regenerate);
    (void)method;
    self->m_LastString = str;
    self->m_HasGenerated = true;
    // The lists themselves are not cleared here. Each getter refills its own list on the next
    // access, so results nobody reads are never copied out.
    self->m_CachedVerts = false;
    self->m_CachedCharacters = false;
    self->m_CachedLines = false;
    // Stores the settings as requested, before sanitizing. Take a non-dynamic font with size 14:
    // the validated size is 0, but the next request arrives with 14 again and must match. Storing
    // the validated copy would compare 14 with 0, miss the cache on every call and repeat the
    // warning.
    self->m_LastSettings = settings;
    const KorvaEngine_TextGenerationSettings validated = KorvaEngine_TextGenerator_SanitizeSettings(
        self, settings, TV_METHOD(KorvaEngine.TextGenerator::SanitizeSettings(KorvaEngine.TextGenerationSettings)));
    // Starts at 0, which means no error. The boolean result of PopulateNative is ignored, because
    // the outcome is read from these bits alone.
    uint32_t error = 0;
    KorvaEngine_TextGenerator_PopulateNative(
        self, str, validated, &error,
        TV_METHOD(KorvaEngine.TextGenerator::PopulateNative(System.String, KorvaEngine.TextGenerationSettings, System.UInt32&)));
    return int32_t(error);
}

// A dynamic font takes the settings as they are; any other, or none, has the
// size, style and best fit reset, with a warning when there is a font.
TV_BODY(KorvaEngine_TextGenerator_SanitizeSettings)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_SanitizeSettings);
    (void)method;
    (void)self;
    auto* font = reinterpret_cast<KorvaEngine_Object*>(settings.font);
    // Kept in a variable because it has two uses: it guards the get_dynamic call, and it decides
    // below whether there is a font name to put in a warning.
    const bool hasFont = KorvaEngine_Object_op_Inequality(
        font, nullptr, TV_METHOD(KorvaEngine.Object::op_Inequality(KorvaEngine.Object, KorvaEngine.Object)));
    if (hasFont && KorvaEngine_Font_get_dynamic(settings.font, TV_METHOD(KorvaEngine.Font::get_dynamic())))
        return settings;
    const TarvicMethodInfo* warn = TV_METHOD(KorvaEngine.DebugLog::LogWarningFormat(KorvaEngine.Object, System.String, System.Object[]));
    const TarvicMethodInfo* name = TV_METHOD(KorvaEngine.Object::get_name());
    // Either value alone triggers the reset of both. Size 14 with style 0 logs one warning and
    // leaves both at 0; size 0 with style 0 skips the block, so nothing is logged.
    if (settings.fontSize != 0 || int32_t(settings.fontStyle) != 0)
    {
        // Without a font the values are still reset, but silently, as get_name would have no
        // object to read from.
        if (hasFont)
            KorvaEngine_DebugLog_LogWarningFormat(
                font, TV_STR("The font '{0}' is not dynamic: its own size and style are used."),
                OneArgument(TV_CLASS(System.Object), reinterpret_cast<System_Object*>(KorvaEngine_Object_get_name(font, name))), warn);
        settings.fontSize = 0;
        settings.fontStyle = {};
    }
    // Checked apart from size and style, so a request with both a size and best fit logs two
    // warnings. Only the switch is turned off; resizeTextMinSize and resizeTextMaxSize keep their
    // values.
    if (settings.resizeTextForBestFit)
    {
        if (hasFont)
            KorvaEngine_DebugLog_LogWarningFormat(
                font, TV_STR("The font '{0}' is not dynamic: best fit is turned off."),
                OneArgument(TV_CLASS(System.Object), reinterpret_cast<System_Object*>(KorvaEngine_Object_get_name(font, name))), warn);
        settings.resizeTextForBestFit = false;
    }
    return settings;
}

// Last step before the engine: rejects a missing font and otherwise spreads the settings over the
// engine call's separate arguments. The error bits come back through the pointer, which is written
// in the no-font case as well.
TV_BODY(KorvaEngine_TextGenerator_PopulateNative)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_PopulateNative);
    (void)method;
    if (KorvaEngine_Object_op_Equality(reinterpret_cast<KorvaEngine_Object*>(settings.font), nullptr,
                                       TV_METHOD(KorvaEngine.Object::op_Equality(KorvaEngine.Object, KorvaEngine.Object))))
    {
        *error = kTextErrorNoFont;
        return false;
    }
    // Argument order matters more than usual here. The minimum size, maximum size, vertical
    // overflow and horizontal overflow are four Int32 parameters in a row, with vertical before
    // horizontal, so a swap would compile without complaint. The same goes for the extents and
    // pivot floats and for the two booleans before error.
    return KorvaEngine_TextGenerator_INTERNAL_CALL_Populate_Internal_cpp(
        self, str, settings.font, &settings.color, settings.fontSize, settings.scaleFactor, settings.lineSpacing, settings.fontStyle,
        settings.richText, settings.resizeTextForBestFit, settings.resizeTextMinSize, settings.resizeTextMaxSize, settings.verticalOverflow,
        settings.horizontalOverflow, settings.updateBounds, settings.textAnchor, settings.generationExtents.x, settings.generationExtents.y,
        settings.pivot.x, settings.pivot.y, settings.generateOutOfBounds, settings.alignByGeometry, error,
        TV_METHOD(KorvaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(
            KorvaEngine.TextGenerator, System.String, KorvaEngine.Font, KorvaEngine.Color&, System.Int32, System.Single, System.Single,
            KorvaEngine.FontStyle, System.Boolean, System.Boolean, System.Int32, System.Int32, System.Int32, System.Int32, System.Boolean,
            KorvaEngine.TextAnchor, System.Single, System.Single, System.Single, System.Single, System.Boolean, System.Boolean,
            System.UInt32&)));
}

// Measures by generating the text with altered settings and reading back the resulting rectangle.
// This goes through the same cache as ordinary requests, so the measured request becomes the last
// one, and the vertex, character and line getters then describe it.
TV_BODY(KorvaEngine_TextGenerator_MeasureWidth)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_MeasureWidth);
    (void)method;
    settings.horizontalOverflow = 1;
    settings.verticalOverflow = 1;
    // The rectangle is read back right after the generation, so the request has to ask for the
    // bounds to be updated.
    settings.updateBounds = true;
    KorvaEngine_TextGenerator_Populate(self, str, settings,
                                       TV_METHOD(KorvaEngine.TextGenerator::Populate(System.String, KorvaEngine.TextGenerationSettings)));
    return KorvaEngine_TextGenerator_get_rectExtents(self, TV_METHOD(KorvaEngine.TextGenerator::get_rectExtents())).m_Width;
}

// Differs from MeasureWidth in leaving horizontalOverflow as the caller set it. If the caller
// already passes 1 there, both methods build equal settings and the second measurement is a cache
// hit; with 0, measuring both generates twice.
TV_BODY(KorvaEngine_TextGenerator_MeasureHeight)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_MeasureHeight);
    (void)method;
    settings.verticalOverflow = 1;
    settings.updateBounds = true;
    KorvaEngine_TextGenerator_Populate(self, str, settings,
                                       TV_METHOD(KorvaEngine.TextGenerator::Populate(System.String, KorvaEngine.TextGenerationSettings)));
    return KorvaEngine_TextGenerator_get_rectExtents(self, TV_METHOD(KorvaEngine.TextGenerator::get_rectExtents())).m_Height;
}

TV_BODY(KorvaEngine_TextGenerator_get_rectExtents)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_get_rectExtents);
    (void)method;
    // Zeroed first, so the result is an empty rectangle unless the engine call fills it in.
    KorvaEngine_Rect value{};
    KorvaEngine_TextGenerator_INTERNAL_get_rectExtents(self, &value,
                                                       TV_METHOD(KorvaEngine.TextGenerator::INTERNAL_get_rectExtents(KorvaEngine.Rect&)));
    return value;
}

// Fills the list on the first access after a generation and returns it directly afterwards. The
// caller receives the generator's own list, not a copy, so its contents change when it is refilled
// after a later request.
TV_BODY(KorvaEngine_TextGenerator_get_vertices)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_get_vertices);
    (void)method;
    if (!self->m_CachedVerts)
    {
        KorvaEngine_TextGenerator_GetVerticesInternal(self, reinterpret_cast<System_Object*>(self->m_Verts),
                                                      TV_METHOD(KorvaEngine.TextGenerator::GetVerticesInternal(System.Object)));
        // Set only after the fill has returned; if that call throws, the next access tries again.
        self->m_CachedVerts = true;
    }
    return self->m_Verts;
}

// Has its own flag, so reading the characters does not cause the vertices or lines to be fetched.
TV_BODY(KorvaEngine_TextGenerator_get_characters)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_get_characters);
    (void)method;
    if (!self->m_CachedCharacters)
    {
        KorvaEngine_TextGenerator_GetCharactersInternal(self, reinterpret_cast<System_Object*>(self->m_Characters),
                                                        TV_METHOD(KorvaEngine.TextGenerator::GetCharactersInternal(System.Object)));
        self->m_CachedCharacters = true;
    }
    return self->m_Characters;
}

// Same scheme as the other two getters. Regenerate clears m_CachedLines, which is what makes this
// list refresh.
TV_BODY(KorvaEngine_TextGenerator_get_lines)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_get_lines);
    (void)method;
    if (!self->m_CachedLines)
    {
        KorvaEngine_TextGenerator_GetLinesInternal(self, reinterpret_cast<System_Object*>(self->m_Lines),
                                                   TV_METHOD(KorvaEngine.TextGenerator::GetLinesInternal(System.Object)));
        self->m_CachedLines = true;
    }
    return self->m_Lines;
}

// Fills a list supplied by the caller. It neither reads nor sets m_CachedVerts, so every call asks
// the engine again and the generator's own list is left alone.
TV_BODY(KorvaEngine_TextGenerator_GetVertices)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_GetVertices);
    (void)method;
    KorvaEngine_TextGenerator_GetVerticesInternal(self, reinterpret_cast<System_Object*>(vertices),
                                                  TV_METHOD(KorvaEngine.TextGenerator::GetVerticesInternal(System.Object)));
}

// Writes into the caller's list on every call, bypassing m_Characters and its flag.
TV_BODY(KorvaEngine_TextGenerator_GetCharacters)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_GetCharacters);
    (void)method;
    KorvaEngine_TextGenerator_GetCharactersInternal(self, reinterpret_cast<System_Object*>(characters),
                                                    TV_METHOD(KorvaEngine.TextGenerator::GetCharactersInternal(System.Object)));
}

// The caller's list is filled directly, without touching m_Lines or its flag.
TV_BODY(KorvaEngine_TextGenerator_GetLines)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_GetLines);
    (void)method;
    KorvaEngine_TextGenerator_GetLinesInternal(self, reinterpret_cast<System_Object*>(lines),
                                               TV_METHOD(KorvaEngine.TextGenerator::GetLinesInternal(System.Object)));
}

// The generator counts one end position past the last character.
TV_BODY(KorvaEngine_TextGenerator_get_visibleCharacterCount)
{
    TV_METHOD_INIT(KorvaEngine_TextGenerator_get_visibleCharacterCount);
    (void)method;
    // A character count of 6 therefore gives 5 visible characters.
    return KorvaEngine_TextGenerator_get_characterCount(self, TV_METHOD(KorvaEngine.TextGenerator::get_characterCount())) - 1;
}
