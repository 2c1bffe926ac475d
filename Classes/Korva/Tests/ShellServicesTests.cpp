/*
 * Drives the shell services, the preference store and the language lookup through their public
 * calls and checks printed text, files on disk and returned values. The tests share process-wide
 * state: environment variables, the console hook, the command line and one scratch folder, so
 * hooks, variables and installed services are put back before a test ends. The two preference
 * tests use the same folder in order: the first plants a broken file ahead of the first access,
 * the second goes on with the resulting store. To prove that a value reached the disk, a second
 * store object is opened on the same file.
 */
#include "Classes/Korva/PlayerPrefs.h"
#include "Classes/Korva/ScriptingShellServices.h"
#include "Classes/Korva/ShellServices.h"
#include "Classes/Korva/SystemInfo.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Foundation/UserDefaults.h"
#include "Runtime/Callbacks/GlobalCallbacks.h"
#include "Runtime/CommandLine/CommandLine.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Services/Shell.h"
#include "cmake/TestMain/TestEnvironment.h"

namespace
{
namespace fs = std::filesystem;

// One scratch folder for the process: the system log file and the preferences
// folder are taken once, on first use, so every test of this binary shares them.
fs::path ScratchFolder()
{
    static const fs::path s_Folder = []
    {
        // mkdtemp replaces the six X characters in place, so the pattern has to be a writable
        // string and holds the real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "korva-shell-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            return fs::path();
        return fs::path(pattern);
    }();
    return s_Folder;
}

class ScratchEnvironment : public ::testing::Environment
{
public:
    // Runs after the last test. If no test asked for the folder, this call creates it and removes
    // it at once.
    void TearDown() override { fs::remove_all(ScratchFolder()); }
};
const auto* const s_Environment = KORVA_TEST_ENVIRONMENT(new ScratchEnvironment);

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<std::string> s_Logged;
void OnLog(const char* message, const char*, LogType, bool)
{
    // The text is copied into a string, so the checks don't depend on how long the caller keeps
    // its buffer.
    s_Logged.push_back(message);
}
bool Quiet(LogType, const char*, va_list)
{
    return false;
}
} // namespace

TEST(ShellServices, ProcessorCountIsPositiveAndKept)
{
    const int count = GetProcessorCount();
    EXPECT_GE(count, 1);
    // Configured processors are the upper bound because a system can have some of them offline,
    // which makes a smaller count correct.
    EXPECT_LE(count, sysconf(_SC_NPROCESSORS_CONF));
    EXPECT_EQ(GetProcessorCount(), count);
}

TEST(ShellServices, ConsoleHookCopiesTheTextToTheSystemLogAndLetsItThrough)
{
    const fs::path logFile = ScratchFolder() / "system.log";
    setenv("KORVA_SYSTEM_LOG_FILE", logFile.c_str(), 1);
    SetConsolePrintHook(&KorvaConsolePrintHook);
    testing::internal::CaptureStdout();
    // The third argument holds format specifiers as plain data. They must come out unchanged: a
    // second formatting pass over the finished text would look for arguments that don't exist. The
    // doubled percent sign becomes a single one.
    PrintConsole("%s has %d%% of %s\n", "format", 100, "%s and %n stay text");
    // The empty file name leaves two spaces between "Filename:" and "Line: 12" in the expected
    // text.
    LogMessage("logged", 0, "", 12, kLogError);
    const std::string printed = testing::internal::GetCapturedStdout();
    SetConsolePrintHook(nullptr);
    unsetenv("KORVA_SYSTEM_LOG_FILE");

    const std::string expected = "format has 100% of %s and %n stay text\nlogged\n \n(Filename:  Line: 12)\n\n";
    EXPECT_EQ(printed, expected);
    EXPECT_EQ(ReadFile(logFile), expected);
}

TEST(ShellServices, OpenURLOnlySaysTheTextItWasGiven)
{
    testing::internal::CaptureStdout();
    // In a shell the part after the semicolon would be a command of its own, so the missing file
    // shows that the text was not run.
    GetScriptingShellServices().OpenURL("https://example.org/?q=1; touch /tmp/korva-never");
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed.substr(0, printed.find('\n')), "OpenURL: https://example.org/?q=1; touch /tmp/korva-never");
    EXPECT_FALSE(fs::exists("/tmp/korva-never"));
}

TEST(ShellServices, AScreenOrientationAskedForIsOnlyRecorded)
{
    ApplicationShellServices& shell = GetScriptingShellServices();
    EXPECT_EQ(shell.GetScreenOrientation(), 0) << "unknown until asked";
    for (int32_t orientation : {3, 1, 5})
    {
        shell.RequestScreenOrientation(orientation);
        EXPECT_EQ(shell.GetScreenOrientation(), orientation);
    }
    // Puts back the 0 that the first check of this test expects, since the services object
    // outlives the test.
    shell.RequestScreenOrientation(0);
}

