#include "tools/LevelTool/GameScenes.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "tools/LevelTool/LevelArt.h"
#include "tools/LevelTool/LevelCheck.h"

namespace
{
// ---- writing description lines ---------------------------------------------------------

std::string Quoted(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out.push_back('\\');
        out.push_back(c);
    }
    return out + "\"";
}

// The fewest significant digits that read back as the same float (nine
// always do).
std::string Number(float value)
{
    char text[32];
    for (int digits = 6; digits <= 9; ++digits)
    {
        snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(value));
        if (std::strtof(text, nullptr) == value)
            break;
    }
    return text;
}

std::string Numbers(const Vector3f& v)
{
    return Number(v.x) + " " + Number(v.y) + " " + Number(v.z);
}

struct Colour
{
    float r, g, b, a;
};

std::string Numbers(const Colour& c)
{
    return Number(c.r) + " " + Number(c.g) + " " + Number(c.b) + " " + Number(c.a);
}

constexpr Colour kWhite{1.0f, 1.0f, 1.0f, 1.0f};
constexpr Colour kBackground{0.07f, 0.08f, 0.12f, 1.0f};

// What a sprite renderer shows: an image of the atlas (or the title's own
// texture) at a world width and height.
struct SpriteLook
{
    std::string image;
    float width;
    float height;
};

constexpr const char* kSpriteMaterialAsset = "SpriteMaterial";
// The canvas scaler's reference pixels per unit: a sprite at this density
// shows one texel a canvas unit, so the button's sliced border stays whole.
constexpr float kCanvasPixelsPerUnit = 100.0f;
// The whole button image with its border, which the canvas buttons slice.
const SpriteLook kSlicedButton{"button", 0.0f, 0.0f};

// The art one scene refers to: a sprite asset per image and world size, each
// the largest centred part of the image with the size's aspect at the pixels
// per unit that give that size, and the textures they come from.
class SceneArt
{
public:
    std::string SpriteFor(const SpriteLook& look)
    {
        const std::string name = look.image + "_" + Number(look.width) + "x" + Number(look.height);
        for (const Entry& entry : m_Sprites)
        {
            if (entry.name == name)
                return name;
        }
        m_Sprites.push_back({name, look});
        return name;
    }
    int32_t NextSortingOrder() { return m_NextOrder++; }

    std::vector<std::string> AssetLines(const std::string& artFolder) const
    {
        const std::string folder = artFolder.empty() ? std::string("art") : artFolder;
        std::vector<std::string> lines;
        bool title = false;
        for (const Entry& entry : m_Sprites)
            title = title || entry.look.image == "title";
        lines.push_back("asset Atlas texture " + Quoted(folder + "/atlas.png") + " filter bilinear wrap clamp");
        if (title)
            lines.push_back("asset Title texture " + Quoted(folder + "/title.png") + " filter bilinear wrap clamp");
        lines.push_back("asset Fader texture " + Quoted(folder + "/fader.png") + " filter point wrap clamp");
        lines.push_back(std::string("asset ") + kSpriteMaterialAsset + " material Korva/Sprite");
        const ArtAtlas atlas = MakeArtAtlas();
        for (const Entry& entry : m_Sprites)
        {
            ArtAtlasRect rect;
            std::string texture = "Atlas";
            if (entry.look.image == "title")
            {
                rect.name = "title";
                rect.width = 256;
                rect.height = 256;
                texture = "Title";
            }
            for (const ArtAtlasRect& packed : atlas.rects)
            {
                if (packed.name == entry.look.image)
                    rect = packed;
            }
            // The centred part with the look's aspect; a look without a size
            // is the whole image at the canvas's 100 pixels a unit.
            const bool whole = entry.look.width == 0.0f;
            float w = static_cast<float>(rect.width);
            float h = static_cast<float>(rect.height);
            const float aspect = whole ? w / h : entry.look.width / entry.look.height;
            if (w / h > aspect)
                w = std::floor(h * aspect);
            else
                h = std::floor(w / aspect);
            w = std::max(w, 1.0f);
            h = std::max(h, 1.0f);
            const float ppu = whole ? kCanvasPixelsPerUnit : w / entry.look.width;
            const float x = static_cast<float>(rect.x) + std::floor((static_cast<float>(rect.width) - w) * 0.5f);
            const float y = static_cast<float>(rect.y) + std::floor((static_cast<float>(rect.height) - h) * 0.5f);
            std::string line = "asset " + entry.name + " sprite " + texture + " rect " + Number(x) + " " + Number(y) + " " + Number(w) +
                               " " + Number(h) + " ppu " + Number(ppu) + " packed rectangle";
            if (rect.border[0] != 0 && w == static_cast<float>(rect.width) && h == static_cast<float>(rect.height))
                line += " border " + std::to_string(rect.border[0]) + " " + std::to_string(rect.border[1]) + " " +
                        std::to_string(rect.border[2]) + " " + std::to_string(rect.border[3]);
            lines.push_back(line);
        }
        return lines;
    }

private:
    struct Entry
    {
        std::string name;
        SpriteLook look;
    };
    std::vector<Entry> m_Sprites;
    int32_t m_NextOrder = 0;
};

struct ObjectOptions
{
    std::string parent;
    Vector3f position{0.0f, 0.0f, 0.0f};
    float angle = 0.0f;
    Vector3f scale{1.0f, 1.0f, 1.0f};
    bool active = true;
    std::string tag;
    // A rect transform of this size in place of the transform when set.
    Vector2f rect{0.0f, 0.0f};
};

class SceneText
{
public:
    void Line(const std::string& line) { m_Text += line + "\n"; }

    void Object(const std::string& name, const ObjectOptions& options = {})
    {
        std::string line = "object " + name;
        if (!options.parent.empty())
            line += " parent " + options.parent;
        if (options.position != Vector3f(0.0f, 0.0f, 0.0f))
            line += " position " + Numbers(options.position);
        if (options.angle != 0.0f)
            line += " rotation 0 0 " + Number(options.angle);
        if (options.scale != Vector3f(1.0f, 1.0f, 1.0f))
            line += " scale " + Numbers(options.scale);
        if (!options.active)
            line += " active false";
        if (!options.tag.empty())
            line += " tag " + options.tag;
        if (options.rect != Vector2f(0.0f, 0.0f))
            line += " rect " + Number(options.rect.x) + " " + Number(options.rect.y);
        Line(line);
    }

