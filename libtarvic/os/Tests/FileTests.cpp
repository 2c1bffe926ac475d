// Files, attributes, enumeration and mapping of the operating-system layer,
// over a scratch folder made per test.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "os/Directory.h"
#include "os/ErrorCodes.h"
#include "os/File.h"
#include "os/MemoryMappedFile.h"

using namespace tarvic::os;

namespace
{
// Values for the mode of File::Open. As the tests below use them, 1 refuses an existing file, 2
// makes a file or empties one, and 3 and 5 fail when the file is missing.
constexpr int kCreateNew = 1;
constexpr int kCreate = 2;
constexpr int kOpen = 3;
constexpr int kTruncate = 5;
// Access values combine as bits: 3 is 1 | 2. The share argument uses the same numbers for what
// other handles may do, so 1 lets them read, 3 lets them read and write, and 0 lets them do
// nothing.
constexpr int kRead = 1;
constexpr int kWrite = 2;
constexpr int kReadWrite = 3;

// Gives each test a folder of its own, so the tests can reuse names like "data" or "folder".
// GoogleTest runs TearDown even after a failed assertion, so a broken test still has its folder
// removed.
class Files : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp writes the final name over the six X characters, so this must be a writable
        // array and not a pointer to a literal.
        char pattern[] = "/tmp/tarvic_os_files_XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        m_Folder = pattern;
    }
    // Read-only files do not stop the removal, because deleting an entry needs write permission on
    // its folder. A folder made without that permission has to stay empty, or an ordinary user
    // could not clear it.
    void TearDown() override { std::system(("rm -rf '" + m_Folder + "'").c_str()); }

    std::string Path(const std::string& name) const { return m_Folder + "/" + name; }

    // The assertions need a void function, and a failed one leaves only this helper: the calling
    // test carries on.
    void Make(const std::string& name, const std::string& contents = "", mode_t mode = 0644) const
    {
        // The mode applies to later opens, so a new file made with 0444 can still be written
        // through this descriptor.
        const int fd = open(Path(name).c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(static_cast<ssize_t>(contents.size()), write(fd, contents.data(), contents.size()));
        close(fd);
        // open masks the mode with the process's umask. Setting it again gives exact permission
        // bits, on which the attribute tests depend.
        chmod(Path(name).c_str(), mode);
    }

    // Here options come last so that they can be left out; File::Open takes them before the error.
    FileHandle* Open(const std::string& name, int mode, int access, int share, int* error, int options = 0) const
    {
        return File::Open(Path(name), mode, access, share, options, error);
    }

    std::string m_Folder;
};

// mincore fails for an address range that is not mapped, so its result is the answer and the
// residency byte is ignored. The address must lie on a page boundary, or the call fails for that
// reason instead.
bool IsMapped(void* address)
{
    unsigned char residency = 0;
    return mincore(address, 1, &residency) == 0;
}
} // namespace

TEST_F(Files, OpenReportsWindowsErrors)
{
    Make("existing", "data");
    struct Row
    {
        std::string path;
        int mode;
        int expected;
    };
    // The system reports ENOENT both for a missing file and for a missing folder above it. The
    // rows demand different codes for the two, so errno alone cannot decide the result.
    const Row rows[] = {
        {Path("existing"), kCreateNew, kErrorCodeFileExists},      {Path("missing"), kTruncate, kErrorCodeFileNotFound},
        {Path("missing"), kOpen, kErrorCodeFileNotFound},          {Path("no/such/folder/file"), kOpen, kErrorCodePathNotFound},
        {Path("no_folder/file"), kCreate, kErrorCodePathNotFound},
    };
    for (const Row& row : rows)
    {
        // No row expects -1, so a call that leaves the error unset fails the comparison.
        int error = -1;
        EXPECT_EQ(kInvalidFileHandle, File::Open(row.path, row.mode, kReadWrite, 3, 0, &error)) << row.path;
        EXPECT_EQ(row.expected, error) << row.path << " mode " << row.mode;
    }
}

