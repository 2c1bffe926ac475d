#pragma once

#include "Runtime/Strings/EngineString.h"

namespace KorvaEngine::CloudWebService
{
// Appends the text as a JSON string, escaped by the JSON library's writer:
// '"' and '\\' with a backslash, control bytes as \b \t \n \f \r or \u00XX, every other
// byte as it is.
void AppendJsonString(EngineString& out, const EngineString& text);
} // namespace KorvaEngine::CloudWebService
