// The two listings a person reads: layouts and the method manifest.

#include <sstream>

#include "tools/TarvicGen/Generator.h"
#include "tools/TarvicGen/Layout.h"
#include "tools/TarvicGen/Resolver.h"

namespace tvgen
{
namespace
{
void ListLayout(std::ostringstream& out, ProgramModel& model, const TypeSig* sig)
{
    const Layout& layout = LayoutOf(model, sig);
    const TypeDef* def = sig->def;
    out << DisplayName(sig) << " instance=" << layout.instanceSize << " actual=" << layout.actualSize
        << " align=" << layout.minimumAlignment << " value=";
    if (def->IsValueType())
        out << layout.instanceSize - 16;
    else
        out << "-";
    out << " static=" << layout.staticSize << " threadstatic=" << layout.threadStaticSize << "\n";
    for (const auto& field : def->fields)
    {
        const FieldLayout& f = layout.fields[size_t(field->position)];
        out << "  " << field->name << " ";
        if (field->IsLiteral())
            out << "literal\n";
        else if (!field->IsStatic())
            out << "instance offset=" << f.offset << "\n";
        else if (field->threadStatic)
            out << "threadstatic offset=" << f.threadStaticOffset << "\n";
        else
            out << "static offset=" << f.offset << "\n";
    }
}

const char* Describe(MethodCode code)
{
    switch (code)
    {
    case MethodCode::Abstract:
        return "abstract";
    case MethodCode::Body:
        return "body";
    case MethodCode::NoCode:
        return "no code";
    case MethodCode::EngineCall:
        return "engine internal call";
    case MethodCode::CoreCall:
        return "core internal call";
    case MethodCode::PInvoke:
        return "platform call";
    case MethodCode::AutoGetter:
    case MethodCode::AutoSetter:
        return "auto-property stub";
    case MethodCode::DefaultCtor:
        return "default constructor stub";
    default:
        return "delegate stub";
    }
}
} // namespace

std::string LayoutListing(Plan& plan)
{
    ProgramModel& model = *plan.model;
    std::ostringstream out;
    out << "# Layouts of program " << model.name << ": sizes in bytes; instance offsets count from the object's start,\n"
        << "# its 16-byte header included; static offsets from the static block.\n";
    for (TypeDef* type : model.types)
        if (!type->IsGenericDefinition())
            ListLayout(out, model, type->self);
    for (const TypeSig* sig : model.sigs.All())
        if (sig->kind == TypeSig::Kind::GenericInst && !sig->IsOpen() && !sig->def->IsInterface())
            ListLayout(out, model, sig);
    return out.str();
}

std::string Manifest(Plan& plan)
{
    ProgramModel& model = *plan.model;
    std::ostringstream out;
    out << "# Methods of program " << model.name << ": managed name, C++ symbol, where the code comes from.\n";
    for (const CodeMethod& cm : plan.methods)
    {
        out << MethodDisplayName(cm.method, cm.owner, cm.methodArgs, model.sigs) << "  " << cm.symbol << "  " << Describe(cm.code);
        if (cm.body != nullptr)
            out << " at " << cm.body->location.ToString();
        out << "\n";
    }
    return out.str();
}
} // namespace tvgen
