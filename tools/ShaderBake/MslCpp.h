#pragma once

#include <string>

// MSL texts as C++ over our prelude: the first rewrites of the text before
// it is compiled in a namespace of its own. `#include <metal_stdlib>` becomes
// an empty line (line numbers stay those of the MSL file), and every floating
// literal takes the `f` suffix, `h` becoming `f` (half is computed in float),
// so that expressions stay in float as MSL keeps them. Integer and hexadecimal
// literals, identifiers such as `x1` or `half2`, and comments are left alone.
std::string RewriteMslForCpp(const std::string& source);