    void Box(const Vector2f& size, bool trigger)
    {
        Line("component BoxCollider2D");
        if (trigger)
            Line("bool m_IsTrigger true");
        Line("Vector2 m_Size " + Number(size.x) + " " + Number(size.y));
        Line("end");
    }

    // A sprite renderer showing the image at the world size, with the sprite
    // material and a sorting order of its own: no two sprites of a scene
    // share a key, so no frame depends on how equal keys fall.
    void Sprite(const Colour& colour, const SpriteLook& look)
    {
        Line("component SpriteRenderer");
        Line("ref m_Sprite " + m_Art.SpriteFor(look));
        Line("refs m_Materials " + std::string(kSpriteMaterialAsset));
        Line("int m_SortingOrder " + std::to_string(m_Art.NextSortingOrder()));
        Line("Color m_Color " + Numbers(colour));
        Line("end");
    }

    // Where the scene's art goes: after its line and clips, before its objects.
    void MarkSceneArt() { m_ArtAt = m_Text.size(); }
    // The scene's art at the mark: the textures, the sprites its renderers
    // named and the sprite material; the next scene starts anew.
    void CloseScene(const std::string& artFolder)
    {
        std::string lines;
        for (const std::string& line : m_Art.AssetLines(artFolder))
            lines += line + "\n";
        m_Text.insert(std::min(m_ArtAt, m_Text.size()), lines);
        m_Art = SceneArt();
    }

    void Label(const std::string& text, float size)
    {
        Line("component TextMesh");
        Line("string m_Text " + Quoted(text));
        Line("float m_CharacterSize " + Number(size));
        // Middle centre, centred lines.
        Line("int m_Anchor 4");
        Line("int m_Alignment 1");
        Line("int m_FontSize 64");
        Line("Color32 m_Color 1 1 1 1");
        Line("end");
        LabelRenderer();
    }

    // What shows a label: a MeshRenderer with its one empty material slot,
    // which the text fills with its font's material when it wakes, and a
    // sorting order of its own, above the sprites made before it.
    void LabelRenderer()
    {
        Line("component MeshRenderer");
        Line("refs m_Materials null");
        Line("int m_SortingOrder " + std::to_string(m_Art.NextSortingOrder()));
        Line("end");
    }

    // On an object with a rect transform: the text draws through
    // its canvas renderer in the built-in font, white, middle centre, at a
    // size in canvas units. It takes no pointer: a button's label leaves the
    // press to its button.
    void UiText(const std::string& text, int32_t fontSize)
    {
        Line("component CanvasRenderer");
        Line("end");
        Line("script KorvaEngine.UI.Text in KorvaEngine.UI.dll");
        Line("ref m_Material null");
        Line("Color m_Color " + Numbers(kWhite));
        Line("bool m_RaycastTarget false");
        Line("KorvaEngine.UI.FontData m_FontData {");
        Line("ref m_Font builtin Arial.ttf");
        Line("int m_FontSize " + std::to_string(fontSize));
        Line("int m_FontStyle 0");
        Line("bool m_BestFit false");
        Line("int m_MinSize 10");
        Line("int m_MaxSize " + std::to_string(std::max(fontSize, 40)));
        // TextAnchor.MiddleCenter; lines may overflow the rectangle either
        // way, so a long translation still shows whole.
        Line("int m_Alignment 4");
        Line("bool m_AlignByGeometry false");
        Line("bool m_RichText true");
        Line("int m_HorizontalOverflow 1");
        Line("int m_VerticalOverflow 1");
        Line("float m_LineSpacing 1");
        Line("}");
        Line("string m_Text " + Quoted(text));
        Line("end");
    }

    // A root canvas: screen-space overlay, scaled with the screen against the
    // tests' screen (so a canvas unit is a pixel there), with its raycaster.
    void Canvas(const std::string& name, const ObjectOptions& options)
    {
        ObjectOptions rect = options;
        rect.rect = Vector2f(kGameScreenWidth, kGameScreenHeight);
        Object(name, rect);
        Line("component Canvas");
        Line("int m_RenderMode 0");
        Line("end");
        Line("script KorvaEngine.UI.CanvasScaler in KorvaEngine.UI.dll");
        // ScaleWithScreenSize, matching width and height evenly.
        Line("int m_UiScaleMode 1");
        Line("float m_ReferencePixelsPerUnit " + Number(kCanvasPixelsPerUnit));
        Line("Vector2 m_ReferenceResolution " + Number(kGameScreenWidth) + " " + Number(kGameScreenHeight));
        Line("int m_ScreenMatchMode 0");
        Line("float m_MatchWidthOrHeight 0.5");
        Line("end");
        Line("script KorvaEngine.UI.GraphicRaycaster in KorvaEngine.UI.dll");
        Line("bool m_IgnoreReversedGraphics true");
        Line("int m_BlockingObjects 0");
        Line("LayerMask m_BlockingMask 4294967295");
        Line("end");
    }

    // The scene's event system, reading the pointer and the input manager's
    // axes and buttons.
    void EventSystem()
    {
        Object("EventSystem");
        Line("script KorvaEngine.EventSystems.EventSystem in KorvaEngine.UI.dll");
        Line("ref m_FirstSelected null");
        Line("bool m_sendNavigationEvents true");
        Line("int m_DragThreshold 5");
        Line("end");
        Line("script KorvaEngine.EventSystems.StandaloneInputModule in KorvaEngine.UI.dll");
        Line("string m_HorizontalAxis Horizontal");
        Line("string m_VerticalAxis Vertical");
        Line("string m_SubmitButton Submit");
        Line("string m_CancelButton Cancel");
        Line("float m_InputActionsPerSecond 10");
        Line("float m_RepeatDelay 0.5");
        Line("bool m_ForceModuleActive false");
        Line("end");
    }

    // A canvas button's look: the atlas's button sprite, sliced, in the
    // button colour.
    void ButtonImage()
    {
        Line("component CanvasRenderer");
        Line("end");
        Line("script KorvaEngine.UI.Image in KorvaEngine.UI.dll");
        Line("ref m_Material null");
        Line("Color m_Color " + Numbers(kWhite));
        Line("bool m_RaycastTarget true");
        Line("ref m_Sprite " + m_Art.SpriteFor(kSlicedButton));
        // Image.Type.Sliced.
        Line("int m_Type 1");
        Line("bool m_FillCenter true");
        Line("end");
    }

