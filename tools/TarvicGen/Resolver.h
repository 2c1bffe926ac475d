#pragma once

// Turns parsed declaration files into the resolved program model, with every
// check that declarations alone allow: unknown names, duplicate members,
// struct field cycles, overrides of nothing, missing implementations.

#include <memory>
#include <string>
#include <vector>

#include "tools/TarvicGen/Model.h"

namespace tvgen
{
struct InputAssembly
{
    std::string name;
    std::vector<std::string> declarationFiles;
    std::vector<std::string> bodyFiles;
};

std::unique_ptr<ProgramModel> BuildModel(const std::string& programName, const std::vector<InputAssembly>& inputs);

// Resolves a name in the form DisplayName gives ("Ns.Outer+Inner<Arg>[]");
// generic instances it names are added to the program. Null when unknown.
// With a scope, the generic parameters of that type are known by their names.
const TypeSig* ResolveDisplayName(ProgramModel& model, const std::string& text, const TypeDef* scope = nullptr,
                                  const Method* methodScope = nullptr);
// The name whose hash keys the runtime generic data a method's body reads:
// the generic method itself (its type and position), else its generic type,
// else "" for bodies that read none.
std::string GenericDataScope(const Method& method);

// The closed generic instance record of a signature, created on first use.
GenericInstance* InstanceOf(ProgramModel& model, const TypeSig* sig, const SourceLocation& location);

// The type that owns a definition's own methods: the definition itself, or its
// instance over its own parameters for a generic definition.
const TypeSig* OwnSig(ProgramModel& model, TypeDef* def);

// A parameter or return type as seen through an owner (generic instance) and
// method arguments.
const TypeSig* SeenThrough(ProgramModel& model, const TypeSig* type, const TypeSig* owner, const Method* method,
                           const std::vector<const TypeSig*>& methodArgs);

// Names the C++ symbols of types, instances and methods; fails on collisions.
void AssignSymbols(ProgramModel& model);
// The C++ name of a closed generic instance's layout struct.
std::string InstanceSymbol(const TypeSig* sig);
// A declaration's name made a C++ identifier that no keyword or macro takes.
std::string CppIdentifier(const std::string& name);
std::string InstanceMethodSymbol(ProgramModel& model, const GenericInstance& instance, const Method& method);
// The names of a generic definition's template bodies, spelt with its own
// parameters: System_Collections_Generic_List_T (the type) and
// System_Collections_Generic_List_T_Add (TV_GENERIC_BODY of a method).
std::string GenericTypeSymbol(ProgramModel& model, TypeDef* def);
std::string GenericBodySymbol(ProgramModel& model, const Method& method);

// Code of a generic instance with reference arguments is made once and shared
// by every instance that differs only in those arguments: it is the code of the
// shared form, whose reference arguments are all System.Object, and its symbols
// say "Shared" in their place (System_Collections_Generic_List_Shared_Add).
bool HasSharedCode(const TypeSig* sig);
const TypeSig* SharedForm(ProgramModel& model, const TypeSig* sig);
// The symbol part naming the owner of an instance's code.
std::string CodeOwnerSymbol(const TypeSig* sig);
} // namespace tvgen
