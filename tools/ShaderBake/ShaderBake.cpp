/*
 * Bakes a text description of shaders into shader records and writes those records into a
 * serialized file. BakeShaderDescription parses the text into a tree of shaders, subshaders and
 * passes, then runs BakePass on each pass to read its sources and compile one vertex and one
 * fragment entry per keyword variant. Entry numbers run through a whole shader and are shared by
 * the dialects, so one blob index finds the matching program in whichever platform part is loaded.
 * CompressParts then packs each dialect's entries into a compressed part. Names are resolved last,
 * to path IDs equal to the shader's position plus one, and WriteBakedShaderFile must number its
 * objects the same way.
 */
#include "tools/ShaderBake/ShaderBake.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include "Runtime/Archive/Compression.h"
#include "Runtime/GfxDevice/GLSLSource.h"
#include "Runtime/Persistence/SerializedFile.h"
#include "Runtime/Serialize/MemoryCacherReadBlocks.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "tools/ArchiveTool/ToolCompressors.h"
#include "tools/ShaderBake/MetalProgramRecord.h"
#include "tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Appends the word low byte first whatever the host's byte order: 0x01020304 goes out as 04 03 02
// 01.
void PutWord(std::vector<uint8_t>& out, uint32_t word)
{
    const uint8_t bytes[4] = {uint8_t(word), uint8_t(word >> 8), uint8_t(word >> 16), uint8_t(word >> 24)};
    out.insert(out.end(), bytes, bytes + 4);
}

// Writes a length word, the bytes without a terminator, then zeros up to a multiple of 4. "abc"
// takes 4 + 3 + 1 = 8 bytes, "abcd" also 8, and an empty string just the zero length. The length
// counts the text without its padding.
void PutString(std::vector<uint8_t>& out, const std::string& text)
{
    PutWord(out, uint32_t(text.size()));
    out.insert(out.end(), text.begin(), text.end());
    // Padding is measured from the start of the whole buffer, not of this string, so the result is
    // aligned within a record only when the record itself began at a multiple of 4.
    while (out.size() % 4 != 0)
        out.push_back(0);
}
} // namespace

// Appends one program record to `out` without clearing it. The fields carry no tags or offsets, so
// a reader finds them by order alone: moving, adding or dropping a word here shifts the meaning of
// what follows. Lists are a count followed by their items, and an empty list is a single zero
// word.
void WriteBinarySubProgram(const BinarySubProgram& program, std::vector<uint8_t>& out)
{
    PutWord(out, kBinarySubProgramMagic);
    PutWord(out, program.programType);
    for (int i = 0; i < 4; ++i)
        PutWord(out, 0);
    PutWord(out, uint32_t(program.keywords.size()));
    for (const std::string& keyword : program.keywords)
        PutString(out, keyword);
    PutString(out, program.code);
    PutWord(out, program.sourceMap);
    PutWord(out, uint32_t(program.channels.size()));
    for (const auto& [source, target] : program.channels)
    {
        PutWord(out, source);
        PutWord(out, target);
    }
    PutWord(out, uint32_t(program.buffers.size()));
    for (const BinarySubProgramBuffer& buffer : program.buffers)
    {
        PutString(out, buffer.name);
        PutWord(out, buffer.size);
        PutWord(out, uint32_t(buffer.parameters.size()));
        for (const BinarySubProgramParameter& p : buffer.parameters)
        {
            PutString(out, p.name);
            // The list fixes the order of the six words after the name; it must change together
            // with the reader, not with the order of the struct's members.
            for (const uint32_t word : {p.type, p.rows, p.columns, p.isMatrix, p.arraySize, p.index})
                PutWord(out, word);
        }
    }
    PutWord(out, uint32_t(program.bindings.size()));
    for (const BinarySubProgramBinding& binding : program.bindings)
    {
        PutString(out, binding.name);
        PutWord(out, binding.kind);
        PutWord(out, binding.index);
        PutWord(out, binding.extra);
    }
}

// Lays out a directory followed by the entries: a count, one offset and length pair per entry,
// then the bytes. Unlike WriteBinarySubProgram it replaces what `out` held, because the offsets
// count from the start of the part.
void WriteProgramBlobPart(const std::vector<std::vector<uint8_t>>& entries, std::vector<uint8_t>& out)
{
    out.clear();
    PutWord(out, uint32_t(entries.size()));
    // The first entry begins behind the count and 8 bytes per directory pair. With entries of 5
    // and 8 bytes that is 4 + 16 = 20, so the pairs are (20, 5) and (28, 8).
    uint32_t at = uint32_t(4 + 8 * entries.size());
    for (const std::vector<uint8_t>& entry : entries)
    {
        PutWord(out, at);
        PutWord(out, uint32_t(entry.size()));
        // The offset advances by the length rounded up to 4 while the directory keeps the true
        // length. This rounding has to agree with the zero padding written in the loop below, or
        // later offsets miss their entries.
        at += uint32_t((entry.size() + 3) & ~size_t(3));
    }
    for (const std::vector<uint8_t>& entry : entries)
    {
        out.insert(out.end(), entry.begin(), entry.end());
        while (out.size() % 4 != 0)
            out.push_back(0);
    }
}

namespace
{
// Indexes the parallel tables below, the sources of a pass and the parts of a shader. A new
// dialect needs an entry in each table, and also in the order list of CompressParts.
enum Dialect
{
    kDialectES2,
    kDialectES3,
    kDialectCore,
    kDialectMetal,
    kDialectCount
};
// Platform and program types (vertex, fragment) of each dialect.
constexpr uint32_t kDialectPlatform[kDialectCount] = {5, 9, 15, 14};
constexpr uint32_t kDialectVertexType[kDialectCount] = {5, 4, 6, 23};
constexpr uint32_t kDialectFragmentType[kDialectCount] = {5, 4, 6, 24};
// The statement words that name a dialect's source file in the description; ParseDescription
// compares against them after the other statements have failed to match.
constexpr const char* kDialectWord[kDialectCount] = {"glsl-es2", "glsl-es3", "glsl-core", "msl"};

// A source file as the description named it. An empty path means the pass has no source in that
// dialect. The line is kept because compile errors are reported after parsing, when the parser's
// own line already stands at the end of the file.
struct PassSource
{
    std::string path;
    int line = 0;
};

// A pass while it is being parsed and baked. BakePass fills the programs of `pass`, which is then
// moved into its subshader, so it must not be read from here afterwards.
struct PassDescription
{
    SerializedPass pass;
    PassSource sources[kDialectCount];
    // Starts with one variant that has no keywords, so a pass without a `variants` line still gets
    // one vertex and one fragment program.
    std::vector<std::vector<std::string>> variants{{}};
    int line = 0;
};

struct SubShaderDescription
{
    SerializedSubShader subShader;
    std::vector<PassDescription> passes;
};

// One shader of the description. The subshaders are held apart from `form` until their passes are
// baked, and are moved into it then.
struct ShaderDescription
{
    SerializedShader form;
    std::vector<SubShaderDescription> subShaders;
    // Names to reference, with the line that named them.
    std::vector<std::pair<std::string, int>> references;
    int line = 0;
};

// The position and message for errors. `line` counts from 1 during parsing, since it is raised
// before a line is looked at.
struct Parser
{
    std::string file;
    int line = 0;
    std::string error;

