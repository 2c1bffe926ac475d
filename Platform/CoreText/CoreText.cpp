/*
 * Finds a font file by family name and traits through fontconfig. The first lookup loads the
 * configuration, which stays until CoreTextShutdown; a lookup after that loads it again. Each
 * lookup builds a request, lets the alias rules extend it, and accepts the best match only if the
 * request names its family.
 */
#include "Platform/CoreText/CoreText.h"

#include <cstring>

#include <fontconfig/fontconfig.h>

namespace
{
FcConfig* s_CoreTextConfig = nullptr;
int s_CoreTextLookups = 0;

FcConfig* CoreTextConfig()
{
    if (s_CoreTextConfig != nullptr)
        return s_CoreTextConfig;
    FcConfig* config = FcConfigCreate();
    if (config == nullptr)
        return nullptr;
    // A failed load is not remembered: the half-built configuration is destroyed, the static stays
    // null, and the next lookup tries again.
    if (!FcConfigParseAndLoad(config, reinterpret_cast<const FcChar8*>(KORVA_CORETEXT_CONFIG), FcTrue) || !FcConfigBuildFonts(config))
    {
        FcConfigDestroy(config);
        return nullptr;
    }
    s_CoreTextConfig = config;
    return config;
}

// The pattern owns the string fontconfig returns, so it is copied here and outlives the pattern. A
// missing property gives an empty string.
std::string CoreTextString(FcPattern* pattern, const char* object, int index = 0)
{
    FcChar8* value = nullptr;
    return FcPatternGetString(pattern, object, index, &value) == FcResultMatch ? std::string(reinterpret_cast<const char*>(value)) : "";
}

// The family of the match that the request's families name (after the alias
// rules), or empty when the match is only fontconfig's nearest font.
std::string CoreTextServingFamily(FcPattern* request, FcPattern* match)
{
    FcChar8* matched = nullptr;
    // A pattern can carry several family names, so each name of the match is compared with each
    // one requested, ignoring case. The result has the font's own spelling.
    for (int m = 0; FcPatternGetString(match, FC_FAMILY, m, &matched) == FcResultMatch; ++m)
    {
        FcChar8* asked = nullptr;
        for (int a = 0; FcPatternGetString(request, FC_FAMILY, a, &asked) == FcResultMatch; ++a)
        {
            if (FcStrCmpIgnoreCase(asked, matched) == 0)
                return reinterpret_cast<const char*>(matched);
        }
    }
    return "";
}
} // namespace

SystemFontDescription CoreTextFindFont(const char* familyName, bool bold, bool italic)
{
    SystemFontDescription description;
    ++s_CoreTextLookups;
    FcConfig* config = CoreTextConfig();
    if (config == nullptr || familyName == nullptr)
        return description;
    FcPattern* request = FcPatternCreate();
    if (request == nullptr)
        return description;
    FcPatternAddString(request, FC_FAMILY, reinterpret_cast<const FcChar8*>(familyName));
    FcPatternAddInteger(request, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(request, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    // Both substitutions must come before the match: the first adds the families of the alias
    // rules to the request, where CoreTextServingFamily finds them, and the second fills in the
    // properties still unset.
    FcConfigSubstitute(config, request, FcMatchPattern);
    FcDefaultSubstitute(request);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, request, &result);
    if (match != nullptr)
    {
        const std::string family = CoreTextServingFamily(request, match);
        // Fontconfig offers some nearest font even for an unknown name; in that case the
        // description keeps its empty defaults.
        if (!family.empty())
        {
            description.familyName = family;
            description.path = CoreTextString(match, FC_FILE);
            description.postScriptName = CoreTextString(match, FC_POSTSCRIPT_NAME);
            description.styleName = CoreTextString(match, FC_STYLE);
            // These values stand when the match lacks the property.
            int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            description.faceIndex = index;
            // The traits describe the font found, not the one asked for: a bold request served by
            // a regular face reports false. Weights above bold count as bold, and oblique counts
            // as italic.
            description.bold = weight >= FC_WEIGHT_BOLD;
            description.italic = slant != FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
    }
    FcPatternDestroy(request);
    return description;
}

int CoreTextLookupCount()
{
    return s_CoreTextLookups;
}

void CoreTextShutdown()
{
    if (s_CoreTextConfig != nullptr)
        FcConfigDestroy(s_CoreTextConfig);
    // Null makes a second shutdown harmless and lets a later lookup load afresh.
    s_CoreTextConfig = nullptr;
}
