/*
 * Turns parsed declaration files into a resolved ProgramModel and then gives types, methods and
 * generic instances their C++ names. BuildModel drives a Resolver that parses, registers and binds
 * all types, then runs each phase over every type, putting constants, parameter defaults and
 * attributes aside in pending lists until all members exist. Generic instances are settled last,
 * once method code kinds and base types are known. AssignSymbols works on the finished model and
 * fails if two declarations would get one C++ name. Types are compared by the address of their
 * TypeSig throughout, so signatures have to come from the model's sigs table.
 */
#include "tools/TarvicGen/Resolver.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <functional>
#include <set>

#include "tools/TarvicGen/Files.h"

namespace tvgen
{
namespace
{
// ECMA-335 flag words.
constexpr uint16_t kFieldPrivate = 0x1, kFieldFamily = 0x4, kFieldAssembly = 0x3, kFieldFamOrAssem = 0x5, kFieldPublic = 0x6;
constexpr uint16_t kFieldStatic = 0x10, kFieldInitOnly = 0x20, kFieldLiteral = 0x40, kFieldNotSerialized = 0x80;
constexpr uint16_t kFieldSpecialName = 0x200, kFieldRTSpecialName = 0x400, kFieldHasDefault = 0x8000;
// Access is a number in the low three bits, not a set of independent bits: private is 1, family 4,
// public 6. Code that changes the access of a method therefore clears 0x7 before it sets the new
// value; an OR of private onto public would give 7.
constexpr uint16_t kMethodPrivate = 0x1, kMethodFamily = 0x4, kMethodAssembly = 0x3, kMethodFamOrAssem = 0x5, kMethodPublic = 0x6;
constexpr uint16_t kMethodStatic = 0x10, kMethodFinal = 0x20, kMethodVirtual = 0x40, kMethodHideBySig = 0x80, kMethodNewSlot = 0x100;
constexpr uint16_t kMethodAbstract = 0x400, kMethodSpecialName = 0x800, kMethodRTSpecialName = 0x1000, kMethodPInvoke = 0x2000;
constexpr uint16_t kImplRuntime = 0x3, kImplPreserveSig = 0x80, kImplInternalCall = 0x1000;
constexpr uint16_t kParamIn = 0x1, kParamOut = 0x2, kParamOptional = 0x10, kParamHasDefault = 0x1000;
// Visibility is one number as well: public is 1, nested public 2 and nested private 3, so two of
// them must not be combined. ComputeTypeAttributes picks exactly one, or 0 for a top-level type
// that is not public.
constexpr uint32_t kTypePublic = 0x1, kTypeNestedPublic = 0x2, kTypeNestedPrivate = 0x3, kTypeNestedFamily = 0x4;
constexpr uint32_t kTypeNestedAssembly = 0x5, kTypeNestedFamOrAssem = 0x7, kTypeSequential = 0x8, kTypeInterface = 0x20;
constexpr uint32_t kTypeAbstract = 0x80, kTypeSealed = 0x100, kTypeImport = 0x1000, kTypeSerializable = 0x2000;
constexpr uint32_t kTypeBeforeFieldInit = 0x100000;

// Where a name is looked up: the enclosing types, the method for its generic
// parameters, the namespace and the usings of the declaring file.
struct Scope
{
    // Innermost enclosing type; lookups go outwards from here through 'declaring'. Null at file
    // level, as for instantiate lines and the arguments they carry.
    TypeDef* type = nullptr;
    const Method* method = nullptr;
    std::string ns;
    // Points into the syntax tree of the declaring file. Scopes are copied into the pending lists
    // and used long after the declaration was visited, so that tree has to stay alive as long as
    // the resolver.
    const std::vector<std::string>* usings = nullptr;
};

// A value while a constant expression is evaluated.
struct Value
{
    enum class Kind
    {
        Integer,
        Real,
        Bool,
        String,
        Null,
        Type,
    };
    Kind kind = Kind::Null;
    // 128 bits hold the whole range of both long and ulong plus a sign, so evaluation needs no
    // operand types. The literal 9223372036854775808 does not fit a long, yet its negation is the
    // valid minimum; only the range test in Convert judges the final value.
    __int128 integer = 0;
    double real = 0;
    bool boolean = false;
    std::string text;
    const TypeSig* type = nullptr;
    bool isChar = false;
};

// Relies on the enumeration listing the integer kinds from I1 to U8 without a gap. Boolean is left
// out on purpose, since Convert and FromConstant treat it separately, while Char counts and has to
// be excluded by callers that do not want it, as ResolveHeader does for enums.
bool IsIntegral(TarvicTypeEnum e)
{
    return e == TarvicTypeEnum::Char || (e >= TarvicTypeEnum::I1 && e <= TarvicTypeEnum::U8);
}

// Gives the inclusive range and the stored width of an integral kind. A negative low is also how
// FromConstant recognises a signed type. The default case serves U8 and in addition Boolean, for
// which FromConstant asks but then ignores the answer.
void IntegralRange(TarvicTypeEnum e, __int128& low, __int128& high, int& bytes)
{
    switch (e)
    {
    case TarvicTypeEnum::I1:
        low = -128, high = 127, bytes = 1;
        return;
    case TarvicTypeEnum::U1:
        low = 0, high = 255, bytes = 1;
        return;
    case TarvicTypeEnum::I2:
        low = -32768, high = 32767, bytes = 2;
        return;
    case TarvicTypeEnum::U2:
    case TarvicTypeEnum::Char:
        low = 0, high = 65535, bytes = 2;
        return;
    case TarvicTypeEnum::I4:
        low = INT32_MIN, high = INT32_MAX, bytes = 4;
        return;
    case TarvicTypeEnum::U4:
        low = 0, high = UINT32_MAX, bytes = 4;
        return;
    case TarvicTypeEnum::I8:
        low = INT64_MIN, high = INT64_MAX, bytes = 8;
        return;
    default:
        low = 0, high = UINT64_MAX, bytes = 8;
        return;
    }
}

// Tells whether a name steers the generator instead of becoming a custom attribute in the
// metadata. It looks at the bare name only: callers also require a single segment, so a
// namespace-qualified spelling is resolved as an ordinary attribute class.
bool IsPseudoAttribute(const std::string& name)
{
    static const std::set<std::string> kNames = {"InternalCall", "DllImport",    "ThreadStatic", "NoCode",
                                                 "StructLayout", "Serializable", "ComImport",    "NonSerialized"};
    // Both spellings are accepted: 'DllImportAttribute' loses its last nine characters and becomes
    // 'DllImport'. The test for more than nine characters keeps a type called just 'Attribute'
    // from shrinking to an empty name.
    std::string bare = name;
    if (bare.size() > 9 && bare.compare(bare.size() - 9, 9, "Attribute") == 0)
        bare.resize(bare.size() - 9);
    return kNames.count(bare) != 0;
}

// Strips the suffix in the same way as IsPseudoAttribute, so callers compare against one spelling.
// Meant for attributes that have passed that test.
std::string PseudoName(const AttributeSyntax& attribute)
{
    std::string bare = attribute.type.segments.back().name;
    if (bare.size() > 9 && bare.compare(bare.size() - 9, 9, "Attribute") == 0)
        bare.resize(bare.size() - 9);
    return bare;
}

// Holds the working state of one model build. CreateMembers fills the pending lists, FinishMembers
// drains them, and no phase after that adds to them. An object is good for one Run, because
// m_MembersFinished is not reset.
class Resolver
{
public:
    explicit Resolver(ProgramModel& model) : m_Model(model) {}

    void Run(const std::vector<InputAssembly>& inputs)
    {
        // The three steps depend on each other in this order. All types need a TypeDef before any
        // name can be looked up, which lets declarations refer to later files, and the element
        // types of the primitives have to be bound before ResolveHeader checks the underlying type
        // of an enum.
        ParseAll(inputs);
        RegisterTypes();
        BindCoreTypes();
        // Each phase over every type before the next begins: later phases rely on
        // what earlier ones resolved for all types.
        using Phase = void (Resolver::*)(TypeDef*);
        // CheckParentCycle comes right after the headers because later walks up the parent chain,
        // such as FindConstantField, end only at a null parent. FinishMembers needs the constants
        // and constructors of every type, so all members are created before it. FinishTypeFlags
        // reads finished virtual tables.
        for (Phase phase : {&Resolver::ResolveHeader, &Resolver::CheckParentCycle, &Resolver::CreateMembers, &Resolver::CheckDuplicates,
                            &Resolver::FinishMembers, &Resolver::CheckStructCycles, &Resolver::BuildVTable, &Resolver::FinishTypeFlags})
            for (TypeDef* type : m_Model.types)
                (this->*phase)(type);
        // Runs last because it copies the code kind of each method into its instances and follows
        // the parent links, both of which the phases above set.
        ProcessInstantiations();
    }

    // Names ----------------------------------------------------------------

    TypeDef* FindType(const std::string& ns, const std::string& name) const { return m_Model.Find(ns.empty() ? name : ns + "." + name); }

    // Builds the name under which RegisterType files a type: 'Dictionary<K, V>' with two arguments
    // becomes Dictionary`2. Generic types that differ only in their number of parameters are thus
    // separate names.
    static std::string ArityName(const TypeSegment& segment)
    {
        return segment.args.empty() ? segment.name : segment.name + "`" + std::to_string(segment.args.size());
    }

    // Searches the nested types of a type, then those of its base classes, so the nearest
    // declaration wins. Namespaces and enclosing types are the caller's business. Null means not
    // found and is not an error.
    TypeDef* FindNested(TypeDef* outer, const std::string& name) const
    {
        for (TypeDef* t = outer; t != nullptr;)
        {
            for (TypeDef* nested : t->nested)
                if (nested->name == name)
                    return nested;
            t = t->parent != nullptr ? t->parent->def : nullptr;
        }
        return nullptr;
    }

    // Turns a definition plus the written arguments into a signature. Without arguments a generic
    // definition yields the view over its own parameters. The number of arguments is not compared
    // here; ResolveType and ResolveHeader do that through CheckArity.
    const TypeSig* ApplyArgs(TypeDef* def, const TypeSegment& segment, const Scope& scope)
    {
        if (segment.args.empty())
        {
            if (def->IsGenericDefinition())
                return OwnSig(m_Model, def);
            return m_Model.sigs.Def(def);
        }
        std::vector<const TypeSig*> args;
        // Arguments belong to the place where the type is used, so they are resolved in the scope
        // of the use and not in that of the definition. Unlike the outer name, an unknown argument
        // fails at once.
        for (const TypeSyntax& arg : segment.args)
            args.push_back(ResolveType(arg, scope));
        return m_Model.sigs.Instance(def, std::move(args));
    }

    // Resolves segments [first, end) as nested types below a resolved type.
    const TypeSig* ResolveNestedSegments(TypeDef* def, const TypeSyntax& syntax, size_t first, const Scope& scope, size_t start)
    {
        TypeDef* current = def;
        size_t lastWithArgs = start;
        for (size_t i = first; i < syntax.segments.size(); ++i)
        {
            TypeDef* nested = FindNested(current, ArityName(syntax.segments[i]));
            // Null tells the caller to go on with its next interpretation of the dotted name.
            if (nested == nullptr)
                return nullptr;
            current = nested;
            // Ends up as the index of the last segment, whose arguments are the ones applied: in
            // 'Outer.Inner<int>' the argument goes to Inner`1. Nested types inside generic types
            // are refused by RegisterType, so outer segments have no arguments of interest.
            lastWithArgs = i;
        }
        return ApplyArgs(current, syntax.segments[lastWithArgs], scope);
    }

    // Namespace-qualified resolution relative to a namespace prefix.
    const TypeSig* ResolveQualified(const std::string& prefix, const TypeSyntax& syntax, const Scope& scope)
    {
        std::string ns = prefix;
        // Tries each way to divide the name into namespace and type, shortest namespace first. For
        // 'A.B.C' with prefix X these are type X.A with nested B and C, then type X.A.B with
        // nested C, then type X.A.B.C.
        for (size_t split = 0; split < syntax.segments.size(); ++split)
        {
            if (split > 0)
                ns = ns.empty() ? syntax.segments[split - 1].name : ns + "." + syntax.segments[split - 1].name;
            bool earlierArgs = false;
            for (size_t i = 0; i < split; ++i)
                earlierArgs |= !syntax.segments[i].args.empty();
            // A segment with type arguments can only be a type. Once one would have to serve as
            // part of the namespace, no longer split can match either.
            if (earlierArgs)
                return nullptr;
            if (TypeDef* def = FindType(ns, ArityName(syntax.segments[split])))
            {
                if (split + 1 == syntax.segments.size())
                    return ApplyArgs(def, syntax.segments[split], scope);
                // A type that matches but lacks the nested name does not end the search, as a
                // longer namespace may still fit.
                if (const TypeSig* sig = ResolveNestedSegments(def, syntax, split + 1, scope, split))
                    return sig;
            }
        }
        return nullptr;
    }

    // Looks up the name without its pointer, nullable and array suffixes. The order decides which
    // declaration hides which: generic parameters, nested types of the enclosing types and their
    // bases, the namespaces from inside out, then the usings. Returns null if nothing matches.
    const TypeSig* ResolveBaseName(const TypeSyntax& syntax, const Scope& scope)
    {
        // A global name is only tried from the empty namespace, so neither an enclosing type nor a
        // using can capture it.
        if (syntax.isGlobal)
            return ResolveQualified("", syntax, scope);
        const TypeSegment& first = syntax.segments[0];
        // Generic parameters of the method, then of the enclosing types.
        if (syntax.segments.size() == 1 && first.args.empty())
        {
            // Method parameters are tested first, so a T of the method hides a T of its type. The
            // result names its owner, method or type, because substitution later replaces the
            // parameters of one owner at a time.
            if (scope.method != nullptr)
                for (size_t i = 0; i < scope.method->genericParams.size(); ++i)
                    if (scope.method->genericParams[i] == first.name)
                        return m_Model.sigs.MVar(scope.method, int(i));
            for (TypeDef* t = scope.type; t != nullptr; t = t->declaring)
                for (size_t i = 0; i < t->genericParams.size(); ++i)
                    if (t->genericParams[i] == first.name)
                        return m_Model.sigs.Var(t, int(i));
        }
        // Nested types of the enclosing types and their bases.
        for (TypeDef* t = scope.type; t != nullptr; t = t->declaring)
        {
            // Lets a non-generic type be named by its simple name from within itself and from the
            // types nested in it, before the namespaces are tried.
            if (t->name == ArityName(first) && syntax.segments.size() == 1 && first.args.empty() && !t->IsGenericDefinition())
                return m_Model.sigs.Def(t);
            if (TypeDef* nested = FindNested(t, ArityName(first)))
            {
                if (syntax.segments.size() == 1)
                    return ApplyArgs(nested, first, scope);
                if (const TypeSig* sig = ResolveNestedSegments(nested, syntax, 1, scope, 0))
                    return sig;
            }
        }
        // The namespace and its parents.
        std::string ns = scope.ns;
        // From namespace A.B.C this tries A.B.C, A.B, A and finally the empty namespace, where
        // fully qualified names are found. The empty one has to be tried before the loop ends,
        // hence the test below the lookup.
        while (true)
        {
            if (const TypeSig* sig = ResolveQualified(ns, syntax, scope))
                return sig;
            if (ns.empty())
                break;
            const size_t dot = ns.rfind('.');
            ns = dot == std::string::npos ? "" : ns.substr(0, dot);
        }
        // The usings: a type directly in one of them.
        const TypeSig* found = nullptr;
        std::string foundIn;
        if (scope.usings != nullptr)
        {
            for (const std::string& used : *scope.usings)
            {
                TypeDef* def = FindType(used, ArityName(first));
                if (def == nullptr)
                    continue;
                // For a dotted name only the first segment is looked up in the used namespace and
                // the rest must be nested types, so a using does not shorten a namespace.
                const TypeSig* sig =
                    syntax.segments.size() == 1 ? ApplyArgs(def, first, scope) : ResolveNestedSegments(def, syntax, 1, scope, 0);
                // The same signature reached by way of two usings has the same address and is no
                // conflict. Two different types with the same name are one, and are reported
                // instead of letting the order of the usings decide.
                if (sig == nullptr || sig == found)
                    continue;
                if (found != nullptr)
                    Fail(syntax.location, "'" + syntax.ToString() + "' is ambiguous between " + foundIn + " and " + used);
                found = sig;
                foundIn = used;
            }
        }
        return found;
    }

    // Returns null only if the base name is unknown, so a caller can try another spelling or give
    // its own message. A misplaced '?' or an unknown type argument still fails directly.
    const TypeSig* TryResolveType(const TypeSyntax& syntax, const Scope& scope)
    {
        const TypeSig* sig = ResolveBaseName(syntax, scope);
        if (sig == nullptr)
            return nullptr;
        // Pointer and nullable bind first; a run of array ranks reads outermost first.
        size_t i = 0;
        while (i < syntax.suffixes.size())
        {
            const int32_t s = syntax.suffixes[i];
            if (s == int32_t(TypeSyntax::Suffix::Pointer))
            {
                sig = m_Model.sigs.Pointer(sig);
                ++i;
            }
            else if (s == int32_t(TypeSyntax::Suffix::Nullable))
            {
                if (m_Model.nullable == nullptr)
                    Fail(syntax.location, "'?' needs System.Nullable`1 in the core library");
                // The test is made on what has been built so far, so in 'int?[]' it sees the int
                // and in 'int[]?' the array, which is refused.
                if (!IsValueTypeSig(sig))
                    Fail(syntax.location, "'?' applies to value types only");
                sig = m_Model.sigs.Instance(m_Model.nullable, {sig});
                ++i;
            }
            else
            {
                // Array ranks are positive numbers while the two marks are not, so the run ends at
                // the next mark or at the end. 'int[][,]' has the ranks 1 and 2; wrapping from the
                // back makes int[,] first and then a one-dimensional array of those, which is the
                // C# reading.
                size_t end = i;
                while (end < syntax.suffixes.size() && syntax.suffixes[end] > 0)
                    ++end;
                for (size_t r = end; r > i; --r)
                {
                    const int32_t rank = syntax.suffixes[r - 1];
                    sig = rank == 1 ? m_Model.sigs.SzArray(sig) : m_Model.sigs.Array(sig, rank);
                }
                i = end;
            }
        }
        return sig;
    }

