#pragma once

// Finds the usage macros in hand-written bodies: which methods have bodies
// (TV_BODY), whether they initialise their usages (TV_METHOD_INIT), and the
// classes, methods, fields and string literals each body uses.

#include <string>
#include <vector>

#include "tools/TarvicGen/Diagnostics.h"

namespace tvgen
{
struct ScannedUsage
{
    enum class Kind
    {
        Class,
        Method,
        Field,
        String,
        GenericClass,  // a class of the runtime generic data of the body's generic type
        GenericMethod, // a method of a class made of the generic type's parameters, from the same data
    };
    Kind kind = Kind::Class;
    std::string text; // the name without blanks, or the literal's bytes
    SourceLocation location;
};

struct ScannedBody
{
    std::string symbol;
    SourceLocation location;
    bool initialises = false;
    bool generic = false; // TV_GENERIC_BODY: a template for every instance of a generic type
    std::vector<ScannedUsage> usages;
};

// Fails with file and line on a macro outside a body, a TV_METHOD_INIT of
// another method, or a TV_STR whose argument is not a plain string literal.
std::vector<ScannedBody> ScanBodyFile(const std::string& path, const std::string& text);
} // namespace tvgen
