#pragma once

// The declarations as written: what the parser makes of a .tvd file before any
// name is resolved.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "tools/TarvicGen/Diagnostics.h"

namespace tvgen
{
struct TypeSyntax;

struct TypeSegment
{
    std::string name;
    std::vector<TypeSyntax> args;
};

// A type as written: a dotted name whose segments may carry type arguments,
// then suffixes in written order: '*' (pointer), '?' (nullable), array ranks.
struct TypeSyntax
{
    enum class Suffix : int32_t
    {
        Pointer = -1,
        Nullable = -2
    };

    SourceLocation location;
    std::vector<TypeSegment> segments;
    std::vector<int32_t> suffixes; // Pointer, Nullable, or an array rank >= 1
    bool isGlobal = false;         // written with global::

    std::string ToString() const;
};

struct ExprSyntax
{
    enum class Kind
    {
        Integer,
        Real,
        Char,
        String,
        Bool,
        Null,
        Name,
        Unary,
        Binary,
        TypeOf,
        Cast,
        Default,
    };

    SourceLocation location;
    Kind kind = Kind::Null;
    uint64_t integer = 0;
    bool integerUnsigned = false;
    bool integerLong = false;
    double real = 0;
    bool realIsFloat = false;
    bool boolean = false;
    std::string text;                 // string value, operator, or dotted name
    std::shared_ptr<TypeSyntax> type; // shared: attribute lists are copied
    std::vector<ExprSyntax> operands;
};

struct AttributeSyntax
{
    SourceLocation location;
    std::string target; // "return", "method", ... or empty
    TypeSyntax type;
    std::vector<ExprSyntax> positional;
    std::vector<std::pair<std::string, ExprSyntax>> named;
};

enum ModifierBits : uint32_t
{
    kModPublic = 1u << 0,
    kModPrivate = 1u << 1,
    kModProtected = 1u << 2,
    kModInternal = 1u << 3,
    kModStatic = 1u << 4,
    kModReadonly = 1u << 5,
    kModConst = 1u << 6,
    kModVirtual = 1u << 7,
    kModOverride = 1u << 8,
    kModAbstract = 1u << 9,
    kModSealed = 1u << 10,
    kModExtern = 1u << 11,
    kModNew = 1u << 12,
    kModUnsafe = 1u << 13,
    kModPartial = 1u << 14,
    kModVolatile = 1u << 15,
    kModImplicit = 1u << 16,
    kModExplicit = 1u << 17,
};

struct ParamSyntax
{
    enum class Mode
    {
        Value,
        Ref,
        Out,
        In,
        Params,
        This
    };

    SourceLocation location;
    std::vector<AttributeSyntax> attributes;
    Mode mode = Mode::Value;
    TypeSyntax type;
    std::string name;
    std::optional<ExprSyntax> defaultValue;
};

struct FieldSyntax
{
    int order = 0; // position among the members of its file
    SourceLocation location;
    std::vector<AttributeSyntax> attributes;
    uint32_t modifiers = 0;
    TypeSyntax type;
    std::string name;
    std::optional<ExprSyntax> value; // constants and enum members
};

struct MethodSyntax
{
    int order = 0; // position among the members of its file
    enum class Kind
    {
        Method,
        Constructor,
        StaticConstructor,
        Finalizer,
        Operator,
        Conversion,
    };

    SourceLocation location;
    std::vector<AttributeSyntax> attributes;
    std::vector<AttributeSyntax> returnAttributes;
    uint32_t modifiers = 0;
    Kind kind = Kind::Method;
    TypeSyntax returnType; // empty segments for void of constructors
    std::string name;      // the metadata name (operators already mapped)
    std::optional<TypeSyntax> explicitInterface;
    std::vector<std::string> genericParams;
    std::vector<ParamSyntax> params;
};

struct AccessorSyntax
{
    bool present = false;
    SourceLocation location;
    std::vector<AttributeSyntax> attributes;
    uint32_t modifiers = 0;
};

struct PropertySyntax
{
    int order = 0; // position among the members of its file
    SourceLocation location;
    std::vector<AttributeSyntax> attributes;
    uint32_t modifiers = 0;
    TypeSyntax type;
    std::string name; // "Item" for an indexer
    std::optional<TypeSyntax> explicitInterface;
    std::vector<ParamSyntax> indexParams;
    AccessorSyntax get;
    AccessorSyntax set;
};

struct EventSyntax
{
    int order = 0; // position among the members of its file
    SourceLocation location;
    std::vector<AttributeSyntax> attributes;
    uint32_t modifiers = 0;
    TypeSyntax type;
    std::string name;
    bool hasAccessors = false; // event T E { add; remove; }
};

struct TypeDeclSyntax
{
    int order = 0;
    enum class Kind
    {
        Class,
        Struct,
        Interface,
        Enum,
        Delegate
    };

    SourceLocation location;
    std::vector<AttributeSyntax> attributes;
    uint32_t modifiers = 0;
    Kind kind = Kind::Class;
    std::string name; // without arity
    std::vector<std::string> genericParams;
    std::vector<TypeSyntax> bases;
    std::string namespaceName;
    std::vector<std::string> usings; // namespaces visible in its scope

    std::vector<FieldSyntax> fields; // enum members are fields with values
    std::vector<MethodSyntax> methods;
    std::vector<PropertySyntax> properties;
    std::vector<EventSyntax> events;
    std::vector<std::unique_ptr<TypeDeclSyntax>> nested;

    // Delegates.
    TypeSyntax delegateReturn;
    std::vector<ParamSyntax> delegateParams;
};

// instantiate <type>;  or  instantiate <type>::<method><<args>>;
struct InstantiateSyntax
{
    SourceLocation location;
    TypeSyntax type;
    std::string methodName;
    std::vector<TypeSyntax> methodArgs;
    std::string namespaceName;
    std::vector<std::string> usings;
};

struct FileSyntax
{
    std::string path;
    std::vector<std::unique_ptr<TypeDeclSyntax>> types;
    std::vector<InstantiateSyntax> instantiates;
    // [assembly: AssemblyVersion("a.b.c.d")], the one assembly attribute read.
    std::vector<AttributeSyntax> assemblyVersions;
};

// Parses one declaration file; fails with the file and line of the first error.
FileSyntax ParseDeclarationFile(const std::string& path, const std::string& text);
} // namespace tvgen
