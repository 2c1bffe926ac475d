#pragma once

// The managed command-line arguments, handed over by the embedding before
// start-up.

#include <cstdint>
#include <string>
#include <vector>

namespace tarvic::vm
{
class Environment
{
public:
    // Each argument converted from UTF-8 to UTF-16.
    static void SetMainArgs(int32_t count, const char* const* arguments);
    static const std::vector<std::u16string>& GetMainArgs();
};
} // namespace tarvic::vm
