/*
 * Checks the UserDefaults store through its public calls and the exact bytes of its file. Most
 * tests write values or a handmade file, open a second store on the same path and compare what it
 * loads, so that results come from disk and not from memory. The file is a header line with a
 * format number, then one line per value: a type code, a blank, the key, a tab and the value, with
 * special characters escaped. Number 1 is still read, number 2 is what gets written.
 */
#include "Platform/Foundation/UserDefaults.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace
{
namespace fs = std::filesystem;

// Gives each test its own temporary folder and a store path inside it.
class UserDefaultsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the X characters in the string's own buffer, so the pattern holds the
        // real folder name afterwards.
        std::string pattern = (fs::temp_directory_path() / "korva-userdefaults-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        // The Preferences folder is not created here, so a test that writes through the store also
        // shows that the store creates it.
        m_File = (m_Folder / "Preferences" / "UserDefaults.prefs").string();
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    void WriteFile(const std::string& contents)
    {
        fs::create_directories(fs::path(m_File).parent_path());
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before a store opens it.
        std::ofstream(m_File, std::ios::binary) << contents;
    }
    std::string ReadFile(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path m_Folder;
    std::string m_File;
};

// Holds the characters that the line format itself uses, such as tab, line feed and backslash,
// plus a two-byte UTF-8 character. The NUL is added separately because a plain literal would end
// there.
const std::string kAwkward = std::string("tab\tnew\nline\r back\\slash nul") + '\0' + " \xC3\xA9 end";
} // namespace

TEST_F(UserDefaultsTest, ValuesRoundTripAndSurviveAReload)
{
    {
        // The inner block destroys this store before the reload, so the second one can only know
        // what the file holds.
        UserDefaults defaults(m_File);
        EXPECT_EQ(defaults.GetLoadStatus(), UserDefaults::LoadStatus::Missing);
        EXPECT_TRUE(defaults.SetString("korva.cloud_userid", "0123abc"));
        EXPECT_TRUE(defaults.SetString(kAwkward, kAwkward));
        EXPECT_TRUE(defaults.SetString("empty", ""));
        EXPECT_TRUE(defaults.SetInteger("roomName", -17));
        EXPECT_TRUE(defaults.SetFloat("volume", 0.1));
        EXPECT_TRUE(defaults.SetString("replaced", "old"));
        EXPECT_TRUE(defaults.SetString("replaced", "new"));
        EXPECT_TRUE(defaults.SetString("removed", "x"));
        EXPECT_TRUE(defaults.Remove("removed"));
        // Removing a key that was never set counts as success.
        EXPECT_TRUE(defaults.Remove("never there"));
    }
    UserDefaults reloaded(m_File);
    EXPECT_EQ(reloaded.GetLoadStatus(), UserDefaults::LoadStatus::Loaded);
    EXPECT_EQ(reloaded.GetLoadError(), "");

    std::string text;
    EXPECT_TRUE(reloaded.GetString("korva.cloud_userid", text));
    EXPECT_EQ(text, "0123abc");
    EXPECT_TRUE(reloaded.GetString(kAwkward, text));
    EXPECT_EQ(text, kAwkward);
    EXPECT_TRUE(reloaded.GetString("empty", text));
    EXPECT_EQ(text, "");
    EXPECT_TRUE(reloaded.GetString("replaced", text));
    EXPECT_EQ(text, "new");
    EXPECT_FALSE(reloaded.GetString("removed", text));
    EXPECT_FALSE(reloaded.GetString("missing", text));

    int64_t integer = 0;
    double number = 0;
    EXPECT_TRUE(reloaded.GetInteger("roomName", integer));
    EXPECT_EQ(integer, -17);
    EXPECT_TRUE(reloaded.GetFloat("volume", number));
    // 0.1 has no exact binary form, so this equality holds only if the file keeps enough digits to
    // give back the same double.
    EXPECT_EQ(number, 0.1);
    // A value of another type is not a string, and the reverse.
    EXPECT_FALSE(reloaded.GetString("roomName", text));
    EXPECT_FALSE(reloaded.GetInteger("korva.cloud_userid", integer));
    // An infinite number is refused when it is set.
    EXPECT_FALSE(reloaded.SetFloat("bad", std::numeric_limits<double>::infinity()));

    // No temporary file is left beside the store.
    EXPECT_FALSE(fs::exists(m_File + ".tmp"));
}

// A kill during a write leaves "<file>.tmp"; the next load removes it and
// keeps the last whole file's values, with or without that file.
TEST_F(UserDefaultsTest, AStaleTemporaryFromAnInterruptedWriteGoesAtLoad)
{
    for (const bool withFile : {true, false})
    {
        SCOPED_TRACE(withFile ? "beside the file" : "alone");
        fs::create_directories(fs::path(m_File).parent_path());
        if (withFile)
            WriteFile("KorvaUserDefaults 2\nq roomName\t5\n");
        // The text breaks off inside the key, as a write cut short would leave it.
        std::ofstream(m_File + ".tmp", std::ios::binary) << "KorvaUserDefaults 2\nq room";
        UserDefaults defaults(m_File);
        EXPECT_FALSE(fs::exists(m_File + ".tmp"));
        EXPECT_EQ(defaults.GetLoadStatus(), withFile ? UserDefaults::LoadStatus::Loaded : UserDefaults::LoadStatus::Missing);
        int64_t room = 0;
        EXPECT_EQ(defaults.GetInteger("roomName", room), withFile);
        // A failed lookup leaves the output at its initial 0, so the value from the temporary
        // file's key must not appear.
        EXPECT_EQ(room, withFile ? 5 : 0);
        // Clears the way for the second round, which needs the main file to be missing.
        fs::remove(m_File);
    }
}

TEST_F(UserDefaultsTest, CorruptFileIsReportedMovedAsideAndTreatedAsEmpty)
{
    // Under format 1 the type codes are s, i and f. The code q, valid in format 2, is therefore
    // the unknown type in the cases below.
    const std::string header = "KorvaUserDefaults 1\n";
    struct Case
    {
        const char* name;
        std::string contents;
    };
    // One kind of damage per case. The binary case passes its length because its first byte is
    // NUL, and the unterminated case has an intact line first: one bad line makes the whole file
    // corrupt.
    const Case cases[] = {
        {"empty file", ""},
        {"no header", "s key\tvalue\n"},
        {"binary junk", std::string("\x00\xFF\x13garbage\n", 12)},
        {"unknown type", header + "q key\tvalue\n"},
        {"missing tab", header + "s keyvalue\n"},
        {"missing blank after the type", header + "skey\tvalue\n"},
        {"unknown escape", header + "s key\tva\\qlue\n"},
        {"escape at the end", header + "s key\tvalue\\\n"},
        {"unterminated last line", header + "s a\tb\ns key\tvalue"},
        {"malformed integer", header + "i key\t12x\n"},
        {"integer overflow", header + "i key\t99999999999999999999\n"},
        {"malformed float", header + "f key\t\n"},
        {"short line", header + "s\n"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Without this, the file moved aside in the previous round could satisfy the check on the
        // moved contents.
        fs::remove(m_File + ".corrupt");
        WriteFile(c.contents);
        UserDefaults defaults(m_File);
        EXPECT_EQ(defaults.GetLoadStatus(), UserDefaults::LoadStatus::Corrupt);
        EXPECT_NE(defaults.GetLoadError().find("is corrupt"), std::string::npos) << defaults.GetLoadError();
        std::string text;
        EXPECT_FALSE(defaults.GetString("key", text));
        EXPECT_FALSE(fs::exists(m_File));
        // The damaged file is kept byte for byte under the new name, so its contents can still be
        // recovered by hand.
        EXPECT_EQ(ReadFile(m_File + ".corrupt"), c.contents);

        // The store works on: the next value writes a fresh, readable file.
        EXPECT_TRUE(defaults.SetString("key", "fresh"));
        UserDefaults reloaded(m_File);
        EXPECT_EQ(reloaded.GetLoadStatus(), UserDefaults::LoadStatus::Loaded);
        EXPECT_TRUE(reloaded.GetString("key", text));
        EXPECT_EQ(text, "fresh");
        fs::remove(m_File);
    }
}

TEST_F(UserDefaultsTest, ArbitraryFilesLoadOrAreRejectedAndWhatLoadsWritesBackUnchanged)
{
    // Lines built from the format's own pieces with occasional damage, so that many
    // files load and the rest fail at every place; a fixed seed keeps it deterministic.
    std::mt19937 random(1234);
    // True for about the given percentage of calls: chance(5) holds when the remainder is 0 to 4.
    auto chance = [&](int percent) { return static_cast<int>(random() % 100) < percent; };
    auto text = [&]
    {
        // The doubled backslashes put two characters into the file, a backslash and a letter, so
        // these are the format's escapes and not the control characters themselves.
        static const char* const pieces[] = {"a", "Z", "k.e-y", " ", "\\t", "\\n", "\\r", "\\0", "\\\\", "\xC3\xA9", "5"};
        std::string out;
        for (int n = static_cast<int>(random() % 5); n > 0; --n)
            out += pieces[random() % (sizeof(pieces) / sizeof(pieces[0]))];
        // Half of this damage is an unknown escape. The other half is a random byte, which can be
        // harmless, such as a letter, or break the line, such as a line feed.
        if (chance(5))
            out += chance(50) ? "\\q" : std::string(1, static_cast<char>(random() % 256));
        return out;
    };
    int loaded = 0;
    int rejected = 0;
    for (int round = 0; round < 300; ++round)
    {
        // The rare format 2 header gives the same letters other meanings: s is an integer code
        // there, so lines with text after it tend to fail.
        std::string contents = chance(3) ? "KorvaUserDefaults 2\n" : "KorvaUserDefaults 1\n";
        for (int lines = static_cast<int>(random() % 5); lines > 0; --lines)
        {
            // The repeated letters are weights: of seven picks three are s, two i, one f and one
            // q. The q is unknown to format 1 and spoils a file with that header.
            const char type = "sssiifq"[random() % 7];
            contents += type;
            contents += chance(3) ? "" : " ";
            contents += text();
            contents += chance(3) ? "" : "\t";
            // The generator yields 0 to 4294967295, so subtracting 2^31 gives the signed 32-bit
            // range, -2147483648 to 2147483647.
            if (type == 'i')
                contents += std::to_string(static_cast<int64_t>(random()) - 2147483648LL) + (chance(5) ? "x" : "");
            else if (type == 'f')
                contents += chance(5) ? "1e" : "-0.25";
            else
                contents += text();
            contents += chance(3) ? "" : "\n";
        }
        WriteFile(contents);
        UserDefaults defaults(m_File);
        const UserDefaults::LoadStatus status = defaults.GetLoadStatus();
        // The file was just written, so Missing would be wrong even for the worst contents.
        ASSERT_TRUE(status == UserDefaults::LoadStatus::Loaded || status == UserDefaults::LoadStatus::Corrupt) << round;
        if (status == UserDefaults::LoadStatus::Loaded)
        {
            ++loaded;
            // The file is compared after one load and Synchronize and again after a second. The
            // generated input is no yardstick, since format 1 lines take another form when they
            // are written back.
            ASSERT_TRUE(defaults.Synchronize());
            const std::string written = ReadFile(m_File);
            UserDefaults again(m_File);
            ASSERT_EQ(again.GetLoadStatus(), UserDefaults::LoadStatus::Loaded);
            ASSERT_TRUE(again.Synchronize());
            EXPECT_EQ(ReadFile(m_File), written) << round;
        }
        else
        {
            ++rejected;
        }
        // Both names are cleared so that no round starts with files from the one before.
        fs::remove(m_File);
        fs::remove(m_File + ".corrupt");
    }
    // Guards the test itself: if the generator produced nearly only good or only bad files, one of
    // the two branches would hardly be tried.
    EXPECT_GT(loaded, 50);
    EXPECT_GT(rejected, 50);
}

TEST_F(UserDefaultsTest, UnwritableFolderFailsTheWriteButKeepsTheValue)
{
    // A regular file stands where the folder should be. Creating a path below it fails for every
    // user, while missing write permission would not stop root.
    const fs::path blocker = m_Folder / "not-a-folder";
    std::ofstream(blocker) << "file";
    UserDefaults defaults((blocker / "UserDefaults.prefs").string());
    EXPECT_FALSE(defaults.SetString("key", "value"));
    EXPECT_NE(defaults.GetWriteError(), "");
    std::string text;
    // The value stays readable in memory although the call that set it returned false.
    EXPECT_TRUE(defaults.GetString("key", text));
    EXPECT_EQ(text, "value");
}

TEST_F(UserDefaultsTest, StandardFileLiesInTheSettingElseTheEnvironmentFolder)
{
    // The trailing slash must not lead to a doubled one in the resulting path.
    UserDefaults::SetStorageFolder((m_Folder / "set/").c_str());
    EXPECT_EQ(UserDefaults::DefaultFilePath(), (m_Folder / "set" / "UserDefaults.prefs").string());

    // The setting outranks the environment, so it has to be lifted before the variable can take
    // effect.
    UserDefaults::SetStorageFolder(nullptr);
    setenv("KORVA_PREFERENCES_PATH", (m_Folder / "env").c_str(), 1);
    EXPECT_EQ(UserDefaults::DefaultFilePath(), (m_Folder / "env" / "UserDefaults.prefs").string());
    unsetenv("KORVA_PREFERENCES_PATH");
    // With neither source left, only the end of the path is checked, because its beginning depends
    // on the machine.
    EXPECT_NE(UserDefaults::DefaultFilePath().find("/korva/Library/Preferences/UserDefaults.prefs"), std::string::npos);
}

TEST(UserDefaults, AnEmptyPathKeepsValuesInMemory)
{
    UserDefaults defaults("");
    EXPECT_TRUE(defaults.SetInteger("n", 3));
    int64_t value = 0;
    EXPECT_TRUE(defaults.GetInteger("n", value));
    EXPECT_EQ(value, 3);
}

// Keys read as views: a part of a longer text finds only its own key, with
// or without an "@" to read as "_".
TEST(UserDefaults, KeysAreLookedUpAsViewsOfTheirText)
{
    UserDefaults defaults("");
    EXPECT_TRUE(defaults.SetInteger("a_b", 7));
    EXPECT_TRUE(defaults.SetString("best", "x"));
    // None of the views below ends at a NUL. A lookup that treated the key as C text would read on
    // to the end of this string and miss "a@b" and "best".
    const std::string text = "a@b@c bestest";
    const struct
    {
        std::string_view key;
        bool integer;
        bool string;
    } rows[] = {
        {std::string_view(text).substr(0, 3), true, false},  // "a@b"
        {std::string_view(text).substr(0, 2), false, false}, // "a@"
        {std::string_view(text).substr(6, 4), false, true},  // "best"
        {std::string_view(text).substr(6, 5), false, false}, // "beste"
        {std::string_view(), false, false},
    };
    for (const auto& row : rows)
    {
        int64_t value = 0;
        std::string string;
        EXPECT_EQ(defaults.GetInteger(row.key, value), row.integer) << row.key;
        // A miss must leave the output alone, hence the 0.
        EXPECT_EQ(value, row.integer ? 7 : 0) << row.key;
        EXPECT_EQ(defaults.GetString(row.key, string), row.string) << row.key;
    }
}

TEST_F(UserDefaultsTest, IntegerKindsKeepTheirCodeAndRange)
{
    struct Case
    {
        char code;
        int64_t value;
        bool stored;
    };
    // Values at or just past the limits of each code. For c, a signed 8-bit integer, -128 fits and
    // 128 does not; l is 32 bits wide, so 2^31 is refused. Q accepts -1 and gives it back as -1,
    // while C and L refuse it. The codes f and * are no integer kinds.
    const Case cases[] = {
        {'c', -128, true},
        {'c', 128, false},
        {'C', 255, true},
        {'C', -1, false},
        {'s', -32768, true},
        {'S', 65536, false},
        {'i', INT32_MIN, true},
        {'I', int64_t(UINT32_MAX), true},
        {'l', int64_t(1) << 31, false},
        {'L', -1, false},
        {'q', INT64_MIN, true},
        {'Q', -1, true},
        {'f', 1, false},
        {'*', 1, false},
    };
    UserDefaults defaults(m_File);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(std::string(1, c.code) + " " + std::to_string(c.value));
        const std::string key = std::string("k") + c.code;
        EXPECT_EQ(defaults.SetInteger(key, c.value, c.code), c.stored);
        if (!c.stored)
            continue;
        // The first store is still open, so this also shows that a successful set has reached the
        // file by the time it returns.
        UserDefaults reloaded(m_File);
        ASSERT_EQ(reloaded.GetLoadStatus(), UserDefaults::LoadStatus::Loaded) << reloaded.GetLoadError();
        char code = 0;
        int64_t value = 0;
        EXPECT_TRUE(reloaded.GetTypeCode(key, code));
        EXPECT_EQ(code, c.code);
        EXPECT_TRUE(reloaded.GetInteger(key, value));
        EXPECT_EQ(value, c.value);
    }
    // The defaults: a 64-bit integer, a double, a string, a date.
    EXPECT_TRUE(defaults.SetInteger("n", 7));
    EXPECT_TRUE(defaults.SetFloat("x", 0.5));
    EXPECT_TRUE(defaults.SetDate("when", 0.0));
    UserDefaults reloaded(m_File);
    // The NUL stands for a key that is not found: the lookup returns false and leaves the code at
    // its initial value.
    const std::pair<const char*, char> codes[] = {{"n", 'q'}, {"x", 'd'}, {"when", 'D'}, {"missing", '\0'}};
    for (const auto& [key, expected] : codes)
    {
        char code = 0;
        EXPECT_EQ(reloaded.GetTypeCode(key, code), expected != '\0') << key;
        EXPECT_EQ(code, expected) << key;
    }
    // Starts at -1 so that the 0.0 read from the date below cannot be a leftover.
    double number = -1.0;
    int64_t integer = 0;
    EXPECT_FALSE(reloaded.GetInteger("x", integer));
    EXPECT_FALSE(reloaded.GetInteger("when", integer));
    EXPECT_FALSE(reloaded.GetFloat("when", number));
    EXPECT_TRUE(reloaded.GetDate("when", number));
    EXPECT_EQ(number, 0.0);
    // The header is 20 characters long, its line feed included.
    EXPECT_EQ(ReadFile(m_File).substr(0, 20), "KorvaUserDefaults 2\n");
}

TEST_F(UserDefaultsTest, AtSignsOfKeysReadAsUnderscoresAndVersionOneFilesLoad)
{
    // In format 1 an i value may need more than 32 bits: 4294967301 is 2^32 + 5. Such values are
    // therefore loaded under the 64-bit code q.
    WriteFile("KorvaUserDefaults 1\ni a@b\t-5\ns name\tx\nf volume\t0.25\ni big\t4294967301\n");
    UserDefaults defaults(m_File);
    ASSERT_EQ(defaults.GetLoadStatus(), UserDefaults::LoadStatus::Loaded) << defaults.GetLoadError();
    int64_t integer = 0;
    double number = 0.0;
    std::string text;
    char code = 0;
    EXPECT_TRUE(defaults.GetInteger("a_b", integer));
    EXPECT_EQ(integer, -5);
    // The old spelling still finds the value, as lookups convert the key in the same way as
    // loading does.
    EXPECT_TRUE(defaults.GetInteger("a@b", integer));
    EXPECT_TRUE(defaults.GetTypeCode("a_b", code));
    EXPECT_EQ(code, 'q');
    EXPECT_TRUE(defaults.GetString("name", text));
    EXPECT_TRUE(defaults.GetFloat("volume", number));
    EXPECT_EQ(number, 0.25);
    EXPECT_TRUE(defaults.GetInteger("big", integer));
    EXPECT_EQ(integer, (int64_t(1) << 32) + 5);

    // Written back as version 2, under the converted key.
    EXPECT_TRUE(defaults.SetInteger("x@y@z", 1));
    // Removes the entry stored as a_b, so it is absent from the text expected below.
    EXPECT_TRUE(defaults.Remove("a@b"));
    // The loaded lines come back with new codes, i as q, s as * and f as d, and the keys are in
    // sorted order.
    EXPECT_EQ(ReadFile(m_File), "KorvaUserDefaults 2\nq big\t4294967301\n* name\tx\nd volume\t0.25\nq x_y_z\t1\n");
}
