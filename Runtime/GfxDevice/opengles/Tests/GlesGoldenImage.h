#pragma once

#include <cstdlib>
#include <cstring>
#include <filesystem>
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

// The image against <goldenDir>/<name>.png; when they differ, the frame and
// where it differs (white) go to <failureDir>/<name>.png and
// <name>-difference.png for review. The failure's text, empty when the image
// matches or the golden was rewritten.
inline std::string CheckGoldenPNG(const std::string& goldenDir, const std::string& failureDir, const std::string& name,
                                  const EAGL::Image& image, const EAGL::PNGText& text)
{
    const GlesGoldenComparison comparison = CompareWithGoldenPNG(goldenDir + "/" + name + ".png", image, text);
    if (!comparison.error.empty())
        return comparison.error;
    if (comparison.rewritten || comparison.same)
        return std::string();
    const EAGL::Image& golden = comparison.golden;
    std::error_code ignored;
    std::filesystem::create_directories(failureDir, ignored);
    const std::string failed = failureDir + "/" + name;
    std::string error;
    EAGL::WritePNGFile(failed + ".png", image, text, error);
    EAGL::Image difference = image;
    for (size_t i = 0; i + 3 < difference.pixels.size() && i + 3 < golden.pixels.size(); i += 4)
    {
        const bool same = std::memcmp(&image.pixels[i], &golden.pixels[i], 4) == 0;
        for (size_t c = 0; c < 3; ++c)
            difference.pixels[i + c] = same ? 0 : 255;
        difference.pixels[i + 3] = 255;
    }
    EAGL::WritePNGFile(failed + "-difference.png", difference, text, error);
    return name + " differs from its golden (made on " + comparison.madeOn + "); the frame is in " + failed + ".png";
}
