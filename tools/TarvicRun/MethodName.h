#pragma once

// The full name of a static method as tvrun takes it on its command line:
// Namespace.Class::Method(ArgType,ArgType), nested classes joined by '+'
// (Namespace.Outer+Inner::Method()), parameter types by their full names.

#include <string>
#include <string_view>
#include <vector>

namespace tarvic::run
{
struct MethodName
{
    std::string namespaze;               // empty for the global namespace
    std::vector<std::string> classNames; // outermost first
    std::string method;
    std::vector<std::string> parameterTypes;
};

// False with a reason on malformed text; blanks around names are not allowed.
bool ParseMethodName(std::string_view text, MethodName& name, std::string& error);
// The text ParseMethodName reads back as the same name.
std::string FormatMethodName(const MethodName& name);
} // namespace tarvic::run
