#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Classes/Player/HeadlessPlayer.h"
#include "Runtime/EngineClasses/EngineModuleList.h"
#include "Runtime/EngineClasses/EngineModules.h"
#include "Runtime/Services/GI.h"
#include "Runtime/Services/Meshes.h"
#include "Runtime/Services/OptionalInterfaces.h"
#include "Runtime/Services/Physics.h"
#include "Runtime/Services/ServiceList.h"
#include "Runtime/Services/Shaders.h"
#include "Runtime/Services/Text.h"
#include "Runtime/Services/Textures.h"
#include "Runtime/Services/WebTransport.h"

namespace
{
namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// "Provider: A, B" for every provider with an interface on its default.
std::vector<std::string> DefaultInterfacesByProvider()
{
    std::vector<std::string> lines;
    std::string provider;
    for (size_t i = 0; i < GetServiceInterfaceCount(); ++i)
    {
        const ServiceInterfaceState state = GetServiceInterfaceState(i);
        if (!state.isDefault)
            continue;
        if (provider != state.provider)
        {
            provider = state.provider;
            lines.push_back(provider + ": " + state.interfaceName);
        }
        else
            lines.back() += std::string(", ") + state.interfaceName;
    }
    return lines;
}

TEST(EngineModules, AHeadlessPlayerInstallsTheShellsApplicationServicesItsScriptingAndTheTextureRendererAndCameraPages)
{
    InstallHeadlessPlayerModules();
    const std::vector<std::string> left = DefaultInterfacesByProvider();
    std::printf("Left null by a headless player:\n");
    for (const std::string& line : left)
        std::printf("  %s\n", line.c_str());

    const std::vector<std::string> expected = {
        "Audio: IAudio",        "Physics: IPhysics, IRaycast",  "Physics2D: IPhysics2D", "IMGUI: IIMGUI",
        "Text: ITextRendering", "GfxDevice: GfxDeviceServices", "GI: IEnlighten",
    };
    EXPECT_EQ(left, expected);

    // Removing restores every default, so a fixture that starts the engine again
    // starts from the same state.
    RemoveEngineModules();
    for (size_t i = 0; i < GetServiceInterfaceCount(); ++i)
        EXPECT_TRUE(GetServiceInterfaceState(i).isDefault) << GetServiceInterfaceState(i).interfaceName;
}

// Every page a module of the engine module list declares (PROVIDES) is off its
// default once a headless player installed the modules, and back on it after
// the removal: a declaration that names the wrong page, or a registration that
// installs nothing, shows here.
TEST(EngineModules, ThePagesEachModuleProvidesAreInstalledAndRemovedWithIt)
{
    // 1 on the default, 0 installed, -1 no such page.
    const auto pageState = [](const char* page)
    {
        for (size_t i = 0; i < GetServiceInterfaceCount(); ++i)
            if (std::string(page) == GetServiceInterfaceState(i).interfaceName)
                return GetServiceInterfaceState(i).isDefault ? 1 : 0;
        return -1;
    };
    std::vector<std::pair<const char*, const char*>> provided;
    for (const EngineModuleRecord* module = g_EngineModules; module->library != nullptr; ++module)
        for (const char* const* page = module->provides; *page != nullptr; ++page)
            provided.emplace_back(module->library, *page);
    ASSERT_FALSE(provided.empty());

    InstallHeadlessPlayerModules();
    for (const auto& [library, page] : provided)
        EXPECT_EQ(pageState(page), 0) << library << " provides " << page;
    RemoveEngineModules();
    for (const auto& [library, page] : provided)
        EXPECT_EQ(pageState(page), 1) << library << " provides " << page;
}

TEST(ModuleInterfaces, NullUntilInstalledAndAfterClearing)
{
    int storage[2] = {};
    IEnlighten* lighting = reinterpret_cast<IEnlighten*>(&storage[0]);
    TextRendering::ITextRendering* text = reinterpret_cast<TextRendering::ITextRendering*>(&storage[1]);

    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_EQ(GetITextRendering(), nullptr);
    SetIEnlighten(lighting);
    SetITextRendering(text);
    EXPECT_EQ(GetIEnlighten(), lighting);
    EXPECT_EQ(GetITextRendering(), text);
    EXPECT_TRUE(IsDefaultIRaycast()); // one module's pointer never shows through another's
    SetIEnlighten(nullptr);
    SetITextRendering(nullptr);
    EXPECT_EQ(GetIEnlighten(), nullptr);
    EXPECT_EQ(GetITextRendering(), nullptr);
    EXPECT_EQ(GetIOptionalInterfaceNotifiedOnPause(), nullptr);
}

// A test's GUI fake installs its textures, and a test its meshes, before the
// engine starts; the engine neither replaces nor removes them.
TEST(EngineModules, TextureAndMeshProvidersInstalledBeforeStartUpKeepTheirPlaces)
{
    TextureServices earlier;
    MeshServices earlierMeshes;
    SetTextureServices(&earlier);
    SetMeshServices(&earlierMeshes);
    InstallHeadlessPlayerModules();
    EXPECT_EQ(&GetTextureServices(), &earlier);
    EXPECT_EQ(&GetMeshServices(), &earlierMeshes);
    RemoveEngineModules();
    EXPECT_EQ(&GetTextureServices(), &earlier);
    EXPECT_EQ(&GetMeshServices(), &earlierMeshes);
    SetTextureServices(nullptr);
    SetMeshServices(nullptr);
}

// The shader assets' services likewise: installed unless a provider was
// there first, removed only when they are the engine's.
TEST(EngineModules, TheShaderAssetServicesGiveWayToAProviderInstalledBeforeStartUp)
{
    InstallHeadlessPlayerModules();
    EXPECT_FALSE(IsDefaultShaderServices());
    RemoveEngineModules();
    EXPECT_TRUE(IsDefaultShaderServices());

    ShaderServices earlier;
    SetShaderServices(&earlier);
    InstallHeadlessPlayerModules();
    EXPECT_EQ(&GetShaderServices(), &earlier);
    RemoveEngineModules();
    EXPECT_EQ(&GetShaderServices(), &earlier);
    SetShaderServices(nullptr);
}

// The shell's web transport goes in with the other shell providers and out with
// the engine, so that web requests never reach the shell themselves.
TEST(EngineModules, TheShellsWebTransportIsInstalledAndRemovedWithTheEngine)
{
    WebTransportServices transport;
    EngineShellProviders shell;
    shell.webTransport = &transport;
    InstallEngineModules(shell);
    EXPECT_EQ(&GetWebTransportServices(), &transport);
    RemoveEngineModules();
    EXPECT_TRUE(IsDefaultWebTransportServices());
}

// The setters of every provider interface, read from the provider headers.
std::vector<std::string> ProviderSetters(const fs::path& root)
{
    std::vector<std::string> setters;
    const std::regex declaration(R"(\nvoid (Set\w+)\(\w+\* services\);)");
    for (const fs::directory_entry& entry : fs::directory_iterator(root / "Runtime/Services"))
    {
        if (entry.path().extension() != ".h")
            continue;
        const std::string text = ReadFile(entry.path());
        for (std::sregex_iterator it(text.begin(), text.end(), declaration), end; it != end; ++it)
            setters.push_back((*it)[1].str());
    }
    return setters;
}

bool IsScannedSource(const fs::path& root, const fs::path& path)
{
    const std::string extension = path.extension().string();
    if (extension != ".cpp" && extension != ".h" && extension != ".mm")
        return false;
    const std::string relative = fs::relative(path, root).generic_string();
    for (const char* skipped : {"/Tests/", "/Benchmarks/", "/Fuzz/"})
        if (relative.find(skipped) != std::string::npos)
            return false;
    if (relative.rfind("tools/TestSupport/", 0) == 0)
        return false;
    // The providers' own accessors, the one install site and the registrations it runs.
    if (relative.rfind("Runtime/Services/", 0) == 0 || relative == "Runtime/EngineClasses/EngineModules.cpp")
        return false;
    for (const EngineModuleRecord* module = g_EngineModules; module->library != nullptr; ++module)
        if (relative == module->source)
            return false;
    return true;
}

TEST(EngineModules, NoProductionSourceInstallsAProviderOutsideInstallEngineModules)
{
    const fs::path root = KORVA_SOURCE_ROOT;
    const std::vector<std::string> setters = ProviderSetters(root);
    ASSERT_GE(setters.size(), 18u) << "the provider headers' setters were not found under " << root;

    std::string alternatives;
    for (const std::string& setter : setters)
        alternatives += (alternatives.empty() ? "" : "|") + setter;
    const std::regex call("\\b(" + alternatives + ")\\s*\\(");
    std::vector<std::string> found;
    for (const char* top : {"Runtime", "Classes", "tools"})
    {
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / top))
        {
            if (!entry.is_regular_file() || !IsScannedSource(root, entry.path()))
                continue;
            const std::string text = ReadFile(entry.path());
            // The regular expression is slow without optimisation; a source naming no setter cannot match it.
            if (std::none_of(setters.begin(), setters.end(),
                             [&](const std::string& setter) { return text.find(setter) != std::string::npos; }))
                continue;
            for (std::sregex_iterator it(text.begin(), text.end(), call), end; it != end; ++it)
                found.push_back(fs::relative(entry.path(), root).generic_string() + ": " + (*it)[1].str());
        }
    }
    EXPECT_TRUE(found.empty()) << "provider setters called outside InstallEngineModules:\n"
                               << [&]
    {
        std::string text;
        for (const std::string& line : found)
            text += "  " + line + "\n";
        return text;
    }();
}
} // namespace