    // Stores the message and returns false, so that a caller can report and leave in one
    // statement. The message has the form "file:12: expected 'shader', found 'pass'".
    bool Expected(const char* what, const std::string& found)
    {
        error = file + ":" + std::to_string(line) + ": expected " + what + ", found '" + found + "'";
        return false;
    }
};

// Words split at spaces and tabs; a double-quoted word may hold spaces.
std::vector<std::string> SplitWords(const std::string& text)
{
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size())
    {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r'))
            ++i;
        if (i >= text.size())
            break;
        // A quoted word keeps its quotes here, so that statements can tell "Name" from Name;
        // Unquote removes them. A word is never empty, as it starts at a character that is not a
        // blank, and so words[0][0] is valid for its users.
        std::string word;
        if (text[i] == '"')
        {
            const size_t close = text.find('"', i + 1);
            // Without a closing quote the word runs to the end of the line and lacks its last
            // quote, which makes Unquote refuse it. substr cuts the count to the text that is
            // left, and `i` ends past the text, which stops the loop.
            const size_t stop = close == std::string::npos ? text.size() : close;
            word = text.substr(i, stop + 1 - i);
            i = stop + 1;
        }
        else
        {
            while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r')
                word.push_back(text[i++]);
        }
        words.push_back(word);
    }
    return words;
}

// Fails, leaving `out` alone, unless the word both starts and ends with a quote. The size test
// keeps a single quote character from serving as both ends; "" is accepted and gives an empty
// string.
bool Unquote(const std::string& word, std::string& out)
{
    if (word.size() < 2 || word.front() != '"' || word.back() != '"')
        return false;
    out = word.substr(1, word.size() - 2);
    return true;
}

// Accepts a word only if strtof consumes all of it, so "1.5x" fails. `out` is written even then,
// so callers must look at the result first. strtof also takes "inf" and "nan", which is why the
// `state` statement tests for finite values itself.
bool ParseFloat(const std::string& word, float& out)
{
    // strtof reads nothing from an empty text and leaves `end` on the terminator, which would pass
    // the test below as a valid 0.
    if (word.empty())
        return false;
    char* end = nullptr;
    out = std::strtof(word.c_str(), &end);
    return end != nullptr && *end == '\0';
}

// Goes through ParseFloat and keeps whole values: "2" and "2.0" both give 2, while "1.5" fails
// because 1.0 differs from it. `out` is left alone on failure.
bool ParseInt(const std::string& word, int32_t& out)
{
    float value = 0.0f;
    if (!ParseFloat(word, value) || value != float(int32_t(value)))
        return false;
    out = int32_t(value);
    return true;
}

// Maps a field name of the description to the value inside `state`, through tables of member
// pointers, or returns null for an unknown name. The pointer refers into `state` and lives no
// longer than it. A field added here that takes a limited set of values also needs a row in
// StateValueRange.
SerializedShaderFloatValue* FindStateValue(SerializedShaderState& state, const std::string& name)
{
    static const std::map<std::string, SerializedShaderFloatValue SerializedShaderState::*> kValues = {
        {"zTest", &SerializedShaderState::zTest},
        {"zWrite", &SerializedShaderState::zWrite},
        {"culling", &SerializedShaderState::culling},
        {"offsetFactor", &SerializedShaderState::offsetFactor},
        {"offsetUnits", &SerializedShaderState::offsetUnits},
        {"alphaToMask", &SerializedShaderState::alphaToMask},
        {"stencilReadMask", &SerializedShaderState::stencilReadMask},
        {"stencilWriteMask", &SerializedShaderState::stencilWriteMask},
        {"stencilRef", &SerializedShaderState::stencilRef},
        {"fogStart", &SerializedShaderState::fogStart},
        {"fogEnd", &SerializedShaderState::fogEnd},
        {"fogDensity", &SerializedShaderState::fogDensity},
    };
    static const std::map<std::string, SerializedShaderFloatValue SerializedShaderRTBlendState::*> kBlend = {
        {"srcBlend", &SerializedShaderRTBlendState::srcBlend},
        {"destBlend", &SerializedShaderRTBlendState::destBlend},
        {"srcBlendAlpha", &SerializedShaderRTBlendState::srcBlendAlpha},
        {"destBlendAlpha", &SerializedShaderRTBlendState::destBlendAlpha},
        {"blendOp", &SerializedShaderRTBlendState::blendOp},
        {"blendOpAlpha", &SerializedShaderRTBlendState::blendOpAlpha},
        {"colMask", &SerializedShaderRTBlendState::colMask},
    };
    static const std::map<std::string, SerializedStencilOp SerializedShaderState::*> kStencil = {
        {"stencilOp", &SerializedShaderState::stencilOp},
        {"stencilOpFront", &SerializedShaderState::stencilOpFront},
        {"stencilOpBack", &SerializedShaderState::stencilOpBack},
    };
    static const std::map<std::string, SerializedShaderFloatValue SerializedStencilOp::*> kStencilValues = {
        {"pass", &SerializedStencilOp::pass},
        {"fail", &SerializedStencilOp::fail},
        {"zFail", &SerializedStencilOp::zFail},
        {"comp", &SerializedStencilOp::comp}};
    if (const auto found = kValues.find(name); found != kValues.end())
        return &(state.*(found->second));
    // "rtBlend<n>.field" or a blend field alone (render target 0).
    std::string field = name;
    int target = 0;
    // "rtBlend3.colMask" has its digit at position 7, its dot at 8 and its field from 9 on, giving
    // target 3 and field "colMask". A name that does not fit, such as "rtBlend9.colMask", keeps
    // its full text, matches no table and ends as null.
    if (name.rfind("rtBlend", 0) == 0 && name.size() > 9 && name[8] == '.' && name[7] >= '0' && name[7] <= '7')
    {
        target = name[7] - '0';
        field = name.substr(9);
    }
    if (const auto found = kBlend.find(field); found != kBlend.end())
        return &(state.rtBlend[target].*(found->second));
    const size_t dot = name.find('.');
    if (dot != std::string::npos)
    {
        // Here the text before the dot picks the stencil block and the text after it the value, as
        // in "stencilOpFront.zFail". Both must be known.
        const auto set = kStencil.find(name.substr(0, dot));
        const auto value = kStencilValues.find(name.substr(dot + 1));
        if (set != kStencil.end() && value != kStencilValues.end())
            return &((state.*(set->second)).*(value->second));
    }
    return nullptr;
}

