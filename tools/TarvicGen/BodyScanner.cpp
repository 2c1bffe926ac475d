/*
 * Walks the text of one C++ file once, from start to end, and returns a record for each TV_BODY or
 * TV_GENERIC_BODY definition with the usage macros found between its braces. The main loop steps
 * over comments, string literals and character literals, so macro names inside them are not seen,
 * and hands each identifier to the macro reader. Brace depth decides which macros belong to a
 * body: a body macro is pending until the next opening brace, and its body ends at the matching
 * closing one. A misplaced macro or a malformed argument throws through Fail and ends the scan.
 */
#include "tools/TarvicGen/BodyScanner.h"

#include <cctype>

#include "tools/TarvicGen/Lexer.h"

namespace tvgen
{
namespace
{
// Holds references to the path and the text, so both must outlive the scanner. The body list is
// moved out at the end of Run, so one scanner serves one scan.
class Scanner
{
public:
    Scanner(const std::string& path, const std::string& text) : m_Path(path), m_Text(text) {}

    std::vector<ScannedBody> Run()
    {
        while (m_Pos < m_Text.size())
        {
            const char c = m_Text[m_Pos];
            if (c == '\n')
            {
                ++m_Line;
                ++m_Pos;
            }
            else if (c == '/' && Peek(1) == '/')
                SkipLineComment();
            else if (c == '/' && Peek(1) == '*')
                SkipBlockComment();
            else if (c == 'R' && Peek(1) == '"')
                SkipRawString();
            else if (c == '"' || c == '\'')
                SkipQuoted(c);
            else if (c == '{')
            {
                // Depth is raised before it is recorded, so m_BodyDepth is the depth inside the
                // body. For a body in one namespace the depth goes from 1 to 2 and 2 is stored;
                // inner blocks reach 3 and more.
                ++m_Depth;
                if (m_PendingBody)
                {
                    m_PendingBody = false;
                    m_BodyDepth = m_Depth;
                }
                ++m_Pos;
            }
            else if (c == '}')
            {
                // The comparison comes before the decrement because m_BodyDepth was stored after
                // the increment. With a body at 2, closing an inner block at depth 3 does not
                // match, and the brace that brings 2 back to 1 ends the body.
                if (m_Depth == m_BodyDepth)
                    m_BodyDepth = -1;
                --m_Depth;
                ++m_Pos;
            }
            else if (c == ';' && m_PendingBody)
            {
                // A declaration through TV_BODY, not a definition.
                m_PendingBody = false;
                // The pending body is the last one pushed, since ReadIdentifier appends it and
                // sets the flag together.
                m_Bodies.pop_back();
                ++m_Pos;
            }
            else if (std::isalpha(uint8_t(c)) || c == '_')
                ReadIdentifier();
            else
                ++m_Pos;
        }
        return std::move(m_Bodies);
    }

private:
    char Peek(size_t ahead) const { return m_Pos + ahead < m_Text.size() ? m_Text[m_Pos + ahead] : '\0'; }
    SourceLocation Here() const { return {m_Path, m_Line}; }

    void SkipLineComment()
    {
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\n')
            ++m_Pos;
    }

    void SkipBlockComment()
    {
        m_Pos += 2;
        while (m_Pos < m_Text.size() && !(m_Text[m_Pos] == '*' && Peek(1) == '/'))
        {
            if (m_Text[m_Pos] == '\n')
                ++m_Line;
            ++m_Pos;
        }
        m_Pos += 2;
    }

    void SkipRawString()
    {
        // Raw strings have no escapes and may hold quotes and newlines, so they end only at their
        // own delimiter. Run tests for them before identifiers, otherwise the R would be read as a
        // word and the rest as an ordinary literal.
        const size_t open = m_Text.find('(', m_Pos);
        if (open == std::string::npos)
        {
            m_Pos = m_Text.size();
            return;
        }
        // For R"x(a)x" the open parenthesis is 3 characters after the R, so the delimiter is the 1
        // character after the quote and the closer becomes )x".
        const std::string close = ")" + m_Text.substr(m_Pos + 2, open - m_Pos - 2) + "\"";
        const size_t end = m_Text.find(close, open);
        // An unterminated raw string runs to the end of the text, which ends the scan.
        const size_t stop = end == std::string::npos ? m_Text.size() : end + close.size();
        for (size_t i = m_Pos; i < stop; ++i)
            m_Line += m_Text[i] == '\n' ? 1 : 0;
        m_Pos = stop;
    }

    void SkipQuoted(char quote)
    {
        ++m_Pos;
        // A backslash takes the next character with it, so an escaped quote does not end the
        // literal.
        while (m_Pos < m_Text.size() && m_Text[m_Pos] != quote && m_Text[m_Pos] != '\n')
            m_Pos += m_Text[m_Pos] == '\\' ? 2 : 1;
        ++m_Pos;
    }

