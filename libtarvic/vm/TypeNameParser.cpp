#include "libtarvic/include/vm/TypeNameParser.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace tarvic::vm
{
namespace
{
bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

bool IsStop(char c)
{
    switch (c)
    {
    case '"':
    case '&':
    case '*':
    case '+':
    case ',':
    case '=':
    case '[':
    case ']':
    case '`':
        return true;
    default:
        return false;
    }
}

bool OpensArraySuffix(char c)
{
    return c == ']' || c == ',' || c == '*';
}

// The value of the leading digits, kept within 16 bits as a 16-bit store
// would; 0 without digits.
uint16_t LeadingNumber(const char* begin, const char* end)
{
    uint32_t value = 0;
    for (const char* c = begin; c < end && IsDigit(*c); ++c)
        value = (value * 10 + uint32_t(*c - '0')) & 0xFFFF;
    return uint16_t(value);
}
} // namespace

TypeNameParser::TypeNameParser(const std::string& text, TypeNameParseInfo& info, bool allowTrailing)
    : TypeNameParser(text.data(), text.data() + text.size(), info, allowTrailing, 0)
{
}

TypeNameParser::TypeNameParser(const char* position, const char* end, TypeNameParseInfo& info, bool allowTrailing, int depth)
    : m_Info(info), m_AllowTrailing(allowTrailing), m_Position(position), m_End(end), m_Depth(depth)
{
}

void TypeNameParser::SkipBlanks()
{
    while (!AtEnd() && IsBlank(*m_Position))
        ++m_Position;
}

bool TypeNameParser::Parse(bool parseAssembly)
{
    m_ParseAssembly = parseAssembly;
    SkipBlanks();
    if (AtEnd())
        return false;
    int32_t arity = 0;
    if (!ParseTypeName(arity) || !ParseNestedTypeOptional(arity) || !ParseTypeArgumentsOptional(arity))
        return false;

    while (!AtEnd() && *m_Position == '*')
    {
        m_Info.modifiers.push_back(TypeNameParseInfo::kPointer);
        ++m_Position;
        SkipBlanks();
    }
    if (!ParseArrayModifiers())
        return false;
    if (!AtEnd() && *m_Position == '&')
    {
        m_Info.modifiers.push_back(TypeNameParseInfo::kByRef);
        ++m_Position;
        SkipBlanks();
    }
    if (m_ParseAssembly && !AtEnd() && *m_Position == ',')
    {
        ++m_Position;
        SkipBlanks();
        if (AtEnd())
            return false;
        ParseAssemblyName();
    }
    return AtEnd() || m_AllowTrailing;
}

bool TypeNameParser::ParseAssembly()
{
    SkipBlanks();
    if (AtEnd())
        return false;
    ParseAssemblyName();
    return true;
}

// Runs to a stop character or the end; a backslash takes the next character
// in. A backquote must be followed by digits, whose value is the arity, and
// ends the token.
bool TypeNameParser::ReadToken(bool dotEndsToken, int32_t& arity, const char*& lastDot)
{
    arity = 0;
    lastDot = nullptr;
    while (!AtEnd())
    {
        const char c = *m_Position;
        if (c == '\\')
        {
            m_Position += m_End - m_Position >= 2 ? 2 : 1;
            continue;
        }
        if (c == '.')
        {
            if (dotEndsToken)
                return true;
            lastDot = m_Position;
            ++m_Position;
            if (AtEnd())
                return false;
            continue;
        }
        if (c == '`')
        {
            ++m_Position;
            if (AtEnd() || !IsDigit(*m_Position))
                return false;
            int64_t value = 0;
            while (!AtEnd() && IsDigit(*m_Position))
            {
                if (value <= INT32_MAX)
                    value = value * 10 + (*m_Position - '0');
                ++m_Position;
            }
            arity = value > INT32_MAX ? INT32_MAX : int32_t(value);
            return true;
        }
        if (IsStop(c))
            return true;
        ++m_Position;
    }
    return true;
}

bool TypeNameParser::ParseTypeName(int32_t& arity)
{
    const char* start = m_Position;
    const char* lastDot = nullptr;
    if (!ReadToken(false, arity, lastDot))
        return false;
    if (lastDot != nullptr)
    {
        m_Info.namespaze.assign(start, lastDot);
        m_Info.name.assign(lastDot + 1, m_Position);
    }
    else
    {
        m_Info.name.assign(start, m_Position);
    }
    return true;
}

bool TypeNameParser::ParseNestedTypeOptional(int32_t& arity)
{
    while (!AtEnd() && *m_Position == '+')
    {
        ++m_Position;
        if (AtEnd())
            return false;
        const char* start = m_Position;
        const char* lastDot = nullptr;
        int32_t nestedArity = 0;
        if (!ReadToken(true, nestedArity, lastDot))
            return false;
        arity = nestedArity > INT32_MAX - arity ? INT32_MAX : arity + nestedArity;
        m_Info.nested.emplace_back(start, m_Position);
    }
    return true;
}

// At a "[": whether an array suffix begins here rather than type arguments.
bool TypeNameParser::StartsArrayBracket() const
{
    const char* next = m_Position + 1;
    if (next < m_End && OpensArraySuffix(*next))
        return true;
    return next < m_End && IsBlank(*next) && next + 1 < m_End && OpensArraySuffix(next[1]);
}

bool TypeNameParser::ParseTypeArgumentsOptional(int32_t arity)
{
    SkipBlanks();
    if (AtEnd() || *m_Position != '[' || StartsArrayBracket())
        return true;
    if (m_Depth >= kMaximumNesting)
        return false;
    ++m_Position;
    SkipBlanks();
    if (AtEnd())
        return false;
    for (;;)
    {
        const bool bracketed = *m_Position == '[';
        if (bracketed)
        {
            ++m_Position;
            SkipBlanks();
            if (AtEnd())
                return false;
        }
        TypeNameParseInfo argument;
        TypeNameParser parser(m_Position, m_End, argument, true, m_Depth + 1);
        if (!parser.Parse(bracketed))
            return false;
        m_Position = parser.m_Position;
        m_Info.typeArguments.push_back(std::move(argument));
        SkipBlanks();
        if (AtEnd())
            return false;
        if (bracketed)
        {
            if (*m_Position != ']')
                return false;
            ++m_Position;
            SkipBlanks();
            if (AtEnd())
                return false;
        }
        if (*m_Position == ']')
        {
            if (m_Info.typeArguments.size() != size_t(arity))
                return false;
            ++m_Position;
            SkipBlanks();
            return true;
        }
        if (*m_Position != ',')
            return false;
        ++m_Position;
        SkipBlanks();
        if (AtEnd())
            return false;
    }
}

bool TypeNameParser::ParseArrayModifiers()
{
    for (;;)
    {
        SkipBlanks();
        if (AtEnd() || *m_Position != '[' || !StartsArrayBracket())
            return true;
        ++m_Position;
        SkipBlanks();
        if (AtEnd())
            return false;
        int32_t rank = 1;
        for (;;)
        {
            const char c = *m_Position;
            ++m_Position;
            if (c == ']')
            {
                m_Info.modifiers.push_back(rank);
                SkipBlanks();
                break;
            }
            if (c == ',')
            {
                if (rank < INT32_MAX)
                    ++rank;
            }
            else if (c == '*')
            {
                m_Info.modifiers.push_back(TypeNameParseInfo::kBounded);
            }
            else
            {
                return false;
            }
            SkipBlanks();
            if (AtEnd())
                return false;
        }
    }
}

bool TypeNameParser::ParseAssemblyName()
{
    const char* start = m_Position;
    while (!AtEnd() && !IsStop(*m_Position))
        ++m_Position;
    m_Info.assemblyName.name.assign(start, m_Position);
    SkipBlanks();
    // A property that fails only ends the reading of properties; what is left
    // over then fails the parse unless trailing text is allowed.
    ParsePropertiesOptional();
    return true;
}

bool TypeNameParser::ParsePropertiesOptional()
{
    TypeNameParseInfo::AssemblyName& assembly = m_Info.assemblyName;
    while (!AtEnd() && *m_Position == ',')
    {
        ++m_Position;
        SkipBlanks();
        if (AtEnd())
            return false;
        const char* keyStart = m_Position;
        const char* equals = static_cast<const char*>(std::memchr(keyStart, '=', size_t(m_End - keyStart)));
        if (equals == nullptr)
            return false;
        const std::string key(keyStart, equals);
        const char* valueStart = equals + 1;
        m_Position = valueStart;
        while (!AtEnd() && *m_Position != ',' && *m_Position != ']')
            ++m_Position;
        const std::string value(valueStart, m_Position);

        if (key == "Version")
        {
            if (!ParseVersion(value, assembly.major, assembly.minor, assembly.build, assembly.revision))
                return false;
        }
        else if (key == "PublicKey")
        {
            if (value != "null")
                assembly.publicKey = value;
        }
        else if (key == "PublicKeyToken")
        {
            if (value != "null")
            {
                if (value.size() != sizeof(assembly.publicKeyToken) - 1)
                    return false;
                std::memcpy(assembly.publicKeyToken, value.data(), value.size());
                assembly.publicKeyToken[value.size()] = '\0';
            }
        }
        else if (key == "Culture")
        {
            assembly.culture = value;
        }
        else
        {
            return false;
        }
    }
    return true;
}

// Each part is stored once the "." after it is found; the last part is what
// follows the third ".".
bool TypeNameParser::ParseVersion(const std::string& text, uint16_t& major, uint16_t& minor, uint16_t& build, uint16_t& revision)
{
    uint16_t* parts[] = {&major, &minor, &build};
    const char* position = text.data();
    const char* end = text.data() + text.size();
    for (uint16_t* part : parts)
    {
        const char* dot = static_cast<const char*>(std::memchr(position, '.', size_t(end - position)));
        if (dot == nullptr)
            return false;
        *part = LeadingNumber(position, dot);
        position = dot + 1;
    }
    revision = LeadingNumber(position, end);
    return true;
}
} // namespace tarvic::vm
