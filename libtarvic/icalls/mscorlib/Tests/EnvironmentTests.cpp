// Environment, code page, time, random and file calls on the started runtime.

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "libtarvic/icalls/mscorlib/Internal/LayoutCasts.h"
#include "libtarvic/icalls/mscorlib/System.IO/MonoIO.h"
#include "libtarvic/icalls/mscorlib/System.Security.Cryptography/RNGCryptoServiceProvider.h"
#include "libtarvic/icalls/mscorlib/System.Text/Encoding.h"
#include "libtarvic/icalls/mscorlib/System/DateTime.h"
#include "libtarvic/icalls/mscorlib/System/Environment.h"
#include "libtarvic/icalls/mscorlib/Tests/CorlibRuntime.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/ObjectHeader.h"
#include "libtarvic/include/vm/Runtime.h"
#include "os/File.h"
#include "tarvic-program.h"
#include "tools/TestSupport/PosixTestFiles.h"
#include "tools/TestSupport/ScopedTimeZone.h"

using namespace tarvic::icalls::testing;
namespace System = tarvic::icalls::mscorlib::System;
using System::IO::MonoIO;

namespace
{
// Exercises the calls through which managed code asks for encodings, environment values, clocks,
// random bytes and files, first on the native bodies and then, in the last test, through the
// converted library's stubs. Most expectations are fixed values, such as an in-out code, a
// sentinel error or a table row. Dates go through Ticks, which turns a calendar date and hour into
// the 100 ns count the time calls report. The file tests are one sequence on a temporary folder:
// each step relies on the length, position or directory content that the steps before it left
// behind.
constexpr int64_t kTicksPerSecond = 10000000;
constexpr int64_t kTicksPerHour = 3600 * kTicksPerSecond;

// Ticks from 0001-01-01 of a proleptic Gregorian date and hour.
int64_t Ticks(int year, int month, int day, int hour)
{
    // Years are counted from March, so January and February belong to the year before and the leap
    // day falls at the end. 1970-01-01 becomes day 306 of year 1969.
    year -= month <= 2 ? 1 : 0;
    const int era = year / 400;
    const int yearOfEra = year - era * 400;
    // (153 * m + 2) / 5 is the number of days before month m counted from March: 0 for March, 31
    // for April, 306 for January.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // An era is 400 years, always 146097 days. For 1970-01-01 the era is 4 and dayOfEra 135080, so
    // 584388 + 135080 - 719468 gives 0.
    const int64_t daysFrom1970 = int64_t(era) * 146097 + dayOfEra - 719468;
    // 719162 days lie between 0001-01-01 and 1970-01-01, which moves the count from the Unix epoch
    // to the managed one.
    return (daysFrom1970 + 719162) * 24 * kTicksPerHour + hour * kTicksPerHour;
}

TarvicArray* ByteArray(int32_t length)
{
    return tarvic::vm::Array::New(tarvic::vm::g_CoreClasses.byteClass, length);
}

std::vector<std::string> Strings(TarvicArray* array)
{
    std::vector<std::string> texts;
    // The elements of a string array are object pointers, so the first element's address is read
    // as a pointer to pointers.
    auto** strings = reinterpret_cast<TarvicString**>(tarvic::vm::Array::GetFirstElementAddress(array));
    for (uint32_t i = 0; i < tarvic::vm::Array::GetLength(array); ++i)
        texts.push_back(ToUtf8(strings[i]));
    return texts;
}
} // namespace

