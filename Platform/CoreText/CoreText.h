#pragma once

#include <string>

// The system font lookup the font code calls: family name and traits in, the
// matching file and its face's names and traits out. On Linux it answers from
// fontconfig over the engine's own configuration (the DejaVu and Noto CJK
// packages only). A family that neither exists nor is an alias of one comes
// back empty; a substituted family comes back with the family that serves it.
// Main thread.
struct SystemFontDescription
{
    std::string postScriptName;
    std::string familyName;
    std::string styleName;
    std::string path;
    int faceIndex = 0;
    bool bold = false;
    bool italic = false;
};

SystemFontDescription CoreTextFindFont(const char* familyName, bool bold, bool italic);
// How many lookups reached fontconfig: what the callers' caches save.
int CoreTextLookupCount();
// Releases the configuration (at the font system's shutdown).
void CoreTextShutdown();
