// UI graphics on the OpenGL ES device over Mesa: one korva-player-play run of
// the UI graphics bundle (Tests/Data/ui-graphics.txt) at 256 x 192 on the
// stepped clock. Frames 1, 10, 20 and 40 (before, at the start of, in the
// middle of and after Tinted's fade) equal their goldens in
// Golden/ui-graphics/ exactly; the tap on the overlap clicks Tinted only, as
// Front takes no raycasts; no quad rebuilds twice in one pass, although the
// probe dirties Tinted three times in frame 10. KORVA_UPDATE_GOLDEN=1
// rewrites the goldens after a reviewed change.
//
// Masks and text (Tests/Data/ui-masks.txt) at 256 x 256: frames 3 and 6 equal
// Golden/ui-masks/, recording the FreeType version and the font files with
// their checksums besides the renderer; the probe's text culls when it leaves
// its rect mask at frame 4 and returns at frame 5, and the string it was given
// while culled is built only after its return.
//
// Controls (Tests/Data/ui-controls.txt) at 256 x 256 on scripted touches:
// the run prints exactly its clicks, the held button's tint fading to pressed
// and back to highlighted, the toggle group's values and the deselection of
// a button made non-interactable; on the GLES device frames 5, 40 and 80
// (every control normal; the button held pressed; the button disabled and
// the second toggle's check faded in) equal Golden/ui-controls/.
//
// Scrolling (Tests/Data/ui-scrolling.txt) at 320 x 480 on scripted touches:
// the run prints exactly Tests/Data/ui-scrolling-expected.txt (the scroll
// view's content and its bar through the rubber band, the spring back, the
// drag and the glide; both sliders' values; the dropdown's list, blocker,
// choice and delayed destruction, and its reopening closed by the blocker);
// on the GLES device frames 195 (the dropdown open over its canvas, both
// sliders moved) and 240 (the list gone, nothing left where it or the
// handles were) equal Golden/ui-scrolling/.
//
// Images and layout (Tests/Data/ui-layout.txt) under a canvas scaler: frame 3
// at 320 x 568, 640 x 1136 and 1136 x 640 equals Golden/ui-layout/<screen>/;
// at 640 x 1136 a tap over the alpha-tested panel's clear half clicks
// nothing and one over its opaque half clicks it.
//
// A script's resolution request (Tests/Data/screen-resolution.txt) on a
// 320 x 240 screen of scale 2: the script reads 640 x 480, then 320 x 240;
// the frames stay 640 x 480, the smaller target blitted into them from the
// frame that re-creates the surface on; the same bytes with one llvmpipe
// thread.
#include <gtest/gtest.h>

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/CoreText/CoreText.h"
#include "Platform/EAGL/PNGImage.h"
#include "tools/DataTool/DataTool.h"
#include "tools/TestSupport/FileChecksum.h"
#include "tools/TestSupport/PlayerFrames/PlayerFramesGolden.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/Subprocess.h"

namespace
{
// Builds the description (beside the files the test wrote into folder) into
// folder/<name>.
std::string BuildUIBundle(const std::string& description, const std::string& folder, const std::string& name)
{
    DataDescription data;
    std::string error;
    EXPECT_TRUE(ReadDataDescription(description, data, error)) << error;
    const std::string bundle = folder + "/" + name;
    DataBuildOptions options;
    options.managedFolder = KORVA_PLAY_MANAGED;
    std::string summary;
    EXPECT_TRUE(BuildDataBundle(data, bundle, options, summary, error)) << error;
    return bundle;
}

// The lines the run logged ("log: " dropped) that begin with one of the prefixes.
std::vector<std::string> LoggedLines(const std::string& out, const std::vector<std::string>& prefixes)
{
    std::vector<std::string> found;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
    {
        if (line.rfind("log: ", 0) != 0)
            continue;
        for (const std::string& prefix : prefixes)
            if (line.compare(5, prefix.size(), prefix) == 0)
            {
                found.push_back(line.substr(5));
                break;
            }
    }
    return found;
}

// What made the glyphs: the FreeType version, the built-in font's file and the
// file the system lookup gives the locale record's first family, which serves
// the labels' Japanese and Korean (the other Noto CJK families share it).
EAGL::PNGText FontRecords()
{
    FT_Library library = nullptr;
    int major = 0, minor = 0, patch = 0;
    if (FT_Init_FreeType(&library) == 0)
    {
        FT_Library_Version(library, &major, &minor, &patch);
        FT_Done_FreeType(library);
    }
    EAGL::PNGText lines = {{"FreeType", std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch)}};
    std::map<std::string, std::string> files = {{"DejaVu Sans", KORVA_BUILTIN_FONT_FILE}};
    const SystemFontDescription cjk = CoreTextFindFont("Noto Sans CJK JP", false, false);
    if (!cjk.path.empty())
        files[cjk.familyName] = cjk.path;
    CoreTextShutdown();
    for (const auto& [family, path] : files)
        lines.push_back({"Font " + family, path + " fnv1a64 " + FileChecksum(path)});
    return lines;
}