    // The strict form: the result is never null, since Fail does not come back. Use it wherever
    // the type is required, and TryResolveType where a miss has a second chance.
    const TypeSig* ResolveType(const TypeSyntax& syntax, const Scope& scope)
    {
        const TypeSig* sig = TryResolveType(syntax, scope);
        if (sig == nullptr)
            Fail(syntax.location, "unknown type '" + syntax.ToString() + "'");
        CheckArity(sig, syntax.location);
        return sig;
    }

    void CheckArity(const TypeSig* sig, const SourceLocation& location)
    {
        if (sig->kind == TypeSig::Kind::GenericInst && sig->args.size() != sig->def->genericParams.size())
            Fail(location, "'" + DisplayName(sig->def) + "' takes " + std::to_string(sig->def->genericParams.size()) + " type arguments");
    }

    // Namespace and usings are taken from one part, since the parts of a partial type may stand in
    // files with different usings. A member must therefore be resolved with the part that declares
    // it.
    Scope ScopeOf(TypeDef* type, const TypeDeclSyntax* part, const Method* method = nullptr) const
    {
        Scope scope;
        scope.type = type;
        scope.method = method;
        scope.ns = part->namespaceName;
        scope.usings = &part->usings;
        return scope;
    }

    // Phases ---------------------------------------------------------------

    void ParseAll(const std::vector<InputAssembly>& inputs)
    {
        std::vector<InputAssembly> sorted = inputs;
        // The core library first, then by name: input order never matters.
        std::sort(sorted.begin(), sorted.end(),
                  [](const InputAssembly& a, const InputAssembly& b)
                  {
                      // With the core library sorted to the front, its types also get the lowest
                      // indices in RegisterTypes.
                      const bool ac = a.name == "mscorlib", bc = b.name == "mscorlib";
                      return ac != bc ? ac : a.name < b.name;
                  });
        std::set<std::string> names;
        for (InputAssembly& input : sorted)
        {
            if (!names.insert(input.name).second)
                Fail({"<command line>", 0}, "assembly '" + input.name + "' is given twice");
            auto assembly = std::make_unique<Assembly>();
            assembly->name = input.name;
            assembly->isCoreLibrary = input.name == "mscorlib";
            // Equals the position in m_Model.assemblies, which holds because the assembly is
            // appended at the end of this same iteration.
            assembly->index = int(m_Model.assemblies.size());
            // Sorting makes the numbering independent of the order on the command line, and
            // std::unique needs sorted input to drop repeats. A file parsed twice would make each
            // of its non-partial types a duplicate.
            std::sort(input.declarationFiles.begin(), input.declarationFiles.end());
            input.declarationFiles.erase(std::unique(input.declarationFiles.begin(), input.declarationFiles.end()),
                                         input.declarationFiles.end());
            std::sort(input.bodyFiles.begin(), input.bodyFiles.end());
            input.bodyFiles.erase(std::unique(input.bodyFiles.begin(), input.bodyFiles.end()), input.bodyFiles.end());
            assembly->declarationFiles = input.declarationFiles;
            assembly->bodyFiles = input.bodyFiles;
            // Keeps m_FilesOf parallel to m_Model.assemblies. It is added even for an assembly
            // without declaration files, as RegisterTypes uses one index for both.
            m_FilesOf.emplace_back();
            for (const std::string& path : input.declarationFiles)
            {
                std::string text;
                if (!ReadFile(path, text))
                    Fail({path, 0}, "cannot read the declaration file");
                // Files are held by pointer, so their address survives the growth of the list.
                // TypeDef parts, scopes and pending entries all point into them.
                m_Model.files.push_back(std::make_unique<FileSyntax>(ParseDeclarationFile(path, text)));
                m_FilesOf.back().push_back(m_Model.files.back().get());
                for (const AttributeSyntax& version : m_Model.files.back()->assemblyVersions)
                    ReadAssemblyVersion(version, *assembly);
            }
            m_Model.assemblies.push_back(std::move(assembly));
        }
    }

    // "a.b.c.d" (one to four parts of 0 to 65535) as the assembly's version;
    // a second, different version of one assembly fails.
    void ReadAssemblyVersion(const AttributeSyntax& attribute, Assembly& assembly)
    {
        if (attribute.positional.size() != 1 || !attribute.named.empty() || attribute.positional[0].kind != ExprSyntax::Kind::String)
            Fail(attribute.location, "AssemblyVersion takes one string, \"major.minor.build.revision\"");
        const std::string& text = attribute.positional[0].text;
        // Parts that are not given stay 0, so '1.2' is stored as 1, 2, 0, 0.
        int32_t parts[4] = {0, 0, 0, 0};
        size_t count = 0;
        size_t start = 0;
        while (true)
        {
            const size_t end = text.find('.', start);
            const std::string part = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
            // The tests run in an order that protects what follows: a fifth part is refused before
            // it could be written past the array, and at most five digits reach std::stoi, which
            // therefore cannot overflow. '1..2' fails on the empty part and '-1' on its sign.
            if (count == 4 || part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos ||
                std::stoi(part) > 65535)
                Fail(attribute.location, "AssemblyVersion takes one to four numbers of 0 to 65535 with dots between, not '" + text + "'");
            parts[count++] = std::stoi(part);
            if (end == std::string::npos)
                break;
            start = end + 1;
        }
        // The set tells a version that was given from the initial one. Repeating the same version
        // in several files is accepted, because only a different one fails.
        if (m_VersionGiven.count(&assembly) != 0 && !std::equal(parts, parts + 4, assembly.version))
            Fail(attribute.location, "assembly '" + assembly.name + "' is given two versions");
        m_VersionGiven.insert(&assembly);
        std::copy(parts, parts + 4, assembly.version);
    }

    // Goes through assemblies, files and declarations in sorted order, which fixes TypeDef::index.
    // Only names and nesting are recorded; bases and members wait until every type can be found.
    void RegisterTypes()
    {
        for (size_t a = 0; a < m_Model.assemblies.size(); ++a)
            for (FileSyntax* file : m_FilesOf[a])
                for (const auto& decl : file->types)
                    RegisterType(*decl, m_Model.assemblies[a].get(), nullptr);
    }

    // Creates the TypeDef of a declaration or adds a part to an existing one, then does the same
    // for the nested declarations. A type is numbered before the types nested in it.
    void RegisterType(const TypeDeclSyntax& decl, Assembly* assembly, TypeDef* declaring)
    {
        // A generic List<T> in namespace A is filed as A.List`1, and an Inner nested in A.Outer as
        // A.Outer+Inner. FindType, DisplayNameParser and duplicate detection all rely on exactly
        // this form.
        std::string name = decl.name;
        if (!decl.genericParams.empty())
            name += "`" + std::to_string(decl.genericParams.size());
        const std::string fullName =
            declaring != nullptr ? declaring->fullName + "+" + name : (decl.namespaceName.empty() ? name : decl.namespaceName + "." + name);
        if (declaring != nullptr && (declaring->IsGenericDefinition() || declaring->declaring != nullptr))
        {
            for (const TypeDef* d = declaring; d != nullptr; d = d->declaring)
                if (d->IsGenericDefinition())
                    Fail(decl.location, "nested types inside generic types are not supported");
        }
        TypeDef* type = m_Model.Find(fullName);
        if (type != nullptr)
        {
            // Both declarations have to say partial and belong to the same assembly. Location,
            // modifiers and generic parameters stay those of the first part; a later part
            // contributes its bases, members, attributes and nested types.
            const bool partial = (decl.modifiers & kModPartial) != 0 && (type->modifiers & kModPartial) != 0;
            if (!partial || type->assembly != assembly)
                Fail(decl.location, "duplicate type '" + fullName + "' (first declared at " + type->location.ToString() + ")");
            type->parts.push_back(&decl);
            type->attributes.clear();
        }
        else
        {
            auto storage = std::make_unique<TypeDef>();
            type = storage.get();
            m_Model.typeStorage.push_back(std::move(storage));
            type->location = decl.location;
            type->assembly = assembly;
            type->parts.push_back(&decl);
            type->ns = declaring != nullptr ? declaring->ns : decl.namespaceName;
            type->name = name;
            type->fullName = fullName;
            type->declaring = declaring;
            type->modifiers = decl.modifiers;
            type->genericParams = decl.genericParams;
            switch (decl.kind)
            {
            case TypeDeclSyntax::Kind::Class:
                type->kind = TypeDef::Kind::Class;
                break;
            case TypeDeclSyntax::Kind::Struct:
                type->kind = TypeDef::Kind::Struct;
                break;
            case TypeDeclSyntax::Kind::Interface:
                type->kind = TypeDef::Kind::Interface;
                break;
            case TypeDeclSyntax::Kind::Enum:
                type->kind = TypeDef::Kind::Enum;
                break;
            case TypeDeclSyntax::Kind::Delegate:
                type->kind = TypeDef::Kind::Delegate;
                break;
            }
            // A first value from the declaration alone. BindCoreTypes replaces it for the
            // primitives, String and Object, so it is not final before that step.
            type->elementType = type->IsValueType() ? TarvicTypeEnum::ValueType : TarvicTypeEnum::Class;
            // Equals the position in m_Model.types, so the index has to be taken just before the
            // append below.
            type->index = int(m_Model.types.size());
            type->declarationOrder = decl.order;
            m_Model.types.push_back(type);
            assembly->types.push_back(type);
            m_Model.byFullName.emplace(fullName, type);
            if (declaring != nullptr)
                declaring->nested.push_back(type);
        }
        // Can only fail for a further part of a partial type, as a new TypeDef has just taken its
        // kind from this declaration.
        if (TypeDeclSyntax::Kind(decl.kind) != KindOfSyntax(type->kind))
            Fail(decl.location, "partial declarations of '" + fullName + "' disagree on their kind");
        for (const auto& nested : decl.nested)
            RegisterType(*nested, assembly, type);
    }

    static TypeDeclSyntax::Kind KindOfSyntax(TypeDef::Kind kind)
    {
        switch (kind)
        {
        case TypeDef::Kind::Class:
            return TypeDeclSyntax::Kind::Class;
        case TypeDef::Kind::Struct:
            return TypeDeclSyntax::Kind::Struct;
        case TypeDef::Kind::Interface:
            return TypeDeclSyntax::Kind::Interface;
        case TypeDef::Kind::Enum:
            return TypeDeclSyntax::Kind::Enum;
        default:
            return TypeDeclSyntax::Kind::Delegate;
        }
    }

    // Finds the core types that the rules of the language refer to. The five required ones may be
    // used without a null test afterwards. The others stay null if not declared, and the code that
    // needs one, such as that for '?' or for delegates, reports its absence.
    void BindCoreTypes()
    {
        const SourceLocation nowhere =
            m_Model.files.empty() ? SourceLocation{"<command line>", 0} : SourceLocation{m_Model.files.front()->path, 1};
        auto core = [&](const char* fullName, bool required) -> TypeDef*
        {
            TypeDef* def = m_Model.Find(fullName);
            // A declaration with such a name in another assembly is refused even if the type is
            // optional; otherwise it would be bound as the core type.
            if (def != nullptr && !def->assembly->isCoreLibrary)
                Fail(def->location, std::string("'") + fullName + "' belongs to the core library 'mscorlib'");
            if (def == nullptr && required)
                Fail(nowhere, std::string("'") + fullName + "' is not declared: every program needs the core library 'mscorlib'");
            return def;
        };
        m_Model.object = core("System.Object", true);
        m_Model.valueType = core("System.ValueType", true);
        m_Model.enumType = core("System.Enum", true);
        m_Model.string = core("System.String", true);
        m_Model.voidType = core("System.Void", true);
        m_Model.delegate = core("System.Delegate", false);
        m_Model.multicastDelegate = core("System.MulticastDelegate", false);
        m_Model.nullable = core("System.Nullable`1", false);
        m_Model.intPtr = core("System.IntPtr", false);
        m_Model.asyncCallback = core("System.AsyncCallback", false);
        m_Model.asyncResult = core("System.IAsyncResult", false);
        m_Model.attribute = core("System.Attribute", false);
        m_Model.systemType = core("System.Type", false);
        static const std::pair<const char*, TarvicTypeEnum> kPrimitives[] = {
            {"System.Void", TarvicTypeEnum::Void},     {"System.Boolean", TarvicTypeEnum::Boolean},
            {"System.Char", TarvicTypeEnum::Char},     {"System.SByte", TarvicTypeEnum::I1},
            {"System.Byte", TarvicTypeEnum::U1},       {"System.Int16", TarvicTypeEnum::I2},
            {"System.UInt16", TarvicTypeEnum::U2},     {"System.Int32", TarvicTypeEnum::I4},
            {"System.UInt32", TarvicTypeEnum::U4},     {"System.Int64", TarvicTypeEnum::I8},
            {"System.UInt64", TarvicTypeEnum::U8},     {"System.Single", TarvicTypeEnum::R4},
            {"System.Double", TarvicTypeEnum::R8},     {"System.String", TarvicTypeEnum::String},
            {"System.IntPtr", TarvicTypeEnum::I},      {"System.UIntPtr", TarvicTypeEnum::U},
            {"System.Object", TarvicTypeEnum::Object}, {"System.TypedReference", TarvicTypeEnum::TypedByRef},
        };
        for (const auto& [name, element] : kPrimitives)
        {
            TypeDef* def = core(name, false);
            if (def == nullptr)
                continue;
            // Everything in the table except String and Object must be a struct, Void included.
            // The other rules treat these types by their element type and would contradict a class
            // of the same name.
            const bool valueType = element != TarvicTypeEnum::String && element != TarvicTypeEnum::Object;
            if (def->IsValueType() != valueType)
                Fail(def->location, std::string("'") + name + "' must be declared as a " + (valueType ? "struct" : "class"));
            def->elementType = element;
        }
    }

    // Resolves the base list of all parts into parent, interfaces and, for an enum, the underlying
    // type, then computes the attribute word. Afterwards every type has a parent except interfaces
    // and System.Object.
    void ResolveHeader(TypeDef* type)
    {
        // The plain definition, also for a generic type. For the view in which the type's own
        // parameters are the arguments, use OwnSig.
        type->self = m_Model.sigs.Def(type);
        bool classBaseSeen = false;
        std::vector<const TypeSig*> interfaces;
        for (const TypeDeclSyntax* part : type->parts)
        {
            const Scope scope = ScopeOf(type->declaring != nullptr ? type->declaring : nullptr, part);
            Scope headerScope = scope;
            // Base lists see the type's own generic parameters.
            headerScope.type = type;
            for (size_t i = 0; i < part->bases.size(); ++i)
            {
                const TypeSyntax& syntax = part->bases[i];
                const TypeSig* sig = TryResolveType(syntax, headerScope);
                if (sig == nullptr)
                    Fail(syntax.location, "unknown base type '" + syntax.ToString() + "'");
                CheckArity(sig, syntax.location);
                if (type->kind == TypeDef::Kind::Enum)
                {
                    // The base list of an enum is its underlying type, so 'enum E : byte' has one
                    // entry and a second one fails. Char is excluded by hand because IsIntegral
                    // accepts it. The element type read here is the one BindCoreTypes has set.
                    if (i != 0 || sig->kind != TypeSig::Kind::Def || !IsIntegral(sig->def->elementType) ||
                        sig->def->elementType == TarvicTypeEnum::Char)
                        Fail(syntax.location, "an enum's underlying type must be an integral type");
                    type->enumUnderlying = sig;
                    continue;
                }
                const bool isDef = sig->kind == TypeSig::Kind::Def || sig->kind == TypeSig::Kind::GenericInst;
                if (!isDef)
                    Fail(syntax.location, "'" + syntax.ToString() + "' cannot be a base type");
                TypeDef* base = sig->def;
                if (base->IsInterface())
                {
                    // The list is shared by all parts, so naming one interface on two parts of a
                    // partial type is refused too. IList<int> and IList<string> differ in address
                    // and may both be listed.
                    if (std::find(interfaces.begin(), interfaces.end(), sig) != interfaces.end())
                        Fail(syntax.location, "interface '" + syntax.ToString() + "' is listed twice");
                    interfaces.push_back(sig);
                    continue;
                }
                if (type->kind != TypeDef::Kind::Class || i != 0 || classBaseSeen)
                    Fail(syntax.location, "'" + syntax.ToString() + "' is not an interface; only a class takes a base class, listed first");
                if (base->IsValueType() || base->kind == TypeDef::Kind::Delegate)
                    Fail(syntax.location, "cannot derive from '" + syntax.ToString() + "'");
                if ((base->modifiers & kModSealed) != 0 || (base->modifiers & kModStatic) != 0)
                    Fail(syntax.location, "cannot derive from sealed or static class '" + syntax.ToString() + "'");
                if (type->parent != nullptr && type->parent != sig)
                    Fail(syntax.location, "partial declarations of '" + type->fullName + "' name different base classes");
                type->parent = sig;
                classBaseSeen = true;
            }
        }
        type->interfaces = interfaces;
        // The parent for a type that names no base class. System.ValueType and System.Enum are
        // classes themselves, so they take this path as well, and System.Object ends every chain
        // with null.
        TypeDef* defaultParent = nullptr;
        switch (type->kind)
        {
        case TypeDef::Kind::Class:
            defaultParent = type == m_Model.object ? nullptr : m_Model.object;
            break;
        case TypeDef::Kind::Struct:
            defaultParent = m_Model.valueType;
            break;
        case TypeDef::Kind::Enum:
            defaultParent = m_Model.enumType;
            if (type->enumUnderlying == nullptr)
            {
                TypeDef* int32 = m_Model.Find("System.Int32");
                if (int32 == nullptr)
                    Fail(type->location, "an enum needs System.Int32 in the core library");
                type->enumUnderlying = m_Model.sigs.Def(int32);
            }
            break;
        case TypeDef::Kind::Delegate:
            if (m_Model.multicastDelegate == nullptr)
                Fail(type->location, "a delegate needs System.MulticastDelegate in the core library");
            defaultParent = m_Model.multicastDelegate;
            break;
        case TypeDef::Kind::Interface:
            break;
        }
        // An explicit base class takes precedence. Only classes can have one, so structs, enums
        // and delegates end up with the parent chosen above.
        if (type->parent == nullptr && defaultParent != nullptr)
            type->parent = m_Model.sigs.Def(defaultParent);
        ComputeTypeAttributes(type);
    }

