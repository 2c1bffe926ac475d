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

#include "cmake/TestMain/TestEnvironment.h"
#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Assembly.h"
#include "libtarvic/include/vm/Class.h"
#include "libtarvic/include/vm/CoreClassTable.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Image.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/Reflection.h"
#include "libtarvic/include/vm/String.h"
#include "libtarvic/vm/Tests/RuntimeStandIns.h"
#include "tarvic-program.h"

namespace
{
using namespace tarvic::vm;

// The test framework runs SetUp once before the first test, so the class model is ready by the
// time the helpers below look up classes and allocate objects.
class ClassLibraryExtrasEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { tarvic::vm::testing::StartClassModel(std::string(PLAY_DATA_DIR) + "/Managed"); }
};

// Held at namespace scope so that its initialiser runs during static initialisation, ahead of the
// tests. Nothing reads the pointer afterwards, hence the attribute.
[[maybe_unused]] const ::testing::Environment* const s_Environment = KORVA_TEST_ENVIRONMENT(new ClassLibraryExtrasEnvironment());

// These are the numeric values of the .NET enumerations for file mode, access, sharing and seek
// origin, since the generated functions take them as plain integers. Mode and access share
// numbers: 3 is kOpen as a mode and kReadWrite as an access.
constexpr int32_t kCreateNew = 1;
constexpr int32_t kCreate = 2;
constexpr int32_t kOpen = 3;
constexpr int32_t kRead = 1;
constexpr int32_t kReadWrite = 3;
constexpr int32_t kShareNone = 0;
constexpr int32_t kShareRead = 1;
constexpr int32_t kSeekBegin = 0;
constexpr int32_t kSeekEnd = 2;

// Looks in the core library first and then through the loaded assemblies, stopping at the first
// match, so a name present in several images resolves to the core library's class.
TarvicClass* ClassNamed(const char* ns, const char* name)
{
    TarvicClass* klass = Class::FromName(Image::GetCorlib(), ns, name);
    if (klass == nullptr)
        for (const TarvicAssemblyDefinition* assembly : Assembly::GetAllAssemblies())
            if ((klass = Class::FromName(Assembly::GetImage(assembly), ns, name)) != nullptr)
                break;
    EXPECT_NE(nullptr, klass) << ns << "." << name;
    // Initialised here so that callers such as Make can allocate from the class straight away.
    Class::Init(klass);
    return klass;
}

// Allocates the object without calling a constructor. Helpers such as OpenFile call the one they
// need, while some tests set the fields directly. T is not checked against the named class.
template <typename T> T* Make(const char* ns, const char* name)
{
    return reinterpret_cast<T*>(Object::New(ClassNamed(ns, name)));
}

// Just the pointer to the characters is passed on, so the text ends at the first zero byte. Binary
// data goes through Bytes instead.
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
    // Catches managed exceptions alone; any other C++ exception passes through and fails the test.
    // The name returned has no namespace.
    try
    {
        call();
    }
    catch (const TarvicExceptionWrapper& thrown)
    {
        // The message is written just when something was raised, with an empty string standing for
        // a null one. When the call returns, the caller's string keeps its old content.
        if (message != nullptr)
        {
            auto* exception = reinterpret_cast<System_Exception*>(thrown.exception);
            *message = exception->message != nullptr ? Utf8(exception->message) : "";
        }
        return thrown.exception->klass->name;
    }
    return "";
}

// Makes a new managed array on each call, so a test that needs to see writes into the array, as
// the memory stream test does, must keep the pointer.
TarvicArray* Bytes(const std::string& bytes)
{
    TarvicArray* array = Array::New(g_CoreClasses.byteClass, int32_t(bytes.size()));
    std::memcpy(Array::GetFirstElementAddress(array), bytes.data(), bytes.size());
    return array;
}

std::string BytesOf(TarvicArray* array)
{
    // The length is passed explicitly, so zero bytes in the data do not end the string.
    return std::string(reinterpret_cast<const char*>(Array::GetFirstElementAddress(array)), Array::GetLength(array));
}

// A scratch folder per test.
class Scratch
{
public:
    Scratch()
    {
        // A writable array and not a pointer to a literal, because mkdtemp replaces the X
        // characters in place.
        char pattern[] = "/tmp/class_library_extras_XXXXXX";
        m_Folder = mkdtemp(pattern) != nullptr ? pattern : "/tmp";
    }
    ~Scratch() { std::system(("rm -rf '" + m_Folder + "'").c_str()); }
    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

private:
    std::string m_Folder;
};