// Writes the image (its side and the colour of each texel, x from the
// left and y from the bottom) as a PNG.
void WriteTestPNG(const std::string& path, uint32_t side, const std::function<std::array<uint8_t, 4>(uint32_t, uint32_t)>& texel)
{
    EAGL::Image image;
    image.width = image.height = side;
    image.pixels.resize(size_t(side) * side * 4);
    for (uint32_t row = 0; row < side; ++row)
        for (uint32_t x = 0; x < side; ++x)
        {
            const std::array<uint8_t, 4> colour = texel(x, side - 1 - row);
            std::copy(colour.begin(), colour.end(), image.pixels.begin() + (size_t(row) * side + x) * 4);
        }
    std::string error;
    EXPECT_TRUE(EAGL::WritePNGFile(path, image, {}, error)) << error;
}

// The description copied into a folder of the test's own beside the files it names.
std::string DataFolderWith(const std::string& root, const std::string& description, const std::string& name)
{
    const std::string data = root + "/" + name + "-data";
    std::filesystem::create_directories(data);
    std::filesystem::copy_file(description, data + "/" + name + ".txt");
    return data;
}

TEST(UIGraphicsGolden, QuadsDrawFadeAndTakeTheTapOnTheOverlay)
{
    TempFolder folder;
    const std::string bundle = BuildUIBundle(KORVA_UI_GRAPHICS_DESCRIPTION, folder.Path(), "ui-graphics");
    ASSERT_FALSE(::testing::Test::HasFailure());

    const std::string frames = folder.Path() + "/frames";
    const ProcessResult result =
        RunProcess({KORVA_PLAYER_PLAY_PATH, "--gfx", "gles", "--screen", "256x192", "--bundle", bundle, "--frames", "40", "--dt", "0.02",
                    "--touches", KORVA_UI_GRAPHICS_TOUCHES, "--fake", "log", "--frames-out", frames, "--frames-out-at", "1,10,20,40"},
                   folder.Path() + "/play");
    ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
    EXPECT_EQ(LoggedLines(result.out, {"PointerClick "}), std::vector<std::string>{"PointerClick Tinted 0"}) << result.out;
    EXPECT_EQ(result.out.find("times in one pass"), std::string::npos) << result.out;
    ExpectPlayerFramesEqualGoldens(frames, KORVA_UI_GRAPHICS_GOLDEN_DIR, KORVA_UI_GRAPHICS_FAILURE_DIR,
                                   {"frame-00001.png", "frame-00010.png", "frame-00020.png", "frame-00040.png"});
}

TEST(UIMasksGolden, TextsClipToBothRectMasksAndDrawInsideBothStencilMasks)
{
    TempFolder folder;
    // The description beside the repeating texture it names: 16 x 16 in
    // quarters, red and green over blue and white.
    const std::string data = DataFolderWith(folder.Path(), KORVA_UI_MASKS_DESCRIPTION, "ui-masks");
    WriteTestPNG(data + "/checker.png", 16,
                 [](uint32_t x, uint32_t y) -> std::array<uint8_t, 4>
                 {
                     if (y >= 8)
                         return x < 8 ? std::array<uint8_t, 4>{255, 0, 0, 255} : std::array<uint8_t, 4>{0, 255, 0, 255};
                     return x < 8 ? std::array<uint8_t, 4>{0, 0, 255, 255} : std::array<uint8_t, 4>{255, 255, 255, 255};
                 });
    const std::string bundle = BuildUIBundle(data + "/ui-masks.txt", folder.Path(), "ui-masks");
    ASSERT_FALSE(::testing::Test::HasFailure());

    const std::string frames = folder.Path() + "/frames";
    const ProcessResult result = RunProcess({KORVA_PLAYER_PLAY_PATH, "--gfx", "gles", "--screen", "256x256", "--bundle", bundle, "--frames",
                                             "6", "--dt", "0.02", "--fake", "log", "--frames-out", frames},
                                            folder.Path() + "/play");
    ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
    // Built at frame 1; the string it was given at frame 4, while culled,
    // only at frame 5.
    const std::vector<std::string> expected = {"ProbeText rebuilt 1", "ProbeText culled True", "ProbeText culled False",
                                               "ProbeText rebuilt 5"};
    EXPECT_EQ(LoggedLines(result.out, {"ProbeText "}), expected) << result.out;
    ExpectPlayerFramesEqualGoldens(frames, KORVA_UI_MASKS_GOLDEN_DIR, KORVA_UI_MASKS_FAILURE_DIR, {"frame-00003.png", "frame-00006.png"},
                                   FontRecords());
}