    // The balanced text inside the parentheses after a macro name.
    bool ReadArgument(std::string& argument, int& line)
    {
        size_t i = m_Pos;
        while (i < m_Text.size() && (m_Text[i] == ' ' || m_Text[i] == '\t' || m_Text[i] == '\n' || m_Text[i] == '\r'))
        {
            if (m_Text[i] == '\n')
                ++m_Line;
            ++i;
        }
        if (i >= m_Text.size() || m_Text[i] != '(')
            return false;
        // Errors and usages report the line of the opening parenthesis, which may be below the
        // macro's name.
        line = m_Line;
        int depth = 1;
        size_t start = ++i;
        while (i < m_Text.size() && depth > 0)
        {
            const char c = m_Text[i];
            // Quoted text is stepped over whole, so a parenthesis inside a literal does not change
            // the depth: the argument of TV_STR(")") is the three characters ")".
            if (c == '"' || c == '\'')
            {
                ++i;
                while (i < m_Text.size() && m_Text[i] != c && m_Text[i] != '\n')
                    i += m_Text[i] == '\\' ? 2 : 1;
                ++i;
                continue;
            }
            if (c == '\n')
                ++m_Line;
            depth += c == '(' ? 1 : c == ')' ? -1 : 0;
            ++i;
        }
        if (depth != 0)
            Fail({m_Path, line}, "the macro's parentheses are not closed");
        // Here i is one past the closing parenthesis. In TV_STR("a") at the start of a text, start
        // is 7 and i is 11, so 3 characters are taken. Moving m_Pos past the argument means that
        // macro names inside it are not scanned on their own.
        argument = m_Text.substr(start, i - 1 - start);
        m_Pos = i;
        return true;
    }

    static std::string WithoutBlanks(const std::string& text)
    {
        std::string out;
        for (char c : text)
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                out += c;
        return out;
    }

    // The bytes of one or more adjacent plain string literals, as the compiler
    // decodes them; false for anything else.
    static bool DecodeLiteral(const std::string& text, std::string& bytes)
    {
        // Each round of the outer loop reads one literal and appends to the same bytes, so "a" "b"
        // gives ab. An empty argument, a prefixed literal or any other token gives false; bytes
        // may then hold a partial result, and the caller fails without using it.
        size_t i = 0;
        bool any = false;
        while (true)
        {
            while (i < text.size() && std::isspace(uint8_t(text[i])))
                ++i;
            if (i == text.size())
                return any;
            if (text[i] != '"')
                return false;
            ++i;
            any = true;
            while (true)
            {
                if (i >= text.size() || text[i] == '\n')
                    return false;
                const char c = text[i++];
                if (c == '"')
                    break;
                if (c != '\\')
                {
                    bytes += c;
                    continue;
                }
                if (i >= text.size())
                    return false;
                const char e = text[i++];
                switch (e)
                {
                case 'n':
                    bytes += '\n';
                    break;
                case 't':
                    bytes += '\t';
                    break;
                case 'r':
                    bytes += '\r';
                    break;
                case 'a':
                    bytes += '\a';
                    break;
                case 'b':
                    bytes += '\b';
                    break;
                case 'f':
                    bytes += '\f';
                    break;
                case 'v':
                    bytes += '\v';
                    break;
                case '\\':
                case '\'':
                case '"':
                case '?':
                    bytes += e;
                    break;
                case 'x':
                {
                    uint32_t value = 0;
                    size_t digits = 0;
                    // Hex escapes take as many digits as follow, as in C++. "\x41" gives 4 * 16 +
                    // 1 = 65, while "\x41B" is 0x41B and is refused; writing "\x41" "B" keeps the
                    // two apart because each literal is decoded separately.
                    while (i < text.size() && std::isxdigit(uint8_t(text[i])))
                    {
                        const char d = text[i++];
                        value = value * 16 + uint32_t(std::isdigit(uint8_t(d)) ? d - '0' : std::tolower(uint8_t(d)) - 'a' + 10);
                        ++digits;
                    }
                    if (digits == 0 || value > 0xFF)
                        return false;
                    bytes += char(value);
                    break;
                }
                case 'u':
                case 'U':
                {
                    // The short form needs exactly 4 hex digits and the long form exactly 8.
                    // Surrogates and values above 0x10FFFF are not characters and are refused.
                    const size_t count = e == 'u' ? 4 : 8;
                    uint32_t value = 0;
                    for (size_t k = 0; k < count; ++k)
                    {
                        if (i >= text.size() || !std::isxdigit(uint8_t(text[i])))
                            return false;
                        const char d = text[i++];
                        value = value * 16 + uint32_t(std::isdigit(uint8_t(d)) ? d - '0' : std::tolower(uint8_t(d)) - 'a' + 10);
                    }
                    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF))
                        return false;
                    AppendUtf8(bytes, value);
                    break;
                }
                default:
                    if (e >= '0' && e <= '7')
                    {
                        uint32_t value = uint32_t(e - '0');
                        // Up to two more octal digits follow the first. "\101" goes 1, 8, 65;
                        // "\400" gives 256, which does not fit a byte and is refused.
                        for (int k = 0; k < 2 && i < text.size() && text[i] >= '0' && text[i] <= '7'; ++k)
                            value = value * 8 + uint32_t(text[i++] - '0');
                        if (value > 0xFF)
                            return false;
                        bytes += char(value);
                        break;
                    }
                    return false;
                }
            }
        }
    }

