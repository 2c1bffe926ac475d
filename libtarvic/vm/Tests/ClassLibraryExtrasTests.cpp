// The core library's files and streams, binary formatter, regular
// expressions and addresses over the Play program, each a table of cases.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::vm;

class ClassLibraryExtrasEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { tarvic::vm::testing::StartClassModel(std::string(PLAY_DATA_DIR) + "/Managed"); }
};

[[maybe_unused]] const ::testing::Environment* const s_Environment =
    ::testing::AddGlobalTestEnvironment(new ClassLibraryExtrasEnvironment());

constexpr int32_t kCreateNew = 1;
constexpr int32_t kCreate = 2;
constexpr int32_t kOpen = 3;
constexpr int32_t kRead = 1;
constexpr int32_t kWrite = 2;
constexpr int32_t kReadWrite = 3;
constexpr int32_t kShareNone = 0;
constexpr int32_t kShareRead = 1;
constexpr int32_t kSeekBegin = 0;
constexpr int32_t kSeekEnd = 2;

TarvicClass* ClassNamed(const char* ns, const char* name)
{
    TarvicClass* klass = Class::FromName(Image::GetCorlib(), ns, name);
    if (klass == nullptr)
        for (const TarvicAssemblyDefinition* assembly : Assembly::GetAllAssemblies())
            if ((klass = Class::FromName(Assembly::GetImage(assembly), ns, name)) != nullptr)
                break;
    EXPECT_NE(nullptr, klass) << ns << "." << name;
    Class::Init(klass);
    return klass;
}

template <typename T> T* Make(const char* ns, const char* name)
{
    return reinterpret_cast<T*>(Object::New(ClassNamed(ns, name)));
}

System_String* Text(const std::string& utf8)
{
    return reinterpret_cast<System_String*>(String::New(utf8.c_str()));
}

std::string Utf8(System_String* text)
{
    return String::ToUtf8(reinterpret_cast<TarvicString*>(text));
}

// The name of the managed exception the call raises; "" when it returns.
std::string Raised(const std::function<void()>& call, std::string* message = nullptr)
{
    try
    {
        call();
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        if (message != nullptr)
        {
            auto* exception = reinterpret_cast<System_Exception*>(thrown.exception);
            *message = exception->message != nullptr ? Utf8(exception->message) : "";
        }
        return thrown.exception->klass->name;
    }
    return "";
}

TarvicArray* Bytes(const std::string& bytes)
{
    TarvicArray* array = Array::New(g_CoreClasses.byteClass, int32_t(bytes.size()));
    std::memcpy(Array::GetFirstElementAddress(array), bytes.data(), bytes.size());
    return array;
}

std::string BytesOf(TarvicArray* array)
{
    return std::string(reinterpret_cast<const char*>(Array::GetFirstElementAddress(array)), Array::GetLength(array));
}

// A scratch folder per test.
class Scratch
{
public:
    Scratch()
    {
        char pattern[] = "/tmp/class_library_extras_XXXXXX";
        m_Folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    }
    ~Scratch() { std::system(("rm -rf '" + m_Folder + "'").c_str()); }
    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

private:
    std::string m_Folder;
};

std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

System_IO_FileStream* OpenFile(const std::string& path, int32_t mode, int32_t access, int32_t share, int32_t bufferSize = 8192)
{
    auto* stream = Make<System_IO_FileStream>("System.IO", "FileStream");
    System_IO_FileStream_ctor(stream, Text(path), mode, access, share, bufferSize, nullptr);
    return stream;
}

void Close(void* stream)
{
    System_IO_Stream_Close(static_cast<System_IO_Stream*>(stream), nullptr);
}

// Files and streams ---------------------------------------------------------------------

// The bytes 0, 1, ... 250, 0, ... of the given length.
std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    for (size_t i = 0; i < length; ++i)
        bytes[i] = char(i % 251);
    return bytes;
}