    void ComputeTypeAttributes(TypeDef* type)
    {
        uint32_t attrs = 0;
        const uint32_t m = type->modifiers;
        if (type->declaring == nullptr)
            attrs |= (m & kModPublic) != 0 ? kTypePublic : 0;
        else if ((m & kModPublic) != 0)
            attrs |= kTypeNestedPublic;
        else if ((m & kModProtected) != 0 && (m & kModInternal) != 0)
            attrs |= kTypeNestedFamOrAssem;
        else if ((m & kModProtected) != 0)
            attrs |= kTypeNestedFamily;
        else if ((m & kModInternal) != 0)
            attrs |= kTypeNestedAssembly;
        else
            attrs |= kTypeNestedPrivate;
        // Adds what follows from the kind. A static class has no flag of its own and is stored as
        // abstract and sealed together; a struct gets sequential layout, an enum does not.
        switch (type->kind)
        {
        case TypeDef::Kind::Interface:
            attrs |= kTypeInterface | kTypeAbstract;
            break;
        case TypeDef::Kind::Struct:
        case TypeDef::Kind::Enum:
            attrs |= kTypeSealed | (type->kind == TypeDef::Kind::Struct ? kTypeSequential : 0);
            break;
        case TypeDef::Kind::Delegate:
            attrs |= kTypeSealed;
            break;
        case TypeDef::Kind::Class:
            if ((m & kModAbstract) != 0)
                attrs |= kTypeAbstract;
            if ((m & kModSealed) != 0)
                attrs |= kTypeSealed;
            if ((m & kModStatic) != 0)
                attrs |= kTypeAbstract | kTypeSealed;
            break;
        }
        // Must precede the loop below, because the pseudo-attributes OR their flags into
        // type->attrs and set noCode, which CreateMembers reads later.
        type->attrs = attrs;
        for (const TypeDeclSyntax* part : type->parts)
            for (const AttributeSyntax& attribute : part->attributes)
                ApplyTypePseudoAttribute(type, attribute);
    }

    void ApplyTypePseudoAttribute(TypeDef* type, const AttributeSyntax& attribute)
    {
        // A real or qualified attribute is skipped here without a message; FinishMembers resolves
        // it as a custom attribute.
        if (!IsPseudoAttribute(attribute.type.segments.back().name) || attribute.type.segments.size() != 1)
            return;
        const std::string name = PseudoName(attribute);
        if (name == "Serializable")
            type->attrs |= kTypeSerializable;
        else if (name == "ComImport")
        {
            type->attrs |= kTypeImport;
            type->imported = true;
        }
        else if (name == "NoCode")
            type->noCode = true;
        else if (name == "StructLayout")
        {
            if (attribute.positional.size() != 1 || attribute.positional[0].kind != ExprSyntax::Kind::Name)
                Fail(attribute.location, "StructLayout takes LayoutKind.Sequential");
            const std::string& kind = attribute.positional[0].text;
            if (kind != "LayoutKind.Sequential" && kind != "System.Runtime.InteropServices.LayoutKind.Sequential")
                Fail(attribute.location, "only LayoutKind.Sequential is supported");
            type->attrs |= kTypeSequential;
            for (const auto& [key, value] : attribute.named)
            {
                if (key != "Pack" || value.kind != ExprSyntax::Kind::Integer)
                    Fail(attribute.location, "StructLayout takes only Pack = <power of two>");
                // The stored code is the exponent plus one: Pack = 1 gives 1, Pack = 4 gives 3 and
                // Pack = 128 gives 8. Zero remains if the value is no power of two in that range.
                uint32_t code = 0;
                for (uint32_t c = 1; c <= 8; ++c)
                    if ((1u << (c - 1)) == value.integer)
                        code = c;
                if (code == 0)
                    Fail(attribute.location, "Pack must be 1, 2, 4, ..., 128");
                type->packingCode = code;
            }
        }
        else
            Fail(attribute.location, "[" + name + "] does not apply to types");
    }

    // Does two searches. The parent chain is a simple list, so one set of seen types is enough;
    // interfaces can have several bases and need the recursive walk.
    void CheckParentCycle(TypeDef* type)
    {
        std::set<const TypeDef*> seen;
        for (const TypeDef* t = type; t != nullptr; t = t->parent != nullptr ? t->parent->def : nullptr)
            if (!seen.insert(t).second)
                Fail(type->location, "'" + type->fullName + "' derives from itself");
        std::function<void(const TypeDef*, std::vector<const TypeDef*>&)> walk = [&](const TypeDef* t, std::vector<const TypeDef*>& path)
        {
            // Only the current path is searched, not everything visited. An interface that reaches
            // the same base by two routes is legal, and the pop below takes each finished branch
            // off the path again.
            if (std::find(path.begin(), path.end(), t) != path.end())
                Fail(type->location, "interface '" + type->fullName + "' inherits from itself");
            path.push_back(t);
            for (const TypeSig* i : t->interfaces)
                if (t->IsInterface())
                    walk(i->def, path);
            path.pop_back();
        };
        std::vector<const TypeDef*> path;
        if (type->IsInterface())
            walk(type, path);
    }

    // Members --------------------------------------------------------------

    static uint16_t FieldAccess(uint32_t m)
    {
        // Without any access modifier a field is private. The combination of protected and
        // internal is tested before its two halves, for the reason given in ComputeTypeAttributes.
        if ((m & kModPublic) != 0)
            return kFieldPublic;
        if ((m & kModProtected) != 0 && (m & kModInternal) != 0)
            return kFieldFamOrAssem;
        if ((m & kModProtected) != 0)
            return kFieldFamily;
        if ((m & kModInternal) != 0)
            return kFieldAssembly;
        return kFieldPrivate;
    }

    // Appends a field and returns a pointer that stays valid while more are added, as the list
    // owns each field through its own allocation. The position is the index in type->fields, and
    // layout follows this order.
    Field* AddField(TypeDef* type, const std::string& name, const TypeSig* sig, uint16_t attrs, const SourceLocation& location)
    {
        auto field = std::make_unique<Field>();
        field->location = location;
        field->owner = type;
        field->name = name;
        field->type = sig;
        field->attrs = attrs;
        field->position = int(type->fields.size());
        Field* result = field.get();
        type->fields.push_back(std::move(field));
        return result;
    }

    // Appends a method with a void return type, no parameters and no code kind chosen here; the
    // caller completes those. Its address stays valid and serves as the identity of its generic
    // parameters, which is why methods are created before their signatures are resolved.
    Method* AddMethod(TypeDef* type, const std::string& name, uint16_t flags, const SourceLocation& location, int order)
    {
        auto method = std::make_unique<Method>();
        method->location = location;
        method->owner = type;
        method->name = name;
        method->flags = flags;
        method->order = order;
        method->position = int(type->methods.size());
        method->returnType = m_Model.sigs.Def(m_Model.voidType);
        Method* result = method.get();
        type->methods.push_back(std::move(method));
        return result;
    }

    // Appends resolved parameters and queues each for FinishMembers, since default values and
    // attributes may use constants and types whose members do not exist yet. It can be called on a
    // method that already has parameters.
    void ResolveParams(Method* method, const std::vector<ParamSyntax>& params, const Scope& scope)
    {
        for (const ParamSyntax& syntax : params)
        {
            Param param;
            param.location = syntax.location;
            param.name = syntax.name;
            param.type = ResolveType(syntax.type, scope);
            // 'in' is passed by reference like 'ref' and 'out'; only the attribute bits set below
            // tell the three apart.
            param.byRef =
                syntax.mode == ParamSyntax::Mode::Ref || syntax.mode == ParamSyntax::Mode::Out || syntax.mode == ParamSyntax::Mode::In;
            if (syntax.mode == ParamSyntax::Mode::Out)
                param.attrs |= kParamOut;
            if (syntax.mode == ParamSyntax::Mode::In)
                param.attrs |= kParamIn;
            // The flags are set from the syntax right away, while the value itself follows in
            // FinishMembers. Between the two steps a parameter can be marked optional without
            // having a value.
            if (syntax.defaultValue)
                param.attrs |= kParamOptional | kParamHasDefault;
            for (const ParamSyntax& other : params)
                if (&other != &syntax && other.name == syntax.name)
                    Fail(syntax.location, "duplicate parameter '" + syntax.name + "'");
            method->params.push_back(std::move(param));
            // The entry keeps the method and an index, not a pointer to the Param, because params
            // is a plain vector whose elements move when it grows.
            m_PendingParams.push_back({method, method->params.size() - 1, &syntax, scope});
        }
    }

    // Modifiers are ignored for interface members, which are public. Elsewhere the default is
    // private.
    uint16_t MethodAccess(uint32_t m, const TypeDef* type) const
    {
        if (type->IsInterface())
            return kMethodPublic;
        if ((m & kModPublic) != 0)
            return kMethodPublic;
        if ((m & kModProtected) != 0 && (m & kModInternal) != 0)
            return kMethodFamOrAssem;
        if ((m & kModProtected) != 0)
            return kMethodFamily;
        if ((m & kModInternal) != 0)
            return kMethodAssembly;
        return kMethodPrivate;
    }

    // Translates modifiers into slot flags: 'virtual' gives 0x140, 'abstract' 0x540 and 'sealed
    // override' 0x60. The missing new-slot bit of an override is what makes BuildVTable look for
    // an inherited slot to replace.
    uint16_t VirtualFlags(uint32_t m, const TypeDef* type, const SourceLocation& location) const
    {
        uint16_t flags = 0;
        if (type->IsInterface())
        {
            if ((m & kModStatic) != 0)
                Fail(location, "static interface members are not supported");
            return kMethodVirtual | kMethodAbstract | kMethodNewSlot;
        }
        if ((m & (kModVirtual | kModAbstract | kModOverride)) != 0)
        {
            if ((m & kModStatic) != 0)
                Fail(location, "a static member cannot be virtual, abstract or override");
            // A struct may still override, for example a virtual method inherited from
            // System.Object, but nothing can derive from it, so it cannot introduce virtual
            // members.
            if (type->IsValueType() && (m & (kModVirtual | kModAbstract)) != 0)
                Fail(location, "a struct member cannot be virtual or abstract");
            flags |= kMethodVirtual;
            if ((m & kModOverride) == 0)
                flags |= kMethodNewSlot;
            if ((m & kModAbstract) != 0)
            {
                // Reads the attribute word from ResolveHeader, so headers must be complete before
                // members are created.
                if ((type->attrs & kTypeAbstract) == 0)
                    Fail(location, "abstract member in non-abstract class '" + type->fullName + "'");
                flags |= kMethodAbstract;
            }
            if ((m & kModSealed) != 0)
                flags |= kMethodFinal;
        }
        return flags;
    }

    // The method's code kind from its modifiers and pseudo-attributes.
    void ApplyMethodAttributes(Method* method, const std::vector<AttributeSyntax>& attributes, uint32_t modifiers, bool typeNoCode)
    {
        // Chooses the code kind by precedence: abstract, internal call, platform call, no code,
        // ordinary body. The method's flags, owner and property have to be set before the call,
        // because the checks read them.
        bool internalCall = false;
        bool dllImport = false;
        // NoCode on the type is a default for all of its methods. An internal or platform call
        // overrides it, as both are tested earlier in the chain below.
        bool noCode = typeNoCode;
        for (const AttributeSyntax& attribute : attributes)
        {
            if (attribute.type.segments.size() != 1 || !IsPseudoAttribute(attribute.type.segments[0].name))
                continue;
            const std::string name = PseudoName(attribute);
            if (name == "InternalCall")
                internalCall = true;
            else if (name == "NoCode")
                noCode = true;
            else if (name == "DllImport")
            {
                dllImport = true;
                if (attribute.positional.size() != 1 || attribute.positional[0].kind != ExprSyntax::Kind::String)
                    Fail(attribute.location, "DllImport takes the library name");
                method->dllName = attribute.positional[0].text;
                // The name of the method serves as entry point unless an EntryPoint argument in
                // the loop below replaces it.
                method->entryPoint = method->name;
                for (const auto& [key, value] : attribute.named)
                {
                    if (key == "EntryPoint" && value.kind == ExprSyntax::Kind::String)
                        method->entryPoint = value.text;
                    else if (key == "SetLastError" && value.kind == ExprSyntax::Kind::Bool)
                        method->setLastError = value.boolean;
                    else if (key != "CallingConvention" && key != "CharSet" && key != "ExactSpelling")
                        Fail(attribute.location, "DllImport does not take '" + key + "'");
                }
            }
            else
                Fail(attribute.location, "[" + name + "] does not apply to methods");
        }
        if (internalCall && dllImport)
            Fail(method->location, "a method is either an internal call or a platform call");
        if ((internalCall || dllImport) && (modifiers & kModExtern) == 0)
            Fail(method->location, std::string(internalCall ? "an internal call" : "a platform call") + " must be declared extern");
        // An accessor of an extern property needs no attribute: extern there only says that the
        // accessor is written by hand, and the method gets the Body kind. This depends on
        // CreateProperty setting method->property first.
        if ((modifiers & kModExtern) != 0 && !internalCall && !dllImport && method->property == nullptr)
            Fail(method->location, "extern needs [InternalCall] or [DllImport]");
        if (method->IsAbstract())
        {
            if (internalCall || dllImport)
                Fail(method->location, "an abstract method has no code");
            method->code = MethodCode::Abstract;
        }
        else if (internalCall)
        {
            method->iflags |= kImplInternalCall;
            // One attribute leads to two kinds; the assembly that declares the method decides
            // which.
            method->code = method->owner->assembly->isCoreLibrary ? MethodCode::CoreCall : MethodCode::EngineCall;
        }
        else if (dllImport)
        {
            if (!method->IsStatic())
                Fail(method->location, "a platform call must be static");
            method->flags |= kMethodPInvoke;
            method->iflags |= kImplPreserveSig;
            method->code = MethodCode::PInvoke;
        }
        else if (noCode)
            method->code = MethodCode::NoCode;
        else
            method->code = MethodCode::Body;
        for (const AttributeSyntax& attribute : attributes)
            if (!IsPseudoAttribute(attribute.type.segments.back().name) || attribute.type.segments.size() != 1)
                m_PendingAttributes.push_back({&method->attributes, &attribute, ScopeOf(method->owner, m_CurrentPart, method)});
    }

    // Creates fields, methods, properties and events with resolved signatures, part by part.
    // Values of constants, defaults and attributes are only queued, because they may refer to
    // types that this phase has not reached yet.
    void CreateMembers(TypeDef* type)
    {
        // The instance field that holds an enum's value comes first. It has no constant, so code
        // that walks the members of an enum skips it by name.
        if (type->kind == TypeDef::Kind::Enum)
            AddField(type, "value__", type->enumUnderlying, kFieldPublic | kFieldSpecialName | kFieldRTSpecialName, type->location);
        for (const TypeDeclSyntax* part : type->parts)
        {
            m_CurrentPart = part;
            const Scope scope = ScopeOf(type, part);
            // Members in written order: layout follows the order of fields.
            struct Item
            {
                int order;
                const void* syntax;
                int kind;
            };
            // The parser keeps four separate lists, but the order across them matters: an
            // auto-property between two fields adds its backing field there. The lists are merged
            // and sorted by written order, and 'kind' says what the untyped pointer refers to.
            std::vector<Item> items;
            for (const FieldSyntax& f : part->fields)
                items.push_back({f.order, &f, 0});
            for (const MethodSyntax& m : part->methods)
                items.push_back({m.order, &m, 1});
            for (const PropertySyntax& p : part->properties)
                items.push_back({p.order, &p, 2});
            for (const EventSyntax& e : part->events)
                items.push_back({e.order, &e, 3});
            std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.order < b.order; });
            for (const Item& item : items)
            {
                switch (item.kind)
                {
                case 0:
                    CreateField(type, *static_cast<const FieldSyntax*>(item.syntax), scope);
                    break;
                case 1:
                    CreateMethod(type, *static_cast<const MethodSyntax*>(item.syntax), scope);
                    break;
                case 2:
                    CreateProperty(type, *static_cast<const PropertySyntax*>(item.syntax), scope);
                    break;
                default:
                    CreateEvent(type, *static_cast<const EventSyntax*>(item.syntax), scope);
                    break;
                }
            }
        }
        m_CurrentPart = type->parts.front();
        if (type->kind == TypeDef::Kind::Delegate)
            CreateDelegateMethods(type);
        // Has to come after all declared members, since it adds a constructor only where none is
        // found.
        AddDefaultConstructor(type);
    }