TEST(UIControlsGolden, ClicksTintsTogglesAndDisablingOnScriptedTouches)
{
    TempFolder folder;
    const std::string bundle = BuildUIBundle(KORVA_UI_CONTROLS_DESCRIPTION, folder.Path(), "ui-controls");
    ASSERT_FALSE(::testing::Test::HasFailure());
    // The run's lines in order, the same on every run of the stepped clock.
    const std::vector<std::string> expected = {
        // ToggleA's check mark at update 1; one tap clicks once, the tap on the
        // non-interactable button nothing.
        "ToggleA check 1.00 1.00 1.00 1.00", "Button click",
        // Pressed: 0.1 s (five frames) of fade to the pressed colour; released,
        // clicked and still selected, back to highlighted; at update 52, at
        // the stepped clock's 1.02 s however slow the frames ran, made
        // non-interactable while selected, deselected and faded to disabled,
        // while ToggleB's probe starts watching its check mark at update 55.
        "Held colour 1.00 1.00 1.00 1.00", "Held colour 0.82 0.82 0.88 1.00", "Held colour 0.72 0.72 0.76 1.00",
        "Held colour 0.61 0.61 0.64 1.00", "Held colour 0.51 0.51 0.52 1.00", "Held colour 0.40 0.40 0.40 1.00", "Held click",
        "Held colour 0.54 0.54 0.62 1.00", "Held colour 0.61 0.61 0.71 1.00", "Held colour 0.67 0.67 0.81 1.00",
        "Held colour 0.74 0.74 0.90 1.00", "Held colour 0.80 0.80 1.00 1.00", "Held unscaled 1.0200 0.0200", "Held selected True",
        "Held selected False", "Held colour 0.80 0.68 0.84 0.90", "Held colour 0.80 0.56 0.68 0.80", "ToggleB check 1.00 1.00 1.00 0.00",
        "Held colour 0.80 0.44 0.52 0.70", "Held colour 0.80 0.32 0.36 0.60", "Held colour 0.80 0.20 0.20 0.50",
        // Clicking B turns A off (false) before B on (true); B's check mark
        // fades in over 0.1 s; clicked again, the only toggle on stays on and
        // raises true, as the group allows no switching off.
        "ToggleA changed False", "ToggleB changed True", "ToggleB check 1.00 1.00 1.00 0.20", "ToggleB check 1.00 1.00 1.00 0.40",
        "ToggleB check 1.00 1.00 1.00 0.60", "ToggleB check 1.00 1.00 1.00 0.80", "ToggleB check 1.00 1.00 1.00 1.00",
        "ToggleB changed True"};
    const auto controlLines = [](const std::string& out) {
        return LoggedLines(out, {"Button ", "Locked ", "Held ", "ToggleA ", "ToggleB ", "ToggleC "});
    };

    const std::vector<std::string> run = {"--screen", "256x256", "--bundle", bundle, "--touches", KORVA_UI_CONTROLS_TOUCHES,
                                          "--fake",   "log",     "--frames", "80",   "--dt",      "0.02"};
    std::vector<std::string> command = {KORVA_PLAYER_PLAY_PATH};
    command.insert(command.end(), run.begin(), run.end());
    const ProcessResult plain = RunProcess(command, folder.Path() + "/play");
    ASSERT_EQ(plain.exitCode, 0) << plain.out.substr(0, 4000) << plain.err.substr(0, 4000);
    EXPECT_EQ(controlLines(plain.out), expected) << plain.out;

    const std::string frames = folder.Path() + "/frames";
    command.insert(command.end(), {"--gfx", "gles", "--frames-out", frames, "--frames-out-at", "5,40,80"});
    const ProcessResult drawn = RunProcess(command, folder.Path() + "/play-gles");
    ASSERT_EQ(drawn.exitCode, 0) << drawn.out.substr(0, 4000) << drawn.err.substr(0, 4000);
    EXPECT_EQ(controlLines(drawn.out), expected) << "the same with the frames written";
    ExpectPlayerFramesEqualGoldens(frames, KORVA_UI_CONTROLS_GOLDEN_DIR, KORVA_UI_CONTROLS_FAILURE_DIR,
                                   {"frame-00005.png", "frame-00040.png", "frame-00080.png"});
}