// Reads through a C++ stream of its own, so it sees what has reached the file and nothing that
// still sits in a managed stream's buffer. A file that cannot be opened reads as an empty string.
std::string ReadWhole(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteWhole(const std::string& path, const std::string& bytes)
{
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a managed stream opens it. Existing content is replaced.
    std::ofstream(path, std::ios::binary) << bytes;
}

// When the constructor raises, the function does not return, so a caller's pointer keeps the null
// it started with; several tests rely on that. The default buffer of 8192 bytes is the boundary
// that the piece sizes below are built around.
System_IO_FileStream* OpenFile(const std::string& path, int32_t mode, int32_t access, int32_t share, int32_t bufferSize = 8192)
{
    auto* stream = Make<System_IO_FileStream>("System.IO", "FileStream");
    System_IO_FileStream_ctor(stream, Text(path), mode, access, share, bufferSize, nullptr);
    return stream;
}

// Takes an untyped pointer so that file and memory streams can both be passed, and closes them
// through the base class. The cast checks nothing, so the argument has to be a stream.
void Close(void* stream)
{
    System_IO_Stream_Close(static_cast<System_IO_Stream*>(stream), nullptr);
}

// Files and streams ---------------------------------------------------------------------

// The bytes 0, 1, ... 250, 0, ... of the given length.
std::string Pattern(size_t length)
{
    std::string bytes(length, '\0');
    // The period of 251 does not divide the 8192-byte buffer: byte 8192 is 160 and not 0. Data
    // taken from the wrong buffer-sized block therefore differs from what is expected.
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
        // In the first case 8191 bytes leave one free place, the first WriteByte fills it and the
        // second has to start a new buffer. The third case has a piece larger than two buffers.
        // The pieces read add up to the pieces written, for example 8192 + 101 = 8293.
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
        // The totals of the five cases differ, so each case gets its own file in the shared
        // folder.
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
            // The position has to count the bytes that are still buffered, not just those already
            // in the file.
            EXPECT_EQ(int64_t(at), System_IO_FileStream_get_Position(out, nullptr));
        }
        // Asked for before the close, so here too the length must include what the buffer still
        // holds.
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
                // ReadByte returns -1 at the end, which is why it yields an int32. The check comes
                // before the cast to char, where -1 would pass for an ordinary byte.
                ASSERT_GE(value, 0);
                read += char(value);
                continue;
            }
            // Three spare bytes at the front and a destination offset of 3 show that Read honours
            // the offset. They are cut off again before the comparison.
            TarvicArray* buffer = Array::New(g_CoreClasses.byteClass, piece + 3);
            int32_t got = 0;
            // A stream may return fewer bytes than asked, so the loop goes on until the piece is
            // complete. The assertion on step ends the test at an early end of file, where the
            // loop would otherwise never finish.
            while (got < piece)
            {
                const int32_t step = System_IO_FileStream_Read(in, buffer, 3 + got, piece - got, nullptr);
                ASSERT_GT(step, 0);
                got += step;
            }
            read += BytesOf(buffer).substr(3);
        }
        EXPECT_EQ(expected.substr(0, read.size()), read);
        // The pieces cover the file exactly, so the next read must report the end. This also
        // catches a reader that delivers extra bytes.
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
    // The end is at 10, so 100 beyond it is 110. The seek alone does not lengthen the file; the
    // write further down does.
    EXPECT_EQ(110, System_IO_FileStream_Seek(stream, 100, kSeekEnd, nullptr));
    EXPECT_EQ(110, System_IO_FileStream_get_Position(stream, nullptr));
    EXPECT_EQ(-1, System_IO_FileStream_ReadByte(stream, nullptr));
    EXPECT_EQ(0, System_IO_FileStream_Read(stream, Array::New(g_CoreClasses.byteClass, 4), 0, 4, nullptr));
    System_IO_FileStream_WriteByte(stream, 'x', nullptr);
    EXPECT_EQ(111, System_IO_FileStream_get_Length(stream, nullptr));
    // From the length of 111, going back 112 gives -1. The refused seek must leave the position at
    // 111, which the next line checks.
    EXPECT_EQ("IOException", Raised([&] { System_IO_FileStream_Seek(stream, -112, kSeekEnd, nullptr); }));
    EXPECT_EQ(111, System_IO_FileStream_get_Position(stream, nullptr));
    Close(stream);
    // The gap from 10 to 109 reads back as 100 zero bytes, followed by the single byte written at
    // 110.
    EXPECT_EQ("0123456789" + std::string(100, '\0') + "x", ReadWhole(path));
}

TEST(ClassLibraryExtrasStreams, PositionStaysWhereItWasAcrossFlush)
{
    Scratch scratch;
    const std::string path = scratch.Path("flushed");
    System_IO_FileStream* stream = OpenFile(path, kCreate, kReadWrite, kShareNone);
    System_IO_FileStream_Write(stream, Bytes("abcde"), 0, 5, nullptr);
    EXPECT_EQ("", ReadWhole(path)); // still in the buffer
    System_IO_FileStream_Flush_0(stream, nullptr);
    EXPECT_EQ(5, System_IO_FileStream_get_Position(stream, nullptr));
    EXPECT_EQ("abcde", ReadWhole(path));
    System_IO_FileStream_Write(stream, Bytes("fgh"), 0, 3, nullptr);
    EXPECT_EQ(8, System_IO_FileStream_get_Position(stream, nullptr));
    // Moves while "fgh" is still buffered. Those bytes must not be lost by the move, and they turn
    // up in the file comparison below.
    System_IO_FileStream_set_Position(stream, 2, nullptr);
    EXPECT_EQ('c', System_IO_FileStream_ReadByte(stream, nullptr));
    EXPECT_EQ(3, System_IO_FileStream_get_Position(stream, nullptr));
    // A write straight after a read. The stream may have read ahead of position 3, but the X has
    // to land at 3, where the caller sees the position, and not at the end of what was read.
    System_IO_FileStream_WriteByte(stream, 'X', nullptr);
    System_IO_FileStream_Flush_0(stream, nullptr);
    EXPECT_EQ(4, System_IO_FileStream_get_Position(stream, nullptr));
    EXPECT_EQ("abcXefgh", ReadWhole(path));
    // Cutting the file to 2 bytes pulls the position back from 4 to the new end.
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
    // The byte was never flushed explicitly, so closing the stream has to write it out.
    EXPECT_EQ("a", ReadWhole(scratch.Path("closed")));
    TarvicArray* buffer = Array::New(g_CoreClasses.byteClass, 4);
    // A table of calls on the closed stream, each of which must raise. The index in the failure
    // message tells which one did not.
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
        [&] { System_IO_FileStream_Flush_0(stream, nullptr); },
    };
    for (size_t i = 0; i < std::size(calls); ++i)
        EXPECT_EQ("ObjectDisposedException", Raised(calls[i])) << "call " << i;
    // The capability questions answer false on a closed stream where the calls above raise.
    EXPECT_FALSE(System_IO_FileStream_get_CanRead(stream, nullptr));
    EXPECT_FALSE(System_IO_FileStream_get_CanWrite(stream, nullptr));
    EXPECT_EQ("", Raised([&] { Close(stream); })); // a second close does nothing

    // The same rule for a memory stream, which has no file behind it.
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
        // The first two columns describe the stream that already holds the file, the rest the
        // second open. In the first row the second stream offers generous sharing, but the
        // holder's kShareNone decides. In the last one the holder shares reading, which does not
        // cover the write access asked for.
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
        // Stays null when the open is refused, so it is closed just in the branch where the open
        // succeeded.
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
        // The holder is closed in each round, since a stream left open would make the next case
        // fail for the wrong reason.
        Close(holder);
        // Matters most for the row with kCreate: an open that truncated the file before noticing
        // the conflict would leave it empty.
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
        // Managed strings and not C++ ones, because the last row passes a null reference. Null and
        // empty paths must answer false and not raise.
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
        // A missing file and a missing folder on the way to it raise different exceptions, even
        // when the mode would create the file. kCreateNew refuses a file that is already there.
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
        // The constructor raised, so the assignment never happened.
        EXPECT_EQ(nullptr, made);
    }
    // Written out by hand because Raised hands back just a name and a message, while this check
    // needs the exception object to ask for its file name.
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
    // The mode 9 lies outside the enumeration, and on the next line a buffer size of 0 is refused
    // in the same way.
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
                                                   // The reader has to be closed before the exception
                                                   // leaves the lambda. Otherwise it would go on
                                                   // holding the file, and the File.Create further down
                                                   // would meet a sharing conflict.
                                                   Close(reader);
                                                   throw;
                                               }
                                           }));
    // Shows that the refused opens left the content alone. The kCreate request without write
    // access would have emptied the file had the mode been applied first.
    EXPECT_EQ("old", ReadWhole(present));

    // File.Create truncates; File.Move replaces at once or refuses.
    System_IO_FileStream* created = System_IO_File_Create_String(Text(present), nullptr);
    // The file held "old" a moment ago, so a length of 0 proves the truncation.
    EXPECT_EQ(0, System_IO_FileStream_get_Length(created, nullptr));
    System_IO_FileStream_Write(created, Bytes("new"), 0, 3, nullptr);
    Close(created);
    const std::string target = scratch.Path("target");
    WriteWhole(target, "target");
    // Without permission to overwrite, the move raises and leaves the target's bytes as they were.
    EXPECT_EQ("IOException", Raised([&] { System_IO_File_Move(Text(present), Text(target), false, nullptr); }));
    EXPECT_EQ("target", ReadWhole(target));
    System_IO_File_Move(Text(present), Text(target), true, nullptr);
    EXPECT_EQ("new", ReadWhole(target));
    EXPECT_FALSE(System_IO_File_Exists(Text(present), nullptr));
    // The source went away with the successful move, so the same call now fails for want of a
    // source, even though overwriting is allowed.
    EXPECT_EQ("FileNotFoundException", Raised([&] { System_IO_File_Move(Text(present), Text(target), true, nullptr); }));
    EXPECT_EQ("ArgumentNullException", Raised([&] { System_IO_File_Move(nullptr, Text(target), true, nullptr); }));

    // File.Delete: a missing file is no error, a missing folder is.
    System_IO_File_Delete(Text(target), nullptr);
    EXPECT_FALSE(System_IO_File_Exists(Text(target), nullptr));
    // The file was deleted two lines above, so this second delete meets a missing file in a folder
    // that exists.
    EXPECT_EQ("", Raised([&] { System_IO_File_Delete(Text(target), nullptr); }));
    EXPECT_EQ("DirectoryNotFoundException", Raised([&] { System_IO_File_Delete(Text(scratch.Path("no/such/file")), nullptr); }));
}