    void CreateField(TypeDef* type, const FieldSyntax& syntax, const Scope& scope)
    {
        if (type->IsInterface())
            Fail(syntax.location, "an interface has no fields");
        uint16_t attrs = FieldAccess(syntax.modifiers);
        const TypeSig* sig;
        if (type->kind == TypeDef::Kind::Enum)
        {
            // Enum members take no modifiers or type from the syntax. Each is a public constant
            // typed as the enum itself, while ConstantOf stores its value in the underlying type.
            attrs = kFieldPublic | kFieldStatic | kFieldLiteral | kFieldHasDefault;
            sig = type->self;
        }
        else
        {
            sig = ResolveType(syntax.type, scope);
            // Tests the outermost type only, so a pointer to void remains a legal field type.
            if (ElementTypeOf(sig) == TarvicTypeEnum::Void || ElementTypeOf(sig) == TarvicTypeEnum::TypedByRef)
                Fail(syntax.location, "a field cannot be of type '" + syntax.type.ToString() + "'");
            // A constant is static without saying so. The literal bit is what makes FinishMembers
            // evaluate it and lets FindConstantField find it.
            if ((syntax.modifiers & kModConst) != 0)
                attrs |= kFieldStatic | kFieldLiteral | kFieldHasDefault;
            if ((syntax.modifiers & kModStatic) != 0)
                attrs |= kFieldStatic;
            if ((syntax.modifiers & kModReadonly) != 0)
                attrs |= kFieldInitOnly;
            if ((syntax.modifiers & (kModVirtual | kModOverride | kModAbstract | kModExtern)) != 0)
                Fail(syntax.location, "a field cannot be virtual, override, abstract or extern");
        }
        Field* field = AddField(type, syntax.name, sig, attrs, syntax.location);
        field->syntax = &syntax;
        if (syntax.value)
            field->constantSyntax = &*syntax.value;
        for (const AttributeSyntax& attribute : syntax.attributes)
        {
            if (attribute.type.segments.size() == 1 && IsPseudoAttribute(attribute.type.segments[0].name))
            {
                const std::string name = PseudoName(attribute);
                if (name == "ThreadStatic")
                {
                    if (!field->IsStatic() || field->IsLiteral())
                        Fail(attribute.location, "[ThreadStatic] applies to static fields");
                    field->threadStatic = true;
                }
                else if (name == "NonSerialized")
                    field->attrs |= kFieldNotSerialized;
                else
                    Fail(attribute.location, "[" + name + "] does not apply to fields");
                continue;
            }
            m_PendingAttributes.push_back({&field->attributes, &attribute, scope});
        }
        // Queued for every field, constant or not. FinishMembers skips those that are not literal,
        // and ConstantOf uses the entry to evaluate a value in the scope of its declaration.
        m_PendingConstants.push_back({field, scope});
    }

    // Derives the flags from the kind of method, creates the method, and only then resolves its
    // signature. That order is needed because a parameter of type T refers to the Method object
    // itself.
    void CreateMethod(TypeDef* type, const MethodSyntax& syntax, const Scope& typeScope)
    {
        uint32_t m = syntax.modifiers;
        uint16_t flags = MethodAccess(m, type) | kMethodHideBySig;
        switch (syntax.kind)
        {
        case MethodSyntax::Kind::Constructor:
            if (type->IsInterface() || type->kind == TypeDef::Kind::Enum || type->kind == TypeDef::Kind::Delegate)
                Fail(syntax.location, "this type cannot declare constructors");
            if (type->IsValueType() && syntax.params.empty())
                Fail(syntax.location, "a struct cannot declare a parameterless constructor");
            if ((type->modifiers & kModStatic) != 0)
                Fail(syntax.location, "a static class has no instance constructors");
            flags |= kMethodSpecialName | kMethodRTSpecialName;
            break;
        case MethodSyntax::Kind::StaticConstructor:
            if (!syntax.params.empty())
                Fail(syntax.location, "a static constructor takes no parameters");
            // Replaces the flags computed above, so access modifiers on a static constructor have
            // no effect. hasCctor later keeps FinishTypeFlags from setting BeforeFieldInit.
            flags = kMethodPrivate | kMethodHideBySig | kMethodStatic | kMethodSpecialName | kMethodRTSpecialName;
            type->hasCctor = true;
            break;
        case MethodSyntax::Kind::Finalizer:
            if (type->kind != TypeDef::Kind::Class || type == m_Model.object)
                Fail(syntax.location, "only classes have finalizers");
            // A finalizer is a protected override. Without the new-slot bit BuildVTable looks for
            // an inherited virtual method of the same name and fails if there is none.
            flags = kMethodFamily | kMethodHideBySig | kMethodVirtual;
            m |= kModOverride;
            break;
        case MethodSyntax::Kind::Operator:
        case MethodSyntax::Kind::Conversion:
            if ((m & kModStatic) == 0 || (m & kModPublic) == 0)
                Fail(syntax.location, "an operator must be public static");
            flags |= kMethodSpecialName | kMethodStatic;
            break;
        case MethodSyntax::Kind::Method:
            if ((m & kModStatic) != 0)
                flags |= kMethodStatic;
            break;
        }
        // Finalizers and static constructors got their complete flags above; running the modifiers
        // over them could add others.
        if (syntax.kind != MethodSyntax::Kind::Finalizer && syntax.kind != MethodSyntax::Kind::StaticConstructor)
            flags |= VirtualFlags(m, type, syntax.location);
        if ((type->modifiers & kModStatic) != 0 && (flags & kMethodStatic) == 0)
            Fail(syntax.location, "a static class has only static members");
        std::string name = syntax.name;
        Method* method = AddMethod(type, name, flags, syntax.location, syntax.order);
        method->syntax = &syntax;
        // Must be set before any type of the signature is resolved, as ResolveBaseName searches
        // this list for the method's own parameters.
        method->genericParams = syntax.genericParams;
        if (syntax.kind == MethodSyntax::Kind::Finalizer)
            method->flags &= uint16_t(~kMethodNewSlot);
        Scope scope = typeScope;
        scope.method = method;
        if (syntax.explicitInterface)
        {
            const TypeSig* iface = ResolveType(*syntax.explicitInterface, scope);
            if (!((iface->kind == TypeSig::Kind::Def || iface->kind == TypeSig::Kind::GenericInst) && iface->def->IsInterface()))
                Fail(syntax.explicitInterface->location, "'" + syntax.explicitInterface->ToString() + "' is not an interface");
            if (type->IsInterface())
                Fail(syntax.location, "interfaces do not implement members explicitly");
            method->explicitInterface = iface;
            // The full name, such as Ns.IFace.Run, keeps the method apart from a public Run in the
            // same type and is the name FindImplementation looks for.
            method->name = DisplayName(iface) + "." + syntax.name;
            // Clears the access number before setting private. Virtual and new slot give the
            // method an entry of its own in the table, and final keeps derived types from
            // overriding it.
            method->flags = uint16_t((method->flags & ~0x7) | kMethodPrivate | kMethodVirtual | kMethodFinal | kMethodNewSlot);
        }
        if (syntax.kind == MethodSyntax::Kind::Constructor || syntax.kind == MethodSyntax::Kind::StaticConstructor ||
            syntax.kind == MethodSyntax::Kind::Finalizer)
            method->returnType = m_Model.sigs.Def(m_Model.voidType);
        else
            method->returnType = ResolveType(syntax.returnType, scope);
        ResolveParams(method, syntax.params, scope);
        if (ElementTypeOf(method->returnType) == TarvicTypeEnum::TypedByRef)
            Fail(syntax.location, "TypedReference cannot be returned");
        ApplyMethodAttributes(method, syntax.attributes, m, type->noCode);
        if (syntax.kind == MethodSyntax::Kind::StaticConstructor && method->code != MethodCode::Body && method->code != MethodCode::NoCode)
            Fail(syntax.location, "a static constructor needs a body");
    }

    // Makes one accessor with the modifiers of its property or event. Return type, parameters and
    // code kind are left to the caller. An accessor marked as not present, as events pass, takes
    // the location of the whole member.
    Method* CreateAccessor(TypeDef* type, const std::string& name, uint32_t modifiers, const AccessorSyntax& accessor,
                           const SourceLocation& location, int order)
    {
        uint32_t m = modifiers;
        // An access modifier on the accessor replaces that of the property: 'public int X { get;
        // private set; }' has a private set_X. Virtual, static and the rest are still taken from
        // the property.
        if ((accessor.modifiers & (kModPublic | kModPrivate | kModProtected | kModInternal)) != 0)
            m = (m & ~uint32_t(kModPublic | kModPrivate | kModProtected | kModInternal)) | accessor.modifiers;
        uint16_t flags = MethodAccess(m, type) | kMethodHideBySig | kMethodSpecialName;
        if ((modifiers & kModStatic) != 0)
            flags |= kMethodStatic;
        flags |= VirtualFlags(modifiers, type, location);
        return AddMethod(type, name, flags, accessor.present ? accessor.location : location, order);
    }

    void CreateProperty(TypeDef* type, const PropertySyntax& syntax, const Scope& scope)
    {
        auto property = std::make_unique<Property>();
        property->location = syntax.location;
        property->owner = type;
        property->name = syntax.name;
        property->type = ResolveType(syntax.type, scope);
        property->position = int(type->properties.size());
        if (!syntax.get.present && !syntax.set.present)
            Fail(syntax.location, "property '" + syntax.name + "' has no accessors");
        const bool isAbstract = type->IsInterface() || (syntax.modifiers & kModAbstract) != 0;
        const bool isExtern = (syntax.modifiers & kModExtern) != 0;
        // Explicit implementations are never auto-properties: their accessors are written.
        const bool isAuto = !isAbstract && !isExtern && !syntax.explicitInterface;
        std::string memberName = syntax.name;
        const TypeSig* explicitInterface = nullptr;
        if (syntax.explicitInterface)
        {
            explicitInterface = ResolveType(*syntax.explicitInterface, scope);
            memberName = DisplayName(explicitInterface) + "." + syntax.name;
            property->name = memberName;
        }
        if (isAuto && !syntax.indexParams.empty())
            Fail(syntax.location, "an indexer needs extern (hand-written accessors) or abstract");
        if (isAuto && !syntax.get.present)
            Fail(syntax.location, "an auto-property needs a getter");
        if (type->IsValueType() && isAuto && (syntax.modifiers & kModStatic) == 0)
        {
            // Allowed: a backing field in the struct.
        }
        Field* backing = nullptr;
        if (isAuto)
        {
            if (type->IsInterface())
                Fail(syntax.location, "an interface has no fields");
            // Added when the property is reached, so the storage takes the property's place among
            // the fields. The angle brackets cannot occur in a C# identifier, which rules out a
            // clash with a declared field.
            backing = AddField(type, "<" + syntax.name + ">k__BackingField", property->type,
                               uint16_t(kFieldPrivate | ((syntax.modifiers & kModStatic) != 0 ? kFieldStatic : 0)), syntax.location);
        }
        bool propertyNoCode = false;
        bool propertyInternalCall = false;
        std::vector<AttributeSyntax> propertyAttributes;
        for (const AttributeSyntax& attribute : syntax.attributes)
        {
            if (attribute.type.segments.size() == 1 && IsPseudoAttribute(attribute.type.segments[0].name))
            {
                const std::string name = PseudoName(attribute);
                // These two describe code, so they are noted here and handed to each accessor
                // below. Any other attribute is queued for the property itself.
                if (name == "NoCode")
                    propertyNoCode = true;
                else if (name == "InternalCall")
                    propertyInternalCall = true;
                else
                    Fail(attribute.location, "[" + name + "] does not apply to properties");
                continue;
            }
            m_PendingAttributes.push_back({&property->attributes, &attribute, scope});
        }
        if ((propertyNoCode || propertyInternalCall) && isAuto)
            Fail(syntax.location, "an auto-property's accessors are generated; declare it extern to give them another kind");
        const AccessorSyntax* accessors[2] = {&syntax.get, &syntax.set};
        for (int which = 0; which < 2; ++which)
        {
            const AccessorSyntax& accessor = *accessors[which];
            if (!accessor.present)
                continue;
            // An explicit implementation's accessor is Ns.IFace.get_Name.
            const std::string accessorName = explicitInterface != nullptr
                                                 ? DisplayName(explicitInterface) + "." + (which == 0 ? "get_" : "set_") + syntax.name
                                                 : (which == 0 ? "get_" : "set_") + memberName;
            Method* method = CreateAccessor(type, accessorName, syntax.modifiers, accessor, syntax.location, syntax.order);
            // Set before ApplyMethodAttributes, which tests it to allow extern without an
            // attribute.
            method->property = property.get();
            Scope methodScope = scope;
            methodScope.method = method;
            if (explicitInterface != nullptr)
            {
                method->explicitInterface = explicitInterface;
                method->flags = uint16_t((method->flags & ~0x7) | kMethodPrivate | kMethodVirtual | kMethodFinal | kMethodNewSlot);
            }
            // Index parameters come first in both accessors. The setter's value is appended behind
            // them, and ResolveAttribute relies on it being last when it reads the type of a
            // settable property.
            ResolveParams(method, syntax.indexParams, methodScope);
            if (which == 0)
                method->returnType = property->type;
            else
            {
                Param value;
                value.location = syntax.location;
                value.name = "value";
                value.type = property->type;
                method->params.push_back(value);
            }
            std::vector<AttributeSyntax> attributes = accessor.attributes;
            if (propertyNoCode)
                attributes.push_back(
                    AttributeSyntax{syntax.location, "", TypeSyntax{syntax.location, {{"NoCode", {}}}, {}, false}, {}, {}});
            if (propertyInternalCall)
                attributes.push_back(
                    AttributeSyntax{syntax.location, "", TypeSyntax{syntax.location, {{"InternalCall", {}}}, {}, false}, {}, {}});
            ApplyMethodAttributes(method, attributes, syntax.modifiers, type->noCode);
            if (isAuto)
            {
                // Set after ApplyMethodAttributes so that it replaces the kind chosen there. The
                // accessors of an auto-property are thus generated even in a type marked NoCode.
                method->code = which == 0 ? MethodCode::AutoGetter : MethodCode::AutoSetter;
                method->backingField = backing;
            }
            (which == 0 ? property->getter : property->setter) = method;
        }
        type->properties.push_back(std::move(property));
    }

    // An event becomes an add_ and a remove_ method, each with one parameter of the delegate type,
    // and, unless it is abstract or has written accessors, a private field to hold the delegate.
    void CreateEvent(TypeDef* type, const EventSyntax& syntax, const Scope& scope)
    {
        auto event = std::make_unique<Event>();
        event->location = syntax.location;
        event->owner = type;
        event->name = syntax.name;
        event->type = ResolveType(syntax.type, scope);
        event->position = int(type->events.size());
        if (!(event->type->kind == TypeSig::Kind::Def || event->type->kind == TypeSig::Kind::GenericInst) ||
            event->type->def->kind != TypeDef::Kind::Delegate)
            Fail(syntax.type.location, "an event's type must be a delegate");
        const bool isAbstract = type->IsInterface() || (syntax.modifiers & kModAbstract) != 0;
        // The field has the same name as the event, which CheckDuplicates has to allow for.
        if (!isAbstract && !syntax.hasAccessors)
            AddField(type, syntax.name, event->type, uint16_t(kFieldPrivate | ((syntax.modifiers & kModStatic) != 0 ? kFieldStatic : 0)),
                     syntax.location);
        for (int which = 0; which < 2; ++which)
        {
            AccessorSyntax none;
            Method* method = CreateAccessor(type, (which == 0 ? "add_" : "remove_") + syntax.name, syntax.modifiers, none, syntax.location,
                                            syntax.order);
            method->event = event.get();
            Param value;
            value.location = syntax.location;
            value.name = "value";
            value.type = event->type;
            method->params.push_back(value);
            ApplyMethodAttributes(method, syntax.attributes, syntax.modifiers & ~uint32_t(kModExtern), type->noCode);
            (which == 0 ? event->add : event->remove) = method;
        }
        // Pseudo-attributes went to the accessors; real ones describe the event.
        event->attributes.clear();
        event->add->attributes.clear();
        event->remove->attributes.clear();
        // ApplyMethodAttributes has queued the real attributes once for each accessor. Left in the
        // list they would be resolved for add and remove as well as for the event.
        m_PendingAttributes.erase(std::remove_if(m_PendingAttributes.begin(), m_PendingAttributes.end(),
                                                 [&](const PendingAttribute& p)
                                                 { return p.target == &event->add->attributes || p.target == &event->remove->attributes; }),
                                  m_PendingAttributes.end());
        for (const AttributeSyntax& attribute : syntax.attributes)
            if (attribute.type.segments.size() != 1 || !IsPseudoAttribute(attribute.type.segments[0].name))
                m_PendingAttributes.push_back({&event->attributes, &attribute, scope});
        type->events.push_back(std::move(event));
    }

    // A name for a parameter the delegate methods add that no declared one has.
    static std::string UniqueName(const Method* method, const std::string& base)
    {
        // Tries the base name and then counts up: if a parameter is called 'object', the result is
        // object1, then object2. The lambda sees the changed name because it captures by
        // reference.
        std::string name = base;
        for (int n = 1; std::any_of(method->params.begin(), method->params.end(), [&](const Param& p) { return p.name == name; }); ++n)
            name = base + std::to_string(n);
        return name;
    }