TEST(UIScrollingGolden, AListGlidesSlidersTakeTheirValuesAndADropdownChoosesOnScriptedTouches)
{
    TempFolder folder;
    const std::string bundle = BuildUIBundle(KORVA_UI_SCROLLING_DESCRIPTION, folder.Path(), "ui-scrolling");
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<std::string> expected;
    std::ifstream expectedFile(KORVA_UI_SCROLLING_EXPECTED);
    for (std::string line; std::getline(expectedFile, line);)
        expected.push_back(line);
    ASSERT_FALSE(expected.empty());

    const std::string frames = folder.Path() + "/frames";
    const ProcessResult result =
        RunProcess({KORVA_PLAYER_PLAY_PATH, "--bundle", bundle, "--touches", KORVA_UI_SCROLLING_TOUCHES, "--fake", "log", "--frames", "240",
                    "--dt", "0.02", "--screen", "320x480", "--frames-out", frames, "--frames-out-at", "195,240"},
                   folder.Path() + "/play");
    ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
    EXPECT_EQ(LoggedLines(result.out, {"Scroll ", "Slider ", "Dropdown "}), expected) << result.out;
    ExpectPlayerFramesEqualGoldens(frames, KORVA_UI_SCROLLING_GOLDEN_DIR, KORVA_UI_SCROLLING_FAILURE_DIR,
                                   {"frame-00195.png", "frame-00240.png"});
}

// The keyboard road of six fields on the player's keyboard platform: taps
// focus, the scripted keyboard's text, its done and cancel and a typed line
// feed end editing; then a field narrower than its text draws its caret at
// the right end of its scrolled label (frame 66), and a second one its
// selection (frame 72).
TEST(UIInputGolden, KeyboardTextReachesTheFieldsAndTheFieldsDrawTheirCaretAndSelection)
{
    TempFolder folder;
    const std::string bundle = BuildUIBundle(KORVA_UI_INPUT_DESCRIPTION, folder.Path(), "ui-input");
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<std::string> expected;
    std::ifstream expectedFile(KORVA_UI_INPUT_EXPECTED);
    for (std::string line; std::getline(expectedFile, line);)
        expected.push_back(line);
    ASSERT_FALSE(expected.empty());

    const std::string frames = folder.Path() + "/frames";
    const ProcessResult result =
        RunProcess({KORVA_PLAYER_PLAY_PATH, "--bundle", bundle, "--touches", KORVA_UI_INPUT_TOUCHES, "--fake", "log", "--frames", "72",
                    "--dt", "0.02", "--screen", "320x480", "--frames-out", frames, "--frames-out-at", "66,72"},
                   folder.Path() + "/play");
    ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
    EXPECT_EQ(LoggedLines(result.out, {"Input "}), expected) << result.out;
    ExpectPlayerFramesEqualGoldens(frames, KORVA_UI_INPUT_GOLDEN_DIR, KORVA_UI_INPUT_FAILURE_DIR, {"frame-00066.png", "frame-00072.png"});
}

// The eleven default controls made by a script under a canvas, printed
// object by object; a tap opens the made dropdown and one on its second
// option chooses it.
TEST(UIDefaultControlsRun, TheMadeControlsPrintTheirHierarchiesAndTheMadeDropdownChooses)
{
    TempFolder folder;
    const std::string bundle = BuildUIBundle(KORVA_UI_DEFAULTS_DESCRIPTION, folder.Path(), "ui-default-controls");
    ASSERT_FALSE(::testing::Test::HasFailure());
    std::vector<std::string> expected;
    std::ifstream expectedFile(KORVA_UI_DEFAULTS_EXPECTED);
    for (std::string line; std::getline(expectedFile, line);)
        expected.push_back(line);
    ASSERT_FALSE(expected.empty());
    const ProcessResult result = RunProcess({KORVA_PLAYER_PLAY_PATH, "--bundle", bundle, "--touches", KORVA_UI_DEFAULTS_TOUCHES, "--fake",
                                             "log", "--frames", "14", "--dt", "0.02", "--screen", "320x480"},
                                            folder.Path() + "/play");
    ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
    EXPECT_EQ(LoggedLines(result.out, {"Defaults "}), expected) << result.out;
}