TEST(ClassLibraryExtrasStreams, MemoryStreamsOverAGivenOrAGrowingArray)
{
    TarvicArray* given = Bytes("abcdef");
    auto* fixed = Make<System_IO_MemoryStream>("System.IO", "MemoryStream");
    // The stream works directly on the given array, which also fixes its capacity at 6 bytes.
    System_IO_MemoryStream_ctor_ByteArray(fixed, given, nullptr);
    EXPECT_EQ(6, System_IO_MemoryStream_get_Length(fixed, nullptr));
    System_IO_MemoryStream_Seek(fixed, 2, kSeekBegin, nullptr);
    System_IO_MemoryStream_Write(fixed, Bytes("XY"), 0, 2, nullptr);
    EXPECT_EQ("abXYef", BytesOf(given)); // written into the given array
    // The position is 4 after the last write, so three more bytes would end at 7, beyond the 6 of
    // the array, and a stream over a given array does not grow.
    EXPECT_EQ("NotSupportedException", Raised([&] { System_IO_MemoryStream_Write(fixed, Bytes("123"), 0, 3, nullptr); }));
    EXPECT_EQ("IOException", Raised([&] { System_IO_MemoryStream_Seek(fixed, -1, kSeekBegin, nullptr); }));
    // The fault here lies in the arguments: offset 4 plus count 3 passes the end of the 6-byte
    // destination.
    EXPECT_EQ("ArgumentException", Raised([&] { System_IO_MemoryStream_Read(fixed, given, 4, 3, nullptr); }));

    auto* growing = Make<System_IO_MemoryStream>("System.IO", "MemoryStream");
    System_IO_MemoryStream_ctor_0(growing, nullptr);
    const std::string expected = Pattern(1000);
    // Ten writes of 100 bytes make the stream grow several times over, and the comparison below
    // shows that earlier bytes survive the growth.
    for (size_t at = 0; at < expected.size(); at += 100)
        System_IO_MemoryStream_Write(growing, Bytes(expected.substr(at, 100)), 0, 100, nullptr);
    EXPECT_EQ(expected, BytesOf(System_IO_MemoryStream_ToArray(growing, nullptr)));
    System_IO_MemoryStream_set_Position(growing, 998, nullptr);
    TarvicArray* tail = Array::New(g_CoreClasses.byteClass, 8);
    // Two bytes are left between 998 and 1000, so a request for 8 returns 2 and raises nothing.
    EXPECT_EQ(2, System_IO_MemoryStream_Read(growing, tail, 0, 8, nullptr));
    // Stream.ReadByte over Read, through the virtual table.
    System_IO_MemoryStream_set_Position(growing, 1, nullptr);
    // Byte 1 of the pattern has the value 1.
    EXPECT_EQ(1, System_IO_Stream_ReadByte(reinterpret_cast<System_IO_Stream*>(growing), nullptr));
}

// Binary formatter ----------------------------------------------------------------------

const char* const kPlayFixtures = "PlayFixtures, Version=0.0.0.0, Culture=neutral, PublicKeyToken=null";

// Copies the value in the machine's own byte order, which on a little-endian machine is the order
// the format uses.
std::string Int32Bytes(int32_t value)
{
    std::string out(4, '\0');
    std::memcpy(out.data(), &value, 4);
    return out;
}

template <typename T> std::string ValueBytes(T value)
{
    // One byte for each byte of T, with no padding or length, as primitive values stand in the
    // record. Chars are not written this way, because their width varies.
    std::string out(sizeof(T), '\0');
    std::memcpy(out.data(), &value, sizeof(T));
    return out;
}

std::string SevenBit(uint64_t length)
{
    // Seven bits at a time, lowest first, with the top bit set on each byte that has a successor.
    // 300 becomes 0xAC 0x02: the low seven bits are 44, plus 0x80, and then 300 >> 7 = 2. The loop
    // tests at its end so that a length of 0 still gives one byte.
    std::string out;
    do
    {
        out += char((length & 0x7F) | (length > 0x7F ? 0x80 : 0));
        length >>= 7;
    } while (length != 0);
    return out;
}

