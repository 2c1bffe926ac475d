// The masks and text against their peers in one run: 100 UI labels of 10
// characters given new texts every frame and rebuilt by the registry pass,
// against 100 TextMesh.text changes laid out through the text module's mesh
// cache, both on one dynamic DejaVu Sans font; and the stencil-material
// cache's Add and Remove of one held key 10,000 times against 10,000 copies of
// the same material.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <functional>
#include <vector>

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
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Shaders/Core/GraphicsCaps.h"
#include "Runtime/Shaders/Materials/Material.h"
#include "Runtime/Shaders/Materials/MaterialHooks.h"
#include "Runtime/Shaders/Tests/BakedShaderLoad.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/FontClassSetup.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGeneratorCache.h"
#include "Runtime/Text/TextModule.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TexturePage.h"
#include "Runtime/UI/RectTransform.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"

namespace
{
// Times text changes and stencil materials, each against a simpler road to a like result. Both
// text runs take the same font, size, label count and text pattern, and both material runs start
// from the same base material and do the same number of rounds. The font and the base material are
// made on first use and kept for later benchmarks, while labels, meshes and copies belong to one
// run. main wraps the whole run in the text and shader services, which must be up before any of
// these objects is made.
constexpr int kMasksTextLabels = 100;
constexpr int kMasksTextRounds = 10000;
// The mesh cache expires entries in the frame loop, which these runs lack; an
// untimed flush every few frames stands for that expiry.
constexpr int64_t kFramesPerCacheFlush = 5;

// Filled through the address main hands to the runner; class lookups before that would dereference
// null.
MonoManager* s_MasksTextManager = nullptr;

TarvicClass* MasksTextClass(const char* assembly, const char* namespaze, const char* name)
{
    return reinterpret_cast<TarvicClass*>(s_MasksTextManager->GetScriptingClass(assembly, namespaze, name));
}

// A dynamic font of size 16 over DejaVu Sans, made once.
TextRendering::Font& MasksTextFont()
{
    // Shared by the labels and the text meshes, so neither side is measured on a font of its own.
    // Whichever benchmark comes first pays for making it, outside its timed loop.
    static TextRendering::Font* s_Font = nullptr;
    if (s_Font != nullptr)
        return *s_Font;
    // The empty callback leaves the font's content as the helper sets it up.
    s_Font = &font_testing::MakeDynamicDejaVuFont(16, [](TextRendering::FontContent&) {});
    return *s_Font;
}

// Ten characters: the label's number and the frame's.
System_String* LabelText(int label, int64_t frame)
{
    char text[16];
    // Label 7 in frame 42 gives "007:000042": 3 + 1 + 6 = 10 characters, which with the terminator
    // fit the buffer of 16. The modulo keeps the frame at six digits, so the length stays constant
    // however long the benchmark runs.
    std::snprintf(text, sizeof(text), "%03d:%06d", label, static_cast<int>(frame % 1000000));
    return reinterpret_cast<System_String*>(tarvic::vm::String::New(text));
}

// 100 labels on one overlay canvas, each laid out once.
class UILabels
{
public:
    UILabels()
    {
        auto* font = reinterpret_cast<KorvaEngine_Font*>(ScriptingWrapperFor(&MasksTextFont()));
        auto* textClass = reinterpret_cast<ScriptingClass*>(MasksTextClass("KorvaEngine.UI.dll", "KorvaEngine.UI", "Text"));
        m_Canvas = CreateGameObjectWithComponents("Canvas", "RectTransform", "Canvas", nullptr);
        for (int i = 0; i < kMasksTextLabels; ++i)
        {
            GameObject* holder = CreateGameObjectWithComponents("Label", "RectTransform", "CanvasRenderer", nullptr);
            // Parented to the canvas before the text script is added, so the script starts out
            // under its canvas.
            holder->GetTransform().SetParent(&m_Canvas->GetTransform());
            static_cast<UI::RectTransform&>(holder->GetTransform()).SetSizeDelta(Vector2f(160.0f, 30.0f));
            auto* behaviour =
                static_cast<MonoBehaviour*>(AddComponentWithRequirements(*holder, MonoBehaviour::kClassID, textClass, nullptr));
            auto* text = reinterpret_cast<KorvaEngine_UI_Text*>(behaviour->GetInstance());
            KorvaEngine_UI_Text_set_font(text, font, nullptr);
            // The size the font was made with and the one the text mesh peer sets.
            KorvaEngine_UI_Text_set_fontSize(text, 16, nullptr);
            KorvaEngine_UI_Text_set_text(text, LabelText(i, 0), nullptr);
            m_Texts.push_back(text);
        }
        // The result is dropped; the call is there so that the registry exists before the canvas
        // event below is sent.
        KorvaEngine_UI_CanvasUpdateRegistry_get_instance(nullptr);
        // Runs the first layout of the frame 0 texts here, so that it does not fall into the first
        // timed frame.
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
    }
    ~UILabels() { DestroyObjectHighLevel(m_Canvas); }
    // A copy would have its destructor destroy the same canvas a second time.
    UILabels(const UILabels&) = delete;
    UILabels& operator=(const UILabels&) = delete;