TEST_F(Files, SharingIsCheckedAgainstThisProcesssHandles)
{
    Make("shared", "abc");
    int error = -1;
    FileHandle* reader = Open("shared", kOpen, kRead, 1, &error);
    ASSERT_NE(kInvalidFileHandle, reader);
    FileHandle* secondReader = Open("shared", kOpen, kRead, 1, &error);
    ASSERT_NE(kInvalidFileHandle, secondReader);
    EXPECT_EQ(kErrorCodeSuccess, error);
    // The refusal comes from the first handles, which share reading only. The share value of 3
    // offered by the new opener does not help it.
    EXPECT_EQ(kInvalidFileHandle, Open("shared", kOpen, kWrite, 3, &error));
    EXPECT_EQ(kErrorCodeSharingViolation, error);
    File::Close(secondReader, &error);
    File::Close(reader, &error);

    // A share value of 0 tolerates no other handle, so both readers must be closed before this can
    // succeed.
    FileHandle* exclusive = Open("shared", kOpen, kReadWrite, 0, &error);
    ASSERT_NE(kInvalidFileHandle, exclusive);
    EXPECT_EQ(kInvalidFileHandle, Open("shared", kOpen, kRead, 3, &error));
    EXPECT_EQ(kErrorCodeSharingViolation, error);
    // An opener outside the runtime is not checked.
    const int outside = open(Path("shared").c_str(), O_RDONLY);
    EXPECT_GE(outside, 0);
    close(outside);
    EXPECT_TRUE(File::Close(exclusive, &error));

    // After the close the file opens again.
    FileHandle* again = Open("shared", kOpen, kReadWrite, 0, &error);
    ASSERT_NE(kInvalidFileHandle, again);
    File::Close(again, &error);
}

// A create or truncate refused for sharing must not have emptied the held file.
TEST_F(Files, RefusedTruncatingOpensKeepTheHeldFilesBytes)
{
    Make("held", "keep");
    int error = -1;
    FileHandle* holder = Open("held", kOpen, kReadWrite, 0, &error);
    ASSERT_NE(kInvalidFileHandle, holder);
    // Both modes are tried against the same holder, and the size is checked after each one, so a
    // failure names the mode that emptied the file.
    for (const int mode : {kCreate, kTruncate})
    {
        EXPECT_EQ(kInvalidFileHandle, Open("held", mode, kReadWrite, 0, &error)) << mode;
        EXPECT_EQ(kErrorCodeSharingViolation, error) << mode;
        struct stat info;
        ASSERT_EQ(0, ::stat(Path("held").c_str(), &info));
        // The size is read from the system by path, not through the holder's handle. It must still
        // be the 4 bytes of "keep", which means the sharing check has to come before any
        // truncation.
        EXPECT_EQ(4, info.st_size) << mode;
    }
    File::Close(holder, &error);
    // The same mode works once the holder is closed, so it was the open handle that caused the
    // refusal.
    FileHandle* truncated = Open("held", kCreate, kReadWrite, 0, &error);
    ASSERT_NE(kInvalidFileHandle, truncated);
    EXPECT_EQ(0, File::GetLength(truncated, &error));
    File::Close(truncated, &error);
}

TEST_F(Files, MoveReplacesOrRefusesAnExistingDestination)
{
    Make("from", "new");
    Make("to", "old");
    int error = -1;
    // A plain rename would replace the destination silently, so the refusal needs a check of its
    // own.
    EXPECT_FALSE(File::MoveFile(Path("from"), Path("to"), false, &error));
    EXPECT_EQ(kErrorCodeFileExists, error);
    EXPECT_EQ(0, access(Path("from").c_str(), F_OK));
    EXPECT_TRUE(File::MoveFile(Path("from"), Path("to"), true, &error));
    EXPECT_EQ(kErrorCodeSuccess, error);
    EXPECT_NE(0, access(Path("from").c_str(), F_OK));
    struct stat info;
    ASSERT_EQ(0, ::stat(Path("to").c_str(), &info));
    EXPECT_EQ(3, info.st_size);
    // The source was moved away above, so this is a missing source. The next call has a source but
    // no destination folder, which gives the path error instead.
    EXPECT_FALSE(File::MoveFile(Path("from"), Path("other"), false, &error));
    EXPECT_EQ(kErrorCodeFileNotFound, error);
    EXPECT_FALSE(File::MoveFile(Path("to"), Path("no/such/folder"), true, &error));
    EXPECT_EQ(kErrorCodePathNotFound, error);
}

