/*
 * Turns a resolved ProgramModel into a Plan: the numbered tables from which the C++ sources are
 * written, and the bytes of the metadata file. Planner first finds which methods need code and
 * attaches hand-written bodies to them, then numbers definitions and code, resolves each body's
 * usages into slots and tokens, and finally serialises it all. Most tables are interned, so asking
 * for the same type, instance or literal twice gives one index. The stages share the Plan and
 * depend on their order, and indices given early must agree with the order in which WriteMetadata
 * later writes the rows.
 */
#include "tools/TarvicGen/Generator.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "tools/TarvicGen/Files.h"
#include "tools/TarvicGen/Layout.h"
#include "tools/TarvicGen/Marshalling.h"
#include "tools/TarvicGen/Resolver.h"

namespace tvgen
{
namespace
{
using tarvic::vm::MakeUsageToken;
using tarvic::vm::MetadataTable;
using tarvic::vm::MetadataUsageKind;

// Runtime generic data entry kinds: 1 type, 2 class, 3 method, 4 the erased
// entry of the method before it.
constexpr int32_t kGenericDataClass = 2;
constexpr int32_t kGenericDataMethod = 3;
constexpr int32_t kGenericDataEntry = 4;

// Hashes the text byte by byte to 64 bits. With skipBlanks, spaces, tabs and line breaks do not
// enter the hash, so Map<A, B> and Map<A,B> have the same key; string literals are hashed with
// their blanks because those are content.
uint64_t Fnv1a(const std::string& text, bool skipBlanks)
{
    uint64_t hash = 14695981039346656037ull;
    for (char c : text)
    {
        if (skipBlanks && (c == ' ' || c == '\t' || c == '\n' || c == '\r'))
            continue;
        hash ^= uint8_t(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// Copies the value's memory as it stands, in the host's byte order and with any padding, so T must
// be a plain record without pointers or owning members.
template <typename T> void Append(std::vector<uint8_t>& out, const T& value)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&value);
    out.insert(out.end(), bytes, bytes + sizeof(T));
}

class Planner
{
public:
    explicit Planner(Plan& plan) : m_Plan(plan), m_Model(*plan.model) {}

    // Each stage uses what the ones before it filled in. Bodies are scanned first because later
    // stages keep pointers into m_Plan.bodies, which must not grow afterwards. Definitions are
    // numbered before code because method instances and generic parameters are looked up by those
    // numbers. Metadata comes last because it writes the tables that the other stages fill.
    void Run()
    {
        ScanBodies();
        CollectCodeMethods();
        AttachBodies();
        NumberDefinitions();
        NumberCode();
        ResolveUsages();
        PlanAttributes();
        PlanUnresolvedStubs();
        PlanMarshalling(m_Plan);
        WriteMetadata();
    }

    // Type records ----------------------------------------------------------

    int32_t GenericInstIndex(const std::vector<const TypeSig*>& args)
    {
        // The key joins the argument keys with a semicolon after each, so the same types in
        // another order make another list. An argument list is stored once, and both classes and
        // methods refer to it by index.
        std::string key;
        for (const TypeSig* arg : args)
            key += arg->key + ";";
        const auto it = m_Plan.genericInstByKey.find(key);
        if (it != m_Plan.genericInstByKey.end())
            return it->second;
        std::vector<int32_t> indices;
        for (const TypeSig* arg : args)
            indices.push_back(TypeIndex(arg));
        // The index is read only after the arguments are resolved. Resolving an argument that is
        // itself a generic instance can add lists of its own, and a number taken earlier would
        // then point at one of those.
        const int32_t index = int32_t(m_Plan.genericInsts.size());
        m_Plan.genericInsts.push_back(std::move(indices));
        m_Plan.genericInstByKey.emplace(key, index);
        return index;
    }

    // Interned by the signature's address, so it relies on equal signatures being the same object.
    // The argument list is resolved first, because nested instances may add classes before this
    // one gets its index.
    int32_t GenericClassIndex(const TypeSig* sig)
    {
        const auto it = m_Plan.genericClassBySig.find(sig);
        if (it != m_Plan.genericClassBySig.end())
            return it->second;
        const int32_t classInst = GenericInstIndex(sig->args);
        const int32_t index = int32_t(m_Plan.genericClasses.size());
        m_Plan.genericClasses.push_back({sig->def->index, classInst});
        m_Plan.genericClassBySig.emplace(sig, index);
        return index;
    }

    // Parameters of all types and methods share one table, so the index is the owner's start plus
    // the position: a start of 5 and position 1 give 6. The owner must have been numbered by
    // NumberDefinitions, otherwise at() throws.
    int32_t GenericParamIndex(const TypeSig* sig)
    {
        if (sig->kind == TypeSig::Kind::Var)
            return m_Plan.typeGenericParamStart.at(sig->varOwner) + sig->genericIndex;
        return m_Plan.methodGenericParamStart.at(sig->mvarOwner) + sig->genericIndex;
    }

    // Returns the index of the type record for a signature, adding it on first use. By-reference
    // use and attributes are part of the identity: a type used plainly has the key K#0, by
    // reference K&#0, and on a field with attributes 6 K#6, which gives three records.
    int32_t TypeIndex(const TypeSig* sig, bool byref = false, uint16_t attrs = 0)
    {
        const std::string key = sig->key + (byref ? "&" : "") + "#" + std::to_string(attrs);
        const auto it = m_Plan.typeByKey.find(key);
        if (it != m_Plan.typeByKey.end())
            return it->second;
        TypeRecord record;
        record.code = ElementTypeOf(sig);
        record.attrs = attrs;
        record.byref = byref;
        switch (sig->kind)
        {
        case TypeSig::Kind::Def:
            // A definition is named by its index, without descending into its members, so a class
            // with a field of its own type causes no endless recursion.
            record.data = sig->def->index;
            break;
        case TypeSig::Kind::GenericInst:
            record.data = GenericClassIndex(sig);
            break;
        case TypeSig::Kind::SzArray:
        case TypeSig::Kind::Pointer:
            // The element is looked up without the by-reference mark or attributes, which belong
            // to the outer record only.
            record.data = TypeIndex(sig->element);
            break;
        case TypeSig::Kind::Array:
            record.data = int32_t(m_Plan.arrayTypes.size());
            m_Plan.arrayTypes.push_back({TypeIndex(sig->element), sig->rank});
            break;
        case TypeSig::Kind::Var:
        case TypeSig::Kind::MVar:
            record.data = GenericParamIndex(sig);
            break;
        }
        // Taken after the switch, since the nested lookups there may have appended records of
        // their own.
        const int32_t index = int32_t(m_Plan.types.size());
        m_Plan.types.push_back(record);
        m_Plan.typeByKey.emplace(key, index);
        return index;
    }

    int32_t MethodInstanceIndex(const Method* method, const TypeSig* owner, const std::vector<const TypeSig*>& methodArgs)
    {
        // -1 stands for "no arguments" on either side. A method with index 12 on a class with
        // argument list 3 and no arguments of its own has the key 12/3/-1, and a generic method on
        // a plain class has its list in the last place.
        const int32_t classInst = owner->kind == TypeSig::Kind::GenericInst ? GenericInstIndex(owner->args) : -1;
        const int32_t methodInst = methodArgs.empty() ? -1 : GenericInstIndex(methodArgs);
        const int32_t definition = m_Plan.methodIndex.at(method);
        const std::string key = std::to_string(definition) + "/" + std::to_string(classInst) + "/" + std::to_string(methodInst);
        const auto it = m_Plan.methodSpecByKey.find(key);
        if (it != m_Plan.methodSpecByKey.end())
            return it->second;
        const int32_t index = int32_t(m_Plan.methodSpecs.size());
        m_Plan.methodSpecs.push_back({definition, classInst, methodInst});
        m_Plan.methodSpecByKey.emplace(key, index);
        return index;
    }

    // The encoded method index of a method seen through a type.
    uint32_t EncodedMethod(const Method* method, const TypeSig* owner, const std::vector<const TypeSig*>& methodArgs = {})
    {
        // A method seen through its own type, or through a generic type with that type's own
        // parameters, is named by its definition. Any other view, or any method arguments, needs a
        // method instance, which this call creates if it is new.
        const bool ownView = owner->kind == TypeSig::Kind::Def || owner == OwnSig(m_Model, method->owner);
        if (ownView && methodArgs.empty())
            return MakeUsageToken(MetadataUsageKind::MethodDef, uint32_t(m_Plan.methodIndex.at(method)));
        return MakeUsageToken(MetadataUsageKind::MethodRef, uint32_t(MethodInstanceIndex(method, owner, methodArgs)));
    }

    // Bodies ------------------------------------------------------------------

    void ScanBodies()
    {
        for (const auto& assembly : m_Model.assemblies)
            for (const std::string& path : assembly->bodyFiles)
            {
                std::string text;
                if (!ReadFile(path, text))
                    Fail({path, 0}, "cannot read the body file");
                for (ScannedBody& body : ScanBodyFile(path, text))
                    m_Plan.bodies.push_back(std::move(body));
            }
    }

    // Adds one method that needs code to the plan. The symbol maps to an index, not an address,
    // because m_Plan.methods still grows at this stage. If a symbol is already known, the first
    // method keeps it.
    void AddCode(const Method* method, const TypeSig* owner, std::vector<const TypeSig*> methodArgs, const std::string& symbol,
                 MethodCode code, const SourceLocation& where, bool isInstance)
    {
        CodeMethod cm;
        cm.method = method;
        cm.owner = owner;
        cm.methodArgs = std::move(methodArgs);
        cm.symbol = symbol;
        cm.code = code;
        cm.where = where;
        cm.isInstance = isInstance;
        m_BySymbol.emplace(symbol, m_Plan.methods.size());
        // Only methods that are not instances are found through their definition. A generic
        // definition may have many instances, so no single entry could stand for it.
        if (!isInstance)
            m_Plan.codeByDefinition.emplace(method, m_Plan.methods.size());
        m_Plan.methods.push_back(std::move(cm));
    }

    void CollectCodeMethods()
    {
        for (TypeDef* type : m_Model.types)
        {
            // A generic definition has no code by itself; its methods are added below for each
            // instance that owns code.
            if (type->IsGenericDefinition())
                continue;
            for (const auto& method : type->methods)
                if (!method->IsGenericMethod())
                    AddCode(method.get(), type->self, {}, method->symbol, method->code, method->location, false);
        }
        for (const auto& instance : m_Model.instances)
        {
            // Interfaces are left out here because this loop collects code for instances that can
            // be created.
            if (!instance->instantiated || instance->sig->def->IsInterface())
                continue;
            const TypeDef* def = instance->sig->def;
            // Instances may share the code of one common form. The methods are then added once
            // under that form, and the instance is remembered so that AddSharedCodeEntries can
            // point it at them.
            const TypeSig* codeOwner = SharedForm(m_Model, instance->sig);
            if (codeOwner != instance->sig)
                m_SharingInstances.push_back(instance->sig);
            // The first instance with a given code owner adds the methods and later ones stop
            // here, so shared functions are not added twice.
            if (!m_CodeOwners.insert(codeOwner).second)
                continue;
            for (const auto& method : def->methods)
                if (!method->IsGenericMethod())
                    AddCode(method.get(), codeOwner, {}, instance->methodSymbols[size_t(method->position)], method->code,
                            instance->location, true);
        }
        // Instances of generic methods come with their own owner, arguments and symbol, so they
        // are added directly.
        for (const auto& instance : m_Model.methodInstances)
            AddCode(instance->method, instance->owner, instance->methodArgs, instance->symbol, instance->code, instance->location, true);
    }

    // Words the reason in error messages when a body is written for a method that takes none.
    static const char* CodeName(MethodCode code)
    {
        switch (code)
        {
        case MethodCode::Abstract:
            return "an abstract method";
        case MethodCode::NoCode:
            return "a [NoCode] method";
        case MethodCode::EngineCall:
        case MethodCode::CoreCall:
            return "an internal call";
        case MethodCode::PInvoke:
            return "a platform call";
        default:
            return "a method whose body is generated";
        }
    }

    void AttachTemplateBodies()
    {
        // Template bodies are looked up by a name built from the type's own parameters, not from
        // an instance's arguments. Generic methods of generic types are not listed, so a template
        // for one fails as unknown.
        std::map<std::string, const Method*> generic;
        for (TypeDef* type : m_Model.types)
            if (type->IsGenericDefinition())
                for (const auto& method : type->methods)
                    if (!method->IsGenericMethod())
                        generic.emplace(GenericBodySymbol(m_Model, *method), method.get());
        std::map<const Method*, size_t> byMethod;
        for (const ScannedBody& body : m_Plan.bodies)
        {
            if (!body.generic)
                continue;
            const auto it = generic.find(body.symbol);
            if (it == generic.end())
            {
                // The names of the type it seems to mean help more than the rule.
                std::string near;
                // Lists the methods of each generic type whose symbol is a prefix of the given
                // name. A misspelt method name is thus answered with the names that would have
                // worked.
                for (const auto& [name, method] : generic)
                {
                    const std::string type = GenericTypeSymbol(m_Model, method->owner);
                    if (body.symbol.compare(0, type.size(), type) == 0)
                        near += (near.empty() ? "; that type's are " : ", ") + name;
                }
                Fail(body.location, "TV_GENERIC_BODY(" + body.symbol +
                                        ") names no method of a generic type; such names use the type's own parameters, as in "
                                        "System_Collections_Generic_List_T_Add" +
                                        near);
            }
            if (it->second->code != MethodCode::Body)
                Fail(body.location, "'" + body.symbol + "' is " + CodeName(it->second->code) + " and takes no body");
            // Usage slots are filled by the initialiser, so a body that uses macros without it
            // would read slots that nothing had filled on its behalf.
            if (!body.usages.empty() && !body.initialises)
                Fail(body.location, "the body of " + body.symbol + " uses TV_ macros but never calls TV_METHOD_INIT(" + body.symbol + ")");
            // The index is the place the template takes when it is pushed below. A failed
            // insertion means that the method already has a template.
            if (!byMethod.emplace(it->second, m_Plan.templateBodies.size()).second)
                Fail(body.location, "second TV_GENERIC_BODY(" + body.symbol + ")");
            TemplateBody t;
            t.method = it->second;
            t.symbol = body.symbol;
            t.typeSymbol = GenericTypeSymbol(m_Model, it->second->owner);
            // The symbol is the type's symbol, an underscore and the method's part. With the type
            // symbol System_Collections_Generic_List_T, the 1 skips the underscore and leaves Add
            // from System_Collections_Generic_List_T_Add.
            t.part = body.symbol.substr(t.typeSymbol.size() + 1);
            t.body = &body;
            m_Plan.templateBodies.push_back(std::move(t));
        }
        // Gives the template to each instance method that still has no body. Since AttachBodies
        // has already handled the ordinary bodies, a TV_BODY written for one instance takes
        // precedence over the template.
        for (CodeMethod& cm : m_Plan.methods)
        {
            if (cm.code != MethodCode::Body || cm.body != nullptr || !cm.methodArgs.empty() || cm.owner->kind != TypeSig::Kind::GenericInst)
                continue;
            const auto it = byMethod.find(cm.method);
            if (it == byMethod.end())
                continue;
            cm.body = m_Plan.templateBodies[it->second].body;
            cm.fromTemplate = true;
        }
    }

    void AttachBodies()
    {
        // Matches each ordinary body to its method by symbol, then lets the templates fill the
        // gaps. Only after both steps can a method with no body be called an error.
        for (const ScannedBody& body : m_Plan.bodies)
        {
            if (body.generic)
                continue;
            const auto it = m_BySymbol.find(body.symbol);
            if (it == m_BySymbol.end())
                Fail(body.location, "TV_BODY(" + body.symbol + ") names no method; tvgen --manifest lists every method's symbol");
            CodeMethod& cm = m_Plan.methods[it->second];
            // Methods that are abstract, internal calls, platform calls or generated get their
            // code elsewhere, so a hand-written body for one is refused.
            if (cm.code != MethodCode::Body)
                Fail(body.location, "'" + MethodDisplayName(cm.method, cm.owner, cm.methodArgs, m_Model.sigs) + "' is " +
                                        CodeName(cm.code) + " and takes no body");
            if (cm.body != nullptr)
                Fail(body.location, "second body of '" + body.symbol + "' (the first is at " + cm.body->location.ToString() + ")");
            if (!body.usages.empty() && !body.initialises)
                Fail(body.location, "the body of " + body.symbol + " uses TV_ macros but never calls TV_METHOD_INIT(" + body.symbol + ")");
            // Points into m_Plan.bodies, which stays unchanged from here on.
            cm.body = &body;
        }
        AttachTemplateBodies();
        for (const CodeMethod& cm : m_Plan.methods)
            if (cm.code == MethodCode::Body && cm.body == nullptr)
                Fail(cm.where, "'" + MethodDisplayName(cm.method, cm.owner, cm.methodArgs, m_Model.sigs) + "' has no body: write TV_BODY(" +
                                   cm.symbol + ") in a body file, or mark it [NoCode]");
    }

    // Numbering -----------------------------------------------------------

    void NumberDefinitions()
    {
        int32_t method = 1; // method 0 is a placeholder no index refers to
        int32_t field = 0;
        int32_t container = 0;
        int32_t param = 0;
        // Gives numbers in model order: one running count each for fields, methods, generic
        // containers and generic parameters. WriteMetadata walks the types in the same order, so a
        // changed order here must be changed there too.
        for (TypeDef* type : m_Model.types)
        {
            if (type->IsGenericDefinition())
            {
                // A type's container comes before those of its methods. If the first type has 2
                // parameters and a method with 1, the type gets container 0 with start 0, the
                // method container 1 with start 2, and the next owner starts at 3.
                m_Plan.typeContainer.emplace(type, container++);
                m_Plan.typeGenericParamStart.emplace(type, param);
                param += int32_t(type->genericParams.size());
            }
            for (const auto& f : type->fields)
                m_Plan.fieldIndex.emplace(f.get(), field++);
            for (const auto& m : type->methods)
            {
                m_Plan.methodIndex.emplace(m.get(), method++);
                if (m->IsGenericMethod())
                {
                    m_Plan.methodContainer.emplace(m.get(), container++);
                    m_Plan.methodGenericParamStart.emplace(m.get(), param);
                    param += int32_t(m->genericParams.size());
                }
            }
        }
        m_Plan.methodSpecs.push_back({0, -1, -1}); // placeholder: encoded index 0 means no method
        // Every definition's types first, so their indices read in order.
        for (TypeDef* type : m_Model.types)
        {
            TypeIndex(type->IsGenericDefinition() ? type->self : type->self);
            // This loop runs after all starts are known, because the record of a generic type may
            // need the numbers of its parameters.
            TypeIndex(type->self, true);
        }
    }

    // Keyed by the exact function type of the method's code, so that the
    // invoker calls each function through its own type.
    InvokerSignature InvokerFor(const CodeMethod& cm)
    {
        // Describes how reflection-like callers must call one function: the kind of target, the
        // exact C++ types, and which values are passed by value. Types are taken as seen from the
        // code's owner, with its generic arguments put in.
        InvokerSignature sig;
        const Method* m = cm.method;
        if (m->IsStatic())
            sig.target = InvokerSignature::Target::Static;
        else if (IsValueTypeSig(cm.owner))
            sig.target = InvokerSignature::Target::ValueType;
        else
            sig.target = InvokerSignature::Target::Reference;
        // A value type's method takes a pointer to the value, hence the added star. Static methods
        // have no target, and selfType stays empty.
        if (sig.target != InvokerSignature::Target::Static)
            sig.selfType = CppType(m_Plan, cm.owner) + (sig.target == InvokerSignature::Target::ValueType ? "*" : "");
        // References and by-reference arguments travel as the pointers the
        // argument array holds; values are read through their pointers.
        auto exact = [&](const TypeSig* type, bool byRef, bool& byValue) -> std::string
        {
            byValue = !(byRef || IsReferenceSig(type));
            return CppType(m_Plan, type) + (byRef ? "*" : "");
        };
        const TypeSig* ret = SeenThrough(m_Model, m->returnType, cm.owner, m, cm.methodArgs);
        if (ElementTypeOf(ret) == TarvicTypeEnum::Void)
            sig.returnType = "void";
        else
        {
            bool byValue;
            sig.returnType = exact(ret, m->returnByRef, byValue);
            // Tells the invoker whether the result is already a pointer or a value. Void leaves
            // this field at its default.
            sig.returnsReference = !byValue;
        }
        // The key holds everything that tells two invokers apart. A static method returning R with
        // a value A and a by-reference B gives n:R(;A,B*&,) where n is the target kind; the &
        // marks an argument that is passed as a pointer.
        sig.key = std::to_string(int(sig.target)) + ":" + sig.returnType + "(" + sig.selfType + ";";
        for (const Param& p : m->params)
        {
            bool byValue;
            sig.paramTypes.push_back(exact(SeenThrough(m_Model, p.type, cm.owner, m, cm.methodArgs), p.byRef, byValue));
            sig.paramByValue.push_back(byValue);
            sig.key += sig.paramTypes.back() + (byValue ? "" : "&") + ",";
        }
        sig.key += ")";
        return sig;
    }

    // Methods with the same signature key share one invoker, so the table grows with the number of
    // different signatures and not with the number of methods.
    int InvokerIndex(const CodeMethod& cm)
    {
        InvokerSignature sig = InvokerFor(cm);
        const auto it = m_Plan.invokerByKey.find(sig.key);
        if (it != m_Plan.invokerByKey.end())
            return it->second;
        const int index = int(m_Plan.invokers.size());
        m_Plan.invokerByKey.emplace(sig.key, index);
        m_Plan.invokers.push_back(std::move(sig));
        return index;
    }

    // Abstract and [NoCode] methods have no C++ function to point at. Their table entries are
    // empty strings instead of symbols.
    static bool HasFunction(MethodCode code) { return code != MethodCode::Abstract && code != MethodCode::NoCode; }

    // A value type's instance method in a virtual slot is called through its
    // box: the entry in the slot steps over the object header to the value.
    static bool NeedsUnboxingEntry(const CodeMethod& cm)
    {
        return !cm.method->IsStatic() && cm.method->IsVirtual() && cm.owner->def != nullptr && cm.owner->def->IsValueType() &&
               !cm.method->IsGenericMethod();
    }

    // Slots and delegates hold a static method or a class's instance method as
    // a function taking the target and every pointer as void*; its own code
    // takes its own types. A value type's instance method has the unboxing
    // entry instead.
    static bool NeedsErasedEntry(const CodeMethod& cm) { return cm.method->IsStatic() || !IsValueTypeSig(cm.owner); }

    void NumberCode()
    {
        for (CodeMethod& cm : m_Plan.methods)
        {
            // Abstract methods get no invoker and no table row. A [NoCode] method goes on: it has
            // an invoker and a row, but the name in the row is empty.
            if (cm.code == MethodCode::Abstract)
                continue;
            cm.invoker = InvokerIndex(cm);
            cm.unboxing = HasFunction(cm.code) && NeedsUnboxingEntry(cm);
            cm.erasedEntry = HasFunction(cm.code) && NeedsErasedEntry(cm);
            // At most one of the two entries applies, since the unboxing one needs an instance
            // method of a value type and the erased one excludes it. Both are therefore stored in
            // one column, told apart by suffix.
            const std::string unboxing = cm.unboxing ? cm.symbol + "_Unboxed" : cm.erasedEntry ? cm.symbol + "_TvEntry" : "";
            if (!cm.isInstance)
            {
                // The index is the table's size before the push. The two tables must grow
                // together, because one index is used for both the function and its second entry.
                m_MethodPointerIndex.emplace(cm.method, int32_t(m_Plan.methodPointers.size()));
                m_Plan.methodPointers.push_back(HasFunction(cm.code) ? cm.symbol : "");
                m_Plan.unboxingPointers.push_back(unboxing);
                continue;
            }
            // Instance code lives in separate tables and is found through a method instance, since
            // one definition can have many functions.
            cm.methodSpec = MethodInstanceIndex(cm.method, cm.owner, cm.methodArgs);
            cm.genericMethodPointer = int(m_Plan.genericMethodPointers.size());
            m_Plan.genericMethodPointers.push_back(HasFunction(cm.code) ? cm.symbol : "");
            m_Plan.genericUnboxingPointers.push_back(unboxing);
            // The row ties the method instance to its function and its invoker.
            m_Plan.genericMethodTable.push_back({cm.methodSpec, cm.genericMethodPointer, cm.invoker});
        }
        // Must come after the loop: it copies the pointer and invoker indices that the loop gives
        // to the shared methods.
        AddSharedCodeEntries();
    }

    // Every instance that shares code finds it through its own method-table entry.
    void AddSharedCodeEntries()
    {
        // Each sharing instance gets rows of its own that lead to the shared function. If two
        // instances share one form, their rows differ in the method instance and have the same
        // pointer and invoker.
        for (const TypeSig* sig : m_SharingInstances)
        {
            const TypeSig* codeOwner = SharedForm(m_Model, sig);
            for (const auto& method : sig->def->methods)
            {
                if (method->IsGenericMethod() || method->code == MethodCode::Abstract)
                    continue;
                // The symbol is built from the shared form's instance, because that is the name
                // under which CollectCodeMethods added the method. at() throws if it was not
                // added.
                const CodeMethod& shared = m_Plan.methods[m_BySymbol.at(MethodSymbolOf(codeOwner, *method))];
                m_Plan.genericMethodTable.push_back(
                    {MethodInstanceIndex(method.get(), sig, {}), shared.genericMethodPointer, shared.invoker});
            }
        }
    }

    std::string MethodSymbolOf(const TypeSig* instanceSig, const Method& method)
    {
        return InstanceMethodSymbol(m_Model, *InstanceOf(m_Model, instanceSig, method.location), method);
    }

    // Usages ----------------------------------------------------------------

    uint32_t Slot(ScannedUsage::Kind kind, uint32_t token)
    {
        // One slot per token for the whole program, so all bodies that use the same class or
        // literal read the same slot. A new slot starts without a key, and ResolveBodyUsages sets
        // the key when a body names it.
        const auto it = m_Plan.slotByToken.find(token);
        if (it != m_Plan.slotByToken.end())
            return it->second;
        const uint32_t slot = uint32_t(m_Plan.slots.size());
        m_Plan.slots.push_back({kind, token, 0, false});
        m_Plan.slotByToken.emplace(token, slot);
        return slot;
    }

    uint32_t LiteralToken(const std::string& text)
    {
        // Literals are interned by their decoded bytes, so two spellings of the same string, such
        // as "A" and "\x41", share one entry.
        auto it = m_Plan.literalByText.find(text);
        if (it == m_Plan.literalByText.end())
        {
            it = m_Plan.literalByText.emplace(text, int32_t(m_Plan.literals.size())).first;
            m_Plan.literals.push_back(text);
        }
        return MakeUsageToken(MetadataUsageKind::StringLiteral, uint32_t(it->second));
    }

    uint32_t ClassToken(const TypeSig* sig) { return MakeUsageToken(MetadataUsageKind::Class, uint32_t(TypeIndex(sig))); }

    uint32_t FieldToken(const TypeSig* owner, const Field* field)
    {
        // The owner's type index is part of the key, so the same field seen through two instances
        // of a generic type gives two references. The position is the field's place within its
        // type.
        const std::pair<int32_t, int32_t> key{TypeIndex(owner), field->position};
        auto it = m_Plan.fieldRefByKey.find(key);
        if (it == m_Plan.fieldRefByKey.end())
        {
            it = m_Plan.fieldRefByKey.emplace(key, int32_t(m_Plan.fieldRefs.size())).first;
            m_Plan.fieldRefs.push_back(key);
        }
        return MakeUsageToken(MetadataUsageKind::Field, uint32_t(it->second));
    }

    static std::vector<std::string> SplitTopLevel(const std::string& text)
    {
        // Splits at commas outside angle brackets, so Map<A,B>,C gives Map<A,B> and C. Empty text
        // gives no parts rather than one empty part, which lets Name() match a method without
        // parameters.
        std::vector<std::string> parts;
        if (text.empty())
            return parts;
        int depth = 0;
        std::string current;
        for (char c : text)
        {
            depth += c == '<' ? 1 : c == '>' ? -1 : 0;
            if (c == ',' && depth == 0)
            {
                parts.push_back(current);
                current.clear();
                continue;
            }
            current += c;
        }
        // The last part has no comma after it, so it is added here.
        parts.push_back(current);
        return parts;
    }

    // A method named Type::Name<Args>(ParamType,...) as bodies spell it; the
    // names may use the type parameters of `scope` and of `context`.
    struct NamedMethod
    {
        const Method* method;
        const TypeSig* owner;
        std::vector<const TypeSig*> methodArgs;
    };
    NamedMethod FindNamedMethod(const std::string& macro, const std::string& text, const SourceLocation& at, const TypeDef* scope = nullptr,
                                const Method* context = nullptr)
    {
        const size_t colons = text.find("::");
        // The search for the parenthesis starts at the colons, so the owner's name does not affect
        // it.
        const size_t open = text.find('(', colons == std::string::npos ? 0 : colons);
        if (colons == std::string::npos || open == std::string::npos || text.back() != ')')
            Fail(at, macro + " takes Type::Name(ParamType,...), not '" + text + "'");
        const TypeSig* owner = ResolveDisplayName(m_Model, text.substr(0, colons), scope, context);
        if (owner == nullptr || (owner->kind != TypeSig::Kind::Def && owner->kind != TypeSig::Kind::GenericInst))
            Fail(at, macro + " names no type: '" + text.substr(0, colons) + "'");
        // In List<A>::Map<B>(C) the colons are at 7 and the parenthesis at 15, so the name is the
        // 6 characters Map<B>. The brackets are then cut off, leaving B as the argument and Map as
        // the name.
        std::string name = text.substr(colons + 2, open - colons - 2);
        std::vector<const TypeSig*> methodArgs;
        const size_t angle = name.find('<');
        if (angle != std::string::npos && name.back() == '>')
        {
            for (const std::string& arg : SplitTopLevel(name.substr(angle + 1, name.size() - angle - 2)))
            {
                const TypeSig* sig = ResolveDisplayName(m_Model, arg, scope, context);
                if (sig == nullptr)
                    Fail(at, macro + " names no type: '" + arg + "'");
                methodArgs.push_back(sig);
            }
            name = name.substr(0, angle);
        }
        // Leaves out both parentheses: in the same text, 18 characters long, 18 - 15 - 2 = 1
        // character is taken, the C.
        const std::vector<std::string> params = SplitTopLevel(text.substr(open + 1, text.size() - open - 2));
        for (const auto& method : owner->def->methods)
        {
            // Cheap tests come first. The number of generic arguments must agree as well, so Name
            // and Name<A> are different methods.
            if (method->name != name || method->params.size() != params.size() || method->genericParams.size() != methodArgs.size())
                continue;
            bool same = true;
            for (size_t i = 0; i < params.size() && same; ++i)
            {
                const Param& p = method->params[i];
                // Parameter types are compared by display name after the generic arguments are put
                // in, with & added for by-reference ones. A body therefore writes the types as
                // they appear in the instance, not the definition's parameter names.
                same = DisplayName(SeenThrough(m_Model, p.type, owner, method.get(), methodArgs)) + (p.byRef ? "&" : "") == params[i];
            }
            if (same)
                return {method.get(), owner, methodArgs};
        }
        Fail(at, macro + " names no method: '" + text + "'");
    }

    uint32_t MethodToken(const std::string& text, const SourceLocation& at)
    {
        const NamedMethod named = FindNamedMethod("TV_METHOD", text, at);
        // A name is open if it still holds a generic parameter, in its owner or in any argument.
        // No fixed token can stand for such a method.
        bool open = named.owner->IsOpen();
        for (const TypeSig* arg : named.methodArgs)
            open = open || arg->IsOpen();
        if (open)
            Fail(at, "TV_METHOD names no type: '" + text.substr(0, text.find("::")) + "'");
        // Called for its effect on the model, not for its result: the instance may be one that
        // only this usage names.
        if (named.owner->kind == TypeSig::Kind::GenericInst)
            InstanceOf(m_Model, named.owner, at);
        return EncodedMethod(named.method, named.owner, named.methodArgs);
    }

    // Turns a usage into the token that the runtime resolves when the body's usages are
    // initialised. The two generic kinds are handled by ResolveBodyUsages before this point and
    // only complete the switch.
    uint32_t ResolveUsage(const ScannedUsage& usage)
    {
        switch (usage.kind)
        {
        case ScannedUsage::Kind::String:
            return LiteralToken(usage.text);
        case ScannedUsage::Kind::Class:
        {
            const TypeSig* sig = ResolveDisplayName(m_Model, usage.text);
            if (sig == nullptr || sig->IsOpen())
                Fail(usage.location, "TV_CLASS names no class: '" + usage.text + "'");
            if (sig->kind == TypeSig::Kind::GenericInst)
                InstanceOf(m_Model, sig, usage.location);
            return ClassToken(sig);
        }
        case ScannedUsage::Kind::Method:
            return MethodToken(usage.text, usage.location);
        case ScannedUsage::Kind::Field:
        {
            const size_t colons = usage.text.find("::");
            const TypeSig* owner = colons == std::string::npos ? nullptr : ResolveDisplayName(m_Model, usage.text.substr(0, colons));
            if (owner == nullptr || owner->IsOpen() || (owner->kind != TypeSig::Kind::Def && owner->kind != TypeSig::Kind::GenericInst))
                Fail(usage.location, "TV_FIELD takes Type::field, not '" + usage.text + "'");
            // Without colons the owner is null and the check above has failed, so the offset is
            // valid here. Only fields declared by the type itself are searched, not inherited
            // ones.
            const std::string name = usage.text.substr(colons + 2);
            for (const auto& field : owner->def->fields)
                if (field->name == name)
                    return FieldToken(owner, field.get());
            Fail(usage.location, "TV_FIELD names no field: '" + usage.text + "'");
        }
        case ScannedUsage::Kind::GenericClass:
        case ScannedUsage::Kind::GenericMethod:
            break; // not a usage slot
        }
        return 0;
    }

    void ResolveBodyUsages(CodeMethod& cm, std::map<std::pair<int, uint64_t>, std::string>& keys)
    {
        // Each body gets a list of its own, even if it has no usages; the list may then stay
        // empty.
        cm.usageList = NewUsageList();
        for (const ScannedUsage& usage : cm.body->usages)
        {
            // Usages that depend on generic parameters have no fixed token and take no slot. They
            // become entries of the scope's generic data.
            if (usage.kind == ScannedUsage::Kind::GenericClass)
            {
                PlanGenericClassUsage(cm, usage);
                continue;
            }
            if (usage.kind == ScannedUsage::Kind::GenericMethod)
            {
                PlanGenericMethodUsage(cm, usage);
                continue;
            }
            const uint32_t slot = Use(cm.usageList, usage.kind, ResolveUsage(usage));
            // The key is a hash of the text as written. Names ignore blanks, while string literals
            // are hashed exactly.
            const uint64_t key = Fnv1a(usage.text, usage.kind != ScannedUsage::Kind::String);
            // Keys are kept apart by kind, so a class and a literal with the same text do not
            // clash. Two different texts of one kind with the same hash cannot be told apart by
            // key, so generation stops.
            const auto [it, inserted] = keys.emplace(std::make_pair(int(usage.kind), key), usage.text);
            if (!inserted && it->second != usage.text)
                Fail(usage.location, "'" + usage.text + "' and '" + it->second + "' share a usage key; rename one");
            UsageSlot& s = m_Plan.slots[slot];
            // A slot holds one key. Two spellings that resolve to the same token would need two,
            // so the second spelling is refused.
            if (s.fromBody && s.key != key)
                Fail(usage.location, "'" + usage.text + "' is spelt differently elsewhere; use one spelling: " + it->second);
            s.fromBody = true;
            s.key = key;
        }
    }

    int NewUsageList()
    {
        m_Plan.usageLists.emplace_back();
        return int(m_Plan.usageLists.size() - 1);
    }

    uint32_t Use(int list, ScannedUsage::Kind kind, uint32_t token)
    {
        // Makes sure that the token has a slot and that the list names it once, however often the
        // body uses it. The slot is returned either way, because callers keep it for the code they
        // generate.
        const uint32_t slot = Slot(kind, token);
        auto& pairs = m_Plan.usageLists[size_t(list)].pairs;
        if (std::find(pairs.begin(), pairs.end(), std::make_pair(slot, token)) == pairs.end())
            pairs.emplace_back(slot, token);
        return slot;
    }

    void ResolveUsages()
    {
        // Shared by all bodies, so that clashing keys are found across the whole program and not
        // just within one body.
        std::map<std::pair<int, uint64_t>, std::string> keys;
        std::map<const ScannedBody*, int> templateLists;
        for (TemplateBody& t : m_Plan.templateBodies)
        {
            // A template belongs to no single instance, so a temporary CodeMethod seen through the
            // type's own parameters stands in while its usages are resolved. Only the resulting
            // list is kept.
            CodeMethod cm;
            cm.method = t.method;
            cm.owner = OwnSig(m_Model, const_cast<TypeDef*>(t.method->owner));
            cm.symbol = t.symbol;
            cm.body = t.body;
            ResolveBodyUsages(cm, keys);
            t.usageList = cm.usageList;
            templateLists.emplace(t.body, t.usageList);
        }
        for (CodeMethod& cm : m_Plan.methods)
        {
            if (cm.fromTemplate)
            {
                // All instances that use a template share its one usage list, so its usages are
                // resolved once.
                cm.usageList = templateLists.at(cm.body);
                continue;
            }
            if (cm.body != nullptr)
            {
                ResolveBodyUsages(cm, keys);
                continue;
            }
            // Generated bodies that read usages.
            const Method* m = cm.method;
            // A generated default constructor calls its base class's constructor, which it finds
            // through a usage. A type without a parent has nothing to call.
            if (cm.code == MethodCode::DefaultCtor && m->owner->parent != nullptr)
            {
                const TypeSig* parent = SeenThrough(m_Model, m->owner->parent, cm.owner, nullptr, {});
                const Method* baseCtor = nullptr;
                for (const auto& candidate : parent->def->methods)
                    if (candidate->name == ".ctor" && candidate->params.empty())
                        baseCtor = candidate.get();
                // A base constructor whose low three flag bits equal 1 is treated as if it were
                // missing, and the error is placed at the derived class.
                if (baseCtor == nullptr || (baseCtor->flags & 0x7) == 0x1)
                    Fail(m->owner->location, "'" + m->owner->fullName + "' declares no constructor and '" + DisplayName(parent) +
                                                 "' has no accessible parameterless one to call");
                cm.usageList = NewUsageList();
                cm.stubSlots.push_back(Use(cm.usageList, ScannedUsage::Kind::Method, EncodedMethod(baseCtor, parent)));
                m_BaseConstructors.emplace(&cm, std::make_pair(baseCtor, parent));
            }
            // Static automatic properties keep their value with the class, so the generated
            // accessor needs a class usage. Instance accessors work on their target and need none.
            if ((cm.code == MethodCode::AutoGetter || cm.code == MethodCode::AutoSetter) && m->IsStatic())
            {
                cm.usageList = NewUsageList();
                cm.stubSlots.push_back(Use(cm.usageList, ScannedUsage::Kind::Class, ClassToken(cm.owner)));
            }
        }
    }

    // Shared code cannot name classes that depend on its type arguments: it
    // reads them from the runtime generic data of the class it runs for, whose
    // entries the generic type definition lists; a generic method's code reads
    // the data of its own instance, listed by the method definition.
    void PlanGenericClassUsage(const CodeMethod& cm, const ScannedUsage& usage)
    {
        // Records a class that is known only when the code runs for a concrete type or method. The
        // parameters of the type are in scope, and those of the method too if it is generic.
        TypeDef* scope = cm.method->owner;
        const bool ofMethod = cm.method->IsGenericMethod();
        if (!scope->IsGenericDefinition() && !ofMethod)
            Fail(usage.location,
                 "TV_GENERIC_CLASS belongs in bodies of methods of generic types or of generic methods, not in '" + cm.symbol + "'");
        const TypeSig* sig = ResolveDisplayName(m_Model, usage.text, scope, ofMethod ? cm.method : nullptr);
        // A class without generic parameters is the same for all instances, so it belongs in a
        // normal slot and is refused here.
        if (sig == nullptr || !sig->IsOpen())
            Fail(usage.location,
                 "TV_GENERIC_CLASS takes a class made of " +
                     (ofMethod ? "the generic parameters of '" + cm.method->name + "'" : DisplayName(scope) + "'s parameters") +
                     ", such as T[]; use TV_CLASS for '" + usage.text + "'");
        AddGenericDataUsage(cm, usage, {{kGenericDataClass, TypeIndex(sig)}}, false);
    }

    // A method of a class made of the scope's parameters: the method's
    // instance entry, inflated with the instance's arguments when its data is built,
    // and beside it the callee's erased entry, so shared code calls the
    // callee without looking it up by name.
    void PlanGenericMethodUsage(const CodeMethod& cm, const ScannedUsage& usage)
    {
        // Only non-generic methods of generic types are accepted, so these entries go to the
        // type's data and not to a method's.
        TypeDef* scope = cm.method->owner;
        if (!scope->IsGenericDefinition() || cm.method->IsGenericMethod())
            Fail(usage.location, "TV_GENERIC_METHOD belongs in bodies of methods of generic types, not in '" + cm.symbol + "'");
        const NamedMethod named = FindNamedMethod("TV_GENERIC_METHOD", usage.text, usage.location, scope);
        bool open = named.owner->IsOpen();
        for (const TypeSig* arg : named.methodArgs)
            open = open || arg->IsOpen();
        // At least one parameter of the scope must appear in the owner or in the method's
        // arguments; otherwise TV_METHOD can name the method with a fixed token.
        if (!open)
            Fail(usage.location, "TV_GENERIC_METHOD takes a method of a class made of " + DisplayName(scope) +
                                     "'s parameters; use TV_METHOD for '" + usage.text + "'");
        const int32_t instance = MethodInstanceIndex(named.method, named.owner, named.methodArgs);
        AddGenericDataUsage(cm, usage, {{kGenericDataMethod, instance}, {kGenericDataEntry, instance}}, true);
    }

    // The entries of one usage, listed once per scope; the usage reads the first.
    void AddGenericDataUsage(const CodeMethod& cm, const ScannedUsage& usage, const std::vector<GenericDataEntry>& wanted, bool callee)
    {
        const bool ofMethod = cm.method->IsGenericMethod();
        std::vector<GenericDataEntry>& entries = ofMethod ? m_Plan.methodGenericData[cm.method] : m_Plan.typeGenericData[cm.method->owner];
        // Looks for the wanted entries as one unbroken run, because the usage stores only the
        // index of the first and the rest must follow it directly.
        const auto found = std::search(entries.begin(), entries.end(), wanted.begin(), wanted.end());
        // Taken before the insertion, which may move the vector's storage and make the iterator
        // invalid. With 3 entries and no match, the index is 3 and the new pair takes places 3 and
        // 4.
        const int32_t index = int32_t(found - entries.begin());
        if (found == entries.end())
            entries.insert(entries.end(), wanted.begin(), wanted.end());
        const std::string scopeName = GenericDataScope(*cm.method);
        GenericDataUsage use{Fnv1a(scopeName, false), Fnv1a(usage.text, true), index, ofMethod, callee};
        // Usages are found by the hashes of scope and name. Meeting the same pair with the same
        // index is a repeat and ends here; a different index means that two names share a hash.
        for (const GenericDataUsage& other : m_Plan.genericDataUsages)
            if (other.scopeKey == use.scopeKey && other.nameKey == use.nameKey && other.callee == use.callee)
            {
                if (other.index != use.index)
                    Fail(usage.location, "'" + usage.text + "' shares a usage key with another name of " + scopeName + "; rename one");
                return;
            }
        m_Plan.genericDataUsages.push_back(use);
    }

    void PlanAttributes()
    {
        m_Plan.attributeSets.push_back(nullptr); // index 0 means none
        // Plans one set of attributes and returns its index. The empty set gives 0 without using
        // an entry. Otherwise one generator is made, whose slots are listed in the order in which
        // its code will use them. The set's address is kept, so the model's attribute vectors must
        // not move.
        auto add = [&](const std::vector<CustomAttribute>& set) -> int32_t
        {
            if (set.empty())
                return 0;
            const int32_t index = int32_t(m_Plan.attributeSets.size());
            m_Plan.attributeSets.push_back(&set);
            AttributeGenerator generator;
            generator.customAttributeIndex = index;
            generator.attributes = &set;
            generator.usageList = NewUsageList();
            for (const CustomAttribute& attribute : set)
            {
                if (!HasFunction(attribute.constructor->code))
                    Fail(attribute.location, "the constructor of attribute '" + attribute.attributeClass->fullName + "' has no code");
                generator.slots.push_back(Use(generator.usageList, ScannedUsage::Kind::Method,
                                              EncodedMethod(attribute.constructor, attribute.attributeClass->self)));
                // Pushes exactly one slot for each argument, so that the generator can walk the
                // slots and the arguments together. Strings, types and boxed values need one; a
                // plain number or a null gets UINT32_MAX as a filler.
                auto argument = [&](const Constant& c, const TypeSig* declared)
                {
                    if (c.kind == Constant::Kind::String)
                        generator.slots.push_back(Use(generator.usageList, ScannedUsage::Kind::String, LiteralToken(c.text)));
                    else if (c.kind == Constant::Kind::Type)
                        generator.slots.push_back(Use(generator.usageList, ScannedUsage::Kind::Class,
                                                      MakeUsageToken(MetadataUsageKind::Type, uint32_t(TypeIndex(c.type)))));
                    else if (ElementTypeOf(declared) == TarvicTypeEnum::Object && c.kind != Constant::Kind::Null)
                        generator.slots.push_back(Use(generator.usageList, ScannedUsage::Kind::Class, ClassToken(PrimitiveOf(c))));
                    else
                        generator.slots.push_back(UINT32_MAX);
                };
                for (size_t i = 0; i < attribute.arguments.size(); ++i)
                    argument(attribute.arguments[i], attribute.constructor->params[i].type);
                for (const CustomAttribute::Named& named : attribute.named)
                {
                    // A property needs a slot for its setter before the slot for its value, while
                    // a field has only the value's. Code that reads the slots must make the same
                    // distinction.
                    if (named.setter != nullptr)
                    {
                        if (!HasFunction(named.setter->code))
                            Fail(attribute.location, "the setter '" + named.setter->name + "' of attribute '" +
                                                         attribute.attributeClass->fullName + "' has no code");
                        generator.slots.push_back(Use(generator.usageList, ScannedUsage::Kind::Method,
                                                      EncodedMethod(named.setter, attribute.attributeClass->self)));
                    }
                    argument(named.value, named.field != nullptr ? named.field->type : named.setter->params.back().type);
                }
            }
            m_Plan.attributeGenerators.push_back(std::move(generator));
            return index;
        };
        // Index 0 is stored for members without attributes. Parameters are found by address, so
        // the parameter vectors must stay as they are until WriteMetadata has read the maps.
        for (TypeDef* type : m_Model.types)
        {
            m_TypeAttributes[type] = add(type->attributes);
            for (const auto& f : type->fields)
                m_FieldAttributes[f.get()] = add(f->attributes);
            for (const auto& m : type->methods)
            {
                m_MethodAttributes[m.get()] = add(m->attributes);
                for (const Param& p : m->params)
                    m_ParamAttributes[&p] = add(p.attributes);
            }
            for (const auto& p : type->properties)
                m_PropertyAttributes[p.get()] = add(p->attributes);
            for (const auto& e : type->events)
                m_EventAttributes[e.get()] = add(e->attributes);
        }
    }

    const TypeSig* PrimitiveOf(const Constant& c)
    {
        // Maps a constant's element type to the core library class used for its type record or for
        // boxing it. A type missing from this table or from the model stops generation, with no
        // source file to name.
        static const std::map<TarvicTypeEnum, const char*> kNames = {
            {TarvicTypeEnum::Boolean, "System.Boolean"}, {TarvicTypeEnum::Char, "System.Char"}, {TarvicTypeEnum::I1, "System.SByte"},
            {TarvicTypeEnum::U1, "System.Byte"},         {TarvicTypeEnum::I2, "System.Int16"},  {TarvicTypeEnum::U2, "System.UInt16"},
            {TarvicTypeEnum::I4, "System.Int32"},        {TarvicTypeEnum::U4, "System.UInt32"}, {TarvicTypeEnum::I8, "System.Int64"},
            {TarvicTypeEnum::U8, "System.UInt64"},       {TarvicTypeEnum::R4, "System.Single"}, {TarvicTypeEnum::R8, "System.Double"},
            {TarvicTypeEnum::String, "System.String"},
        };
        const auto it = kNames.find(c.elementType);
        TypeDef* def = it == kNames.end() ? nullptr : m_Model.Find(it->second);
        if (def == nullptr)
            Fail({"<program>", 0}, "the core library lacks the class of a constant");
        return m_Model.sigs.Def(def);
    }

    // The normalised form of a signature for the unresolved-call stubs:
    // references become System.Object, enums their underlying type, Boolean
    // SByte and Char Int16.
    const TypeSig* Normalise(const TypeSig* type, bool byRef)
    {
        // The by-reference test comes first, so a reference to an enum or a Boolean also becomes
        // System.Object. Enums are reduced to their underlying type, which goes through the same
        // steps again.
        if (byRef || IsReferenceSig(type))
            return m_Model.sigs.Def(m_Model.object);
        if (type->kind == TypeSig::Kind::Def && type->def->kind == TypeDef::Kind::Enum)
            return Normalise(type->def->enumUnderlying, false);
        // If the model lacks the replacement class, the type is returned unchanged.
        if (ElementTypeOf(type) == TarvicTypeEnum::Boolean)
            if (TypeDef* d = m_Model.Find("System.SByte"))
                return m_Model.sigs.Def(d);
        if (ElementTypeOf(type) == TarvicTypeEnum::Char)
            if (TypeDef* d = m_Model.Find("System.Int16"))
                return m_Model.sigs.Def(d);
        return type;
    }

    void PlanUnresolvedStubs()
    {
        // Collects the different signatures found in the vtables of closed, non-interface types,
        // each reduced to its normal form. A method taking a string and one taking another class,
        // with the same return type, both reduce to System.Object and share one stub.
        std::set<std::string> seen;
        for (const auto& instance : m_Model.instances)
        {
            if (instance->sig->IsOpen() || instance->sig->def->IsInterface())
                continue;
            for (const VSlot& slot : instance->sig->def->vtable)
            {
                const TypeSig* owner = SeenThrough(m_Model, slot.owner, instance->sig, nullptr, {});
                if (owner->IsOpen() || slot.method->IsGenericMethod())
                    continue;
                UnresolvedStub stub;
                std::string key;
                auto add = [&](const TypeSig* type, bool byRef, bool isReturn)
                {
                    const TypeSig* normal = ElementTypeOf(type) == TarvicTypeEnum::Void ? type : Normalise(type, byRef);
                    // The return type is added first, so types[0] is the return and the parameters
                    // follow. Void is kept as it is, since it has no normal form.
                    stub.types.push_back(TypeIndex(normal));
                    const std::string cpp = ElementTypeOf(normal) == TarvicTypeEnum::Void ? "void" : CppType(m_Plan, normal);
                    if (isReturn)
                        stub.returnType = cpp;
                    else
                        stub.paramTypes.push_back(cpp);
                    key += normal->key + ",";
                };
                add(SeenThrough(m_Model, slot.method->returnType, owner, slot.method, {}), false, true);
                for (const Param& p : slot.method->params)
                    add(SeenThrough(m_Model, p.type, owner, slot.method, {}), p.byRef, false);
                // The key holds the normalised types in that same order, so only the first method
                // with a given shape adds a stub.
                if (seen.insert(key).second)
                    m_Plan.unresolved.push_back(std::move(stub));
            }
        }
    }

    // The metadata file -------------------------------------------------------

    int32_t String(const std::string& text)
    {
        // Returns the byte offset of a zero-terminated string in the table. After the empty string
        // at 0, a first name Foo takes bytes 1 to 4 and the next name starts at 5. Repeated names
        // share one offset.
        const auto it = m_Strings.find(text);
        if (it != m_Strings.end())
            return it->second;
        const int32_t index = int32_t(m_StringBytes.size());
        m_StringBytes.insert(m_StringBytes.end(), text.begin(), text.end());
        m_StringBytes.push_back(0);
        m_Strings.emplace(text, index);
        return index;
    }

    int32_t DefaultData(const Constant& c)
    {
        // Null and absent values have no bytes, so -1 is given instead of an offset.
        if (c.kind == Constant::Kind::Null || c.kind == Constant::Kind::None)
            return -1;
        const int32_t at = int32_t(m_DefaultData.size());
        switch (c.kind)
        {
        case Constant::Kind::String:
        {
            // A string is stored as a four-byte length and its bytes, without a terminator.
            const int32_t length = int32_t(c.text.size());
            Append(m_DefaultData, length);
            m_DefaultData.insert(m_DefaultData.end(), c.text.begin(), c.text.end());
            break;
        }
        case Constant::Kind::Real:
            if (c.elementType == TarvicTypeEnum::R4)
                Append(m_DefaultData, float(c.real));
            else
                Append(m_DefaultData, c.real);
            break;
        default:
        {
            // Integers take the width of their type, and types not listed take 8 bytes. They are
            // written lowest byte first: 0x0102 as a two-byte value becomes 02 01.
            uint32_t size = 8;
            switch (c.elementType)
            {
            case TarvicTypeEnum::Boolean:
            case TarvicTypeEnum::I1:
            case TarvicTypeEnum::U1:
                size = 1;
                break;
            case TarvicTypeEnum::Char:
            case TarvicTypeEnum::I2:
            case TarvicTypeEnum::U2:
                size = 2;
                break;
            case TarvicTypeEnum::I4:
            case TarvicTypeEnum::U4:
                size = 4;
                break;
            default:
                break;
            }
            for (uint32_t i = 0; i < size; ++i)
                m_DefaultData.push_back(uint8_t(c.bits >> (8 * i)));
            break;
        }
        }
        return at;
    }

    int32_t ConstantType(const Constant& c)
    {
        // A null has no primitive type to record, so it is typed as the string class if it was
        // declared as a string and as the object class otherwise.
        if (c.kind == Constant::Kind::Null)
            return TypeIndex(c.elementType == TarvicTypeEnum::String ? m_Model.sigs.Def(m_Model.string) : m_Model.sigs.Def(m_Model.object));
        return TypeIndex(PrimitiveOf(c));
    }

    static uint16_t ParamTypeAttrs(const Param& p) { return p.attrs; }

    void WriteMetadata();
    void WriteGenericData(const TypeDef* type, tarvic::vm::TarvicTypeDefinition& def, std::vector<uint8_t>& entries);
    void WriteMethodGenericData(const Method* m, tarvic::vm::TarvicMethodDefinition& def, std::vector<uint8_t>& entries);

    Plan& m_Plan;
    ProgramModel& m_Model;
    // Symbol to position in m_Plan.methods. Used for attaching bodies and for finding the
    // functions that instances share.
    std::map<std::string, size_t> m_BySymbol;
    // Signatures whose methods are already in the plan, kept so that instances with a common form
    // add them once.
    std::set<const TypeSig*> m_CodeOwners;
    std::vector<const TypeSig*> m_SharingInstances; // instantiated, code owned by their shared form
    // Positions in m_Plan.methodPointers. Abstract methods and methods of generic definitions are
    // absent, and WriteMetadata gives them -1.
    std::map<const Method*, int32_t> m_MethodPointerIndex;
    std::map<const CodeMethod*, std::pair<const Method*, const TypeSig*>> m_BaseConstructors;
    std::map<const TypeDef*, int32_t> m_TypeAttributes;
    std::map<const Field*, int32_t> m_FieldAttributes;
    std::map<const Method*, int32_t> m_MethodAttributes;
    std::map<const Param*, int32_t> m_ParamAttributes;
    std::map<const Property*, int32_t> m_PropertyAttributes;
    std::map<const Event*, int32_t> m_EventAttributes;
    // Offsets into m_StringBytes by text.
    std::map<std::string, int32_t> m_Strings;
    std::vector<uint8_t> m_StringBytes;
    std::vector<uint8_t> m_DefaultData;
};

void Planner::WriteGenericData(const TypeDef* type, tarvic::vm::TarvicTypeDefinition& def, std::vector<uint8_t>& entries)
{
    def.rgctxStartIndex = -1;
    def.rgctxCount = 0;
    const auto it = m_Plan.typeGenericData.find(type);
    if (it == m_Plan.typeGenericData.end())
        return;
    // The start counts entries, not bytes: with three records already in the table it is 3. A type
    // without generic data keeps -1 and a count of 0.
    def.rgctxStartIndex = int32_t(entries.size() / sizeof(tarvic::vm::TarvicRgctxDefinition));
    def.rgctxCount = int32_t(it->second.size());
    for (const GenericDataEntry& entry : it->second)
        Append(entries, tarvic::vm::TarvicRgctxDefinition{entry.kind, entry.data});
}

void Planner::WriteMethodGenericData(const Method* m, tarvic::vm::TarvicMethodDefinition& def, std::vector<uint8_t>& entries)
{
    def.rgctxStartIndex = -1;
    def.rgctxCount = 0;
    const auto it = m_Plan.methodGenericData.find(m);
    if (it == m_Plan.methodGenericData.end())
        return;
    // Methods append to the same table as types, so a type's entries are followed by those of its
    // methods. Each owner's run must be written in one go to stay unbroken.
    def.rgctxStartIndex = int32_t(entries.size() / sizeof(tarvic::vm::TarvicRgctxDefinition));
    def.rgctxCount = int32_t(it->second.size());
    for (const GenericDataEntry& entry : it->second)
        Append(entries, tarvic::vm::TarvicRgctxDefinition{entry.kind, entry.data});
}

void Planner::WriteMetadata()
{
    using namespace tarvic::vm;
    // One byte vector per table. The outer vector keeps its size, so references to a table stay
    // valid while others grow.
    std::vector<std::vector<uint8_t>> tables(kMetadataTableCount);
    auto table = [&](MetadataTable t) -> std::vector<uint8_t>& { return tables[size_t(t)]; };
    // Puts the empty string at offset 0 before any name is added.
    String("");

    // Methods, parameters and their defaults, by type.
    TarvicMethodDefinition placeholder{};
    placeholder.declaringType = -1;
    placeholder.returnType = TypeIndex(m_Model.sigs.Def(m_Model.voidType));
    placeholder.genericContainerIndex = -1;
    placeholder.methodIndex = -1;
    placeholder.invokerIndex = -1;
    placeholder.reversePInvokeWrapperIndex = -1;
    placeholder.rgctxStartIndex = -1;
    placeholder.slot = 0xFFFF;
    // Fills row 0, so that real methods start at 1 as NumberDefinitions numbered them.
    // methodCursor starts at 1 for the same reason.
    Append(table(MetadataTable::Methods), placeholder);

    int32_t paramIndex = 0;
    int32_t fieldCursor = 0, methodCursor = 1, eventCursor = 0, propertyCursor = 0, nestedCursor = 0, interfaceCursor = 0;
    int32_t vtableCursor = 0, offsetCursor = 0;
    // Tokens count from 1 within each assembly, unlike the indices, which run through the whole
    // program.
    std::map<const Assembly*, uint32_t> methodTokens, fieldTokens, paramTokens, propertyTokens, eventTokens, typeTokens;
    std::vector<TarvicTypeDefinition> definitions;

    for (TypeDef* type : m_Model.types)
    {
        const Layout& layout = type->layout;
        (void)layout;
        TarvicTypeDefinition def{};
        def.nameIndex = String(type->name);
        def.namespaceIndex = String(type->declaring != nullptr ? std::string() : type->ns); // nested types have none
        def.customAttributeIndex = m_TypeAttributes[type];
        def.byvalTypeIndex = TypeIndex(type->self);
        def.byrefTypeIndex = TypeIndex(type->self, true);
        def.declaringTypeIndex = type->declaring != nullptr ? TypeIndex(type->declaring->self) : -1;
        def.parentIndex = type->parent != nullptr ? TypeIndex(type->parent) : -1;
        def.elementTypeIndex = type->kind == TypeDef::Kind::Enum ? TypeIndex(type->enumUnderlying) : -1;
        WriteGenericData(type, def, table(MetadataTable::RgctxEntries));
        def.genericContainerIndex = type->IsGenericDefinition() ? m_Plan.typeContainer.at(type) : -1;
        def.delegateWrapperFromManagedToNativeIndex = DelegateWrapperIndex(m_Plan, type);
        def.marshalingFunctionsIndex = -1;
        def.ccwFunctionIndex = -1;
        def.guidIndex = -1;
        def.flags = type->attrs;
        // Each start is the cursor's value before this type's rows are added. The loops below
        // append the rows, and only then is the cursor moved on by their number.
        def.fieldStart = fieldCursor;
        def.methodStart = methodCursor;
        def.eventStart = eventCursor;
        def.propertyStart = propertyCursor;
        def.nestedTypesStart = nestedCursor;
        def.interfacesStart = interfaceCursor;
        def.vtableStart = vtableCursor;
        def.interfaceOffsetsStart = offsetCursor;
        def.methodCount = uint16_t(type->methods.size());
        def.propertyCount = uint16_t(type->properties.size());
        def.fieldCount = uint16_t(type->fields.size());
        def.eventCount = uint16_t(type->events.size());
        def.nestedTypeCount = uint16_t(type->nested.size());
        def.vtableCount = uint16_t(type->vtable.size());
        def.interfacesCount = uint16_t(type->interfaces.size());
        def.interfaceOffsetsCount = uint16_t(type->interfaceOffsets.size());
        if (type->methods.size() > 0xFFFF || type->fields.size() > 0xFFFF || type->vtable.size() > 0xFFFF)
            Fail(type->location, "'" + type->fullName + "' has more than 65,535 members or slots");
        // Packs the type's yes-or-no facts and its packing code into one word; the packing code is
        // shifted above the single flags.
        uint32_t bits = 0;
        bits |= type->IsValueType() ? kTypeBitValueType : 0;
        bits |= type->kind == TypeDef::Kind::Enum ? kTypeBitEnum : 0;
        bits |= type->hasFinalizer ? kTypeBitHasFinalizer : 0;
        bits |= type->hasCctor ? kTypeBitHasCctor : 0;
        bits |= type->blittable ? kTypeBitBlittable : 0;
        bits |= type->imported ? kTypeBitImported : 0;
        bits |= type->packingCode << kTypeBitPackingShift;
        def.bitfield = bits;
        // The count is raised before use, so the first type of an assembly gets 0x02000001. The
        // other kinds of member below use the same scheme with their own high byte.
        def.token = 0x02000000u | ++typeTokens[type->assembly];
        definitions.push_back(def);

        for (const auto& f : type->fields)
        {
            TarvicFieldDefinition field{};
            field.nameIndex = String(f->name);
            // The attributes are part of the type record, so fields of one type with different
            // attributes refer to different records.
            field.typeIndex = TypeIndex(f->type, false, f->attrs);
            field.customAttributeIndex = m_FieldAttributes[f.get()];
            field.token = 0x04000000u | ++fieldTokens[type->assembly];
            Append(table(MetadataTable::Fields), field);
            if (f->IsLiteral() && f->constant)
            {
                TarvicFieldDefaultValue value{};
                // The cursor still stands at the type's first field here. With a cursor of 10, the
                // field at position 2 is number 12.
                value.fieldIndex = fieldCursor + f->position;
                value.typeIndex = ConstantType(*f->constant);
                value.dataIndex = DefaultData(*f->constant);
                Append(table(MetadataTable::FieldDefaultValues), value);
            }
        }
        fieldCursor += int32_t(type->fields.size());

        for (const auto& m : type->methods)
        {
            TarvicMethodDefinition method{};
            method.nameIndex = String(m->name);
            method.declaringType = type->index;
            method.returnType = TypeIndex(m->returnType, m->returnByRef);
            method.parameterStart = paramIndex;
            method.customAttributeIndex = m_MethodAttributes[m.get()];
            method.genericContainerIndex = m->IsGenericMethod() ? m_Plan.methodContainer.at(m.get()) : -1;
            const auto pointer = m_MethodPointerIndex.find(m.get());
            // -1 means that no function is found through the definition. Code of generic instances
            // is reached through the generic method table instead.
            method.methodIndex = pointer != m_MethodPointerIndex.end() ? pointer->second : -1;
            const auto code = m_Plan.codeByDefinition.find(m.get());
            method.invokerIndex = code != m_Plan.codeByDefinition.end() ? m_Plan.methods[code->second].invoker : -1;
            method.reversePInvokeWrapperIndex = ReversePInvokeWrapperIndex(m_Plan, m.get());
            WriteMethodGenericData(m.get(), method, table(MetadataTable::RgctxEntries));
            method.token = 0x06000000u | ++methodTokens[type->assembly];
            method.flags = m->flags;
            method.iflags = m->iflags;
            // 0xFFFF marks a method without a virtual slot.
            method.slot = m->slot >= 0 ? uint16_t(m->slot) : uint16_t(0xFFFF);
            method.parameterCount = uint16_t(m->params.size());
            Append(table(MetadataTable::Methods), method);
            for (size_t i = 0; i < m->params.size(); ++i)
            {
                const Param& p = m->params[i];
                TarvicParameterDefinition param{};
                param.nameIndex = String(p.name);
                param.token = 0x08000000u | ++paramTokens[type->assembly];
                param.customAttributeIndex = m_ParamAttributes[&p];
                param.typeIndex = TypeIndex(p.type, p.byRef, ParamTypeAttrs(p));
                Append(table(MetadataTable::Parameters), param);
                if (p.defaultValue)
                {
                    TarvicParameterDefaultValue value{};
                    // paramIndex moves on only after all the method's parameters are written, so
                    // adding i gives this parameter's row.
                    value.parameterIndex = paramIndex + int32_t(i);
                    value.typeIndex = ConstantType(*p.defaultValue);
                    value.dataIndex = DefaultData(*p.defaultValue);
                    Append(table(MetadataTable::ParameterDefaultValues), value);
                }
            }
            paramIndex += int32_t(m->params.size());
        }
        methodCursor += int32_t(type->methods.size());

        for (const auto& p : type->properties)
        {
            TarvicPropertyDefinition property{};
            property.nameIndex = String(p->name);
            // Accessors are stored as positions within the type's own methods, not as program-wide
            // indices; -1 means that the accessor does not exist.
            property.get = p->getter != nullptr ? p->getter->position : -1;
            property.set = p->setter != nullptr ? p->setter->position : -1;
            property.attrs = p->attrs;
            property.customAttributeIndex = m_PropertyAttributes[p.get()];
            property.token = 0x17000000u | ++propertyTokens[type->assembly];
            Append(table(MetadataTable::Properties), property);
        }
        propertyCursor += int32_t(type->properties.size());
        for (const auto& e : type->events)
        {
            TarvicEventDefinition event{};
            event.nameIndex = String(e->name);
            event.typeIndex = TypeIndex(e->type);
            event.add = e->add != nullptr ? e->add->position : -1;
            event.remove = e->remove != nullptr ? e->remove->position : -1;
            event.raise = -1;
            event.customAttributeIndex = m_EventAttributes[e.get()];
            event.token = 0x14000000u | ++eventTokens[type->assembly];
            Append(table(MetadataTable::Events), event);
        }
        eventCursor += int32_t(type->events.size());
        for (TypeDef* nested : type->nested)
            Append(table(MetadataTable::NestedTypes), int32_t(nested->index));
        nestedCursor += int32_t(type->nested.size());
        for (const TypeSig* iface : type->interfaces)
            Append(table(MetadataTable::Interfaces), TypeIndex(iface));
        interfaceCursor += int32_t(type->interfaces.size());
        for (const VSlot& slot : type->vtable)
            Append(table(MetadataTable::VTableMethods), slot.method != nullptr ? EncodedMethod(slot.method, slot.owner) : 0u);
        // Each slot was written as an encoded method, with 0 for an empty one. That cannot be
        // mistaken for a method, because index 0 is kept as a placeholder.
        vtableCursor += int32_t(type->vtable.size());
        for (const InterfaceOffset& offset : type->interfaceOffsets)
            Append(table(MetadataTable::InterfaceOffsets), TarvicInterfaceOffsetPair{TypeIndex(offset.interfaceType), offset.offset});
        offsetCursor += int32_t(type->interfaceOffsets.size());
    }
    for (const TarvicTypeDefinition& def : definitions)
        Append(table(MetadataTable::TypeDefinitions), def);

    // Generic containers and parameters.
    for (TypeDef* type : m_Model.types)
    {
        // Writes a container and its parameters. The rows must come in the order in which
        // NumberDefinitions gave out the numbers, each type before its methods, because other
        // records already use those numbers.
        auto container = [&](int32_t owner, const std::vector<std::string>& names, bool isMethod, int32_t containerIndex, int32_t start)
        {
            Append(table(MetadataTable::GenericContainers), TarvicGenericContainer{owner, int32_t(names.size()), isMethod ? 1 : 0, start});
            for (size_t i = 0; i < names.size(); ++i)
                Append(table(MetadataTable::GenericParameters),
                       TarvicGenericParameter{containerIndex, String(names[i]), 0, 0, uint16_t(i), 0});
        };
        if (type->IsGenericDefinition())
            container(type->index, type->genericParams, false, m_Plan.typeContainer.at(type), m_Plan.typeGenericParamStart.at(type));
        for (const auto& m : type->methods)
            if (m->IsGenericMethod())
                container(m_Plan.methodIndex.at(m.get()), m->genericParams, true, m_Plan.methodContainer.at(m.get()),
                          m_Plan.methodGenericParamStart.at(m.get()));
    }

    // Images and assemblies.
    for (const auto& assembly : m_Model.assemblies)
    {
        TarvicImageDefinition image{};
        image.nameIndex = String(assembly->name + ".dll");
        image.assemblyIndex = assembly->index;
        // An assembly's types must lie together in the model, since only the first index and a
        // count are stored. An assembly without types gets the end of the list as its start, with
        // a count of 0.
        image.typeStart = assembly->types.empty() ? int32_t(m_Model.types.size()) : assembly->types.front()->index;
        image.typeCount = uint32_t(assembly->types.size());
        image.entryPointIndex = -1;
        image.token = 1;
        Append(table(MetadataTable::Images), image);
        TarvicAssemblyDefinition record{};
        record.imageIndex = assembly->index;
        record.customAttributeIndex = 0;
        record.referencedAssemblyStart = -1;
        record.referencedAssemblyCount = 0;
        record.aname.nameIndex = String(assembly->name);
        record.aname.cultureIndex = -1;
        record.aname.hashValueIndex = -1;
        record.aname.publicKeyIndex = -1;
        record.aname.major = assembly->version[0];
        record.aname.minor = assembly->version[1];
        record.aname.build = assembly->version[2];
        record.aname.revision = assembly->version[3];
        if (assembly->isCoreLibrary)
        {
            // The core library's major version is fixed at 2 whatever the assembly states, while
            // the other three parts keep their values.
            record.aname.major = 2;
        }
        Append(table(MetadataTable::Assemblies), record);
    }

    // Usages.
    for (const UsageList& list : m_Plan.usageLists)
    {
        // Starts count pairs, not bytes. Each list gets one row, even when empty, so a usageList
        // number from the plan is also its row here.
        const int32_t start = int32_t(table(MetadataTable::UsagePairs).size() / sizeof(TarvicUsagePair));
        for (const auto& [slot, token] : list.pairs)
            Append(table(MetadataTable::UsagePairs), TarvicUsagePair{slot, token});
        Append(table(MetadataTable::UsageLists), TarvicUsageList{start, uint32_t(list.pairs.size())});
    }
    for (const auto& [typeIndex, position] : m_Plan.fieldRefs)
        Append(table(MetadataTable::FieldReferences), TarvicFieldReference{typeIndex, position});
    for (const std::string& literal : m_Plan.literals)
    {
        std::vector<uint8_t>& data = table(MetadataTable::StringLiteralData);
        // The offset is read before the literal's bytes are added. The length is stored beside it,
        // so the data needs no terminators and a literal may contain zero bytes.
        Append(table(MetadataTable::StringLiterals), TarvicStringLiteral{uint32_t(literal.size()), int32_t(data.size())});
        data.insert(data.end(), literal.begin(), literal.end());
    }

    // Custom attributes: range 0 stays empty.
    for (size_t i = 0; i < m_Plan.attributeSets.size(); ++i)
    {
        // Dividing by 4 turns bytes into entries, as the table holds four-byte type indices. One
        // range is written per set, so the customAttributeIndex values given by PlanAttributes are
        // the row numbers.
        const int32_t start = int32_t(table(MetadataTable::AttributeTypes).size() / 4);
        const std::vector<CustomAttribute>* set = m_Plan.attributeSets[i];
        if (set != nullptr)
            for (const CustomAttribute& attribute : *set)
                Append(table(MetadataTable::AttributeTypes), TypeIndex(attribute.attributeClass->self));
        Append(table(MetadataTable::AttributeTypeRanges), TarvicAttributeTypeRange{start, set != nullptr ? int32_t(set->size()) : 0});
    }
    for (const UnresolvedStub& stub : m_Plan.unresolved)
    {
        const int32_t start = int32_t(table(MetadataTable::UnresolvedCallParameterTypes).size() / 4);
        for (int32_t type : stub.types)
            Append(table(MetadataTable::UnresolvedCallParameterTypes), type);
        Append(table(MetadataTable::UnresolvedCallParameterRanges), TarvicUnresolvedCallRange{start, int32_t(stub.types.size())});
    }
    // Copied only now, when the last name and default value have been added; a String call after
    // this line would give an offset that the file does not hold.
    table(MetadataTable::Strings) = m_StringBytes;
    table(MetadataTable::DefaultValueData) = m_DefaultData;

    // Header, then each table at an 8-aligned offset in header order.
    std::vector<uint8_t>& out = m_Plan.metadata;
    // Reserves room for the header, which can be filled in only once the offsets are known.
    out.assign(kMetadataHeaderSize, 0);
    TarvicGlobalMetadataHeader header{};
    std::memcpy(header.magic, "TVMD", 4);
    for (uint32_t t = 0; t < kMetadataTableCount; ++t)
    {
        while (out.size() % 8 != 0)
            out.push_back(0);
        // The offset is taken after the padding and the size leaves the padding out. If the file
        // is 117 bytes long, three zeros are added and the table starts at 120.
        header.tables[t].offset = uint32_t(out.size());
        header.tables[t].size = uint32_t(tables[t].size());
        out.insert(out.end(), tables[t].begin(), tables[t].end());
    }
    while (out.size() % 8 != 0)
        out.push_back(0);
    // The header must be in place before hashing, so that the table offsets and sizes count
    // towards the build id.
    std::memcpy(out.data(), &header, sizeof(header));
    // The build id: FNV-1a over the file with its own four bytes zero.
    uint32_t hash = 2166136261u;
    for (uint8_t b : out)
    {
        hash ^= b;
        hash *= 16777619u;
    }
    m_Plan.buildId = hash;
    // Stored after the hash is complete, directly behind the four magic bytes. Anyone checking the
    // id must treat these four bytes as zero.
    std::memcpy(out.data() + 4, &hash, 4);
}
} // namespace

// Plans the whole program and returns the result. The plan points to the model, so the model must
// outlive it. Planning may add instances to the model, which is why the caller computes layouts
// and symbols again before writing sources.
std::unique_ptr<Plan> PlanProgram(ProgramModel& model)
{
    auto plan = std::make_unique<Plan>();
    plan->model = &model;
    Planner planner(*plan);
    planner.Run();
    return plan;
}
} // namespace tvgen
