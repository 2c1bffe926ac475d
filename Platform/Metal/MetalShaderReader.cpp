#include "Platform/Metal/MetalShaderReader.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace
{
struct Token
{
    std::string text;
    int32_t line;
};

bool IsIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_';
}

bool IsIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// Comments become spaces, keeping the line breaks, so lines stay right.
bool StripComments(const std::string& source, std::string& out, std::string& reason, int64_t& line)
{
    out.reserve(source.size());
    int32_t current = 1;
    for (size_t i = 0; i < source.size(); ++i)
    {
        if (source[i] == '/' && i + 1 < source.size() && source[i + 1] == '/')
        {
            while (i < source.size() && source[i] != '\n')
                ++i;
            if (i < source.size())
            {
                out += '\n';
                ++current;
            }
            continue;
        }
        if (source[i] == '/' && i + 1 < source.size() && source[i + 1] == '*')
        {
            const int32_t start = current;
            i += 2;
            while (i + 1 < source.size() && !(source[i] == '*' && source[i + 1] == '/'))
            {
                if (source[i] == '\n')
                {
                    out += '\n';
                    ++current;
                }
                ++i;
            }
            if (i + 1 >= source.size())
            {
                reason = "unterminated /* comment";
                line = start;
                return false;
            }
            ++i;
            out += ' ';
            continue;
        }
        if (source[i] == '\n')
            ++current;
        out += source[i];
    }
    return true;
}

void Tokenize(const std::string& text, int32_t line, std::vector<Token>& tokens)
{
    size_t i = 0;
    while (i < text.size())
    {
        const char c = text[i];
        if (std::isspace(static_cast<unsigned char>(c)) != 0)
        {
            ++i;
            continue;
        }
        size_t end = i + 1;
        if (IsIdentifierStart(c))
            while (end < text.size() && IsIdentifierChar(text[end]))
                ++end;
        else if (std::isdigit(static_cast<unsigned char>(c)) != 0 ||
                 (c == '.' && end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])) != 0))
            while (end < text.size() && (IsIdentifierChar(text[end]) || text[end] == '.'))
                ++end;
        else if ((c == '[' || c == ']' || c == ':') && end < text.size() && text[end] == c)
            ++end;
        tokens.push_back({text.substr(i, end - i), line});
        i = end;
    }
}

