/*
 * Checks the shell's preferences, bundle information, device facts and small system services
 * against real files in temporary folders. Preference tests first point UserDefaults at one shared
 * folder, so they don't touch the user's own settings. The language, the device model and the
 * start time are read once and kept for the process, so the tests that set or check them must be
 * the first to ask. Bundle tests write property lists and read them through new records, because a
 * record keeps what it has found.
 */
#include "Classes/Korva/DeviceInfo.h"
#include "Classes/Korva/PlayerPrefs.h"
#include "Classes/Korva/SystemInfo.h"

#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "Classes/Korva/Tests/PropertyListFixtures.h"
#include "Platform/Foundation/FileManager.h"
#include "Platform/Foundation/UserDefaults.h"
#include "Platform/UIKit/Device.h"
#include "Runtime/GfxDevice/opengles/GLESShellServices.h"
#include "tools/TestSupport/PosixTestFiles.h"

namespace
{
// The preferences of this program live in a folder of their own.
TempFolder& PreferencesFolder()
{
    // Both statics are set up on the first call, the folder before the flag whose initializer uses
    // its path. Later calls only return the folder, so a test can call this freely before it uses
    // the preferences.
    static TempFolder s_Folder;
    static const bool s_Set = []
    {
        UserDefaults::SetStorageFolder(s_Folder.Path().c_str());
        return true;
    }();
    (void)s_Set;
    return s_Folder;
}
} // namespace

TEST(InputPreferences, KeysValuesAndKinds)
{
    PreferencesFolder();
    // '@' is stored as '_', so "a@b" and "a_b" name one entry. The int 7 written under one
    // spelling is read under the other, and the string "seven" then replaces it.
    EXPECT_EQ(PlayerPrefsKeyToNSString("a@b@"), "a_b_");
    EXPECT_TRUE(PlayerPrefs::SetInt("a@b", 7));
    EXPECT_EQ(PlayerPrefs::GetInt("a_b", 0), 7);
    EXPECT_TRUE(PlayerPrefs::SetString("a_b", "seven"));
    EXPECT_EQ(PlayerPrefs::GetString("a@b"), "seven") << "one key";

    UserDefaults& defaults = UserDefaults::Standard();
    // A boolean number keeps the signed-char kind.
    defaults.SetInteger("flag.on", 1, 'c');
    defaults.SetInteger("flag.off", 0, 'c');
    defaults.SetFloat("half", 2.5);
    // Stored as a number, so GetString returns its default and does not format the text "12".
    // Kinds are not converted on reading.
    defaults.SetInteger("number", 12);
    EXPECT_EQ(PlayerPrefs::GetInt("flag.on", 9), 1);
    EXPECT_EQ(PlayerPrefs::GetInt("flag.off", 9), 0);
    EXPECT_EQ(PlayerPrefs::GetInt("half", 9), 9) << "a double reads the default";
    EXPECT_EQ(PlayerPrefs::GetString("number", "dflt"), "dflt") << "a number is no string";
    EXPECT_TRUE(PlayerPrefs::Sync());
}

// The first of the languages the preferences hold, asked once and kept: the
// system language and the font order follow it.
TEST(InputPreferences, LanguageFromThePreferences)
{
    PreferencesFolder();
    // The list is separated by commas and its first tag wins. The value is kept after the first
    // query, so no code in the process may ask for the language before this line.
    UserDefaults::Standard().SetString("AppleLanguages", "ko-KR,en-US");
    EXPECT_STREQ(KorvaQuerySystemLanguage(), "ko-KR");
    EXPECT_EQ(SystemInfo::GetSystemLanguage(), 23);
    EXPECT_STREQ(KorvaGetLocaleFontRecord()[0], "Noto Sans CJK KR");
    UserDefaults::Standard().SetString("AppleLanguages", "de");
    EXPECT_STREQ(KorvaQuerySystemLanguage(), "ko-KR") << "kept";
}