// The atlas the description names, 64 x 64: the button sprite at (0, 32) a
// blue frame with an 8-pixel border over a light centre; the packed tile at
// (32, 48) in red and yellow quarters; an orange disc at (0, 0); at (32, 0)
// 32 x 16 clear on the left and green on the right; clear elsewhere.
std::array<uint8_t, 4> LayoutAtlasTexel(uint32_t x, uint32_t y)
{
    if (x < 32 && y >= 32)
    {
        const uint32_t u = x, v = y - 32;
        const bool frame = u < 8 || u >= 24 || v < 8 || v >= 24;
        return frame ? std::array<uint8_t, 4>{40, 60, 200, 255} : std::array<uint8_t, 4>{180, 200, 255, 255};
    }
    if (x >= 32 && y >= 48)
        return ((x - 32 < 8) == (y - 48 < 8)) ? std::array<uint8_t, 4>{220, 40, 40, 255} : std::array<uint8_t, 4>{240, 220, 40, 255};
    if (x < 32 && y < 32)
    {
        const float dx = float(x) - 15.5f, dy = float(y) - 15.5f;
        return dx * dx + dy * dy <= 15.5f * 15.5f ? std::array<uint8_t, 4>{250, 140, 30, 255} : std::array<uint8_t, 4>{0, 0, 0, 0};
    }
    if (x >= 48 && y < 16)
        return {40, 200, 80, 255};
    return {0, 0, 0, 0};
}

TEST(UILayoutGolden, AScaledGridOfImagesAtThreeScreensAndAnAlphaTestedTap)
{
    TempFolder folder;
    const std::string data = DataFolderWith(folder.Path(), KORVA_UI_LAYOUT_DESCRIPTION, "ui-layout");
    WriteTestPNG(data + "/atlas.png", 64, LayoutAtlasTexel);
    const std::string bundle = BuildUIBundle(data + "/ui-layout.txt", folder.Path(), "ui-layout");
    ASSERT_FALSE(::testing::Test::HasFailure());
    for (const char* screen : {"320x568", "640x1136", "1136x640"})
    {
        SCOPED_TRACE(screen);
        const std::string frames = folder.Path() + "/frames-" + screen;
        const ProcessResult result = RunProcess({KORVA_PLAYER_PLAY_PATH, "--gfx", "gles", "--screen", screen, "--bundle", bundle,
                                                 "--frames", "3", "--dt", "0.02", "--fake", "log", "--frames-out", frames},
                                                folder.Path() + "/play-" + screen);
        ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
        ExpectPlayerFramesEqualGoldens(frames, std::string(KORVA_UI_LAYOUT_GOLDEN_DIR) + "/" + screen,
                                       std::string(KORVA_UI_LAYOUT_FAILURE_DIR) + "/" + screen, {"frame-00003.png"});
    }
    // The tap over the clear half is refused by the alpha test; the one over
    // the green half clicks.
    const ProcessResult taps = RunProcess({KORVA_PLAYER_PLAY_PATH, "--screen", "640x1136", "--bundle", bundle, "--frames", "30", "--dt",
                                           "0.02", "--touches", KORVA_UI_LAYOUT_TOUCHES, "--fake", "log"},
                                          folder.Path() + "/play-taps");
    ASSERT_EQ(taps.exitCode, 0) << taps.out.substr(0, 4000) << taps.err.substr(0, 4000);
    const std::vector<std::string> expected = {"PointerDown Panel 0", "PointerUp Panel 0", "PointerClick Panel 0"};
    EXPECT_EQ(LoggedLines(taps.out, {"PointerDown ", "PointerUp ", "PointerClick "}), expected) << taps.out;
}