    // Adds the methods a delegate has without declaring them. For 'int F(ref int a, string b)'
    // these are a constructor, Invoke(ref a, b), BeginInvoke(ref a, b, callback, object) and
    // EndInvoke(ref a, result), the last returning the int.
    void CreateDelegateMethods(TypeDef* type)
    {
        const TypeDeclSyntax& syntax = *type->parts.front();
        const Scope scope = ScopeOf(type, &syntax);
        TypeDef* int_ptr = m_Model.intPtr;
        if (int_ptr == nullptr)
            Fail(type->location, "a delegate needs System.IntPtr in the core library");
        const uint16_t ctorFlags = kMethodPublic | kMethodHideBySig | kMethodSpecialName | kMethodRTSpecialName;
        Method* ctor = AddMethod(type, ".ctor", ctorFlags, type->location, syntax.order);
        ctor->iflags = kImplRuntime;
        ctor->code = MethodCode::DelegateCtor;
        ctor->params.push_back(Param{type->location, "object", m_Model.sigs.Def(m_Model.object), false, 0, {}, {}, ""});
        ctor->params.push_back(Param{type->location, "method", m_Model.sigs.Def(int_ptr), false, 0, {}, {}, ""});
        const uint16_t virtualFlags = kMethodPublic | kMethodHideBySig | kMethodVirtual | kMethodNewSlot;
        Method* invoke = AddMethod(type, "Invoke", virtualFlags, type->location, syntax.order);
        invoke->iflags = kImplRuntime;
        invoke->code = MethodCode::DelegateInvoke;
        Scope methodScope = scope;
        methodScope.method = invoke;
        invoke->returnType = ResolveType(syntax.delegateReturn, methodScope);
        ResolveParams(invoke, syntax.delegateParams, methodScope);
        // Both types are optional in the core library. Without them a delegate has only its
        // constructor and Invoke, so users of the method list cannot count on four methods.
        if (m_Model.asyncCallback == nullptr || m_Model.asyncResult == nullptr)
            return;
        Method* begin = AddMethod(type, "BeginInvoke", virtualFlags, type->location, syntax.order);
        begin->iflags = kImplRuntime;
        begin->code = MethodCode::DelegateBeginInvoke;
        methodScope.method = begin;
        ResolveParams(begin, syntax.delegateParams, methodScope);
        // Appended without a pending entry, as there is no syntax behind these parameters.
        // UniqueName runs after the declared ones are in place, since it compares with them.
        begin->params.push_back(
            Param{type->location, UniqueName(begin, "callback"), m_Model.sigs.Def(m_Model.asyncCallback), false, 0, {}, {}, ""});
        begin->params.push_back(Param{type->location, UniqueName(begin, "object"), m_Model.sigs.Def(m_Model.object), false, 0, {}, {}, ""});
        begin->returnType = m_Model.sigs.Def(m_Model.asyncResult);
        Method* end = AddMethod(type, "EndInvoke", virtualFlags, type->location, syntax.order);
        end->iflags = kImplRuntime;
        end->code = MethodCode::DelegateEndInvoke;
        methodScope.method = end;
        // EndInvoke hands back what the call wrote, so only ref and out parameters appear in it;
        // 'in' is left out. ResolveParams queues pointers to these copies, and the erase further
        // down must remove them before this vector goes out of scope.
        std::vector<ParamSyntax> byRefOnly;
        for (const ParamSyntax& p : syntax.delegateParams)
            if (p.mode == ParamSyntax::Mode::Ref || p.mode == ParamSyntax::Mode::Out)
                byRefOnly.push_back(p);
        ResolveParams(end, byRefOnly, methodScope);
        end->params.push_back(
            Param{type->location, UniqueName(end, "result"), m_Model.sigs.Def(m_Model.asyncResult), false, 0, {}, {}, ""});
        end->returnType = invoke->returnType;
        // Default values belong to Invoke alone.
        m_PendingParams.erase(std::remove_if(m_PendingParams.begin(), m_PendingParams.end(),
                                             [&](const PendingParam& p) { return p.method == begin || p.method == end; }),
                              m_PendingParams.end());
        for (Param& p : begin->params)
            p.attrs = 0;
        // ResolveParams has marked optional parameters. With the default values gone those bits
        // must go too, and EndInvoke keeps only the out mark.
        for (Param& p : end->params)
            p.attrs = p.attrs & kParamOut;
    }

    // Gives a non-static class without a constructor a parameterless one. Structs get none. In an
    // abstract class it is protected, since only derived constructors can call it.
    void AddDefaultConstructor(TypeDef* type)
    {
        if (type->kind != TypeDef::Kind::Class || (type->modifiers & kModStatic) != 0)
            return;
        for (const auto& method : type->methods)
            if (method->name == ".ctor")
                return;
        const uint16_t access = (type->attrs & kTypeAbstract) != 0 ? kMethodFamily : kMethodPublic;
        Method* ctor = AddMethod(type, ".ctor", access | kMethodHideBySig | kMethodSpecialName | kMethodRTSpecialName, type->location,
                                 type->parts.front()->order);
        ctor->code = type->noCode ? MethodCode::NoCode : MethodCode::DefaultCtor;
    }

    // Checks over members --------------------------------------------------

    bool SameParams(const Method* a, const Method* b) const
    {
        if (a->params.size() != b->params.size() || a->genericParams.size() != b->genericParams.size())
            return false;
        // Generic parameters are compared by position and not by name: b's parameters are
        // rewritten as a's, so F<T>(T) and F<U>(U) count as the same. After that equal types have
        // equal addresses.
        std::vector<const TypeSig*> mapped;
        for (size_t i = 0; i < b->genericParams.size(); ++i)
            mapped.push_back(m_Model.sigs.MVar(a, int(i)));
        for (size_t i = 0; i < a->params.size(); ++i)
        {
            if (a->params[i].byRef != b->params[i].byRef)
                return false;
            if (a->params[i].type != m_Model.sigs.SubstituteMethod(b->params[i].type, b, mapped))
                return false;
        }
        return true;
    }

    // Fields, properties, events and nested types share one set of names and may occur once.
    // Methods may share a name among themselves if their parameters differ, but not with any other
    // member.
    void CheckDuplicates(TypeDef* type)
    {
        std::map<std::string, SourceLocation> names;
        auto claim = [&](const std::string& name, const SourceLocation& location)
        {
            const auto [it, inserted] = names.emplace(name, location);
            if (!inserted)
                Fail(location, "duplicate member '" + name + "' in '" + type->fullName + "' (also at " + it->second.ToString() + ")");
        };
        for (const auto& field : type->fields)
            claim(field->name, field->location);
        for (const auto& property : type->properties)
        {
            // Indexers are exempt because they can be overloaded by their index types. A property
            // with only a setter is an indexer if it has more than the value parameter.
            bool indexer = property->getter != nullptr ? !property->getter->params.empty() : property->setter->params.size() > 1;
            if (!indexer)
                claim(property->name, property->location);
        }
        for (const auto& event : type->events)
            if (type->IsInterface() || names.count(event->name) == 0 ||
                std::none_of(type->fields.begin(), type->fields.end(), [&](const auto& f) { return f->name == event->name; }))
                claim(event->name, event->location);
        for (TypeDef* nested : type->nested)
            claim(StripArity(nested->name), nested->location);
        for (size_t i = 0; i < type->methods.size(); ++i)
        {
            const Method* method = type->methods[i].get();
            const auto it = names.find(method->name);
            if (it != names.end())
                Fail(method->location,
                     "duplicate member '" + method->name + "' in '" + type->fullName + "' (also at " + it->second.ToString() + ")");
            // Comparing only with earlier methods looks at each pair once and places the message
            // at the later declaration.
            for (size_t j = 0; j < i; ++j)
            {
                const Method* other = type->methods[j].get();
                if (other->name == method->name && SameParams(other, method))
                    Fail(method->location, "duplicate member '" + method->name + "' with the same parameters in '" + type->fullName +
                                               "' (also at " + other->location.ToString() + ")");
            }
        }
    }

    // Constants --------------------------------------------------------------

    Value Evaluate(const ExprSyntax& expr, const Scope& scope, const TypeSig* target)
    {
        // Computes a constant expression recursively. Integers are worked out in 128 bits without
        // regard to the operands' types, so whether a value fits is decided by Convert at the end
        // or at a cast. The target type only helps to find enum members named without their type.
        Value v;
        switch (expr.kind)
        {
        case ExprSyntax::Kind::Integer:
            v.kind = Value::Kind::Integer;
            v.integer = __int128(expr.integer);
            return v;
        case ExprSyntax::Kind::Real:
            v.kind = Value::Kind::Real;
            v.real = expr.real;
            return v;
        case ExprSyntax::Kind::Char:
            v.kind = Value::Kind::Integer;
            v.integer = __int128(expr.integer);
            v.isChar = true;
            return v;
        case ExprSyntax::Kind::String:
            v.kind = Value::Kind::String;
            v.text = expr.text;
            return v;
        case ExprSyntax::Kind::Bool:
            v.kind = Value::Kind::Bool;
            v.boolean = expr.boolean;
            return v;
        case ExprSyntax::Kind::Null:
        case ExprSyntax::Kind::Default:
            if (expr.kind == ExprSyntax::Kind::Default)
            {
                const TypeSig* type = ResolveType(*expr.type, scope);
                if (IsValueTypeSig(type) && type->kind == TypeSig::Kind::Def && type->def->IsPrimitive())
                {
                    // The fields of Value start at zero, so picking the kind is all that a
                    // primitive's default needs. The default of any other type leaves the block
                    // and becomes Null.
                    v.kind = ElementTypeOf(type) == TarvicTypeEnum::Boolean ? Value::Kind::Bool
                             : (ElementTypeOf(type) == TarvicTypeEnum::R4 || ElementTypeOf(type) == TarvicTypeEnum::R8)
                                 ? Value::Kind::Real
                                 : Value::Kind::Integer;
                    return v;
                }
            }
            v.kind = Value::Kind::Null;
            return v;
        case ExprSyntax::Kind::TypeOf:
            v.kind = Value::Kind::Type;
            v.type = ResolveType(*expr.type, scope);
            return v;
        case ExprSyntax::Kind::Cast:
        {
            const TypeSig* type = ResolveType(*expr.type, scope);
            Value inner = Evaluate(expr.operands[0], scope, type);
            // A cast converts unchecked: it cuts off what does not fit and truncates real numbers.
            // (byte)300 becomes 44, and (uint)~0 takes the low 32 bits of -1 and becomes
            // 4294967295, where ~0 without the cast would fail for a uint.
            const Constant converted = Convert(inner, type, expr.location, true);
            return FromConstant(converted);
        }
        case ExprSyntax::Kind::Name:
            return FromConstant(LookupConstant(expr, scope, target));
        case ExprSyntax::Kind::Unary:
        {
            Value a = Evaluate(expr.operands[0], scope, target);
            if (expr.text == "-" && a.kind == Value::Kind::Integer)
                a.integer = -a.integer;
            else if (expr.text == "-" && a.kind == Value::Kind::Real)
                a.real = -a.real;
            else if (expr.text == "~" && a.kind == Value::Kind::Integer)
                a.integer = ~a.integer;
            else if (expr.text == "!" && a.kind == Value::Kind::Bool)
                a.boolean = !a.boolean;
            else if (expr.text != "+")
                Fail(expr.location, "operator '" + expr.text + "' does not apply here");
            a.isChar = false;
            return a;
        }
        case ExprSyntax::Kind::Binary:
        {
            Value a = Evaluate(expr.operands[0], scope, target);
            Value b = Evaluate(expr.operands[1], scope, target);
            // Comes before the numeric cases, which would refuse strings. Plus is the only
            // operator two strings accept.
            if (a.kind == Value::Kind::String && b.kind == Value::Kind::String && expr.text == "+")
            {
                a.text += b.text;
                return a;
            }
            // One real operand makes the whole operation real, so 1 / 2.0 is 0.5 while 1 / 2 takes
            // the integer path and is 0.
            if (a.kind == Value::Kind::Real || b.kind == Value::Kind::Real)
            {
                if ((a.kind != Value::Kind::Real && a.kind != Value::Kind::Integer) ||
                    (b.kind != Value::Kind::Real && b.kind != Value::Kind::Integer))
                    Fail(expr.location, "operator '" + expr.text + "' does not apply here");
                const double x = a.kind == Value::Kind::Real ? a.real : double(a.integer);
                const double y = b.kind == Value::Kind::Real ? b.real : double(b.integer);
                Value r;
                r.kind = Value::Kind::Real;
                if (expr.text == "+")
                    r.real = x + y;
                else if (expr.text == "-")
                    r.real = x - y;
                else if (expr.text == "*")
                    r.real = x * y;
                else if (expr.text == "/")
                    r.real = x / y;
                else
                    Fail(expr.location, "operator '" + expr.text + "' does not apply to real numbers");
                return r;
            }
            if (a.kind != Value::Kind::Integer || b.kind != Value::Kind::Integer)
                Fail(expr.location, "operator '" + expr.text + "' does not apply here");
            Value r;
            r.kind = Value::Kind::Integer;
            const __int128 x = a.integer, y = b.integer;
            if (expr.text == "+")
                r.integer = x + y;
            else if (expr.text == "-")
                r.integer = x - y;
            else if (expr.text == "*")
                r.integer = x * y;
            else if (expr.text == "/" || expr.text == "%")
            {
                // Integer division by zero would be undefined in the generator itself. Real
                // division needs no such test under IEEE rules, where it gives an infinity or NaN.
                if (y == 0)
                    Fail(expr.location, "division by zero in a constant");
                r.integer = expr.text == "/" ? x / y : x % y;
            }
            else if (expr.text == "<<")
                r.integer = y >= 0 && y < 64 ? x << int(y) : 0;
            else if (expr.text == ">>")
                r.integer = y >= 0 && y < 64 ? x >> int(y) : 0;
            else if (expr.text == "&")
                r.integer = x & y;
            else if (expr.text == "|")
                r.integer = x | y;
            else
                r.integer = x ^ y;
            return r;
        }
        }
        return v;
    }

    // The way back from Convert: unpacks a stored constant so it can take part in further
    // expressions, as for a named constant or a cast.
    Value FromConstant(const Constant& c)
    {
        Value v;
        switch (c.kind)
        {
        case Constant::Kind::Integer:
        {
            v.kind = c.elementType == TarvicTypeEnum::Boolean ? Value::Kind::Bool : Value::Kind::Integer;
            __int128 low, high;
            int bytes;
            IntegralRange(c.elementType, low, high, bytes);
            if (c.elementType == TarvicTypeEnum::Boolean)
                v.boolean = c.bits != 0;
            else if (low < 0)
            {
                // Sign-extend from the stored width.
                const int shift = 64 - bytes * 8;
                // The bits are stored without sign extension. For an sbyte of -2 they are 0xFE;
                // shifted up by 56 the sign bit lands at the top, and the arithmetic shift down
                // gives -2 again. Without this an enum member after -1 would not be 0.
                v.integer = __int128(int64_t(c.bits << shift) >> shift);
            }
            else
                v.integer = __int128(c.bits);
            v.isChar = c.elementType == TarvicTypeEnum::Char;
            return v;
        }
        case Constant::Kind::Real:
            v.kind = Value::Kind::Real;
            v.real = c.real;
            return v;
        case Constant::Kind::String:
            v.kind = Value::Kind::String;
            v.text = c.text;
            return v;
        case Constant::Kind::Type:
            v.kind = Value::Kind::Type;
            v.type = c.type;
            return v;
        default:
            v.kind = Value::Kind::Null;
            return v;
        }
    }

    // Searches the type and then its bases, so a constant in a derived class hides one of the same
    // name above it. Fields that are not constants are passed over.
    Field* FindConstantField(TypeDef* type, const std::string& name)
    {
        for (TypeDef* t = type; t != nullptr; t = t->parent != nullptr ? t->parent->def : nullptr)
            for (const auto& field : t->fields)
                if (field->name == name && field->IsLiteral())
                    return field.get();
        return nullptr;
    }

    // Finds a named constant and returns its value, evaluating it first if needed. The part after
    // the last dot is the member, and everything before it has to name a type.
    Constant LookupConstant(const ExprSyntax& expr, const Scope& scope, const TypeSig* target)
    {
        const std::string& text = expr.text;
        const size_t dot = text.rfind('.');
        Field* field = nullptr;
        if (dot == std::string::npos)
        {
            // A name without a dot is looked for in the enclosing types from inside out. Only then
            // does the expected enum type come in, which allows a bare Red where a Color is
            // wanted, but a local constant named Red wins.
            for (TypeDef* t = scope.type; t != nullptr && field == nullptr; t = t->declaring)
                field = FindConstantField(t, text);
            if (field == nullptr && target != nullptr && target->kind == TypeSig::Kind::Def && target->def->kind == TypeDef::Kind::Enum)
                field = FindConstantField(target->def, text);
        }
        else
        {
            TypeSyntax typeSyntax;
            typeSyntax.location = expr.location;
            const std::string typeText = text.substr(0, dot);
            size_t start = 0;
            while (start <= typeText.size())
            {
                const size_t next = typeText.find('.', start);
                typeSyntax.segments.push_back({typeText.substr(start, next == std::string::npos ? std::string::npos : next - start), {}});
                if (next == std::string::npos)
                    break;
                start = next + 1;
            }
            static const std::map<std::string, const char*> kKeywords = {
                {"int", "Int32"},     {"uint", "UInt32"},  {"long", "Int64"},   {"ulong", "UInt64"}, {"short", "Int16"},
                {"ushort", "UInt16"}, {"byte", "Byte"},    {"sbyte", "SByte"},  {"char", "Char"},    {"float", "Single"},
                {"double", "Double"}, {"bool", "Boolean"}, {"string", "String"}};
            // Language keywords are no type names to ResolveBaseName, so int.MaxValue is rewritten
            // to System.Int32.MaxValue. Marking it global keeps a declaration in the current scope
            // from hiding the core type.
            if (typeSyntax.segments.size() == 1 && kKeywords.count(typeSyntax.segments[0].name))
            {
                typeSyntax.segments = {{"System", {}}, {kKeywords.at(typeSyntax.segments[0].name), {}}};
                typeSyntax.isGlobal = true;
            }
            // An unknown type is not reported as such but ends in the common message below, since
            // the text may be no type at all.
            const TypeSig* type = TryResolveType(typeSyntax, scope);
            if (type != nullptr && type->kind == TypeSig::Kind::Def)
                field = FindConstantField(type->def, text.substr(dot + 1));
        }
        if (field == nullptr)
            Fail(expr.location, "'" + text + "' names no constant");
        return ConstantOf(field, expr.location);
    }

    // Evaluates a constant on first use and keeps the result, so the order of declarations does
    // not matter. 'usedAt' is only for messages and is the place that asked.
    Constant ConstantOf(Field* field, const SourceLocation& usedAt)
    {
        if (field->constant)
            return *field->constant;
        // The counter is nonzero while the field's own expression is being evaluated. Coming back
        // here in that state, as with A = B + 1 and B = A, would recurse without end.
        if (field->evaluating != 0)
            Fail(usedAt, "constant '" + field->name + "' depends on itself");
        ++field->evaluating;
        const PendingConstant* pending = nullptr;
        for (const PendingConstant& p : m_PendingConstants)
            if (p.field == field)
                pending = &p;
        // Names in the expression mean what they mean at the declaration, not at the use, so the
        // scope saved by CreateField is taken.
        const Scope scope = pending != nullptr ? pending->scope : ScopeOf(field->owner, field->owner->parts.front());
        TypeDef* owner = field->owner;
        if (owner->kind == TypeDef::Kind::Enum && field->name != "value__")
        {
            if (field->constantSyntax != nullptr)
            {
                const Value v = Evaluate(*field->constantSyntax, scope, field->type);
                field->constant = Convert(v, owner->enumUnderlying, field->location, false);
            }
            else
            {
                // One more than the member before, or 0 for the first.
                Field* previous = nullptr;
                for (const auto& f : owner->fields)
                {
                    if (f.get() == field)
                        break;
                    if (f->name != "value__")
                        previous = f.get();
                }
                Value v;
                v.kind = Value::Kind::Integer;
                // For 'A, B = 5, C' this gives 0, 5 and 6. The previous member may itself be
                // waiting for its value, so it is evaluated recursively. The result goes through
                // the range check: in a byte enum, a member following 255 fails.
                if (previous != nullptr)
                    v.integer = FromConstant(ConstantOf(previous, usedAt)).integer + 1;
                field->constant = Convert(v, owner->enumUnderlying, field->location, false);
            }
        }
        else if (field->constantSyntax != nullptr)
        {
            const Value v = Evaluate(*field->constantSyntax, scope, field->type);
            field->constant = Convert(v, field->type, field->location, false);
        }
        --field->evaluating;
        if (!field->constant)
            Fail(usedAt, "'" + field->name + "' has no value");
        return *field->constant;
    }

