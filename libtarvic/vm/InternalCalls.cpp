// The internal-call map. Registration is single-threaded and ends before the
// runtime starts; after that the map is only read, so it has no lock.

#include "libtarvic/include/vm/InternalCalls.h"

#include <cstring>
#include <map>
#include <string>

namespace tarvic::vm
{
namespace
{
std::map<std::string, TarvicMethodPointer>& InternalCallMap()
{
    static std::map<std::string, TarvicMethodPointer> s_Map;
    return s_Map;
}
} // namespace

void InternalCalls::Add(const char* name, TarvicMethodPointer function)
{
    InternalCallMap()[name] = function;
}

TarvicMethodPointer InternalCalls::Resolve(const char* name)
{
    const auto& map = InternalCallMap();
    auto found = map.find(name);
    if (found != map.end())
        return found->second;
    // A registration without a parameter list serves every overload.
    const char* const parameters = std::strchr(name, '(');
    if (parameters == nullptr)
        return nullptr;
    found = map.find(std::string(name, size_t(parameters - name)));
    return found != map.end() ? found->second : nullptr;
}
} // namespace tarvic::vm
