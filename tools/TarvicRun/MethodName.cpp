/*
 * Turns the text of a method name into its parts and back. ParseMethodName cuts at the first "::",
 * then at the first '(', and hands the class part and the parameter list to SplitParts with their
 * own separators. The parts are checked by one character set, and the method name has rules of its
 * own. FormatMethodName joins the parts with the same separators and checks nothing, so its text
 * reads back only when the parts keep the parser's rules.
 */
#include "tools/TarvicRun/MethodName.h"

namespace tarvic::run
{
namespace
{
// Blanks, ':', ',' and parentheses are left out, so a separator cannot hide inside a name. '+' is
// let in because a parameter type such as "Mini.Calc+Nested" stays one name.
bool IsNameCharacter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '`' || c == '<' ||
           c == '>' || c == '[' || c == ']' || c == '+' || c == '*' || c == '&';
}

bool IsValidName(std::string_view text)
{
    // SplitParts calls front() and back() after this check, and both are undefined on an empty
    // view.
    if (text.empty())
        return false;
    for (char c : text)
        if (!IsNameCharacter(c))
            return false;
    return true;
}

// Splits on the separator; every part must be a name without dots at its ends.
bool SplitParts(std::string_view text, char separator, std::vector<std::string>& parts)
{
    size_t start = 0;
    while (true)
    {
        const size_t end = text.find(separator, start);
        const std::string_view part = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
        if (!IsValidName(part) || part.front() == '.' || part.back() == '.')
            return false;
        parts.emplace_back(part);
        if (end == std::string_view::npos)
            return true;
        // After a trailing separator, start equals the text's size; substr then gives an empty
        // part, which is refused, as in "System.Int32,".
        start = end + 1;
    }
}
} // namespace

bool ParseMethodName(std::string_view text, MethodName& name, std::string& error)
{
    // Clears what an earlier parse left, since SplitParts appends to parameterTypes. After a
    // refusal the name may be partly filled.
    name = MethodName{};
    const size_t colons = text.find("::");
    if (colons == std::string_view::npos)
    {
        error = "no '::' between the class and the method";
        return false;
    }
    const std::string_view typeText = text.substr(0, colons);
    const std::string_view methodText = text.substr(colons + 2);
    // A '(' at open and a ')' at the end are two different characters, so the length taken for the
    // parameters below cannot wrap.
    const size_t open = methodText.find('(');
    if (open == std::string_view::npos || methodText.back() != ')')
    {
        error = "the method has no parameter list in parentheses";
        return false;
    }

    std::vector<std::string> classes;
    if (!SplitParts(typeText, '+', classes))
    {
        error = "the class name is not a valid name";
        return false;
    }
    // The namespace is what precedes the last '.' of the outermost class.
    const size_t dot = classes.front().rfind('.');
    // "System.Collections.Generic.List`1" gives "System.Collections.Generic" and "List`1".
    // SplitParts has refused dots at the ends, so neither half is empty.
    if (dot != std::string::npos)
    {
        name.namespaze = classes.front().substr(0, dot);
        classes.front() = classes.front().substr(dot + 1);
    }
    for (size_t i = 1; i < classes.size(); ++i)
        if (classes[i].find('.') != std::string::npos)
        {
            error = "a nested class name holds a '.'";
            return false;
        }
    name.classNames = std::move(classes);

    // The name does not go through SplitParts, so the leading dot of ".ctor" is allowed.
    name.method = std::string(methodText.substr(0, open));
    if (!IsValidName(name.method) || name.method.find('+') != std::string::npos)
    {
        error = "the method name is not a valid name";
        return false;
    }
    // "Add(T)" has size 6 and open 3, which leaves length 1. "Run()" leaves length 0, meaning no
    // parameters; SplitParts would refuse that empty text.
    const std::string_view parameters = methodText.substr(open + 1, methodText.size() - open - 2);
    if (!parameters.empty() && !SplitParts(parameters, ',', name.parameterTypes))
    {
        error = "a parameter type is not a valid name";
        return false;
    }
    return true;
}

std::string FormatMethodName(const MethodName& name)
{
    std::string text = name.namespaze.empty() ? std::string() : name.namespaze + ".";
    for (size_t i = 0; i < name.classNames.size(); ++i)
        text += (i == 0 ? "" : "+") + name.classNames[i];
    text += "::" + name.method + "(";
    for (size_t i = 0; i < name.parameterTypes.size(); ++i)
        text += (i == 0 ? "" : ",") + name.parameterTypes[i];
    return text + ")";
}
} // namespace tarvic::run