    // A colour-tint Button over the image of its object (ButtonImage before
    // it), whose click calls target.method (a void method), or, with an
    // argument, a method taking that string.
    void Button(const std::string& object, const std::string& target, const std::string& method,
                const std::string& argument = std::string())
    {
        Line("script KorvaEngine.UI.Button in KorvaEngine.UI.dll");
        // Selectable.Transition.ColorTint.
        Line("int m_Transition 1");
        Line("ref m_TargetGraphic " + object + ":KorvaEngine.UI.Image");
        Line("bool m_Interactable true");
        Line("ButtonClickedEvent m_OnClick {");
        Line("KorvaEngine.Events.PersistentCallGroup persistentCalls {");
        Line("KorvaEngine.Events.PersistentCall[] calls {");
        Line("{");
        Line("ref target " + target);
        Line("string methodName " + method);
        // PersistentListenerMode: 1 void, 5 a string argument.
        Line(std::string("int mode ") + (argument.empty() ? "1" : "5"));
        Line("KorvaEngine.Events.ArgumentCache arguments {");
        Line("ref objectArgument null");
        Line("string objectArgumentTypeName \"\"");
        Line("int intArgument 0");
        Line("float floatArgument 0");
        Line("string stringArgument " + Quoted(argument));
        Line("bool boolArgument false");
        Line("}");
        // Runtime and editor.
        Line("int callState 2");
        Line("}");
        Line("}");
        Line("}");
        Line("string typeName \"KorvaEngine.UI.Button+ButtonClickedEvent, KorvaEngine.UI\"");
        Line("}");
        Line("end");
    }

    const std::string& Text() const { return m_Text; }

private:
    std::string m_Text;
    SceneArt m_Art;
    size_t m_ArtAt = 0;
};

// ---- the game's texts ------------------------------------------------------------------

const StringsText* FindText(const StringsFile& strings, const std::string& key)
{
    for (const StringsText& text : strings.texts)
    {
        if (text.key == key)
            return &text;
    }
    return nullptr;
}

// The keys the scenes show; each must be in strings.txt.
const char* const kSceneTexts[] = {"title.play",     "menu.levels",       "menu.settings",  "menu.achievements",
                                   "settings.sound", "settings.language", "settings.about", "settings.about.text",
                                   "level.hint",     "level.menu",        "game.end"};

// A TextMesh with its LocalizedText: the English text stored, the chosen
// language's set at Start.
void LocalizedTextScript(SceneText& scene, const StringsText& text)
{
    static const char* const kFields[] = {"english", "french", "german",     "spanish", "italian", "japanese",
                                          "chinese", "korean", "portuguese", "malay",   "russian"};
    scene.Line("script LocalizedText");
    for (size_t i = 0; i < text.entries.size() && i < std::size(kFields); ++i)
        scene.Line(std::string("string ") + kFields[i] + " " + Quoted(text.entries[i].text));
    scene.Line("end");
}

void LocalizedLabel(SceneText& scene, const StringsFile& strings, const std::string& key, float size)
{
    const StringsText& text = *FindText(strings, key);
    scene.Label(text.entries.front().text, size);
    LocalizedTextScript(scene, text);
}

// A UI text with its LocalizedText, which fills in the chosen language.
void LocalizedUiText(SceneText& scene, const StringsFile& strings, const std::string& key, int32_t fontSize)
{
    const StringsText& text = *FindText(strings, key);
    scene.UiText(text.entries.front().text, fontSize);
    LocalizedTextScript(scene, text);
}

// An object of its own holding a localized label.
void LabelObject(SceneText& scene, const StringsFile& strings, const std::string& name, const ObjectOptions& options,
                 const std::string& key, float size)
{
    scene.Object(name, options);
    LocalizedLabel(scene, strings, key, size);
}

// ---- the shared parts of every scene --------------------------------------------------

struct ClipInfo
{
    std::string name;
    WavFormat format;
    // The WAV file `art` wrote, when the description names one.
    std::string file;
};

// The clips' settings from the WAV bytes `art` writes, and their files in the
// sound folder when there is one.
std::vector<ClipInfo> ArtClips(const std::string& soundFolder)
{
    std::vector<ClipInfo> clips;
    for (const ArtSound& sound : MakeArtSounds())
        clips.push_back({sound.name, ReadWavFormat(EncodeWav(sound.samples)),
                         soundFolder.empty() ? std::string() : soundFolder + "/" + sound.name + ".wav"});
    return clips;
}

void Clips(SceneText& scene, const std::vector<ClipInfo>& clips, bool withIntro)
{
    for (const ClipInfo& clip : clips)
    {
        if (clip.name == "intro" && !withIntro)
            continue;
        if (!clip.file.empty())
        {
            // korva-data reads the settings from the file's bytes.
            scene.Line("asset " + clip.name + " clip " + clip.file);
            scene.Line("end");
            continue;
        }
        scene.Line("asset " + clip.name + " clip");
        scene.Line("float m_Length " + Number(clip.format.length));
        scene.Line("int m_Frequency " + std::to_string(clip.format.frequency));
        scene.Line("int m_Channels " + std::to_string(clip.format.channels));
        scene.Line("int m_BitsPerSample " + std::to_string(clip.format.bits));
        scene.Line("end");
    }
}

// The full-screen fade in from black, on the camera's object: its GUI draws
// the fade's white texture tinted.
void ScreenFaderScript(SceneText& scene)
{
    scene.Line("script ScreenFader");
    scene.Line("ref texture Fader");
    scene.Line("float fadeSpeed 0.2");
    scene.Line("float drawDepth -1000");
    scene.Line("float alpha 1");
    scene.Line("float fadeDirection -1");
    scene.Line("end");
}

// The scene's line and clips, then its camera; with sets, its
// OrientationLayout switching them.
void OrientationLayoutScript(SceneText& scene, const char* portraitSet, const char* landscapeSet);

