#pragma once

// The resolved program: assemblies, type definitions with their members, the
// interned type signatures they refer to, closed generic instances, layouts and
// virtual tables. Built by the resolver, read by every writer.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "libtarvic/include/vm/TypeRecords.h"
#include "tools/TarvicGen/Diagnostics.h"
#include "tools/TarvicGen/Syntax.h"

namespace tvgen
{
struct TypeDef;
struct Method;
struct Field;
struct Property;
struct Event;
struct Assembly;

// A resolved type, interned: equal types are one object, so pointers compare.
struct TypeSig
{
    enum class Kind
    {
        Def,         // a type definition (generic definitions stand for themselves)
        GenericInst, // a generic definition with arguments
        SzArray,
        Array,
        Pointer,
        Var,  // a type's generic parameter
        MVar, // a method's generic parameter
    };

    Kind kind = Kind::Def;
    TypeDef* def = nullptr;            // Def, GenericInst
    std::vector<const TypeSig*> args;  // GenericInst
    const TypeSig* element = nullptr;  // SzArray, Array, Pointer
    int rank = 0;                      // Array
    int genericIndex = 0;              // Var, MVar
    const TypeDef* varOwner = nullptr; // Var
    const Method* mvarOwner = nullptr; // MVar
    std::string key;

    bool IsOpen() const; // mentions a Var or MVar
};

struct Constant
{
    enum class Kind
    {
        None,
        Integer, // bits hold the value in the constant type's width
        Real,
        String,
        Null,
        Type, // typeof, attribute arguments only
    };

    Kind kind = Kind::None;
    TarvicTypeEnum elementType = TarvicTypeEnum::End; // of the stored form
    uint64_t bits = 0;
    double real = 0;
    std::string text;
    const TypeSig* type = nullptr;
};

struct CustomAttribute
{
    SourceLocation location;
    TypeDef* attributeClass = nullptr;
    Method* constructor = nullptr;
    std::vector<Constant> arguments;
    struct Named
    {
        Field* field = nullptr;
        Method* setter = nullptr;
        Constant value;
    };
    std::vector<Named> named;
};

enum class MethodCode
{
    Abstract,   // no code: abstract, interface, or a method of a generic definition
    Body,       // hand-written TV_BODY
    NoCode,     // [NoCode]: left without code on purpose
    EngineCall, // [InternalCall] of an engine assembly: resolved by name once
    CoreCall,   // [InternalCall] of the core library: calls tarvic::icalls::mscorlib
    PInvoke,    // [DllImport]
    AutoGetter, // auto-property accessors
    AutoSetter,
    DefaultCtor, // parameterless constructor the declarations left out
    DelegateCtor,
    DelegateInvoke,
    DelegateBeginInvoke,
    DelegateEndInvoke,
};

struct Param
{
    SourceLocation location;
    std::string name;
    const TypeSig* type = nullptr;
    bool byRef = false;
    uint16_t attrs = 0;
    std::optional<Constant> defaultValue;
    std::vector<CustomAttribute> attributes;
    std::string cppName;
};

struct Field
{
    SourceLocation location;
    TypeDef* owner = nullptr;
    std::string name;
    const TypeSig* type = nullptr;
    uint16_t attrs = 0;
    bool threadStatic = false;
    std::optional<Constant> constant;
    const ExprSyntax* constantSyntax = nullptr; // evaluated on demand
    int evaluating = 0;
    std::vector<CustomAttribute> attributes;
    const FieldSyntax* syntax = nullptr;
    int position = 0; // within the owner's fields
    int index = -1;   // metadata field index

    bool IsStatic() const { return (attrs & 0x10) != 0; }
    bool IsLiteral() const { return (attrs & 0x40) != 0; }
    bool IsInstance() const { return !IsStatic(); }
};

struct BodyLocation
{
    SourceLocation location;
    bool initialises = false; // calls TV_METHOD_INIT
};

struct Method
{
    SourceLocation location;
    TypeDef* owner = nullptr;
    std::string name;
    const TypeSig* returnType = nullptr;
    bool returnByRef = false;
    std::vector<Param> params;
    std::vector<std::string> genericParams;
    uint16_t flags = 0;
    uint16_t iflags = 0;
    int slot = -1;
    MethodCode code = MethodCode::Body;
    std::string dllName;
    std::string entryPoint;
    bool setLastError = false; // a platform call that keeps the native error code
    Field* backingField = nullptr;
    const Method* baseConstructor = nullptr; // DefaultCtor
    const TypeSig* baseConstructorOwner = nullptr;
    const TypeSig* explicitInterface = nullptr;
    const MethodSyntax* syntax = nullptr;
    std::vector<CustomAttribute> attributes;
    std::vector<CustomAttribute> returnAttributes;
    Property* property = nullptr;
    Event* event = nullptr;
    int position = 0; // within the owner's methods
    int index = -1;   // metadata method index
    int order = 0;
    std::string symbol; // C++ name, for methods of non-generic types