TEST(InputPreferences, StringConversions)
{
    const std::string text = "h\xC3\xA9";
    EXPECT_EQ(KorvaStringFromNSStringOrEmpty(&text), "h\xC3\xA9");
    EXPECT_EQ(KorvaStringFromNSStringOrEmpty(nullptr), "");
    EXPECT_EQ(KorvaNSStringFromCString(nullptr), "");
    struct Case
    {
        const char* text;
        bool valid;
    };
    // The invalid cases are a lead byte alone, an overlong form, a surrogate, a value above
    // U+10FFFF and a stray continuation byte. Each gives an empty string, the same result as a
    // null pointer, so callers can't tell bad text from none.
    const Case cases[] = {{"abc", true},           {"\xF0\x9F\x98\x80", true},  {"\xC3", false}, {"\xC0\xAF", false},
                          {"\xED\xA0\x80", false}, {"\xF4\x90\x80\x80", false}, {"\x80", false}, {"", true}};
    for (const Case& c : cases)
    {
        EXPECT_EQ(KorvaNSStringFromCString(c.text), c.valid ? std::string(c.text) : std::string()) << c.text;
        EXPECT_EQ(KorvaNSStringFromString(EngineString(c.text)), c.valid ? std::string(c.text) : std::string()) << c.text;
    }
}

TEST(InputPreferences, BundleInformationFromInfoPlist)
{
    TempFolder bundle;
    // The bundle folder is set for the whole process, so the last line of the test resets it with
    // null.
    FileManager::SetFolderPath(FileManager::Folder::Bundle, bundle.Path().c_str());
    BundleInfoRecord empty;
    EXPECT_EQ(GetBundleIdentifier(empty), "") << "no Info.plist";

    WriteFileBytes(bundle / "Info.plist", MakeInfoPlist("com.tolvard.Lumora", "1.2", "1.2.7"));
    BundleInfoRecord record;
    EXPECT_EQ(GetBundleIdentifier(record), "com.tolvard.Lumora");
    EXPECT_EQ(GetBundleVersion(record), "1.2");
    EXPECT_EQ(GetInstallStore(record), "") << "no profile: mode 0";

    WriteFileBytes(bundle / "Info.plist", MakeInfoPlist("com.tolvard.Lumora", nullptr, "1.2.7"));
    // A new record is needed to see the changed file. Without a short version the answer falls
    // back to CFBundleVersion, "1.2.7".
    BundleInfoRecord noShort;
    EXPECT_EQ(GetBundleVersion(noShort), "1.2.7");
    // The record keeps what it found.
    EXPECT_EQ(GetBundleVersion(record), "1.2");
    // An empty field means "not asked yet". Once cleared, the old record reads the file again,
    // finds no short version any more and changes from "1.2" to "1.2.7".
    SetBundleInfoString(record.version, nullptr);
    EXPECT_EQ(GetBundleVersion(record), "1.2.7") << "an emptied field is asked again";

    WriteFileBytes(bundle / "Info.plist", "<plist><dict><key>CFBundleIdentifier</key><integer>5</integer></dict></plist>");
    BundleInfoRecord wrongKind;
    EXPECT_EQ(GetBundleIdentifier(wrongKind), "");

    // A NUL byte inside a string (found by fuzzing: the library's copying
    // getter aborted on it) is no text.
    WriteFileBytes(bundle / "Info.plist", std::string("<plist><dict><key>CFBundleIdentifier</key><string>co") + std::string(1, '\0') +
                                              "m</string></dict></plist>");
    BundleInfoRecord nulByte;
    EXPECT_EQ(GetBundleIdentifier(nulByte), "");
    FileManager::SetFolderPath(FileManager::Folder::Bundle, nullptr);
}

