#pragma once

// The text generator and its settings as native code would see them, their
// fields in order (a flag as a 4-byte value). The settings start with the font,
// a reference with no native form, and the generator holds a copy of the last
// settings, so every conversion refuses with a MarshalDirectiveException and
// writes nothing; the clean-ups have nothing to free. The populate call takes
// the settings field by field instead.

#include <cstdint>

struct KorvaEngine_TextGenerationSettings;
struct KorvaEngine_TextGenerator;

namespace korva::bindings
{
struct TextGenerationSettingsNative
{
    void* font;
    float color[4];
    int32_t fontSize;
    float lineSpacing;
    int32_t richText;
    float scaleFactor;
    int32_t fontStyle;
    int32_t textAnchor;
    int32_t alignByGeometry;
    int32_t resizeTextForBestFit;
    int32_t resizeTextMinSize;
    int32_t resizeTextMaxSize;
    int32_t updateBounds;
    int32_t verticalOverflow;
    int32_t horizontalOverflow;
    float generationExtents[2];
    float pivot[2];
    int32_t generateOutOfBounds;
};

struct TextGeneratorNative
{
    intptr_t generator;
    char* lastString;
    TextGenerationSettingsNative lastSettings;
    int32_t hasGenerated;
    int32_t lastErrors;
    void* vertices;
    void* characters;
    void* lines;
    int32_t cachedVertices;
    int32_t cachedCharacters;
    int32_t cachedLines;
};

// Both raise "Cannot marshal field 'font' of type 'TextGenerationSettings': ...".
[[noreturn]] void TextGenerationSettingsToNative(const KorvaEngine_TextGenerationSettings* managed, TextGenerationSettingsNative& native);
[[noreturn]] void TextGenerationSettingsFromNative(const TextGenerationSettingsNative& native, KorvaEngine_TextGenerationSettings* managed);
void CleanUpTextGenerationSettings(TextGenerationSettingsNative& native);

// Both raise "Cannot marshal field 'm_LastSettings' of type 'TextGenerator'.".
[[noreturn]] void TextGeneratorToNative(const KorvaEngine_TextGenerator* managed, TextGeneratorNative& native);
[[noreturn]] void TextGeneratorFromNative(const TextGeneratorNative& native, KorvaEngine_TextGenerator* managed);
void CleanUpTextGenerator(TextGeneratorNative& native);
} // namespace korva::bindings
