#pragma once

#include <string>

namespace tvgen
{
// Reads a whole file; false when it cannot be read.
bool ReadFile(const std::string& path, std::string& contents);
// Writes a file only when its contents differ, creating parent folders, so
// that rebuilds do not touch what did not change; false on failure.
bool WriteFileIfChanged(const std::string& path, const std::string& contents);
} // namespace tvgen