TEST(InputDeviceFacts, GenerationsAndDPI)
{
    struct Case
    {
        const char* model;
        int32_t generation;
    };
    // Models have to match in full: "iPhone2,1" is 3, but "iPhone2,10" is not taken for it. Models
    // not in the table fall back by family, 10001 for iPhone, 10002 for iPad and 10003 for iPod;
    // names outside these families give 0.
    const Case cases[] = {{"iPhone2,1", 3},      {"iPhone2,10", 10001},
                          {"iPhone5,2", 13},     {"iPhone5,3", 17},
                          {"iPhone7,1", 22},     {"iPhone7,2", 21},
                          {"iPhone8,1", 25},     {"iPhone8,2", 26},
                          {"iPhone9,3", 31},     {"iPhone9,4", 32},
                          {"iPhone10,1", 10001}, {"iPod4,1", 9},
                          {"iPod4,2", 10003},    {"iPad2,5", 15},
                          {"iPad2,4", 10},       {"iPad4,7", 23},
                          {"iPad4,5", 20},       {"iPad4,1", 19},
                          {"iPad5,1", 28},       {"iPad5,3", 24},
                          {"iPad5,0", 10002},    {"iPad6,7", 27},
                          {"iPad6,3", 30},       {"iPad6,11", 10002},
                          {"x86_64", 0},         {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(DeviceGenerationFromModel(c.model), c.generation) << c.model;
    EXPECT_EQ(DeviceGenerationFromModel(nullptr), 0);

    EXPECT_EQ(ScreenDPIFromGeneration(26), 401.0f);
    // The fallback value for unlisted iPads still has a density, while 0 and 5 give 0, which
    // callers must be ready for.
    EXPECT_EQ(ScreenDPIFromGeneration(10002), 264.0f);
    EXPECT_EQ(ScreenDPIFromGeneration(25), 326.0f);
    EXPECT_EQ(ScreenDPIFromGeneration(0), 0.0f);
    EXPECT_EQ(ScreenDPIFromGeneration(5), 0.0f);
}

TEST(InputDeviceFacts, LanguagesFontsAndMemory)
{
    struct Case
    {
        const char* tag;
        int32_t value;
    };
    const Case cases[] = {{"zh-Hant-TW", 41}, {"zh-Hans-CN", 40}, {"zh-SG", 6}, {"pt-BR", 28}, {"xx", 42}, {"zh-HK", 41}};
    for (const Case& c : cases)
        EXPECT_EQ(SystemInfo::SystemLanguageFromTag(c.tag), c.value) << c.tag;

    // Six font names and a closing null, so the array needs seven slots.
    const char* korean[7];
    LocaleFontRecordFor("ko-KR", korean);
    const char* const koreanOrder[] = {"Noto Sans CJK KR", "Noto Sans CJK JP", "Noto Sans CJK TC",
                                       "Noto Sans CJK SC", "DejaVu Sans",      ".LastResort"};
    for (int i = 0; i < 6; ++i)
        EXPECT_STREQ(korean[i], koreanOrder[i]) << i;
    EXPECT_EQ(korean[6], nullptr);
    const char* chinese[7];
    LocaleFontRecordFor("zh-Hans", chinese);
    EXPECT_STREQ(chinese[0], "Noto Sans CJK TC");
    EXPECT_STREQ(chinese[1], "Noto Sans CJK SC");
    EXPECT_STREQ(chinese[2], "Noto Sans CJK JP");
    EXPECT_STREQ(chinese[3], "Noto Sans CJK KR");
    const char* other[7];
    LocaleFontRecordFor("de", other);
    EXPECT_STREQ(other[0], "Noto Sans CJK JP");
    EXPECT_EQ(KorvaGetLocaleFontRecord(), KorvaGetLocaleFontRecord()) << "one list for every call";

    // 2048 gives a quarter, 512. A quarter of 1000 would be 250, yet 256 is expected, so the
    // result is more than a plain division. Zero stays zero.
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(2048), 512);
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(1000), 256);
    EXPECT_EQ(GraphicsMemoryMBFromPhysical(0), 0);
}