TEST(EncodingTest, CodePageOfCharacterSets)
{
    const struct
    {
        const char* characterSet;
        // The two spellings of UTF-8 must give one code, so letter case does not matter there, and
        // a set without a code gives -1.
        int32_t code;
    } cases[] = {
        {"UTF-8", 0x10000003}, {"utf-8", 0x10000003}, {"US-ASCII", 1},   {"ANSI_X3.4-1968", 1}, {"UTF-7", 2},
        {"UTF-16", 4},         {"UTF-16BE", 5},       {"ISO-8859-1", 6}, {"KOI8-R", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(System::Text::Encoding::CodePageOf(c.characterSet), c.code) << c.characterSet;

    // The system's set is UTF-8: its code, and no name even when one is wanted.
    for (const int32_t wantName : {0, 1})
    {
        // The argument works both ways: going in it says whether a name is wanted, coming out it
        // holds the code. Both requests are tried, each with a fresh variable.
        int32_t code = wantName;
        EXPECT_EQ(System::Text::Encoding::GetInternalCodePage(&code), nullptr);
        EXPECT_EQ(code, 0x10000003);
    }
}

TEST(EnvironmentCallsTest, FixedValuesVariablesAndPaths)
{
    EXPECT_EQ(ToUtf8(System::Environment::GetNewLine()), "\n");
    EXPECT_EQ(ToUtf8(System::Environment::GetMachineName()), "");
    EXPECT_EQ(System::Environment::GetPlatform(), 4);
    EXPECT_EQ(System::Environment::GetZero(), 0);
    EXPECT_FALSE(ToUtf8(System::Environment::GetHomeDirectory()).empty());
    EXPECT_FALSE(ToUtf8(System::Environment::GetOsVersionString()).empty());
    // The path is built from the runtime's current data directory, so the expected text is put
    // together in the same way instead of being spelled out.
    EXPECT_EQ(ToUtf8(System::Environment::GetMachineConfigPath()),
              tarvic::vm::Runtime::GetDataDirectory() + "/etc/mono/2.0/machine.config");

    // The final 1 replaces a value inherited from the shell. The accented letter shows that the
    // text survives the way from UTF-8 to a managed string and back.
    setenv("KORVA_ENV_TEST_SET", "value é", 1);
    setenv("KORVA_ENV_TEST_EMPTY", "", 1);
    unsetenv("KORVA_ENV_TEST_UNSET");
    EXPECT_EQ(ToUtf8(System::Environment::GetEnvironmentVariableValue(ManagedString("KORVA_ENV_TEST_SET"))), "value é");
    // A variable set to the empty string gives null just like one that is not set, so managed
    // callers cannot tell the two apart.
    EXPECT_EQ(System::Environment::GetEnvironmentVariableValue(ManagedString("KORVA_ENV_TEST_EMPTY")), nullptr);
    EXPECT_EQ(System::Environment::GetEnvironmentVariableValue(ManagedString("KORVA_ENV_TEST_UNSET")), nullptr);
    // The environment belongs to the whole process, so the variables are removed before later
    // tests run.
    unsetenv("KORVA_ENV_TEST_SET");
    unsetenv("KORVA_ENV_TEST_EMPTY");

    // The first reading is stored before the second is taken, which fixes their order. Equal
    // readings are fine when both fall in one tick.
    const int32_t first = System::Environment::GetTickCount();
    EXPECT_GE(System::Environment::GetTickCount() - first, 0);
}

TEST(TimeCallsTest, ClocksAndTimeZoneRows)
{
    // std::time counts whole seconds from 1970 in UTC, and adding the ticks of that date puts it
    // on the scale of GetNow.
    const int64_t now = int64_t(std::time(nullptr)) * kTicksPerSecond + Ticks(1970, 1, 1, 0);
    // The two clocks are read one after the other and std::time drops the fraction of a second, so
    // a gap below ten seconds is accepted.
    EXPECT_LT(std::llabs(System::DateTime::GetNow() - now), 10 * kTicksPerSecond);
    // Read in sequence: the order a macro evaluates its arguments in is unspecified.
    const int64_t earlier = System::DateTime::GetTimeMonotonic();
    EXPECT_LE(earlier, System::DateTime::GetTimeMonotonic());

    const struct
    {
        // A POSIX zone string counts hours west of Greenwich as positive: "CET-1" is one hour
        // ahead of UTC and "EST5" five hours behind.
        const char* zone;
        int32_t year;
        // Start and end of daylight time in local ticks, then the standard offset from UTC, then
        // the daylight shift. M3.5.0 is the last Sunday in March, by default at 2 o'clock, so 2024
        // gives March 31, 2:00. M10.5.0/3 gives October 27, 3:00. Without a daylight rule both
        // dates and the shift are 0.
        int64_t data[4];
        const char* standard;
        // A zone without daylight time repeats its standard name here, so the names array has two
        // entries in either case.
        const char* daylight;
    } cases[] = {
        {"CET-1CEST,M3.5.0,M10.5.0/3", 2024, {Ticks(2024, 3, 31, 2), Ticks(2024, 10, 27, 3), kTicksPerHour, kTicksPerHour}, "CET", "CEST"},
        {"EST5EDT,M3.2.0,M11.1.0", 2023, {Ticks(2023, 3, 12, 2), Ticks(2023, 11, 5, 2), -5 * kTicksPerHour, kTicksPerHour}, "EST", "EDT"},
        {"UTC0", 2024, {0, 0, 0, 0}, "UTC", "UTC"},
        {"JST-9", 2000, {0, 0, 9 * kTicksPerHour, 0}, "JST", "JST"},
        // Outside the years the rules are known for: names only.
        {"JST-9", 1960, {0, 0, 0, 0}, "JST", "JST"},
    };
    for (const auto& c : cases)
    {
        // The zone has to be in place before GetTimeZoneData runs, and it is scoped to one row so
        // that the rows do not overlap.
        ScopedTimeZone zone(c.zone);
        TarvicArray* data = nullptr;
        TarvicArray* names = nullptr;
        ASSERT_TRUE(System::CurrentSystemTimeZone::GetTimeZoneData(c.year, &data, &names)) << c.zone;
        const auto* values = reinterpret_cast<const int64_t*>(tarvic::vm::Array::GetFirstElementAddress(data));
        // Comparing whole vectors makes a failure print the four values together, which shows at
        // once which of them is off.
        EXPECT_EQ(std::vector<int64_t>(values, values + 4), std::vector<int64_t>(c.data, c.data + 4)) << c.zone << " " << c.year;
        EXPECT_EQ(Strings(names), (std::vector<std::string>{c.standard, c.daylight})) << c.zone;
    }

    TarvicArray* data = nullptr;
    // Either missing output array raises an exception without a message, even when the other one
    // is given.
    EXPECT_EQ(RaisedMessage([&] { System::CurrentSystemTimeZone::GetTimeZoneData(2024, &data, nullptr); }), "<no message>");
    EXPECT_EQ(RaisedMessage([&] { System::CurrentSystemTimeZone::GetTimeZoneData(2024, nullptr, nullptr); }), "<no message>");
}

TEST(RandomTest, FillsArraysAndIgnoresTheSeed)
{
    namespace Crypto = System::Security::Cryptography;
    EXPECT_TRUE(Crypto::RNGCryptoServiceProvider::RngOpen());
    // The seed is a new array and therefore zero-filled, which the check after RngInitialize
    // depends on.
    TarvicArray* seed = ByteArray(16);
    const intptr_t provider = Crypto::RNGCryptoServiceProvider::RngInitialize(seed);
    ASSERT_NE(provider, 0);
    // The seed still holds sixteen zeros, so initializing wrote nothing into the caller's array.
    EXPECT_EQ(Bytes(seed), std::vector<uint8_t>(16, 0));

    TarvicArray* a = ByteArray(64);
    TarvicArray* b = ByteArray(64);
    // The call hands the provider back, and the next call goes on with the same value.
    EXPECT_EQ(Crypto::RNGCryptoServiceProvider::RngGetBytes(provider, a), provider);
    EXPECT_EQ(Crypto::RNGCryptoServiceProvider::RngGetBytes(provider, b), provider);
    // Two fills of 64 random bytes agree with a chance of 1 in 2^512, as does one fill with zeros,
    // so these checks do not fail by accident.
    EXPECT_NE(Bytes(a), Bytes(b));
    EXPECT_NE(Bytes(a), std::vector<uint8_t>(64, 0));
    Crypto::RNGCryptoServiceProvider::RngClose(provider);
}

TEST(MonoIOTest, ReadWriteRangesStatsAndEntries)
{
    TempFolder folder;
    const std::string path = folder.Path() + "/data.bin";
    {
        // The inner scope closes the stream, which puts the 20 bytes on disk before the file is
        // opened again.
        std::ofstream file(path, std::ios::binary);
        file << "0123456789abcdefghij";
    }
    // A start value other than 0 shows that Open itself writes the success code.
    int32_t error = -1;
    // These arguments open an existing file for both reading and writing, which the later Read,
    // Write and SetLength calls need. The same mode fails on a missing path further down.
    MonoIO::Handle handle = MonoIO::Open(ManagedString(path.c_str()), 3, 3, 3, 0, &error);
    ASSERT_EQ(error, 0);
    ASSERT_NE(handle, reinterpret_cast<MonoIO::Handle>(tarvic::os::kInvalidFileHandle));
    EXPECT_EQ(MonoIO::GetLength(handle, &error), 20);
    EXPECT_EQ(MonoIO::GetFileType(handle, &error), tarvic::os::kFileTypeDisk);

    TarvicArray* buffer = ByteArray(15);
    const struct
    {
        // The range must lie within the 15-byte array: 10 + 10 = 20 does not, while 5 + 10 = 15
        // just fits. Negative and empty ranges also transfer nothing, and none of these cases
        // counts as an error.
        int32_t offset, count, result;
    } reads[] = {
        {10, 10, 0}, // past the array: nothing, error 0
        {-1, 4, 0},  {2, -1, 0}, {15, 0, 0}, {5, 10, 10},
    };
    for (const auto& r : reads)
    {
        // Each row starts at the first byte of the file, so the last one is sure to read
        // "0123456789".
        MonoIO::Seek(handle, 0, 0, &error);
        error = -1;
        EXPECT_EQ(MonoIO::Read(handle, buffer, r.offset, r.count, &error), r.result) << r.offset << "+" << r.count;
        EXPECT_EQ(error, 0);
        // The row that does read is not written back, as that would change the file. The others
        // are tried as writes too and must be refused in the same way.
        if (r.result != 0)
            continue;
        error = -1;
        EXPECT_EQ(MonoIO::Write(handle, buffer, r.offset, r.count, &error), 0) << r.offset << "+" << r.count;
        EXPECT_EQ(error, 0);
    }
    const std::vector<uint8_t> bytes = Bytes(buffer);
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.end()), "0123456789");

    // Origin 2 counts from the end, so the result is the file's length. Still 20, it shows that
    // the refused writes added nothing.
    EXPECT_EQ(MonoIO::Seek(handle, 0, 2, &error), 20);
    // Appends "012", the three bytes from index 5 of the buffer, and the length grows from 20 to
    // 23.
    EXPECT_EQ(MonoIO::Write(handle, buffer, 5, 3, &error), 3);
    EXPECT_EQ(MonoIO::GetLength(handle, &error), 23);
    EXPECT_TRUE(MonoIO::SetLength(handle, 4, &error));
    EXPECT_TRUE(MonoIO::Close(handle, &error));

    System::IO::MonoIOStat stat{};
    // The body fills its own MonoIOStat while the signature names the converted library's type, so
    // the cast needs both to have one layout.
    ASSERT_TRUE(MonoIO::GetFileStat(ManagedString(path.c_str()), reinterpret_cast<System_IO_MonoIOStat*>(&stat), &error));
    EXPECT_EQ(stat.length, 4);
    // The record holds the last part of the path without its folder.
    EXPECT_EQ(ToUtf8(stat.name), "data.bin");
    EXPECT_FALSE(MonoIO::GetFileStat(ManagedString((path + ".none").c_str()), reinterpret_cast<System_IO_MonoIOStat*>(&stat), &error));
    // Code 2 means file not found, here and for the failed Open and the second DeleteFile below.
    EXPECT_EQ(error, 2);

    EXPECT_EQ(MonoIO::Open(ManagedString((folder.Path() + "/none").c_str()), 3, 1, 1, 0, &error),
              reinterpret_cast<MonoIO::Handle>(tarvic::os::kInvalidFileHandle));
    EXPECT_EQ(error, 2);

    ASSERT_TRUE(MonoIO::CreateDirectory(ManagedString((folder.Path() + "/sub").c_str()), &error));
    // Bit 16 marks a directory. The mask keeps other attribute bits out of the comparison.
    EXPECT_EQ(MonoIO::GetFileAttributes(ManagedString((folder.Path() + "/sub").c_str()), &error) & 16, 16);
    // The two zero attribute arguments filter nothing out: the file and the directory come back in
    // one list, as full paths.
    TarvicArray* entries =
        MonoIO::GetFileSystemEntries(ManagedString(folder.Path().c_str()), ManagedString((folder.Path() + "/*").c_str()), 0, 0, &error);
    EXPECT_EQ(Strings(entries), (std::vector<std::string>{path, folder.Path() + "/sub"}));
    EXPECT_TRUE(MonoIO::DeleteFile(ManagedString(path.c_str()), &error));
    // Deleting again fails with code 2, which shows that the first call really removed the file.
    EXPECT_FALSE(MonoIO::DeleteFile(ManagedString(path.c_str()), &error));
    EXPECT_EQ(error, 2);

    EXPECT_EQ(MonoIO::GetDirectorySeparatorChar(), u'/');
    EXPECT_EQ(MonoIO::GetAltDirectorySeparatorChar(), u'/');
    EXPECT_EQ(MonoIO::GetVolumeSeparatorChar(), u'/');
    EXPECT_EQ(MonoIO::GetPathSeparator(), u':');
    EXPECT_FALSE(ToUtf8(MonoIO::GetCurrentDirectory(&error)).empty());
}