void OpenScene(SceneText& scene, const std::string& path, const std::vector<ClipInfo>& clips, bool withIntro, const FittedCamera& camera,
               const char* portraitSet = nullptr, const char* landscapeSet = nullptr)
{
    scene.Line("scene " + path);
    Clips(scene, clips, withIntro);
    scene.MarkSceneArt();
    ObjectOptions options;
    options.position = camera.position;
    options.tag = "MainCamera";
    scene.Object("Main", options);
    scene.Line("component Camera");
    scene.Line("uint m_ClearFlags 2");
    scene.Line("Color m_BackGroundColor " + Numbers(kBackground));
    scene.Line("bool orthographic true");
    // CameraFit sets the size at Awake; the stored one is the design's.
    scene.Line("float \"orthographic size\" " + Number(camera.designHeight * 0.5f));
    scene.Line("float \"near clip plane\" 0.3");
    scene.Line("end");
    scene.Line("script CameraFit");
    scene.Line("ref camera Main:Camera");
    scene.Line("float designHeight " + Number(camera.designHeight));
    scene.Line("float designWidth " + Number(camera.designWidth));
    scene.Line("bool alignBottom true");
    scene.Line("ref cachedTransform null");
    scene.Line("float offset 0");
    scene.Line("Vector3 targetPosition 0 0 0");
    scene.Line("end");
    ScreenFaderScript(scene);
    if (portraitSet != nullptr)
        OrientationLayoutScript(scene, portraitSet, landscapeSet);
    scene.EventSystem();
}

void OrientationLayoutScript(SceneText& scene, const char* portraitSet, const char* landscapeSet)
{
    scene.Line("script OrientationLayout");
    scene.Line("ref fit null");
    scene.Line("bool switchSets true");
    scene.Line(std::string("ref portraitSet ") + portraitSet);
    scene.Line(std::string("ref landscapeSet ") + landscapeSet);
    scene.Line("end");
}

// GameSounds and its five sources. Listed last in a scene: behaviours wake
// last object first, so its instance is set before any Start uses it.
void Sounds(SceneText& scene)
{
    scene.Object("Sounds");
    scene.Line("script GameSounds");
    scene.Line("ref effects Effects:AudioSource");
    scene.Line("ref effects2 Effects2:AudioSource");
    scene.Line("ref tap TapSource:AudioSource");
    scene.Line("ref tap2 TapSource2:AudioSource");
    scene.Line("ref music MusicSource:AudioSource");
    scene.Line("ref pickupClip pickup");
    scene.Line("ref completeClip complete");
    scene.Line("ref swipeClip swipe");
    scene.Line("ref failClip fail");
    scene.Line("ref clickClip click");
    scene.Line("float lastPitch 1");
    scene.Line("end");
    const struct
    {
        const char* name;
        const char* clip;
    } sources[] = {{"Effects", ""}, {"Effects2", ""}, {"TapSource", "tap"}, {"TapSource2", "tap"}, {"MusicSource", "music"}};
    for (const auto& source : sources)
    {
        ObjectOptions options;
        options.parent = "Sounds";
        scene.Object(source.name, options);
        scene.Line("component AudioSource");
        if (source.clip[0] != '\0')
            scene.Line(std::string("ref m_audioClip ") + source.clip);
        scene.Line("bool m_PlayOnAwake false");
        scene.Line("end");
    }
}

ObjectOptions At(float x, float y, const std::string& parent = std::string(), bool active = true)
{
    ObjectOptions options;
    options.position = Vector3f(x, y, 0.0f);
    options.parent = parent;
    options.active = active;
    return options;
}

// Where a world rectangle shows on a root canvas: its screen pixels through
// the camera's fit on the tests' screen, about the screen's centre (the
// scaler leaves a canvas unit a pixel there).
class CanvasPlacer
{
public:
    explicit CanvasPlacer(const FittedCamera& camera)
        : m_View(FitCamera(camera, kGameScreenWidth, kGameScreenHeight)),
          m_PixelsPerUnit(kGameScreenHeight / (2.0f * m_View.orthographicSize))
    {
    }

    // The options of a rect at the world centre and size, under a parent
    // that sits at the canvas's centre.
    ObjectOptions At(const Vector2f& centre, const Vector2f& size, const std::string& parent, bool active = true) const
    {
        const Vector2f pixel = CameraWorldToScreen(m_View, centre, kGameScreenWidth, kGameScreenHeight);
        ObjectOptions options;
        options.position = Vector3f(pixel.x - kGameScreenWidth * 0.5f, pixel.y - kGameScreenHeight * 0.5f, 0.0f);
        options.parent = parent;
        options.active = active;
        options.rect = Vector2f(size.x * m_PixelsPerUnit, size.y * m_PixelsPerUnit);
        return options;
    }
    // The font size of a TextMesh label of that character size (64-pixel
    // glyphs at a tenth of a unit each), in pixels.
    int32_t FontSize(float characterSize) const
    {
        return static_cast<int32_t>(std::lround(64.0f * 0.1f * characterSize * m_PixelsPerUnit));
    }

private:
    CameraView m_View;
    float m_PixelsPerUnit;
};

// A button on a canvas: its image, its click, and with a key its localized
// label filling the button. `between` writes the object's other scripts.
template <typename Between>
void CanvasButton(SceneText& scene, const StringsFile& strings, const std::string& name, const ObjectOptions& options,
                  const std::string& target, const std::string& method, const std::string& argument, const char* labelKey, int32_t fontSize,
                  const Between& between)
{
    scene.Object(name, options);
    scene.ButtonImage();
    between();
    scene.Button(name, target, method, argument);
    if (labelKey == nullptr)
        return;
    ObjectOptions label;
    label.parent = name;
    label.rect = options.rect;
    scene.Object(name + "Label", label);
    LocalizedUiText(scene, strings, labelKey, fontSize);
}

void CanvasButton(SceneText& scene, const StringsFile& strings, const std::string& name, const ObjectOptions& options,
                  const std::string& target, const std::string& method, const std::string& argument = std::string(),
                  const char* labelKey = nullptr, int32_t fontSize = 0)
{
    CanvasButton(scene, strings, name, options, target, method, argument, labelKey, fontSize, [] {});
}

// ---- the title ---------------------------------------------------------------------------

constexpr float kDesignWidth = 10.0f;
constexpr float kDesignHeight = 16.0f;
const Vector2f kPlaySize(3.0f, 1.4f);