// The records of one object, written here from the format's description so
// the formatter's bytes are compared with an independent writer.
struct Form
{
    struct Member
    {
        std::string name;
        // The code tells the primitive type, 8 being the one for an int32 member. The kind is 0
        // for a primitive member, and the reader test sets it to 1 to stand for a string.
        uint8_t code = 8;
        uint8_t kind = 0;
    };
    // The defaults describe a valid Test.Record with a = 3 and b = 7, so a test changes just the
    // fields it is about. The root has to equal objectId, and libraryId has to equal
    // memberLibrary, for the reader to accept the result.
    int32_t root = 1;
    int32_t major = 1;
    int32_t minor = 0;
    int32_t libraryId = 2;
    std::string library = kPlayFixtures;
    uint8_t classRecord = 5;
    int32_t objectId = 1;
    std::string className = "Test.Record";
    std::string classNameLength; // replaces the name's 7-bit length when set
    int32_t memberCount = -1;    // the members' count when -1
    std::vector<Member> members = {{"a"}, {"b"}};
    int32_t memberLibrary = 2;
    std::string values = Int32Bytes(3) + Int32Bytes(7);
    uint8_t endRecord = 11;

    std::string Bytes() const
    {
        std::string out;
        out += char(0);
        // With the leading record byte the header takes 1 + 4 * 4 = 17 bytes. The major version
        // begins at offset 9, a number the reader test uses.
        out += Int32Bytes(root) + Int32Bytes(-1) + Int32Bytes(major) + Int32Bytes(minor);
        out += char(12);
        out += Int32Bytes(libraryId) + SevenBit(library.size()) + library;
        out += char(classRecord);
        out += Int32Bytes(objectId) + (classNameLength.empty() ? SevenBit(className.size()) : classNameLength) + className;
        // The count can be set apart from the list, so that a form can claim more members than it
        // holds, or a negative number of them.
        out += Int32Bytes(memberCount == -1 ? int32_t(members.size()) : memberCount);
        // Three passes over the same list, because the format keeps names, kinds and codes in
        // separate runs and not member by member. The values follow after the library id.
        for (const Member& member : members)
            out += SevenBit(member.name.size()) + member.name;
        for (const Member& member : members)
            out += char(member.kind);
        for (const Member& member : members)
            out += char(member.code);
        out += Int32Bytes(memberLibrary);
        out += values;
        out += char(endRecord);
        return out;
    }
};

using Formatter = System_Runtime_Serialization_Formatters_Binary_BinaryFormatter;

Formatter* NewFormatter()
{
    auto* formatter = Make<Formatter>("System.Runtime.Serialization.Formatters.Binary", "BinaryFormatter");
    System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_ctor(formatter, nullptr);
    return formatter;
}

// The stream starts at position 0 over an array of its own, so offsets in the reader's messages
// count from the first byte of the string passed in.
System_IO_MemoryStream* MemoryOver(const std::string& bytes)
{
    auto* stream = Make<System_IO_MemoryStream>("System.IO", "MemoryStream");
    System_IO_MemoryStream_ctor_ByteArray(stream, Bytes(bytes), nullptr);
    return stream;
}

// The stream's bytes once the graph is serialized; raised names the
// exception, if any.
std::string Serialized(System_Object* graph, std::string* raised)
{
    auto* stream = Make<System_IO_MemoryStream>("System.IO", "MemoryStream");
    System_IO_MemoryStream_ctor_0(stream, nullptr);
    *raised = Raised(
        [&]
        {
            System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Serialize(
                NewFormatter(), reinterpret_cast<System_IO_Stream*>(stream), graph, nullptr);
        });
    // Taken even after an exception, so that a caller can see whether a refused graph left bytes
    // behind.
    return BytesOf(System_IO_MemoryStream_ToArray(stream, nullptr));
}

System_Object* Deserialized(const std::string& bytes, std::string* raised, std::string* message = nullptr)
{
    // Stays null when the reader raises. The name is overwritten on each call, so one string can
    // serve several calls in a test.
    System_Object* made = nullptr;
    *raised = Raised(
        [&]
        {
            made = System_Runtime_Serialization_Formatters_Binary_BinaryFormatter_Deserialize(
                NewFormatter(), reinterpret_cast<System_IO_Stream*>(MemoryOver(bytes)), nullptr);
        },
        message);
    return made;
}

TEST(ClassLibraryExtrasFormatter, TheRecordIsWrittenByteForByteAndReadBack)
{
    auto* record = Make<Test_Record>("Test", "Record");
    // The fields are set directly on the new object, and the values match the defaults of Form.
    record->a = 3;
    record->b = 7;
    std::string raised;
    const std::string bytes = Serialized(reinterpret_cast<System_Object*>(record), &raised);
    ASSERT_EQ("", raised);
    // Compared with the independent writer before the bytes are read back, since a writer and a
    // reader that share a mistake would still agree with each other.
    EXPECT_EQ(Form().Bytes(), bytes);
    auto* loaded = reinterpret_cast<Test_Record*>(Deserialized(bytes, &raised));
    ASSERT_EQ("", raised);
    ASSERT_NE(nullptr, loaded);
    // The loaded object must have the very class record that the name lookup gives, not merely
    // fields of the same shape.
    EXPECT_EQ(ClassNamed("Test", "Record"), reinterpret_cast<TarvicObject*>(loaded)->klass);
    EXPECT_EQ(3, loaded->a);
    EXPECT_EQ(7, loaded->b);
}