// The preprocessor: conditionals by defined names, and object-like macros
// replaced token by token (at most a few levels deep, so that a macro naming
// itself ends).
bool Preprocess(const std::string& text, std::vector<Token>& tokens, std::string& reason, int64_t& line)
{
    std::map<std::string, std::vector<Token>> macros;
    // Per open conditional: whether its branch is taken and whether the
    // enclosing ones are.
    struct Conditional
    {
        bool taken;
        bool outer;
        bool sawElse;
        int32_t line;
    };
    std::vector<Conditional> conditionals;
    auto active = [&] { return conditionals.empty() || (conditionals.back().taken && conditionals.back().outer); };
    int32_t current = 0;
    size_t start = 0;
    while (start <= text.size())
    {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        ++current;
        const std::string lineText = text.substr(start, end - start);
        start = end + 1;
        size_t first = lineText.find_first_not_of(" \t\r");
        if (first != std::string::npos && lineText[first] == '#')
        {
            std::vector<Token> directive;
            Tokenize(lineText.substr(first + 1), current, directive);
            const std::string name = directive.empty() ? std::string() : directive[0].text;
            if (name == "ifdef" || name == "ifndef")
            {
                if (directive.size() < 2)
                {
                    reason = "macro name missing in #" + name;
                    line = current;
                    return false;
                }
                const bool defined = macros.count(directive[1].text) != 0;
                conditionals.push_back({name == "ifdef" ? defined : !defined, active(), false, current});
            }
            else if (name == "else")
            {
                if (conditionals.empty() || conditionals.back().sawElse)
                {
                    reason = "#else without #ifdef";
                    line = current;
                    return false;
                }
                conditionals.back().taken = !conditionals.back().taken;
                conditionals.back().sawElse = true;
            }
            else if (name == "endif")
            {
                if (conditionals.empty())
                {
                    reason = "#endif without #ifdef";
                    line = current;
                    return false;
                }
                conditionals.pop_back();
            }
            else if (!active())
                continue;
            else if (name == "define")
            {
                if (directive.size() < 2 || !IsIdentifierStart(directive[1].text[0]))
                {
                    reason = "macro name missing in #define";
                    line = current;
                    return false;
                }
                macros[directive[1].text] = std::vector<Token>(directive.begin() + 2, directive.end());
            }
            else if (name == "undef")
            {
                if (directive.size() >= 2)
                    macros.erase(directive[1].text);
            }
            else if (name != "include" && name != "pragma")
            {
                reason = "invalid preprocessing directive #" + name;
                line = current;
                return false;
            }
            if (end >= text.size())
                break;
            continue;
        }
        if (active())
        {
            std::vector<Token> lineTokens;
            Tokenize(lineText, current, lineTokens);
            // As a preprocessor does, a macro's name inside its own expansion
            // stays as it is; and one line expands to a bounded count.
            struct Expanded
            {
                Token token;
                std::vector<std::string> from;
            };
            constexpr size_t kMaxExpandedTokens = 1 << 16;
            for (const Token& token : lineTokens)
            {
                std::vector<Expanded> expansion{{token, {}}};
                for (int depth = 0; depth < 8; ++depth)
                {
                    std::vector<Expanded> next;
                    bool replaced = false;
                    for (const Expanded& part : expansion)
                    {
                        const auto macro = macros.find(part.token.text);
                        if (macro == macros.end() || std::find(part.from.begin(), part.from.end(), part.token.text) != part.from.end())
                        {
                            next.push_back(part);
                            continue;
                        }
                        replaced = true;
                        std::vector<std::string> from = part.from;
                        from.push_back(part.token.text);
                        for (const Token& value : macro->second)
                            next.push_back({{value.text, part.token.line}, from});
                        if (next.size() > kMaxExpandedTokens)
                        {
                            reason = "macro expansion too large";
                            line = current;
                            return false;
                        }
                    }
                    expansion.swap(next);
                    if (!replaced)
                        break;
                }
                for (Expanded& part : expansion)
                    tokens.push_back(std::move(part.token));
                if (tokens.size() > kMaxExpandedTokens * 4)
                {
                    reason = "macro expansion too large";
                    line = current;
                    return false;
                }
            }
        }
        if (end >= text.size())
            break;
    }
    if (!conditionals.empty())
    {
        reason = "unterminated conditional directive";
        line = conditionals.back().line;
        return false;
    }
    return true;
}

class Parser
{
public:
    Parser(const std::vector<Token>& tokens, MslInterface& out) : m_Tokens(tokens), m_Out(out) {}

    bool Run(std::string& reason, int64_t& line)
    {
        while (m_At < m_Tokens.size())
        {
            const std::string& word = m_Tokens[m_At].text;
            bool ok;
            if (word == "struct")
                ok = ReadStruct();
            else if (word == "vertex" || word == "fragment" || word == "kernel")
                ok = ReadEntryPoint(word == "vertex" ? 0 : word == "fragment" ? 1 : 2);
            else if (word == "constexpr" && m_At + 1 < m_Tokens.size() && m_Tokens[m_At + 1].text == "sampler")
                ok = ReadSampler();
            else
                ok = SkipDeclaration();
            if (!ok)
            {
                reason = m_Reason;
                line = m_Line;
                return false;
            }
        }
        return true;
    }

private:
    bool Fail(const std::string& reason)
    {
        m_Reason = reason;
        m_Line = m_At < m_Tokens.size() ? m_Tokens[m_At].line : (m_Tokens.empty() ? 1 : m_Tokens.back().line);
        return false;
    }

    bool Expect(const char* text)
    {
        if (m_At < m_Tokens.size() && m_Tokens[m_At].text == text)
        {
            ++m_At;
            return true;
        }
        return Fail(std::string("expected '") + text + "'");
    }

    bool Peek(const char* text) const { return m_At < m_Tokens.size() && m_Tokens[m_At].text == text; }

    // From an opening bracket to past its match.
    bool SkipBalanced(const char* open, const char* close)
    {
        int depth = 0;
        const size_t start = m_At;
        while (m_At < m_Tokens.size())
        {
            if (m_Tokens[m_At].text == open)
                ++depth;
            else if (m_Tokens[m_At].text == close && --depth == 0)
            {
                ++m_At;
                return true;
            }
            ++m_At;
        }
        m_At = start;
        return Fail(std::string("expected '") + close + "'");
    }