void TitleScene(SceneText& scene, const GameContent& content, const std::vector<ClipInfo>& clips)
{
    const StringsFile& strings = content.strings;
    OpenScene(scene, "Assets/Scenes/Title.korva", clips, true, TitleCamera(), "Portrait", "Landscape");

    // The portrait and landscape backdrops; the glow follows the logo.
    scene.Object("Portrait");
    scene.Object("Glow", At(0.0f, 4.0f, "Portrait"));
    scene.Sprite({1.0f, 0.9f, 0.6f, 0.35f}, {"marker", 4.0f, 4.0f});
    scene.Line("script TargetFollower");
    scene.Line("ref target Logo:Transform");
    scene.Line("end");
    scene.Object("Landscape", At(0.0f, 0.0f, "", false));
    scene.Object("Backdrop", At(0.0f, 0.0f, "Landscape"));
    scene.Sprite(kWhite, {"panel", kDesignWidth, kDesignWidth * 0.5f});

    scene.Object("Point1", At(-2.5f, 4.5f));
    scene.Object("Point2", At(2.5f, 5.5f));
    scene.Object("Intro", At(0.0f, 0.5f));
    scene.Label("", 0.25f);

    // The title object: the intro, then its loop of steps until Play.
    scene.Object("Logo", At(0.0f, 4.0f));
    scene.Sprite(kWhite, {"title", 6.0f, 6.0f});
    scene.Line("component AudioSource");
    scene.Line("ref m_audioClip intro");
    scene.Line("bool m_PlayOnAwake false");
    scene.Line("end");
    scene.Line("script TitleScreen");
    scene.Line("refs targets Point1:Transform Point2:Transform");
    scene.Line("ref introText Intro:TextMesh");
    scene.Line("ref playObject Play");
    scene.Line("ref audio null");
    scene.Line("int quickLaunchValue 0");
    scene.Line("end");

    // Play and, top right, the orientation switch, on the title's canvas.
    const CanvasPlacer placer(TitleCamera());
    scene.Canvas("TitleCanvas", {});
    CanvasButton(scene, strings, "Play", placer.At(TitlePlayButtonCentre(), kPlaySize, "TitleCanvas", false), "Logo:TitleScreen",
                 "OnPlayButton", {}, "title.play", placer.FontSize(0.12f));
    CanvasButton(scene, strings, "Rotate", placer.At(Vector2f(4.0f, 8.6f), Vector2f(1.0f, 1.0f), "TitleCanvas"), "Rotate:OrientationToggle",
                 "Toggle", {}, nullptr, 0,
                 [&]
                 {
                     scene.Line("script OrientationToggle");
                     scene.Line("end");
                 });

    // Idle animations around the logo.
    scene.Object("Orbit", At(0.0f, 4.0f));
    scene.Line("script Rotator");
    scene.Line("bool positiveTurn true");
    scene.Line("float angle 0");
    scene.Line("end");
    scene.Object("Spark", At(1.8f, 4.0f, "Orbit"));
    scene.Sprite(kWhite, {"pickup", 0.6f, 0.6f});
    scene.Object("Light", At(-3.0f, -6.0f));
    scene.Sprite(kWhite, {"pickup", 0.8f, 0.8f});
    scene.Line("script Pulse");
    scene.Line("Vector3 normalScale 0 0 0");
    scene.Line("Vector3 smallScale 0 0 0");
    scene.Line("bool startSmall true");
    scene.Line("end");
    scene.Object("Badge", At(0.0f, 1.8f));
    scene.Sprite(kWhite, {"button", 1.5f, 1.5f});
    scene.Line("script PopInEffect");
    scene.Line("float initialScaleX 0");
    scene.Line("end");
    scene.Object("Cloud1", At(-3.0f, 6.5f));
    scene.Sprite(kWhite, {"panel", 3.0f, 1.5f});
    scene.Object("Cloud2", At(3.0f, -5.0f));
    scene.Sprite(kWhite, {"panel", 3.0f, 1.5f});
    scene.Object("Clouds");
    scene.Line("script FloatingMotion");
    scene.Line("ref first Cloud1:Transform");
    scene.Line("ref second Cloud2:Transform");
    scene.Line("end");
    scene.Object("DemoPiece", At(-2.0f, -0.5f));
    scene.Sprite(kWhite, {"piece", 1.0f, 1.0f});
    scene.Object("Demo");
    scene.Line("script LogoSequence");
    scene.Line("ref target DemoPiece:Transform");
    scene.Line("end");

    Sounds(scene);

    // The root kept across loads (GameProgress keeps its hierarchy), with the
    // quick-launch receiver under it so every scene answers the plug-in.
    // Last, so it wakes first.
    scene.Object("Game");
    scene.Line("script GameProgress");
    scene.Line("int languageIndex 0");
    scene.Line("int highestLevel 0");
    scene.Line("end");
    scene.Line("script GameCenterManager");
    scene.Line("string leaderboardId best_level");
    scene.Line("end");
    scene.Object("QuickLaunch", At(0.0f, 0.0f, "Game"));
    scene.Line("script QuickLaunchReceiver");
    scene.Line("end");
}

// ---- the menu ----------------------------------------------------------------------------

const Vector2f kLevelButtonScaled(6.0f, 5.0f); // 2.4 x 2 world units at scale 0.4
const Vector2f kSmallButton(1.6f, 1.2f);
constexpr float kSettingsRow = 8.2f;

// One set's canvas, shown and hidden with the set, with its language label.
void MenuSetCanvas(SceneText& scene, const StringsFile& strings, const std::string& set, const std::string& suffix, const Vector2f& label)
{
    const CanvasPlacer placer(MenuCamera());
    ObjectOptions options;
    options.parent = set;
    scene.Canvas("Canvas" + suffix, options);
    scene.Object("LanguageText" + suffix, placer.At(label, Vector2f(4.0f, 1.0f), "Canvas" + suffix));
    scene.UiText(strings.languages.front().label, placer.FontSize(0.1f));
}

// One set's settings buttons on its canvas, from a first place by a step.
void MenuSettingsSet(SceneText& scene, const StringsFile& strings, const std::string& suffix, const Vector2f& first, const Vector2f& step)
{
    const CanvasPlacer placer(MenuCamera());
    const std::string canvas = "Canvas" + suffix;
    const auto at = [&](float k, bool active = true)
    { return placer.At(Vector2f(first.x + k * step.x, first.y + k * step.y), kSmallButton, canvas, active); };
    // Sound off (shown while the sound is on) and on (shown while muted) share a place.
    CanvasButton(scene, strings, "Sound" + suffix, at(0.0f), "Settings:SettingsMenu", "SoundOff");
    CanvasButton(scene, strings, "Muted" + suffix, at(0.0f, false), "Settings:SettingsMenu", "SoundOn");
    CanvasButton(scene, strings, "LanguageButton" + suffix, at(1.0f), "Language:LanguageSelector", "Next");
    CanvasButton(scene, strings, "SettingsToggle" + suffix, at(2.0f), "Settings:SettingsMenu", "TogglePanelA");
    CanvasButton(scene, strings, "GameCenter" + suffix, at(3.0f), "Main:OrientationLayout", "OnGameCenterButton");
}

