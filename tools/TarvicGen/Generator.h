#pragma once

// From the resolved model to the outputs: the plan (every index), the metadata
// file and the generated C++ sources, plus the two listings.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/TarvicGen/Plan.h"

namespace tvgen
{
// Scans the bodies, checks that every method has its code and every macro
// resolves, numbers everything and writes the metadata file's bytes.
std::unique_ptr<Plan> PlanProgram(ProgramModel& model);

// The generated sources by path relative to the output folder.
std::map<std::string, std::string> WriteSources(Plan& plan);

// "--print-layout": sizes, alignment and every field offset of every type.
std::string LayoutListing(Plan& plan);
// "--manifest": every method with its C++ symbol and where its code comes from.
std::string Manifest(Plan& plan);

// The C++ type of a signature as converted code sees it.
std::string CppType(Plan& plan, const TypeSig* sig);
} // namespace tvgen