// The values a state field takes, by its field name (a blend field with or
// without its render target, a stencil block's field after its dot); false
// for the fields that take any finite number.
bool StateValueRange(const std::string& name, int32_t& low, int32_t& high)
{
    static const std::map<std::string, std::pair<int32_t, int32_t>> kRanges = {
        {"zTest", {0, 8}},
        {"zWrite", {0, 1}},
        {"culling", {0, 2}},
        {"alphaToMask", {0, 1}},
        {"stencilReadMask", {0, 255}},
        {"stencilWriteMask", {0, 255}},
        {"stencilRef", {0, 255}},
        {"srcBlend", {0, 10}},
        {"destBlend", {0, 10}},
        {"srcBlendAlpha", {0, 10}},
        {"destBlendAlpha", {0, 10}},
        {"blendOp", {0, 20}},
        {"blendOpAlpha", {0, 20}},
        {"colMask", {0, 15}},
        {"pass", {0, 7}},
        {"fail", {0, 7}},
        {"zFail", {0, 7}},
        {"comp", {0, 8}},
    };
    // Only the part behind the dot is looked up, so "rtBlend3.colMask" and "colMask" share one
    // range. The part before it is not examined: the name must already have passed FindStateValue.
    const size_t dot = name.find('.');
    const auto found = kRanges.find(dot == std::string::npos ? name : name.substr(dot + 1));
    if (found == kRanges.end())
        return false;
    low = found->second.first;
    high = found->second.second;
    return true;
}

// Stores both name and value as tag IDs rather than text. A tag given twice keeps its later value.
void AddTag(SerializedTagMap& map, const std::string& name, const std::string& value)
{
    map.tags[ShaderTagNameToID(name.c_str())] = ShaderTagNameToID(value.c_str());
}