TEST(ClassLibraryExtrasFormatter, EachPrimitiveKindRoundTrips)
{
    const struct
    {
        // The rows hold the limits of the integer types, a negative zero, a float below the normal
        // range, and letters that take one, two and three bytes in UTF-8.
        bool flag;
        uint8_t u8;
        char16_t letter;
        std::string letterUtf8;
        double real;
        int16_t i16;
        int32_t i32;
        int64_t i64;
        int8_t s8;
        float single;
        uint16_t u16;
        uint32_t u32;
        uint64_t u64;
    } cases[] = {
        {true, 200, u'A', "A", 2.5, -2, 123456, -9000000000LL, -5, 0.25f, 65535, 4000000000u, 18000000000000000000ull},
        {false, 0, u'\u00E9', "\xC3\xA9", -0.0, INT16_MIN, INT32_MIN, INT64_MAX, INT8_MAX, -1e30f, 0, 0, 0},
        {true, 255, u'\u20AC', "\xE2\x82\xAC", 1e300, INT16_MAX, INT32_MAX, INT64_MIN, INT8_MIN, 3.5e-40f, 1, 1, UINT64_MAX},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.i32);
        auto* values = Make<Test_Primitives>("Test", "Primitives");
        values->flag = c.flag;
        values->u8 = c.u8;
        values->letter = c.letter;
        values->real = c.real;
        values->i16 = c.i16;
        values->i32 = c.i32;
        values->i64 = c.i64;
        values->s8 = c.s8;
        values->single = c.single;
        values->u16 = c.u16;
        values->u32 = c.u32;
        values->u64 = c.u64;
        // A value other than zero, so that finding 0 after loading proves the field was left out
        // and did not just happen to match.
        values->skipped = 99;
        std::string raised;
        const std::string bytes = Serialized(reinterpret_cast<System_Object*>(values), &raised);
        ASSERT_EQ("", raised);

        Form form;
        form.className = "Test.Primitives";
        // The names, type codes and values must stand in the same order. Each pair gives a field
        // and the code for its type, with the kind left at 0.
        form.members = {{"flag", 1}, {"u8", 2},  {"letter", 3},  {"real", 6}, {"i16", 7},  {"i32", 8},
                        {"i64", 9},  {"s8", 10}, {"single", 11}, {"u16", 14}, {"u32", 15}, {"u64", 16}};
        // The letter goes in as UTF-8, so the record's length changes with it: "A" takes one byte,
        // the last row's letter three.
        form.values = std::string(1, char(c.flag)) + ValueBytes(c.u8) + c.letterUtf8 + ValueBytes(c.real) + ValueBytes(c.i16) +
                      ValueBytes(c.i32) + ValueBytes(c.i64) + ValueBytes(c.s8) + ValueBytes(c.single) + ValueBytes(c.u16) +
                      ValueBytes(c.u32) + ValueBytes(c.u64);
        EXPECT_EQ(form.Bytes(), bytes);

        auto* loaded = reinterpret_cast<Test_Primitives*>(Deserialized(bytes, &raised));
        ASSERT_EQ("", raised);
        EXPECT_EQ(c.flag, loaded->flag);
        EXPECT_EQ(c.u8, loaded->u8);
        EXPECT_EQ(c.letter, loaded->letter);
        // Compared as bytes because -0.0 == 0.0 is true, and a lost sign would go unnoticed. The
        // float below is treated alike.
        EXPECT_EQ(0, std::memcmp(&c.real, &loaded->real, sizeof(double)));
        EXPECT_EQ(c.i16, loaded->i16);
        EXPECT_EQ(c.i32, loaded->i32);
        EXPECT_EQ(c.i64, loaded->i64);
        EXPECT_EQ(c.s8, loaded->s8);
        EXPECT_EQ(0, std::memcmp(&c.single, &loaded->single, sizeof(float)));
        EXPECT_EQ(c.u16, loaded->u16);
        EXPECT_EQ(c.u32, loaded->u32);
        EXPECT_EQ(c.u64, loaded->u64);
        EXPECT_EQ(0, loaded->skipped); // not written, and no constructor ran
    }
}

TEST(ClassLibraryExtrasFormatter, OtherGraphsAreRefusedAndWriteNothing)
{
    auto* text = Make<Test_WithText>("Test", "WithText");
    text->text = Text("a string");
    auto* array = Make<Test_WithArray>("Test", "WithArray");
    array->items = Array::New(g_CoreClasses.int32Class, 2);
    auto* lone = Make<Test_Primitives>("Test", "Primitives");
    // Half of a surrogate pair has no UTF-8 form, so the value itself is refused although the
    // class is one the formatter accepts.
    lone->letter = u'\xD800';
    int32_t five = 5;
    // The first four rows are objects refused for a field, for the class's marking or for a value.
    // The others are graphs whose root is not an object of an accepted kind.
    const struct
    {
        const char* what;
        System_Object* graph;
    } cases[] = {
        {"a string field", reinterpret_cast<System_Object*>(text)},
        {"an array field", reinterpret_cast<System_Object*>(array)},
        {"a class not marked serializable", reinterpret_cast<System_Object*>(Make<Test_Unmarked>("Test", "Unmarked"))},
        {"a char field holding a lone surrogate", reinterpret_cast<System_Object*>(lone)},
        {"null", nullptr},
        {"a string", reinterpret_cast<System_Object*>(Text("text"))},
        {"a boxed number", reinterpret_cast<System_Object*>(Object::Box(g_CoreClasses.int32Class, &five))},
        {"an array", reinterpret_cast<System_Object*>(Array::New(g_CoreClasses.int32Class, 1))},
    };
    for (const auto& c : cases)
    {
        std::string raised;
        // An empty result means the graph was checked before the first byte went out. With the
        // lone surrogate that includes looking at field values, not just at types.
        EXPECT_EQ("", Serialized(c.graph, &raised)) << c.what;
        EXPECT_EQ("SerializationException", raised) << c.what;
    }
}