    bool SkipDeclaration()
    {
        while (m_At < m_Tokens.size())
        {
            if (Peek(";"))
            {
                ++m_At;
                return true;
            }
            if (Peek("{"))
            {
                if (!SkipBalanced("{", "}"))
                    return false;
                if (Peek(";"))
                    ++m_At;
                return true;
            }
            if (Peek("("))
            {
                if (!SkipBalanced("(", ")"))
                    return false;
                continue;
            }
            if (Peek("}") || Peek(")"))
                return Fail("unexpected '" + m_Tokens[m_At].text + "'");
            ++m_At;
        }
        return Fail("expected ';'");
    }

    // "[[ name(args) ]]" at the cursor into text; true when there was none.
    bool ReadAttribute(std::string& text)
    {
        if (!Peek("[["))
            return true;
        ++m_At;
        while (m_At < m_Tokens.size() && !Peek("]]"))
        {
            if (Peek(";") || Peek("{") || Peek("}"))
                return Fail("expected ']]'");
            text += m_Tokens[m_At++].text;
        }
        return Expect("]]");
    }

    static std::string Join(const std::vector<std::string>& words)
    {
        std::string text;
        for (const std::string& word : words)
        {
            const bool glue = word == "&" || word == "*" || word == "<" || word == ">" || word == "," || word == "::";
            if (!text.empty() && !glue && text.back() != '<' && text.back() != ':')
                text += ' ';
            text += word;
        }
        return text;
    }

    bool ReadStruct()
    {
        ++m_At;
        if (m_At >= m_Tokens.size() || !IsIdentifierStart(m_Tokens[m_At].text[0]))
            return Fail("expected a struct name");
        MslStruct record;
        record.name = m_Tokens[m_At++].text;
        if (Peek(";"))
        {
            ++m_At;
            return true;
        }
        if (!Expect("{"))
            return false;
        while (!Peek("}"))
        {
            if (m_At >= m_Tokens.size())
                return Fail("expected '}'");
            std::vector<std::string> words;
            MslMember member;
            member.line = m_Tokens[m_At].line;
            while (m_At < m_Tokens.size() && !Peek(";") && !Peek("[[") && !Peek("}") && !Peek("{"))
            {
                if (Peek("("))
                    return Fail("member functions are not read in structs");
                words.push_back(m_Tokens[m_At++].text);
            }
            if (!ReadAttribute(member.attribute))
                return false;
            if (!Expect(";"))
                return false;
            // Arrays: "float4 values[4]" names "values".
            size_t name = words.size();
            for (size_t i = words.size(); i-- > 0;)
                if (IsIdentifierStart(words[i][0]))
                {
                    name = i;
                    break;
                }
            if (name == words.size() || name == 0)
                return Fail("expected a member declaration");
            member.name = words[name];
            words.erase(words.begin() + static_cast<std::ptrdiff_t>(name), words.end());
            member.type = Join(words);
            record.members.push_back(member);
        }
        ++m_At;
        if (!Expect(";"))
            return false;
        m_Out.structs.push_back(record);
        return true;
    }

    bool ReadSampler()
    {
        m_At += 2;
        if (m_At >= m_Tokens.size() || !IsIdentifierStart(m_Tokens[m_At].text[0]))
            return Fail("expected a sampler name");
        MslSampler sampler;
        sampler.name = m_Tokens[m_At++].text;
        if (Peek("("))
        {
            const size_t open = m_At;
            if (!SkipBalanced("(", ")"))
                return false;
            std::vector<std::string> words;
            for (size_t i = open + 1; i + 1 < m_At; ++i)
                words.push_back(m_Tokens[i].text);
            sampler.arguments = Join(words);
        }
        if (!Expect(";"))
            return false;
        m_Out.samplers.push_back(sampler);
        return true;
    }

    bool ReadParameter(size_t from, size_t to, MslParameter& parameter)
    {
        std::vector<std::string> words;
        size_t at = from;
        while (at < to && m_Tokens[at].text != "[[")
            words.push_back(m_Tokens[at++].text);
        if (at < to)
        {
            ++at;
            std::vector<std::string> attribute;
            while (at < to && m_Tokens[at].text != "]]")
                attribute.push_back(m_Tokens[at++].text);
            if (at == to || attribute.empty())
            {
                m_At = from;
                return Fail("expected ']]'");
            }
            parameter.attribute = attribute[0];
            if (attribute.size() >= 4 && attribute[1] == "(")
            {
                const std::string& number = attribute[2];
                int64_t value = 0;
                bool digits = !number.empty() && number.size() < 10;
                for (char c : number)
                    digits = digits && std::isdigit(static_cast<unsigned char>(c)) != 0;
                if (!digits)
                {
                    m_At = from;
                    return Fail("attribute index must be an integer");
                }
                for (char c : number)
                    value = value * 10 + (c - '0');
                parameter.index = static_cast<int32_t>(value);
            }
        }
        if (words.size() < 2 || !IsIdentifierStart(words.back()[0]))
        {
            m_At = from;
            return Fail("expected a parameter declaration");
        }
        parameter.name = words.back();
        words.pop_back();
        parameter.type = Join(words);
        return true;
    }

