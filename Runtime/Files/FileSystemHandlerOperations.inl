// The one list of file-system handler operations, in slot order. The interfaces in
// FileSystemHandler.h, the declarations of every handler and the no-op handler's
// answers are all made from it, so adding an operation is one entry here plus its
// implementation in each handler.
//
// An includer defines either macro it needs before each include (an undefined one
// expands to nothing); the list undefines both at its end:
//   KORVA_FILE_IO_OPERATION(Result, Name, Parameters, Arguments, Neutral)
//     the I/O half (FileAccessorHandler);
//   KORVA_FILE_HANDLER_OPERATION(Result, Name, Parameters, Arguments, Neutral)
//     the path half that FileSystemHandler adds.
// Parameters is the parenthesised parameter list, Arguments the parenthesised names,
// Neutral the answer of a handler that serves nothing (an expression of the result
// type; `this` is the handler).
//
// Every bool result is success. Path arguments are NUL-terminated "/"-separated
// texts; an entry can stand for its path because its path is its first field.

#ifndef KORVA_FILE_IO_OPERATION
#define KORVA_FILE_IO_OPERATION(Result, Name, Parameters, Arguments, Neutral)
#endif
#ifndef KORVA_FILE_HANDLER_OPERATION
#define KORVA_FILE_HANDLER_OPERATION(Result, Name, Parameters, Arguments, Neutral)
#endif

// On success the entry's handler, I/O handler and open file are set.
KORVA_FILE_IO_OPERATION(bool, Open, (FileEntry & entry, uint32_t mode, uint32_t flags), (entry, mode, flags), false)
KORVA_FILE_IO_OPERATION(bool, ReadAt, (FileEntry & entry, uint64_t position, uint64_t size, void* buffer, uint64_t* bytesRead),
                        (entry, position, size, buffer, bytesRead), false)
// Reads at the current position.
KORVA_FILE_IO_OPERATION(bool, Read, (FileEntry & entry, uint64_t size, void* buffer, uint64_t* bytesRead), (entry, size, buffer, bytesRead),
                        false)
KORVA_FILE_IO_OPERATION(bool, WriteAt, (FileEntry & entry, uint64_t position, uint64_t size, const void* data, uint64_t* bytesWritten),
                        (entry, position, size, data, bytesWritten), false)
KORVA_FILE_IO_OPERATION(bool, Write, (FileEntry & entry, uint64_t size, const void* data, uint64_t* bytesWritten),
                        (entry, size, data, bytesWritten), false)
// A close of an entry without open file has no effect.
KORVA_FILE_IO_OPERATION(bool, Close, (FileEntry & entry), (entry), true)
KORVA_FILE_IO_OPERATION(bool, Seek, (FileEntry & entry, int64_t offset, int32_t origin), (entry, offset, origin), false)
KORVA_FILE_IO_OPERATION(uint64_t, Position, (FileEntry & entry), (entry), 0)
KORVA_FILE_IO_OPERATION(bool, SetLength, (FileEntry & entry, uint64_t length), (entry, length), false)
// Works on a closed entry where the handler can tell.
KORVA_FILE_IO_OPERATION(uint64_t, Size, (FileEntry & entry), (entry), 0)

KORVA_FILE_HANDLER_OPERATION(bool, AcceptsPath, (const char* path), (path), false)
KORVA_FILE_HANDLER_OPERATION(FileString, ToAbsolutePath, (const char* path), (path), FileString(path))
KORVA_FILE_HANDLER_OPERATION(bool, IsAbsolutePath, (const char* path), (path), false)
// Sets the entry's handler and I/O handler, normally both to this handler; a
// redirecting handler binds the entry to another.
KORVA_FILE_HANDLER_OPERATION(void, Bind, (FileEntry & entry), (entry), (entry.SetHandler(this), entry.SetIOHandler(this)))
KORVA_FILE_HANDLER_OPERATION(void, Unbind, (FileEntry & entry), (entry), void())
KORVA_FILE_HANDLER_OPERATION(const char*, Name, (), (), "Null")
KORVA_FILE_HANDLER_OPERATION(bool, ParentPath, (const char* path, FileString& parent), (path, parent), false)
// Points into the path after its last separator.
KORVA_FILE_HANDLER_OPERATION(const char*, LastPathComponent, (const char* path), (path), nullptr)
KORVA_FILE_HANDLER_OPERATION(bool, IsDirectory, (FileEntry & entry), (entry), false)
// The entry carries attribute bit 4.
KORVA_FILE_HANDLER_OPERATION(bool, IsMarked, (FileEntry & entry), (entry), false)
KORVA_FILE_HANDLER_OPERATION(bool, IsSymLink, (FileEntry & entry), (entry), false)
// Zero when unknown.
KORVA_FILE_HANDLER_OPERATION(DateTime, LastModified, (FileEntry & entry), (entry), DateTime())
KORVA_FILE_HANDLER_OPERATION(bool, IsLocked, (FileEntry & entry), (entry), false)
KORVA_FILE_HANDLER_OPERATION(bool, ReservedTest, (FileEntry & entry, uint32_t word), (entry, word), false)
// The attribute bits under the mask take the bits of the value.
KORVA_FILE_HANDLER_OPERATION(bool, SetFlags, (FileEntry & entry, uint32_t mask, uint32_t value), (entry, mask, value), false)
KORVA_FILE_HANDLER_OPERATION(bool, CreateAsFile, (FileEntry & entry), (entry), false)
KORVA_FILE_HANDLER_OPERATION(bool, CreateAsDirectory, (FileEntry & entry), (entry), false)
KORVA_FILE_HANDLER_OPERATION(bool, Delete, (FileEntry & entry, bool recursive), (entry, recursive), false)
KORVA_FILE_HANDLER_OPERATION(bool, DeleteRecursive, (FileEntry & entry), (entry), false)
KORVA_FILE_HANDLER_OPERATION(bool, Canonicalize, (FileEntry & entry, FileEntry& result), (entry, result), false)
// Lock modes 1 shared, 2 exclusive, 8 release; never waits.
KORVA_FILE_HANDLER_OPERATION(bool, Lock, (FileEntry & entry, uint32_t mode), (entry, mode), false)
// Called only when both entries have this handler.
KORVA_FILE_HANDLER_OPERATION(bool, Copy, (FileEntry & source, FileEntry& target), (source, target), false)
KORVA_FILE_HANDLER_OPERATION(bool, Move, (FileEntry & source, FileEntry& target), (source, target), false)
KORVA_FILE_HANDLER_OPERATION(FileReservedValue, ReservedValue, (FileEntry & entry), (entry), FileReservedValue())
KORVA_FILE_HANDLER_OPERATION(bool, IsAccessible, (FileEntry & entry, uint32_t access), (entry, access), false)
// Appends the directory's elements; the counter is passed on and left untouched.
KORVA_FILE_HANDLER_OPERATION(bool, Enumerate,
                             (FileEntry & entry, FileEntryInfoList& list, bool recursive, uint32_t* counter, uint32_t filter),
                             (entry, list, recursive, counter, filter), false)
// Sets the modification time to now.
KORVA_FILE_HANDLER_OPERATION(bool, Touch, (FileEntry & entry), (entry), false)
KORVA_FILE_HANDLER_OPERATION(bool, Exists, (FileEntry & entry), (entry), false)

#undef KORVA_FILE_IO_OPERATION
#undef KORVA_FILE_HANDLER_OPERATION
