/*
 * Turns a line-based text description of game data into a DataDescription, stopping at the first
 * error with a "file:line: expected X, found Y" message. ReadDataDescription loads the text and
 * ParseDataDescription cuts it into lines for ParseLine, where a LineParser splits a line into
 * words and the first word picks the helper that fills a record. One ScriptBlockState lives across
 * the lines: while a script, component, clip or settings block is open, lines go to that block and
 * are not read as statements. Order therefore matters, as objects and blocks attach to the latest
 * scene, prefab or object. Files named in a description are stored as text, not opened.
 */
#include "tools/DataTool/DataTool.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Runtime/Utilities/UnicodeConversion.h"
#include "tools/DataTool/Internal/WrittenFiles.h"

namespace
{
// The text DataDescriptionFormatHelp returns. Nothing ties it to the parsers below, so a statement
// or option added to them has to be added here by hand.
const char kFormatHelp[] = "A description is a text file of one statement per line. Words are separated\n"
                           "by blanks; a word with blanks goes in double quotes (\\\" and \\\\ inside them).\n"
                           "\"#\" starts a comment outside quotes.\n"
                           "\n"
                           "  # Stored fields of the global managers: set <class> <field> <value>; an\n"
                           "  # array of numbers or strings takes its elements\n"
                           "  set PlayerSettings productName \"Korva Sample\"\n"
                           "  set MonoManager m_AssemblyNames KorvaEngine.dll Game.dll\n"
                           "  set TimeManager \"Fixed Timestep\" 0.02\n"
                           "  set BuildSettings m_Version 5.5.1p1\n"
                           "  # An array's element by its index; <array>.size N keeps its first N elements\n"
                           "  # or appends empty ones up to N\n"
                           "  set QualitySettings m_QualitySettings.size 3\n"
                           "  set QualitySettings m_QualitySettings.2.shadowDistance 30\n"
                           "  # The build's graphics APIs, preferred first (11 OpenGL ES 3, 8 OpenGL ES 2,\n"
                           "  # 16 Metal; without the line: 11 8)\n"
                           "  graphicsAPIs 11 8\n"
                           "\n"
                           "  # A movie in the raw container, copied to Data/Raw/<name> (loose in packed\n"
                           "  # builds too); the file is relative to this file\n"
                           "  movie Intro/intro.krvv movies/intro.krvv\n"
                           "\n"
                           "  # A manager left out of globalgamemanagers (data that must fail)\n"
                           "  omit InputManager\n"
                           "\n"
                           "  # An asset scripts load by path (stored in lower case): resource <path> shader\n"
                           "  # [<shader description to bake, relative to this file>]\n"
                           "  resource Shaders/Outline shader\n"
                           "\n"
                           "  # Scenes in build order; the game objects below a scene belong to it\n"
                           "  scene Assets/Scenes/Level0.korva\n"
                           "  object \"Main Camera\" position 0 1 -10\n"
                           "  object Ground scale 20 1 20\n"
                           "  object Player position 0 0.5 0 rotation 0 90 0\n"
                           "  object Visor parent Player position 0 0.8 0.3 active false layer 5\n"
                           "\n"
                           "Object options, each at most once: parent <name> (the nearest game object of\n"
                           "that name above, in the same scene), position <x y z>, rotation <x y z>\n"
                           "(Euler angles in degrees), scale <x y z>, active true|false, layer <0-31>,\n"
                           "tag <name>.\n"
                           "The scene of build index i becomes level<i> with sharedassets<i>.assets.\n"
                           "\n"
                           "  # The scene's own manager (RenderSettings, LightmapSettings), its stored\n"
                           "  # fields set as the global managers' are, up to \"end\"; ref <field> <asset>\n"
                           "  # refers to an asset of the scene\n"
                           "  settings LightmapSettings\n"
                           "  set m_Lightmaps.size 2\n"
                           "  ref m_Lightmaps.0.m_Lightmap Title\n"
                           "  set m_EnlightenSceneMapping.m_Systems.size 1\n"
                           "  set m_EnlightenSceneMapping.m_Systems.0.rendererSize 1\n"
                           "  end\n"
                           "\n"
                           "  # A script behaviour of the object above, its fields up to \"end\"\n"
                           "  script Game.Greeter in Game.dll\n"
                           "  string greeting \"Hello from Player\"\n"
                           "  end\n"
                           "\n"
                           "  # A script asset, loadable by its path\n"
                           "  asset Settings/Tuning script Game.Tuning\n"
                           "  int lives 3\n"
                           "  end\n"
                           "\n"
                           "  # An engine component of the object above, its stored fields by name\n"
                           "  component BoxCollider2D\n"
                           "  bool m_IsTrigger true\n"
                           "  Vector2 m_Size 0.4 0.4\n"
                           "  end\n"
                           "  # A polygon collider's paths, one line each: path m_Points <x y>...\n"
                           "  # A renderer's lightmap and its scale and offset in it\n"
                           "  component MeshRenderer\n"
                           "  ushort m_LightmapIndex 1\n"
                           "  Vector4 m_LightmapTilingOffset 0.5 0.5 0 0.5\n"
                           "  end\n"
                           "  component PolygonCollider2D\n"
                           "  path m_Points -3 -3 3 -3 3 3 -3 3\n"
                           "  end\n"
                           "\n"
                           "  # An audio clip in the scene's shared assets; ref <field> <name> refers to it;\n"
                           "  # a WAV or Ogg Vorbis file after \"clip\" gives its sound\n"
                           "  asset Beep clip\n"
                           "  float m_Length 0.05\n"
                           "  end\n"
                           "\n"
                           "  # A 2D texture in the scene's shared assets from a PNG (relative to this file),\n"
                           "  # after: mipmaps, readable, stream (pixels in sharedassets<i>.stream), format\n"
                           "  # rgba32|rgb24|alpha8, filter point|bilinear|\n"
                           "  # trilinear, wrap repeat|clamp, aniso N; ref <field> <name> refers to it\n"
                           "  asset Title texture art/title.png mipmaps filter trilinear wrap clamp\n"
                           "\n"
                           "  # A sprite of a texture asset: its rect in pixels, then pivot PX PY (0.5 0.5),\n"
                           "  # ppu N (100), border L B R T, packed rectangle|tight, rotation none|flip-h|\n"
                           "  # flip-v|rotate-180|rotate-90; a quad about the pivot\n"
                           "  asset Piece sprite Atlas rect 2 2 64 64 pivot 0.5 0.5 ppu 64 packed rectangle\n"
                           "  # A material on a built-in shader (name or identifier: Korva/Sprite is 30001)\n"
                           "  # with texture <property> <asset>, color <property> R G B A, float <property> V\n"
                           "  # and keyword K values\n"
                           "  asset SpriteMaterial material Korva/Sprite texture _MainTex Atlas\n"
                           "\n"
                           "  # A font of the scene with its 8-bit texture and its material on the text\n"
                           "  # shader: font <name> [file <font file>] size <N> [names <family>...]\n"
                           "  # [characters <text>]. Without characters it is dynamic: the file, when\n"
                           "  # given, is embedded, the names are the families it asks the system for.\n"
                           "  # With characters it is static: they are drawn from the file at N pixels\n"
                           "  # into its texture, with the file's kerning pairs among them; ref <field>\n"
                           "  # <name> refers to the font\n"
                           "  font Label file /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf size 32 names \"DejaVu Sans\"\n"
                           "  font Digits file fonts/digits.ttf size 20 characters \"0123456789 :\"\n"
                           "\n"
                           "  # A prefab among the global assets, known to the network manager by its GUID\n"
                           "  # (32 hexadecimal digits): the object, script and component lines up to the\n"
                           "  # next scene are its, the first object its root and the others under it\n"
                           "  prefab Ball guid 00112233445566778899aabbccddeeff\n"
                           "  object Ball\n"
                           "  component NetworkView\n"
                           "  end\n"
                           "\n"
                           "Component and clip fields take the script-field types that match their stored\n"
                           "type (bool, int, ushort, uint, float, string, Vector2, Vector3, Vector4, Rect,\n"
                           "Color, Color32, ref); an object's \"tag <name>\" is a built-in tag or a tag the\n"
                           "build adds to the tag manager.\n"
                           "\n"
                           "script <Ns.Class> [in <Assembly.dll>] (default Game.dll) follows an object\n"
                           "line; each class named gets one MonoScript in globalgamemanagers.assets,\n"
                           "listed in the MonoManager's m_Scripts. Its assembly must be among the\n"
                           "MonoManager's m_AssemblyNames.\n";

// One word of a line after quotes and escapes are resolved. The quoted flag outlives the quotes
// because it changes the meaning: true is a boolean and "true" is a string, and a quoted keyword
// does not count as a keyword.
struct Word
{
    // Empty just for a word written as "", since an unquoted word has at least one character.
    // TakeNonEmpty relies on this to refuse "" where a name is needed.
    std::string text;
    bool quoted = false;
};

// A cursor over the words of one line. A Take method that succeeds moves past its word; one that
// fails leaves the cursor in place, writes the error text and returns false, so callers can chain
// calls with || and return false at once. Split has to run first, and once per parser, because it
// appends to the word list.
class LineParser
{
public:
    // The file name and the error text are kept as references, so both have to outlive the parser.
    // ParseLine passes out.fileName, which ParseDataDescription sets before the first line.
    LineParser(const std::string& fileName, int line, std::string& error) : m_FileName(fileName), m_Line(line), m_Error(error) {}

