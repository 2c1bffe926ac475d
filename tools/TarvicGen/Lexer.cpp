#include "tools/TarvicGen/Lexer.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace tvgen
{
void AppendUtf8(std::string& out, uint32_t c)
{
    if (c < 0x80)
        out += char(c);
    else if (c < 0x800)
    {
        out += char(0xC0 | (c >> 6));
        out += char(0x80 | (c & 0x3F));
    }
    else if (c < 0x10000)
    {
        out += char(0xE0 | (c >> 12));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
    else
    {
        out += char(0xF0 | (c >> 18));
        out += char(0x80 | ((c >> 12) & 0x3F));
        out += char(0x80 | ((c >> 6) & 0x3F));
        out += char(0x80 | (c & 0x3F));
    }
}

namespace
{
bool IsIdentifierStart(char c)
{
    return std::isalpha(uint8_t(c)) || c == '_' || c == '@';
}

bool IsIdentifierPart(char c)
{
    return std::isalnum(uint8_t(c)) || c == '_';
}

class Lexer
{
public:
    Lexer(const std::string& file, const std::string& text) : m_File(file), m_Text(text) {}

    std::vector<Token> Run()
    {
        std::vector<Token> tokens;
        while (true)
        {
            SkipBlanksAndComments();
            Token token;
            token.line = m_Line;
            if (m_Pos >= m_Text.size())
            {
                tokens.push_back(token);
                return tokens;
            }
            const char c = m_Text[m_Pos];
            if (IsIdentifierStart(c))
                ReadIdentifier(token);
            else if (std::isdigit(uint8_t(c)) || (c == '.' && m_Pos + 1 < m_Text.size() && std::isdigit(uint8_t(m_Text[m_Pos + 1]))))
                ReadNumber(token);
            else if (c == '"' || (c == '@' && Peek(1) == '"'))
                ReadString(token);
            else if (c == '\'')
                ReadChar(token);
            else
                ReadPunct(token);
            tokens.push_back(std::move(token));
        }
    }

private:
    char Peek(size_t ahead) const { return m_Pos + ahead < m_Text.size() ? m_Text[m_Pos + ahead] : '\0'; }

    [[noreturn]] void Error(const std::string& message) const { Fail({m_File, m_Line}, message); }

    void SkipBlanksAndComments()
    {
        while (m_Pos < m_Text.size())
        {
            const char c = m_Text[m_Pos];
            if (c == '\n')
            {
                ++m_Line;
                ++m_Pos;
            }
            else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v')
                ++m_Pos;
            else if (c == '/' && Peek(1) == '/')
            {
                while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\n')
                    ++m_Pos;
            }
            else if (c == '/' && Peek(1) == '*')
            {
                const int startLine = m_Line;
                m_Pos += 2;
                while (m_Pos < m_Text.size() && !(m_Text[m_Pos] == '*' && Peek(1) == '/'))
                {
                    if (m_Text[m_Pos] == '\n')
                        ++m_Line;
                    ++m_Pos;
                }
                if (m_Pos >= m_Text.size())
                    Fail({m_File, startLine}, "comment is not closed");
                m_Pos += 2;
            }
            else if (c == '#' && AtLineStart())
            {
                // #region and friends carry no meaning in declarations.
                while (m_Pos < m_Text.size() && m_Text[m_Pos] != '\n')
                    ++m_Pos;
            }
            else
                return;
        }
    }

    bool AtLineStart() const
    {
        for (size_t i = m_Pos; i > 0; --i)
        {
            const char p = m_Text[i - 1];
            if (p == '\n')
                return true;
            if (p != ' ' && p != '\t')
                return false;
        }
        return true;
    }

    void ReadIdentifier(Token& token)
    {
        token.kind = TokenKind::Identifier;
        if (m_Text[m_Pos] == '@')
            ++m_Pos; // verbatim identifier
        const size_t start = m_Pos;
        while (m_Pos < m_Text.size() && IsIdentifierPart(m_Text[m_Pos]))
            ++m_Pos;
        if (m_Pos == start)
            Error("expected an identifier after '@'");
        token.text = m_Text.substr(start, m_Pos - start);
    }

    void ReadNumber(Token& token)
    {
        const size_t start = m_Pos;
        if (m_Text[m_Pos] == '0' && (Peek(1) == 'x' || Peek(1) == 'X'))
        {
            m_Pos += 2;
            const size_t digits = m_Pos;
            while (m_Pos < m_Text.size() && (std::isxdigit(uint8_t(m_Text[m_Pos])) || m_Text[m_Pos] == '_'))
                ++m_Pos;
            if (m_Pos == digits)
                Error("hexadecimal literal without digits");
            std::string text;
            for (size_t i = digits; i < m_Pos; ++i)
                if (m_Text[i] != '_')
                    text += m_Text[i];
            if (text.size() > 16)
                Error("integer literal is too large");
            token.kind = TokenKind::Integer;
            token.integer = std::strtoull(text.c_str(), nullptr, 16);
            ReadIntegerSuffix(token);
            return;
        }
        bool real = false;
        while (m_Pos < m_Text.size() && (std::isdigit(uint8_t(m_Text[m_Pos])) || m_Text[m_Pos] == '_'))
            ++m_Pos;
        if (Peek(0) == '.' && std::isdigit(uint8_t(Peek(1))))
        {
            real = true;
            ++m_Pos;
            while (m_Pos < m_Text.size() && std::isdigit(uint8_t(m_Text[m_Pos])))
                ++m_Pos;
        }
        if (Peek(0) == 'e' || Peek(0) == 'E')
        {
            real = true;
            ++m_Pos;
            if (Peek(0) == '+' || Peek(0) == '-')
                ++m_Pos;
            if (!std::isdigit(uint8_t(Peek(0))))
                Error("exponent without digits");
            while (m_Pos < m_Text.size() && std::isdigit(uint8_t(m_Text[m_Pos])))
                ++m_Pos;
        }
        std::string text;
        for (size_t i = start; i < m_Pos; ++i)
            if (m_Text[i] != '_')
                text += m_Text[i];
        const char suffix = Peek(0);
        if (suffix == 'f' || suffix == 'F' || suffix == 'd' || suffix == 'D' || suffix == 'm' || suffix == 'M')
        {
            real = true;
            token.realIsFloat = suffix == 'f' || suffix == 'F';
            ++m_Pos;
        }
        if (real)
        {
            token.kind = TokenKind::Real;
            token.real = std::strtod(text.c_str(), nullptr);
            return;
        }
        token.kind = TokenKind::Integer;
        errno = 0;
        token.integer = std::strtoull(text.c_str(), nullptr, 10);
        if (errno != 0)
            Error("integer literal is too large");
        ReadIntegerSuffix(token);
    }

    void ReadIntegerSuffix(Token& token)
    {
        for (int i = 0; i < 2; ++i)
        {
            const char c = Peek(0);
            if (c == 'u' || c == 'U')
            {
                token.integerUnsigned = true;
                ++m_Pos;
            }
            else if (c == 'l' || c == 'L')
            {
                token.integerLong = true;
                ++m_Pos;
            }
        }
        if (IsIdentifierPart(Peek(0)))
            Error("unexpected character after a number");
    }

    uint32_t ReadEscape()
    {
        // m_Pos is at the character after the backslash.
        const char c = m_Text[m_Pos++];
        switch (c)
        {
        case '\'':
            return '\'';
        case '"':
            return '"';
        case '\\':
            return '\\';
        case '0':
            return 0;
        case 'a':
            return 7;
        case 'b':
            return 8;
        case 'f':
            return 12;
        case 'n':
            return 10;
        case 'r':
            return 13;
        case 't':
            return 9;
        case 'v':
            return 11;
        case 'x':
        case 'u':
        case 'U':
        {
            const size_t maxDigits = c == 'U' ? 8 : 4;
            uint32_t value = 0;
            size_t digits = 0;
            while (digits < maxDigits && std::isxdigit(uint8_t(Peek(0))))
            {
                const char d = m_Text[m_Pos++];
                value = value * 16 + uint32_t(std::isdigit(uint8_t(d)) ? d - '0' : (std::tolower(uint8_t(d)) - 'a' + 10));
                ++digits;
            }
            if (digits == 0 || (c != 'x' && digits != maxDigits))
                Error("malformed escape sequence");
            if (value > 0x10FFFF)
                Error("escape sequence outside Unicode");
            return value;
        }
        default:
            Error(std::string("unknown escape sequence '\\") + c + "'");
        }
    }

    void ReadString(Token& token)
    {
        token.kind = TokenKind::String;
        const bool verbatim = m_Text[m_Pos] == '@';
        m_Pos += verbatim ? 2 : 1;
        while (true)
        {
            if (m_Pos >= m_Text.size())
                Error("string literal is not closed");
            const char c = m_Text[m_Pos];
            if (c == '\n' && !verbatim)
                Error("string literal is not closed");
            if (c == '"')
            {
                if (verbatim && Peek(1) == '"')
                {
                    token.text += '"';
                    m_Pos += 2;
                    continue;
                }
                ++m_Pos;
                return;
            }
            if (c == '\\' && !verbatim)
            {
                ++m_Pos;
                AppendUtf8(token.text, ReadEscape());
                continue;
            }
            if (c == '\n')
                ++m_Line;
            token.text += c;
            ++m_Pos;
        }
    }

    void ReadChar(Token& token)
    {
        token.kind = TokenKind::Char;
        ++m_Pos;
        uint32_t value;
        if (Peek(0) == '\\')
        {
            ++m_Pos;
            value = ReadEscape();
        }
        else
        {
            // One UTF-8 encoded character.
            const uint8_t lead = uint8_t(Peek(0));
            size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            value = length == 1 ? lead : lead & (0xFF >> (length + 1));
            for (size_t i = 1; i < length; ++i)
                value = (value << 6) | (uint8_t(Peek(i)) & 0x3F);
            m_Pos += length;
        }
        if (Peek(0) != '\'')
            Error("character literal is not closed");
        ++m_Pos;
        if (value > 0xFFFF)
            Error("character literal outside the basic plane");
        token.integer = value;
        AppendUtf8(token.text, value);
    }

    void ReadPunct(Token& token)
    {
        static const char* const kLong[] = {"<<=", ">>=", "::", "=>", "==", "!=", "<=", ">=", "&&", "||", "++", "--",
                                            "<<",  "+=",  "-=", "*=", "/=", "%=", "&=", "|=", "^=", "??", "->"};
        token.kind = TokenKind::Punct;
        for (const char* p : kLong)
        {
            const size_t n = std::char_traits<char>::length(p);
            if (m_Text.compare(m_Pos, n, p) == 0)
            {
                token.text = p;
                m_Pos += n;
                return;
            }
        }
        const char c = m_Text[m_Pos];
        if (std::string("{}[]()<>.,;:=+-*/%&|^!~?").find(c) == std::string::npos)
            Error(std::string("unexpected character '") + c + "'");
        token.text = std::string(1, c);
        ++m_Pos;
    }

    const std::string& m_File;
    const std::string& m_Text;
    size_t m_Pos = 0;
    int m_Line = 1;
};
} // namespace

std::vector<Token> Tokenize(const std::string& file, const std::string& text)
{
    return Lexer(file, text).Run();
}
} // namespace tvgen