    const std::vector<KorvaEngine_UI_Text*>& Texts() const { return m_Texts; }

private:
    GameObject* m_Canvas = nullptr;
    std::vector<KorvaEngine_UI_Text*> m_Texts;
};

void UITextChangesAndRebuilds(benchmark::State& state)
{
    const UILabels labels;
    int64_t frame = 0;
    for (auto _ : state)
    {
        // Counts from 1, because the constructor already showed the texts of frame 0; the first
        // timed change is thus a real one.
        ++frame;
        for (int i = 0; i < kMasksTextLabels; ++i)
            KorvaEngine_UI_Text_set_text(labels.Texts()[static_cast<size_t>(i)], LabelText(i, frame), nullptr);
        // The setters and this pass are timed together, and so is the making of the strings, which
        // the peer's loop pays for as well.
        KorvaEngine_Canvas_SendWillRenderCanvases(nullptr);
    }
    state.SetItemsProcessed(state.iterations() * kMasksTextLabels);
}
BENCHMARK(UITextChangesAndRebuilds)->Unit(benchmark::kMicrosecond);

// The peer: 100 text meshes on the same font at the same size.
void TextMeshChanges(benchmark::State& state)
{
    TextRendering::Font& font = MasksTextFont();
    GameObject* root = CreateGameObjectWithComponents("Meshes", "Transform", nullptr);
    std::vector<KorvaEngine_TextMesh*> meshes;
    for (int i = 0; i < kMasksTextLabels; ++i)
    {
        GameObject* holder = CreateGameObjectWithComponents("Label", "Transform", "TextMesh", nullptr);
        holder->GetTransform().SetParent(&root->GetTransform());
        // The component was named in the creation call just above, so the query finds it and the
        // downcast matches its type.
        auto* textMesh = static_cast<TextRenderingPrivate::TextMesh*>(
            holder->QueryComponentByType(TextRenderingPrivate::TextMesh::GetClassRecordStatic()));
        // The font is given by instance ID, not by pointer.
        textMesh->SetFont(font.GetInstanceID());
        textMesh->SetFontSize(16);
        meshes.push_back(reinterpret_cast<KorvaEngine_TextMesh*>(ScriptingWrapperFor(textMesh)));
        // Frame 0 is set untimed, as the UI labels do, so both loops start by replacing an
        // existing text.
        KorvaEngine_TextMesh_set_text(meshes.back(), LabelText(i, 0), nullptr);
    }
    int64_t frame = 0;
    for (auto _ : state)
    {
        ++frame;
        for (int i = 0; i < kMasksTextLabels; ++i)
            KorvaEngine_TextMesh_set_text(meshes[static_cast<size_t>(i)], LabelText(i, frame), nullptr);
        // Label and frame number together make each text new, so five frames bring 5 x 100 = 500
        // texts the cache has not seen. Without the flush they would pile up for as long as the
        // benchmark runs.
        if (frame % kFramesPerCacheFlush == 0)
        {
            state.PauseTiming();
            TextRendering::FlushTextMeshGenerators();
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations() * kMasksTextLabels);
    DestroyObjectHighLevel(root);
    // Leaves no cached texts of this run behind for the next benchmark.
    TextRendering::FlushTextMeshGenerators();
}
BENCHMARK(TextMeshChanges)->Unit(benchmark::kMicrosecond);

// A material of the baked built-in "UI/Default", which carries the stencil
// properties; made once.
KorvaEngine_Material* StencilBaseMaterial()
{
    // Stays null when loading fails, so the next caller tries again; callers have to check for a
    // null result.
    static Material* s_Material = nullptr;
    if (s_Material == nullptr)
    {
        std::string error;
        Shader* shader = LoadBakedShaderForTest(KORVA_BUILTIN_SHADER_FILE, "UI/Default", error);
        if (shader == nullptr)
        {
            std::fprintf(stderr, "%s\n", error.c_str());
            return nullptr;
        }
        s_Material = Material::CreateMaterial(shader, 0);
    }
    return reinterpret_cast<KorvaEngine_Material*>(ScriptingWrapperFor(s_Material));
}

KorvaEngine_Material* AddStencil(KorvaEngine_Material* base)
{
    // The arguments are the same in every call, which is what makes all calls share one key. In
    // the order of the callee's name, 1 is the first Int32, 2 the StencilOp, 8 the
    // CompareFunction, 15 the ColorWriteMask and the two 255s the last Int32s.
    return KorvaEngine_UI_StencilMaterial_Add_Material_Int32_StencilOp_CompareFunction_ColorWriteMask_Int32_Int32(base, 1, 2, 8, 15, 255,
                                                                                                                  255, nullptr);
}

// One holder keeps the key, as a mask keeps its material, so each round's Add
// finds the entry and its Remove only counts down.
void StencilAddAndRemoveOneKey(benchmark::State& state)
{
    KorvaEngine_Material* base = StencilBaseMaterial();
    if (base == nullptr)
    {
        // The return has to follow, since marking the run as skipped does not leave the function.
        state.SkipWithError("no built-in UI/Default shader");
        return;
    }
    KorvaEngine_Material* held = AddStencil(base);
    for (auto _ : state)
    {
        for (int i = 0; i < kMasksTextRounds; ++i)
        {
            // The entry's count goes from one to two and back in each round. Without the held
            // reference, Remove would drop the last use and the next Add would have to build the
            // material again.
            KorvaEngine_Material* material = AddStencil(base);
            KorvaEngine_UI_StencilMaterial_Remove(material, nullptr);
        }
    }
    // Gives back the held use and then empties the cache, so a repeated run starts from the same
    // state.
    KorvaEngine_UI_StencilMaterial_Remove(held, nullptr);
    KorvaEngine_UI_StencilMaterial_ClearAll(nullptr);
    state.SetItemsProcessed(state.iterations() * kMasksTextRounds);
}
BENCHMARK(StencilAddAndRemoveOneKey)->Unit(benchmark::kMillisecond);

// The peer: new Material(base) as a script makes it; the copies are destroyed
// untimed after each round.
void MaterialCopies(benchmark::State& state)
{
    KorvaEngine_Material* base = StencilBaseMaterial();
    if (base == nullptr)
    {
        state.SkipWithError("no built-in UI/Default shader");
        return;
    }
    // Looked up once, outside the loop, so the timing covers making materials and not finding
    // their class.
    TarvicClass* materialClass = MasksTextClass("KorvaEngine.dll", "KorvaEngine", "Material");
    std::vector<KorvaEngine_Material*> copies(kMasksTextRounds);
    for (auto _ : state)
    {
        // Iterates by reference so that the new pointers land in the vector, where the untimed
        // loop finds them for destruction.
        for (KorvaEngine_Material*& copy : copies)
        {
            copy = reinterpret_cast<KorvaEngine_Material*>(tarvic::vm::Object::New(materialClass));
            // New has merely allocated the object; this constructor does the copying from base.
            KorvaEngine_Material_ctor(copy, base, nullptr);
        }
        state.PauseTiming();
        // Destroyed every iteration, otherwise 10,000 more materials would stay alive with each
        // one and slow the later ones.
        for (KorvaEngine_Material* copy : copies)
            KorvaEngine_Object_DestroyImmediate_Object(reinterpret_cast<KorvaEngine_Object*>(copy), nullptr);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kMasksTextRounds);
}
BENCHMARK(MaterialCopies)->Unit(benchmark::kMillisecond);
} // namespace

int main(int argc, char** argv)
{
    // The runner receives a function that takes the actual run and decides what surrounds it.
    // Capturing run by reference is fine because RunInUITextServices calls its argument before it
    // returns.
    return RunUIBenchmarks(argc, argv, &s_MasksTextManager,
                           [](const std::function<void()>& run)
                           {
                               RunInUITextServices(
                                   [&run]
                                   {
                                       // Set innermost: the shader services come up after the text
                                       // services and are unset before them.
                                       SetShaderServices(&GetMaterialShaderServices());
                                       run();
                                       SetShaderServices(nullptr);
                                   });
                           });
}