TEST(ClassLibraryExtrasFormatter, TheReaderTakesOnlyTheWritersForm)
{
    // Starts from the valid form, applies one change and returns the bytes, so each row differs
    // from an accepted stream in what its label says.
    const auto with = [](auto change)
    {
        Form form;
        change(form);
        return form.Bytes();
    };
    const std::string good = Form().Bytes();
    // 17 header bytes, then 6 for the library record's type, id and length. The library name is 67
    // bytes long, so its length fits one byte, and the class record starts at offset 90. The
    // object id is then at 91 and the class name's length at 95.
    const size_t classRecordAt = 17 + 6 + std::strlen(kPlayFixtures);
    std::string otherRecord = good;
    otherRecord[classRecordAt] = 2;
    const struct
    {
        const char* what;
        std::string bytes;
        bool loads;
        // Zero in a refused row means the place is not checked, just that some offset is named. In
        // the rows that load it has no meaning.
        size_t offset; // of the refusal
    } cases[] = {
        {"library and object ids 7", with([](Form& f) { f.libraryId = f.memberLibrary = 7, f.root = f.objectId = 7; }), true, 0},
        {"a name length of 5 bytes", with([](Form& f) { f.classNameLength = std::string("\x8B\x80\x80\x80\x00", 5); }), true, 0},
        {"record 5 made record 2", otherRecord, false, classRecordAt},
        {"library id 2 referred to as 7", with([](Form& f) { f.memberLibrary = 7; }), false, 0},
        {"object id 2 of root 1", with([](Form& f) { f.objectId = 2; }), false, classRecordAt + 1},
        {"version 2.0", with([](Form& f) { f.major = 2; }), false, 9},
        {"a missing member", with([](Form& f) { f.members.pop_back(), f.values = Int32Bytes(3); }), false, classRecordAt + 5},
        {"a member of another type", with([](Form& f) { f.members[1].code = 9, f.values = Int32Bytes(3) + ValueBytes(int64_t(7)); }), false,
         0},
        {"an unknown member", with([](Form& f) { f.members[1].name = "c"; }), false, classRecordAt + 5},
        {"a member twice", with([](Form& f) { f.members[1].name = "a"; }), false, classRecordAt + 5},
        {"a string member", with([](Form& f) { f.members[1].kind = 1; }), false, 0},
        {"an unknown class", with([](Form& f) { f.className = "Test.Nothing"; }), false, classRecordAt + 5},
        {"an unknown assembly", with([](Form& f) { f.library = "Elsewhere, Version=1.0.0.0"; }), false, 0},
        {"a class not marked serializable", with([](Form& f) { f.className = "Test.Unmarked", f.members.pop_back(); }), false, 0},
        {"a name length of 6 bytes", with([](Form& f) { f.classNameLength = std::string("\x8B\x80\x80\x80\x80\x00", 6); }), false,
         classRecordAt + 5},
        {"a name length beyond 2^31 - 1", with([](Form& f) { f.classNameLength = std::string("\x8B\x80\x80\x80\x7F", 5); }), false,
         classRecordAt + 5},
        {"a name of 1025 bytes", with([](Form& f) { f.className = std::string(1025, 'x'); }), false, classRecordAt + 5},
        {"65 members", with([](Form& f) { f.memberCount = 65; }), false, 0},
        {"a negative member count", with([](Form& f) { f.memberCount = -2; }), false, 0},
        {"another end record", with([](Form& f) { f.endRecord = 12; }), false, good.size() - 1},
    };
    for (const auto& c : cases)
    {
        std::string raised;
        std::string message;
        // The class name has 11 bytes, 0x0B. Padded to five bytes as 8B 80 80 80 00 that length is
        // accepted, with a sixth byte it is refused. The rows give the string length explicitly
        // because these encodings contain a zero byte.
        System_Object* made = Deserialized(c.bytes, &raised, &message);
        if (c.loads)
        {
            EXPECT_EQ("", raised) << c.what << ": " << message;
            ASSERT_NE(nullptr, made) << c.what;
            // Neither of the accepted changes touches the values, so b is still 7.
            EXPECT_EQ(7, reinterpret_cast<Test_Record*>(made)->b) << c.what;
            continue;
        }
        EXPECT_EQ("SerializationException", raised) << c.what;
        EXPECT_NE(std::string::npos, message.find(" at offset ")) << c.what << ": " << message;
        if (c.offset != 0)
        {
            // The colon after the number keeps a short offset from matching the beginning of a
            // longer one, such as 9 in 90.
            EXPECT_NE(std::string::npos, message.find(" at offset " + std::to_string(c.offset) + ":")) << c.what << ": " << message;
        }
    }

    // A stream cut anywhere.
    for (size_t length = 0; length < good.size(); ++length)
    {
        std::string raised;
        std::string message;
        Deserialized(good.substr(0, length), &raised, &message);
        EXPECT_EQ("SerializationException", raised) << length;
        EXPECT_NE(std::string::npos, message.find("at offset " + std::to_string(length) + ": the stream ends")) << message;
    }
}

// The engine's exception through its serialization constructor: no HResult of
// the engine's errors, and no information refused.
TEST(ClassLibraryExtrasFormatter, TheEngineExceptionsSerializationConstructor)
{
    TarvicClass* korvaException = ClassNamed("KorvaEngine", "KorvaException");
    auto* info = Make<System_Runtime_Serialization_SerializationInfo>("System.Runtime.Serialization", "SerializationInfo");
    // The information object is built for the exception's own type, as its constructor takes a
    // type object and not a class record.
    System_Runtime_Serialization_SerializationInfo_ctor(
        info, reinterpret_cast<System_Type*>(Reflection::GetTypeObject(Class::GetType(korvaException))), nullptr);
    System_Runtime_Serialization_StreamingContext context{};
    System_Runtime_Serialization_StreamingContext_ctor(&context, 255, nullptr);
    EXPECT_EQ(255, System_Runtime_Serialization_StreamingContext_get_State(&context, nullptr));
    auto* made = reinterpret_cast<KorvaEngine_KorvaException*>(Object::New(korvaException));
    KorvaEngine_KorvaException_ctor_SerializationInfo_StreamingContext(made, info, context, nullptr);
    // The text constructor below sets this code. The object here comes from a fresh allocation, so
    // the code could have come from nowhere but the constructor under test.
    EXPECT_NE(int32_t(0x80004003u), made->hresult);
    // The counterpart: the ordinary constructor does set the code. Without this check the
    // inequality above would also hold if the code were never set at all.
    auto* other = reinterpret_cast<KorvaEngine_KorvaException*>(Object::New(korvaException));
    KorvaEngine_KorvaException_ctor_String(other, Text("x"), nullptr);
    EXPECT_EQ(int32_t(0x80004003u), other->hresult);
    EXPECT_EQ("ArgumentNullException", Raised(
                                           [&]
                                           {
                                               KorvaEngine_KorvaException_ctor_SerializationInfo_StreamingContext(
                                                   reinterpret_cast<KorvaEngine_KorvaException*>(Object::New(korvaException)), nullptr,
                                                   context, nullptr);
                                           }));
}

// Regular expressions -------------------------------------------------------------------

using Regex = System_Text_RegularExpressions_Regex;

// Options default to 0. Asking for option 1 raises, as the test on unsupported patterns shows.
Regex* NewRegex(const std::string& pattern, int32_t options = 0)
{
    auto* regex = Make<Regex>("System.Text.RegularExpressions", "Regex");
    System_Text_RegularExpressions_Regex_ctor_String_RegexOptions(regex, Text(pattern), options, nullptr);
    return regex;
}

// Goes through the static call, which takes the pattern as text each time. Tests that want the
// compiled object use NewRegex.
std::string Replace(const std::string& input, const std::string& pattern, const std::string& replacement)
{
    return Utf8(System_Text_RegularExpressions_Regex_Replace_String_String_String(Text(input), Text(pattern), Text(replacement), nullptr));
}

