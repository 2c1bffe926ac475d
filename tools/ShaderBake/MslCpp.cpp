#include "tools/ShaderBake/MslCpp.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "Platform/Metal/MetalShaderReader.h"
#include "Platform/Metal/MslEntry.h"

namespace
{
bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

// A preprocessing number from its first character: digits, letters, '_',
// '.', and a sign after an exponent letter.
size_t NumberEnd(const std::string& text, size_t at)
{
    size_t end = at;
    while (end < text.size())
    {
        const char c = text[end];
        if ((c == '+' || c == '-') && end > at &&
            (text[end - 1] == 'e' || text[end - 1] == 'E' || text[end - 1] == 'p' || text[end - 1] == 'P'))
            ++end;
        else if (IsIdentifierChar(c) || c == '.')
            ++end;
        else
            break;
    }
    return end;
}

std::string RewriteNumber(const std::string& number)
{
    if (number.size() > 1 && number[0] == '0' && (number[1] == 'x' || number[1] == 'X'))
        return number;
    bool floating = false;
    for (const char c : number)
        floating = floating || c == '.' || c == 'e' || c == 'E';
    if (!floating)
        return number;
    const char last = number.back();
    if (last == 'f' || last == 'F')
        return number;
    if (last == 'h' || last == 'H')
        return number.substr(0, number.size() - 1) + "f";
    return number + "f";
}
} // namespace

std::string RewriteMslForCpp(const std::string& source)
{
    std::string out;
    out.reserve(source.size() + source.size() / 8);
    size_t at = 0;
    bool lineStart = true;
    while (at < source.size())
    {
        const char c = source[at];
        if (lineStart && (c == ' ' || c == '\t'))
        {
            out += c;
            ++at;
            continue;
        }
        if (lineStart && c == '#')
        {
            // The library include is dropped; other directives are rewritten
            // as code is, so that a macro's literals are float too.
            const size_t end = source.find('\n', at);
            std::string words;
            for (size_t i = at; i < (end == std::string::npos ? source.size() : end); ++i)
                if (source[i] != ' ' && source[i] != '\t' && source[i] != '\r')
                    words += source[i];
            if (words == "#include<metal_stdlib>")
            {
                at = end == std::string::npos ? source.size() : end;
                continue;
            }
        }
        lineStart = c == '\n';
        if (c == '/' && at + 1 < source.size() && (source[at + 1] == '/' || source[at + 1] == '*'))
        {
            const bool line = source[at + 1] == '/';
            const size_t close = line ? source.find('\n', at) : source.find("*/", at + 2);
            const size_t end = close == std::string::npos ? source.size() : (line ? close : close + 2);
            out.append(source, at, end - at);
            at = end;
            continue;
        }
        if (IsIdentifierChar(c) && !IsDigit(c))
        {
            size_t end = at;
            while (end < source.size() && IsIdentifierChar(source[end]))
                ++end;
            out.append(source, at, end - at);
            at = end;
            continue;
        }
        if (IsDigit(c) || (c == '.' && at + 1 < source.size() && IsDigit(source[at + 1])))
        {
            const size_t end = NumberEnd(source, at);
            out += RewriteNumber(source.substr(at, end - at));
            at = end;
            continue;
        }
        out += c;
        ++at;
    }
    return out;
}

