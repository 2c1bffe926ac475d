/*
 * Conversions of the text generator and its settings are refused in both directions, each by
 * raising a fixed message before either argument is touched.
 */
#include "Runtime/ScriptingBindings/TextGenerationMarshal.h"

#include "Runtime/ScriptingBindings/MarshalRefusal.h"

namespace
{
// Shared by both directions, so the script sees the same text whichever way the conversion was
// going.
const char kSettingsFontField[] =
    "Cannot marshal field 'font' of type 'TextGenerationSettings': Reference type field marshaling is not supported.";
// The generator's refusal names the settings field and says no more.
const char kGeneratorLastSettingsField[] = "Cannot marshal field 'm_LastSettings' of type 'TextGenerator'.";
} // namespace

namespace korva::bindings
{
void TextGenerationSettingsToNative(const KorvaEngine_TextGenerationSettings*, TextGenerationSettingsNative&)
{
    // This call must not return: the function is declared [[noreturn]], and reaching its end would
    // be undefined behaviour.
    RaiseMarshalRefusal(kSettingsFontField);
}

void TextGenerationSettingsFromNative(const TextGenerationSettingsNative&, KorvaEngine_TextGenerationSettings*)
{
    RaiseMarshalRefusal(kSettingsFontField);
}

// Empty because no conversion gets far enough to allocate anything.
void CleanUpTextGenerationSettings(TextGenerationSettingsNative&)
{
}

void TextGeneratorToNative(const KorvaEngine_TextGenerator*, TextGeneratorNative&)
{
    RaiseMarshalRefusal(kGeneratorLastSettingsField);
}

void TextGeneratorFromNative(const TextGeneratorNative&, KorvaEngine_TextGenerator*)
{
    RaiseMarshalRefusal(kGeneratorLastSettingsField);
}

void CleanUpTextGenerator(TextGeneratorNative&)
{
}
} // namespace korva::bindings