    bool IsStatic() const { return (flags & 0x10) != 0; }
    bool IsVirtual() const { return (flags & 0x40) != 0; }
    bool IsAbstract() const { return (flags & 0x400) != 0; }
    bool IsFinal() const { return (flags & 0x20) != 0; }
    bool IsNewSlot() const { return (flags & 0x100) != 0; }
    bool IsGenericMethod() const { return !genericParams.empty(); }
};

struct Property
{
    SourceLocation location;
    TypeDef* owner = nullptr;
    std::string name;
    const TypeSig* type = nullptr;
    Method* getter = nullptr;
    Method* setter = nullptr;
    uint32_t attrs = 0;
    std::vector<CustomAttribute> attributes;
    int position = 0;
};

struct Event
{
    SourceLocation location;
    TypeDef* owner = nullptr;
    std::string name;
    const TypeSig* type = nullptr;
    Method* add = nullptr;
    Method* remove = nullptr;
    std::vector<CustomAttribute> attributes;
    int position = 0;
};

struct FieldLayout
{
    int32_t offset = 0; // instance: from the object's start; static: in the static block; -1 thread-static
    int32_t threadStaticOffset = 0;
};

struct Layout
{
    bool computed = false;
    bool computing = false;
    uint32_t instanceSize = 0;
    uint32_t actualSize = 0;
    uint32_t minimumAlignment = 1;
    uint32_t staticSize = 0;
    uint32_t staticAlignment = 1;
    uint32_t threadStaticSize = 0;
    uint32_t threadStaticAlignment = 1;
    bool hasReferences = false;
    std::vector<FieldLayout> fields; // by field position
};

// A slot of a virtual table: a method seen through the type it belongs to in
// this class (the definition itself, or a generic instance of a base).
struct VSlot
{
    const Method* method = nullptr;
    const TypeSig* owner = nullptr;
};

struct InterfaceOffset
{
    const TypeSig* interfaceType = nullptr;
    int offset = 0;
};

struct TypeDef
{
    enum class Kind
    {
        Class,
        Struct,
        Interface,
        Enum,
        Delegate
    };

    SourceLocation location;
    Assembly* assembly = nullptr;
    std::vector<const TypeDeclSyntax*> parts;
    std::string ns;
    std::string name;     // with arity suffix
    std::string fullName; // Ns.Outer+Inner`1
    TypeDef* declaring = nullptr;
    std::vector<TypeDef*> nested;
    Kind kind = Kind::Class;
    uint32_t modifiers = 0;
    uint32_t attrs = 0;
    std::vector<std::string> genericParams;
    const TypeSig* parent = nullptr;
    std::vector<const TypeSig*> interfaces; // declared
    const TypeSig* enumUnderlying = nullptr;
    std::vector<std::unique_ptr<Field>> fields;
    std::vector<std::unique_ptr<Method>> methods;
    std::vector<std::unique_ptr<Property>> properties;
    std::vector<std::unique_ptr<Event>> events;
    std::vector<CustomAttribute> attributes;
    TarvicTypeEnum elementType = TarvicTypeEnum::Class;
    bool noCode = false;
    bool imported = false;
    uint32_t packingCode = 0;
    int index = -1;
    int declarationOrder = 0;

    // Computed.
    bool resolved = false;
    int resolving = 0;
    Layout layout;
    bool vtableDone = false;
    int vtableBuilding = 0;
    std::vector<VSlot> vtable;
    std::vector<InterfaceOffset> interfaceOffsets;
    bool hasFinalizer = false;
    bool hasCctor = false;
    bool blittable = false;
    std::string symbol;
    const TypeSig* self = nullptr; // the Def signature