TEST(InputDeviceFacts, InstallModesFromProfiles)
{
    ProfileFixture store;
    ProfileFixture development;
    development.devices = {"a", "b"};
    development.withTaskAllow = true;
    development.getTaskAllow = true;
    // With devices listed, get-task-allow decides: true gives 2, false gives 3. The ad hoc profile
    // has no such key and also gives 3, so a missing key counts as false.
    ProfileFixture denied = development;
    denied.getTaskAllow = false;
    ProfileFixture adhoc;
    adhoc.devices = {"a"};
    // Lists a device as well, to show that ProvisionsAllDevices is decided before the device list:
    // the mode is 4 and not 3.
    ProfileFixture enterprise;
    enterprise.allDevices = true;
    enterprise.devices = {"a"};
    EXPECT_EQ(InstallModeFromProfile(nullptr, 0), 0);
    EXPECT_EQ(InstallModeFromProfile("no list here", 12), 0);
    EXPECT_EQ(InstallModeFromProfile("<plist version", 14), 0) << "no end";
    const struct
    {
        const ProfileFixture* profile;
        int32_t mode;
    } cases[] = {{&store, 1}, {&development, 2}, {&denied, 3}, {&adhoc, 3}, {&enterprise, 4}};
    for (const auto& c : cases)
    {
        // The fixture puts raw bytes on both sides of the list, one of them zero, so the length is
        // passed and the list must be found inside the envelope.
        const std::string bytes = MakeProvisioningProfile(*c.profile);
        EXPECT_EQ(InstallModeFromProfile(bytes.data(), bytes.size()), c.mode);
    }
    // A broken list inside the envelope is no profile.
    const std::string broken = "xx<plist><dict><key>a</key></plist>yy";
    EXPECT_EQ(InstallModeFromProfile(broken.data(), broken.size()), 0);
}

TEST(InputDeviceFacts, BackupExclusionWords)
{
    TempFolder folder;
    const std::string file = folder / "save.dat";
    WriteFileBytes(file, "x");
    // The attribute is put into a known state before each (1, 0) call, once set and once cleared.
    // Both states survive, which shows that the call changes nothing and doesn't merely write one
    // of them.
    ASSERT_TRUE(KorvaSetExcludedFromBackup(file.c_str(), true));
    EXPECT_TRUE(SetExcludedFromBackup(file.c_str(), 1, 0));
    EXPECT_TRUE(FileManager::IsExcludedFromBackup(file.c_str())) << "(1, 0) leaves the attribute";
    ASSERT_TRUE(KorvaSetExcludedFromBackup(file.c_str(), false));
    EXPECT_TRUE(SetExcludedFromBackup(file.c_str(), 1, 0));
    EXPECT_FALSE(FileManager::IsExcludedFromBackup(file.c_str()));
    EXPECT_TRUE(SetExcludedFromBackup(file.c_str(), 3, 3));
    EXPECT_TRUE(FileManager::IsExcludedFromBackup(file.c_str()));
    EXPECT_TRUE(SetExcludedFromBackup(file.c_str(), 10, 0)) << "bit 8 of A: M decides, and M says keep";
    EXPECT_FALSE(FileManager::IsExcludedFromBackup(file.c_str()));
    // 10 is 8 + 2. With 0 as the last argument the call above cleared the attribute; with 10 it
    // sets it.
    EXPECT_TRUE(SetExcludedFromBackup(file.c_str(), 10, 10));
    EXPECT_TRUE(FileManager::IsExcludedFromBackup(file.c_str()));
    EXPECT_FALSE(SetExcludedFromBackup((folder / "missing").c_str(), 3, 3));
}