    // Converts an evaluated value to a type, as the stored constant.
    Constant Convert(const Value& v, const TypeSig* target, const SourceLocation& location, bool unchecked)
    {
        // Checks a value against its type and packs it for storage. With 'unchecked', as for
        // casts, range errors are ignored and real numbers may become integers. It does not return
        // if the value cannot be stored.
        Constant c;
        const TypeSig* stored = target;
        // An enum is stored as its underlying type, while messages still name the enum.
        if (target->kind == TypeSig::Kind::Def && target->def->kind == TypeDef::Kind::Enum)
            stored = target->def->enumUnderlying;
        const TarvicTypeEnum e = ElementTypeOf(stored);
        if (IsIntegral(e))
        {
            if (v.kind != Value::Kind::Integer && !(unchecked && v.kind == Value::Kind::Real))
                Fail(location, "expected an integer constant for '" + DisplayName(target) + "'");
            __int128 value = v.kind == Value::Kind::Real ? __int128(v.real) : v.integer;
            __int128 low, high;
            int bytes;
            IntegralRange(e, low, high, bytes);
            if (!unchecked && (value < low || value > high))
                Fail(location, "constant does not fit in '" + DisplayName(target) + "'");
            c.kind = Constant::Kind::Integer;
            c.elementType = e;
            // Keeps the low bytes in two's complement: -2 as a short becomes 0xFFFE. Eight bytes
            // need their own case, because shifting a 64-bit one by 64 is undefined.
            c.bits = uint64_t(value) & (bytes == 8 ? ~0ull : ((1ull << (bytes * 8)) - 1));
            return c;
        }
        if (e == TarvicTypeEnum::Boolean)
        {
            if (v.kind != Value::Kind::Bool)
                Fail(location, "expected true or false");
            c.kind = Constant::Kind::Integer;
            c.elementType = e;
            c.bits = v.boolean ? 1 : 0;
            return c;
        }
        if (e == TarvicTypeEnum::R4 || e == TarvicTypeEnum::R8)
        {
            if (v.kind != Value::Kind::Real && v.kind != Value::Kind::Integer)
                Fail(location, "expected a number");
            c.kind = Constant::Kind::Real;
            c.elementType = e;
            c.real = v.kind == Value::Kind::Real ? v.real : double(v.integer);
            // Rounds to float precision now, so the stored double is exactly the value a float can
            // hold; 0.1 as a float is not the double 0.1.
            if (e == TarvicTypeEnum::R4)
                c.real = double(float(c.real));
            return c;
        }
        // Tests the value as well as the type, so null for a string falls through to the null case
        // below.
        if (e == TarvicTypeEnum::String && v.kind == Value::Kind::String)
        {
            c.kind = Constant::Kind::String;
            c.elementType = e;
            c.text = v.text;
            return c;
        }
        if (v.kind == Value::Kind::Type && m_Model.systemType != nullptr && stored->kind == TypeSig::Kind::Def &&
            stored->def == m_Model.systemType)
        {
            c.kind = Constant::Kind::Type;
            c.elementType = TarvicTypeEnum::Class;
            c.type = v.type;
            return c;
        }
        // Null is kept with one of two element types, String or Class, whatever the precise
        // reference type is.
        if (v.kind == Value::Kind::Null && IsReferenceSig(stored))
        {
            c.kind = Constant::Kind::Null;
            c.elementType = e == TarvicTypeEnum::String ? TarvicTypeEnum::String : TarvicTypeEnum::Class;
            return c;
        }
        if (e == TarvicTypeEnum::Object && v.kind != Value::Kind::Null)
        {
            // An object-typed attribute argument keeps the value's own type.
            Value copy = v;
            if (v.kind == Value::Kind::String)
                return Convert(copy, m_Model.sigs.Def(m_Model.string), location, unchecked);
            if (v.kind == Value::Kind::Bool)
                return Convert(copy, m_Model.sigs.Def(m_Model.Find("System.Boolean")), location, unchecked);
            if (v.kind == Value::Kind::Integer)
                return Convert(copy, m_Model.sigs.Def(m_Model.Find("System.Int32")), location, unchecked);
            if (v.kind == Value::Kind::Real)
                return Convert(copy, m_Model.sigs.Def(m_Model.Find("System.Double")), location, unchecked);
        }
        Fail(location, "this constant cannot be stored as '" + DisplayName(target) + "'");
    }

    // Turns one written attribute into a class, a constructor with converted arguments and a list
    // of named values. It needs the members of all types, so it may only run from FinishMembers.
    void ResolveAttribute(std::vector<CustomAttribute>& target, const AttributeSyntax& syntax, const Scope& scope)
    {
        if (!syntax.target.empty() && syntax.target != "return" && syntax.target != "method" && syntax.target != "field" &&
            syntax.target != "param" && syntax.target != "property" && syntax.target != "type")
            Fail(syntax.location, "attribute target '" + syntax.target + "' is not supported");
        CustomAttribute attribute;
        attribute.location = syntax.location;
        TypeSyntax withSuffix = syntax.type;
        // The name with the suffix is tried first, so [Foo] means FooAttribute if both that and
        // Foo exist.
        withSuffix.segments.back().name += "Attribute";
        const TypeSig* sig = TryResolveType(withSuffix, scope);
        if (sig == nullptr)
            sig = TryResolveType(syntax.type, scope);
        if (sig == nullptr || sig->kind != TypeSig::Kind::Def)
            Fail(syntax.location, "unknown attribute '" + syntax.type.ToString() + "'");
        TypeDef* klass = sig->def;
        bool derives = false;
        // Follows the base classes up to System.Attribute. If the core library has no such type
        // the pointer is null, no class compares equal to it, and the attribute is refused.
        for (TypeDef* t = klass; t != nullptr; t = t->parent != nullptr ? t->parent->def : nullptr)
            derives |= t == m_Model.attribute;
        if (!derives || m_Model.attribute == nullptr)
            Fail(syntax.location, "'" + klass->fullName + "' does not derive from System.Attribute");
        if ((klass->attrs & kTypeAbstract) != 0)
            Fail(syntax.location, "attribute '" + klass->fullName + "' is abstract");
        attribute.attributeClass = klass;
        // The constructor whose parameters take the positional arguments.
        std::string lastError;
        for (const auto& method : klass->methods)
        {
            if (method->name != ".ctor" || method->params.size() != syntax.positional.size())
                continue;
            // Picks the first constructor in declared order whose parameters accept all arguments.
            // A conversion that fails raises GenError, which here only means that the next
            // constructor is tried. There is no ranking, so the order of overloads in the
            // attribute class matters.
            try
            {
                std::vector<Constant> arguments;
                for (size_t i = 0; i < syntax.positional.size(); ++i)
                {
                    if (method->params[i].byRef)
                        throw GenError(syntax.location, "by-reference parameter");
                    arguments.push_back(Convert(Evaluate(syntax.positional[i], scope, method->params[i].type), method->params[i].type,
                                                syntax.positional[i].location, false));
                }
                attribute.constructor = method.get();
                // Reached only if every argument was converted; a partly filled list is dropped
                // with the try block.
                attribute.arguments = std::move(arguments);
                break;
            }
            catch (const GenError& error)
            {
                lastError = error.what();
            }
        }
        if (attribute.constructor == nullptr)
            Fail(syntax.location,
                 "no constructor of '" + klass->fullName + "' takes these " + std::to_string(syntax.positional.size()) + " arguments");
        for (const auto& [name, value] : syntax.named)
        {
            CustomAttribute::Named named;
            // Stops at the nearest class that has a matching field or settable property, so
            // derived members hide inherited ones. If one class had both, the field would be used
            // below.
            for (TypeDef* t = klass; t != nullptr && named.field == nullptr && named.setter == nullptr;
                 t = t->parent != nullptr ? t->parent->def : nullptr)
            {
                for (const auto& field : t->fields)
                    if (field->name == name && !field->IsStatic() && (field->attrs & 0x7) == kFieldPublic)
                        named.field = field.get();
                for (const auto& property : t->properties)
                    if (property->name == name && property->setter != nullptr && !property->setter->IsStatic())
                        named.setter = property->setter;
            }
            if (named.field == nullptr && named.setter == nullptr)
                Fail(syntax.location, "attribute '" + klass->fullName + "' has no public field or settable property '" + name + "'");
            const TypeSig* type = named.field != nullptr ? named.field->type : named.setter->params.back().type;
            named.value = Convert(Evaluate(value, scope, type), type, value.location, false);
            attribute.named.push_back(std::move(named));
        }
        target.push_back(std::move(attribute));
    }

    // Does its work for the whole program on the first call and nothing on the others. The phase
    // table calls it once per type, but the pending lists cover all types together.
    void FinishMembers(TypeDef* type)
    {
        (void)type;
        if (m_MembersFinished)
            return;
        m_MembersFinished = true;
        // Constants come first, since defaults and attributes refer to them. Those that another
        // constant needed earlier are already stored and return at once.
        for (const PendingConstant& pending : m_PendingConstants)
            if (pending.field->IsLiteral())
                ConstantOf(pending.field, pending.field->location);
        for (const PendingParam& pending : m_PendingParams)
        {
            if (!pending.syntax->defaultValue)
                continue;
            Param& param = pending.method->params[pending.index];
            const TypeSig* type = param.type;
            if (param.byRef)
                Fail(param.location, "a by-reference parameter has no default value");
            const Value v = Evaluate(*pending.syntax->defaultValue, pending.scope, type);
            if (IsValueTypeSig(type) &&
                !(type->kind == TypeSig::Kind::Def && (type->def->IsPrimitive() || type->def->kind == TypeDef::Kind::Enum)))
            {
                // A struct has no constant form, so its default is stored as a null constant that
                // stands for the zeroed value. Primitives and enums take the normal conversion
                // below.
                if (v.kind != Value::Kind::Null)
                    Fail(param.location, "a struct parameter takes only default");
                Constant none;
                none.kind = Constant::Kind::Null;
                none.elementType = TarvicTypeEnum::Class;
                param.defaultValue = none;
                continue;
            }
            param.defaultValue = Convert(v, type, pending.syntax->defaultValue->location, false);
        }
        for (const PendingAttribute& pending : m_PendingAttributes)
            ResolveAttribute(*pending.target, *pending.syntax, pending.scope);
        for (const PendingParam& pending : m_PendingParams)
            for (const AttributeSyntax& attribute : pending.syntax->attributes)
            {
                if (attribute.type.segments.size() == 1 && IsPseudoAttribute(attribute.type.segments[0].name))
                    Fail(attribute.location, "[" + PseudoName(attribute) + "] does not apply to parameters");
                ResolveAttribute(pending.method->params[pending.index].attributes, attribute, pending.scope);
            }
        // Attributes on types have no pending entries and are read from the syntax here, each in
        // the scope of its own part.
        for (TypeDef* t : m_Model.types)
            for (const TypeDeclSyntax* part : t->parts)
                for (const AttributeSyntax& attribute : part->attributes)
                    if (attribute.type.segments.size() != 1 || !IsPseudoAttribute(attribute.type.segments[0].name))
                        ResolveAttribute(t->attributes, attribute, ScopeOf(t, part));
    }

    // Struct cycles ----------------------------------------------------------

    // Instance fields of a value type, seen through an instance's arguments.
    std::vector<std::pair<const Field*, const TypeSig*>> ValueFields(const TypeSig* sig)
    {
        // Collects the fields that lie inside a value of this type. In Pair<S> a field of type T
        // counts as an S, so the arguments are substituted first. Primitives are left out as
        // leaves, and pointers, arrays and classes take fixed space and cannot contain the struct.
        std::vector<std::pair<const Field*, const TypeSig*>> out;
        for (const auto& field : sig->def->fields)
        {
            if (field->IsStatic())
                continue;
            const TypeSig* type = field->type;
            if (sig->kind == TypeSig::Kind::GenericInst)
                type = m_Model.sigs.Substitute(type, sig->def, sig->args);
            if (IsValueTypeSig(type) && !(type->kind == TypeSig::Kind::Def && type->def->IsPrimitive()))
                out.emplace_back(field.get(), type);
        }
        return out;
    }

    // A struct that contains itself has no finite size. The search goes depth first through the
    // value fields and fails if it comes back to a type on the current path.
    void CheckStructCycles(TypeDef* type)
    {
        if (!type->IsValueType() || type->IsPrimitive())
            return;
        std::vector<std::pair<const TypeSig*, const Field*>> path;
        std::set<const TypeSig*> done;
        std::function<void(const TypeSig*)> visit = [&](const TypeSig* sig)
        {
            for (size_t i = 0; i < path.size(); ++i)
            {
                if (path[i].first != sig)
                    continue;
                // The message shows the whole loop. If S has a field a of type T and T has a field
                // b of type S, it reads 'S.a -> T.b -> S'.
                std::string chain;
                for (size_t j = i; j < path.size(); ++j)
                    chain += DisplayName(path[j].first) + "." + path[j].second->name + " -> ";
                chain += DisplayName(sig);
                Fail(path[i].second->location, "struct field cycle: " + chain);
            }
            // Types already explored are not searched again. The depth limit is for generic
            // structs whose fields nest ever deeper, as S<S<T>> inside S<T>: each step is a new
            // type, so no repeat would end the search.
            if (done.count(sig) != 0 || path.size() > 64)
                return;
            for (const auto& [field, fieldType] : ValueFields(sig))
            {
                path.emplace_back(sig, field);
                visit(fieldType);
                path.pop_back();
            }
            done.insert(sig);
        };
        // A generic definition is examined through its own parameters, so cycles that do not
        // depend on the arguments are found without any instance.
        visit(type->IsGenericDefinition() ? OwnSig(m_Model, type) : type->self);
    }

    // Virtual tables -------------------------------------------------------

    const TypeSig* SubstituteOwner(const TypeSig* type, const TypeSig* owner)
    {
        // Replaces the owner's generic parameters by its arguments: T seen through List<int> is
        // int. A null or non-generic owner has nothing to replace.
        if (owner != nullptr && owner->kind == TypeSig::Kind::GenericInst)
            return m_Model.sigs.Substitute(type, owner->def, owner->args);
        return type;
    }

    // Same name and parameters, each side seen through its owner.
    bool SameSignature(const Method* a, const TypeSig* aOwner, const Method* b, const TypeSig* bOwner)
    {
        // Compares parameters and generic arity; names are left to the caller and return types
        // play no part. Unlike SameParams it takes an owner for each side, so CompareTo(int)
        // matches CompareTo(T) of IComparable<int>.
        if (a->params.size() != b->params.size() || a->genericParams.size() != b->genericParams.size())
            return false;
        std::vector<const TypeSig*> mapped;
        for (size_t i = 0; i < b->genericParams.size(); ++i)
            mapped.push_back(m_Model.sigs.MVar(a, int(i)));
        for (size_t i = 0; i < a->params.size(); ++i)
        {
            if (a->params[i].byRef != b->params[i].byRef)
                return false;
            const TypeSig* x = SubstituteOwner(a->params[i].type, aOwner);
            // The owner's parameters are replaced first, then those of the method, since the two
            // kinds of parameter are separate and a type such as Dictionary<T, U> can mention
            // both.
            const TypeSig* y = m_Model.sigs.SubstituteMethod(SubstituteOwner(b->params[i].type, bOwner), b, mapped);
            if (x != y)
                return false;
        }
        return true;
    }

    // Every interface a type implements, declared ones and what they inherit,
    // seen through the type's own view (substituted).
    void CollectInterfaces(const TypeSig* iface, std::vector<const TypeSig*>& out)
    {
        // The output list is also the record of what was visited, so an interface reached by
        // several routes appears once. An interface stands before the ones it inherits.
        if (std::find(out.begin(), out.end(), iface) != out.end())
            return;
        out.push_back(iface);
        for (const TypeSig* inherited : iface->def->interfaces)
            CollectInterfaces(SubstituteOwner(inherited, iface), out);
    }

    // Finds the method that answers an interface method for this type and the view of its owner.
    // An explicit implementation is accepted only from the type itself and has priority over
    // public methods, which may also be inherited.
    VSlot FindImplementation(TypeDef* type, const TypeSig* iface, const Method* interfaceMethod, bool* found)
    {
        *found = true;
        const std::string bareName = interfaceMethod->name;
        for (const auto& method : type->methods)
            if (method->explicitInterface == iface && method->name == DisplayName(iface) + "." + bareName &&
                SameSignature(method.get(), nullptr, interfaceMethod, iface))
                return {method.get(), OwnSig(m_Model, type)};
        // Then public methods of the type and its bases, each seen through the
        // view of it that the type has.
        const TypeSig* view = OwnSig(m_Model, type);
        for (TypeDef* t = type; t != nullptr;)
        {
            for (const auto& method : t->methods)
                if (method->name == bareName && !method->IsStatic() && (method->flags & 0x7) == kMethodPublic &&
                    method->explicitInterface == nullptr && SameSignature(method.get(), view, interfaceMethod, iface))
                    return {method.get(), view};
            if (t->parent == nullptr)
                break;
            // For a class D based on B<int>, the view of B is B<int>, so a parameter T of B's
            // method is compared as int. The returned view becomes the owner of the slot.
            view = SubstituteOwner(t->parent, view);
            t = t->parent->def;
        }
        *found = false;
        return {};
    }