    bool ReadEntryPoint(uint32_t kind)
    {
        MslEntryPoint entry;
        entry.kind = kind;
        entry.line = m_Tokens[m_At].line;
        ++m_At;
        std::vector<std::string> words;
        while (m_At < m_Tokens.size() && !Peek("(") && !Peek(";") && !Peek("{"))
            words.push_back(m_Tokens[m_At++].text);
        if (!Peek("(") || words.size() < 2 || !IsIdentifierStart(words.back()[0]))
            return Fail("expected an entry point declaration");
        entry.name = words.back();
        words.pop_back();
        entry.returnType = Join(words);
        const size_t open = m_At;
        if (!SkipBalanced("(", ")"))
            return false;
        const size_t close = m_At - 1;
        // Parameters split at the top-level commas.
        size_t from = open + 1;
        int depth = 0;
        for (size_t i = open + 1; i <= close; ++i)
        {
            const std::string& text = m_Tokens[i].text;
            if (text == "(" || text == "<" || text == "[[")
                ++depth;
            else if ((text == ")" || text == ">" || text == "]]") && i < close)
                --depth;
            if ((text == "," && depth == 0) || i == close)
            {
                if (i > from)
                {
                    MslParameter parameter;
                    if (!ReadParameter(from, i, parameter))
                        return false;
                    entry.parameters.push_back(parameter);
                }
                from = i + 1;
            }
        }
        if (!Peek("{"))
            return Fail("expected a function body");
        if (!SkipBalanced("{", "}"))
            return false;
        for (const MslParameter& parameter : entry.parameters)
        {
            if (parameter.attribute != "stage_in")
                continue;
            std::string typeName;
            // The struct's name is the type's last identifier.
            std::vector<Token> typeTokens;
            Tokenize(parameter.type, 0, typeTokens);
            for (const Token& token : typeTokens)
                if (IsIdentifierStart(token.text[0]) && token.text != "const" && token.text != "thread")
                    typeName = token.text;
            const MslStruct* record = m_Out.FindStruct(typeName);
            if (record == nullptr)
            {
                m_Line = entry.line;
                m_Reason = "unknown stage_in type '" + typeName + "'";
                return false;
            }
            for (const MslMember& member : record->members)
            {
                const std::string prefix = "attribute(";
                if (member.attribute.rfind(prefix, 0) != 0 || member.attribute.back() != ')')
                    continue;
                const std::string number = member.attribute.substr(prefix.size(), member.attribute.size() - prefix.size() - 1);
                uint32_t value = 0;
                bool digits = !number.empty() && number.size() < 9;
                for (char c : number)
                    digits = digits && std::isdigit(static_cast<unsigned char>(c)) != 0;
                if (!digits)
                {
                    m_Line = member.line;
                    m_Reason = "attribute index must be an integer";
                    return false;
                }
                for (char c : number)
                    value = value * 10 + static_cast<uint32_t>(c - '0');
                entry.attributes.push_back(value);
            }
        }
        m_Out.entryPoints.push_back(entry);
        return true;
    }

    const std::vector<Token>& m_Tokens;
    MslInterface& m_Out;
    size_t m_At = 0;
    std::string m_Reason;
    int64_t m_Line = 0;
};
} // namespace

const MslStruct* MslInterface::FindStruct(const std::string& name) const
{
    for (const MslStruct& record : structs)
        if (record.name == name)
            return &record;
    return nullptr;
}

const MslEntryPoint* MslInterface::FindEntryPoint(const std::string& name) const
{
    for (const MslEntryPoint& entry : entryPoints)
        if (entry.name == name)
            return &entry;
    return nullptr;
}

bool ReadMslInterface(const std::string& source, MslInterface& out, std::string& reason, int64_t& line)
{
    out = MslInterface();
    std::string text;
    if (!StripComments(source, text, reason, line))
        return false;
    std::vector<Token> tokens;
    if (!Preprocess(text, tokens, reason, line))
        return false;
    return Parser(tokens, out).Run(reason, line);
}