TEST(ClassLibraryExtrasRegex, ReplaceTakesTheLeftmostFirstMatches)
{
    const struct
    {
        // Repeats take as much as they can: a{2,3} on seven letters takes 3 and 3 and leaves one.
        // Alternatives are tried in order, so a|ab on "ab" takes the a alone, but (a|ab)(c|bcd)
        // still finds the way that covers "abcd".
        const char* pattern;
        const char* input;
        // In replacement text $$ stands for one dollar sign. Other uses of the dollar, such as $1
        // and $0, stay as they are written and insert no group.
        const char* replacement;
        // Empty matches are replaced as well: x* on "abc" matches at 0, 1, 2 and 3. After a match
        // that is not empty, another empty one may follow at its end, so a* on "baaa" gives
        // "-b--".
        const char* expected;
    } cases[] = {
        {"[^0-9]", "", "", ""},
        {"[^0-9]", "Level", "", ""},
        {"[^0-9]", "L1e2v3", "", "123"},
        {"[^0-9]", "Level56", "", "56"},
        {"a{2,3}", "aaaaaaa", "x", "xxa"},
        {"a{2}", "aaaaa", "x", "xxa"},
        {"a{2,}", "a aa aaaa", "x", "a x x"},
        {"cat|dog", "hotdog cat", "-", "hot- -"},
        {"a|ab", "ab", "-", "-b"},
        {"(a|ab)(c|bcd)", "abcd", "-", "-"},
        {"\\D", "a1b2", "", "12"},
        {"\\d+", "x12y345", "#", "x#y#"},
        {"\\s", "a b\tc\nd", "_", "a_b_c_d"},
        {"\\w+", "h\xC3\xA9llo w\xC3\xB6rld", "-", "- -"},
        {"[^\\W\\d]", "a1_", "-", "-1-"},
        {"[a-c]", "abcd", "-", "---d"},
        {"[]a]", "]a", "-", "--"},
        {"[\\d.]", "1.5x", "-", "---x"},
        {"(ab)+", "ababab c", "-", "- c"},
        {"(?:a|b)c", "acbcc", "-", "--c"},
        {".", "a\nb", "-", "-\n-"},
        {"\\u0041\\x42", "ABC", "-", "-C"},
        {"\\.", "a.b", "-", "a-b"},
        {"^a", "aa", "-", "-a"},
        {"a$", "aa\n", "-", "a-\n"},
        {"x*", "abc", "-", "-a-b-c-"},
        {"a*", "baaa", "-", "-b--"},
        {"a", "a", "$$", "$"},
        {"a", "a", "$1 $0 $", "$1 $0 $"},
        {"b", "abc", "$$$$", "a$$c"},
        {"(a*)*b", "aab", "-", "-"},
        {"a{0}", "ab", "-", "-a-b-"},
        {"z", "abc", "-", "abc"},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(c.expected, Replace(c.input, c.pattern, c.replacement)) << c.pattern << " on " << c.input;
        // The same case through an object, which must agree with the static call and remember its
        // pattern text.
        Regex* regex = NewRegex(c.pattern);
        EXPECT_EQ(c.expected,
                  Utf8(System_Text_RegularExpressions_Regex_Replace_String_String(regex, Text(c.input), Text(c.replacement), nullptr)))
            << c.pattern;
        // Every case that matches changes its input.
        EXPECT_EQ(std::string(c.input) != c.expected, System_Text_RegularExpressions_Regex_IsMatch_String(regex, Text(c.input), nullptr))
            << c.pattern;
        EXPECT_EQ(c.pattern, Utf8(System_Text_RegularExpressions_Regex_ToString(regex, nullptr)));
    }
    EXPECT_TRUE(System_Text_RegularExpressions_Regex_IsMatch_String_String(Text("x9"), Text("\\d"), nullptr));
    EXPECT_FALSE(System_Text_RegularExpressions_Regex_IsMatch_String_String(Text("x"), Text("\\d"), nullptr));
}

TEST(ClassLibraryExtrasRegex, RunsInLinearTime)
{
    // Ten thousand letters with no b to end them. The pattern can split such a run into ones and
    // twos in exponentially many ways, and each of them fails.
    const std::string as(10000, 'a');
    const auto started = std::chrono::steady_clock::now();
    Regex* regex = NewRegex("(a|aa)*b");
    EXPECT_FALSE(System_Text_RegularExpressions_Regex_IsMatch_String(regex, Text(as), nullptr));
    // With no match the input comes back unchanged.
    EXPECT_EQ(as, Utf8(System_Text_RegularExpressions_Regex_Replace_String_String(regex, Text(as), Text("-"), nullptr)));
    // With a b at the end the whole text is one match, so a single dash is left.
    EXPECT_EQ("-", Replace(as + "b", "(a|aa)*b", "-"));
    // Nested stars over text that can match emptily must still come to an end. The first match
    // takes the whole text and an empty one follows at its end, which makes two dashes.
    EXPECT_EQ("--", Replace(as, "(a*)*", "-"));
    // A backtracking engine takes exponential time here; this one takes
    // milliseconds even instrumented.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
}

TEST(ClassLibraryExtrasRegex, PatternsOutsideTheSubsetNameTheirOffset)
{
    const struct
    {
        const char* pattern;
        // The offset points at the part to blame: the unclosed bracket at 0 in "(a", the second
        // star in "a**", the brace in "a{3,1}". In the last row no single repeat is over the
        // limit, but nested they ask for 1000 * 1000 * 1000 copies.
        size_t offset;
    } cases[] = {
        {"[", 0},   {"a{3,1}", 1},  {"(a", 0},  {"a)", 1},      {"*a", 0},      {"a**", 2},
        {"a*?", 2}, {"ab\\", 2},    {"\\q", 0}, {"(?<n>a)", 0}, {"\\x4", 0},    {"[z-a]", 1},
        {"[a-", 0}, {"a{1001}", 1}, {"\\b", 0}, {"x|{2}", 2},   {"[a-[b]]", 3}, {"((((a{1000}){1000}){1000}))", 0},
    };
    for (const auto& c : cases)
    {
        std::string message;
        EXPECT_EQ("ArgumentException", Raised([&] { Replace("abc", c.pattern, ""); }, &message)) << c.pattern;
        EXPECT_NE(std::string::npos, message.find("at offset " + std::to_string(c.offset) + ":")) << c.pattern << ": " << message;
        // The constructor has to raise by itself, so a bad pattern is reported when the object is
        // made and not at its first use.
        EXPECT_EQ("ArgumentException", Raised([&] { NewRegex(c.pattern); })) << c.pattern;
    }
    EXPECT_EQ("NotSupportedException", Raised([&] { NewRegex("a", 1); }));
    // Input, pattern and replacement are each refused when null, one per check. The empty
    // replacement passed in the first two is valid, as the table of replacements shows.
    EXPECT_EQ("ArgumentNullException",
              Raised([&] { System_Text_RegularExpressions_Regex_Replace_String_String_String(nullptr, Text("a"), Text(""), nullptr); }));
    EXPECT_EQ("ArgumentNullException",
              Raised([&] { System_Text_RegularExpressions_Regex_Replace_String_String_String(Text("a"), nullptr, Text(""), nullptr); }));
    EXPECT_EQ("ArgumentNullException",
              Raised([&] { System_Text_RegularExpressions_Regex_Replace_String_String_String(Text("a"), Text("a"), nullptr, nullptr); }));
}

// Addresses -----------------------------------------------------------------------------