    // Splits the line into words; false for an unterminated quote.
    bool Split(std::string_view line)
    {
        size_t i = 0;
        while (i < line.size())
        {
            const char c = line[i];
            if (c == ' ' || c == '\t')
            {
                ++i;
                continue;
            }
            // Only a "#" met between words or right after one gets here, so foo#bar gives the word
            // foo and drops the rest, while "a#b" in quotes keeps its "#".
            if (c == '#')
                break;
            Word word;
            if (c == '"')
            {
                word.quoted = true;
                ++i;
                bool closed = false;
                while (i < line.size())
                {
                    const char q = line[i++];
                    if (q == '"')
                    {
                        closed = true;
                        break;
                    }
                    // A backslash escapes just a quote or another backslash; before other
                    // characters it stays as text. "a\"b" gives a"b, while "art\title" keeps its
                    // backslash. A quoted word that ends in a backslash has to double it, or the
                    // closing quote is taken as text and the word counts as unterminated.
                    if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                        word.text.push_back(line[i++]);
                    else
                        word.text.push_back(q);
                }
                if (!closed)
                    return Fail("a closing '\"'", nullptr);
                // Two words have to be separated: "a"b is refused rather than read as one word or
                // two. A comment may follow the closing quote directly.
                if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#')
                    return Fail("a blank after the closing '\"'", nullptr, std::string(1, line[i]));
            }
            else
            {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#' && line[i] != '"')
                    word.text.push_back(line[i++]);
                // The mirror of the check after a closing quote: name"x" is an error, reported
                // with the part read so far plus the quote, here name".
                if (i < line.size() && line[i] == '"')
                    return Fail("a blank before the opening '\"'", nullptr, word.text + "\"");
            }
            m_Words.push_back(std::move(word));
        }
        return true;
    }

    // True for a blank line and also for a line that holds just a comment, as neither leaves a
    // word.
    bool Empty() const { return m_Words.empty(); }
    bool AtEnd() const { return m_Next >= m_Words.size(); }
    // The pointer goes into the word list, which does not change after Split. Callers can
    // therefore keep it while they take further words, and name that word in a later error.
    const Word* Peek() const { return AtEnd() ? nullptr : &m_Words[m_Next]; }

    // The next word, or false naming what was expected.
    bool Take(const char* expected, std::string& out)
    {
        // Accepts "" as a word, so string values may be empty; names and paths go through
        // TakeNonEmpty instead. The sole failure is running out of words.
        if (AtEnd())
            return Fail(expected, nullptr);
        out = m_Words[m_Next++].text;
        return true;
    }

    bool TakeNonEmpty(const char* expected, std::string& out)
    {
        // Peek gives null at the end of the line, which Fail reports as such; a "" word is
        // reported as ''.
        if (AtEnd() || m_Words[m_Next].text.empty())
            return Fail(expected, Peek());
        out = m_Words[m_Next++].text;
        return true;
    }

    bool TakeFloat(const char* expected, float& out)
    {
        const Word* word = Peek();
        // A quoted number is text: "5" does not pass where 5 is expected.
        if (word == nullptr || word->quoted)
            return Fail(expected, word);
        const std::string& text = word->text;
        const char* end = text.data() + text.size();
        // from_chars ignores the locale, so the decimal separator is a point on every machine, and
        // it takes neither leading blanks nor a plus sign.
        const std::from_chars_result result = std::from_chars(text.data(), end, out);
        // The whole word has to be the number: 1.5x parses as 1.5 but stops before its end and is
        // refused. The isfinite test is needed because from_chars also reads inf and nan. The
        // output may already be written when this fails, so callers drop their record on false.
        if (result.ec != std::errc() || result.ptr != end || !std::isfinite(out))
            return Fail(expected, word);
        ++m_Next;
        return true;
    }

    bool TakeVector(float (&out)[3])
    {
        // The && chain stops at the first bad number, so the error names the axis that is wrong.
        return TakeFloat("a number (x)", out[0]) && TakeFloat("a number (y)", out[1]) && TakeFloat("a number (z)", out[2]);
    }

    bool TakeInt(const char* expected, int minimum, int maximum, int& out)
    {
        const Word* word = Peek();
        if (word == nullptr || word->quoted)
            return Fail(expected, word);
        const std::string& text = word->text;
        const char* end = text.data() + text.size();
        const std::from_chars_result result = std::from_chars(text.data(), end, out);
        // Both bounds are inclusive. A number too large for int comes back as an error code, so it
        // fails here and does not wrap into the range; 5.0 fails because the parse stops at the
        // point.
        if (result.ec != std::errc() || result.ptr != end || out < minimum || out > maximum)
            return Fail(expected, word);
        ++m_Next;
        return true;
    }

    bool TakeBool(const char* expected, bool& out)
    {
        const Word* word = Peek();
        // Exactly true or false in lower case and without quotes; 1, yes and True are refused.
        if (word == nullptr || word->quoted || (word->text != "true" && word->text != "false"))
            return Fail(expected, word);
        out = word->text == "true";
        ++m_Next;
        return true;
    }

    // Closes a statement with a fixed number of words, so that a stray extra word becomes an error
    // and is not dropped silently.
    bool ExpectEnd()
    {
        if (!AtEnd())
            return Fail("the end of the line", Peek());
        return true;
    }