void MenuScene(SceneText& scene, const GameContent& content, const std::vector<ClipInfo>& clips)
{
    const StringsFile& strings = content.strings;
    OpenScene(scene, "Assets/Scenes/Menu.korva", clips, false, MenuCamera(), "PortraitSet", "LandscapeSet");

    scene.Object("Settings");
    scene.Line("script SettingsMenu");
    scene.Line("ref panelA PanelA");
    scene.Line("ref panelB PanelB");
    scene.Line("ref mutedIconA MutedA");
    scene.Line("ref mutedIconB MutedB");
    scene.Line("ref soundIconA SoundA");
    scene.Line("ref soundIconB SoundB");
    scene.Line("end");

    // The two sets, each with its canvas holding its language label (the
    // selector shows the current one) and, after the selector, its settings
    // buttons.
    scene.Object("PortraitSet");
    MenuSetCanvas(scene, strings, "PortraitSet", "A", Vector2f(-1.2f, kSettingsRow - 1.0f));
    scene.Object("LandscapeSet", At(0.0f, 0.0f, "", false));
    MenuSetCanvas(scene, strings, "LandscapeSet", "B", Vector2f(3.0f, 4.9f));
    scene.Object("Language");
    scene.Line("script LanguageSelector");
    std::string labels = "string[] labels";
    for (const StringsLanguage& language : strings.languages)
        labels += " " + Quoted(language.label);
    scene.Line(labels);
    scene.Line("ref textA LanguageTextA:KorvaEngine.UI.Text");
    scene.Line("ref textB LanguageTextB:KorvaEngine.UI.Text");
    scene.Line("int index 0");
    scene.Line("end");

    const CanvasPlacer placer(MenuCamera());
    MenuSettingsSet(scene, strings, "A", Vector2f(-3.6f, kSettingsRow), Vector2f(2.4f, 0.0f));
    CanvasButton(scene, strings, "AboutToggle", placer.At(Vector2f(3.6f, -7.2f), kSmallButton, "CanvasA"), "Settings:SettingsMenu",
                 "TogglePanelB");
    MenuSettingsSet(scene, strings, "B", Vector2f(4.2f, 6.5f), Vector2f(0.0f, -1.6f));

    // The settings panel and the about panel, shown by their toggles.
    // The labels' rows in world units, each placed relative to its panel.
    const float panelA = 3.0f;
    scene.Object("PanelA", At(0.0f, panelA, "PortraitSet", false));
    scene.Sprite(kWhite, {"panel", 8.0f, 4.0f});
    LabelObject(scene, strings, "PanelATitle", At(0.0f, 4.6f - panelA, "PanelA"), "menu.settings", 0.12f);
    LabelObject(scene, strings, "PanelASound", At(0.0f, 3.4f - panelA, "PanelA"), "settings.sound", 0.1f);
    LabelObject(scene, strings, "PanelALanguage", At(0.0f, 2.4f - panelA, "PanelA"), "settings.language", 0.1f);
    LabelObject(scene, strings, "PanelAAchievements", At(0.0f, 1.4f - panelA, "PanelA"), "menu.achievements", 0.1f);
    scene.Object("PanelB", At(0.0f, 0.0f, "PortraitSet", false));
    scene.Sprite(kWhite, {"panel", 8.0f, 4.0f});
    LabelObject(scene, strings, "PanelBTitle", At(0.0f, 1.2f, "PanelB"), "settings.about", 0.12f);
    LabelObject(scene, strings, "PanelBText", At(0.0f, 0.0f, "PanelB"), "settings.about.text", 0.06f);

    LabelObject(scene, strings, "Heading", At(0.0f, 6.4f), "menu.levels", 0.14f);
    scene.Object("Loader");
    scene.Line("script LevelLoader");
    scene.Line("end");
    scene.Object("Marker", At(0.0f, 0.0f, "", false));
    scene.Sprite(kWhite, {"marker", 2.8f, 2.8f});

    // Seven pages of eight, all hidden: the pager shows the one of the next
    // level to play. The buttons are named by their levels, as the grid's
    // naming leaves them.
    const int32_t pages = kGameLevelCount / kLevelsPerPage;
    for (int32_t page = 0; page < pages; ++page)
    {
        const std::string pageName = "Page" + std::to_string(page + 1);
        scene.Object(pageName, At(0.0f, 0.0f, "", false));
        scene.Line("script LevelGrid");
        scene.Line("int firstLevel " + std::to_string(page * kLevelsPerPage + 1));
        scene.Line("int count " + std::to_string(kLevelsPerPage));
        scene.Line("end");
        for (int32_t i = 0; i < kLevelsPerPage; ++i)
        {
            const int32_t level = page * kLevelsPerPage + i + 1;
            const Vector2f centre = MenuLevelButtonCentre(level);
            ObjectOptions options = At(centre.x, centre.y, pageName);
            options.scale = Vector3f(0.4f, 0.4f, 1.0f);
            const std::string name = std::to_string(level);
            scene.Object(name, options);
            scene.Box(kLevelButtonScaled, false);
            scene.Sprite(kWhite, {"button", kLevelButtonScaled.x, kLevelButtonScaled.y});
            scene.Line("script LevelButton");
            scene.Line("Vector3 pressedScale 0.25 0.25 1");
            scene.Line("Vector3 normalScale 0.4 0.4 1");
            scene.Line("ref loader null");
            scene.Line("int level 0");
            scene.Line("Color32 lockedColor 169 169 169 255");
            scene.Line("ref marker Marker");
            scene.Line("end");
            // At its button's origin: a child's position is its parent's.
            scene.Object("Number" + name, At(0.0f, 0.0f, name));
            scene.Label(name, 0.3f);
        }
    }

    // The page buttons reach the pager through its game object: the pager
    // holds them, and a behaviour reads only references to behaviours stored
    // before it, so the click cannot name the pager's own component.
    scene.Canvas("MenuCanvas", {});
    CanvasButton(scene, strings, "Previous", placer.At(Vector2f(-3.0f, -5.6f), Vector2f(2.0f, 1.4f), "MenuCanvas"), "Pager", "SendMessage",
                 "PreviousPage");
    CanvasButton(scene, strings, "Next", placer.At(Vector2f(3.0f, -5.6f), Vector2f(2.0f, 1.4f), "MenuCanvas"), "Pager", "SendMessage",
                 "NextPage");
    scene.Object("Pager");
    scene.Line("script LevelPager");
    std::string pageRefs = "refs pages";
    for (int32_t page = 0; page < pages; ++page)
        pageRefs += " Page" + std::to_string(page + 1);
    scene.Line(pageRefs);
    scene.Line("int page 0");
    scene.Line("int highestLevel 0");
    scene.Line("ref nextButton Next:KorvaEngine.UI.Button");
    scene.Line("ref previousButton Previous:KorvaEngine.UI.Button");
    scene.Line("bool canNext true");
    scene.Line("bool canPrevious true");
    scene.Line("float minSwipeDistance 80");
    scene.Line("Vector2 touchStart 0 0");
    scene.Line("end");

    Sounds(scene);
}