// The converted core library's stubs reach the bodies with its own layouts.
TEST(ConvertedStubsTest, EnvironmentBase64CharTablesAndFilesThroughTheStubs)
{
    // The stubs take one more trailing argument than the bodies, null in these calls.
    EXPECT_EQ(ToUtf8(System_Environment_GetNewLine(nullptr)), "\n");
    EXPECT_EQ(Bytes(System_Convert_FromBase64String(ManagedString(" AQI D\r\n"), false, nullptr)), (std::vector<uint8_t>{1, 2, 3}));
    std::string className;
    // Padding may stand only at the end of Base64 text, so '=' in second place is refused.
    EXPECT_EQ(RaisedMessage([] { System_Convert_FromBase64String(ManagedString("A=BC"), false, nullptr); }, &className), "Invalid format.");
    EXPECT_EQ(className, "System.FormatException");
    // Starting at 1 asks for the name as well, yet the result is null and the code is still
    // written.
    int32_t code = 1;
    EXPECT_EQ(System_Text_Encoding_GetInternalCodePage(&code, nullptr), nullptr);
    EXPECT_EQ(code, 0x10000003);

    uint8_t *category = nullptr, *numeric = nullptr;
    double* values = nullptr;
    uint16_t *lowerLow = nullptr, *lowerHigh = nullptr, *upperLow = nullptr, *upperHigh = nullptr;
    System_Char_GetDataTablePointers(&category, &numeric, &values, &lowerLow, &lowerHigh, &upperLow, &upperHigh, nullptr);
    ASSERT_TRUE(category && numeric && values && lowerLow && lowerHigh && upperLow && upperHigh);
    // Category 1 is the lowercase letter in the managed UnicodeCategory.
    EXPECT_EQ(category[u'a'], 1);
    // A numeric value takes two steps: the character's entry is an index, and the number itself
    // stands in the table of doubles.
    EXPECT_EQ(values[numeric[u'9']], 9.0);
    EXPECT_EQ(lowerLow[u'A'], u'a');
    EXPECT_EQ(upperLow[u'a'], u'A');

    TempFolder folder;
    const std::string path = folder.Path() + "/stub.bin";
    {
        std::ofstream file(path, std::ios::binary);
        file << "0123456789";
    }
    int32_t error = -1;
    const intptr_t handle = System_IO_MonoIO_Open(ManagedString(path.c_str()), 3, 1, 1, 0, &error, nullptr);
    ASSERT_EQ(error, 0);
    TarvicArray* buffer = ByteArray(15);
    // The refused range does not move the file position, so the next Read starts at the first byte
    // without a Seek.
    EXPECT_EQ(System_IO_MonoIO_Read(handle, buffer, 10, 10, &error, nullptr), 0);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(System_IO_MonoIO_Read(handle, buffer, 5, 10, &error, nullptr), 10);
    const std::vector<uint8_t> bytes = Bytes(buffer);
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.end()), "0123456789");
    EXPECT_TRUE(System_IO_MonoIO_Close(handle, &error, nullptr));

    // The record the stub's layout names is the one the body fills.
    System_IO_MonoIOStat stat{};
    ASSERT_TRUE(System_IO_MonoIO_GetFileStat(ManagedString(path.c_str()), &stat, &error, nullptr));
    EXPECT_EQ(ToUtf8(stat.Name), "stub.bin");
    EXPECT_EQ(stat.Length, 10);
    EXPECT_GT(stat.LastWriteTime, 0);
}