namespace
{
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The identifier that starts at or after `at` past spaces, empty when the
// next character starts none.
std::string NextIdentifier(const std::string& text, size_t at)
{
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    size_t end = at;
    while (end < text.size() && IsIdentifierChar(text[end]))
        ++end;
    return end > at && !IsDigit(text[at]) ? text.substr(at, end - at) : std::string();
}

// The rewrites after the literals: attributes `[[...]]` go (g++ warns of
// every one it does not know), `constant` becomes `const`, and `device`,
// `thread` and the stage words `vertex`, `fragment` and `kernel` go where a
// type follows them. Comments and preprocessor lines are kept as they are;
// line breaks stay.
std::string RewriteQualifiers(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    bool lineStart = true;
    while (at < text.size())
    {
        const char c = text[at];
        if (lineStart && c == '#')
        {
            const size_t end = text.find('\n', at);
            const size_t stop = end == std::string::npos ? text.size() : end;
            out.append(text, at, stop - at);
            at = stop;
            continue;
        }
        if (c != ' ' && c != '\t')
            lineStart = c == '\n';
        if (c == '/' && at + 1 < text.size() && (text[at + 1] == '/' || text[at + 1] == '*'))
        {
            const bool line = text[at + 1] == '/';
            const size_t close = line ? text.find('\n', at) : text.find("*/", at + 2);
            const size_t end = close == std::string::npos ? text.size() : (line ? close : close + 2);
            out.append(text, at, end - at);
            at = end;
            continue;
        }
        if (c == '[' && at + 1 < text.size() && text[at + 1] == '[')
        {
            const size_t close = text.find("]]", at + 2);
            if (close != std::string::npos)
            {
                at = close + 2;
                continue;
            }
        }
        if (IsIdentifierChar(c) && !IsDigit(c))
        {
            size_t end = at;
            while (end < text.size() && IsIdentifierChar(text[end]))
                ++end;
            const std::string word = text.substr(at, end - at);
            const bool typeFollows = !NextIdentifier(text, end).empty();
            if (typeFollows && word == "constant")
                out += "const";
            else if (!(typeFollows && (word == "device" || word == "thread" || word == "vertex" || word == "fragment" || word == "kernel")))
                out += word;
            at = end;
            continue;
        }
        out += c;
        ++at;
    }
    return out;
}

std::string Sanitize(const std::string& name)
{
    std::string out;
    for (const char c : name)
        out += IsIdentifierChar(c) ? c : '_';
    return out;
}

std::string Hex(uint64_t value)
{
    char text[32];
    snprintf(text, sizeof(text), "0x%016llXull", static_cast<unsigned long long>(value));
    return text;
}

std::string Quote(const std::string& text)
{
    std::string out = "\"";
    for (const char c : text)
    {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

// An attribute's name and its argument ("user(COLOR0)" → "user", "COLOR0").
std::string AttributeName(const std::string& attribute, std::string* argument = nullptr)
{
    const size_t open = attribute.find('(');
    if (argument != nullptr)
    {
        const size_t close = attribute.rfind(')');
        *argument = open != std::string::npos && close != std::string::npos && close > open ? attribute.substr(open + 1, close - open - 1)
                                                                                            : std::string();
    }
    return open == std::string::npos ? attribute : attribute.substr(0, open);
}

// A buffer parameter's pointee and how it is passed.
struct BufferType
{
    std::string base;
    bool isConst = false;
    bool pointer = false;
};

BufferType ReadBufferType(const std::string& type)
{
    BufferType out;
    std::string word;
    auto flush = [&]
    {
        if (word == "const" || word == "constant")
            out.isConst = true;
        else if (!word.empty() && word != "device" && word != "thread")
            out.base += (out.base.empty() ? "" : " ") + word;
        word.clear();
    };
    for (const char c : type)
    {
        if (IsIdentifierChar(c) || c == '<' || c == '>' || c == ':' || c == ',')
            word += c;
        else
        {
            flush();
            out.pointer = out.pointer || c == '*';
        }
    }
    flush();
    return out;
}

struct EntryCode
{
    std::string thunk;
    std::string tables;
};

bool WriteEntry(const MslInterface& shader, const MslEntryPoint& entry, const std::string& path, EntryCode& code, std::string& error)
{
    const char* kInvocations[] = {"MslVertexInvocation", "MslFragmentInvocation", "MslKernelInvocation"};
    std::string body = "void KorvaThunk_" + entry.name + "(" + kInvocations[entry.kind] + "& invocation)\n{\n";
    std::vector<std::string> arguments;
    std::vector<std::string> varyings;
    uint32_t bufferMask = 0;
    std::string sizes[31];
    auto fail = [&](const std::string& what)
    {
        error = path + ":" + std::to_string(entry.line) + ": entry point '" + entry.name + "': " + what;
        return false;
    };
    for (const MslParameter& parameter : entry.parameters)
    {
        const std::string& a = parameter.attribute;
        const std::string n = std::to_string(parameter.index);
        if (a == "stage_in")
        {
            const MslStruct* input = shader.FindStruct(parameter.type);
            if (input == nullptr)
                return fail("the stage input '" + parameter.type + "' is not a struct of the source");
            body += "    " + parameter.type + " stageIn{};\n";
            for (const MslMember& member : input->members)
            {
                std::string argument;
                const std::string kind = AttributeName(member.attribute, &argument);
                if (entry.kind == 0 && kind == "attribute")
                    body += "    MslLoad(stageIn." + member.name + ", invocation.attributes[" + argument + "]);\n";
                else if (entry.kind == 1 && kind == "position")
                    body += "    MslLoad(stageIn." + member.name + ", invocation.position);\n";
                else if (entry.kind == 1 && kind == "front_facing")
                    body += "    stageIn." + member.name + " = invocation.frontFacing;\n";
                else if (entry.kind == 1 && (kind.empty() || kind == "user" || kind == "flat" || kind == "center_perspective"))
                {
                    body +=
                        "    MslLoad(stageIn." + member.name + ", invocation.varyings + " + std::to_string(4 * varyings.size()) + ");\n";
                    varyings.push_back(kind == "user" ? argument : member.name);
                }
                else
                    return fail("the stage-input member '" + member.name + "' has the attribute '" + member.attribute +
                                "', which the stand-in does not give");
            }
            arguments.push_back("stageIn");
        }
        else if (a == "buffer" && parameter.index >= 0 && parameter.index <= 30)
        {
            const BufferType type = ReadBufferType(parameter.type);
            const std::string pointee = std::string(type.isConst ? "const " : "") + type.base + "*";
            const std::string cast = "static_cast<" + pointee + ">(invocation.bindings->buffers[" + n + "])";
            arguments.push_back(type.pointer ? cast : "*" + cast);
            bufferMask |= 1u << parameter.index;
            sizes[parameter.index] = type.pointer ? "0" : "sizeof(" + type.base + ")";
        }
        else if (a == "texture" && parameter.index >= 0 && parameter.index <= 31)
            arguments.push_back(parameter.type + "(invocation.bindings->textures[" + n + "])");
        else if (a == "sampler" && parameter.index >= 0 && parameter.index <= 15)
            arguments.push_back("metal::sampler(invocation.bindings->samplers[" + n + "])");
        else if (entry.kind == 0 && (a == "vertex_id" || a == "instance_id"))
            arguments.push_back(parameter.type + "(invocation." + (a == "vertex_id" ? "vertexId" : "instanceId") + ")");
        else if (entry.kind == 1 && a == "position")
            arguments.push_back(
                "metal::float4(invocation.position[0], invocation.position[1], invocation.position[2], invocation.position[3])");
        else if (entry.kind == 1 && a == "front_facing")
            arguments.push_back("invocation.frontFacing");
        else if (entry.kind == 2 && a == "thread_position_in_grid")
            arguments.push_back("MslThreadIndex<" + parameter.type + ">(invocation.threadInGrid)");
        else if (entry.kind == 2 && a == "thread_position_in_threadgroup")
            arguments.push_back("MslThreadIndex<" + parameter.type + ">(invocation.threadInGroup)");
        else if (entry.kind == 2 && a == "threadgroup_position_in_grid")
            arguments.push_back("MslThreadIndex<" + parameter.type + ">(invocation.groupInGrid)");
        else if (entry.kind == 2 && a == "threads_per_threadgroup")
            arguments.push_back("MslThreadIndex<" + parameter.type + ">(invocation.threadsPerGroup)");
        else if (entry.kind == 2 && a == "threadgroups_per_grid")
            arguments.push_back("MslThreadIndex<" + parameter.type + ">(invocation.groupsPerGrid)");
        else
            return fail("the parameter '" + parameter.name + "' has the attribute '" + a + "', which the stand-in does not give");
    }
    std::string call = entry.name + "(";
    for (size_t i = 0; i < arguments.size(); ++i)
        call += (i == 0 ? "" : ", ") + arguments[i];
    call += ")";
    uint32_t colorMask = 0;
    bool writesDepth = false;
    const MslStruct* output = shader.FindStruct(entry.returnType);
    if (entry.kind == 1)
        body += "    metal::MslDiscarded() = false;\n";
    if (entry.returnType == "void")
        body += "    " + call + ";\n";
    else if (output == nullptr)
    {
        body += "    const auto result = " + call + ";\n";
        if (entry.kind == 0)
            body += "    MslStore(invocation.position, result);\n";
        else if (entry.kind == 1)
        {
            body += "    MslStore(invocation.colors[0], result);\n";
            colorMask = 1;
        }
    }
    else
    {
        body += "    const auto result = " + call + ";\n";
        for (const MslMember& member : output->members)
        {
            std::string argument;
            const std::string kind = AttributeName(member.attribute, &argument);
            if (entry.kind == 0 && kind == "position")
                body += "    MslStore(invocation.position, result." + member.name + ");\n";
            else if (entry.kind == 0 && (kind.empty() || kind == "user" || kind == "flat" || kind == "center_perspective"))
            {
                body += "    MslStore(invocation.varyings + " + std::to_string(4 * varyings.size()) + ", result." + member.name + ");\n";
                varyings.push_back(kind == "user" ? argument : member.name);
            }
            else if (entry.kind == 0 && kind == "point_size")
                continue;
            else if (entry.kind == 1 && kind == "color" && !argument.empty() && argument.size() == 1 && argument[0] >= '0' &&
                     argument[0] <= '7')
            {
                body += "    MslStore(invocation.colors[" + argument + "], result." + member.name + ");\n";
                colorMask |= 1u << (argument[0] - '0');
            }
            else if (entry.kind == 1 && kind == "depth")
            {
                body += "    invocation.depth = result." + member.name + ";\n";
                writesDepth = true;
            }
            else
                return fail("the output member '" + member.name + "' has the attribute '" + member.attribute +
                            "', which the stand-in does not take");
        }
    }
    if (entry.kind == 1)
        body += "    invocation.discarded = metal::MslDiscarded();\n";
    body += "}\n";
    code.thunk = body;
    std::string tables = "const uint32_t kBufferSizes_" + entry.name + "[31] = {";
    for (int i = 0; i < 31; ++i)
        tables += std::string(i == 0 ? "" : ", ") + (sizes[i].empty() ? "0" : sizes[i]);
    tables += "};\n";
    std::string varyingTable = "nullptr";
    if (!varyings.empty())
    {
        tables += "const char* const kVaryings_" + entry.name + "[] = {";
        for (size_t i = 0; i < varyings.size(); ++i)
            tables += (i == 0 ? "" : ", ") + Quote(varyings[i]);
        tables += "};\n";
        varyingTable = "kVaryings_" + entry.name;
    }
    const std::string thunk = "&KorvaThunk_" + entry.name;
    tables += "const MslEntryBody kBody_" + entry.name + " = {" + std::to_string(entry.kind) + ", " +
              (entry.kind == 0 ? thunk : "nullptr") + ", " + (entry.kind == 1 ? thunk : "nullptr") + ", " +
              (entry.kind == 2 ? thunk : "nullptr") + ", " + varyingTable + ", " + std::to_string(varyings.size()) + ", " +
              std::to_string(colorMask) + ", " + (writesDepth ? "true" : "false") + ", " + std::to_string(bufferMask) + "u, kBufferSizes_" +
              entry.name + "};\n";
    code.tables = tables;
    return true;
}

size_t CountLines(const std::string& text)
{
    size_t lines = 0;
    for (const char c : text)
        lines += c == '\n' ? 1 : 0;
    return lines;
}
} // namespace

bool WriteMslCpp(const std::vector<MslCppSource>& sources, const std::string& name, std::string& out, std::string& error)
{
    const std::string symbol = Sanitize(name);
    out = "// Made by korva-shaderbake msl-cpp (" + name + "); do not edit.\n";
    out += "#include \"Platform/Metal/MslPrelude.h\"\n";
    std::string registrations;
    std::vector<uint64_t> written;
    for (const MslCppSource& source : sources)
    {
        const uint64_t hash = MslSourceHash(source.source);
        if (std::find(written.begin(), written.end(), hash) != written.end())
            continue;
        MslInterface shader;
        std::string reason;
        int64_t line = 0;
        if (!ReadMslInterface(source.source, shader, reason, line))
        {
            error = source.path + ":" + std::to_string(line) + ": " + reason;
            return false;
        }
        const std::string space = "korva_msl_" + symbol + "_" + std::to_string(written.size());
        written.push_back(hash);
        out += "\nnamespace " + space + "\n{\n#line 1 " + Quote(source.path) + "\n";
        std::string text = RewriteQualifiers(RewriteMslForCpp(source.source));
        if (!text.empty() && text.back() != '\n')
            text += '\n';
        out += text;
        out += "#line " + std::to_string(CountLines(out) + 2) + " " + Quote(name + ".cpp") + "\n";
        for (const MslEntryPoint& entry : shader.entryPoints)
        {
            EntryCode code;
            if (!WriteEntry(shader, entry, source.path, code, error))
                return false;
            out += "\n" + code.thunk + code.tables;
            registrations +=
                "    RegisterMslEntry(" + Hex(hash) + ", " + Quote(entry.name) + ", &" + space + "::kBody_" + entry.name + ");\n";
        }
        out += "} // namespace " + space + "\n";
        // A source's macros end with it: the next source of a baked file
        // defines its own keywords.
        size_t at = 0;
        while (at < source.source.size())
        {
            const size_t end = std::min(source.source.find('\n', at), source.source.size());
            std::string words;
            for (size_t i = at; i < end; ++i)
                words += source.source[i];
            const size_t define = words.find_first_not_of(" \t");
            if (define != std::string::npos && words.compare(define, 1, "#") == 0)
            {
                const size_t word = words.find_first_not_of(" \t", define + 1);
                if (word != std::string::npos && words.compare(word, 6, "define") == 0)
                {
                    const std::string macro = NextIdentifier(words, word + 6);
                    if (!macro.empty())
                        out += "#undef " + macro + "\n";
                }
            }
            at = end + 1;
        }
    }
    out += "\nvoid KorvaRegisterMsl_" + symbol + "();\nvoid KorvaRegisterMsl_" + symbol + "()\n{\n" + registrations + "}\n";
    return true;
}