// ---- a level -----------------------------------------------------------------------------

// One tagged trigger box a root object, named name1, name2 and so on.
void TriggerBoxes(SceneText& scene, const std::vector<LevelBox>& boxes, const std::string& name, const std::string& tag,
                  const std::string& image)
{
    for (size_t i = 0; i < boxes.size(); ++i)
    {
        ObjectOptions options = At(boxes[i].centre.x, boxes[i].centre.y);
        options.tag = tag;
        scene.Object(name + std::to_string(i + 1), options);
        scene.Box(boxes[i].size, true);
        scene.Sprite(kWhite, {image, boxes[i].size.x, boxes[i].size.y});
    }
}

struct LevelFrame
{
    float left, right, bottom, top;
    float hud;
};

// The grid's edges, the one-cell margin around it and the HUD band above.
LevelFrame LevelFrameOf(const LevelGrid& grid)
{
    const float half = grid.cell * 0.5f;
    LevelFrame frame;
    frame.hud = 2.0f * grid.cell;
    frame.left = -half - grid.cell;
    frame.right = static_cast<float>(grid.columns) * grid.cell - half + grid.cell;
    frame.bottom = -half - grid.cell;
    frame.top = static_cast<float>(grid.rows) * grid.cell - half + grid.cell + frame.hud;
    return frame;
}

void LevelScene(SceneText& scene, const GameContent& content, const LevelGrid& grid, const std::vector<ClipInfo>& clips)
{
    const StringsFile& strings = content.strings;
    const FittedCamera camera = LevelCamera(grid);
    OpenScene(scene, "Assets/Scenes/Level" + std::to_string(grid.number) + ".korva", clips, false, camera);
    const LevelFrame frame = LevelFrameOf(grid);
    const float middle = camera.position.x;
    const float cell = grid.cell;

    scene.Object("Level");
    scene.Line("script LevelManager");
    scene.Line("int pickupsRemaining 0");
    scene.Line("ref hud HUD");
    scene.Line(grid.last ? "ref endObject End" : "ref endObject null");
    scene.Line("int levelNumber 0");
    scene.Line("ref resultPanels null");
    scene.Line("bool failed false");
    scene.Line("bool completed false");
    scene.Line(std::string("bool isLastLevel ") + (grid.last ? "true" : "false"));
    scene.Line("string achievementId " + Quoted(grid.achievement));
    scene.Line("end");

    // The HUD canvas: the menu button at the top right, under the HUD that
    // hides when the level ends, and the banner.
    const float band = frame.top - frame.hud * 0.5f;
    const CanvasPlacer placer(camera);
    scene.Canvas("HUDCanvas", {});
    ObjectOptions hud;
    hud.parent = "HUDCanvas";
    hud.rect = Vector2f(kGameScreenWidth, kGameScreenHeight);
    scene.Object("HUD", hud);
    CanvasButton(scene, strings, "MenuButton",
                 placer.At(Vector2f(frame.right - cell * 1.5f, band), Vector2f(cell * 2.0f, cell * 1.2f), "HUD"), "Level:LevelManager",
                 "BackToMenu", {}, "level.menu", placer.FontSize(cell * 0.1f));

    // The level's number, shown at the start; the arrow before the piece
    // appears as it goes.
    scene.Object("Banner", placer.At(Vector2f(middle, band), Vector2f(4.0f, 1.0f), "HUDCanvas"));
    scene.UiText("", placer.FontSize(0.1f));
    scene.Line("script LevelTitle");
    scene.Line("ref text Banner:KorvaEngine.UI.Text");
    scene.Line("int levelNumber 0");
    scene.Line("ref extraObject Arrow");
    scene.Line("end");
    const LevelBox piece = LevelPieceBox(grid);
    ObjectOptions arrow = At(piece.centre.x, piece.centre.y, "", false);
    arrow.angle = static_cast<float>(grid.startAngle);
    scene.Object("Arrow", arrow);
    scene.Sprite({1.0f, 1.0f, 1.0f, 0.5f}, {"arrow", cell, cell});

    // The result panel's place: the middle of the grid.
    ObjectOptions results = At(middle, (frame.bottom + frame.top - frame.hud) * 0.5f);
    results.scale = Vector3f(0.0f, 0.0f, 1.0f);

    if (grid.last)
    {
        // Shown when the last level is done, on the HUD canvas; its button
        // leaves for the menu.
        const ObjectOptions end =
            placer.At(Vector2f(middle, results.position.y), Vector2f(frame.right - frame.left, cell), "HUDCanvas", false);
        scene.Object("End", end);
        LocalizedUiText(scene, strings, "game.end", placer.FontSize(cell * 0.12f));
        ObjectOptions button = placer.At(Vector2f(middle, results.position.y - cell * 2.0f), Vector2f(cell * 3.0f, cell * 1.2f), "End");
        button.position -= end.position;
        CanvasButton(scene, strings, "EndMenu", button, "Level:LevelManager", "BackToMenu", {}, "level.menu", placer.FontSize(cell * 0.1f));
    }

    // Pickups first: level 1 names the "Pickup" tag before "Obstacle".
    TriggerBoxes(scene, LevelPickupBoxes(grid), "Pickup", "Pickup", "pickup");
    TriggerBoxes(scene, LevelObstacleRuns(grid), "Wall", "Obstacle", "obstacle");

    // The piece, at its start cell and heading.
    ObjectOptions start = At(piece.centre.x, piece.centre.y);
    start.angle = static_cast<float>(grid.startAngle);
    scene.Object("Piece", start);
    scene.Line("component Rigidbody2D");
    scene.Line("int m_BodyType 1");
    scene.Line("float m_GravityScale 0");
    scene.Line("end");
    scene.Box(piece.size, false);
    scene.Sprite(kWhite, {"piece", piece.size.x, piece.size.y});
    scene.Line("script PlayerController");
    scene.Line("float speed " + Number(kLevelSpeed));
    scene.Line("float angle 0");
    scene.Line("ref body null");
    scene.Line("ref levelManager Level:LevelManager");
    scene.Line("ref sounds null");
    scene.Line("end");

    // The result panel, the hint while the level runs, after the grid's
    // objects so that it draws over them; the panel and its label sit at
    // their parent's origin, since the panel grows from a scale of 0.
    scene.Object("Results", results);
    scene.Line("script ResultPanels");
    scene.Line("ref panel Panel");
    scene.Line("end");
    scene.Object("Panel", At(0.0f, 0.0f, "Results", false));
    scene.Sprite(kWhite, {"panel", (frame.right - frame.left) * 0.8f, (frame.right - frame.left) * 0.4f});
    LabelObject(scene, strings, "Hint", At(0.0f, 0.0f, "Panel"), "level.hint", cell * 0.2f);

    Sounds(scene);
}
} // namespace

