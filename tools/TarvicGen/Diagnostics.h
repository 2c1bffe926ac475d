#pragma once

// Where a declaration or a macro came from, and the one error type of the
// generator: every failure names a file and a line.

#include <stdexcept>
#include <string>

namespace tvgen
{
struct SourceLocation
{
    std::string file;
    int line = 0;

    std::string ToString() const { return file + ":" + std::to_string(line); }
};

class GenError : public std::runtime_error
{
public:
    GenError(const SourceLocation& location, const std::string& message)
        : std::runtime_error(location.ToString() + ": error: " + message), m_Location(location)
    {
    }

    const SourceLocation& Location() const { return m_Location; }

private:
    SourceLocation m_Location;
};

[[noreturn]] inline void Fail(const SourceLocation& location, const std::string& message)
{
    throw GenError(location, message);
}
} // namespace tvgen
