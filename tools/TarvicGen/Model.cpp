#include "tools/TarvicGen/Model.h"

#include <cstdio>

namespace tvgen
{
bool TypeSig::IsOpen() const
{
    switch (kind)
    {
    case Kind::Var:
    case Kind::MVar:
        return true;
    case Kind::GenericInst:
        for (const TypeSig* arg : args)
            if (arg->IsOpen())
                return true;
        return false;
    case Kind::SzArray:
    case Kind::Array:
    case Kind::Pointer:
        return element->IsOpen();
    default:
        return false;
    }
}

bool TypeDef::IsPrimitive() const
{
    return elementType != TarvicTypeEnum::Class && elementType != TarvicTypeEnum::ValueType;
}

const TypeSig* TypeTable::Intern(TypeSig sig)
{
    const auto it = m_Sigs.find(sig.key);
    if (it != m_Sigs.end())
        return it->second.get();
    auto stored = std::make_unique<TypeSig>(std::move(sig));
    const TypeSig* result = stored.get();
    m_Sigs.emplace(result->key, std::move(stored));
    m_Order.push_back(result);
    return result;
}

const TypeSig* TypeTable::Def(TypeDef* def)
{
    TypeSig sig;
    sig.kind = TypeSig::Kind::Def;
    sig.def = def;
    sig.key = def->fullName;
    return Intern(std::move(sig));
}

const TypeSig* TypeTable::Instance(TypeDef* def, std::vector<const TypeSig*> args)
{
    TypeSig sig;
    sig.kind = TypeSig::Kind::GenericInst;
    sig.def = def;
    sig.key = def->fullName + "<";
    for (size_t i = 0; i < args.size(); ++i)
        sig.key += (i == 0 ? "" : ",") + args[i]->key;
    sig.key += ">";
    sig.args = std::move(args);
    return Intern(std::move(sig));
}

const TypeSig* TypeTable::SzArray(const TypeSig* element)
{
    TypeSig sig;
    sig.kind = TypeSig::Kind::SzArray;
    sig.element = element;
    sig.rank = 1;
    sig.key = element->key + "[]";
    return Intern(std::move(sig));
}

const TypeSig* TypeTable::Array(const TypeSig* element, int rank)
{
    TypeSig sig;
    sig.kind = TypeSig::Kind::Array;
    sig.element = element;
    sig.rank = rank;
    sig.key = element->key + "[" + std::string(size_t(rank - 1), ',') + (rank == 1 ? "*" : "") + "]";
    return Intern(std::move(sig));
}

const TypeSig* TypeTable::Pointer(const TypeSig* element)
{
    TypeSig sig;
    sig.kind = TypeSig::Kind::Pointer;
    sig.element = element;
    sig.key = element->key + "*";
    return Intern(std::move(sig));
}

const TypeSig* TypeTable::Var(const TypeDef* owner, int index)
{
    TypeSig sig;
    sig.kind = TypeSig::Kind::Var;
    sig.varOwner = owner;
    sig.genericIndex = index;
    sig.key = "!" + owner->fullName + ":" + std::to_string(index);
    return Intern(std::move(sig));
}

const TypeSig* TypeTable::MVar(const Method* owner, int index)
{
    TypeSig sig;
    sig.kind = TypeSig::Kind::MVar;
    sig.mvarOwner = owner;
    sig.genericIndex = index;
    char address[32];
    std::snprintf(address, sizeof(address), "%p", static_cast<const void*>(owner));
    sig.key = "!!" + std::string(address) + ":" + std::to_string(index);
    return Intern(std::move(sig));
}

const TypeSig* TypeTable::Substitute(const TypeSig* sig, const TypeDef* owner, const std::vector<const TypeSig*>& args)
{
    switch (sig->kind)
    {
    case TypeSig::Kind::Var:
        if (sig->varOwner == owner && size_t(sig->genericIndex) < args.size())
            return args[size_t(sig->genericIndex)];
        return sig;
    case TypeSig::Kind::GenericInst:
    {
        std::vector<const TypeSig*> substituted;
        for (const TypeSig* arg : sig->args)
            substituted.push_back(Substitute(arg, owner, args));
        return Instance(sig->def, std::move(substituted));
    }
    case TypeSig::Kind::SzArray:
        return SzArray(Substitute(sig->element, owner, args));
    case TypeSig::Kind::Array:
        return Array(Substitute(sig->element, owner, args), sig->rank);
    case TypeSig::Kind::Pointer:
        return Pointer(Substitute(sig->element, owner, args));
    default:
        return sig;
    }
}

const TypeSig* TypeTable::SubstituteMethod(const TypeSig* sig, const Method* owner, const std::vector<const TypeSig*>& args)
{
    switch (sig->kind)
    {
    case TypeSig::Kind::MVar:
        if (sig->mvarOwner == owner && size_t(sig->genericIndex) < args.size())
            return args[size_t(sig->genericIndex)];
        return sig;
    case TypeSig::Kind::GenericInst:
    {
        std::vector<const TypeSig*> substituted;
        for (const TypeSig* arg : sig->args)
            substituted.push_back(SubstituteMethod(arg, owner, args));
        return Instance(sig->def, std::move(substituted));
    }
    case TypeSig::Kind::SzArray:
        return SzArray(SubstituteMethod(sig->element, owner, args));
    case TypeSig::Kind::Array:
        return Array(SubstituteMethod(sig->element, owner, args), sig->rank);
    case TypeSig::Kind::Pointer:
        return Pointer(SubstituteMethod(sig->element, owner, args));
    default:
        return sig;
    }
}

std::string StripArity(const std::string& name)
{
    const size_t tick = name.find('`');
    return tick == std::string::npos ? name : name.substr(0, tick);
}

namespace
{
std::string QualifiedName(const TypeDef* def)
{
    if (def->declaring != nullptr)
        return QualifiedName(def->declaring) + "+" + StripArity(def->name);
    return (def->ns.empty() ? "" : def->ns + ".") + StripArity(def->name);
}
} // namespace

std::string DisplayName(const TypeDef* def)
{
    std::string out = QualifiedName(def);
    if (!def->genericParams.empty())
    {
        out += "<";
        for (size_t i = 0; i < def->genericParams.size(); ++i)
            out += (i == 0 ? "" : ",") + def->genericParams[i];
        out += ">";
    }
    return out;
}

std::string DisplayName(const TypeSig* sig)
{
    switch (sig->kind)
    {
    case TypeSig::Kind::Def:
        return DisplayName(sig->def);
    case TypeSig::Kind::GenericInst:
    {
        std::string out = QualifiedName(sig->def) + "<";
        for (size_t i = 0; i < sig->args.size(); ++i)
            out += (i == 0 ? "" : ",") + DisplayName(sig->args[i]);
        return out + ">";
    }
    case TypeSig::Kind::SzArray:
        return DisplayName(sig->element) + "[]";
    case TypeSig::Kind::Array:
        return DisplayName(sig->element) + "[" + std::string(size_t(sig->rank - 1), ',') + "]";
    case TypeSig::Kind::Pointer:
        return DisplayName(sig->element) + "*";
    case TypeSig::Kind::Var:
        return sig->varOwner->genericParams[size_t(sig->genericIndex)];
    case TypeSig::Kind::MVar:
        return sig->mvarOwner->genericParams[size_t(sig->genericIndex)];
    }
    return "";
}

std::string MethodDisplayName(const Method* method, const TypeSig* owner, const std::vector<const TypeSig*>& methodArgs, TypeTable& sigs)
{
    std::string out = DisplayName(owner) + "::" + method->name;
    if (!methodArgs.empty())
    {
        out += "<";
        for (size_t i = 0; i < methodArgs.size(); ++i)
            out += (i == 0 ? "" : ",") + DisplayName(methodArgs[i]);
        out += ">";
    }
    out += "(";
    for (size_t i = 0; i < method->params.size(); ++i)
    {
        const TypeSig* type = method->params[i].type;
        if (owner->kind == TypeSig::Kind::GenericInst)
            type = sigs.Substitute(type, owner->def, owner->args);
        if (!methodArgs.empty())
            type = sigs.SubstituteMethod(type, method, methodArgs);
        out += (i == 0 ? "" : ",") + DisplayName(type) + (method->params[i].byRef ? "&" : "");
    }
    return out + ")";
}

TarvicTypeEnum ElementTypeOf(const TypeSig* sig)
{
    switch (sig->kind)
    {
    case TypeSig::Kind::Def:
        return sig->def->elementType;
    case TypeSig::Kind::GenericInst:
        return TarvicTypeEnum::GenericInst;
    case TypeSig::Kind::SzArray:
        return TarvicTypeEnum::SzArray;
    case TypeSig::Kind::Array:
        return TarvicTypeEnum::Array;
    case TypeSig::Kind::Pointer:
        return TarvicTypeEnum::Ptr;
    case TypeSig::Kind::Var:
        return TarvicTypeEnum::Var;
    case TypeSig::Kind::MVar:
        return TarvicTypeEnum::MVar;
    }
    return TarvicTypeEnum::End;
}

bool IsValueTypeSig(const TypeSig* sig)
{
    return (sig->kind == TypeSig::Kind::Def || sig->kind == TypeSig::Kind::GenericInst) && sig->def->IsValueType();
}

bool IsReferenceSig(const TypeSig* sig)
{
    switch (sig->kind)
    {
    case TypeSig::Kind::Def:
    case TypeSig::Kind::GenericInst:
        return !sig->def->IsValueType() && sig->def->elementType != TarvicTypeEnum::Void &&
               sig->def->elementType != TarvicTypeEnum::TypedByRef;
    case TypeSig::Kind::SzArray:
    case TypeSig::Kind::Array:
        return true;
    default:
        return false;
    }
}
} // namespace tvgen