    bool IsValueType() const { return kind == Kind::Struct || kind == Kind::Enum; }
    bool IsInterface() const { return kind == Kind::Interface; }
    bool IsGenericDefinition() const { return !genericParams.empty(); }
    bool IsPrimitive() const;
};

// A closed generic instance of a class, struct or interface that the program
// refers to; `instantiated` ones get code for their methods.
struct GenericInstance
{
    const TypeSig* sig = nullptr;
    SourceLocation location; // first reference, or its instantiate line
    bool instantiated = false;
    Layout layout;
    std::string symbol;
    std::vector<std::string> methodSymbols; // by method position of the definition
    std::vector<MethodCode> methodCode;     // by method position
    std::vector<BodyLocation> methodBodies; // by method position
};

// A generic method instance named by an instantiate line or reached by a
// usage; `owner` is the method's declaring type as seen (Def or GenericInst).
struct MethodInstance
{
    const Method* method = nullptr;
    const TypeSig* owner = nullptr;
    std::vector<const TypeSig*> methodArgs;
    std::string key;
    SourceLocation location;
    bool hasCode = false; // an instance that converted code exists for
    std::string symbol;
    MethodCode code = MethodCode::Body;
    BodyLocation body;
};

struct Assembly
{
    std::string name;
    std::vector<std::string> declarationFiles;
    std::vector<std::string> bodyFiles;
    std::vector<TypeDef*> types; // in index order
    int index = -1;
    bool isCoreLibrary = false;
    // Major, minor, build and revision; all 0 unless an AssemblyVersion gives them.
    int32_t version[4] = {0, 0, 0, 0};
};

class TypeTable
{
public:
    const TypeSig* Def(TypeDef* def);
    const TypeSig* Instance(TypeDef* def, std::vector<const TypeSig*> args);
    const TypeSig* SzArray(const TypeSig* element);
    const TypeSig* Array(const TypeSig* element, int rank);
    const TypeSig* Pointer(const TypeSig* element);
    const TypeSig* Var(const TypeDef* owner, int index);
    const TypeSig* MVar(const Method* owner, int index);

    // Replaces the owner's generic parameters by the arguments.
    const TypeSig* Substitute(const TypeSig* sig, const TypeDef* owner, const std::vector<const TypeSig*>& args);
    const TypeSig* SubstituteMethod(const TypeSig* sig, const Method* owner, const std::vector<const TypeSig*>& args);

    // Every instance interned, in creation order.
    const std::vector<const TypeSig*>& All() const { return m_Order; }

private:
    const TypeSig* Intern(TypeSig sig);

    std::map<std::string, std::unique_ptr<TypeSig>> m_Sigs;
    std::vector<const TypeSig*> m_Order;
};

struct ProgramModel
{
    std::string name;
    std::vector<std::unique_ptr<Assembly>> assemblies;
    std::vector<std::unique_ptr<FileSyntax>> files;
    std::vector<std::unique_ptr<TypeDef>> typeStorage;
    std::vector<TypeDef*> types; // metadata index order
    std::map<std::string, TypeDef*> byFullName;
    TypeTable sigs;
    std::vector<std::unique_ptr<GenericInstance>> instances;
    std::map<const TypeSig*, GenericInstance*> instanceBySig;
    std::vector<std::unique_ptr<MethodInstance>> methodInstances;
    std::map<std::string, MethodInstance*> methodInstanceByKey;

    // Core library types the rules refer to.
    TypeDef* object = nullptr;
    TypeDef* valueType = nullptr;
    TypeDef* enumType = nullptr;
    TypeDef* string = nullptr;
    TypeDef* delegate = nullptr;
    TypeDef* multicastDelegate = nullptr;
    TypeDef* nullable = nullptr;
    TypeDef* intPtr = nullptr;
    TypeDef* voidType = nullptr;
    TypeDef* asyncCallback = nullptr;
    TypeDef* asyncResult = nullptr; // System.IAsyncResult
    TypeDef* attribute = nullptr;
    TypeDef* systemType = nullptr;

    TypeDef* Find(const std::string& fullName) const
    {
        const auto it = byFullName.find(fullName);
        return it == byFullName.end() ? nullptr : it->second;
    }
};

// Names ------------------------------------------------------------------

// The namespace-qualified name with '+' for nesting and angle-bracketed
// arguments: the form of TV_ macros, manifests and internal-call signatures.
std::string DisplayName(const TypeSig* sig);
std::string DisplayName(const TypeDef* def);
// The name without its arity suffix.
std::string StripArity(const std::string& name);
// "Type::Name(Param,...)" with '&' after by-reference parameters.
std::string MethodDisplayName(const Method* method, const TypeSig* owner, const std::vector<const TypeSig*>& methodArgs, TypeTable& sigs);
// Element type of a signature used as a field, parameter or return type.
TarvicTypeEnum ElementTypeOf(const TypeSig* sig);
bool IsValueTypeSig(const TypeSig* sig);
bool IsReferenceSig(const TypeSig* sig);
} // namespace tvgen
