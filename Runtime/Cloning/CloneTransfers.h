#pragma once

#include <cstdint>

class Object;
class PPtrRemapTransfer;
class StreamReadTransfer;
class StreamWriteTransfer;
struct ClassRecord;

// The three transfers of one class that cloning runs: write the source, read
// the copy, remap the copy's references. Object does not carry its transfer
// operations, so a class whose state is copied by cloning registers these by
// class identifier (CloneTransfersOf<T> makes them for a class with a Transfer
// template). A class without its own entry is copied with the entry of its
// nearest registered base, as a virtual transfer would be; with none at all the
// copy keeps its constructed state. Registered during start-up on the main
// thread and read by cloning on the main thread, no lock.
struct CloneTransferFunctions
{
    void (*streamWrite)(Object& object, StreamWriteTransfer& transfer) = nullptr;
    void (*streamRead)(Object& object, StreamReadTransfer& transfer) = nullptr;
    void (*remapPPtrs)(Object& object, PPtrRemapTransfer& transfer) = nullptr;
};

// A later registration of the same class replaces the earlier one. Logs an
// error when the table is full.
void RegisterCloneTransferFunctions(int32_t classID, const CloneTransferFunctions& functions);
void UnregisterCloneTransferFunctions(int32_t classID);
// The entry of the class or of its nearest registered base; null when none.
const CloneTransferFunctions* FindCloneTransferFunctions(const ClassRecord& record);

// The functions of a class T derived from Object with a
// `template<class TransferFunction> void Transfer(TransferFunction&)`. The three
// transfer headers must be included where Get is instantiated.
template<class T>
struct CloneTransfersOf
{
    template<class Transfer>
    static void Run(Object& object, Transfer& transfer)
    {
        static_cast<T&>(object).Transfer(transfer);
    }

    static CloneTransferFunctions Get()
    {
        CloneTransferFunctions functions;
        functions.streamWrite = &Run<StreamWriteTransfer>;
        functions.streamRead = &Run<StreamReadTransfer>;
        functions.remapPPtrs = &Run<PPtrRemapTransfer>;
        return functions;
    }
};
