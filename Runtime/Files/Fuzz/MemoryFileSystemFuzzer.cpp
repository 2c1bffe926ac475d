/*
 * Replays a byte string as a short script of file operations on a freshly mounted memory file
 * system, and aborts as soon as the system disagrees with a simple model kept beside it. The entry
 * mounts the instance and hands it to a Session, which takes one operation at a time from Input,
 * performs it and then checks the whole tree and the open files. Slots pair an open accessor with
 * the bytes it should hold, and tracked paths give the existence check names to ask about. Script
 * is the writing counterpart of Input, so the two must agree on the order and width of operands.
 */
#include "Runtime/Files/Fuzz/MemoryFileSystemFuzzer.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Files/FileEntry.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MemoryFile.h"
#include "Runtime/Files/MemoryFileData.h"
#include "Runtime/Files/MemoryFileSystem.h"
#include "Runtime/Logging/LogAssert.h"
#include "tools/FuzzSupport/FuzzEntry.h"

namespace
{
// The script's vocabulary. Every path starts with "mem:/" so that nothing reaches
// the device's files.
enum Operation : uint8_t
{
    // The position of each name is part of the script format, because Perform takes a byte modulo
    // kOperationCount. With 14 operations, byte 2 and byte 16 both mean kOpen. Inserting a name in
    // the middle or changing the count gives stored scripts another meaning.
    kCreateFile,
    kCreateDirectory,
    kOpen,
    kWrite,
    kSeek,
    kRead,
    kClose,
    kCopy,
    kMove,
    kDelete,
    kEnumerate,
    kSetLength,
    kHandlerCopy,
    kHandlerMove,
    kOperationCount
};

// Paths are built by joining these without adding a separator, so "dir" followed by "dir" names
// "dirdir", and a real subfolder needs "/" as a piece of its own. The pairs "Dir"/"dir" and
// "A"/"a" let a script reach one node by two spellings. Scripts store the index, so the order
// matters as it does for the operations.
const char* const kPieces[] = {"/", ".", "..", "\\", "mem:/", "Dir", "dir", "A", "a", "B", "x.tmp", ".h", "cvs", "Z~"};
constexpr uint8_t kPieceCount = sizeof(kPieces) / sizeof(kPieces[0]);
// Input::Path reads its count byte modulo this, which gives one to six pieces. A seed path with
// seven would store 6, be read back as a single piece, and have its remaining indexes taken for
// other operands.
constexpr size_t kMaxPieces = 6;
constexpr size_t kSlotCount = 4;
constexpr size_t kMaxOperations = 256;
constexpr uint32_t kMaxTransfer = 12000;
// Each tracked path is looked up again after each operation, so this bounds the cost of a step.
constexpr size_t kMaxTrackedPaths = 48;
constexpr size_t kMaxNodes = 256;

// Prints to stderr directly, so the message does not depend on the log console that StartOnce
// quiets. The abort is what makes a broken rule visible as a crash to whatever runs the entry.
[[noreturn]] void Broken(const char* what, const std::string& detail)
{
    fprintf(stderr, "memory file system fuzzer: %s (%s)\n", what, detail.c_str());
    abort();
}

// The condition must be evaluated in every build, because some callers put the work itself inside
// it, such as keys.insert, ReadAt and Seek. The detail is evaluated only on failure, so joined
// strings cost nothing on the passing path. The do/while form makes it one statement, which the
// unbraced if/else in kSeek needs.
#define KORVA_FUZZ_CHECK(condition, detail)                                                                                                \
    do                                                                                                                                     \
    {                                                                                                                                      \
        if (!(condition))                                                                                                                  \
            Broken(#condition, detail);                                                                                                    \
    } while (false)

// Borrows the bytes, which must outlive it. Reading past the end gives zeros instead of failing,
// so a script cut in the middle of an operation still runs that operation to its end.
class Input
{
public:
    Input(const uint8_t* data, size_t size) : m_Data(data), m_Size(size) {}
    bool Done() const { return m_Size == 0; }
    uint8_t Byte()
    {
        if (m_Size == 0)
            return 0;
        --m_Size;
        return *m_Data++;
    }
    uint16_t Word()
    {
        // The low byte is read in its own statement because the operands of | have no fixed
        // evaluation order. Bytes 0x28 0x23 give 0x2328, which is 9000, matching what Script::Word
        // writes.
        uint16_t low = Byte();
        return static_cast<uint16_t>(low | (Byte() << 8));
    }
    std::string Path()
    {
        std::string path = "mem:/";
        const size_t pieces = 1 + Byte() % kMaxPieces;
        for (size_t i = 0; i < pieces; ++i)
            path += kPieces[Byte() % kPieceCount];
        return path;
    }

private:
    const uint8_t* m_Data;
    size_t m_Size;
};

// A path's node as the handler names it: the part after the first "mem:", without
// trailing "/", letters lowered. The oracle of the enumeration check.
std::string KeyOf(const std::string& path)
{
    const size_t prefix = path.find("mem:");
    // "mem:/Dir/A/" becomes "/dir/a", and "mem:/" becomes the empty key, which Check takes as the
    // root. A path without the prefix is used whole.
    std::string key = prefix == std::string::npos ? path : path.substr(prefix + 4);
    while (!key.empty() && key.back() == '/')
        key.pop_back();
    // Only ASCII letters are folded, without the C locale, so the keys do not change with the
    // environment.
    for (char& c : key)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return key;
}

// The same size and seed give the same bytes, so a failing script replays exactly. Unsigned
// arithmetic wraps by definition here, and the top byte of the state is taken because the low bits
// of such a generator repeat after short cycles.
std::string Bytes(uint32_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t state = seed * 2654435761u + 17;
    for (char& c : bytes)
    {
        state = state * 1664525u + 1013904223u;
        c = static_cast<char>(state >> 24);
    }
    return bytes;
}

// An open file and the bytes it must hold: what it saw at its open, changed only
// by its own writes and length changes (readers keep their bytes; a writer's
// content is its own).
struct Slot
{
    // Null means the slot is empty. The other fields keep their old values after a close, so they
    // mean something only while this is set.
    std::unique_ptr<FileAccessor> accessor;
    uint32_t mode = 0;
    std::string model;
    std::string path;

    // Needs a non-null accessor. The cast from void* is unchecked and relies on the open file
    // being a MemoryFile, which is why scripts may only name "mem:/" paths. The returned content
    // is borrowed, not owned by the caller.
    MemoryFileData* Content() const
    {
        void* file = accessor->GetEntry().GetOpenFile();
        return file != nullptr ? static_cast<MemoryFile*>(file)->GetContent() : nullptr;
    }
};

class Session
{
public:
    // Keeps a reference only, so the file system must outlive the session.
    explicit Session(MemoryFileSystem& memory) : m_Memory(memory) {}

    void Run(Input& input)
    {
        // Runs at most 256 operations, each followed by a full check, so a failure points at the
        // operation just performed.
        for (size_t step = 0; step < kMaxOperations && !input.Done(); ++step)
        {
            Perform(input);
            // A tree copied into itself doubles at each copy; past this many nodes
            // the checks would cost seconds and find nothing new.
            if (Check() > kMaxNodes)
                break;
        }
        // Closing every file first lets the last check see the tree with no slot open, including
        // after an early break.
        for (Slot& slot : m_Slots)
            slot.accessor.reset();
        Check();
    }

private:
    // Paths are stored as spelled and before the operation is tried, so refused names and both
    // spellings of one node are checked too. Once the set is full, new paths are dropped without
    // notice.
    void Track(const std::string& path)
    {
        if (m_Paths.size() < kMaxTrackedPaths)
            m_Paths.insert(path);
    }

    // Uses up one input byte. The cases read all their operands before testing whether the slot is
    // empty, so the layout of a script does not depend on which opens succeeded.
    Slot& SlotFrom(Input& input) { return m_Slots[input.Byte() % kSlotCount]; }

    // The file's bytes, or "<unopened>" when it cannot be opened for reading.
    static std::string ReadWhole(const std::string& path)
    {
        // The marker strings take part in the comparison made by kCopy: a file that could be read
        // before a copy and cannot be opened afterwards compares unequal and is reported.
        FileAccessor reader;
        if (!reader.Open(path.c_str(), kFileOpenRead))
            return "<unopened>";
        std::string bytes(static_cast<size_t>(reader.Size()), '\0');
        uint64_t count = 0;
        // An empty file skips the read and gives an empty string, which stays distinct from both
        // markers.
        if (!bytes.empty() && !reader.ReadAt(0, bytes.size(), bytes.data(), &count))
            return "<unread>";
        // Cutting to the count read makes a short read show up as a difference instead of as
        // trailing zeros.
        bytes.resize(static_cast<size_t>(count));
        return bytes;
    }

    // Every file at or below the path, with its bytes.
    static std::map<std::string, std::string> SourceFiles(const std::string& path)
    {
        // A path that does not exist, or a folder that cannot be enumerated, gives an empty map,
        // and the copy check then has nothing to compare. A single file is keyed by the path as
        // the script spelled it, files in a folder by the path enumeration reports.
        std::map<std::string, std::string> files;
        FileEntry entry(path.c_str());
        if (!entry.Exists())
            return files;
        if (!entry.IsDirectory())
        {
            files[path] = ReadWhole(path);
            return files;
        }
        FileEntryInfoList list;
        if (GetFileSystem()->Enumerate(path.c_str(), list, true, 0))
        {
            for (const FileEntryInfo& info : list)
            {
                if (info.m_IsDirectory == 0)
                    files[info.m_Path] = ReadWhole(info.m_Path);
            }
        }
        return files;
    }

    // Many operations may legitimately be refused, so results are ignored unless the model can
    // predict them. What must hold in either case is left to Check.
    void Perform(Input& input)
    {
        const uint8_t operation = input.Byte() % kOperationCount;
        switch (operation)
        {
        case kCreateFile:
        case kCreateDirectory:
        {
            const std::string path = input.Path();
            Track(path);
            FileEntry entry(path.c_str());
            if (operation == kCreateFile)
                entry.CreateAsFile();
            else
                entry.CreateAsDirectory();
            break;
        }
        case kOpen:
        {
            Slot& slot = SlotFrom(input);
            // Takes in values from 0 to 4. Any of them may be refused, and the slot then ends up
            // empty.
            const uint32_t mode = input.Byte() % 5;
            const std::string path = input.Path();
            Track(path);
            // Assigning the new accessor destroys the slot's previous one before Open runs, so a
            // path reopened in the same slot does not meet its own older handle.
            slot.accessor = std::make_unique<FileAccessor>();
            if (!slot.accessor->Open(path.c_str(), mode) || slot.Content() == nullptr)
            {
                slot.accessor.reset();
                break;
            }
            slot.mode = mode;
            slot.path = path;
            // The starting bytes come from the content rather than through the accessor. This
            // works for modes that cannot read, and the explicit offset leaves the accessor's
            // position alone for the append check below.
            MemoryFileData* content = slot.Content();
            slot.model.assign(static_cast<size_t>(content->Size()), '\0');
            content->Read(0, slot.model.size(), slot.model.data());
            // Opening for writing must have emptied the file, while opening for append must start
            // at its end.
            KORVA_FUZZ_CHECK(mode != kFileOpenWrite || slot.model.empty(), path);
            KORVA_FUZZ_CHECK(mode != kFileOpenAppend || slot.accessor->Position() == slot.model.size(), path);
            break;
        }
        case kWrite:
        {
            Slot& slot = SlotFrom(input);
            const uint32_t size = input.Word() % (kMaxTransfer + 1);
            if (!slot.accessor)
                break;
            const std::string bytes = Bytes(size, ++m_Seed);
            // Taken before the write, since the write moves it and the model has to change at the
            // place where the bytes went.
            const uint64_t position = slot.accessor->Position();
            uint64_t written = 0;
            const bool ok = slot.accessor->Write(size, bytes.data(), &written);
            // The slot holds a file that opened, so the mode alone decides the outcome: refused
            // for a reader, accepted for the others.
            KORVA_FUZZ_CHECK(ok == (slot.mode != kFileOpenRead), slot.path);
            if (!ok)
                break;
            KORVA_FUZZ_CHECK(written == size, slot.path);
            // A write of nothing must not lengthen the file, even when the position is past its
            // end. A real write there fills the gap with zeros: with 3935 bytes left and the
            // position at 9000, writing 10 bytes makes 9010, of which 3935 to 8999 are zero.
            if (size != 0)
            {
                if (slot.model.size() < position + size)
                    slot.model.resize(static_cast<size_t>(position + size), '\0');
                slot.model.replace(static_cast<size_t>(position), size, bytes);
            }
            KORVA_FUZZ_CHECK(slot.accessor->Position() == position + size, slot.path);
            break;
        }
        case kSeek:
        {
            Slot& slot = SlotFrom(input);
            // The cast gives the word a sign, so scripts can seek backwards: 65531 becomes -5. The
            // origin also covers values up to 4, and a refusal is accepted as long as the position
            // stays put.
            const int64_t offset = static_cast<int16_t>(input.Word());
            const int32_t origin = input.Byte() % 5;
            if (!slot.accessor)
                break;
            // A failed seek keeps the position (which a shorter length can leave
            // past the end); a successful one lands inside the file.
            const uint64_t before = slot.accessor->Position();
            if (slot.accessor->Seek(offset, origin))
                KORVA_FUZZ_CHECK(slot.accessor->Position() <= slot.model.size(), slot.path);
            else
                KORVA_FUZZ_CHECK(slot.accessor->Position() == before, slot.path);
            break;
        }
        case kRead:
        {
            Slot& slot = SlotFrom(input);
            const uint32_t size = input.Word() % (kMaxTransfer + 1);
            if (!slot.accessor)
                break;
            std::string buffer(size, '\0');
            const uint64_t position = slot.accessor->Position();
            uint64_t count = 0;
            const bool ok = slot.accessor->Read(size, buffer.data(), &count);
            // Write and append slots must refuse a read, even one of zero bytes.
            const bool readable = slot.mode == kFileOpenRead || slot.mode == kFileOpenReadWrite;
            KORVA_FUZZ_CHECK(ok == readable, slot.path);
            if (!ok)
                break;
            // The position is compared first because the subtraction is unsigned. With 3935 bytes
            // and the position at 9000 it would wrap to a huge number and expect a full read,
            // where the right count is 0.
            const uint64_t expected = position >= slot.model.size() ? 0 : std::min<uint64_t>(size, slot.model.size() - position);
            KORVA_FUZZ_CHECK(count == expected, slot.path);
            // The test for zero has to come first: std::string::compare throws when its start is
            // past the end of the model, which is the case after a shrink below the position.
            KORVA_FUZZ_CHECK(count == 0 || buffer.compare(0, count, slot.model, static_cast<size_t>(position), count) == 0, slot.path);
            break;
        }
        case kClose:
            SlotFrom(input).accessor.reset();
            break;
        case kSetLength:
        {
            Slot& slot = SlotFrom(input);
            // Reaches 24000, twice the largest transfer, so a length change can grow a file well
            // beyond one write as well as cut it.
            const uint32_t length = input.Word() % (2 * kMaxTransfer + 1);
            if (!slot.accessor)
                break;
            const bool ok = slot.accessor->SetLength(length);
            KORVA_FUZZ_CHECK(ok == (slot.mode != kFileOpenRead), slot.path);
            // Growth must read as zeros, and bytes cut off must not return when the file grows
            // again. The position is deliberately not modelled here, as it may stay past the new
            // end.
            if (ok)
                slot.model.resize(length, '\0');
            break;
        }
        case kCopy:
        case kMove:
        case kHandlerCopy:
        case kHandlerMove:
        {
            const std::string from = input.Path();
            const std::string to = input.Path();
            // The copy uses only the lowest bit, while the move passes both on. The two handler
            // calls take no flags, so the byte is read and unused for them, which keeps one layout
            // for all four operations.
            const uint32_t flags = input.Byte() % 4;
            Track(from);
            Track(to);
            FileEntry source(from.c_str());
            FileEntry target(to.c_str());
            // Only this branch compares bytes, since a move is meant to take its source away. The
            // last two branches call the memory file system directly instead of going through
            // GetFileSystem, and rely on Check for their verdict.
            if (operation == kCopy)
            {
                // A copy, done or refused, leaves every file of its source with its bytes.
                const std::map<std::string, std::string> before = SourceFiles(from);
                GetFileSystem()->CopyFileOrDirectory(source, target, flags & 1);
                // Only files listed before the copy are compared. When the target lies inside the
                // source, the files the copy adds there are not part of the comparison.
                for (const auto& [path, bytes] : before)
                    KORVA_FUZZ_CHECK(ReadWhole(path) == bytes, from + " -> " + to + ": " + path);
            }
            else if (operation == kMove)
                GetFileSystem()->MoveFileOrDirectory(source, target, flags);
            else if (operation == kHandlerCopy)
                m_Memory.Copy(source, target);
            else
                m_Memory.Move(source, target);
            break;
        }
        case kDelete:
        {
            const std::string path = input.Path();
            const bool recursive = input.Byte() & 1;
            Track(path);
            GetFileSystem()->Delete(path.c_str(), recursive);
            break;
        }
        case kEnumerate:
        {
            const std::string path = input.Path();
            const bool recursive = input.Byte() & 1;
            // Clears the lowest and highest bits and passes the six between. Check always uses
            // filter 0, so its view of the tree does not depend on this.
            const uint32_t filter = input.Byte() & 0x7e;
            Track(path);
            FileEntryInfoList list;
            // A failed enumeration is accepted, as the path may name a file or nothing at all.
            // Whatever a successful one lists must exist under the very path it reports.
            if (GetFileSystem()->Enumerate(path.c_str(), list, recursive, filter))
            {
                for (const FileEntryInfo& info : list)
                    KORVA_FUZZ_CHECK(FileEntry(info.m_Path).Exists(), info.m_Path);
            }
            break;
        }
        }
    }

    // Checks the tree and the open files; returns the tree's node count.
    size_t Check()
    {
        FileEntryInfoList list;
        // Listing the root has to succeed at all times, even when the tree is empty.
        KORVA_FUZZ_CHECK(GetFileSystem()->Enumerate("mem:/", list, true, 0), "root");
        std::set<std::string> keys;
        for (const FileEntryInfo& info : list)
        {
            FileEntry entry(info.m_Path);
            KORVA_FUZZ_CHECK(entry.Exists(), info.m_Path);
            KORVA_FUZZ_CHECK(entry.IsDirectory() == (info.m_IsDirectory != 0), info.m_Path);
            // The insert fails when two entries differ only in case: "mem:/Dir/A" and "mem:/dir/a"
            // both give "/dir/a", and one folder may not hold both.
            KORVA_FUZZ_CHECK(keys.insert(KeyOf(info.m_Path)).second, info.m_Path);
        }
        for (const std::string& path : m_Paths)
        {
            FileEntry entry(path.c_str());
            // The key is built from the path the entry holds, not from the script's spelling, so
            // dots and backslashes are judged in the form the existence query itself works on.
            const std::string key = KeyOf(entry.Path());
            // The equality works both ways: it catches a node that exists but is not listed, and
            // one that is listed but denied. The root has an empty key and must exist although no
            // listing has to name it.
            KORVA_FUZZ_CHECK(entry.Exists() == (key.empty() || keys.count(key) != 0), path);
        }
        for (Slot& slot : m_Slots)
        {
            if (!slot.accessor)
                continue;
            MemoryFileData* content = slot.Content();
            // An open file keeps its content whatever happened to its name, so a delete or move by
            // another operation must not make this null.
            KORVA_FUZZ_CHECK(content != nullptr, slot.path);
            std::string bytes(static_cast<size_t>(content->Size()), '\0');
            bytes.resize(static_cast<size_t>(content->Read(0, bytes.size(), bytes.data())));
            KORVA_FUZZ_CHECK(bytes == slot.model, slot.path);
            // Readers only, since the bytes are read back through the accessor. A reader cannot
            // shrink its file, so its position stays inside it and the seek back must succeed; a
            // read-write slot can sit past its end, where that seek could not restore it.
            if (slot.mode == kFileOpenRead)
            {
                // Through the handler too, leaving the position as it was.
                const uint64_t position = slot.accessor->Position();
                std::string read(slot.model.size(), '\0');
                uint64_t count = 0;
                KORVA_FUZZ_CHECK(slot.accessor->ReadAt(0, read.size(), read.data(), &count), slot.path);
                KORVA_FUZZ_CHECK(count == read.size() && read == slot.model, slot.path);
                KORVA_FUZZ_CHECK(slot.accessor->Seek(static_cast<int64_t>(position), kFileSeekBegin), slot.path);
            }
        }
        return list.size();
    }

    MemoryFileSystem& m_Memory;
    Slot m_Slots[kSlotCount];
    std::set<std::string> m_Paths;
    // Raised before each write, so every write in a session has its own pattern and stale or
    // misplaced bytes stand out. It starts at zero for each session, which keeps replays
    // identical.
    uint32_t m_Seed = 0;
};

// Paths refused or cut are expected: their reports stay off the console.
bool QuietConsole(LogType, const char*, va_list)
{
    return false;
}

bool s_Started = false;
// Records whether the file system was created here. Shutdown destroys it only in that case and
// leaves one that already existed in place.
bool s_MadeFileSystem = false;

void StartOnce()
{
    if (s_Started)
        return;
    s_Started = true;
    SetConsolePrintHook(&QuietConsole);
    if (GetFileSystem() == nullptr)
    {
        CreateFileSystem();
        s_MadeFileSystem = true;
    }
}

// Writes scripts in the layout the entry reads.
class Script
{
public:
    // Values are stored as they are. They are below kOperationCount, so the modulo in Perform
    // gives the same operation back.
    Script& Op(Operation operation)
    {
        m_Bytes.push_back(operation);
        return *this;
    }
    Script& Byte(uint8_t value)
    {
        m_Bytes.push_back(value);
        return *this;
    }
    Script& Word(uint16_t value)
    {
        m_Bytes.push_back(static_cast<uint8_t>(value));
        m_Bytes.push_back(static_cast<uint8_t>(value >> 8));
        return *this;
    }
    // "mem:/" followed by the named pieces.
    Script& Path(std::initializer_list<const char*> pieces)
    {
        // Stores one less than the number of pieces, since Input::Path adds one. The list must
        // therefore hold one to six pieces; an empty one would store 255 and be read as four.
        m_Bytes.push_back(static_cast<uint8_t>(pieces.size() - 1));
        for (const char* piece : pieces)
        {
            uint8_t index = 0;
            while (index < kPieceCount && strcmp(kPieces[index], piece) != 0)
                ++index;
            // The match is exact, including case, so "Dir" is 5 and "dir" is 6. Stopping here
            // keeps a misspelt seed from being written with an index past the table, which the
            // reader would wrap round to a different piece.
            if (index == kPieceCount)
                Broken("a seed names a piece the scripts do not have", piece);
            m_Bytes.push_back(index);
        }
        return *this;
    }
    // Moves the bytes out, so a script is taken once, at the end. Returning by value lets the
    // result outlive the temporary Script that a chained call is made on.
    std::vector<uint8_t> Take() { return std::move(m_Bytes); }

private:
    std::vector<uint8_t> m_Bytes;
};
} // namespace

// Does nothing unless the entry has run, so the seed writer can call it after only building
// scripts. Clearing both flags lets a later entry call start up again.
void ShutdownMemoryFileSystemFuzzer()
{
    if (!s_Started)
        return;
    if (s_MadeFileSystem)
        DestroyFileSystem();
    SetConsolePrintHook(nullptr);
    s_Started = false;
    s_MadeFileSystem = false;
}

KORVA_FUZZ_ENTRY(MemoryFileSystemFuzzer)(const uint8_t* data, size_t size)
{
    StartOnce();
    MemoryFileSystem* memory = KORVA_NEW(MemoryFileSystem, MemLabel::File, "mem:/");
    // Must come before the session starts, since most operations find the instance through
    // GetFileSystem by its "mem:/" prefix.
    GetFileSystem()->Mount(memory);
    {
        // The inner block destroys the session, and with it any accessor still open, before the
        // instance it refers to is unmounted and deleted.
        Session session(*memory);
        Input input(data, size);
        session.Run(input);
    }
    // Unmounting comes before the delete so that the file system does not keep a pointer to a
    // destroyed instance.
    GetFileSystem()->Unmount(memory);
    KORVA_DELETE(memory, MemLabel::File);
    return 0;
}

std::vector<std::vector<uint8_t>> MakeMemoryFileSystemSeedCorpus()
{
    // Operands must follow the order in which Perform reads them, which nothing checks when
    // building: an open is slot, mode, path; a seek is slot, offset word, origin. One missing byte
    // shifts the meaning of everything after it in that script.
    std::vector<std::vector<uint8_t>> corpus;
    // A tree written, copied, changed on one side and listed.
    corpus.push_back(Script()
                         .Op(kCreateDirectory)
                         .Path({"Dir"})
                         .Op(kOpen)
                         .Byte(0)
                         .Byte(kFileOpenWrite)
                         .Path({"Dir", "/", "A"})
                         .Op(kWrite)
                         .Byte(0)
                         .Word(9000)
                         .Op(kWrite)
                         .Byte(0)
                         .Word(700)
                         .Op(kClose)
                         .Byte(0)
                         .Op(kCopy)
                         .Path({"Dir", "/", "A"})
                         .Path({"dir", "/", "B"})
                         .Byte(0)
                         .Op(kOpen)
                         .Byte(1)
                         .Byte(kFileOpenReadWrite)
                         .Path({"dir", "/", "B"})
                         .Op(kWrite)
                         .Byte(1)
                         .Word(1024)
                         .Op(kOpen)
                         .Byte(2)
                         .Byte(kFileOpenRead)
                         .Path({"Dir", "/", "A"})
                         .Op(kRead)
                         .Byte(2)
                         .Word(5000)
                         .Op(kEnumerate)
                         .Path({"dir"})
                         .Byte(0)
                         .Byte(0)
                         .Take());
    // A reader keeps its bytes through a delete and a new writer.
    corpus.push_back(Script()
                         .Op(kOpen)
                         .Byte(0)
                         .Byte(kFileOpenWrite)
                         .Path({"a"})
                         .Op(kWrite)
                         .Byte(0)
                         .Word(3000)
                         .Op(kClose)
                         .Byte(0)
                         .Op(kOpen)
                         .Byte(1)
                         .Byte(kFileOpenRead)
                         .Path({"A"})
                         .Op(kOpen)
                         .Byte(2)
                         .Byte(kFileOpenAppend)
                         .Path({"a"})
                         .Op(kWrite)
                         .Byte(2)
                         .Word(100)
                         .Op(kDelete)
                         .Path({"a"})
                         .Byte(0)
                         .Op(kOpen)
                         .Byte(3)
                         .Byte(kFileOpenRead)
                         .Path({"a"})
                         .Op(kRead)
                         .Byte(1)
                         .Word(4000)
                         .Take());
    // Names with dot components and backslashes, which no node may take.
    corpus.push_back(Script()
                         .Op(kCreateFile)
                         .Path({"a", "/", "..", "/", "B"})
                         .Op(kCreateDirectory)
                         .Path({"."})
                         .Op(kOpen)
                         .Byte(0)
                         .Byte(kFileOpenWrite)
                         .Path({"Dir", "\\", "..", "\\", "A"})
                         .Op(kCreateFile)
                         .Path({".h"})
                         .Op(kCopy)
                         .Path({".h"})
                         .Path({"..", "/", "a"})
                         .Byte(1)
                         .Op(kMove)
                         .Path({".h"})
                         .Path({"Dir", "/", "."})
                         .Byte(0)
                         .Take());
    // Seeks inside, at and past the end, and length changes.
    corpus.push_back(Script()
                         .Op(kOpen)
                         .Byte(0)
                         .Byte(kFileOpenReadWrite)
                         .Path({"x.tmp"})
                         .Op(kWrite)
                         .Byte(0)
                         .Word(10000)
                         .Op(kSeek)
                         .Byte(0)
                         .Word(10001)
                         .Byte(kFileSeekBegin)
                         .Op(kSeek)
                         .Byte(0)
                         .Word(0)
                         .Byte(kFileSeekEnd)
                         .Op(kSeek)
                         .Byte(0)
                         .Word(static_cast<uint16_t>(-5))
                         .Byte(kFileSeekCurrent)
                         .Op(kSetLength)
                         .Byte(0)
                         .Word(9000)
                         .Op(kSetLength)
                         .Byte(0)
                         .Word(20000)
                         .Op(kRead)
                         .Byte(0)
                         .Word(12000)
                         .Op(kSeek)
                         .Byte(0)
                         .Word(3)
                         .Byte(4)
                         .Take());
    // Found by fuzzing: a read where a shorter length left the position past the end.
    corpus.push_back(Script()
                         .Op(kOpen)
                         .Byte(0)
                         .Byte(kFileOpenReadWrite)
                         .Path({"x.tmp"})
                         .Op(kWrite)
                         .Byte(0)
                         .Word(9000)
                         .Op(kSetLength)
                         .Byte(0)
                         .Word(3935)
                         .Op(kRead)
                         .Byte(0)
                         .Word(100)
                         .Op(kWrite)
                         .Byte(0)
                         .Word(10)
                         .Take());
    // A tree moved within memory, onto itself, below itself and up onto its parent.
    corpus.push_back(Script()
                         .Op(kCreateDirectory)
                         .Path({"Dir", "/", "B"})
                         .Op(kCreateDirectory)
                         .Path({"Dir", "/", "B", "/", "B"})
                         .Op(kCreateFile)
                         .Path({"Dir", "/", "B", "/", "B", "/", "a"})
                         .Op(kCreateFile)
                         .Path({"Dir", "/", "B", "/", "a"})
                         .Op(kHandlerMove)
                         .Path({"Dir", "/", "B"})
                         .Path({"Dir"})
                         .Op(kMove)
                         .Path({"Dir"})
                         .Path({"Dir", "/", "cvs"})
                         .Byte(0)
                         .Op(kMove)
                         .Path({"Dir"})
                         .Path({"dir"})
                         .Byte(2)
                         .Op(kHandlerCopy)
                         .Path({"Dir", "/", "a"})
                         .Path({"Z~"})
                         .Op(kEnumerate)
                         .Path({"/"})
                         .Byte(1)
                         .Byte(0x20)
                         .Op(kDelete)
                         .Path({"dir"})
                         .Byte(1)
                         .Take());
    // Found by fuzzing: the root copied into a folder below it, then that folder
    // copied again; the copy followed its own output until the paths ran out.
    corpus.push_back(Script()
                         .Op(kCreateDirectory)
                         .Path({"Dir"})
                         .Op(kCreateFile)
                         .Path({"A"})
                         .Op(kCopy)
                         .Path({"/"})
                         .Path({"dir", "/", "B"})
                         .Byte(1)
                         .Op(kCopy)
                         .Path({"dir"})
                         .Path({"dir", "dir"})
                         .Byte(0)
                         .Take());
    // Found by fuzzing: a folder copied into new folders inside itself doubles
    // each time; the session ends once the tree is past the checks' bound.
    // (Copied again onto a folder it made before, it is refused: it would
    // replace the entries the first copy made before reading them.)
    Script doubling;
    doubling.Op(kCreateDirectory).Path({"Dir"}).Op(kCreateFile).Path({"Dir", "/", "A"});
    // Dir starts as two nodes, itself and "A". If each copy doubles it, these five targets bring
    // it to 64.
    for (const char* inside : {"B", "x.tmp", ".h", "cvs", "Z~"})
        doubling.Op(kCopy).Path({"Dir"}).Path({"Dir", "/", inside}).Byte(0);
    // The names are new inside "B", because "B" was made by the first copy and holds only "A".
    // Doubling goes on to 128, 256 and then 512; 256 is not above kMaxNodes, so it is the third
    // copy here that ends the session.
    for (const char* inside : {"x.tmp", ".h", "cvs", "Z~"})
        doubling.Op(kCopy).Path({"Dir"}).Path({"Dir", "/", "B", "/", inside}).Byte(0);
    // Names a folder that already exists inside the source. It is reached only if the tree has
    // stayed within the bound until here.
    doubling.Op(kCopy).Path({"Dir"}).Path({"Dir", "/", "B"}).Byte(0);
    corpus.push_back(doubling.Take());
    // Copies over their own source, each refused with the source kept: a file
    // and a folder named in another case, a folder replacing one that holds the
    // source, a copy into its own folder over an entry it has not read, and one
    // replacing a file of its own.
    corpus.push_back(Script()
                         .Op(kCreateDirectory)
                         .Path({"Dir"})
                         .Op(kCreateDirectory)
                         .Path({"Dir", "/", "B"})
                         .Op(kOpen)
                         .Byte(0)
                         .Byte(kFileOpenWrite)
                         .Path({"Dir", "/", "a"})
                         .Op(kWrite)
                         .Byte(0)
                         .Word(300)
                         .Op(kClose)
                         .Byte(0)
                         .Op(kOpen)
                         .Byte(1)
                         .Byte(kFileOpenWrite)
                         .Path({"Dir", "/", "B", "/", "a"})
                         .Op(kWrite)
                         .Byte(1)
                         .Word(200)
                         .Op(kClose)
                         .Byte(1)
                         .Op(kCopy)
                         .Path({"Dir", "/", "a"})
                         .Path({"dir", "/", "A"})
                         .Byte(1)
                         .Op(kCopy)
                         .Path({"Dir"})
                         .Path({"dir"})
                         .Byte(1)
                         .Op(kCopy)
                         .Path({"Dir", "/", "B"})
                         .Path({"dir"})
                         .Byte(1)
                         .Op(kCopy)
                         .Path({"Dir"})
                         .Path({"dir", "/", "B"})
                         .Byte(0)
                         .Op(kCopy)
                         .Path({"Dir"})
                         .Path({"dir", "/", "A"})
                         .Byte(1)
                         .Take());
    return corpus;
}