TEST(ClassLibraryExtrasStreams, WritesAndReadsAcrossTheBufferBoundary)
{
    Scratch scratch;
    // Pieces of each size written, then read back in other pieces; 0 is one
    // WriteByte or ReadByte.
    const struct
    {
        std::vector<int32_t> writes;
        std::vector<int32_t> reads;
    } cases[] = {
        {{8191, 0, 0, 100}, {8192, 101}}, {{8192, 8192, 1}, {1, 8191, 8193}}, {{100, 20000, 5}, {8000, 8000, 4105}},
        {{0, 8192, 0}, {0, 8192, 0}},     {{4096, 4096, 4096}, {12288}},
    };
    for (const auto& c : cases)
    {
        size_t total = 0;
        for (const int32_t piece : c.writes)
            total += piece == 0 ? 1 : size_t(piece);
        SCOPED_TRACE(total);
        const std::string expected = Pattern(total);
        const std::string path = scratch.Path("stream" + std::to_string(total));
        System_IO_FileStream* out = OpenFile(path, kCreate, kReadWrite, kShareNone);
        size_t at = 0;
        for (const int32_t piece : c.writes)
        {
            if (piece == 0)
                System_IO_FileStream_WriteByte(out, uint8_t(expected[at++]), nullptr);
            else
            {
                System_IO_FileStream_Write(out, Bytes(expected.substr(at, size_t(piece))), 0, piece, nullptr);
                at += size_t(piece);
            }
            EXPECT_EQ(int64_t(at), System_IO_FileStream_get_Position(out, nullptr));
        }
        EXPECT_EQ(int64_t(total), System_IO_FileStream_get_Length(out, nullptr));
        Close(out);
        EXPECT_EQ(expected, ReadWhole(path));

        System_IO_FileStream* in = OpenFile(path, kOpen, kRead, kShareRead);
        std::string read;
        for (const int32_t piece : c.reads)
        {
            if (piece == 0)
            {
                const int32_t value = System_IO_FileStream_ReadByte(in, nullptr);
                ASSERT_GE(value, 0);
                read += char(value);
                continue;
            }
            TarvicArray* buffer = Array::New(g_CoreClasses.byteClass, piece + 3);
            int32_t got = 0;
            while (got < piece)
            {
                const int32_t step = System_IO_FileStream_Read(in, buffer, 3 + got, piece - got, nullptr);
                ASSERT_GT(step, 0);
                got += step;
            }
            read += BytesOf(buffer).substr(3);
        }
        EXPECT_EQ(expected.substr(0, read.size()), read);
        EXPECT_EQ(-1, System_IO_FileStream_ReadByte(in, nullptr));
        Close(in);
    }
}

TEST(ClassLibraryExtrasStreams, SeekPastTheEndReadsNothingAndWritesExtend)
{
    Scratch scratch;
    const std::string path = scratch.Path("short");
    WriteWhole(path, "0123456789");
    System_IO_FileStream* stream = OpenFile(path, kOpen, kReadWrite, kShareNone);
    EXPECT_EQ(110, System_IO_FileStream_Seek(stream, 100, kSeekEnd, nullptr));
    EXPECT_EQ(110, System_IO_FileStream_get_Position(stream, nullptr));
    EXPECT_EQ(-1, System_IO_FileStream_ReadByte(stream, nullptr));
    EXPECT_EQ(0, System_IO_FileStream_Read(stream, Array::New(g_CoreClasses.byteClass, 4), 0, 4, nullptr));
    System_IO_FileStream_WriteByte(stream, 'x', nullptr);
    EXPECT_EQ(111, System_IO_FileStream_get_Length(stream, nullptr));
    EXPECT_EQ("IOException", Raised([&] { System_IO_FileStream_Seek(stream, -112, kSeekEnd, nullptr); }));
    EXPECT_EQ(111, System_IO_FileStream_get_Position(stream, nullptr));
    Close(stream);
    EXPECT_EQ("0123456789" + std::string(100, '\0') + "x", ReadWhole(path));
}

