#include "Platform/GameKit/GameKit.h"

namespace GameKit
{
bool IsAvailable()
{
    return false;
}

const LocalPlayer& GetLocalPlayer()
{
    static const LocalPlayer s_Nobody;
    return s_Nobody;
}

void AuthenticateLocalPlayer(const std::function<void(bool authenticated, const std::string& error)>& handler)
{
    if (handler)
        handler(false, kNotSupportedError);
}
} // namespace GameKit
