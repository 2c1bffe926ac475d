#pragma once

#include <string>

// MSL texts as C++ over our prelude: the first rewrites of the text before
// it is compiled in a namespace of its own. `#include <metal_stdlib>` becomes
// an empty line (line numbers stay those of the MSL file), and every floating
// literal takes the `f` suffix, `h` becoming `f` (half is computed in float),
// so that expressions stay in float as MSL keeps them. Integer and hexadecimal
// literals, identifiers such as `x1` or `half2`, and comments are left alone.
std::string RewriteMslForCpp(const std::string& source);

#include <vector>

// One MSL source to compile: its exact bytes and the name its lines are
// reported under.
struct MslCppSource
{
    std::string source;
    std::string path;
};

// The C++ of MSL sources over Platform/Metal/MslPrelude.h: each distinct
// source (by its bytes) in a namespace of its own, its attributes stripped and
// its address-space and stage qualifiers mapped, a thunk per entry point, and
// `void KorvaRegisterMsl_<name>()`, which registers every entry under XXH64 of
// its source's bytes and its name. False with "<path>:<line>: ..." when a
// source cannot be read or an entry takes a parameter no thunk can give.
bool WriteMslCpp(const std::vector<MslCppSource>& sources, const std::string& name, std::string& out, std::string& error);