TEST(ClassLibraryExtrasStreams, PositionStaysWhereItWasAcrossFlush)
{
    Scratch scratch;
    const std::string path = scratch.Path("flushed");
    System_IO_FileStream* stream = OpenFile(path, kCreate, kReadWrite, kShareNone);
    System_IO_FileStream_Write(stream, Bytes("abcde"), 0, 5, nullptr);
    EXPECT_EQ("", ReadWhole(path)); // still in the buffer
    System_IO_FileStream_Flush(stream, nullptr);
    EXPECT_EQ(5, System_IO_FileStream_get_Position(stream, nullptr));
    EXPECT_EQ("abcde", ReadWhole(path));
    System_IO_FileStream_Write(stream, Bytes("fgh"), 0, 3, nullptr);
    EXPECT_EQ(8, System_IO_FileStream_get_Position(stream, nullptr));
    System_IO_FileStream_set_Position(stream, 2, nullptr);
    EXPECT_EQ('c', System_IO_FileStream_ReadByte(stream, nullptr));
    EXPECT_EQ(3, System_IO_FileStream_get_Position(stream, nullptr));
    System_IO_FileStream_WriteByte(stream, 'X', nullptr);
    System_IO_FileStream_Flush(stream, nullptr);
    EXPECT_EQ(4, System_IO_FileStream_get_Position(stream, nullptr));
    EXPECT_EQ("abcXefgh", ReadWhole(path));
    System_IO_FileStream_SetLength(stream, 2, nullptr);
    EXPECT_EQ(2, System_IO_FileStream_get_Position(stream, nullptr));
    Close(stream);
    EXPECT_EQ("ab", ReadWhole(path));
}

TEST(ClassLibraryExtrasStreams, AClosedStreamRaisesObjectDisposed)
{
    Scratch scratch;
    System_IO_FileStream* stream = OpenFile(scratch.Path("closed"), kCreate, kReadWrite, kShareNone);
    System_IO_FileStream_WriteByte(stream, 'a', nullptr);
    Close(stream);
    EXPECT_EQ("a", ReadWhole(scratch.Path("closed")));
    TarvicArray* buffer = Array::New(g_CoreClasses.byteClass, 4);
    const std::function<void()> calls[] = {
        [&] { System_IO_FileStream_Read(stream, buffer, 0, 4, nullptr); },
        [&] { System_IO_FileStream_Write(stream, buffer, 0, 4, nullptr); },
        [&] { System_IO_FileStream_ReadByte(stream, nullptr); },
        [&] { System_IO_FileStream_WriteByte(stream, 1, nullptr); },
        [&] { System_IO_FileStream_Seek(stream, 0, kSeekBegin, nullptr); },
        [&] { System_IO_FileStream_get_Position(stream, nullptr); },
        [&] { System_IO_FileStream_set_Position(stream, 0, nullptr); },
        [&] { System_IO_FileStream_get_Length(stream, nullptr); },
        [&] { System_IO_FileStream_SetLength(stream, 0, nullptr); },
        [&] { System_IO_FileStream_Flush(stream, nullptr); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ("ObjectDisposedException", Raised(calls[i])) << "call " << i;
    EXPECT_FALSE(System_IO_FileStream_get_CanRead(stream, nullptr));
    EXPECT_FALSE(System_IO_FileStream_get_CanWrite(stream, nullptr));
    EXPECT_EQ("", Raised([&] { Close(stream); })); // a second close does nothing

    auto* memory = Make<System_IO_MemoryStream>("System.IO", "MemoryStream");
    System_IO_MemoryStream_ctor_0(memory, nullptr);
    Close(memory);
    EXPECT_EQ("ObjectDisposedException", Raised([&] { System_IO_MemoryStream_Read(memory, buffer, 0, 4, nullptr); }));
}

TEST(ClassLibraryExtrasStreams, ASecondOpenOfAHeldFileRaisesIOException)
{
    Scratch scratch;
    const std::string path = scratch.Path("held");
    WriteWhole(path, "kept");
    const struct
    {
        int32_t holderAccess;
        int32_t holderShare;
        int32_t mode;
        int32_t access;
        int32_t share;
        bool opens;
    } cases[] = {
        {kReadWrite, kShareNone, kOpen, kRead, kShareRead | 2, false},
        {kReadWrite, kShareNone, kCreate, kReadWrite, kShareNone, false}, // and keeps the bytes
        {kRead, kShareNone, kOpen, kRead, kShareRead, false},
        {kRead, kShareRead, kOpen, kRead, kShareRead, true},
        {kRead, kShareRead, kOpen, kReadWrite, kShareRead, false},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.holderAccess) + "/" + std::to_string(c.holderShare) + " then " + std::to_string(c.mode) + "/" +
                     std::to_string(c.access) + "/" + std::to_string(c.share));
        System_IO_FileStream* holder = OpenFile(path, kOpen, c.holderAccess, c.holderShare);
        System_IO_FileStream* second = nullptr;
        std::string message;
        const std::string raised = Raised([&] { second = OpenFile(path, c.mode, c.access, c.share); }, &message);
        if (c.opens)
        {
            EXPECT_EQ("", raised);
            Close(second);
        }
        else
        {
            EXPECT_EQ("IOException", raised);
            EXPECT_NE(std::string::npos, message.find(path)) << message;
        }
        Close(holder);
        EXPECT_EQ("kept", ReadWhole(path));
    }
    // Once closed, the file opens again without sharing.
    Close(OpenFile(path, kOpen, kReadWrite, kShareNone));
}

