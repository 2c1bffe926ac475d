#pragma once

#include <map>

#include "Runtime/Strings/EngineString.h"

// Header names compare byte-wise with only 'A' to 'Z' folded to lower case;
// a proper prefix sorts first.
struct HeaderNameLess
{
    bool operator()(const EngineString& a, const EngineString& b) const;
};

// Request and response headers of the platform request; a key keeps the
// spelling of its first insertion.
using WWWHeaderMap = std::map<EngineString, EngineString, HeaderNameLess>;

// Inserts the field, or replaces its value, or appends "," and the value.
void AddResponseHeader(WWWHeaderMap& map, const EngineString& name, const EngineString& value, bool replace);
// Parses "Name: value" lines (CR, LF or both); repeated names merge with ",",
// a value of only white space replaces with "". Null or blank text is nothing.
void ParseResponseHeaderText(WWWHeaderMap& map, const char* text);
void ParseHeaderLines(WWWHeaderMap& map, const char* text, size_t length);
// "Name: value\r\n" per entry in map order.
EngineString FormatHeaderText(const WWWHeaderMap& map);
