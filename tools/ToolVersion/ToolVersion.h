#pragma once

#include <string>

// "<tool>: engine version 5.5.1p1 (<revision>)", the line each tool's --version
// prints: the engine's version text, as start-up logs it, without the engine.
std::string GetToolVersionLine(const char* tool);
