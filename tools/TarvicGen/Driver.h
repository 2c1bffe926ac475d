#pragma once

#include <cstdio>

namespace tvgen
{
// tvgen's whole run: arguments as on the command line (argv[0] the tool),
// listings and the last line to `out`, errors to standard error. The exit
// status: 0 only on success, 2 for a usage error, 1 for a failed generation.
int RunCommandLine(int argc, const char* const* argv, std::FILE* out);
} // namespace tvgen