TEST(ClassLibraryExtrasStreams, FileOperationsAndTheirErrors)
{
    Scratch scratch;
    const std::string present = scratch.Path("present");
    WriteWhole(present, "old");
    mkdir(scratch.Path("folder").c_str(), 0755);

    // File.Exists: files only.
    const struct
    {
        System_String* path;
        bool exists;
    } tests[] = {{Text(present), true},
                 {Text(scratch.Path("missing")), false},
                 {Text(scratch.Path("folder")), false},
                 {Text(""), false},
                 {nullptr, false}};
    for (const auto& test : tests)
        EXPECT_EQ(test.exists, System_IO_File_Exists(test.path, nullptr)) << (test.path != nullptr ? Utf8(test.path) : "null");

    // Opens that fail, each exception carrying the path.
    const struct
    {
        std::string path;
        int32_t mode;
        const char* raised;
    } opens[] = {
        {scratch.Path("missing"), kOpen, "FileNotFoundException"},
        {scratch.Path("no/such/file"), kOpen, "DirectoryNotFoundException"},
        {scratch.Path("no/such/file"), kCreate, "DirectoryNotFoundException"},
        {present, kCreateNew, "IOException"},
    };
    for (const auto& open : opens)
    {
        std::string message;
        System_IO_FileStream* made = nullptr;
        EXPECT_EQ(open.raised, Raised([&] { made = OpenFile(open.path, open.mode, kReadWrite, kShareNone); }, &message)) << open.path;
        EXPECT_NE(std::string::npos, message.find(open.path)) << message;
        EXPECT_EQ(nullptr, made);
    }
    try
    {
        OpenFile(scratch.Path("missing"), kOpen, kRead, kShareRead);
        ADD_FAILURE() << "opened a missing file";
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        auto* missing = reinterpret_cast<System_IO_FileNotFoundException*>(thrown.exception);
        EXPECT_EQ(scratch.Path("missing"), Utf8(System_IO_FileNotFoundException_get_FileName(missing, nullptr)));
    }
    // Arguments the stream refuses before it touches the file.
    EXPECT_EQ("ArgumentException", Raised([&] { OpenFile(present, kCreate, kRead, kShareNone); }));
    EXPECT_EQ("ArgumentOutOfRangeException", Raised([&] { OpenFile(present, 9, kRead, kShareNone); }));
    EXPECT_EQ("ArgumentOutOfRangeException", Raised([&] { OpenFile(present, kOpen, kRead, kShareNone, 0); }));
    EXPECT_EQ("NotSupportedException", Raised(
                                           [&]
                                           {
                                               System_IO_FileStream* reader = OpenFile(present, kOpen, kRead, kShareRead);
                                               try
                                               {
                                                   System_IO_FileStream_WriteByte(reader, 1, nullptr);
                                               }
                                               catch (...)
                                               {
                                                   Close(reader);
                                                   throw;
                                               }
                                           }));
    EXPECT_EQ("old", ReadWhole(present));

    // File.Create truncates; File.Move replaces at once or refuses.
    System_IO_FileStream* created = System_IO_File_Create_String(Text(present), nullptr);
    EXPECT_EQ(0, System_IO_FileStream_get_Length(created, nullptr));
    System_IO_FileStream_Write(created, Bytes("new"), 0, 3, nullptr);
    Close(created);
    const std::string target = scratch.Path("target");
    WriteWhole(target, "target");
    EXPECT_EQ("IOException", Raised([&] { System_IO_File_Move(Text(present), Text(target), false, nullptr); }));
    EXPECT_EQ("target", ReadWhole(target));
    System_IO_File_Move(Text(present), Text(target), true, nullptr);
    EXPECT_EQ("new", ReadWhole(target));
    EXPECT_FALSE(System_IO_File_Exists(Text(present), nullptr));
    EXPECT_EQ("FileNotFoundException", Raised([&] { System_IO_File_Move(Text(present), Text(target), true, nullptr); }));
    EXPECT_EQ("ArgumentNullException", Raised([&] { System_IO_File_Move(nullptr, Text(target), true, nullptr); }));

    // File.Delete: a missing file is no error, a missing folder is.
    System_IO_File_Delete(Text(target), nullptr);
    EXPECT_FALSE(System_IO_File_Exists(Text(target), nullptr));
    EXPECT_EQ("", Raised([&] { System_IO_File_Delete(Text(target), nullptr); }));
    EXPECT_EQ("DirectoryNotFoundException", Raised([&] { System_IO_File_Delete(Text(scratch.Path("no/such/file")), nullptr); }));
}

