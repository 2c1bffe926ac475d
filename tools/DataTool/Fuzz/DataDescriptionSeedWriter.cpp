// Writes the description parser's seed corpus from the example descriptions:
// each example whole, then each of its statements alone, then a setting of each
// field kind of the object the entry applies settings to.
// Usage: DataDescriptionSeedWriter <examples folder> <corpus folder>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/FuzzSupport/FuzzSupport.h"
#include "tools/FuzzSupport/SeedCorpus.h"

namespace
{
SeedCorpus MakeSeeds(const std::vector<std::string>& options)
{
    SeedCorpus seeds;
    if (options.size() != 1)
    {
        fprintf(stderr, "DataDescriptionSeedWriter: give the examples folder before the corpus folder\n");
        return seeds;
    }
    std::vector<std::string> examples;
    std::error_code code;
    for (const auto& entry : std::filesystem::directory_iterator(options[0], code))
    {
        if (entry.is_regular_file())
            examples.push_back(entry.path().string());
    }
    std::sort(examples.begin(), examples.end());
    for (const std::string& example : examples)
    {
        SeedInput text;
        if (!ReadWholeFile(example, text))
            continue;
        seeds.push_back(text);
        size_t start = 0;
        while (start < text.size())
        {
            size_t end = start;
            while (end < text.size() && text[end] != '\n')
                ++end;
            if (end > start && text[start] != '#')
                seeds.emplace_back(text.begin() + static_cast<std::ptrdiff_t>(start), text.begin() + static_cast<std::ptrdiff_t>(end));
            start = end + 1;
        }
    }
    // Settings of each field kind of the object the entry applies settings to.
    for (const char* line :
         {"set A title \"a longer title\"\n", "set A count -7\n", "set A inner.flag true\n", "set A inner.small -300\n",
          "set A wide 9000000000\n", "set A ratio 1e300\n", "set A values 1\n", "set A byte 255\n",
          "set A values.size 5\nset A values.4 9\n", "set A records.size 2\nset A records.1.label x\nset A records.size 1\n"})
        seeds.emplace_back(line, line + strlen(line));
    // Component, clip, texture, sprite, material, tag and movie lines.
    for (const char* text :
         {"scene A\nasset Beep clip\nfloat m_Length 0.05\nint m_Channels 1\nend\nobject Main tag MainCamera\ncomponent Camera\n"
          "bool orthographic true\nfloat \"near clip plane\" 0.3\nRect m_NormalizedViewPortRect 0 0 1 1\nColor m_BackGroundColor 0 0 0 1\n"
          "uint m_CullingMask 5\nend\nobject P tag Pickup\ncomponent Rigidbody2D\nint m_BodyType 2\nend\ncomponent BoxCollider2D\n"
          "bool m_IsTrigger true\nVector2 m_Size 0.4 0.4\nend\ncomponent AudioSource\nref m_audioClip Beep\nend\ncomponent TextMesh\n"
          "string m_Text hi\nColor32 m_Color 1 0 0 1\nend\ncomponent AudioListener\nend\n",
          "scene A\nobject S\ncomponent SpriteRenderer\nColor m_Color 1 0.5 0 1\nbool m_FlipX true\nint m_SortingOrder -2\nend\n"
          "object M\ncomponent MeshRenderer\nbool m_Enabled false\nend\nobject T\ncomponent TrailRenderer\nfloat m_Time 5\nend\n",
          // A scene's settings block (its set lines reach the entry's object) and a renderer's lightmap lines.
          "scene A\nobject L\ncomponent MeshRenderer\nushort m_LightmapIndex 2\nushort m_LightmapIndexDynamic 65535\n"
          "Vector4 m_LightmapTilingOffset 1 1 0 0\nend\nsettings LightmapSettings\nset records.size 3\nset records.2.small 4\n"
          "set inner.flag true\nend\n",
          "scene A\nobject P\ncomponent Widget\nfloat m_Nothing 1\nend\n",
          // Movies, one in a subfolder.
          "movie Intro/intro.krvv movies/intro.krvv\nmovie second.krvv intro.krvv\nscene A\n",
          // A prefab of two objects with network views and a script, then a scene.
          "prefab Ball guid 0123456789abcdef0000000000000001\nobject Ball position 1 2 3\ncomponent NetworkView\nuint m_ViewID.m_ID "
          "5\nend\n"
          "object Core parent Ball\nscript Game.Probe\nend\ncomponent NetworkView\nend\nscene A\nobject Floor\n"
          "component NetworkView\nref m_Observed Floor:Transform\nend\n",
          "scene A\nasset Title texture art/title.png mipmaps readable format rgb24 filter trilinear wrap clamp aniso 4\n"
          "asset Plain texture plain.png\nasset Far texture far.png stream format rgba32\nobject S\ncomponent SpriteRenderer\nref m_Sprite "
          "Title\nend\n",
          "scene A\nasset Atlas texture atlas.png filter bilinear wrap clamp\nasset Piece sprite Atlas rect 2 2 64 64 pivot 0.5 0.25 ppu "
          "64 "
          "border 4 4 4 4 packed rectangle rotation flip-h\nasset Tight sprite Atlas rect 70 2 10 20 packed tight rotation rotate-90\n"
          "asset Look material Korva/Sprite texture _MainTex Atlas color _Color 1 1 1 0.5 float _Cutoff 0.5 keyword ETC1_EXTERNAL_ALPHA\n"
          "asset Other material 30001\nobject S\ncomponent SpriteRenderer\nref m_Sprite Piece\nrefs m_Materials Look Other\n"
          "int m_SortingOrder 3\nend\nscript ScreenFader\nref texture Atlas\nend\n"})
        seeds.emplace_back(text, text + strlen(text));
    // Font lines: dynamic over a file or system families, static with its characters.
    for (const char* text :
         {"scene A\nfont Label file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf size 32 names \"DejaVu Sans\" Arial\n"
          "object T\ncomponent TextMesh\nref m_Font Label\nend\n",
          "scene A\nfont System size 16 names Arial \"Noto Sans CJK JP\"\n",
          "scene A\nfont Digits size 20 file fonts/digits.ttf characters \"0123456789 :\xC3\xA9\xE6\x97\xA5\" names D\n"})
        seeds.emplace_back(text, text + strlen(text));
    // Script blocks with a field of each kind the builder encodes.
    for (const char* text : {"set MonoManager m_AssemblyNames KorvaEngine.dll Game.dll\n",
                             "scene A\nobject P\nscript Game.Probe\nint hp 7\nbool alive true\nstring title \"Ada\"\nVector3 spawn 1 2 3\n"
                             "List<int> path 4 5 6\nStats stats {\nfloat speed 2.5\nList<string> tags a b\n}\nref target Crate\n"
                             "long big 1099511627776\nend\nobject Crate\n",
                             "scene A\nobject P\nscript Game.Values in Other.dll\nMatrix4x4 m 1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n"
                             "Color32 c 1 2 3 4\nAnimationCurve curve 0 1 0 0 1 2 0 0\nGradient g\nRectOffset r 1 2 3 4\n"
                             "GUIStyle style name button fontSize 12 wordWrap true\nPair[] pairs {\n{\nint first 1\n}\n{\n}\n}\nend\n",
                             "asset Settings/Tuning script Game.Tuning\nint lives 3\nend\n",
                             "asset Skins/Hud script KorvaEngine.GUISkin in KorvaEngine.dll\nGUIStyle[] customStyles name Fancy fontSize 3 "
                             "name Plain\nend\n"})
        seeds.emplace_back(text, text + strlen(text));
    return seeds;
}
} // namespace

KORVA_SEED_WRITER(DataDescriptionSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv, &MakeSeeds);
}
