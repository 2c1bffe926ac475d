#pragma once

#include <cstdlib>
#include <string>

#include "Platform/EAGL/PNGImage.h"

// A presented image against its reviewed PNG. With KORVA_UPDATE_GOLDEN set
// (by hand, never in CI) the PNG is rewritten with the text chunks instead.
struct GlesGoldenComparison
{
    bool rewritten = false;
    bool same = false;
    // The golden's first text chunk (its GL_RENDERER).
    std::string madeOn;
    EAGL::Image golden;
    std::string error;
};

inline GlesGoldenComparison CompareWithGoldenPNG(const std::string& path, const EAGL::Image& image, const EAGL::PNGText& text)
{
    GlesGoldenComparison result;
    if (std::getenv("KORVA_UPDATE_GOLDEN") != nullptr)
    {
        result.rewritten = EAGL::WritePNGFile(path, image, text, result.error);
        return result;
    }
    EAGL::PNGText goldenText;
    if (!EAGL::ReadPNGFile(path, result.golden, goldenText, result.error))
        return result;
    result.madeOn = goldenText.empty() ? "" : goldenText[0].second;
    result.same = result.golden.width == image.width && result.golden.height == image.height && result.golden.pixels == image.pixels;
    return result;
}
