#include "tools/DataTool/DataTool.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace
{
const char kFormatHelp[] = "A description is a text file of one statement per line. Words are separated\n"
                           "by blanks; a word with blanks goes in double quotes (\\\" and \\\\ inside them).\n"
                           "\"#\" starts a comment outside quotes.\n"
                           "\n"
                           "  # Stored fields of the global managers: set <class> <field> <value>\n"
                           "  set PlayerSettings productName \"Korva Sample\"\n"
                           "  set TimeManager \"Fixed Timestep\" 0.02\n"
                           "  set BuildSettings m_Version 5.5.1p1\n"
                           "\n"
                           "  # A manager left out of globalgamemanagers (data that must fail)\n"
                           "  omit InputManager\n"
                           "\n"
                           "  # An asset scripts load by path (stored in lower case): resource <path> shader\n"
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
                           "(Euler angles in degrees), scale <x y z>, active true|false, layer <0-31>.\n"
                           "The scene of build index i becomes level<i> with sharedassets<i>.assets.\n";

struct Word
{
    std::string text;
    bool quoted = false;
};

class LineParser
{
public:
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
                    if (q == '\\' && i < line.size() && (line[i] == '"' || line[i] == '\\'))
                        word.text.push_back(line[i++]);
                    else
                        word.text.push_back(q);
                }
                if (!closed)
                    return Fail("a closing '\"'", nullptr);
                if (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#')
                    return Fail("a blank after the closing '\"'", nullptr, std::string(1, line[i]));
            }
            else
            {
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '#' && line[i] != '"')
                    word.text.push_back(line[i++]);
                if (i < line.size() && line[i] == '"')
                    return Fail("a blank before the opening '\"'", nullptr, word.text + "\"");
            }
            m_Words.push_back(std::move(word));
        }
        return true;
    }

    bool Empty() const { return m_Words.empty(); }
    bool AtEnd() const { return m_Next >= m_Words.size(); }
    const Word* Peek() const { return AtEnd() ? nullptr : &m_Words[m_Next]; }

    // The next word, or false naming what was expected.
    bool Take(const char* expected, std::string& out)
    {
        if (AtEnd())
            return Fail(expected, nullptr);
        out = m_Words[m_Next++].text;
        return true;
    }

    bool TakeNonEmpty(const char* expected, std::string& out)
    {
        if (AtEnd() || m_Words[m_Next].text.empty())
            return Fail(expected, Peek());
        out = m_Words[m_Next++].text;
        return true;
    }

    bool TakeFloat(const char* expected, float& out)
    {
        const Word* word = Peek();
        if (word == nullptr || word->quoted)
            return Fail(expected, word);
        const std::string& text = word->text;
        const char* end = text.data() + text.size();
        const std::from_chars_result result = std::from_chars(text.data(), end, out);
        if (result.ec != std::errc() || result.ptr != end || !std::isfinite(out))
            return Fail(expected, word);
        ++m_Next;
        return true;
    }

    bool TakeVector(float (&out)[3])
    {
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
        if (result.ec != std::errc() || result.ptr != end || out < minimum || out > maximum)
            return Fail(expected, word);
        ++m_Next;
        return true;
    }

    bool TakeBool(const char* expected, bool& out)
    {
        const Word* word = Peek();
        if (word == nullptr || word->quoted || (word->text != "true" && word->text != "false"))
            return Fail(expected, word);
        out = word->text == "true";
        ++m_Next;
        return true;
    }

    bool ExpectEnd()
    {
        if (!AtEnd())
            return Fail("the end of the line", Peek());
        return true;
    }

    // Always false: records "<file>:<line>: expected <what>, found <word or end>".
    bool Fail(const char* expected, const Word* found, const std::string& foundText = std::string())
    {
        std::string what;
        if (found != nullptr)
            what = "'" + found->text + "'";
        else if (!foundText.empty())
            what = "'" + foundText + "'";
        else
            what = "the end of the line";
        m_Error = m_FileName + ":" + std::to_string(m_Line) + ": expected " + expected + ", found " + what;
        return false;
    }

private:
    const std::string& m_FileName;
    int m_Line;
    std::string& m_Error;
    std::vector<Word> m_Words;
    size_t m_Next = 0;
};

