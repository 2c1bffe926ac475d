// The input field's label against its peer in one run: UpdateLabel of a
// focused single-line field holding 2,000 characters (its layout, the range
// that keeps the caret at the end in view and the cut label text) against
// TextGenerator.Populate of the same text with the same settings alone. Two
// texts that differ in their last character alternate, so every round lays
// out anew on one dynamic DejaVu Sans font.

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "Converted/KorvaEngine.UI/Benchmarks/UIBenchmarkMain.h"
#include "Converted/KorvaEngine.UI/Benchmarks/UITextBenchmarkServices.h"
#include "Runtime/Canvas/CanvasPage.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/NullGfxDevice.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/Lifecycle/Destroy.h"
#include "Runtime/Meshes/MeshPage.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Services/Canvas.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/FontClassSetup.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
constexpr int kInputCharacters = 2000;

MonoManager* s_InputManager = nullptr;

ScriptingClass* InputClass(const char* name)
{
    return reinterpret_cast<ScriptingClass*>(s_InputManager->GetScriptingClass("KorvaEngine.UI.dll", "KorvaEngine.UI", name));
}

TextRendering::Font& InputFont()
{
    static TextRendering::Font* s_Font = nullptr;
    if (s_Font == nullptr)
        s_Font = &font_testing::MakeDynamicDejaVuFont(16, [](TextRendering::FontContent&) {});
    return *s_Font;
}

// 2,000 characters of words, ending in the given letter.
System_String* LongText(char last)
{
    std::string text;
    while (text.size() < kInputCharacters - 1)
        text += "lumora ";
    text.resize(kInputCharacters - 1);
    text.push_back(last);
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text.c_str()));
}

// A focused field 200 wide over its label, the caret at the text's end.
class FocusedField
{
public:
    FocusedField()
    {
        m_Canvas = CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
        GameObject* holder = CreateGameObjectWithComponents("Field", "RectTransform", nullptr);
        holder->GetTransform().SetParent(&m_Canvas->GetTransform());
        GameObject* label = CreateGameObjectWithComponents("Label", "RectTransform", "CanvasRenderer", nullptr);
        label->GetTransform().SetParent(&holder->GetTransform());
        static_cast<UI::RectTransform&>(label->GetTransform()).SetSizeDelta(Vector2f(200.0f, 30.0f));
        auto* text = reinterpret_cast<KorvaEngine_UI_Text*>(
            static_cast<MonoBehaviour*>(AddComponentWithRequirements(*label, MonoBehaviour::kClassID, InputClass("Text"), nullptr))
                ->GetInstance());
        KorvaEngine_UI_Text_set_font(text, reinterpret_cast<KorvaEngine_Font*>(ScriptingWrapperFor(&InputFont())), nullptr);
        KorvaEngine_UI_Text_set_fontSize(text, 16, nullptr);
        m_Field = reinterpret_cast<KorvaEngine_UI_InputField*>(
            static_cast<MonoBehaviour*>(AddComponentWithRequirements(*holder, MonoBehaviour::kClassID, InputClass("InputField"), nullptr))
                ->GetInstance());
        m_Field->m_TextComponent = text;
        m_Field->m_AllowInput = true;
        m_Texts[0] = LongText('a');
        m_Texts[1] = LongText('b');
        // The label's own rebuild puts the letters in the font's atlas.
        KorvaEngine_UI_Text_set_text(text, m_Texts[0], nullptr);
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
        KorvaEngine_UI_Text_set_text(text, m_Texts[1], nullptr);
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
        Show(0);
    }
    ~FocusedField() { DestroyObjectHighLevel(m_Canvas); }
    FocusedField(const FocusedField&) = delete;
    FocusedField& operator=(const FocusedField&) = delete;

    void Show(int which)
    {
        m_Field->m_Text = m_Texts[which];
        m_Field->m_CaretPosition = m_Field->m_CaretSelectPosition = kInputCharacters;
        KorvaEngine_UI_InputField_ForceLabelUpdate(m_Field, nullptr);
    }

    // The settings UpdateLabel lays its text out with.
    KorvaEngine_TextGenerationSettings Settings() const
    {
        KorvaEngine_UI_Text* text = m_Field->m_TextComponent;
        const KorvaEngine_Rect rect = KorvaEngine_RectTransform_get_rect(
            KorvaEngine_UI_Graphic_get_rectTransform(reinterpret_cast<KorvaEngine_UI_Graphic*>(text), nullptr), nullptr);
        KorvaEngine_TextGenerationSettings settings =
            KorvaEngine_UI_Text_GetGenerationSettings(text, KorvaEngine_Vector2{rect.m_Width, rect.m_Height}, nullptr);
        settings.generateOutOfBounds = true;
        return settings;
    }

    // The caret at the end of text far wider than the label scrolls it: the
    // shown range starts near the end. At 0 the glyphs had no width and the
    // figure would leave out the cut to the visible range.
    bool Scrolled() const { return m_Field->m_DrawStart > kInputCharacters / 2; }

    System_String* Text(int which) const { return m_Texts[which]; }
    KorvaEngine_UI_InputField* Field() const { return m_Field; }

private:
    GameObject* m_Canvas = nullptr;
    KorvaEngine_UI_InputField* m_Field = nullptr;
    System_String* m_Texts[2] = {};
};

void InputFieldUpdateLabel(benchmark::State& state)
{
    FocusedField field;
    if (!field.Scrolled())
    {
        state.SkipWithError("the label did not scroll: its font laid the text out without width");
        return;
    }
    int which = 0;
    for (auto _ : state)
    {
        which ^= 1;
        field.Show(which);
    }
    // Where the shown range starts: above 0 when the label scrolled.
    state.counters["drawStart"] = double(field.Field()->m_DrawStart);
}
BENCHMARK(InputFieldUpdateLabel)->Unit(benchmark::kMicrosecond);

// The peer: the same texts laid out by a generator of their own.
void TextGeneratorPopulate(benchmark::State& state)
{
    FocusedField field;
    if (!field.Scrolled())
    {
        state.SkipWithError("the label did not scroll: its font laid the text out without width");
        return;
    }
    const KorvaEngine_TextGenerationSettings settings = field.Settings();
    auto* generator = reinterpret_cast<KorvaEngine_TextGenerator*>(tarvic::vm::Object::New(
        reinterpret_cast<TarvicClass*>(s_InputManager->GetScriptingClass("KorvaEngine.dll", "KorvaEngine", "TextGenerator"))));
    KorvaEngine_TextGenerator_ctor_0(generator, nullptr);
    int which = 0;
    for (auto _ : state)
    {
        which ^= 1;
        benchmark::DoNotOptimize(KorvaEngine_TextGenerator_Populate(generator, field.Text(which), settings, nullptr));
    }
}
BENCHMARK(TextGeneratorPopulate)->Unit(benchmark::kMicrosecond);
} // namespace

int main(int argc, char** argv)
{
    return RunUIBenchmarks(argc, argv, &s_InputManager, RunInUITextServices);
}