constexpr int32_t kRelativeOrAbsolute = 0;
// These select how a text may be read: as absolute, as relative, or as whichever it turns out to
// be. NewUri asks for an absolute one unless told otherwise.
constexpr int32_t kAbsolute = 1;
constexpr int32_t kRelative = 2;

System_Uri* NewUri(const std::string& text, int32_t kind = kAbsolute)
{
    auto* uri = Make<System_Uri>("System", "Uri");
    System_Uri_ctor_String_UriKind(uri, Text(text), kind, nullptr);
    return uri;
}

// Uses the constructor that takes the base and a reference in text form, and returns the absolute
// result. An exception from any step passes to the caller, which the misuse test relies on.
std::string Resolved(System_Uri* base, const std::string& reference)
{
    auto* uri = Make<System_Uri>("System", "Uri");
    System_Uri_ctor_Uri_String(uri, base, Text(reference), nullptr);
    return Utf8(System_Uri_get_AbsoluteUri(uri, nullptr));
}

TEST(ClassLibraryExtrasUri, ResolvesTheRfc3986Examples)
{
    // The base path is /b/c/d;p. A relative path replaces what follows the last slash, so "g" is
    // resolved from /b/c/.
    System_Uri* base = NewUri("http://a/b/c/d;p?q");
    const struct
    {
        // Dots are removed after joining: "../g" becomes /b/c/../g and then /b/g. Surplus steps
        // above the root are dropped, as in "../../../g". Dots in a query or fragment are left
        // alone, and a name like "g." is an ordinary segment.
        const char* reference;
        const char* expected;
    } cases[] = {
        // Section 5.4.1, the normal examples.
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // Some of section 5.4.2's.
        {"../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, Resolved(base, c.reference)) << c.reference;

    // The game's first address: a target with a leading slash, parsed as relative.
    System_Uri* local = NewUri("http://example.org/base/page");
    // The kind has to be given, because the default would demand an absolute address and refuse
    // this one.
    System_Uri* target = NewUri("/files/a.txt", kRelative);
    EXPECT_FALSE(System_Uri_get_IsAbsoluteUri(target, nullptr));
    EXPECT_EQ("/files/a.txt", Utf8(System_Uri_ToString(target, nullptr)));
    auto* combined = Make<System_Uri>("System", "Uri");
    // Joins two address objects, where Resolved passes the reference as text. The leading slash
    // replaces the whole path of the base, so /base/page disappears.
    System_Uri_ctor_Uri_Uri(combined, local, target, nullptr);
    EXPECT_EQ("http://example.org/files/a.txt", Utf8(System_Uri_get_AbsoluteUri(combined, nullptr)));
    // Dropping "page" leaves /base/, and one step up from there is the root.
    EXPECT_EQ("http://example.org/x", Resolved(local, "../x"));
}

TEST(ClassLibraryExtrasUri, AnAbsoluteTextIsKeptAsGiven)
{
    // The first text has capitals in the host and a dot segment in the path, which a normalising
    // parser would change. The last one holds a space and is expected to be refused.
    const char* const texts[] = {"http://Example.ORG/a/../b?x#y", "mailto:someone@example.org", "https://h:8080", "file:///tmp/x y"};
    for (const char* text : texts)
    {
        std::string raised;
        System_Uri* uri = nullptr;
        raised = Raised([&] { uri = NewUri(text, kRelativeOrAbsolute); });
        // The expectation follows from the text itself, so another address with a space added to
        // the list would be checked as a refusal too.
        if (std::string(text).find(' ') != std::string::npos)
        {
            EXPECT_EQ("UriFormatException", raised) << text;
            continue;
        }
        ASSERT_EQ("", raised) << text;
        EXPECT_TRUE(System_Uri_get_IsAbsoluteUri(uri, nullptr));
        // The three ways to ask for the text must agree with the input, character for character.
        EXPECT_EQ(text, Utf8(System_Uri_get_AbsoluteUri(uri, nullptr)));
        EXPECT_EQ(text, Utf8(System_Uri_ToString(uri, nullptr)));
        EXPECT_EQ(text, Utf8(System_Uri_get_OriginalString(uri, nullptr)));
    }
}

TEST(ClassLibraryExtrasUri, MalformedAddressesAndMisuse)
{
    const struct
    {
        // The rows cover a missing scheme, a scheme that begins with a digit, a missing host, a
        // port above 65535 or with a letter in it, an unclosed bracket and a space in the host.
        // The last row is a sound address that fails because a relative one was asked for.
        const char* text;
        int32_t kind;
    } malformed[] = {
        {"", kAbsolute},
        {"example.org/x", kAbsolute},
        {"1http://x", kAbsolute},
        {"http://", kAbsolute},
        {"http:/x", kAbsolute},
        {"http://host:99999/", kAbsolute},
        {"http://host:8a/", kAbsolute},
        {"http://[::1/", kAbsolute},
        {"http://exa mple.org/", kAbsolute},
        {"http://example.org/", kRelative},
    };
    for (const auto& c : malformed)
    {
        std::string message;
        EXPECT_EQ("UriFormatException", Raised([&] { NewUri(c.text, c.kind); }, &message)) << c.text;
        // A position of 0 means the message begins with these words, not just that it contains
        // them.
        EXPECT_EQ(0u, message.find("Invalid URI: ")) << message;
    }
    // The accepted counterparts of two refused forms: a bracketed host that is closed and has a
    // port, and a space, which a relative text may contain.
    EXPECT_EQ("", Raised([&] { NewUri("http://[::1]:80/x"); }));
    EXPECT_EQ("", Raised([&] { NewUri("x y", kRelative); }));
    // A relative address has no absolute form to give, so asking for it raises, while ToString on
    // a relative address works in the resolving test.
    EXPECT_EQ("InvalidOperationException", Raised([&] { System_Uri_get_AbsoluteUri(NewUri("a/b", kRelative), nullptr); }));
    // A base that is itself relative is reported as out of range, a null base as a null argument.
    EXPECT_EQ("ArgumentOutOfRangeException", Raised([&] { Resolved(NewUri("a/b", kRelative), "c"); }));
    EXPECT_EQ("ArgumentNullException", Raised([&] { Resolved(nullptr, "c"); }));
    EXPECT_EQ("ArgumentNullException", Raised([&] { System_Uri_ctor_String(Make<System_Uri>("System", "Uri"), nullptr, nullptr); }));
    // A resolution that leaves no host for a scheme that needs one.
    EXPECT_EQ("UriFormatException", Raised([&] { Resolved(NewUri("http://a/b"), "///x"); }));
}
} // namespace