// Reads one statement per line, with no closing statements: a line belongs to the last shader,
// subshader or pass opened before it. The order of the branches matters, because the tests for a
// missing subshader or pass stand between the statements that do without one and those that need
// it. Stops at the first error, with the message in the parser.
bool ParseDescription(Parser& parser, const std::string& text, std::vector<ShaderDescription>& shaders)
{
    std::istringstream lines(text);
    std::string raw;
    while (std::getline(lines, raw))
    {
        ++parser.line;
        const std::vector<std::string> words = SplitWords(raw);
        if (words.empty() || words[0][0] == '#')
            continue;
        const std::string& word = words[0];
        // A missing argument reads as the text "end of line", which suits error messages. It has
        // no quotes and is no number, so Unquote, ParseInt and ParseFloat refuse it without a
        // separate check. Statements that take a bare word must test words.size() themselves.
        const auto argument = [&](size_t i) { return i < words.size() ? words[i] : std::string("end of line"); };
        // `count` is the number of words the statement may have, its own name included; the first
        // word beyond them is reported.
        const auto noMore = [&](size_t count) { return words.size() <= count || parser.Expected("end of line", words[count]); };
        if (word == "shader")
        {
            ShaderDescription shader;
            shader.line = parser.line;
            std::string name;
            if (!Unquote(argument(1), name))
                return parser.Expected("a quoted shader name", argument(1));
            shader.form.m_Name = name.c_str();
            if (!noMore(2))
                return false;
            shaders.push_back(std::move(shader));
            continue;
        }
        if (shaders.empty())
            return parser.Expected("'shader'", word);
        ShaderDescription& shader = shaders.back();
        // The pointers are looked up anew for each line because adding to the vectors below may
        // move their elements. Null means that nothing of that level has been opened yet in the
        // enclosing one.
        SubShaderDescription* subShader = shader.subShaders.empty() ? nullptr : &shader.subShaders.back();
        PassDescription* pass = subShader == nullptr || subShader->passes.empty() ? nullptr : &subShader->passes.back();
        if (word == "property")
        {
            // property <name> <kind> "<description>" <four defaults | texture name and dimension>
            static const std::map<std::string, int32_t> kKinds = {{"color", 0}, {"vector", 1}, {"float", 2}, {"range", 3}, {"texture", 4}};
            SerializedProperty property;
            property.m_Name = argument(1).c_str();
            const auto kind = kKinds.find(argument(2));
            if (words.size() < 2)
                return parser.Expected("a property name", argument(1));
            if (kind == kKinds.end())
                return parser.Expected("color, vector, float, range or texture", argument(2));
            property.m_Type = kind->second;
            std::string description;
            if (!Unquote(argument(3), description))
                return parser.Expected("a quoted description", argument(3));
            property.m_Description = description.c_str();
            if (property.m_Type == 4)
            {
                // With `property _MainTex texture "Base" white 2` the default name is "white" and
                // the dimension 2. If the name is missing, the dimension is missing too, so the
                // next test rejects the line before a placeholder can be kept.
                property.m_DefTexture.m_DefaultName = argument(4).c_str();
                if (!ParseInt(argument(5), property.m_DefTexture.m_TexDim))
                    return parser.Expected("a texture dimension", argument(5));
                if (!noMore(6))
                    return false;
            }
            else
            {
                // Up to four defaults may follow, and fewer are allowed: the values not given keep
                // what the property was constructed with.
                for (size_t i = 0; i < 4 && 4 + i < words.size(); ++i)
                {
                    if (!ParseFloat(words[4 + i], property.m_DefValue[i]))
                        return parser.Expected("a number", words[4 + i]);
                }
                if (!noMore(8))
                    return false;
            }
            shader.form.m_PropInfo.m_Props.push_back(std::move(property));
        }
        else if (word == "fallback" || word == "dependency")
        {
            // A fallback is named by the first argument. A dependency has its own name first and
            // the shader it stands for second.
            const size_t nameAt = word == "fallback" ? 1 : 2;
            std::string name;
            if (word == "dependency" && words.size() < 2)
                return parser.Expected("a dependency name", argument(1));
            if (!Unquote(argument(nameAt), name))
                return parser.Expected("a quoted shader name", argument(nameAt));
            if (!noMore(nameAt + 1))
                return false;
            if (word == "fallback")
                shader.form.m_FallbackName = name.c_str();
            else
                shader.form.m_Dependencies.push_back(SerializedShaderDependency{words[1].c_str(), name.c_str()});
            // Only remembered here, since the shader may be described further down.
            // BakeShaderDescription resolves the names once the whole list is baked, and this line
            // number goes into its warning.
            shader.references.emplace_back(name, parser.line);
        }
        else if (word == "subshader")
        {
            if (!noMore(1))
                return false;
            shader.subShaders.emplace_back();
        }
        else if (subShader == nullptr)
            return parser.Expected("'subshader'", word);
        else if (word == "lod" && pass == nullptr)
        {
            if (!ParseInt(argument(1), subShader->subShader.m_LOD))
                return parser.Expected("a level of detail", argument(1));
            if (!noMore(2))
                return false;
        }
        else if (word == "tag")
        {
            std::string name, value;
            // A tag may be quoted or bare. When Unquote fails, the comma expression takes the word
            // as it stands and then fails only if there was no word at all.
            if (!Unquote(argument(1), name) && (name = argument(1), words.size() < 2))
                return parser.Expected("a tag name", argument(1));
            if (!Unquote(argument(2), value) && (value = argument(2), words.size() < 3))
                return parser.Expected("a tag value", argument(2));
            if (!noMore(3))
                return false;
            // The open level decides where the tag goes: before the first pass to the subshader,
            // in a grab pass to the pass itself, and otherwise to the state of the pass.
            if (pass == nullptr)
                AddTag(subShader->subShader.m_Tags, name, value);
            else if (pass->pass.m_Type == kSerializedPassGrab)
                AddTag(pass->pass.m_Tags, name, value);
            else
                AddTag(pass->pass.m_State.m_Tags, name, value);
        }
        else if (word == "pass" || word == "grabpass")
        {
            PassDescription added;
            added.line = parser.line;
            added.pass.m_Type = word == "pass" ? kSerializedPassNormal : kSerializedPassGrab;
            if (word == "grabpass" && words.size() > 1)
                added.pass.m_TextureName = words[1].c_str();
            if (!noMore(word == "pass" ? 1 : 2))
                return false;
            subShader->passes.push_back(std::move(added));
        }
        else if (word == "usepass")
        {
            PassDescription added;
            added.line = parser.line;
            added.pass.m_Type = kSerializedPassUse;
            std::string name;
            // The last slash parts the shader from the pass: "Lit/Basic/SHADOW" refers to the
            // shader "Lit/Basic". The full text is kept as the use name, and the shader part alone
            // is what gets looked up.
            if (!Unquote(argument(1), name) || name.rfind('/') == std::string::npos)
                return parser.Expected("a quoted \"shader/PASS\" name", argument(1));
            if (!noMore(2))
                return false;
            added.pass.m_UseName = name.c_str();
            shader.references.emplace_back(name.substr(0, name.rfind('/')), parser.line);
            subShader->passes.push_back(std::move(added));
        }
        else if (pass == nullptr)
            return parser.Expected("'pass', 'usepass' or 'grabpass'", word);
        else if (word == "name")
        {
            if (words.size() < 2)
                return parser.Expected("a pass name", argument(1));
            if (!noMore(2))
                return false;
            if (pass->pass.m_Type == kSerializedPassGrab)
                pass->pass.m_Name = words[1].c_str();
            else
                pass->pass.m_State.m_Name = words[1].c_str();
        }
        else if (word == "state")
        {
            SerializedShaderFloatValue* value = FindStateValue(pass->pass.m_State, argument(1));
            if (value == nullptr)
                return parser.Expected("a state field", argument(1));
            const std::string& given = argument(2);
            // A value in brackets names a property to take the number from, so "[_Cull]" stores
            // "_Cull" and leaves the number as it was. "[]" is too short to count as a name and
            // then fails as a number.
            const bool named = given.size() > 2 && given.front() == '[' && given.back() == ']';
            if (named)
                value->name.Init(given.substr(1, given.size() - 2).c_str());
            else if (!ParseFloat(given, value->val) || !std::isfinite(value->val))
                return parser.Expected("a number or a [property]", given);
            int32_t low = 0;
            int32_t high = 0;
            // The range holds for literal numbers alone, as the value of a named property is not
            // known here. For "culling", 2 passes, while 3 and 1.5 are refused. Fields without a
            // range skip this test.
            if (!named && StateValueRange(argument(1), low, high) &&
                (value->val < float(low) || value->val > float(high) || value->val != std::floor(value->val)))
            {
                const std::string range =
                    "a whole number from " + std::to_string(low) + " to " + std::to_string(high) + " for " + argument(1);
                return parser.Expected(range.c_str(), given);
            }
            if (!noMore(3))
                return false;
            // Addressing target 1 to 7 means the targets no longer share one blend state.
            // "rtBlend0.srcBlend" and plain "srcBlend" set the same value and leave the flag
            // alone. Index 7 is valid, since FindStateValue has accepted the name.
            if (argument(1).rfind("rtBlend", 0) == 0 && argument(1)[7] != '0')
                pass->pass.m_State.rtSeparateBlend = true;
        }
        else if (word == "variants")
        {
            // Replaces the default variant, and also the variants of an earlier line in the same
            // pass. "variants - | FOG | FOG SHADOWS" gives three sets: none, {FOG} and {FOG,
            // SHADOWS}.
            pass->variants.clear();
            std::vector<std::string> current;
            bool empty = false;
            // Runs one step past the last word so that the end of the line closes the last set
            // just as a "|" does. A set without a keyword needs an explicit "-", so "variants", "A
            // |" and "| A" are errors.
            for (size_t i = 1; i <= words.size(); ++i)
            {
                if (i == words.size() || words[i] == "|")
                {
                    if (current.empty() && !empty)
                        return parser.Expected("a keyword or '-'", i == words.size() ? std::string("end of line") : words[i]);
                    pass->variants.push_back(current);
                    current.clear();
                    empty = false;
                }
                else if (words[i] == "-")
                    empty = true;
                else
                    current.push_back(words[i]);
            }
        }
        else
        {
            // What is left must be the word of a dialect followed by a source file. The file is
            // opened later, by BakePass. A second line for the same dialect replaces the first.
            int dialect = 0;
            while (dialect < kDialectCount && word != kDialectWord[dialect])
                ++dialect;
            if (dialect == kDialectCount)
                return parser.Expected("a statement", word);
            if (words.size() < 2)
                return parser.Expected("a source file", argument(1));
            if (!noMore(2))
                return false;
            pass->sources[dialect] = PassSource{words[1], parser.line};
        }
    }
    if (shaders.empty())
        return parser.Expected("'shader'", "end of file");
    return true;
}