// The frame's pixel at x, y (top row first) as 0xRRGGBBAA, 0 outside it.
uint32_t PixelAt(const EAGL::Image& image, uint32_t x, uint32_t y)
{
    if (x >= uint32_t(image.width) || y >= uint32_t(image.height))
        return 0;
    const uint8_t* p = &image.pixels[(size_t(y) * uint32_t(image.width) + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Whether the frame's rectangle is a black and white checker of single pixels.
bool IsPixelChecker(const EAGL::Image& image, uint32_t left, uint32_t top, uint32_t width, uint32_t height)
{
    const uint32_t first = PixelAt(image, left, top);
    if (first != 0x000000ffu && first != 0xffffffffu)
        return false;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            if (PixelAt(image, left + x, top + y) != ((x + y) % 2 != 0 ? first ^ 0xffffff00u : first))
                return false;
    return true;
}

// Whether a pixel checker blitted at twice its size fills the frame: the
// target's linear filter blends each texel with its neighbours, so inside
// the edge clamps, the blocks of two by two are of one colour each,
// alternating between two greys.
bool IsDoubledChecker(const EAGL::Image& image)
{
    const uint32_t even = PixelAt(image, 2, 2), odd = PixelAt(image, 4, 2);
    if (even == odd)
        return false;
    for (uint32_t y = 2; y + 2 < uint32_t(image.height); ++y)
        for (uint32_t x = 2; x + 2 < uint32_t(image.width); ++x)
            if (PixelAt(image, x, y) != ((x / 2 + y / 2) % 2 != 0 ? odd : even))
                return false;
    return true;
}

TEST(ScreenResolutionPlay, AScriptsRequestRendersSmallerAndIsBlitIntoTheFullFrame)
{
    TempFolder folder;
    const std::string data = DataFolderWith(folder.Path(), KORVA_SCREEN_RESOLUTION_DESCRIPTION, "screen-resolution");
    WriteTestPNG(data + "/checker.png", 2,
                 [](uint32_t x, uint32_t y) {
                     return (x + y) % 2 != 0 ? std::array<uint8_t, 4>{255, 255, 255, 255} : std::array<uint8_t, 4>{0, 0, 0, 255};
                 });
    const std::string bundle = BuildUIBundle(data + "/screen-resolution.txt", folder.Path(), "screen-resolution");
    ASSERT_FALSE(::testing::Test::HasFailure());

    const std::string frames = folder.Path() + "/frames";
    const ProcessResult result = RunProcess({KORVA_PLAYER_PLAY_PATH, "--gfx", "gles", "--screen", "320x240@2", "--bundle", bundle,
                                             "--frames", "5", "--dt", "0.02", "--frames-out", frames},
                                            folder.Path() + "/play");
    ASSERT_EQ(result.exitCode, 0) << result.out.substr(0, 4000) << result.err.substr(0, 4000);
    std::vector<std::string> sizes;
    std::istringstream lines(result.out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("screen ", 0) == 0)
            sizes.push_back(line);
    // Asked for in frame 2 and applied at its end; the next frame re-creates
    // the surface before its scripts run, which sets the size they read.
    const std::vector<std::string> expected = {"screen 640 480", "screen 640 480", "screen 320 240", "screen 320 240", "screen 320 240"};
    EXPECT_EQ(sizes, expected) << result.out;

    for (const char* name : {"frame-00001.png", "frame-00003.png", "frame-00004.png", "frame-00005.png"})
    {
        SCOPED_TRACE(name);
        EAGL::Image image;
        EAGL::PNGText text;
        std::string error;
        ASSERT_TRUE(EAGL::ReadPNGFile(frames + "/" + name, image, text, error)) << error;
        ASSERT_EQ(image.width, 640);
        ASSERT_EQ(image.height, 480);
        if (std::string(name) == "frame-00001.png")
        {
            // At full size the image's pixels are the frame's, over the grey.
            EXPECT_TRUE(IsPixelChecker(image, 160, 120, 320, 240));
            EXPECT_EQ(PixelAt(image, 10, 10), 0x808080ffu);
        }
        else
            EXPECT_TRUE(IsDoubledChecker(image)) << "each rendering pixel a 2 x 2 block";
    }

    // The same frame bytes with one rasteriser thread.
    const std::string single = folder.Path() + "/frames-lp1";
    const ProcessResult run = WaitForProcess(StartProcess({KORVA_PLAYER_PLAY_PATH, "--gfx", "gles", "--screen", "320x240@2", "--bundle",
                                                           bundle, "--frames", "5", "--dt", "0.02", "--frames-out", single},
                                                          folder.Path() + "/play-lp1", {"LP_NUM_THREADS=1"}));
    ASSERT_EQ(run.exitCode, 0) << run.out.substr(0, 4000) << run.err.substr(0, 4000);
    for (const char* name : {"frame-00001.png", "frame-00002.png", "frame-00003.png", "frame-00004.png", "frame-00005.png"})
        EXPECT_EQ(ReadWholeFileText(single + "/" + name), ReadWholeFileText(frames + "/" + name)) << name;
}
} // namespace