    // Fills vtable and interfaceOffsets: inherited slots first, then new virtual methods, then one
    // block per new interface. It builds the tables of its bases and interfaces itself, so the
    // order in which types are visited does not matter.
    void BuildVTable(TypeDef* type)
    {
        if (type->vtableDone)
            return;
        // Nonzero on entry to an unfinished type means that the recursion has returned to it.
        // Finished types have already left above.
        if (type->vtableBuilding++ != 0)
            Fail(type->location, "'" + type->fullName + "' depends on itself through its bases");
        if (type->IsInterface())
        {
            // An interface has only its own methods, numbered from 0. Inherited interfaces are not
            // merged in, because an implementing class gets a separate block for each one from
            // CollectInterfaces.
            int slot = 0;
            for (const auto& method : type->methods)
            {
                method->slot = slot++;
                type->vtable.push_back({method.get(), OwnSig(m_Model, type)});
            }
            for (const TypeSig* iface : type->interfaces)
                BuildVTable(iface->def);
            type->vtableDone = true;
            return;
        }
        const TypeSig* own = OwnSig(m_Model, type);
        if (type->parent != nullptr)
        {
            TypeDef* parent = type->parent->def;
            BuildVTable(parent);
            // Inherited slots keep their numbers, so a call through the base class finds the
            // override at the same index in any derived type. Only the owner changes, from B<T>
            // to, say, B<int>.
            for (const VSlot& slot : parent->vtable)
                type->vtable.push_back({slot.method, SubstituteOwner(slot.owner, type->parent)});
            for (const InterfaceOffset& offset : parent->interfaceOffsets)
                type->interfaceOffsets.push_back({SubstituteOwner(offset.interfaceType, type->parent), offset.offset});
        }
        std::vector<const TypeSig*> newInterfaces;
        for (const TypeSig* iface : type->interfaces)
            CollectInterfaces(iface, newInterfaces);
        for (const TypeSig* iface : newInterfaces)
            BuildVTable(iface->def);
        // Public non-virtual methods that implement an interface method become
        // virtual and final, as their own new slot.
        for (const TypeSig* iface : newInterfaces)
        {
            for (const VSlot& slot : iface->def->vtable)
            {
                // This has to happen before the loop below assigns slots, as that loop passes over
                // non-virtual methods. Final records that the method was not declared virtual and
                // must not be overridden.
                for (const auto& method : type->methods)
                    if (method->name == slot.method->name && !method->IsStatic() && !method->IsVirtual() &&
                        (method->flags & 0x7) == kMethodPublic && method->explicitInterface == nullptr &&
                        SameSignature(method.get(), own, slot.method, iface))
                        method->flags |= kMethodVirtual | kMethodFinal | kMethodNewSlot;
            }
        }
        for (const auto& method : type->methods)
        {
            if (!method->IsVirtual() || method->IsStatic())
                continue;
            if (method->explicitInterface != nullptr)
            {
                // An explicit implementation gets a slot of its own and does not search for a
                // method to override.
                method->slot = int(type->vtable.size());
                type->vtable.push_back({method.get(), own});
                continue;
            }
            if (!method->IsNewSlot())
            {
                int found = -1;
                // Searches from the end so the most recent declaration wins. If a base has M in
                // slot 4 and a class between hides it with a new virtual M in slot 7, an override
                // replaces slot 7 and leaves 4 alone.
                for (int s = int(type->vtable.size()) - 1; s >= 0; --s)
                {
                    // Only a method's own slot: an interface slot that an inherited
                    // method fills follows the override below.
                    const VSlot& slot = type->vtable[size_t(s)];
                    if (slot.method->name == method->name && slot.method->explicitInterface == nullptr && slot.method->slot == s &&
                        SameSignature(method.get(), own, slot.method, slot.owner))
                    {
                        found = s;
                        break;
                    }
                }
                if (found < 0)
                    Fail(method->location, "'" + method->name + "' in '" + type->fullName + "' is marked override but overrides nothing");
                if (type->vtable[size_t(found)].method->IsFinal())
                    Fail(method->location, "'" + method->name + "' overrides a sealed method");
                method->slot = found;
                type->vtable[size_t(found)] = {method.get(), own};
                continue;
            }
            method->slot = int(type->vtable.size());
            type->vtable.push_back({method.get(), own});
        }
        for (const TypeSig* iface : newInterfaces)
        {
            bool inherited = false;
            for (const InterfaceOffset& offset : type->interfaceOffsets)
                inherited |= offset.interfaceType == iface;
            const bool listed = std::find(type->interfaces.begin(), type->interfaces.end(), iface) != type->interfaces.end();
            // An interface that comes only from the base class is already served by the inherited
            // block. If the type lists it again, it may implement it anew and the block is filled
            // once more.
            if (inherited && !listed)
                continue;
            // A new block starts at the end of the table and its methods are appended in the order
            // of the interface, so method k of the interface is at base + k. Nothing else may be
            // appended while a block is being filled.
            int base = int(type->vtable.size());
            if (inherited)
            {
                for (const InterfaceOffset& offset : type->interfaceOffsets)
                    if (offset.interfaceType == iface)
                        base = offset.offset;
            }
            else
                type->interfaceOffsets.push_back({iface, base});
            for (size_t k = 0; k < iface->def->vtable.size(); ++k)
            {
                const Method* interfaceMethod = iface->def->vtable[k].method;
                bool found = false;
                VSlot impl = FindImplementation(type, iface, interfaceMethod, &found);
                if (!found)
                {
                    // When an interface is listed again, a method without a new implementation
                    // keeps the entry that was inherited. For a new interface the same case is an
                    // error.
                    if (inherited)
                        continue;
                    Fail(type->location, "'" + type->fullName + "' does not implement interface member '" + DisplayName(iface) +
                                             "::" + interfaceMethod->name + "'");
                }
                // Public methods of this very type were made virtual above. This catches one found
                // in a base class that was compiled as non-virtual and so has no slot.
                if (!impl.method->IsVirtual())
                    Fail(impl.method->location,
                         "'" + impl.method->name + "' implements '" + DisplayName(iface) + "' but is inherited without being virtual");
                if (inherited)
                    type->vtable[size_t(base) + k] = impl;
                else
                    type->vtable.push_back(impl);
            }
        }
        // Interface slots follow overrides of the virtual methods they point to.
        for (const InterfaceOffset& offset : type->interfaceOffsets)
        {
            for (size_t k = 0; k < offset.interfaceType->def->vtable.size(); ++k)
            {
                VSlot& slot = type->vtable[size_t(offset.offset) + k];
                // Say B.M has slot 4 and an interface entry at 6 points to B.M. If a derived class
                // overrides M, slot 4 changes but the inherited 6 does not, so it is copied from 4
                // here. Final methods cannot have been overridden and are left as they are.
                if (slot.method != nullptr && slot.method->slot >= 0 && size_t(slot.method->slot) < type->vtable.size() &&
                    !slot.method->IsFinal() && size_t(slot.method->slot) != size_t(offset.offset) + k)
                    slot = type->vtable[size_t(slot.method->slot)];
            }
        }
        if ((type->attrs & kTypeAbstract) == 0)
        {
            // Interface entries are checked too, as they may still point to an abstract method. An
            // abstract class is allowed to leave slots open for its derived classes.
            for (const VSlot& slot : type->vtable)
                if (slot.method->IsAbstract())
                    Fail(type->location, "'" + type->fullName + "' does not implement abstract member '" + slot.method->owner->fullName +
                                             "::" + slot.method->name + "'");
        }
        type->vtableDone = true;
    }

    void FinishTypeFlags(TypeDef* type)
    {
        // Without a static constructor the runtime is free to initialise static fields early. A
        // type that has one must not get this flag, or the moment its constructor runs would no
        // longer be exact.
        if (!type->hasCctor && type->kind != TypeDef::Kind::Interface)
            type->attrs |= kTypeBeforeFieldInit;
        // A finalizer of its own or of a base other than System.Object.
        const Method* objectFinalize = nullptr;
        for (const auto& method : m_Model.object->methods)
            if (method->name == "Finalize" && method->params.empty() && method->IsVirtual())
                objectFinalize = method.get();
        // Derived types keep the slot number of Object's Finalize, so a different method in that
        // slot means that this type or one of its bases has overridden it. This needs the finished
        // tables.
        if (objectFinalize != nullptr && type != m_Model.object && !type->IsInterface() &&
            size_t(objectFinalize->slot) < type->vtable.size())
            type->hasFinalizer = type->vtable[size_t(objectFinalize->slot)].method != objectFinalize;
    }

    // Handles the instantiate lines of all files, then adds the closed generic base classes that
    // these and the ordinary types need.
    void ProcessInstantiations()
    {
        for (const auto& file : m_Model.files)
        {
            for (const InstantiateSyntax& line : file->instantiates)
            {
                Scope scope;
                scope.ns = line.namespaceName;
                scope.usings = &line.usings;
                const TypeSig* sig = ResolveType(line.type, scope);
                if (line.methodName.empty())
                {
                    if (sig->kind != TypeSig::Kind::GenericInst || sig->IsOpen())
                        Fail(line.location, "instantiate names a closed generic type, such as List<System.Int32>");
                    // The record may exist already because something mentioned the type. The flag,
                    // and not the existence of the record, says that code is wanted, and it also
                    // detects a repeated line.
                    GenericInstance* instance = InstanceOf(m_Model, sig, line.location);
                    if (instance->instantiated)
                        Fail(line.location, "'" + DisplayName(sig) + "' is instantiated twice");
                    instance->instantiated = true;
                    instance->location = line.location;
                    continue;
                }
                if (sig->IsOpen() || (sig->kind != TypeSig::Kind::Def && sig->kind != TypeSig::Kind::GenericInst))
                    Fail(line.location, "instantiate needs a closed declaring type");
                std::vector<const TypeSig*> args;
                for (const TypeSyntax& arg : line.methodArgs)
                {
                    const TypeSig* a = ResolveType(arg, scope);
                    if (a->IsOpen())
                        Fail(arg.location, "instantiate needs closed type arguments");
                    args.push_back(a);
                }
                // An overloaded name instantiates every overload of that arity.
                std::vector<const Method*> chosen;
                for (const auto& method : sig->def->methods)
                {
                    if (method->name == line.methodName && method->genericParams.size() == args.size())
                        chosen.push_back(method.get());
                }
                if (chosen.empty())
                    Fail(line.location, "'" + DisplayName(sig) + "' has no generic method '" + line.methodName + "' with " +
                                            std::to_string(args.size()) + " type parameters");
                // Makes sure that the generic owner has a record, from which AssignSymbols takes
                // the name. It is not marked as instantiated, so asking for one method does not
                // produce the code of the whole class.
                if (sig->kind == TypeSig::Kind::GenericInst)
                    InstanceOf(m_Model, sig, line.location);
                for (const Method* method : chosen)
                {
                    // The display name with its type arguments identifies the instance, so
                    // overloads of one line get separate keys and a second line for the same
                    // method is refused.
                    const std::string key = MethodDisplayName(method, sig, args, m_Model.sigs);
                    if (m_Model.methodInstanceByKey.count(key) != 0)
                        Fail(line.location, "'" + key + "' is instantiated twice");
                    if (method->code == MethodCode::Abstract)
                        Fail(line.location, "'" + key + "' is abstract and has no code to instantiate");
                    auto instance = std::make_unique<MethodInstance>();
                    instance->method = method;
                    instance->owner = sig;
                    instance->methodArgs = args;
                    instance->key = key;
                    instance->location = line.location;
                    instance->hasCode = true;
                    instance->code = method->code;
                    m_Model.methodInstanceByKey.emplace(key, instance.get());
                    m_Model.methodInstances.push_back(std::move(instance));
                }
            }
        }
        // Closed generic bases of types with code are converted too: their
        // methods fill the virtual tables and the constructors chain to them.
        auto instantiateBases = [&](const TypeSig* parent, const SourceLocation& location)
        {
            // Follows the chain of bases with the arguments filled in: for a class based on
            // B<int>, where B<T> derives from A<T>, it marks B<int> and then A<int>.
            while (parent != nullptr)
            {
                if (parent->kind == TypeSig::Kind::GenericInst && !parent->IsOpen())
                    InstanceOf(m_Model, parent, location)->instantiated = true;
                const TypeSig* next = parent->def->parent;
                parent = next == nullptr ? nullptr : SubstituteOwner(next, parent);
            }
        };
        for (TypeDef* type : m_Model.types)
            if (!type->IsGenericDefinition())
                instantiateBases(type->parent, type->location);
        // Counts by index and reads the size anew each time, because instantiateBases can append
        // to this list. Instances added on the way are reached as well, so bases of bases are
        // complete.
        for (size_t i = 0; i < m_Model.instances.size(); ++i)
        {
            GenericInstance* instance = m_Model.instances[i].get();
            if (instance->instantiated && instance->sig->def->parent != nullptr)
                instantiateBases(SubstituteOwner(instance->sig->def->parent, instance->sig), instance->location);
        }
    }

    // A field with the scope for its value. FinishMembers goes through these in order, and
    // ConstantOf searches them by field.
    struct PendingConstant
    {
        Field* field;
        Scope scope;
    };
    // A parameter whose default value and attributes are still to be resolved. The syntax pointer
    // must stay valid until FinishMembers has run.
    struct PendingParam
    {
        Method* method;
        size_t index;
        const ParamSyntax* syntax;
        Scope scope;
    };
    // An attribute and the list it will be added to. The address of the list also identifies the
    // member, which CreateEvent uses to withdraw entries.
    struct PendingAttribute
    {
        std::vector<CustomAttribute>* target;
        const AttributeSyntax* syntax;
        Scope scope;
    };

    ProgramModel& m_Model;
    std::vector<std::vector<FileSyntax*>> m_FilesOf;
    // Assemblies that stated a version, needed because an all-zero version can be given as well as
    // left out.
    std::set<const Assembly*> m_VersionGiven;
    std::vector<PendingConstant> m_PendingConstants;
    std::vector<PendingParam> m_PendingParams;
    std::vector<PendingAttribute> m_PendingAttributes;
    // The part whose members are being created. ApplyMethodAttributes takes namespace and usings
    // from it, so CreateMembers has to set it before it visits a part.
    const TypeDeclSyntax* m_CurrentPart = nullptr;
    bool m_MembersFinished = false;
};
} // namespace

// The type as seen from inside itself: List<T> with its own T as the argument. Substituting real
// arguments into this view gives a closed instance, which the plain definition signature does not
// allow. Non-generic types have only the one view.
const TypeSig* OwnSig(ProgramModel& model, TypeDef* def)
{
    if (!def->IsGenericDefinition())
        return model.sigs.Def(def);
    std::vector<const TypeSig*> vars;
    for (size_t i = 0; i < def->genericParams.size(); ++i)
        vars.push_back(model.sigs.Var(def, int(i)));
    return model.sigs.Instance(def, std::move(vars));
}

// Rewrites a type from a generic declaration for one use of it: first the arguments of the owner,
// then those of the method. With no method arguments the method's own parameters stay in place.
const TypeSig* SeenThrough(ProgramModel& model, const TypeSig* type, const TypeSig* owner, const Method* method,
                           const std::vector<const TypeSig*>& methodArgs)
{
    if (owner != nullptr && owner->kind == TypeSig::Kind::GenericInst)
        type = model.sigs.Substitute(type, owner->def, owner->args);
    if (method != nullptr && !methodArgs.empty())
        type = model.sigs.SubstituteMethod(type, method, methodArgs);
    return type;
}

// Returns the single record of an instance and creates it if needed. The location is that of the
// first request. Since creation appends to model.instances, a loop over that list that may call
// this has to count by index; the records themselves do not move.
GenericInstance* InstanceOf(ProgramModel& model, const TypeSig* sig, const SourceLocation& location)
{
    const auto it = model.instanceBySig.find(sig);
    if (it != model.instanceBySig.end())
        return it->second;
    auto instance = std::make_unique<GenericInstance>();
    instance->sig = sig;
    instance->location = location;
    GenericInstance* result = instance.get();
    model.instanceBySig.emplace(sig, result);
    model.instances.push_back(std::move(instance));
    return result;
}

namespace
{
// Parses the display-name form: Ns.Name, '+' nesting, <args>, [] [,] * suffixes.
class DisplayNameParser
{
public:
    // Keeps a reference to the text, not a copy, so the string has to live as long as the parser.
    // Both scopes are optional and only needed for names that contain generic parameters.
    DisplayNameParser(ProgramModel& model, const std::string& text, const TypeDef* scope = nullptr, const Method* methodScope = nullptr)
        : m_Model(model), m_Text(text), m_Scope(scope), m_MethodScope(methodScope)
    {
    }

    // The whole text must be used up, so 'A.B]' is refused and not read as A.B. Errors give null
    // and no message, because the caller knows what the text was for.
    const TypeSig* Parse()
    {
        const TypeSig* sig = ParseType();
        return sig != nullptr && m_Pos == m_Text.size() ? sig : nullptr;
    }

private:
    // Takes dots and the arity mark as part of the name, so a full name is read in one piece. It
    // stops at the marks with a meaning of their own, such as '+', '<', ',' and '['. Spaces are
    // not accepted.
    std::string ReadName()
    {
        const size_t start = m_Pos;
        while (m_Pos < m_Text.size() &&
               (std::isalnum(uint8_t(m_Text[m_Pos])) || m_Text[m_Pos] == '_' || m_Text[m_Pos] == '.' || m_Text[m_Pos] == '`'))
            ++m_Pos;
        return m_Text.substr(start, m_Pos - start);
    }