    void ReadIdentifier()
    {
        const size_t start = m_Pos;
        while (m_Pos < m_Text.size() && (std::isalnum(uint8_t(m_Text[m_Pos])) || m_Text[m_Pos] == '_'))
            ++m_Pos;
        const std::string word = m_Text.substr(start, m_Pos - start);
        // The whole identifier is consumed before this test, so a macro name inside a longer word,
        // such as MY_TV_STR, does not match.
        if (word.size() < 4 || word.compare(0, 3, "TV_") != 0)
            return;
        const bool known = word == "TV_BODY" || word == "TV_GENERIC_BODY" || word == "TV_METHOD_INIT" || word == "TV_STR" ||
                           word == "TV_CLASS" || word == "TV_METHOD" || word == "TV_FIELD" || word == "TV_GENERIC_CLASS" ||
                           word == "TV_GENERIC_METHOD";
        if (!known)
            return;
        std::string argument;
        int line = m_Line;
        // A macro name without parentheses after it is ignored, not an error.
        if (!ReadArgument(argument, line))
            return;
        const SourceLocation at{m_Path, line};
        if (word == "TV_BODY" || word == "TV_GENERIC_BODY")
        {
            // m_BodyDepth is set only between a body's braces, so this catches nesting but allows
            // one body after another.
            if (m_BodyDepth >= 0)
                Fail(at, word + " inside another body");
            ScannedBody body;
            body.symbol = WithoutBlanks(argument);
            body.generic = word == "TV_GENERIC_BODY";
            body.location = at;
            m_Bodies.push_back(std::move(body));
            m_PendingBody = true;
            return;
        }
        // Between the body macro and its opening brace m_BodyDepth is still -1, so a usage there
        // fails as well.
        if (m_BodyDepth < 0 || m_Bodies.empty())
            Fail(at, word + " outside a TV_BODY: usages belong to the body whose TV_METHOD_INIT fills them");
        ScannedBody& body = m_Bodies.back();
        if (word == "TV_METHOD_INIT")
        {
            // Both names are compared without blanks. The match catches an initialiser copied from
            // another method.
            if (WithoutBlanks(argument) != body.symbol)
                Fail(at, "TV_METHOD_INIT(" + WithoutBlanks(argument) + ") inside the body of " + body.symbol);
            body.initialises = true;
            return;
        }
        ScannedUsage usage;
        usage.location = at;
        if (word == "TV_STR")
        {
            usage.kind = ScannedUsage::Kind::String;
            if (!DecodeLiteral(argument, usage.text))
                Fail(at, "unknown TV_STR literal: TV_STR takes one plain string literal, not '" + argument + "'");
        }
        else
        {
            usage.kind = word == "TV_CLASS"            ? ScannedUsage::Kind::Class
                         : word == "TV_METHOD"         ? ScannedUsage::Kind::Method
                         : word == "TV_GENERIC_CLASS"  ? ScannedUsage::Kind::GenericClass
                         : word == "TV_GENERIC_METHOD" ? ScannedUsage::Kind::GenericMethod
                                                       : ScannedUsage::Kind::Field;
            // Names lose their blanks here, so Map<A, B> and Map<A,B> become the same text; string
            // literals keep theirs.
            usage.text = WithoutBlanks(argument);
            if (usage.text.empty())
                Fail(at, word + " needs a name");
        }
        body.usages.push_back(std::move(usage));
    }

    const std::string& m_Path;
    const std::string& m_Text;
    size_t m_Pos = 0;
    int m_Line = 1;
    int m_Depth = 0;
    // -1 while outside a body. Depths inside a body are positive in balanced text, so the two
    // cannot be confused.
    int m_BodyDepth = -1;
    // True from a body macro until the brace that opens the body or the semicolon that shows it
    // was a declaration.
    bool m_PendingBody = false;
    std::vector<ScannedBody> m_Bodies;
};
} // namespace

std::vector<ScannedBody> ScanBodyFile(const std::string& path, const std::string& text)
{
    return Scanner(path, text).Run();
}
} // namespace tvgen