bool ParseObject(LineParser& parser, DataScene& scene, int line)
{
    DataGameObject object;
    object.line = line;
    if (!parser.TakeNonEmpty("a game object name", object.name))
        return false;
    bool seen[6] = {false, false, false, false, false, false};
    static const char* const kOptions[6] = {"parent", "position", "rotation", "scale", "active", "layer"};
    const char* const expectedOption = "an object option (parent, position, rotation, scale, active or layer)";
    while (!parser.AtEnd())
    {
        const Word* word = parser.Peek();
        int option = -1;
        for (int i = 0; i < 6; ++i)
        {
            if (!word->quoted && word->text == kOptions[i])
                option = i;
        }
        if (option < 0)
            return parser.Fail(expectedOption, word);
        if (seen[option])
            return parser.Fail("each object option at most once", word);
        seen[option] = true;
        std::string ignored;
        parser.Take(expectedOption, ignored);
        switch (option)
        {
        case 0:
        {
            const Word* nameWord = parser.Peek();
            std::string parentName;
            if (!parser.TakeNonEmpty("the name of a game object above in this scene", parentName))
                return false;
            for (int i = static_cast<int>(scene.objects.size()) - 1; i >= 0 && object.parent < 0; --i)
            {
                if (scene.objects[static_cast<size_t>(i)].name == parentName)
                    object.parent = i;
            }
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
        default:
            if (!parser.TakeInt("a layer from 0 to 31", 0, 31, object.layer))
                return false;
            break;
        }
    }
    scene.objects.push_back(std::move(object));
    return true;
}

bool ParseLine(std::string_view text, int line, DataDescription& out, std::string& error)
{
    LineParser parser(out.fileName, line, error);
    if (!parser.Split(text))
        return false;
    if (parser.Empty())
        return true;
    const Word* statement = parser.Peek();
    std::string keyword = statement->quoted ? std::string() : statement->text;
    const char* const expectedStatement = "a statement (set, omit, resource, scene or object)";
    if (keyword == "set")
    {
        parser.Take(expectedStatement, keyword);
        DataSetting setting;
        setting.line = line;
        if (!parser.TakeNonEmpty("a global manager class name", setting.managerClass) ||
            !parser.TakeNonEmpty("a stored field name", setting.field) || !parser.Take("a value", setting.value) || !parser.ExpectEnd())
            return false;
        out.settings.push_back(std::move(setting));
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
    if (keyword == "resource")
    {
        parser.Take(expectedStatement, keyword);
        DataResource resource;
        resource.line = line;
        if (!parser.TakeNonEmpty("a resource path", resource.path))
            return false;
        const Word* kind = parser.Peek();
        if (kind == nullptr || kind->quoted || kind->text != "shader")
            return parser.Fail("a resource kind (shader)", kind);
        parser.Take("a resource kind (shader)", resource.kind);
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
        return true;
    }
    if (keyword == "object")
    {
        if (out.scenes.empty())
            return parser.Fail("a scene statement before the first object", statement);
        parser.Take(expectedStatement, keyword);
        return ParseObject(parser, out.scenes.back(), line);
    }
    return parser.Fail(expectedStatement, statement);
}
} // namespace

const char* DataDescriptionFormatHelp()
{
    return kFormatHelp;
}

std::string DescribeDataScenes(const DataDescription& description)
{
    std::string text;
    for (size_t i = 0; i < description.scenes.size(); ++i)
    {
        const DataScene& scene = description.scenes[i];
        size_t roots = 0;
        for (const DataGameObject& object : scene.objects)
            roots += object.parent < 0 ? 1 : 0;
        text += "Scene " + std::to_string(i) + " '" + scene.path + "' (level" + std::to_string(i) +
                "): " + std::to_string(scene.objects.size()) + " game objects, " + std::to_string(roots) + " root game objects\n";
    }
    return text;
}

bool ParseDataDescription(std::string_view text, const std::string& fileName, DataDescription& out, std::string& error)
{
    out = DataDescription();
    out.fileName = fileName;
    // Editors may start a UTF-8 file with a byte-order mark.
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    int line = 1;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view content = text.substr(start, end - start);
        if (!content.empty() && content.back() == '\r')
            content.remove_suffix(1);
        if (content.find('\0') != std::string_view::npos)
        {
            error = fileName + ":" + std::to_string(line) + ": expected text, found a NUL byte";
            return false;
        }
        if (!ParseLine(content, line, out, error))
            return false;
        if (!content.empty())
            out.lineCount = line;
        if (end == text.size())
            break;
        start = end + 1;
        ++line;
    }
    return true;
}

bool ReadDataDescription(const std::string& path, DataDescription& out, std::string& error)
{
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(path, code);
    if (!std::filesystem::exists(status))
    {
        error = "cannot read the description '" + path + "': no such file";
        return false;
    }
    if (std::filesystem::is_directory(status))
    {
        error = "cannot read the description '" + path + "': it is a folder";
        return false;
    }
    errno = 0;
    std::ifstream file(path, std::ios::binary);
    if (!file)
    {
        // The system's reason, such as a permission refused.
        error = "cannot read the description '" + path + "': it cannot be opened" +
                (errno != 0 ? std::string(" (") + std::strerror(errno) + ")" : "");
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (file.bad())
    {
        error = "cannot read the description '" + path + "'";
        return false;
    }
    return ParseDataDescription(text.str(), path, out, error);
}