TEST(InputDeviceFacts, SmallServices)
{
    unsigned char digest[16];
    EXPECT_TRUE(KorvaComputeMD5("abc", 3, digest));
    const unsigned char abc[16] = {0x90, 0x01, 0x50, 0x98, 0x3c, 0xd2, 0x4f, 0xb0, 0xd6, 0x96, 0x3f, 0x7d, 0x28, 0xe1, 0x7f, 0x72};
    EXPECT_EQ(std::memcmp(digest, abc, 16), 0);
    // A null pointer with length 0 is accepted and gives the well-known MD5 of empty input.
    EXPECT_TRUE(KorvaComputeMD5(nullptr, 0, digest));
    const unsigned char empty[16] = {0xd4, 0x1d, 0x8c, 0xd9, 0x8f, 0x00, 0xb2, 0x04, 0xe9, 0x80, 0x09, 0x98, 0xec, 0xf8, 0x42, 0x7e};
    EXPECT_EQ(std::memcmp(digest, empty, 16), 0);

    // '@', '[', '`' and '{' are the direct neighbours of A-Z and a-z in ASCII, so a range that is
    // off by one would change them. The two bytes of the accented letter must stay as they are.
    EngineString text("AbZ\xC3\x89 9@[`{");
    ToLowerInPlace(text);
    EXPECT_EQ(text, "abz\xC3\x89 9@[`{") << "ASCII letters only";

    AdvertisingIdentifierRequest request;
    // Set to true beforehand, so the false below proves that the request wrote the field. It
    // succeeds even though the identifier is empty.
    request.trackingEnabled = true;
    EXPECT_TRUE(RequestAdvertisingIdentifier(request));
    EXPECT_EQ(request.identifier, "");
    EXPECT_FALSE(request.trackingEnabled);

    KorvaSetIdleTimerEnabled(false);
    EXPECT_FALSE(KorvaIsIdleTimerEnabled());
    KorvaSetIdleTimerEnabled(true);
    EXPECT_TRUE(KorvaIsIdleTimerEnabled());

    EXPECT_GT(KorvaQueryProcessorCount(), 0);
    EXPECT_STREQ(KorvaQuerySystemName(), "Linux");
    EXPECT_EQ(SystemInfo::GetOperatingSystem(), "Linux 9.0");
    // The first call sets the zero point, so this holds only if nothing else in the process has
    // asked for the time before.
    EXPECT_EQ(GetTimeSinceStartup(), 0.0) << "the first reading";
    EXPECT_GE(GetTimeSinceStartup(), 0.0);

    // The vendor identifier is made once and kept in the preferences folder.
    PreferencesFolder();
    const char* vendor = KorvaQueryMACAddress();
    ASSERT_NE(vendor, nullptr);
    EXPECT_EQ(std::strlen(vendor), 36u);
    // The file ends with a newline that the returned identifier doesn't have, so reading it back
    // must strip it.
    EXPECT_EQ(ReadFileBytes(PreferencesFolder() / "VendorIdentifier"), std::string(vendor) + "\n");
    EXPECT_EQ(UIKitDevice::GetVendorIdentifier(PreferencesFolder().Path()), vendor);
}

// The model the player's --device-model gives, asked once and kept.
TEST(InputDeviceFacts, TheGivenModelIsKept)
{
    // Must come before the first model query in the process, because the generation, density and
    // iPhone answers below all follow the kept model.
    UIKitDevice::SetModelIdentifier("iPhone8,1");
    EXPECT_STREQ(KorvaQueryDeviceModel(), "iPhone8,1");
    EXPECT_EQ(KorvaQueryDeviceGeneration(), 25);
    EXPECT_EQ(KorvaQueryScreenDPI(), 326.0f);
    EXPECT_TRUE(KorvaIsIPhone());
    EXPECT_FALSE(KorvaQueryIsIPadPro());
    UIKitDevice::SetModelIdentifier("iPad6,7");
    EXPECT_STREQ(KorvaQueryDeviceModel(), "iPhone8,1") << "kept for the process";
    // Clears the given model, so UIKitDevice falls back to the machine's own name; the copy kept
    // by KorvaQueryDeviceModel is a separate one.
    UIKitDevice::SetModelIdentifier("");
    EXPECT_FALSE(UIKitDevice::GetModelIdentifier().empty()) << "the machine's architecture without one";
}