TEST(ClassLibraryExtrasStreams, MemoryStreamsOverAGivenOrAGrowingArray)
{
    TarvicArray* given = Bytes("abcdef");
    auto* fixed = Make<System_IO_MemoryStream>("System.IO", "MemoryStream");
    System_IO_MemoryStream_ctor_ByteArray(fixed, given, nullptr);
    EXPECT_EQ(6, System_IO_MemoryStream_get_Length(fixed, nullptr));
    System_IO_MemoryStream_Seek(fixed, 2, kSeekBegin, nullptr);
    System_IO_MemoryStream_Write(fixed, Bytes("XY"), 0, 2, nullptr);
    EXPECT_EQ("abXYef", BytesOf(given)); // written into the given array
    EXPECT_EQ("NotSupportedException", Raised([&] { System_IO_MemoryStream_Write(fixed, Bytes("123"), 0, 3, nullptr); }));
    EXPECT_EQ("IOException", Raised([&] { System_IO_MemoryStream_Seek(fixed, -1, kSeekBegin, nullptr); }));
    EXPECT_EQ("ArgumentException", Raised([&] { System_IO_MemoryStream_Read(fixed, given, 4, 3, nullptr); }));

    auto* growing = Make<System_IO_MemoryStream>("System.IO", "MemoryStream");
    System_IO_MemoryStream_ctor_0(growing, nullptr);
    const std::string expected = Pattern(1000);
    for (size_t at = 0; at < expected.size(); at += 100)
        System_IO_MemoryStream_Write(growing, Bytes(expected.substr(at, 100)), 0, 100, nullptr);
    EXPECT_EQ(expected, BytesOf(System_IO_MemoryStream_ToArray(growing, nullptr)));
    System_IO_MemoryStream_set_Position(growing, 998, nullptr);
    TarvicArray* tail = Array::New(g_CoreClasses.byteClass, 8);
    EXPECT_EQ(2, System_IO_MemoryStream_Read(growing, tail, 0, 8, nullptr));
    // Stream.ReadByte over Read, through the virtual table.
    System_IO_MemoryStream_set_Position(growing, 1, nullptr);
    EXPECT_EQ(1, System_IO_Stream_ReadByte(reinterpret_cast<System_IO_Stream*>(growing), nullptr));
}
} // namespace
