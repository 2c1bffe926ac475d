/*
 * Builds the version line, without a trailing newline, from a text macro.
 */
#include "tools/ToolVersion/ToolVersion.h"

#include "tools/ToolVersion/EngineVersionText.h"

std::string GetToolVersionLine(const char* tool)
{
    return std::string(tool) + ": engine version " + KORVA_TOOL_ENGINE_VERSION_TEXT;
}