TEST_F(Files, AccessSeekLengthAndStandardHandles)
{
    int error = -1;
    FileHandle* file = Open("data", kCreate, kReadWrite, 3, &error);
    ASSERT_NE(kInvalidFileHandle, file);
    EXPECT_EQ(kFileTypeDisk, File::GetFileType(file));
    EXPECT_EQ(5, File::Write(file, "hello", 5, &error));
    EXPECT_EQ(5, File::GetLength(file, &error));
    // The third argument selects the origin: 0 is the start, 1 the current position and 2 the end.
    EXPECT_EQ(2, File::Seek(file, 2, 0, &error));
    // Growing the file must not move the position: the seek by 0 from the current position still
    // gives 2.
    EXPECT_TRUE(File::SetLength(file, 100, &error));
    EXPECT_EQ(100, File::GetLength(file, &error));
    EXPECT_EQ(2, File::Seek(file, 0, 1, &error));
    char buffer[8] = {};
    // Reading 3 bytes from position 2 of "hello" gives "llo". The zeroed buffer supplies the
    // terminator for the string comparison.
    EXPECT_EQ(3, File::Read(file, buffer, 3, &error));
    EXPECT_STREQ("llo", buffer);
    EXPECT_EQ(-1, File::Seek(file, 0, 3, &error));
    EXPECT_EQ(kErrorCodeInvalidParameter, error);
    EXPECT_EQ(100, File::Seek(file, 0, 2, &error));
    File::Close(file, &error);

    FileHandle* writeOnly = Open("data", kOpen, kWrite, 3, &error);
    ASSERT_NE(kInvalidFileHandle, writeOnly);
    // A refused read returns 0, as a read at the end of a file does, so the error is what tells
    // them apart.
    EXPECT_EQ(0, File::Read(writeOnly, buffer, 1, &error));
    EXPECT_EQ(kErrorCodeAccessDenied, error);
    File::Close(writeOnly, &error);

    FileHandle* readOnly = Open("data", kOpen, kRead, 3, &error);
    EXPECT_EQ(0, File::Write(readOnly, "x", 1, &error));
    EXPECT_EQ(kErrorCodeAccessDenied, error);
    File::Close(readOnly, &error);

    // Length and position are refused on the standard handles. The result is again 0, which is
    // also a valid length and position, so callers must look at the error.
    EXPECT_EQ(0, File::GetLength(File::GetStdOutput(), &error));
    EXPECT_EQ(kErrorCodeInvalidHandle, error);
    EXPECT_EQ(0, File::Seek(File::GetStdError(), 0, 0, &error));
    EXPECT_EQ(kErrorCodeInvalidHandle, error);
    EXPECT_EQ(kFileTypeChar, File::GetFileType(File::GetStdInput()));
    EXPECT_EQ(File::GetStdInput(), File::GetStdInput());
    EXPECT_EQ(1, File::GetStdOutput()->fd);
}

TEST_F(Files, DeleteOnCloseRemovesTheFile)
{
    int error = -1;
    FileHandle* file = Open("temporary", kCreate, kReadWrite, 3, &error, kFileOptionsDeleteOnClose);
    ASSERT_NE(kInvalidFileHandle, file);
    // The name must stay visible while the handle is open; the removal belongs to the close.
    EXPECT_EQ(0, access(Path("temporary").c_str(), F_OK));
    EXPECT_TRUE(File::Close(file, &error));
    EXPECT_NE(0, access(Path("temporary").c_str(), F_OK));
}

TEST_F(Files, AttributesFollowModeNameAndLinks)
{
    Make(".hidden_read_only", "", 0444);
    Make(".hidden", "", 0644);
    Make("plain", "", 0644);
    Make("read_only", "", 0444);
    ASSERT_EQ(0, mkdir(Path("folder").c_str(), 0755));
    ASSERT_EQ(0, mkdir(Path(".hidden_folder").c_str(), 0555));
    ASSERT_EQ(0, symlink(Path("plain").c_str(), Path("link").c_str()));
    ASSERT_EQ(0, symlink(Path("gone").c_str(), Path("dangling").c_str()));
    struct Row
    {
        const char* name;
        uint32_t attributes;
    };
    // The expected values are sums of bits: 1 for no write permission, 2 for a leading dot, 16 for
    // a folder and 1024 for a link. So .hidden_folder gives 16 + 2 + 1 = 19. A file with neither
    // of the first two gets 128, and a dangling link is reported like a link to a plain file,
    // without an error.
    const Row rows[] = {
        {".hidden_read_only", 3}, {".hidden", 2},         {"plain", 128},       {"read_only", 1},
        {"folder", 16},           {".hidden_folder", 19}, {"link", 128 | 1024}, {"dangling", 128 | 1024},
    };
    for (const Row& row : rows)
    {
        int error = -1;
        EXPECT_EQ(row.attributes, File::GetFileAttributes(Path(row.name), &error)) << row.name;
        EXPECT_EQ(kErrorCodeSuccess, error) << row.name;
    }
    int error = -1;
    EXPECT_EQ(kFileAttributesInvalid, File::GetFileAttributes(Path("missing"), &error));
    EXPECT_EQ(kErrorCodeFileNotFound, error);
    // Here the folder is missing too, which changes the error from file not found to path not
    // found.
    EXPECT_EQ(kFileAttributesInvalid, File::GetFileAttributes(Path("missing/inside"), &error));
    EXPECT_EQ(kErrorCodePathNotFound, error);
}