// The facts the cloud reports read come from the input layer's answers.
TEST(ShellServices, TheCloudReportsFactsAreTheDevices)
{
    ApplicationShellServices& shell = GetScriptingShellServices();
    EXPECT_EQ(shell.GetOperatingSystem(), SystemInfo::GetOperatingSystem());
    EXPECT_EQ(shell.GetDeviceModel(), SystemInfo::GetDeviceModel());
    EXPECT_EQ(shell.GetProcessorType(), SystemInfo::GetProcessorType());
    // The random vendor identifier, never a hardware address.
    EXPECT_EQ(shell.GetVendorIdentifier(), SystemInfo::GetMACAddress());
    EXPECT_EQ(shell.GetVendorIdentifier().find(':'), EngineString::npos);
    EXPECT_EQ(shell.GetProcessorCount(), GetProcessorCount());
    EXPECT_GT(shell.GetPhysicalMemoryMB(), 0);
    EXPECT_TRUE(shell.IsMultiTouchEnabled());
    EXPECT_FALSE(shell.IsGyroscopeAvailable());
    EXPECT_FALSE(shell.IsCompassAvailable());
    EXPECT_FALSE(shell.IsTouchPressureAvailable());
    // Both outputs start with values that differ from the expected ones, so the checks fail if the
    // call leaves them untouched. Success here goes together with an empty identifier.
    EngineString identifier = "stale";
    bool tracking = true;
    EXPECT_TRUE(shell.RequestAdvertisingIdentifier(identifier, tracking));
    EXPECT_TRUE(identifier.empty());
    EXPECT_FALSE(tracking);
}

TEST(ShellServices, ParseCommandLineReachesTheCommandLineModule)
{
    const char* args[] = {"/app/korva", "-batchmode", "-logFile", "out.txt"};
    KorvaParseCommandLine(4, args);
    EXPECT_TRUE(IsBatchMode());
    EXPECT_EQ(GetFirstCommandLineValue("logFile"), "out.txt");
    SetBatchMode(false);
    // An empty argument list must be accepted with a null array, and it drops the flags of the
    // earlier parse.
    KorvaParseCommandLine(0, nullptr);
    EXPECT_FALSE(HasCommandLineFlag("batchmode"));
}

TEST(ShellServices, FoldersComeFromTheEnvironment)
{
    const fs::path documents = ScratchFolder() / "Documents";
    setenv("KORVA_DOCUMENTS_PATH", documents.c_str(), 1);
    EXPECT_EQ(GetDocumentsPathString(), documents.c_str());
    unsetenv("KORVA_DOCUMENTS_PATH");

    const fs::path caches = ScratchFolder() / "Caches";
    setenv("KORVA_CACHES_PATH", caches.c_str(), 1);
    EXPECT_EQ(GetCachesPathString(), caches.c_str());
    unsetenv("KORVA_CACHES_PATH");
}

TEST(PlayerPrefs, CorruptStoreIsReportedOnceThenStringsPersist)
{
    const fs::path folder = ScratchFolder() / "Preferences";
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // the store first reads the file.
    std::ofstream(folder / "UserDefaults.prefs", std::ios::binary) << "not a preferences file\n";
    UserDefaults::SetStorageFolder(folder.c_str());

    GetGlobalCallbacks().logMessage.Register(&OnLog);
    SetConsolePrintHook(&Quiet);
    EXPECT_EQ(PlayerPrefs::GetString("korva.cloud_userid", "none"), "none");
    EXPECT_EQ(PlayerPrefs::GetString("korva.cloud_userid"), "");
    // Two reads went before, one with a default and one without, yet a single message may arrive.
    ASSERT_EQ(s_Logged.size(), 1u);
    EXPECT_NE(s_Logged[0].find("PlayerPrefs: the preferences '"), std::string::npos) << s_Logged[0];
    EXPECT_NE(s_Logged[0].find("is corrupt"), std::string::npos) << s_Logged[0];
    SetConsolePrintHook(nullptr);
    GetGlobalCallbacks().logMessage.Unregister(&OnLog);

    EXPECT_TRUE(PlayerPrefs::SetString("korva.cloud_userid", "abc123"));
    EXPECT_TRUE(PlayerPrefs::SetString("korva.player_sessionid", "18446744073709551615"));
    EXPECT_EQ(PlayerPrefs::GetString("korva.cloud_userid", "none"), "abc123");

    // A value of another type is not a string.
    UserDefaults::Standard().SetInteger("roomName", 12);
    EXPECT_EQ(PlayerPrefs::GetString("roomName", "default"), "default");

    // The file holds the values for the next run.
    UserDefaults nextRun(UserDefaults::DefaultFilePath());
    std::string value;
    EXPECT_TRUE(nextRun.GetString("korva.player_sessionid", value));
    EXPECT_EQ(value, "18446744073709551615");
}

