/*
 * Keeps the program's arguments as UTF-16 strings in one process-wide list, which each set
 * replaces and the getter returns by reference.
 */
#include "libtarvic/include/vm/Environment.h"

#include "libtarvic/include/utils/StringUtils.h"

namespace tarvic::vm
{
namespace
{
std::vector<std::u16string>& MainArgs()
{
    // Never deleted, so the list stays usable during static destruction at exit.
    static std::vector<std::u16string>* s_Arguments = new std::vector<std::u16string>();
    return *s_Arguments;
}
} // namespace

void Environment::SetMainArgs(int32_t count, const char* const* arguments)
{
    std::vector<std::u16string>& stored = MainArgs();
    stored.clear();
    for (int32_t i = 0; i < count; ++i)
        stored.push_back(utils::StringUtils::Utf8ToUtf16(arguments[i]));
}

const std::vector<std::u16string>& Environment::GetMainArgs()
{
    return MainArgs();
}
} // namespace tarvic::vm