// ---- content -------------------------------------------------------------------------------

std::string LevelFileName(int32_t number)
{
    char name[32];
    snprintf(name, sizeof(name), "level%02d.txt", number);
    return name;
}

bool ReadGameContent(const std::string& folder, GameContent& out, std::string& error)
{
    out = GameContent();
    for (int32_t number = 1; number <= kGameLevelCount; ++number)
    {
        LevelGrid grid;
        if (!ReadLevelGrid(folder + "/Levels/" + LevelFileName(number), grid, error))
            return false;
        out.levels.push_back(grid);
    }
    return ReadStringsFile(folder + "/strings.txt", out.strings, error);
}

// ---- layout --------------------------------------------------------------------------------

CameraView FitCamera(const FittedCamera& camera, float screenWidth, float screenHeight)
{
    CameraView view;
    view.orthographicSize = camera.designWidth / screenWidth * screenHeight * 0.5f;
    const float offset = camera.designHeight * 0.5f - view.orthographicSize;
    const Vector3f shift(0.0f * offset, 1.0f * offset, 0.0f * offset);
    view.position = camera.position - shift;
    return view;
}

Vector2f CameraWorldToScreen(const CameraView& view, const Vector2f& world, float screenWidth, float screenHeight)
{
    const float halfHeight = view.orthographicSize;
    const float halfWidth = halfHeight * screenWidth / screenHeight;
    return Vector2f((world.x - view.position.x) / halfWidth * screenWidth * 0.5f + screenWidth * 0.5f,
                    (world.y - view.position.y) / halfHeight * screenHeight * 0.5f + screenHeight * 0.5f);
}

FittedCamera TitleCamera()
{
    return {Vector3f(0.0f, 0.0f, -10.0f), kDesignWidth, kDesignHeight};
}

FittedCamera MenuCamera()
{
    return TitleCamera();
}

FittedCamera LevelCamera(const LevelGrid& grid)
{
    const LevelFrame frame = LevelFrameOf(grid);
    FittedCamera camera;
    camera.designHeight = frame.top - frame.bottom;
    camera.designWidth = std::max(frame.right - frame.left, camera.designHeight * kGameScreenWidth / kGameScreenHeight);
    camera.position = Vector3f((frame.left + frame.right) * 0.5f, (frame.bottom + frame.top) * 0.5f, -10.0f);
    return camera;
}

Vector2f TitlePlayButtonCentre()
{
    return Vector2f(0.0f, -3.0f);
}

Vector2f MenuLevelButtonCentre(int32_t level)
{
    const int32_t index = (level - 1) % kLevelsPerPage;
    return Vector2f(-1.6f + 3.2f * static_cast<float>(index % 2), 4.2f - 2.4f * static_cast<float>(index / 2));
}

Vector2f LevelTapPoint(const LevelGrid& grid)
{
    const LevelFrame frame = LevelFrameOf(grid);
    return Vector2f((frame.left + frame.right) * 0.5f, frame.bottom + grid.cell * 0.5f);
}

// ---- the description -----------------------------------------------------------------------

bool WriteGameScenes(const GameContent& content, std::string& description, std::string& error, const std::string& soundFolder)
{
    for (const char* key : kSceneTexts)
    {
        if (FindText(content.strings, key) == nullptr)
        {
            error = std::string("strings.txt: no text '") + key + "', which the scenes show";
            return false;
        }
    }
    if (content.strings.languages.empty())
    {
        error = "strings.txt: no languages, whose labels the menu shows";
        return false;
    }
    const std::vector<ClipInfo> clips = ArtClips(soundFolder);
    SceneText scene;
    scene.Line("# The game's 58 scenes in build order, written by korva-levels scenes from");
    scene.Line("# the levels and strings.txt; korva-data build turns them into the bundle.");
    scene.Line("set PlayerSettings companyName Korva");
    scene.Line("set PlayerSettings productName Lumora");
    // The quick action's type without its last part.
    scene.Line("set PlayerSettings bundleIdentifier com.tolvard.Lumora");
    scene.Line("set PlayerSettings bundleVersion 1.0");
    scene.Line("set PlayerSettings allowedAutorotateToPortrait true");
    scene.Line("set PlayerSettings allowedAutorotateToLandscapeLeft true");
    scene.Line("set PlayerSettings allowedAutorotateToLandscapeRight true");
    scene.Line("set MonoManager m_AssemblyNames KorvaEngine.dll KorvaEngine.UI.dll TweenKit.dll Game.dll");
    scene.Line("set TimeManager \"Fixed Timestep\" " + Number(kLevelFixedStep));
    // The level and page buttons answer the pointer messages.
    scene.Line("set BuildSettings usesOnMouseEvents true");
    // "Fast": no multisampling, full-size textures, no shadows, no vertical-blank count.
    scene.Line("set QualitySettings m_CurrentQuality 1");
    scene.Line("");
    TitleScene(scene, content, clips);
    scene.CloseScene(soundFolder);
    scene.Line("");
    MenuScene(scene, content, clips);
    scene.CloseScene(soundFolder);
    for (const LevelGrid& grid : content.levels)
    {
        scene.Line("");
        LevelScene(scene, content, grid, clips);
        scene.CloseScene(soundFolder);
    }
    description = scene.Text();
    return true;
}
