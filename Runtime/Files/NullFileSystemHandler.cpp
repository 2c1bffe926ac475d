/*
 * Generates the handler's methods from a shared list of operations: a macro turns a list entry
 * into a definition that ignores its arguments and returns the entry's neutral value.
 */
#include "Runtime/Files/NullFileSystemHandler.h"

#include "Runtime/Files/FileEntry.h"

namespace
{
// The neutral answers look at none of their arguments.
template <class... Arguments> void Ignore(const Arguments&...)
{
}
} // namespace

// Arguments must come with its own parentheses, since "Ignore Arguments" becomes a function call
// only then.
#define KORVA_NULL_HANDLER_OPERATION(Result, Name, Parameters, Arguments, Neutral)                                                         \
    Result NullFileSystemHandler::Name Parameters                                                                                          \
    {                                                                                                                                      \
        Ignore Arguments;                                                                                                                  \
        return Neutral;                                                                                                                    \
    }
// Both kinds of list entry use the same body.
#define KORVA_FILE_IO_OPERATION KORVA_NULL_HANDLER_OPERATION
#define KORVA_FILE_HANDLER_OPERATION KORVA_NULL_HANDLER_OPERATION
#include "Runtime/Files/FileSystemHandlerOperations.inl"
#undef KORVA_NULL_HANDLER_OPERATION
