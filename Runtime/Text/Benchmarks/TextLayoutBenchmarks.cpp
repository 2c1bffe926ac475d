// Text layout against its peers, in one run, on a dynamic DejaVu Sans font
// (glyphs in the atlas before timing) over the null device: a 1,000-character
// paragraph laid out with wrapping, kerning and centred lines against a loop
// that looks up the same advances and sums them into positions; a cache hit
// against a UTF-16 compare plus a settings compare; and best fit over sizes
// 10 to 40, whose layout count is checked (at most log2(31) + 2, rounded up).

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Runtime/Text/Font.h"
#include "Runtime/Text/FontAtlas.h"
#include "Runtime/Text/NativeTextGenerator.h"
#include "Runtime/Text/Tests/FontClassSetup.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
TextRendering::Font& BenchFont()
{
    static TextRendering::Font* s_Font = nullptr;
    if (s_Font != nullptr)
        return *s_Font;
    font_testing::StartFontClassesOnNullDevice();
    s_Font = &font_testing::MakeDynamicDejaVuFont(
        16,
        [](TextRendering::FontContent& content)
        {
            // Pairs of the paragraph's letters, so that kerning is looked up and applied.
            for (const char* pair : {"AV", "To", "Te", "Wa", "ye", "ov", "ar", "LT"})
                content.m_KerningValues.values.push_back({{static_cast<uint16_t>(pair[0]), static_cast<uint16_t>(pair[1])}, -1.0f});
            content.m_KerningValues.Sort();
        });
    return *s_Font;
}

std::string Paragraph()
{
    const std::string sentence = "To wave a yellow Avocado over Tea and LT wars, one tap turns the piece left again. ";
    std::string text;
    while (text.size() < 1000)
        text += sentence;
    text.resize(1000);
    return text;
}

TextRendering::TextMeshGenerator::Settings ParagraphSettings()
{
    TextRendering::TextMeshGenerator::Settings settings;
    settings.fontSize = 16;
    settings.maxWidth = 400.0f;
    settings.alignment = 1;
    return settings;
}

void BM_LayoutParagraph(benchmark::State& state)
{
    TextRendering::Font& font = BenchFont();
    const UTF16String text(Paragraph().c_str());
    dynamic_array<UIVertex> output(MemLabel::DynamicArray);
    output.resize_initialized(static_cast<size_t>(text.GetLength()) * 4 + 4, TextRendering::MakeDefaultUIVertex());
    for (auto _ : state)
    {
        TextRendering::TextMeshGenerator generator(text, font.GetContent(), ParagraphSettings(), output);
        generator.Generate();
        benchmark::DoNotOptimize(generator.LayoutCharacters());
        benchmark::DoNotOptimize(output.data());
    }
}
BENCHMARK(BM_LayoutParagraph);

// The peer: the same advances looked up and summed into one position per
// character.
void BM_SumAdvances(benchmark::State& state)
{
    TextRendering::Font& font = BenchFont();
    const UTF16String text(Paragraph().c_str());
    std::vector<float> positions(static_cast<size_t>(text.GetLength()) + 1);
    TextRendering::EnsureCharactersInAtlas(font.GetContent(), reinterpret_cast<const char16_t*>(text.GetData()), text.GetLength(), 16, 0,
                                           nullptr, 1.0f);
    for (auto _ : state)
    {
        float x = 0.0f;
        for (int32_t i = 0; i < text.GetLength(); ++i)
        {
            positions[static_cast<size_t>(i)] = x;
            x += font.GetCharacterAdvance(text.GetData()[i], 16, 0);
        }
        positions.back() = x;
        benchmark::DoNotOptimize(positions.data());
    }
}
BENCHMARK(BM_SumAdvances);

void BM_CacheHit(benchmark::State& state)
{
    TextRendering::Font& font = BenchFont();
    const UTF16String text("Level 12 of 56: one tap turns left");
    TextRendering::TextMeshSettings settings;
    TextRendering::GetTextMeshGenerator(text, &font, settings);
    for (auto _ : state)
        benchmark::DoNotOptimize(&TextRendering::GetTextMeshGenerator(text, &font, settings));
}
BENCHMARK(BM_CacheHit);

// The peer: what a hit must do at least, one text compare and one settings compare.
void BM_TextAndSettingsCompare(benchmark::State& state)
{
    const UTF16String text("Level 12 of 56: one tap turns left");
    const UTF16String stored("Level 12 of 56: one tap turns left");
    TextRendering::TextMeshSettings a, b;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a.anchor);
        const bool same = text.GetLength() == stored.GetLength() &&
                          std::memcmp(text.GetData(), stored.GetData(), static_cast<size_t>(text.GetLength()) * 2) == 0 &&
                          std::memcmp(&a, &b, sizeof(a)) == 0;
        benchmark::DoNotOptimize(same);
    }
}
BENCHMARK(BM_TextAndSettingsCompare);

void BM_BestFit(benchmark::State& state)
{
    TextRendering::Font& font = BenchFont();
    TextGenerationSettings settings;
    settings.fontSize = 14;
    settings.lineSpacing = 1.0f;
    settings.scaleFactor = 1.0f;
    settings.resizeTextForBestFit = true;
    settings.resizeTextMinSize = 10;
    settings.resizeTextMaxSize = 40;
    settings.generationExtents = Vector2f(100.0f, 30.0f);
    settings.pivot = Vector2f(0.5f, 0.5f);
    TextGeneratorRecord record;
    const EngineString text("One tap turns the piece left.");
    int32_t layouts = 0;
    for (auto _ : state)
    {
        uint32_t error = 0;
        TextRendering::NativeTextGenerator::Populate(record, text, &font.GetContent(), ColorRGBA32(255, 255, 255, 255), settings, error,
                                                     &layouts);
    }
    const int32_t bound = static_cast<int32_t>(std::ceil(std::log2(31.0))) + 2;
    state.counters["layouts"] = layouts;
    if (layouts > bound)
        state.SkipWithError("best fit laid the text out more than log2(31) + 2 times");
}
BENCHMARK(BM_BestFit);
} // namespace

BENCHMARK_MAIN();