// Reads the bytes unchanged in binary mode, and returns false without touching `out` if the file
// cannot be opened.
bool ReadTextFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// The length of the leading whitespace and "#ext"/"#ver" directives.
size_t DirectiveHeadLength(const std::string& text)
{
    size_t at = 0;
    for (;;)
    {
        // The cast is needed because isspace is undefined for negative values, which a plain char
        // can hold for bytes above 127.
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
        // compare accepts a position equal to the size and then sees an empty text, so the end of
        // the file also ends the head. Anything else, a comment included, ends it too.
        if (text.compare(at, 4, "#ext") != 0 && text.compare(at, 4, "#ver") != 0)
            return at;
        while (at < text.size() && text[at] != '\n' && text[at] != '\r')
            ++at;
    }
}

// GLSL wants `#version` before anything else and `#extension` before ordinary code, so added lines
// go behind these directives instead of at the very start.
std::string InsertAfterHead(const std::string& text, const std::string& lines)
{
    const size_t head = DirectiveHeadLength(text);
    return text.substr(0, head) + lines + text.substr(head);
}

// Defines each keyword as 1 ahead of the shader code, so that its #if and #ifdef tests see them.
// An empty keyword list returns the text as it was.
std::string WithDefines(const std::string& text, const std::vector<std::string>& keywords)
{
    std::string lines;
    for (const std::string& keyword : keywords)
        lines += "#define " + keyword + " 1\n";
    return InsertAfterHead(text, lines);
}

struct StageTexts
{
    std::string vertex;
    std::string fragment;
};

// Builds one text per stage out of a combined source, for the validator. The second call works on
// what the first one left over, so `remainder` has lost both blocks and can be put in front of
// each stage.
StageTexts SplitStages(const std::string& combined)
{
    // The text outside both stages' blocks is shared by both.
    EngineString afterVertex, remainder;
    const EngineString vertex = WrapGLSLInIfdef("VERTEX", combined, &afterVertex);
    const EngineString fragment = WrapGLSLInIfdef("FRAGMENT", std::string_view(afterVertex.data(), afterVertex.size()), &remainder);
    StageTexts texts;
    texts.vertex = std::string(remainder.c_str(), remainder.size()) + std::string(vertex.c_str(), vertex.size());
    texts.fragment = std::string(remainder.c_str(), remainder.size()) + std::string(fragment.c_str(), fragment.size());
    // GLSL ES has no default precision for floats in the fragment stage, so a text that declares
    // none gets one here. This affects only the text to validate; the stored program keeps the
    // source without this line.
    if (texts.fragment.find("precision highp float") == std::string::npos &&
        texts.fragment.find("precision mediump float") == std::string::npos)
        texts.fragment = InsertAfterHead(texts.fragment, "precision mediump float;\n");
    return texts;
}

// What the validator reports about the linked program. `glType` is the GL type number, and `size`
// the number of array elements, 1 for a plain uniform.
struct Reflection
{
    struct Uniform
    {
        std::string name;
        uint32_t glType = 0;
        int32_t size = 1;
    };
    std::vector<Uniform> uniforms;
};

bool WriteTempFile(const std::string& text, const char* suffix, std::string& path)
{
    char name[64];
    // mkstemps replaces the six X in place and needs the length of what follows them. The suffix
    // matters: glslangValidator tells the stage from ".vert" and ".frag".
    snprintf(name, sizeof(name), "/tmp/korva-shaderbake-XXXXXX%s", suffix);
    const int fd = mkstemps(name, int(strlen(suffix)));
    if (fd < 0)
        return false;
    const bool written = write(fd, text.data(), text.size()) == ssize_t(text.size());
    close(fd);
    path = name;
    return written;
}

