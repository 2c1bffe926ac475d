#include "tools/TarvicGen/Marshalling.h"

#include <sstream>

#include "tools/TarvicGen/Generator.h"
#include "tools/TarvicGen/Layout.h"

namespace tvgen
{
namespace
{
constexpr const char* kCallbackAttribute = "MonoPInvokeCallbackAttribute";

// Values that cross a native call unchanged: numbers, native integers,
// pointers, enums and blittable structs. Characters and booleans have native
// forms of their own and are left out.
bool CrossesUnchanged(const TypeSig* sig, bool isReturn)
{
    if (ElementTypeOf(sig) == TarvicTypeEnum::Void)
        return isReturn;
    return IsBlittableSig(sig);
}

// The first parameter (or "return") that does not cross unchanged; empty when
// all do.
std::string FirstUnmarshalable(const Method& method)
{
    if (method.returnByRef || !CrossesUnchanged(method.returnType, true))
        return "its return type";
    for (const Param& p : method.params)
        if (p.byRef || !CrossesUnchanged(p.type, false))
            return "parameter '" + p.name + "'";
    return std::string();
}

// As FirstUnmarshalable, with by-reference parameters of such values passed
// as their address.
std::string FirstWithoutNativeForm(const Method& method)
{
    if (method.returnByRef || !CrossesUnchanged(method.returnType, true))
        return "its return type";
    for (const Param& p : method.params)
        if (!CrossesUnchanged(p.type, false))
            return "parameter '" + p.name + "'";
    return std::string();
}

bool IsMarkedCallback(const Method& method)
{
    for (const CustomAttribute& attribute : method.attributes)
        if (attribute.attributeClass != nullptr && attribute.attributeClass->name == kCallbackAttribute)
            return true;
    return false;
}

const Method* InvokeOf(const TypeDef& type)
{
    for (const auto& m : type.methods)
        if (m->name == "Invoke" && !m->IsStatic())
            return m.get();
    return nullptr;
}

std::string NativeSignature(Plan& plan, const Method& method, bool withNames, const std::string& leading = std::string())
{
    std::string out = leading;
    for (size_t i = 0; i < method.params.size(); ++i)
    {
        out += (out.empty() ? "" : ", ") + CppType(plan, method.params[i].type);
        if (withNames)
            out += " a" + std::to_string(i);
    }
    return out;
}

std::string ArgumentList(const Method& method)
{
    std::string out;
    for (size_t i = 0; i < method.params.size(); ++i)
        out += (i == 0 ? "a" : ", a") + std::to_string(i);
    return out;
}
} // namespace

void PlanMarshalling(Plan& plan)
{
    for (size_t i = 0; i < plan.methods.size(); ++i)
    {
        const CodeMethod& cm = plan.methods[i];
        const Method& m = *cm.method;
        // A platform call hands its arguments over as they stand, so each must
        // already be in its native form: a string or a record with references
        // would reach native code as managed memory.
        if (cm.code == MethodCode::PInvoke)
        {
            const std::string refused = FirstWithoutNativeForm(m);
            if (!refused.empty())
                Fail(m.location, "'" + m.name + "' cannot call native code: " + refused + " has no native form");
            continue;
        }
        // Instance and generic methods get none: the runtime refuses them by name.
        if (cm.isInstance || !m.IsStatic() || m.IsGenericMethod() || cm.code == MethodCode::NoCode || cm.code == MethodCode::Abstract ||
            !IsMarkedCallback(m))
            continue;
        const std::string refused = FirstUnmarshalable(m);
        if (!refused.empty())
            Fail(m.location, "'" + m.name + "' cannot be called from native code: " + refused + " has no native form");
        plan.reversePInvokeWrapperIndex.emplace(&m, int32_t(plan.reversePInvokeWrappers.size()));
        plan.reversePInvokeWrappers.push_back(i);
    }
    for (TypeDef* type : plan.model->types)
    {
        if (type->kind != TypeDef::Kind::Delegate || type->IsGenericDefinition())
            continue;
        bool inGeneric = false;
        for (const TypeDef* outer = type->declaring; outer != nullptr; outer = outer->declaring)
            inGeneric = inGeneric || outer->IsGenericDefinition();
        const Method* invoke = InvokeOf(*type);
        if (inGeneric || invoke == nullptr || !FirstUnmarshalable(*invoke).empty())
            continue;
        plan.delegateWrapperIndex.emplace(type, int32_t(plan.delegateWrappers.size()));
        plan.delegateWrappers.push_back(type);
    }
}

int32_t ReversePInvokeWrapperIndex(const Plan& plan, const Method* method)
{
    const auto it = plan.reversePInvokeWrapperIndex.find(method);
    return it == plan.reversePInvokeWrapperIndex.end() ? -1 : it->second;
}

int32_t DelegateWrapperIndex(const Plan& plan, const TypeDef* type)
{
    const auto it = plan.delegateWrapperIndex.find(type);
    return it == plan.delegateWrapperIndex.end() ? -1 : it->second;
}

std::string MarshallingWrappers(Plan& plan)
{
    std::ostringstream out;
    out << "// Reverse-call wrappers: native code calls these with the method's own\n"
           "// signature, and they call the method with its record.\n"
           "// Managed-to-native wrappers: a delegate made from a native function pointer\n"
           "// has itself as target and a record whose code pointer is that function.\n"
           "namespace\n{\n";
    for (size_t i = 0; i < plan.reversePInvokeWrappers.size(); ++i)
    {
        const CodeMethod& cm = plan.methods[plan.reversePInvokeWrappers[i]];
        const Method& m = *cm.method;
        const std::string returnType = CppType(plan, m.returnType);
        const std::string arguments = ArgumentList(m);
        out << returnType << " ReversePInvokeWrapper" << i << "(" << NativeSignature(plan, m, true) << ")\n{\n";
        out << "    const TarvicMethodInfo* tvMethod = ::tarvic::vm::MetadataCache::MethodFromDefinitionIndex(" << plan.methodIndex.at(&m)
            << ");\n";
        out << "    " << (returnType == "void" ? "" : "return ") << cm.symbol << "(" << arguments << (arguments.empty() ? "" : ", ")
            << "tvMethod);\n}\n\n";
    }
    for (size_t i = 0; i < plan.delegateWrappers.size(); ++i)
    {
        const Method& invoke = *InvokeOf(*plan.delegateWrappers[i]);
        const std::string returnType = CppType(plan, invoke.returnType);
        out << "// " << plan.delegateWrappers[i]->fullName << "\n";
        out << returnType << " DelegateWrapper" << i << "(" << NativeSignature(plan, invoke, true, "void* tvTarget")
            << ", const TarvicMethodInfo* tvMethod)\n{\n";
        out << "    (void)tvTarget;\n";
        out << "    using Native = " << returnType << " (*)(" << NativeSignature(plan, invoke, false) << ");\n";
        out << "    " << (returnType == "void" ? "" : "return ") << "reinterpret_cast<Native>(tvMethod->methodPointer)("
            << ArgumentList(invoke) << ");\n}\n\n";
    }
    out << "} // namespace\n\n";
    auto table = [&](const char* name, const char* prefix, size_t count)
    {
        out << "extern const TarvicMethodPointer " << name << "[] = {\n";
        for (size_t i = 0; i < count; ++i)
            out << "    reinterpret_cast<TarvicMethodPointer>(&" << prefix << i << "),\n";
        if (count == 0)
            out << "    nullptr,\n";
        out << "};\n";
    };
    table("g_TarvicReversePInvokeWrappers", "ReversePInvokeWrapper", plan.reversePInvokeWrappers.size());
    table("g_TarvicDelegateWrappers", "DelegateWrapper", plan.delegateWrappers.size());
    return out.str();
}
} // namespace tvgen
