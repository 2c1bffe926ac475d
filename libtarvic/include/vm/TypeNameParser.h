#pragma once

// Reads type names written by managed code ("N.Outer+Inner`1[[A, Asm]][]&,
// Asm, Version=1.0.0.0, Culture=neutral") into a TypeNameParseInfo. The text
// comes from outside the runtime: the parser stops at the first violation
// with false and never reads past the end it was given.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvic::vm
{
struct TypeNameParseInfo
{
    struct AssemblyName
    {
        std::string name;
        std::string culture;
        std::string hashValue; // left empty by the parser
        std::string publicKey;
        char publicKeyToken[17] = {};
        int32_t hashAlgorithm = 0; // the three left zero by the parser
        int32_t hashLength = 0;
        int32_t flags = 0;
        uint16_t major = 0;
        uint16_t minor = 0;
        uint16_t build = 0;
        uint16_t revision = 0;
    };

    // Pointer, bounded-rank and by-reference entries of the modifiers.
    static constexpr int32_t kPointer = -1;
    static constexpr int32_t kBounded = -2;
    static constexpr int32_t kByRef = 0;

    std::string namespaze;
    std::string name; // arity suffix included
    AssemblyName assemblyName;
    std::vector<int32_t> modifiers; // in text order; N >= 1 an array of rank N
    std::vector<TypeNameParseInfo> typeArguments;
    std::vector<std::string> nested; // each with its arity suffix
};

class TypeNameParser
{
public:
    TypeNameParser(const std::string& text, TypeNameParseInfo& info, bool allowTrailing);

    bool Parse(bool parseAssembly = true);
    // False when only blanks remain; otherwise reads an assembly name and its
    // properties and gives true.
    bool ParseAssembly();

    // Type arguments nest at most this deep; deeper text fails.
    static constexpr int kMaximumNesting = 64;

private:
    TypeNameParser(const char* position, const char* end, TypeNameParseInfo& info, bool allowTrailing, int depth);

    bool ParseTypeName(int32_t& arity);
    bool ParseNestedTypeOptional(int32_t& arity);
    bool ParseTypeArgumentsOptional(int32_t arity);
    bool ParseArrayModifiers();
    bool ParseAssemblyName();
    bool ParsePropertiesOptional();
    static bool ParseVersion(const std::string& text, uint16_t& major, uint16_t& minor, uint16_t& build, uint16_t& revision);

    bool ReadToken(bool dotEndsToken, int32_t& arity, const char*& lastDot);
    bool StartsArrayBracket() const;
    bool AtEnd() const { return m_Position >= m_End; }
    void SkipBlanks();

    TypeNameParseInfo& m_Info;
    bool m_AllowTrailing;
    bool m_ParseAssembly = true;
    const char* m_Position;
    const char* m_End;
    int m_Depth;
};
} // namespace tarvic::vm