    // Always false: records "<file>:<line>: expected <what>, found <word or end>".
    bool Fail(const char* expected, const Word* found, const std::string& foundText = std::string())
    {
        // What was found is chosen in order: the word passed in, then foundText, then the end of
        // the line. Callers use foundText when the offending text is not a whole word, or when
        // they hold it as a string after taking it. A null word with no text therefore claims that
        // the line ended.
        std::string what;
        if (found != nullptr)
            what = "'" + found->text + "'";
        else if (!foundText.empty())
            what = "'" + foundText + "'";
        else
            what = "the end of the line";
        // Assigns and does not append, so the latest failure on a line is the one the caller sees.
        m_Error = m_FileName + ":" + std::to_string(m_Line) + ": expected " + expected + ", found " + what;
        return false;
    }

private:
    const std::string& m_FileName;
    int m_Line;
    std::string& m_Error;
    std::vector<Word> m_Words;
    // Index of the next word to take; equal to the word count once the line is used up.
    size_t m_Next = 0;
};

// The option a word names (unquoted), or -1.
int OptionOf(const Word& word, const char* const* options, int count)
{
    // Quoted words match no option. The font parser depends on this to let a family name be
    // spelled like one of its options.
    for (int i = 0; i < count; ++i)
    {
        if (!word.quoted && word.text == options[i])
            return i;
    }
    return -1;
}

// Takes the next word as one of the options, each allowed once on the line;
// -1 with the error for another word or a second use.
int TakeOption(LineParser& parser, const char* const* options, int count, bool* seen, const char* expected, const char* once)
{
    const Word* word = parser.Peek();
    const int option = word != nullptr ? OptionOf(*word, options, count) : -1;
    // The order of the test matters: seen is indexed only after the option is known not to be -1.
    // An unknown word gets the message listing the options, a repeated one the message that it may
    // be used once.
    if (option < 0 || seen[option])
    {
        parser.Fail(option < 0 ? expected : once, word);
        return -1;
    }
    seen[option] = true;
    std::string ignored;
    // Cannot fail, since Peek has just returned this word; it merely moves the cursor to the
    // option's own values.
    parser.Take(expected, ignored);
    return option;
}

// Reads an object line and appends the object to the scene or prefab body passed in. The object is
// added after its last option has parsed, so a bad line adds nothing.
bool ParseObject(LineParser& parser, DataScene& scene, int line)
{
    DataGameObject object;
    object.line = line;
    if (!parser.TakeNonEmpty("a game object name", object.name))
        return false;
    bool seen[8] = {false, false, false, false, false, false, false, false};
    // The position in this table is the case number in the switch below, and the array size, the
    // count passed to TakeOption and the seen array all have to match it.
    static const char* const kOptions[8] = {"parent", "position", "rotation", "scale", "active", "layer", "tag", "rect"};
    const char* const expectedOption = "an object option (parent, position, rotation, scale, active, layer, tag or rect)";
    while (!parser.AtEnd())
    {
        const int option = TakeOption(parser, kOptions, 8, seen, expectedOption, "each object option at most once");
        if (option < 0)
            return false;
        switch (option)
        {
        case 0:
        {
            const Word* nameWord = parser.Peek();
            std::string parentName;
            if (!parser.TakeNonEmpty("the name of a game object above in this scene", parentName))
                return false;
            // Searches backwards so that the nearest object of that name wins: with two objects
            // named Player at indices 1 and 4, a later "parent Player" gets 4. The new object is
            // not in the list yet, so it cannot be its own parent, and a parent's index is lower
            // than its child's, which rules out cycles.
            for (int i = static_cast<int>(scene.objects.size()) - 1; i >= 0 && object.parent < 0; --i)
            {
                if (scene.objects[static_cast<size_t>(i)].name == parentName)
                    object.parent = i;
            }
            // Still negative means no match. A negative parent otherwise marks a root object, so
            // without this check a misspelled name would turn the object into a root.
            if (object.parent < 0)
                return parser.Fail("the name of a game object above in this scene", nameWord);
            break;
        }
        case 1:
            if (!parser.TakeVector(object.position))
                return false;
            break;
        case 2:
            if (!parser.TakeVector(object.rotation))
                return false;
            break;
        case 3:
            if (!parser.TakeVector(object.scale))
                return false;
            break;
        case 4:
            if (!parser.TakeBool("true or false", object.active))
                return false;
            break;
        case 5:
            if (!parser.TakeInt("a layer from 0 to 31", 0, 31, object.layer))
                return false;
            break;
        case 6:
            if (!parser.TakeNonEmpty("a tag name", object.tag))
                return false;
            break;
        default:
            // The option does two things: it marks the object as having a rect and reads the width
            // and height that go with it.
            object.rect = true;
            if (!parser.TakeFloat("a number (width)", object.rectSize[0]) || !parser.TakeFloat("a number (height)", object.rectSize[1]))
                return false;
            break;
        }
    }
    scene.objects.push_back(std::move(object));
    return true;
}

// The open script block and its open nested blocks: field lists and arrays of
// nested elements, innermost last.
struct ScriptBlockState
{
    // Null when no block is open. When set, ParseLine sends lines to ParseScriptLine, which needs
    // at least one entry in open, so both are set together and cleared together. Component and
    // clip blocks use it too, through the DataScript in their fields member.
    DataScript* script = nullptr;
    // One level of nesting. Exactly one of the two pointers is set: fields while field lines are
    // expected, array while the elements of an array are.
    struct Open
    {
        std::vector<DataScriptField>* fields = nullptr;
        DataScriptField* array = nullptr;
        // The line that opened the block, quoted in the error when it is not closed.
        int line = 0;
    };
    // The pointers go into vectors inside the description. They hold because lines reach the
    // innermost block alone: while it is open, none of the vectors that contain it grows, so
    // nothing they point to moves. Code that appends to an outer list while a block is open would
    // break this.
    std::vector<Open> open;
    // The open "settings" block of a scene; its lines are "set" and "end".
    DataSceneSettings* sceneSettings = nullptr;
    // Object lines go to the last prefab from its statement to the next scene.
    bool inPrefab = false;
};

// Where object, script and component lines go: the last prefab or scene.
DataScene* ObjectHolder(DataDescription& out, const ScriptBlockState& state)
{
    // back() is valid here because inPrefab is set right after a prefab is appended, and prefabs
    // are not removed.
    if (state.inPrefab)
        return &out.prefabs.back().body;
    // Null before the first scene; callers turn that into an error about the missing statement.
    return out.scenes.empty() ? nullptr : &out.scenes.back();
}

bool IsGUIDText(const std::string& text)
{
    // The cast to unsigned char is required, as isxdigit is undefined for negative values, which a
    // plain char may hold for bytes above 127. Both letter cases pass; the prefab branch converts
    // to lower case afterwards.
    return text.size() == 32 &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
}

bool IsScriptArrayType(const std::string& type)
{
    // The sizes demand an element type: "int[]" passes and a bare "[]" does not; "List<T>" has 7
    // characters and passes, while "List<>" has 6 and does not.
    return (type.size() > 2 && type.compare(type.size() - 2, 2, "[]") == 0) ||
           (type.size() > 6 && type.compare(0, 5, "List<") == 0 && type.back() == '>');
}

// "Ns.Class [in Assembly.dll]"
bool ParseScriptClass(LineParser& parser, DataScript& script)
{
    std::string fullName;
    if (!parser.TakeNonEmpty("a script class (Namespace.Class)", fullName))
        return false;
    // Splits at the last dot: A.B.C gives namespace A.B and class C, and Greeter alone gives an
    // empty namespace.
    const size_t dot = fullName.rfind('.');
    script.classNamespace = dot == std::string::npos ? std::string() : fullName.substr(0, dot);
    script.className = dot == std::string::npos ? fullName : fullName.substr(dot + 1);
    // Reached for a name that ends in a dot, such as "Game.", which leaves nothing for the class.
    if (script.className.empty())
        return parser.Fail("a script class (Namespace.Class)", nullptr, fullName);
    // Without "in" the assembly keeps the value the DataScript started with.
    if (!parser.AtEnd())
    {
        const Word* word = parser.Peek();
        if (word->quoted || word->text != "in")
            return parser.Fail("'in <Assembly.dll>' or the end of the line", word);
        std::string ignored;
        parser.Take("in", ignored);
        if (!parser.TakeNonEmpty("an assembly name (Name.dll)", script.assembly))
            return false;
    }
    return parser.ExpectEnd();
}

// One line inside a script block.
bool ParseScriptLine(LineParser& parser, ScriptBlockState& state, int line)
{
    // The innermost block decides how the line is read: an array takes just "{" and "}", while a
    // field list takes fields, a closing "}" or "end". Lines without words do not arrive here, so
    // Peek is not null.
    ScriptBlockState::Open& top = state.open.back();
    const Word* first = parser.Peek();
    // A quoted first word becomes empty here, so "end" or "}" in quotes does not close a block.
    const std::string word = first->quoted ? std::string() : first->text;
    if (top.array != nullptr)
    {
        std::string ignored;
        parser.Take("'{' or '}'", ignored);
        if (word == "{" && parser.ExpectEnd())
        {
            // An element is a field list of its own. Growing elements may move earlier elements,
            // which does no harm because their blocks are closed by now and nothing in open points
            // to them.
            top.array->elements.emplace_back();
            state.open.push_back({&top.array->elements.back(), nullptr, line});
            return true;
        }
        if (word == "}" && parser.ExpectEnd())
        {
            state.open.pop_back();
            return true;
        }
        return parser.Fail("'{' to start an element or '}' to end the array", first);
    }
    if (word == "end")
    {
        std::string ignored;
        parser.Take("end", ignored);
        // "end" closes the whole block and not a nested one, so nested blocks have to be closed
        // with "}" first; the message names the line of the innermost one.
        if (state.open.size() > 1)
        {
            const std::string expected = "'}' for the block opened on line " + std::to_string(top.line);
            return parser.Fail(expected.c_str(), first);
        }
        if (!parser.ExpectEnd())
            return false;
        // Clearing both together returns ParseLine to reading statements.
        state.open.clear();
        state.script = nullptr;
        return true;
    }
    if (word == "}")
    {
        std::string ignored;
        parser.Take("}", ignored);
        // One open entry means the outermost field list, which is closed by "end". Popping it
        // would leave script set with an empty open list, and the next line would read the back of
        // an empty vector.
        if (state.open.size() == 1)
            return parser.Fail("'end' to close the script block", first);
        if (!parser.ExpectEnd())
            return false;
        state.open.pop_back();
        return true;
    }
    DataScriptField field;
    field.line = line;
    if (!parser.TakeNonEmpty("a field line (<type> <name> <values>, ref <name> <target>, '}' or end)", field.type) ||
        !parser.TakeNonEmpty("a field name", field.name))
        return false;
    if (field.type == "refs")
    {
        // An array or list of references, one target a word.
        field.isReference = true;
        // May run zero times: "refs targets" without further words stores an empty list.
        while (!parser.AtEnd())
        {
            std::string target;
            if (!parser.TakeNonEmpty("a referenced object (<object>[:<Component>] or an asset path)", target))
                return false;
            field.values.push_back(target);
        }
        top.fields->push_back(std::move(field));
        return true;
    }
    if (field.type == "ref")
    {
        field.isReference = true;
        std::string target;
        if (!parser.TakeNonEmpty("the referenced object (<object>[:<Component>] or an asset path)", target))
            return false;
        // "builtin <name>": the first built-in resource of that name.
        if (target == "builtin")
        {
            std::string name;
            if (!parser.TakeNonEmpty("a built-in resource's name (for example Arial.ttf)", name))
                return false;
            // The prefix marks the target as a built-in resource inside the same string, so values
            // keeps one entry for both kinds of reference.
            target = kBuiltinReferencePrefix + name;
        }
        if (!parser.ExpectEnd())
            return false;
        field.values.push_back(target);
        top.fields->push_back(std::move(field));
        return true;
    }
    // Collects plain values up to the end of the line, or stops at an opening brace. A field may
    // have no values at all; whether their number and form suit the type is not checked here.
    while (!parser.AtEnd())
    {
        const Word* value = parser.Peek();
        // A brace in quotes is an ordinary string value; the bare one opens a nested block and has
        // to be the last word on the line.
        if (!value->quoted && value->text == "{")
        {
            std::string ignored;
            parser.Take("{", ignored);
            if (!field.values.empty())
                return parser.Fail("values or '{', not both", value);
            if (!parser.ExpectEnd())
                return false;
            field.isNested = true;
            break;
        }
        std::string text;
        parser.Take("a value", text);
        field.values.push_back(std::move(text));
    }
    top.fields->push_back(std::move(field));
    // The field has to be stored before its block is opened, since the open entry points into the
    // stored copy. Example: "Item[] items {" opens an array, "{" adds an element and opens it,
    // "int id 3" goes into that element, one "}" closes the element and a second closes the array.
    if (top.fields->back().isNested)
    {
        DataScriptField& nested = top.fields->back();
        if (IsScriptArrayType(nested.type))
            state.open.push_back({nullptr, &nested, line});
        else
        {
            // A nested object that is not an array is kept as a single element, so readers find
            // its fields in elements[0], and one "}" closes it.
            nested.elements.emplace_back();
            state.open.push_back({&nested.elements.back(), nullptr, line});
        }
    }
    return true;
}

// The options after a texture asset's file, each at most once in any order.
bool ParseTextureOptions(LineParser& parser, DataTextureOptions& options)
{
    const char* const expected = "a texture option (mipmaps, readable, stream, format, filter, wrap or aniso)";
    while (const Word* word = parser.Peek())
    {
        std::string option;
        parser.Take(expected, option);
        // The word was already taken, so its text is passed as a string; Fail would report the end
        // of the line if given neither.
        if (word->quoted)
            return parser.Fail(expected, nullptr, option);
        if (option == "mipmaps")
            options.mipmaps = true;
        else if (option == "readable")
            options.readable = true;
        else if (option == "stream")
            options.stream = true;
        else if (option == "format" || option == "filter" || option == "wrap" || option == "aniso")
        {
            std::string value;
            const char* what = option == "format"   ? "a format (rgba32, rgb24 or alpha8)"
                               : option == "filter" ? "a filter (point, bilinear or trilinear)"
                               : option == "wrap"   ? "a wrap mode (repeat or clamp)"
                                                    : "an anisotropy level (0 to 16)";
            // Remembered before Take so that the error below can still point to the value after
            // the cursor has passed it.
            const Word* found = parser.Peek();
            if (!parser.Take(what, value))
                return false;
            int32_t* target = nullptr;
            // Stays -1 for a value no branch recognises, which leads to the single error check
            // below the branches.
            int32_t number = -1;
            if (option == "format")
            {
                target = &options.format;
                number = value == "rgba32" ? 4 : value == "rgb24" ? 3 : value == "alpha8" ? 1 : -1;
            }
            else if (option == "filter")
            {
                target = &options.filter;
                number = value == "point" ? 0 : value == "bilinear" ? 1 : value == "trilinear" ? 2 : -1;
            }
            else if (option == "wrap")
            {
                target = &options.wrap;
                number = value == "repeat" ? 0 : value == "clamp" ? 1 : -1;
            }
            else
            {
                target = &options.aniso;
                // At most two digits reach stoi, so it can neither throw nor overflow. 16 passes,
                // 17 is turned back to -1, and a sign or a third digit is refused before the
                // conversion.
                if (!value.empty() && value.size() <= 2 && value.find_first_not_of("0123456789") == std::string::npos)
                    number = std::stoi(value);
                if (number > 16)
                    number = -1;
            }
            if (number < 0)
                return parser.Fail(what, found);
            *target = number;
        }
        else
            return parser.Fail(expected, nullptr, option);
    }
    return true;
}

// The options of a sprite asset after its texture: "rect" first, then each
// option at most once in any order.
bool ParseSpriteOptions(LineParser& parser, DataSpriteOptions& options)
{
    std::string keyword;
    const Word* rectWord = parser.Peek();
    if (!parser.Take("rect", keyword))
        return false;
    if (keyword != "rect" || rectWord->quoted)
        return parser.Fail("rect", rectWord);
    for (int i = 0; i < 4; ++i)
    {
        if (!parser.TakeFloat("a number (rect)", options.rect[i]))
            return false;
    }
    // The order is x, y, width, height. Only signs can be judged here, as the texture is known by
    // its asset name alone: a width of 0 is refused, an x of 0 is accepted.
    if (options.rect[2] <= 0.0f || options.rect[3] <= 0.0f || options.rect[0] < 0.0f || options.rect[1] < 0.0f)
        return parser.Fail("a rect of positive width and height inside the texture", nullptr, "rect");
    const char* const expected = "a sprite option (pivot, ppu, border, packed or rotation)";
    while (const Word* word = parser.Peek())
    {
        std::string option;
        parser.Take(expected, option);
        if (word->quoted)
            return parser.Fail(expected, nullptr, option);
        if (option == "pivot")
        {
            if (!parser.TakeFloat("a number (pivot x)", options.pivot[0]) || !parser.TakeFloat("a number (pivot y)", options.pivot[1]))
                return false;
        }
        else if (option == "ppu")
        {
            const Word* found = parser.Peek();
            if (!parser.TakeFloat("a number of pixels per unit", options.pixelsPerUnit))
                return false;
            // Zero is refused along with negative values. The word is kept in found because
            // TakeFloat has already moved past it.
            if (!(options.pixelsPerUnit > 0.0f))
                return parser.Fail("a positive number of pixels per unit", found);
        }
        else if (option == "border")
        {
            for (int i = 0; i < 4; ++i)
            {
                if (!parser.TakeFloat("a number (border)", options.border[i]))
                    return false;
            }
        }
        else if (option == "packed" || option == "rotation")
        {
            const char* what =
                option == "packed" ? "a packing (rectangle or tight)" : "a rotation (none, flip-h, flip-v, rotate-180 or rotate-90)";
            const Word* found = parser.Peek();
            std::string value;
            if (!parser.Take(what, value))
                return false;
            if (option == "packed")
            {
                if (value != "rectangle" && value != "tight")
                    return parser.Fail(what, found);
                // Either word marks the sprite as packed; the word itself just chooses between the
                // two ways of packing.
                options.packed = true;
                options.rectanglePacking = value == "rectangle";
            }
            else
            {
                static const char* const kRotations[] = {"none", "flip-h", "flip-v", "rotate-180", "rotate-90"};
                const auto it = std::find(std::begin(kRotations), std::end(kRotations), value);
                if (it == std::end(kRotations))
                    return parser.Fail(what, found);
                // The table index is the stored number: none is 0 and rotate-180 is 3. Reordering
                // the table would change what is stored for existing descriptions.
                options.rotation = static_cast<uint32_t>(it - std::begin(kRotations));
            }
        }
        else
            return parser.Fail(expected, nullptr, option);
    }
    return true;
}

// The options of a font asset after its name, each at most once in any
// order: "size" is required, "names" takes the words up to the next option
// (a quoted word is always a name), "characters" makes the font static and
// needs its "file".
bool ParseFontOptions(LineParser& parser, DataFontOptions& options)
{
    // Options come in any order, so the rules that connect them, such as characters needing a
    // file, are checked after the loop and not inside it.
    const char* const expected = "a font option (file, size, names or characters)";
    bool seen[4] = {false, false, false, false};
    static const char* const kOptions[4] = {"file", "size", "names", "characters"};
    while (!parser.AtEnd())
    {
        const int option = TakeOption(parser, kOptions, 4, seen, expected, "each font option at most once");
        if (option < 0)
            return false;
        if (option == 0)
        {
            if (!parser.TakeNonEmpty("a font file", options.file))
                return false;
        }
        else if (option == 1)
        {
            int size = 0;
            if (!parser.TakeInt("a font size from 1 to 500", 1, 500, size))
                return false;
            options.size = size;
        }
        else if (option == 2)
        {
            // Takes families until an unquoted option word. In names Arial "size" size 20 the
            // families are Arial and size, and the bare size starts the next option. An unquoted
            // family with a blank in it would be read as two names.
            while (parser.Peek() != nullptr && OptionOf(*parser.Peek(), kOptions, 4) < 0)
            {
                std::string name;
                if (!parser.TakeNonEmpty("a family name", name))
                    return false;
                options.names.push_back(std::move(name));
            }
            if (options.names.empty())
                return parser.Fail("a family name", parser.Peek());
        }
        else
        {
            const Word* found = parser.Peek();
            std::string text;
            if (!parser.TakeNonEmpty("the font's characters", text))
                return false;
            // One unit per UTF-8 byte is enough room: one to three bytes give one UTF-16 unit and
            // four bytes give two. The vector is cut to the real count after the conversion.
            std::vector<uint16_t> units(text.size());
            size_t count = 0;
            if (!ConvertUTF8ToUTF16(text.data(), text.size(), units.data(), count) || count == 0)
                return parser.Fail("characters in UTF-8", found);
            units.resize(count);
            // A text's code units are looked up one by one: a character beyond
            // the basic plane (a surrogate pair) has no record of its own.
            for (const uint16_t unit : units)
            {
                if (unit < 32 || (unit >= 0xD800 && unit <= 0xDFFF))
                    return parser.Fail("printable characters of the basic plane", found);
            }
            // Leaves the units ascending and without duplicates, so repeated characters count
            // once: "2112" becomes the units 49 and 50.
            std::sort(units.begin(), units.end());
            units.erase(std::unique(units.begin(), units.end()), units.end());
            options.characters = std::move(units);
            options.isStatic = true;
        }
    }
    // seen tells whether the option was given, without relying on the initial value of
    // options.size.
    if (!seen[1])
        return parser.Fail("a font size (size N)", nullptr);
    if (options.isStatic && options.file.empty())
        return parser.Fail("the font file a static font is drawn from (file PATH)", nullptr);
    // A dynamic font needs some source for its glyphs: a file, family names or both. A size alone
    // is not enough.
    if (!options.isStatic && options.file.empty() && options.names.empty())
        return parser.Fail("a font file or family names (file PATH, names ...)", nullptr);
    return true;
}

// The values of a material asset after its shader.
bool ParseMaterialOptions(LineParser& parser, DataMaterialOptions& options)
{
    const char* const expected = "a material value (texture, color, float or keyword)";
    // Values may repeat and mix in any order, and they are appended to lists by kind in the order
    // of the line. No check for a property given twice is made here.
    while (const Word* word = parser.Peek())
    {
        std::string kind;
        parser.Take(expected, kind);
        if (word->quoted)
            return parser.Fail(expected, nullptr, kind);
        std::string property;
        if (kind == "keyword")
        {
            if (!parser.TakeNonEmpty("a shader keyword", property))
                return false;
            options.keywords.push_back(property);
            // A keyword is a single word, so it skips the property name and value that the other
            // kinds take.
            continue;
        }
        if (kind != "texture" && kind != "color" && kind != "float")
            return parser.Fail(expected, nullptr, kind);
        if (!parser.TakeNonEmpty("a shader property name", property))
            return false;
        if (kind == "texture")
        {
            std::string asset;
            if (!parser.TakeNonEmpty("a texture asset name", asset))
                return false;
            // The texture is stored by asset name and not looked up, so it may be listed in the
            // scene after the material.
            options.textures.emplace_back(property, asset);
        }
        else if (kind == "color")
        {
            std::array<float, 4> color{};
            for (float& channel : color)
            {
                if (!parser.TakeFloat("a number (colour)", channel))
                    return false;
            }
            options.colors.emplace_back(property, color);
        }
        else
        {
            float value = 0.0f;
            if (!parser.TakeFloat("a number", value))
                return false;
            options.floats.emplace_back(property, value);
        }
    }
    return true;
}

// An asset of the scene, its name not taken by an earlier one.
bool AddSceneAsset(LineParser& parser, DataScene& scene, DataComponent&& asset)
{
    // The asset kinds share one set of names within a scene: a clip and a font both called Label
    // collide. Different scenes may reuse a name, as only this scene's list is searched.
    for (const DataComponent& earlier : scene.assets)
    {
        if (earlier.name == asset.name)
            return parser.Fail(("an asset name not listed before in this scene (line " + std::to_string(earlier.line) + ")").c_str(),
                               nullptr, asset.name);
    }
    scene.assets.push_back(std::move(asset));
    return true;
}

// Handles one line in a fixed order: an open script block first, then an open settings block, then
// the prefab restriction, then the statements. A return of false ends the whole parse, so a branch
// need not undo what it has already stored.
bool ParseLine(std::string_view text, int line, DataDescription& out, ScriptBlockState& state, std::string& error)
{
    LineParser parser(out.fileName, line, error);
    if (!parser.Split(text))
        return false;
    if (parser.Empty())
        return true;
    if (state.script != nullptr)
        return ParseScriptLine(parser, state, line);
    const Word* statement = parser.Peek();
    // Empty for a quoted first word, which matches none of the statements and ends in the error at
    // the bottom.
    std::string keyword = statement->quoted ? std::string() : statement->text;
    // "<field> <value>..." of a set line, for the named class.
    const auto parseSetting = [&parser, line](const std::string& managerClass, DataSetting& setting)
    {
        setting.line = line;
        setting.managerClass = managerClass;
        // The value may be "", so that a string field can be cleared, while the field name may
        // not. At least one value is required.
        if (!parser.TakeNonEmpty("a stored field name", setting.field) || !parser.Take("a value", setting.value))
            return false;
        // The first value is kept twice: alone in value and as the first entry of values. "set C f
        // a b" gives value a and values a, b.
        setting.values.push_back(setting.value);
        while (!parser.AtEnd())
        {
            std::string value;
            parser.Take("a value", value);
            setting.values.push_back(std::move(value));
        }
        return true;
    };
    if (state.sceneSettings != nullptr)
    {
        const char* const expectedSettingsLine = "a set or ref line or 'end' in the settings block";
        // This overwrites keyword with the raw text, even for a quoted word, which is why the
        // tests below look at quoted again.
        parser.Take(expectedSettingsLine, keyword);
        if (keyword == "end" && !statement->quoted)
        {
            state.sceneSettings = nullptr;
            return parser.ExpectEnd();
        }
        if ((keyword != "set" && keyword != "ref") || statement->quoted)
            return parser.Fail(expectedSettingsLine, statement);
        DataSetting setting;
        if (keyword == "ref")
        {
            setting.line = line;
            // Lines inside the block do not repeat the class, so it is copied from the block into
            // each setting.
            setting.managerClass = state.sceneSettings->managerClass;
            setting.isReference = true;
            if (!parser.TakeNonEmpty("a stored field name", setting.field) ||
                !parser.TakeNonEmpty("an asset of this scene", setting.value) || !parser.ExpectEnd())
                return false;
            setting.values.push_back(setting.value);
        }
        else if (!parseSetting(state.sceneSettings->managerClass, setting))
            return false;
        state.sceneSettings->settings.push_back(std::move(setting));
        return true;
    }
    const char* const expectedStatement =
        "a statement (set, omit, resource, movie, asset, font, scene, settings, prefab, object, script or component)";
    // A prefab holds objects with their scripts and components only.
    if (state.inPrefab && (keyword == "settings" || keyword == "font" || (keyword == "asset" && parser.Peek() != nullptr)))
    {
        // The kind is the third word of an asset line. A second parser over the same text reads
        // ahead to it while the main parser stays at the first word; its Split cannot fail,
        // because this text has already been split once.
        LineParser lookahead(out.fileName, line, error);
        lookahead.Split(text);
        std::string ignored;
        lookahead.Take("a statement", ignored);
        lookahead.Take("an asset path", ignored);
        const Word* kind = lookahead.Peek();
        const bool scriptAsset = keyword == "asset" && kind != nullptr && !kind->quoted && kind->text == "script";
        if (!scriptAsset)
            return parser.Fail("a scene statement before this line (a prefab holds objects, scripts and components)", statement);
    }
    if (keyword == "set")
    {
        parser.Take(expectedStatement, keyword);
        std::string managerClass;
        DataSetting setting;
        if (!parser.TakeNonEmpty("a global manager class name", managerClass) || !parseSetting(managerClass, setting))
            return false;
        out.settings.push_back(std::move(setting));
        return true;
    }
    if (keyword == "settings")
    {
        if (out.scenes.empty())
            return parser.Fail("a scene statement before its settings", statement);
        parser.Take(expectedStatement, keyword);
        DataSceneSettings settings;
        settings.line = line;
        const Word* classWord = parser.Peek();
        if (!parser.TakeNonEmpty("a scene manager class name", settings.managerClass) || !parser.ExpectEnd())
            return false;
        DataScene& scene = out.scenes.back();
        // One block for a class in a scene. The check runs before the block is added, so the
        // message can give the line of the earlier one.
        for (const DataSceneSettings& earlier : scene.settings)
        {
            if (earlier.managerClass == settings.managerClass)
                return parser.Fail(("a class without a settings block in this scene (line " + std::to_string(earlier.line) + ")").c_str(),
                                   classWord);
        }
        scene.settings.push_back(std::move(settings));
        // Points into the scene's settings vector. It stays valid until "end", because no
        // statement that adds a scene or a settings block is read before then.
        state.sceneSettings = &scene.settings.back();
        return true;
    }
    if (keyword == "graphicsAPIs")
    {
        parser.Take(expectedStatement, keyword);
        // The line replaces the list and does not add to it, so a second graphicsAPIs line
        // overrides the first.
        out.graphicsAPIs.clear();
        // Runs at least once, which makes a line without numbers an error instead of an empty
        // list.
        do
        {
            std::string value;
            if (!parser.Take("a graphics API number", value))
                return false;
            char* end = nullptr;
            const long api = std::strtol(value.c_str(), &end, 10);
            // strtol accepts an empty text as 0 with end at the terminator, so emptiness needs its
            // own test. Trailing letters leave end before the terminator, and a number too large
            // for long is clamped to its limit, which lies above 1000 and is refused as well.
            if (value.empty() || *end != '\0' || api < 0 || api > 1000)
                return parser.Fail("a graphics API number", nullptr, value.empty() ? std::string("\"\"") : value);
            out.graphicsAPIs.push_back(static_cast<int32_t>(api));
        } while (!parser.AtEnd());
        return true;
    }
    if (keyword == "omit")
    {
        parser.Take(expectedStatement, keyword);
        DataOmission omission;
        omission.line = line;
        if (!parser.TakeNonEmpty("a global manager class name", omission.managerClass) || !parser.ExpectEnd())
            return false;
        out.omissions.push_back(std::move(omission));
        return true;
    }
    if (keyword == "movie")
    {
        parser.Take(expectedStatement, keyword);
        DataMovie movie;
        movie.line = line;
        const Word* nameWord = parser.Peek();
        if (!parser.TakeNonEmpty("a movie name", movie.name))
            return false;
        // The name becomes a path below the built data, so its form is checked; the source file on
        // the same line is taken as written.
        if (!IsSafeRelativeName(movie.name))
            return parser.Fail("a movie name of relative path parts (no empty, \".\" or \"..\" part)", nameWord);
        for (const DataMovie& earlier : out.movies)
        {
            if (earlier.name == movie.name)
            {
                const std::string expected = "a movie name not listed before (line " + std::to_string(earlier.line) + ")";
                return parser.Fail(expected.c_str(), nameWord);
            }
        }
        if (!parser.TakeNonEmpty("a movie file", movie.file) || !parser.ExpectEnd())
            return false;
        out.movies.push_back(std::move(movie));
        return true;
    }
    if (keyword == "resource")
    {
        parser.Take(expectedStatement, keyword);
        DataResource resource;
        resource.line = line;
        if (!parser.TakeNonEmpty("a resource path", resource.path))
            return false;
        const Word* kind = parser.Peek();
        // The kind is checked by hand before it is taken, so that a quoted or missing word is
        // reported as the word itself.
        if (kind == nullptr || kind->quoted || kind->text != "shader")
            return parser.Fail("a resource kind (shader)", kind);
        parser.Take("a resource kind (shader)", resource.kind);
        // An optional shader description to bake, relative to this file.
        if (parser.Peek() != nullptr && !parser.TakeNonEmpty("a shader description", resource.description))
            return false;
        if (!parser.ExpectEnd())
            return false;
        out.resources.push_back(std::move(resource));
        return true;
    }
    if (keyword == "scene")
    {
        parser.Take(expectedStatement, keyword);
        DataScene scene;
        scene.line = line;
        const Word* pathWord = parser.Peek();
        if (!parser.TakeNonEmpty("a scene path", scene.path) || !parser.ExpectEnd())
            return false;
        // The scene manager finds a scene by its path: a second one would never load.
        for (const DataScene& earlier : out.scenes)
        {
            if (earlier.path == scene.path)
            {
                const std::string expected = "a scene path not listed before (line " + std::to_string(earlier.line) + ")";
                return parser.Fail(expected.c_str(), pathWord);
            }
        }
        out.scenes.push_back(std::move(scene));
        // Ends the prefab, so following object lines go to the new scene. Nothing else resets the
        // flag: a second prefab statement just moves on to the next prefab.
        state.inPrefab = false;
        return true;
    }
    if (keyword == "prefab")
    {
        parser.Take(expectedStatement, keyword);
        DataPrefab prefab;
        prefab.line = line;
        const Word* nameWord = parser.Peek();
        if (!parser.TakeNonEmpty("a prefab name", prefab.name))
            return false;
        const Word* guidWord = parser.Peek();
        std::string ignored;
        if (guidWord == nullptr || guidWord->quoted || guidWord->text != "guid")
            return parser.Fail("'guid'", guidWord);
        parser.Take("'guid'", ignored);
        if (!parser.TakeNonEmpty("a GUID of 32 hexadecimal digits", prefab.guid))
            return false;
        if (!IsGUIDText(prefab.guid))
            return parser.Fail("a GUID of 32 hexadecimal digits", nullptr, prefab.guid);
        if (!parser.ExpectEnd())
            return false;
        // Done before the duplicate check, so that two GUIDs that differ only in letter case are
        // found to be the same.
        std::transform(prefab.guid.begin(), prefab.guid.end(), prefab.guid.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        for (const DataPrefab& earlier : out.prefabs)
        {
            if (earlier.name == prefab.name)
                return parser.Fail(("a prefab name not listed before (line " + std::to_string(earlier.line) + ")").c_str(), nameWord);
            if (earlier.guid == prefab.guid)
                return parser.Fail(("a GUID not listed before (line " + std::to_string(earlier.line) + ")").c_str(), nullptr, prefab.guid);
        }
        out.prefabs.push_back(std::move(prefab));
        // From here ObjectHolder returns this prefab's body. Objects may follow a prefab even when
        // no scene has been listed yet.
        state.inPrefab = true;
        return true;
    }
    if (keyword == "script")
    {
        DataScene* holder = ObjectHolder(out, state);
        // A script belongs to the last object listed, so an object has to exist in the current
        // scene or prefab; one from an earlier scene does not count.
        if (holder == nullptr || holder->objects.empty())
            return parser.Fail("an object statement before its script", statement);
        parser.Take(expectedStatement, keyword);
        DataScript script;
        script.line = line;
        if (!ParseScriptClass(parser, script))
            return false;
        std::vector<DataScript>& scripts = holder->objects.back().scripts;
        scripts.push_back(std::move(script));
        // Taken after push_back, since the local script has been moved from and field lines have
        // to reach the stored one. The object's script list does not grow until "end" closes the
        // block.
        state.script = &scripts.back();
        state.open.push_back({&state.script->fields, nullptr, line});
        return true;
    }
    if (keyword == "component")
    {
        DataScene* holder = ObjectHolder(out, state);
        if (holder == nullptr || holder->objects.empty())
            return parser.Fail("an object statement before its component", statement);
        parser.Take(expectedStatement, keyword);
        DataComponent component;
        component.line = line;
        // The component's stored fields are held in a DataScript, which lets ParseScriptLine read
        // component and script blocks with the same code. The line and class name are copied into
        // it for that reason.
        component.fields.line = line;
        if (!parser.TakeNonEmpty("a component class", component.className) || !parser.ExpectEnd())
            return false;
        component.fields.className = component.className;
        std::vector<DataComponent>& components = holder->objects.back().components;
        components.push_back(std::move(component));
        state.script = &components.back().fields;
        state.open.push_back({&state.script->fields, nullptr, line});
        return true;
    }
    if (keyword == "asset" && parser.Peek() != nullptr)
    {
        // "asset <name> clip" or "asset <name> texture": an asset of the scene above.
        LineParser lookahead(out.fileName, line, error);
        lookahead.Split(text);
        std::string ignored;
        lookahead.Take("asset", ignored);
        // Tells scene assets from script assets, since both begin with "asset <name>". A kind that
        // is none of the four scene kinds, including a missing or quoted one, falls through to the
        // script asset branch, which reports it if it is not script either.
        lookahead.Take("an asset path", ignored);
        const Word* kind = lookahead.Peek();
        const std::string kindText = kind != nullptr && !kind->quoted ? kind->text : std::string();
        const bool isTexture = kindText == "texture";
        const bool isSprite = kindText == "sprite";
        const bool isMaterial = kindText == "material";
        const bool oneLine = isTexture || isSprite || isMaterial;
        if (kindText == "clip" || oneLine)
        {
            if (out.scenes.empty())
                return parser.Fail(("a scene statement before its " + kindText).c_str(), statement);
            parser.Take(expectedStatement, keyword);
            DataComponent asset;
            asset.line = line;
            asset.fields.line = line;
            asset.className = isTexture ? "Texture2D" : isSprite ? "Sprite" : isMaterial ? "Material" : "AudioClip";
            asset.fields.className = asset.className;
            if (!parser.TakeNonEmpty("an asset name", asset.name))
                return false;
            // Cannot fail: the lookahead found this word, and the main parser has reached the same
            // place after taking the name.
            parser.Take(kindText.c_str(), ignored);
            bool parsed = true;
            // The texture, sprite and material branches end in option parsers that loop until the
            // words run out, so they need no ExpectEnd. A clip has one optional file and has to
            // check the end itself.
            if (isTexture)
                parsed = parser.TakeNonEmpty("a PNG file", asset.texture.file) && ParseTextureOptions(parser, asset.texture);
            else if (isSprite)
                parsed = parser.TakeNonEmpty("a texture asset name", asset.sprite.texture) && ParseSpriteOptions(parser, asset.sprite);
            else if (isMaterial)
                parsed = parser.TakeNonEmpty("a shader name or built-in identifier", asset.material.shader) &&
                         ParseMaterialOptions(parser, asset.material);
            else
                parsed = (parser.Peek() == nullptr || parser.TakeNonEmpty("a WAV or Ogg Vorbis file", asset.file)) && parser.ExpectEnd();
            if (!parsed)
                return false;
            DataScene& scene = out.scenes.back();
            if (!AddSceneAsset(parser, scene, std::move(asset)))
                return false;
            // A clip's stored fields follow in lines up to "end"; the other kinds are one line.
            if (!oneLine)
            {
                // Points at the stored asset, not the local one, which AddSceneAsset has moved
                // into the scene.
                state.script = &scene.assets.back().fields;
                state.open.push_back({&state.script->fields, nullptr, line});
            }
            return true;
        }
    }
    if (keyword == "asset")
    {
        parser.Take(expectedStatement, keyword);
        DataScriptAsset asset;
        asset.line = line;
        asset.script.line = line;
        if (!parser.TakeNonEmpty("an asset path", asset.path))
            return false;
        const Word* kind = parser.Peek();
        if (kind == nullptr || kind->quoted || kind->text != "script")
            return parser.Fail("an asset kind (script, clip, texture, sprite or material)", kind);
        std::string ignored;
        parser.Take("script", ignored);
        if (!ParseScriptClass(parser, asset.script))
            return false;
        // Script asset paths are unique across the whole description, unlike scene asset names,
        // which are unique within one scene.
        for (const DataScriptAsset& earlier : out.scriptAssets)
        {
            if (earlier.path == asset.path)
                return parser.Fail(("an asset path not listed before (line " + std::to_string(earlier.line) + ")").c_str(), nullptr,
                                   asset.path);
        }
        out.scriptAssets.push_back(std::move(asset));
        state.script = &out.scriptAssets.back().script;
        state.open.push_back({&state.script->fields, nullptr, line});
        return true;
    }
    if (keyword == "font")
    {
        if (out.scenes.empty())
            return parser.Fail("a scene statement before its font", statement);
        parser.Take(expectedStatement, keyword);
        DataComponent asset;
        asset.line = line;
        asset.fields.line = line;
        asset.className = "Font";
        asset.fields.className = asset.className;
        if (!parser.TakeNonEmpty("a font name", asset.name) || !ParseFontOptions(parser, asset.font))
            return false;
        // A font is complete in one line, so no block is opened after it. It shares the names of
        // the scene's other assets through AddSceneAsset.
        return AddSceneAsset(parser, out.scenes.back(), std::move(asset));
    }
    if (keyword == "object")
    {
        DataScene* holder = ObjectHolder(out, state);
        if (holder == nullptr)
            return parser.Fail("a scene statement before the first object", statement);
        parser.Take(expectedStatement, keyword);
        if (!ParseObject(parser, *holder, line))
            return false;
        // One root: the clone is made of the first object and what lies under it.
        if (state.inPrefab && holder->objects.size() > 1 && holder->objects.back().parent < 0)
            return parser.Fail("a parent option (a prefab's objects after its first lie under it)", nullptr, holder->objects.back().name);
        return true;
    }
    return parser.Fail(expectedStatement, statement);
}
} // namespace

const char* DataDescriptionFormatHelp()
{
    return kFormatHelp;
}

// Gives one line of text for each scene, numbered by build index. Four objects of which one has a
// parent print as "4 game objects, 3 root game objects". Prefabs are not listed, and without
// scenes the text is empty.
std::string DescribeDataScenes(const DataDescription& description)
{
    std::string text;
    for (size_t i = 0; i < description.scenes.size(); ++i)
    {
        const DataScene& scene = description.scenes[i];
        size_t roots = 0;
        // A negative parent index marks a root object.
        for (const DataGameObject& object : scene.objects)
            roots += object.parent < 0 ? 1 : 0;
        text += "Scene " + std::to_string(i) + " '" + scene.path + "' (level" + std::to_string(i) +
                "): " + std::to_string(scene.objects.size()) + " game objects, " + std::to_string(roots) + " root game objects\n";
    }
    return text;
}

// Parses a whole description held in memory. On false, out keeps what was read before the error
// and should not be used as a description; the file name serves for messages and is stored in the
// result.
bool ParseDataDescription(std::string_view text, const std::string& fileName, DataDescription& out, std::string& error)
{
    // Starts from an empty result, so calling this again with the same object does not mix two
    // descriptions.
    out = DataDescription();
    out.fileName = fileName;
    // Editors may start a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    // substr clamps to the text's length, so a text shorter than the three bytes compares unequal
    // and is left alone. Left in place, the mark would become part of the first word and hide the
    // first statement.
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    int line = 1;
    size_t start = 0;
    ScriptBlockState state;
    // The test is <= so that an empty text and the empty rest after a final line break still go
    // through once; the break at the end of the text is what stops the loop. For "a\n" the second
    // pass starts at 2, the size, reads an empty line and leaves.
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view content = text.substr(start, end - start);
        // Accepts files with CR LF line ends; without this the CR would stick to the last word of
        // the line.
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        // Checked for the whole line before it is split, as a NUL inside a word would end it early
        // for strtol and let text behind a number pass unnoticed.
        if (content.find('\0') != std::string_view::npos)
        {
            error = fileName + ":" + std::to_string(line) + ": expected text, found a NUL byte";
            return false;
        }
        if (!ParseLine(content, line, out, state, error))
            return false;
        // Ends up as the last line with any content, comments included, so the errors below point
        // there and not at blank lines that trail the file.
        if (!content.empty())
            out.lineCount = line;
        if (end == text.size())
            break;
        start = end + 1;
        ++line;
    }
    // A block left open is found only here, because inside a block each line is read as part of
    // it. The two kinds of block cannot be open at once, so the order of the checks does not
    // matter.
    if (state.sceneSettings != nullptr)
    {
        error = fileName + ":" + std::to_string(std::max(out.lineCount, 1)) + ": expected 'end' for the settings block opened on line " +
                std::to_string(state.sceneSettings->line) + ", found the end of the description";
        return false;
    }
    if (state.script != nullptr)
    {
        // The innermost open block is reported, as that is the one to close first. With more than
        // one entry open it needs "}", with one it needs "end".
        const int opened = state.open.back().line;
        error = fileName + ":" + std::to_string(std::max(out.lineCount, 1)) + ": expected " +
                (state.open.size() > 1 ? "'}' for the block opened on line " : "'end' for the script block opened on line ") +
                std::to_string(opened) + ", found the end of the description";
        return false;
    }
    return true;
}