    // No '<' is a success without arguments. An empty pair of brackets fails, because at least one
    // type must follow the '<'.
    bool ParseArgs(std::vector<const TypeSig*>& args)
    {
        if (m_Pos >= m_Text.size() || m_Text[m_Pos] != '<')
            return true;
        ++m_Pos;
        while (true)
        {
            const TypeSig* arg = ParseType();
            if (arg == nullptr)
                return false;
            args.push_back(arg);
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == ',')
            {
                ++m_Pos;
                continue;
            }
            if (m_Pos < m_Text.size() && m_Text[m_Pos] == '>')
            {
                ++m_Pos;
                return true;
            }
            return false;
        }
    }

    // For 'A.Outer+Inner<System.Int32>[]' this finds A.Outer, then A.Outer+Inner`1, makes the
    // instance with the one argument and leaves the array to Suffixes.
    const TypeSig* ParseType()
    {
        std::string name = ReadName();
        std::vector<const TypeSig*> args;
        if (name.empty() || !ParseArgs(args))
            return nullptr;
        // Generic parameters are tried before types, so a parameter T is found even if there is a
        // type of that name.
        if (const TypeSig* parameter = ScopeParameter(name, args))
            return Suffixes(parameter);
        TypeDef* def = m_Model.Find(args.empty() ? name : name + "`" + std::to_string(args.size()));
        while (def != nullptr && m_Pos < m_Text.size() && m_Text[m_Pos] == '+')
        {
            ++m_Pos;
            const std::string nestedName = ReadName();
            // Only the arguments of the last name count. Nothing is lost, as RegisterType allows
            // no types nested in generic ones.
            args.clear();
            if (!ParseArgs(args))
                return nullptr;
            def = m_Model.Find(def->fullName + "+" + (args.empty() ? nestedName : nestedName + "`" + std::to_string(args.size())));
        }
        if (def == nullptr)
            return nullptr;
        const TypeSig* sig;
        // A generic definition can be written with its arity and without arguments, as in
        // A.List`1, and then stands for its own view.
        if (args.empty())
            sig = def->IsGenericDefinition() ? OwnSig(m_Model, def) : m_Model.sigs.Def(def);
        else
        {
            if (args.size() != def->genericParams.size())
                return nullptr;
            sig = m_Model.sigs.Instance(def, args);
        }
        return Suffixes(sig);
    }

    // A generic parameter of the scope's method or type, by its declared name.
    const TypeSig* ScopeParameter(const std::string& name, const std::vector<const TypeSig*>& args)
    {
        // A parameter cannot take arguments itself, so a name with arguments must be a type.
        if (!args.empty())
            return nullptr;
        if (m_MethodScope != nullptr)
            for (size_t i = 0; i < m_MethodScope->genericParams.size(); ++i)
                if (m_MethodScope->genericParams[i] == name)
                    return m_Model.sigs.MVar(m_MethodScope, int(i));
        if (m_Scope == nullptr)
            return nullptr;
        for (size_t i = 0; i < m_Scope->genericParams.size(); ++i)
            if (m_Scope->genericParams[i] == name)
                return m_Model.sigs.Var(m_Scope, int(i));
        return nullptr;
    }

    const TypeSig* Suffixes(const TypeSig* sig)
    {
        // Each suffix wraps what was read so far, which makes the last one the outermost: T[][,]
        // is a two-dimensional array of T[]. Type syntax in declarations reads a run of ranks in
        // the other direction, see TryResolveType.
        while (m_Pos < m_Text.size())
        {
            if (m_Text[m_Pos] == '*')
            {
                ++m_Pos;
                sig = m_Model.sigs.Pointer(sig);
            }
            else if (m_Text[m_Pos] == '[')
            {
                int rank = 1;
                ++m_Pos;
                while (m_Pos < m_Text.size() && m_Text[m_Pos] == ',')
                {
                    ++rank;
                    ++m_Pos;
                }
                if (m_Pos >= m_Text.size() || m_Text[m_Pos] != ']')
                    return nullptr;
                ++m_Pos;
                sig = rank == 1 ? m_Model.sigs.SzArray(sig) : m_Model.sigs.Array(sig, rank);
            }
            else
                break;
        }
        return sig;
    }

    ProgramModel& m_Model;
    const std::string& m_Text;
    const TypeDef* m_Scope;
    const Method* m_MethodScope;
    size_t m_Pos = 0;
};

// Makes a C++ identifier out of any text. Every run of other characters becomes one underscore and
// none remain at the ends: '<Name>k__BackingField' gives Name_k_BackingField. A leading digit or
// an empty result gets a T in front.
std::string Sanitize(const std::string& text)
{
    std::string out;
    for (char c : text)
    {
        const char d = std::isalnum(uint8_t(c)) ? c : '_';
        // Joining the runs also avoids double underscores, which C++ reserves. Different names can
        // give the same result, as A.B and A_B do, so AssignSymbols checks for that.
        if (d == '_' && (out.empty() || out.back() == '_'))
            continue;
        out += d;
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    if (out.empty() || std::isdigit(uint8_t(out[0])))
        out = "T" + out;
    return out;
}

// A short form without namespace for use inside longer names: List<int> is List_Int32, int[] is
// Int32Array, int[,] is Int32Array2 and int* is Int32Ptr. Types from different namespaces can look
// the same here.
std::string ShortName(const TypeSig* sig)
{
    switch (sig->kind)
    {
    case TypeSig::Kind::Def:
        return Sanitize(StripArity(sig->def->name));
    case TypeSig::Kind::GenericInst:
    {
        std::string out = Sanitize(StripArity(sig->def->name));
        for (const TypeSig* arg : sig->args)
            out += "_" + ShortName(arg);
        return out;
    }
    case TypeSig::Kind::SzArray:
        return ShortName(sig->element) + "Array";
    case TypeSig::Kind::Array:
        return ShortName(sig->element) + "Array" + std::to_string(sig->rank);
    case TypeSig::Kind::Pointer:
        return ShortName(sig->element) + "Ptr";
    default:
        return Sanitize(DisplayName(sig));
    }
}

std::string MethodNamePart(const Method& method)
{
    if (method.name == ".ctor")
        return "ctor";
    if (method.name == ".cctor")
        return "cctor";
    return Sanitize(method.name);
}

// Counts methods of the same name in the declaring type itself, whatever their parameters or
// arity. Inherited ones do not matter, since symbols start with the name of the owner.
bool Overloaded(const Method& method)
{
    int count = 0;
    for (const auto& other : method.owner->methods)
        count += other->name == method.name ? 1 : 0;
    return count > 1;
}

// Joins owner, method name and method arguments, and adds the parameter types only to overloaded
// names. Run(int, ref string) in Ns.Foo is Ns_Foo_Run if it is the only Run, else
// Ns_Foo_Run_Int32_StringRef. Adding an overload therefore renames the existing method.
std::string MethodSymbol(ProgramModel& model, const std::string& ownerSymbol, const Method& method, const TypeSig* owner,
                         const std::vector<const TypeSig*>& methodArgs)
{
    std::string symbol = ownerSymbol + "_" + MethodNamePart(method);
    for (const TypeSig* arg : methodArgs)
        symbol += "_" + ShortName(arg);
    if (Overloaded(method))
    {
        // Marks the overload without parameters, which would otherwise have the bare name.
        if (method.params.empty())
            symbol += "_0";
        for (const Param& param : method.params)
            symbol += "_" + ShortName(SeenThrough(model, param.type, owner, &method, methodArgs)) + (param.byRef ? "Ref" : "");
    }
    return symbol;
}
} // namespace

std::string InstanceSymbol(const TypeSig* sig)
{
    // Arguments use full names where there is one, so two types with the same simple name stay
    // apart: Box<System.Int32> in namespace A is A_Box_System_Int32. Arrays and pointers fall back
    // to the short form.
    std::string symbol = Sanitize(StripArity(sig->def->fullName));
    for (const TypeSig* arg : sig->args)
        symbol += "_" + (arg->kind == TypeSig::Kind::Def           ? Sanitize(arg->def->fullName)
                         : arg->kind == TypeSig::Kind::GenericInst ? InstanceSymbol(arg)
                                                                   : ShortName(arg));
    return symbol;
}

namespace
{
// As the runtime finds shared code: references become System.Object and value
// generic instances take the shared form of their own arguments.
const TypeSig* SharedArgument(ProgramModel& model, const TypeSig* arg)
{
    // References are handled first, so a generic instance that gets past this test is a value
    // type. Its size depends on its arguments, so it is kept and only its own references are
    // replaced: KeyValuePair<string, int> becomes KeyValuePair<object, int>.
    if (IsReferenceSig(arg))
        return model.sigs.Def(model.object);
    if (arg->kind == TypeSig::Kind::GenericInst)
        return SharedForm(model, arg);
    return arg;
}

bool MentionsReference(const TypeSig* sig)
{
    // Looks inside generic value types as well, since Nullable<Pair<string, int>> depends on a
    // reference although none of its direct arguments is one.
    for (const TypeSig* arg : sig->args)
        if (IsReferenceSig(arg) || (arg->kind == TypeSig::Kind::GenericInst && MentionsReference(arg)))
            return true;
    return false;
}
} // namespace

// True for closed instances with a reference somewhere in their arguments, so List<string>
// qualifies and List<int> does not. Open instances are left out because their parameters are not
// known yet.
bool HasSharedCode(const TypeSig* sig)
{
    return sig->kind == TypeSig::Kind::GenericInst && !sig->IsOpen() && MentionsReference(sig);
}

// Gives the one instance that stands for all that share code: List<string> and List<Uri> both
// become List<object>. Applying it again changes nothing, and a type without shared code is its
// own form.
const TypeSig* SharedForm(ProgramModel& model, const TypeSig* sig)
{
    if (!HasSharedCode(sig))
        return sig;
    std::vector<const TypeSig*> args;
    for (const TypeSig* arg : sig->args)
        args.push_back(SharedArgument(model, arg));
    return model.sigs.Instance(sig->def, std::move(args));
}

// Names the owner of the code and not of the type. List<string> and List<object> have different
// InstanceSymbols but the same result here, ending in Shared, so their methods get the same
// symbols.
std::string CodeOwnerSymbol(const TypeSig* sig)
{
    if (!HasSharedCode(sig))
        return InstanceSymbol(sig);
    std::string symbol = Sanitize(StripArity(sig->def->fullName));
    for (const TypeSig* arg : sig->args)
        symbol += "_" + (IsReferenceSig(arg)                       ? std::string("Shared")
                         : arg->kind == TypeSig::Kind::GenericInst ? CodeOwnerSymbol(arg)
                         : arg->kind == TypeSig::Kind::Def         ? Sanitize(arg->def->fullName)
                                                                   : ShortName(arg));
    return symbol;
}

// Makes a usable C++ name for a single identifier. Besides keywords the list has macros that
// system headers may define, such as errno or major, which would be replaced by the preprocessor.
std::string CppIdentifier(const std::string& name)
{
    static const std::set<std::string> kReserved = {
        "alignas",  "alignof",  "and",       "and_eq",       "asm",       "auto",       "bitand",        "bitor",       "bool",
        "break",    "case",     "catch",     "char",         "char8_t",   "char16_t",   "char32_t",      "class",       "compl",
        "concept",  "const",    "consteval", "constexpr",    "constinit", "const_cast", "continue",      "co_await",    "co_return",
        "co_yield", "decltype", "default",   "delete",       "do",        "double",     "dynamic_cast",  "else",        "enum",
        "explicit", "export",   "extern",    "false",        "float",     "for",        "friend",        "goto",        "if",
        "inline",   "int",      "long",      "mutable",      "namespace", "new",        "noexcept",      "not",         "not_eq",
        "nullptr",  "operator", "or",        "or_eq",        "private",   "protected",  "public",        "register",    "reinterpret_cast",
        "requires", "return",   "short",     "signed",       "sizeof",    "static",     "static_assert", "static_cast", "struct",
        "switch",   "template", "this",      "thread_local", "throw",     "true",       "try",           "typedef",     "typeid",
        "typename", "union",    "unsigned",  "using",        "virtual",   "void",       "volatile",      "wchar_t",     "while",
        "xor",      "xor_eq",   "NULL",      "EOF",          "errno",     "assert",     "offsetof",      "stdin",       "stdout",
        "stderr",   "unix",     "linux",     "major",        "minor",     "klass",      "monitor",       "self",        "method"};
    std::string out = Sanitize(name);
    // Generated bodies name their locals tv<Upper>...; keep parameters off them.
    const bool generatedLocal = out.size() > 2 && out.compare(0, 2, "tv") == 0 && std::isupper(uint8_t(out[2]));
    // Sanitize leaves no underscore at the end, so 'class_' can only come from this step and does
    // not collide with an identifier that was not changed.
    if (kReserved.count(out) != 0 || generatedLocal)
        out += "_";
    return out;
}

// Returns null for text that is malformed or names an unknown type; it reports nothing. Leave the
// scopes null if the text contains no generic parameters.
const TypeSig* ResolveDisplayName(ProgramModel& model, const std::string& text, const TypeDef* scope, const Method* methodScope)
{
    return DisplayNameParser(model, text, scope, methodScope).Parse();
}

// Says whose generic data a body reads: the generic method itself, else its generic type, else
// nothing, given as an empty string. The method's position is part of the text, as in
// 'Ns.Foo::Run#3', because overloads share a name.
std::string GenericDataScope(const Method& method)
{
    if (method.IsGenericMethod())
        return method.owner->fullName + "::" + method.name + "#" + std::to_string(method.position);
    return method.owner->IsGenericDefinition() ? method.owner->fullName : std::string();
}

std::string GenericTypeSymbol(ProgramModel& model, TypeDef* def)
{
    return InstanceSymbol(OwnSig(model, def));
}

std::string GenericBodySymbol(ProgramModel& model, const Method& method)
{
    // The method's own type arguments are left empty, so one template symbol covers all instances
    // of a generic method.
    return MethodSymbol(model, GenericTypeSymbol(model, method.owner), method, OwnSig(model, method.owner), {});
}

std::string InstanceMethodSymbol(ProgramModel& model, const GenericInstance& instance, const Method& method)
{
    // Both the owner's name and the view of the parameters use the shared form. With the precise
    // instance, an overloaded Add(T) would end in String for one type and Uri for another, and the
    // shared code would get two names.
    return MethodSymbol(model, CodeOwnerSymbol(instance.sig), method, SharedForm(model, instance.sig), {});
}

// Gives every type, instance and method with code its C++ name. Call it after BuildModel, once the
// instances are known. Two declarations whose names become equal, for example because A.B and A_B
// are both A_B, are an error with both locations.
void AssignSymbols(ProgramModel& model)
{
    std::map<std::string, SourceLocation> taken;
    auto claim = [&](const std::string& symbol, const SourceLocation& location)
    {
        const auto [it, inserted] = taken.emplace(symbol, location);
        if (!inserted)
            Fail(location, "C++ name '" + symbol + "' is also made for the declaration at " + it->second.ToString() + "; rename one");
    };
    // The shared forms exist as instances before anything walks the list.
    for (size_t i = 0; i < model.instances.size(); ++i)
        if (model.instances[i]->instantiated && HasSharedCode(model.instances[i]->sig))
            InstanceOf(model, SharedForm(model, model.instances[i]->sig), model.instances[i]->location);
    for (TypeDef* type : model.types)
    {
        type->symbol = Sanitize(type->fullName);
        // The two names with a suffix are reserved along with the type's own, so another
        // declaration that would produce one of them is reported here.
        claim(type->symbol, type->location);
        claim(type->symbol + "_StaticFields", type->location);
        claim(type->symbol + "_ThreadStaticFields", type->location);
    }
    for (const auto& instance : model.instances)
    {
        // Every record gets a symbol, but an open instance claims none, as several of them may
        // give the same text and it has no type of its own in the output.
        instance->symbol = InstanceSymbol(instance->sig);
        if (!instance->sig->IsOpen())
            claim(instance->symbol, instance->location);
    }
    for (TypeDef* type : model.types)
        for (const auto& method : type->methods)
            if (!type->IsGenericDefinition() && !method->IsGenericMethod())
            {
                // Methods of generic types and generic methods get no symbol here; they have one
                // per instance, set further down.
                method->symbol = MethodSymbol(model, type->symbol, *method, type->self, {});
                claim(method->symbol, method->location);
            }
    std::set<std::string> sharedOwners;
    for (const auto& instance : model.instances)
    {
        if (!instance->instantiated)
            continue;
        const TypeDef* def = instance->sig->def;
        // The three lists run parallel to def->methods, so one index serves all. They are cleared
        // first because they are filled by appending.
        instance->methodSymbols.clear();
        instance->methodCode.clear();
        instance->methodBodies.assign(def->methods.size(), BodyLocation{});
        // Instances with reference arguments share one copy of the code.
        const bool firstOfShared = sharedOwners.insert(CodeOwnerSymbol(instance->sig)).second;
        for (const auto& method : def->methods)
        {
            // A generic method has no code for the type instance alone. The empty string holds its
            // place so that the indices still match.
            instance->methodSymbols.push_back(method->IsGenericMethod() ? "" : InstanceMethodSymbol(model, *instance, *method));
            instance->methodCode.push_back(method->code);
            if (!method->IsGenericMethod() && firstOfShared)
                claim(instance->methodSymbols.back(), instance->location);
        }
    }
    for (const auto& instance : model.methodInstances)
    {
        // For a generic owner this finds the record that ProcessInstantiations created. Its symbol
        // was set in the loop over instances above, so that loop has to run before this one.
        const std::string ownerSymbol = instance->owner->kind == TypeSig::Kind::GenericInst
                                            ? InstanceOf(model, instance->owner, instance->location)->symbol
                                            : instance->owner->def->symbol;
        instance->symbol = MethodSymbol(model, ownerSymbol, *instance->method, instance->owner, instance->methodArgs);
        claim(instance->symbol, instance->location);
    }
}

// Returns the resolved model without C++ names, which AssignSymbols adds. The resolver and its
// pending lists end here, while the syntax trees live on in the model, since the types keep
// pointers into them.
std::unique_ptr<ProgramModel> BuildModel(const std::string& programName, const std::vector<InputAssembly>& inputs)
{
    auto model = std::make_unique<ProgramModel>();
    model->name = programName;
    Resolver resolver(*model);
    resolver.Run(inputs);
    return model;
}
} // namespace tvgen