TEST_F(Files, StatAndDelete)
{
    Make("sized", "twelve bytes");
    Make("locked", "", 0444);
    // This variable hides the system's type and function of the same name, hence struct stat and
    // ::stat below.
    FileStat stat{};
    int error = -1;
    ASSERT_TRUE(File::GetFileStat(Path("sized"), &stat, &error));
    EXPECT_EQ("sized", stat.name);
    EXPECT_EQ(12, stat.length);
    EXPECT_EQ(128, stat.attributes);
    struct stat info;
    ::stat(Path("sized").c_str(), &info);
    // File times count 100-nanosecond ticks from 1601. Unix seconds are multiplied by 10000000,
    // and the constant adds the ticks from 1601 to 1970: second 1 becomes 116444736010000000. The
    // fraction of a second is dropped.
    EXPECT_EQ(static_cast<int64_t>(info.st_mtime) * 10000000 + 116444736000000000LL, stat.lastWriteTime);
    EXPECT_LE(stat.creationTime, stat.lastWriteTime);
    ASSERT_EQ(0, mkdir(Path("folder").c_str(), 0755));
    ASSERT_TRUE(File::GetFileStat(Path("folder"), &stat, &error));
    // The system may give a folder a size of its own, but the layer reports 0. The record still
    // held 12 from the call before, so the field has to be written.
    EXPECT_EQ(0, stat.length);

    // unlink looks at the folder's permissions and would remove this file, so the layer must test
    // for read-only itself.
    EXPECT_FALSE(File::DeleteFile(Path("locked"), &error));
    EXPECT_EQ(kErrorCodeAccessDenied, error);
    EXPECT_EQ(0, access(Path("locked").c_str(), F_OK));
    EXPECT_TRUE(File::DeleteFile(Path("sized"), &error));
    EXPECT_NE(0, access(Path("sized").c_str(), F_OK));
    EXPECT_FALSE(File::DeleteFile(Path("sized"), &error));
    EXPECT_EQ(kErrorCodeFileNotFound, error);
}

TEST_F(Files, EnumerationMatchesSortsAndFilters)
{
    Make("b.txt");
    Make("a");
    Make("c.dat");
    Make("noext.");
    ASSERT_EQ(0, mkdir(Path("sub").c_str(), 0755));
    int error = -1;
    // As on Windows, *.* also matches names without a dot, such as "a" and "sub". The system lists
    // entries in no fixed order, so the exact comparison below relies on sorted results.
    const std::vector<std::string> all = Directory::GetFileSystemEntries(Path("*.*"), 0, 0, &error);
    EXPECT_EQ(kErrorCodeSuccess, error);
    EXPECT_EQ((std::vector<std::string>{Path("a"), Path("b.txt"), Path("c.dat"), Path("noext."), Path("sub")}), all);

    // The two numbers act as wanted attribute bits and a mask: 16 and 16 keep folders, 0 and 16
    // keep everything else, and 0 and 0 filter nothing.
    const std::vector<std::string> folders = Directory::GetFileSystemEntries(Path("*"), 16, 16, &error);
    EXPECT_EQ((std::vector<std::string>{Path("sub")}), folders);
    const std::vector<std::string> text = Directory::GetFileSystemEntries(Path("*.t?t"), 0, 16, &error);
    EXPECT_EQ((std::vector<std::string>{Path("b.txt")}), text);
    EXPECT_TRUE(Directory::GetFileSystemEntries(Path(""), 0, 0, &error).empty());

    // An empty list can also mean that nothing matched; the error shows that the folder was
    // missing.
    EXPECT_TRUE(Directory::GetFileSystemEntries(Path("missing/*"), 0, 0, &error).empty());
    EXPECT_EQ(kErrorCodePathNotFound, error);

    EXPECT_TRUE(Directory::Create(Path("made"), &error));
    EXPECT_FALSE(Directory::Create(Path("made"), &error));
    EXPECT_EQ(kErrorCodeFileExists, error);
    EXPECT_FALSE(Directory::GetCurrent(&error).empty());
    EXPECT_EQ(kErrorCodeSuccess, error);
}