// Reads the file as a whole and parses it under the path given, so messages show the path as the
// caller wrote it. Problems with the file itself are reported without a line number.
bool ReadDataDescription(const std::string& path, DataDescription& out, std::string& error)
{
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (!std::filesystem::exists(status))
    {
        error = "cannot read the description '" + path + "': no such file";
        return false;
    }
    // Tested separately because on some systems a stream can open a folder and fail just when it
    // is read, which would give a less helpful message.
    if (std::filesystem::is_directory(status))
    {
        error = "cannot read the description '" + path + "': it is a folder";
        return false;
    }
    // Cleared so that the message below does not report the reason of some earlier failure.
    // Streams are not required to set errno, so a zero afterwards leaves the reason out.
    errno = 0;
    // Binary mode passes the bytes through unchanged on every platform; the parser deals with CR
    // LF itself.
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        // The system's reason, such as a permission refused.
        error = "cannot read the description '" + path + "': it cannot be opened" +
                (errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : "");
        return false;
    }
    std::ostringstream text;
    // For an empty file this sets the fail state of the string stream, not of the file. That state
    // is not looked at, so an empty file parses as an empty description.
    text << file.rdbuf();
    if (file.bad())
    {
        error = "cannot read the description '" + path + "'";
        return false;
    }
    return ParseDataDescription(text.str(), path, out, error);
}