// Compiles and links both stages with the validator; its reflection on success,
// its lines on failure.
bool Validate(const StageTexts& texts, Reflection& reflection, std::string& messages)
{
    std::string vertexPath, fragmentPath;
    if (!WriteTempFile(texts.vertex, ".vert", vertexPath) || !WriteTempFile(texts.fragment, ".frag", fragmentPath))
    {
        messages = "cannot write the validator's input files";
        return false;
    }
    // Only our own temporary paths reach the command line.
    const std::string command = "glslangValidator -l -q " + vertexPath + " " + fragmentPath + " 2>&1";
    std::string output;
    // Stays -1 if the pipe cannot be opened, so that case counts as a failure like a nonzero exit
    // status.
    int status = -1;
    if (FILE* pipe = popen(command.c_str(), "r"))
    {
        char buffer[4096];
        size_t got;
        while ((got = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            output.append(buffer, got);
        status = pclose(pipe);
    }
    unlink(vertexPath.c_str());
    unlink(fragmentPath.c_str());
    if (status != 0)
    {
        std::istringstream lines(output);
        std::string line;
        while (std::getline(lines, line))
        {
            if (line.find("ERROR") == std::string::npos && line.find("WARNING") == std::string::npos)
                continue;
            // The stages by name rather than by our temporary files.
            for (const auto& [path, stage] : {std::pair{vertexPath, "vertex stage"}, std::pair{fragmentPath, "fragment stage"}})
            {
                // The search continues at the same position after a replacement. It ends because
                // the stage names do not contain the path.
                for (size_t at = line.find(path); at != std::string::npos; at = line.find(path, at))
                    line.replace(at, path.size(), stage);
            }
            messages += line + "\n";
        }
        // No line with ERROR or WARNING means the failure was of another kind, such as a command
        // the shell could not find. The raw output is then shown, or a fixed text if there was
        // none.
        if (messages.empty())
            messages = output.empty() ? std::string("glslangValidator could not be run\n") : output;
        return false;
    }
    std::istringstream lines(output);
    std::string line;
    bool inUniforms = false;
    while (std::getline(lines, line))
    {
        if (line.find("reflection:") != std::string::npos)
        {
            // The output has several sections, each opened by a line with "reflection:". Only
            // lines under the exact heading for uniforms are collected, so another heading
            // switches collecting off again.
            inUniforms = line == "Uniform reflection:";
            continue;
        }
        const size_t colon = line.find(": offset");
        if (!inUniforms || colon == std::string::npos)
            continue;
        Reflection::Uniform uniform;
        // A line such as "_Color: offset -1, type 8b52, size 1" gives the name "_Color", type
        // 0x8B52 and size 1. The type is printed in hexadecimal without a prefix, hence base 16,
        // and 5 is the length of both "type " and "size ".
        uniform.name = line.substr(0, colon);
        const size_t type = line.find("type ");
        const size_t size = line.find("size ");
        if (type != std::string::npos)
            uniform.glType = uint32_t(std::strtoul(line.c_str() + type + 5, nullptr, 16));
        if (size != std::string::npos)
            uniform.size = int32_t(std::strtol(line.c_str() + size + 5, nullptr, 10));
        reflection.uniforms.push_back(uniform);
    }
    return true;
}

// The vertex attribute names the device binds, in binding order, with their channels.
constexpr struct
{
    const char* name;
    uint32_t channel;
} kAttributes[] = {{"_glesVertex", 0},         {"in_POSITION0", 0}, {"_glesInternalTessPos", 0}, {"in_INTERNALTESSPOS0", 0},
                   {"_glesNormal", 1},         {"in_NORMAL0", 1},   {"_glesColor", 2},           {"in_COLOR0", 2},
                   {"_glesMultiTexCoord0", 3}, {"in_TEXCOORD0", 3}, {"_glesMultiTexCoord1", 4},  {"in_TEXCOORD1", 4},
                   {"_glesMultiTexCoord2", 5}, {"in_TEXCOORD2", 5}, {"_glesMultiTexCoord3", 6},  {"in_TEXCOORD3", 6},
                   {"_glesTANGENT", 7},        {"in_TANGENT0", 7}};

// Parameters of the reflection, typed as the device's discovery types them.
void AddReflectedParameters(const Reflection& reflection, const std::string& vertexText, BinarySubProgram& program)
{
    uint32_t location = 0;
    for (const auto& attribute : kAttributes)
    {
        if (vertexText.find(attribute.name) == std::string::npos)
            continue;
        // Locations are handed out in table order to the attributes whose names occur in the
        // vertex text. With "_glesVertex" and "_glesMultiTexCoord0" the pairs are (0, 12) and (3,
        // 13), and bits 0 and 3 are set in the source map. Reordering the table would change the
        // locations.
        program.channels.emplace_back(attribute.channel, 12 + location++);
        program.sourceMap |= 1u << attribute.channel;
    }
    struct VectorType
    {
        uint32_t gl, base, components;
    };
    static const VectorType kVectors[] = {{0x1406, 0, 1}, {0x8B50, 0, 2}, {0x8B51, 0, 3}, {0x8B52, 0, 4}, {0x1404, 1, 1}, {0x8B53, 1, 2},
                                          {0x8B54, 1, 3}, {0x8B55, 1, 4}, {0x8B56, 2, 1}, {0x8B57, 2, 2}, {0x8B58, 2, 3}, {0x8B59, 2, 4},
                                          {0x1405, 5, 1}, {0x8DC6, 5, 2}, {0x8DC7, 5, 3}, {0x8DC8, 5, 4}};
    struct MatrixType
    {
        uint32_t gl, columns, rows;
    };
    // Columns come before rows in this table, while a parameter takes rows first: 0x8B65 is listed
    // as 2, 3 and stored with 3 rows and 2 columns.
    static const MatrixType kMatrices[] = {{0x8B5A, 2, 2}, {0x8B65, 2, 3}, {0x8B66, 2, 4}, {0x8B67, 3, 2}, {0x8B5B, 3, 3},
                                           {0x8B68, 3, 4}, {0x8B69, 4, 2}, {0x8B6A, 4, 3}, {0x8B5C, 4, 4}};
    struct SamplerType
    {
        uint32_t gl, dimension;
    };
    static const SamplerType kSamplers[] = {{0x8B5E, 2}, {0x8B62, 2}, {0x8DCA, 2}, {0x8DD2, 2}, {0x9108, 2}, {0x8B60, 4}, {0x8DC5, 4},
                                            {0x8DCC, 4}, {0x8DD4, 4}, {0x8B5F, 3}, {0x8DCB, 3}, {0x8DD3, 3}, {0x8DC1, 5}, {0x9009, 6}};
    // Numbers the uniforms that are kept, samplers included. Built-ins starting with "gl_" and
    // types found in none of the tables take no number.
    uint32_t index = 0;
    uint32_t textureUnit = 0;
    for (const Reflection::Uniform& uniform : reflection.uniforms)
    {
        if (uniform.name.rfind("gl_", 0) == 0)
            continue;
        std::string name = uniform.name;
        // An array is reported with "[0]" behind its name: "_Colors[0]" of size 4 becomes
        // "_Colors" with array size 4. An array of one element keeps size 1, while a plain uniform
        // gets 0, so the two stay distinguishable. The test for 4 characters leaves at least one
        // for the name.
        const bool isArray = uniform.size > 1 || (name.size() >= 4 && name.compare(name.size() - 3, 3, "[0]") == 0);
        if (name.size() >= 4 && name.compare(name.size() - 3, 3, "[0]") == 0)
            name.resize(name.size() - 3);
        const uint32_t arraySize = isArray ? uint32_t(uniform.size) : 0;
        bool added = false;
        for (const VectorType& type : kVectors)
        {
            if (type.gl == uniform.glType)
            {
                program.buffers[0].parameters.push_back({name, type.base, 1, type.components, 0, arraySize, index});
                added = true;
            }
        }
        for (const MatrixType& type : kMatrices)
        {
            if (type.gl == uniform.glType)
            {
                program.buffers[0].parameters.push_back({name, 0, type.rows, type.columns, 1, arraySize, index});
                added = true;
            }
        }
        for (const SamplerType& type : kSamplers)
        {
            if (type.gl == uniform.glType)
            {
                // The last word packs the unit above the dimension: unit 1 with dimension 4 gives
                // 256 + 4 = 260. Units follow the order of the reflection and count samplers
                // alone.
                program.bindings.push_back({name, 0, textureUnit, (textureUnit << 8) | type.dimension});
                ++textureUnit;
                added = true;
            }
        }
        if (added)
            ++index;
    }
}

// One Metal entry point's record: the blob, and the parameters and channel
// bindings of the interface reader, refused where the device could not bind them.
bool BakeMetalEntry(const std::string& source, const char* entry, BinarySubProgram& program, std::string& error)
{
    MetalProgramRecord record;
    if (!BuildMetalProgramRecord(source, entry, record, error) || !CheckMetalProgramBindings(record, error))
    {
        error = std::string(entry) + ": " + error;
        return false;
    }
    program.code.assign(record.blob.begin(), record.blob.end());
    for (uint32_t channel = 0; channel < 8; ++channel)
    {
        // A negative input means the entry does not read that channel. Others are stored with the
        // same offset of 12 that the GLSL path uses.
        if (record.vertexInputs[channel] < 0)
            continue;
        program.channels.emplace_back(channel, 12 + uint32_t(record.vertexInputs[channel]));
        program.sourceMap |= 1u << channel;
    }
    for (const MetalProgramRecord::ConstantBuffer& buffer : record.constantBuffers)
    {
        BinarySubProgramBuffer& baked = program.buffers.emplace_back();
        baked.name = buffer.name;
        baked.size = uint32_t(buffer.size);
        for (const MetalProgramRecord::Member& member : buffer.members)
        {
            // A member with one column is a vector or scalar, stored as one row whose column count
            // is the member's row count: 4 rows and 1 column become 1 by 4. The last word is the
            // member's offset here, where the GLSL path stores a running number.
            const bool isMatrix = member.columns > 1;
            baked.parameters.push_back({member.name, uint32_t(member.valueType), isMatrix ? uint32_t(member.rows) : 1u,
                                        isMatrix ? uint32_t(member.columns) : uint32_t(member.rows), isMatrix ? 1u : 0u, 0,
                                        uint32_t(member.offset)});
        }
        // The second word tells the bindings apart: 0 for textures, 1 for constant buffers and 2
        // for other buffers. A constant buffer thus appears twice, with its layout above and its
        // bind index here.
        program.bindings.push_back({buffer.name, 1, uint32_t(buffer.bindIndex), 0});
    }
    // Same packing as in the GLSL path, but with the sampler's index in the upper part, which may
    // differ from the texture's index: sampler 2 with dimension 2 gives 514.
    for (const MetalProgramRecord::Texture& texture : record.textures)
        program.bindings.push_back(
            {texture.name, 0, uint32_t(texture.index), (uint32_t(texture.samplerIndex) << 8) | uint32_t(texture.dimension)});
    for (const MetalProgramRecord::Buffer& buffer : record.buffers)
        program.bindings.push_back({buffer.name, 2, uint32_t(buffer.index), 0});
    return true;
}

std::string KeywordSetText(const std::vector<std::string>& keywords)
{
    std::string set;
    for (const std::string& keyword : keywords)
        set += (set.empty() ? "" : " ") + keyword;
    return set;
}

// The entries of one dialect over a whole shader. `present` is set once some pass has a source in
// that dialect, and decides whether a part is written for it.
struct PartEntries
{
    bool present = false;
    std::vector<std::vector<uint8_t>> entries;
};

// Compiles the variants of one pass and links them into its SerializedPass. `parts` and
// `nextEntry` belong to the shader and carry on from pass to pass; resetting them in between would
// make passes overwrite each other's entries. On failure the message is in the parser.
bool BakePass(Parser& parser, const std::string& directory, PassDescription& description, PartEntries (&parts)[kDialectCount],
              uint32_t& nextEntry)
{
    bool anySource = false;
    std::string texts[kDialectCount];
    // The sources are read before anything is compiled, so a missing file is reported first. A
    // relative path is taken from the directory of the description, which ends in a slash or is
    // empty.
    for (int dialect = 0; dialect < kDialectCount; ++dialect)
    {
        const PassSource& source = description.sources[dialect];
        if (source.path.empty())
            continue;
        const std::string path = source.path[0] == '/' ? source.path : directory + source.path;
        if (!ReadTextFile(path, texts[dialect]))
        {
            parser.line = source.line;
            parser.error = parser.file + ":" + std::to_string(source.line) + ": cannot read the source file '" + source.path + "'";
            return false;
        }
        anySource = true;
        parts[dialect].present = true;
    }
    // Passes without sources, such as `usepass` and `grabpass` normally are, take no entry numbers
    // and keep their program mask.
    if (!anySource)
        return true;
    SerializedPass& pass = description.pass;
    // Bits 1 and 2 stand for the two stages, matching the indices 1 and 2 into m_Programs below.
    pass.m_ProgramMask = (1u << 1) | (1u << 2);
    for (const std::vector<std::string>& keywords : description.variants)
    {
        // A pass with two variants that comes first takes entries 0 and 1, then 2 and 3. The
        // numbers are drawn once per variant, outside the dialect loop, so the same index means
        // the same program in each part.
        const uint32_t vertexEntry = nextEntry++;
        const uint32_t fragmentEntry = nextEntry++;
        for (int dialect = 0; dialect < kDialectCount; ++dialect)
        {
            BinarySubProgram vertex, fragment;
            // Set before the test for a source: a dialect without one still gets two entries,
            // holding the keywords and otherwise default fields, which keeps its numbering in step
            // with the other dialects.
            vertex.keywords = fragment.keywords = keywords;
            if (!texts[dialect].empty())
            {
                vertex.programType = kDialectVertexType[dialect];
                fragment.programType = kDialectFragmentType[dialect];
                const std::string combined = WithDefines(texts[dialect], keywords);
                if (dialect == kDialectMetal)
                {
                    std::string error;
                    if (!BakeMetalEntry(combined, "vertexMain", vertex, error) ||
                        !BakeMetalEntry(combined, "fragmentMain", fragment, error))
                    {
                        parser.error = parser.file + ":" + std::to_string(description.sources[dialect].line) + ": msl variant {" +
                                       KeywordSetText(keywords) + "}: " + error;
                        return false;
                    }
                }
                else
                {
                    const StageTexts stages = SplitStages(combined);
                    Reflection reflection;
                    std::string messages;
                    if (!Validate(stages, reflection, messages))
                    {
                        parser.error = parser.file + ":" + std::to_string(description.sources[dialect].line) + ": " +
                                       kDialectWord[dialect] + " variant {" + KeywordSetText(keywords) + "} does not compile:\n" + messages;
                        return false;
                    }
                    // The vertex program carries the whole combined text and the reflection of
                    // both stages. The fragment program of a GLSL dialect has just its type and
                    // keywords.
                    vertex.code = combined;
                    AddReflectedParameters(reflection, stages.vertex, vertex);
                }
            }
            std::vector<uint8_t> vertexBytes, fragmentBytes;
            WriteBinarySubProgram(vertex, vertexBytes);
            WriteBinarySubProgram(fragment, fragmentBytes);
            std::vector<std::vector<uint8_t>>& entries = parts[dialect].entries;
            entries.resize(std::max<size_t>(entries.size(), fragmentEntry + 1));
            entries[vertexEntry] = std::move(vertexBytes);
            entries[fragmentEntry] = std::move(fragmentBytes);
        }
        for (int stage = 1; stage <= 2; ++stage)
        {
            SerializedSubProgram program;
            program.m_BlobIndex = stage == 1 ? vertexEntry : fragmentEntry;
            for (const std::string& keyword : keywords)
            {
                // The keyword's number is its bit in the set by which a variant is chosen. A
                // number outside the set's range is not enabled, though the entry in the blob
                // still lists the keyword by name.
                const int32_t bit = ShaderKeywordMap::Create(keyword.c_str());
                if (bit >= 0 && bit < ShaderKeywordSet::kMaxKeywords)
                    program.m_KeywordSet.Enable(bit);
            }
            pass.m_Programs[stage].m_SubPrograms.push_back(std::move(program));
        }
    }
    return true;
}

// Turns the collected entries into one compressed part per dialect present. A shader without
// programs passes through with an empty blob and still succeeds.
bool CompressParts(PartEntries (&parts)[kDialectCount], uint32_t entryCount, ShaderBlobFields& blob)
{
    ICompressor* compressor = CreateToolCompressor(kCompressionLz4HC, MemLabel::TempAlloc);
    if (compressor == nullptr)
        return false;
    // Ascending platform order.
    int order[kDialectCount] = {kDialectES2, kDialectES3, kDialectMetal, kDialectCore};
    bool ok = true;
    for (const int dialect : order)
    {
        if (!parts[dialect].present)
            continue;
        std::vector<std::vector<uint8_t>>& entries = parts[dialect].entries;
        entries.resize(entryCount);
        for (std::vector<uint8_t>& entry : entries)
        {
            if (entry.empty())
                WriteBinarySubProgram(BinarySubProgram{}, entry);
        }
        std::vector<uint8_t> part;
        WriteProgramBlobPart(entries, part);
        if (!AppendProgramBlobPart(*compressor, kDialectPlatform[dialect], part, blob))
        {
            ok = false;
            // Leaves the loop instead of returning, so that the compressor is still destroyed
            // below with the label it was created with.
            break;
        }
    }
    DestroyCompressor(compressor, MemLabel::TempAlloc);
    return ok;
}
} // namespace

bool BakeShaderDescription(const std::string& path, std::vector<BakedShader>& out, std::string& error, std::vector<std::string>& warnings)
{
    Parser parser;
    parser.file = path;
    std::string text;
    if (!ReadTextFile(path, text))
    {
        error = path + ": cannot read the description";
        return false;
    }
    std::vector<ShaderDescription> shaders;
    if (!ParseDescription(parser, text, shaders))
    {
        error = parser.error;
        return false;
    }
    const size_t slash = path.rfind('/');
    const std::string directory = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    // Cleared only once the description has parsed, so a read or parse error leaves the caller's
    // list as it was. A failure while baking returns with the shaders finished so far in `out`.
    out.clear();
    for (ShaderDescription& shader : shaders)
    {
        // Blob parts and entry numbers start afresh for each shader, because each record has a
        // blob of its own.
        BakedShader baked;
        PartEntries parts[kDialectCount];
        uint32_t entryCount = 0;
        for (SubShaderDescription& subShader : shader.subShaders)
        {
            for (PassDescription& pass : subShader.passes)
            {
                if (!BakePass(parser, directory, pass, parts, entryCount))
                {
                    error = parser.error;
                    return false;
                }
                subShader.subShader.m_Passes.push_back(std::move(pass.pass));
            }
            shader.form.m_SubShaders.push_back(std::move(subShader.subShader));
        }
        if (!CompressParts(parts, entryCount, baked.record.blob))
        {
            error = path + ": the program blob could not be compressed";
            return false;
        }
        // Must come before the next line, which moves the form, and its name with it, away.
        baked.record.m_Name = shader.form.m_Name;
        baked.record.m_ParsedForm = std::move(shader.form);
        out.push_back(std::move(baked));
    }
    // References to shaders of this bake, by name; the first found wins.
    for (size_t s = 0; s < shaders.size(); ++s)
    {
        for (const auto& [name, line] : shaders[s].references)
        {
            int64_t found = 0;
            for (size_t other = 0; other < out.size() && found == 0; ++other)
            {
                if (out[other].record.m_ParsedForm.m_Name == name.c_str())
                    found = int64_t(other) + 1;
            }
            if (found == 0)
            {
                // A missing shader is no error, since it may come from elsewhere; the bake
                // succeeds and the reference is left out of the dependencies.
                warnings.push_back(path + ":" + std::to_string(line) + ": warning: shader '" + name + "' is not in this bake");
                continue;
            }
            bool listed = false;
            for (const BakedShaderReference& reference : out[s].record.m_Dependencies)
                listed = listed || reference.m_PathID == found;
            // A shader named several times, say as fallback and by two `usepass` lines, is listed
            // once.
            if (!listed)
                out[s].record.m_Dependencies.push_back(BakedShaderReference{0, found});
        }
    }
    return true;
}

// Writes the records as objects of one shared type. If a record cannot be turned into bytes it
// returns false before `out` is passed to the writer.
bool WriteBakedShaderFile(std::vector<BakedShader>& shaders, bool bigEndian, std::vector<uint8_t>& out)
{
    SerializedFileWriterSettings settings;
    settings.bigEndian = bigEndian;
    SerializedFileWriter writer(settings);
    SerializedFileWriterType type;
    type.classID = 48;
    // The type tree describes the layout of the record and is built from an empty one, then used
    // for each of the shaders.
    BakedShaderRecord empty;
    TypeTree tree;
    BuildObjectTypeTree(empty, "Shader", tree);
    const uint32_t typeIndex = writer.AddType(type, &tree);
    for (size_t i = 0; i < shaders.size(); ++i)
    {
        std::vector<uint8_t> bytes;
        if (!WriteObjectBytes(shaders[i].record, bytes))
            return false;
        // These IDs must stay position plus one, in the order BakeShaderDescription produced: the
        // dependencies inside the records already hold them. Sorting or filtering the list in
        // between would point them at the wrong shader.
        writer.AddObject(int64_t(i) + 1, typeIndex, bytes);
    }
    return writer.Write(out);
}

// Compresses one part and appends it to the blob. The four lists are parallel, one element per
// part, and are touched only after compression succeeded, so a failure leaves the blob unchanged.
bool AppendProgramBlobPart(ICompressor& compressor, uint32_t platform, const std::vector<uint8_t>& part, ShaderBlobFields& blob)
{
    std::vector<uint8_t> compressed(compressor.GetMaxCompressedSize(part.size()));
    // Passed as the room available and read back as the bytes actually written, which is why the
    // later steps use `size` and not the size of the buffer.
    size_t size = compressed.size();
    if (!compressor.Compress(part.data(), part.size(), compressed.data(), &size, 9))
        return false;
    blob.platforms.push_back(platform);
    // Has to be read before the bytes are appended. If the first part compresses to 100 bytes, the
    // offsets are 0 and 100.
    blob.offsets.push_back(uint32_t(blob.compressedBlob.size()));
    blob.compressedLengths.push_back(uint32_t(size));
    blob.decompressedLengths.push_back(uint32_t(part.size()));
    for (size_t i = 0; i < size; ++i)
        blob.compressedBlob.push_back(compressed[i]);
    return true;
}
