/*
 * Reads whole files as raw bytes and writes them through a temporary file that replaces the
 * target, leaving a target that already has the wanted contents alone.
 */
#include "tools/TarvicGen/Files.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace tvgen
{
bool ReadFile(const std::string& path, std::string& contents)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    if (in.bad())
        return false;
    contents = buffer.str();
    return true;
}

bool WriteFileIfChanged(const std::string& path, const std::string& contents)
{
    std::string existing;
    // A file that cannot be read counts as changed, so a missing target is simply created.
    if (ReadFile(path, existing) && existing == contents)
        return true;
    std::error_code error;
    const std::filesystem::path target(path);
    if (target.has_parent_path())
        std::filesystem::create_directories(target.parent_path(), error);
    // Write beside the target and rename, so a reader never sees half a file.
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out.write(contents.data(), std::streamsize(contents.size()));
        // Closing before the test flushes the buffer, so a failed late write is noticed before the
        // rename replaces the old file.
        out.close();
        if (!out)
            return false;
    }
    std::filesystem::rename(temporary, target, error);
    return !error;
}
} // namespace tvgen