TEST_F(Files, UnmapWithoutLengthUsesTheLengthOfEachView)
{
    Make("small", std::string(100, 's'));
    // This is 12305 bytes, three full pages and 17 bytes of a fourth, so an unmap that loses the
    // tail leaves a page behind.
    Make("large", std::string(3 * 4096 + 17, 'l'));
    int error = -1;
    FileHandle* small = Open("small", kOpen, kRead, 3, &error);
    FileHandle* large = Open("large", kOpen, kRead, 3, &error);
    char* smallView = static_cast<char*>(MemoryMappedFile::Map(small));
    char* largeView = static_cast<char*>(MemoryMappedFile::Map(large));
    ASSERT_NE(nullptr, smallView);
    ASSERT_NE(nullptr, largeView);
    EXPECT_EQ('s', smallView[99]);
    EXPECT_EQ('l', largeView[3 * 4096 + 16]);
    // Both views are alive at once and differ in length, so remembering just the latest length
    // would not be enough.
    MemoryMappedFile::Unmap(largeView);
    MemoryMappedFile::Unmap(smallView);
    for (int page = 0; page < 4; ++page)
        EXPECT_FALSE(IsMapped(largeView + page * 4096)) << page;
    EXPECT_FALSE(IsMapped(smallView));

    // mmap requires an offset that is a multiple of the page size, so the view starts at the
    // second page.
    void* partial = MemoryMappedFile::Map(large, 4096, 4096);
    ASSERT_NE(nullptr, partial);
    EXPECT_EQ('l', static_cast<char*>(partial)[0]);
    MemoryMappedFile::Unmap(partial, 4096);

    FileHandle* empty = Open("empty", kCreate, kReadWrite, 3, &error);
    // A length of 0 means the whole file, which is 0 bytes here. mmap refuses an empty range, so
    // the result is null.
    EXPECT_EQ(nullptr, MemoryMappedFile::Map(empty));
    File::Close(empty, &error);
    File::Close(small, &error);
    File::Close(large, &error);
}

TEST(ErrorMapping, ErrnoRowsGiveWindowsCodes)
{
    struct Row
    {
        int error;
        int file;
        int socket;
    };
    // Files and sockets number the same errno differently: ENOENT is 2 for a file and 10061 for a
    // socket. Several values share 31 on the file side and 10107 on the socket side. An errno of 0
    // gives 31 for files, so the file mapping must not be used to report success.
    const Row rows[] = {
        {0, 31, 0},
        {EPERM, 5, 10013},
        {EACCES, 5, 10013},
        {EROFS, 5, 10107},
        {ENOENT, 2, 10061},
        {ENOTDIR, 2, 10107},
        {EINTR, 997, 10004},
        {EIO, 6, 10107},
        {EBADF, 6, 10038},
        {ENOEXEC, 11, 10107},
        {EBUSY, 33, 10107},
        {EEXIST, 80, 10107},
        {EISDIR, 82, 10107},
        {EINVAL, 25, 10022},
        {ESPIPE, 25, 10107},
        {EMFILE, 4, 10024},
        {ENOSPC, 39, 10107},
        {EPIPE, 29, 10058},
        {EAGAIN, 32, 10035},
        {ENAMETOOLONG, 206, 10107},
        {ENOTEMPTY, 145, 10107},
        {ENOSYS, 50, 10107},
        {ECONNRESET, 31, 10054},
        {EOPNOTSUPP, 31, 10045},
        {EHOSTUNREACH, 31, 10065},
    };
    for (const Row& row : rows)
    {
        EXPECT_EQ(row.file, FileErrnoToErrorCode(row.error)) << row.error;
        EXPECT_EQ(row.socket, SocketErrnoToErrorCode(row.error)) << row.error;
    }
}
