// Declares, inside a handler class, an override of every operation of the list in
// FileSystemHandlerOperations.inl; the handler's .cpp defines them all.
#define KORVA_FILE_IO_OPERATION(Result, Name, Parameters, Arguments, Neutral) Result Name Parameters override;
#define KORVA_FILE_HANDLER_OPERATION(Result, Name, Parameters, Arguments, Neutral) Result Name Parameters override;
#include "Runtime/Files/FileSystemHandlerOperations.inl"