// After the corrupt-store test, which needs the first use of the store.
TEST(PlayerPrefs, IntegersReachScriptsThroughTheInstalledServices)
{
    const fs::path folder = ScratchFolder() / "Preferences";
    fs::create_directories(folder);
    UserDefaults::SetStorageFolder(folder.c_str());
    SetApplicationShellServices(&GetScriptingShellServices());
    ApplicationShellServices& services = GetApplicationShellServices();

    EXPECT_TRUE(services.SetPlayerPrefsInt("korva.best", -17));
    EXPECT_EQ(services.GetPlayerPrefsInt("korva.best", 5), -17);
    EXPECT_EQ(PlayerPrefs::GetInt("korva.best"), -17);
    EXPECT_EQ(services.GetPlayerPrefsInt("korva.missing", 5), 5);

    // A string or a double is no integer here; an integer of any kind gives
    // its low 32 bits, one wider than 32 bits too.
    PlayerPrefs::SetString("korva.name", "12");
    UserDefaults::Standard().SetFloat("korva.volume", 3.0);
    // 4294967296 + 5 keeps only its low 32 bits, which are 5. For the unsigned -1 below, all 64
    // bits are set, so the low half reads as -1 again.
    UserDefaults::Standard().SetInteger("korva.huge", (int64_t(1) << 32) + 5);
    UserDefaults::Standard().SetInteger("korva.byte", -3, 'c');
    UserDefaults::Standard().SetInteger("korva.unsigned", -1, 'Q');
    EXPECT_EQ(services.GetPlayerPrefsInt("korva.name", 9), 9);
    EXPECT_EQ(services.GetPlayerPrefsInt("korva.volume", 9), 9);
    EXPECT_EQ(services.GetPlayerPrefsInt("korva.huge", 9), 5);
    EXPECT_EQ(services.GetPlayerPrefsInt("korva.byte", 9), -3);
    EXPECT_EQ(services.GetPlayerPrefsInt("korva.unsigned", 9), -1);
    // "@" and "_" name one value, and the file keeps it as a 64-bit integer.
    EXPECT_TRUE(services.SetPlayerPrefsInt("a@b", 3));
    EXPECT_EQ(services.GetPlayerPrefsInt("a_b", 0), 3);
    char code = 0;
    EXPECT_TRUE(UserDefaults(UserDefaults::DefaultFilePath()).GetTypeCode("a_b", code));
    EXPECT_EQ(code, 'q');

    UserDefaults nextRun(UserDefaults::DefaultFilePath());
    int64_t stored = 0;
    // Read as 64 bits, the value must still be -17 and not 4294967279, so the sign has to survive
    // the widening.
    EXPECT_TRUE(nextRun.GetInteger("korva.best", stored));
    EXPECT_EQ(stored, -17);
    SetApplicationShellServices(nullptr);
}

TEST(SystemInfo, LanguageValueFromTheTagTable)
{
    struct Case
    {
        const char* tag;
        int32_t expected;
    };
    // For Chinese the script or region decides: "zh-Hans" gives 40, "zh_TW" gives 41 and "zh-CN"
    // gives 6. An unknown, empty or null tag gives 42, while 0 is a real result, the one for "af".
    const Case cases[] = {
        {"en", 10},    {"en-GB", 10}, {"de_CH.UTF-8", 15}, {"zh-Hans", 40}, {"zh-Hans-CN", 40}, {"zh-Hant", 41}, {"zh_TW", 41},
        {"zh-HK", 41}, {"zh-CN", 6},  {"iw", 17},          {"in", 20},      {"nb-NO", 26},      {"sr-Latn", 31}, {"hr", 31},
        {"vi", 39},    {"af", 0},     {"x", 42},           {"", 42},        {"qq", 42},         {nullptr, 42},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::SystemLanguageFromTag(c.tag), c.expected) << (c.tag ? c.tag : "null");

    // The environment is read once, on the first call: only this test calls it.
    setenv("LANGUAGE", "pt_BR:en", 1);
    EXPECT_EQ(SystemInfo::GetSystemLanguage(), 28);
    setenv("LANGUAGE", "fr", 1);
    EXPECT_EQ(SystemInfo::GetSystemLanguage(), 28);
    unsetenv("LANGUAGE");
}
