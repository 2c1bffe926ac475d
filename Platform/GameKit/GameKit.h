#pragma once

#include <functional>
#include <string>

// The part of GameKit the shell's Game Center layer asks for: whether the
// framework is present and the local player's authentication. Linux has no
// Game Center, so the local player is never signed in and every
// authentication ends with the framework's not-supported error.
namespace GameKit
{
// The text an authentication without Game Center ends with.
constexpr const char kNotSupportedError[] = "GameCenter is not supported";

bool IsAvailable();

struct LocalPlayer
{
    bool authenticated = false;
    bool underage = false;
    std::string alias;
    std::string playerID;
};
const LocalPlayer& GetLocalPlayer();

// The authentication handler, called once with the outcome and, when it
// failed, the error text; here at once, with kNotSupportedError.
void AuthenticateLocalPlayer(const std::function<void(bool authenticated, const std::string& error)>& handler);
} // namespace GameKit
