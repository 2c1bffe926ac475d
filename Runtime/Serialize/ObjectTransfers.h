#pragma once

#include <cstdint>

class ConvertingReadTransfer;
class Object;
class PPtrRemapTransfer;
class StreamReadSwappedTransfer;
class StreamReadTransfer;
class StreamWriteTransfer;
class TypeTree;
class TypeTreeBuildTransfer;
struct ClassRecord;

// Every transfer of one class that the engine runs on an object: serialized
// files read it (plain, byte-swapped or converting, after comparing type
// trees), cloning writes the source, reads the copy and remaps its references.
// Object does not carry its transfer operations, so each class registers these
// once by class identifier (ObjectTransfersOf<T> makes them all for a class
// with a Transfer template). A kind left null is not run for the class.
// Registered and unregistered on the main thread during start-up and shutdown;
// read by loads and cloning without a lock.
struct ObjectTransferFunctions
{
    void (*streamWrite)(Object& object, StreamWriteTransfer& transfer) = nullptr;
    void (*streamRead)(Object& object, StreamReadTransfer& transfer) = nullptr;
    void (*streamReadSwapped)(Object& object, StreamReadSwappedTransfer& transfer) = nullptr;
    // Opens the root "Base" with the class name, accepting any stored type.
    void (*convertingRead)(Object& object, ConvertingReadTransfer& transfer) = nullptr;
    // The running class's tree of this object, for the comparison with the stored one.
    void (*generateTypeTree)(Object& object, TypeTree& tree, uint32_t transferFlags) = nullptr;
    void (*remapPPtrs)(Object& object, PPtrRemapTransfer& transfer) = nullptr;
};

// A later registration of the same class replaces the earlier one.
void RegisterObjectTransferFunctions(int32_t classID, const ObjectTransferFunctions& functions);
void UnregisterObjectTransferFunctions(int32_t classID);
// The class's own entry; null when the class registered none. The pointer stays
// valid until that class is unregistered.
const ObjectTransferFunctions* FindObjectTransferFunctions(int32_t classID);
// The entry of the class or of its nearest base whose entry can copy an object
// (stream write and stream read set), as a virtual transfer would resolve; null
// when none along the chain can.
const ObjectTransferFunctions* FindObjectTransferFunctions(const ClassRecord& record);

// The functions of a class T derived from Object with a
// `template<class TransferFunction> void Transfer(TransferFunction&)`. The
// transfer headers (stream write and read, converting read, type-tree build,
// reference remap) must be included where Get is instantiated.
template <class T> struct ObjectTransfersOf
{
    template <class Transfer> static void Run(Object& object, Transfer& transfer) { static_cast<T&>(object).Transfer(transfer); }

    template <class Transfer> static void RunConverting(Object& object, Transfer& transfer)
    {
        if (transfer.BeginTransfer("Base", static_cast<T&>(object).GetClassRecord().className, nullptr, true) == 0)
            return;
        static_cast<T&>(object).Transfer(transfer);
        transfer.EndTransfer();
    }

    template <class Tree, class Build = TypeTreeBuildTransfer> static void Generate(Object& object, Tree& tree, uint32_t transferFlags)
    {
        tree.Reset();
        Build transfer(tree, transferFlags, &static_cast<T&>(object), sizeof(T));
        transfer.BeginTransfer("Base", static_cast<T&>(object).GetClassRecord().className, nullptr, 0);
        static_cast<T&>(object).Transfer(transfer);
        transfer.EndTransfer();
    }

    static ObjectTransferFunctions Get()
    {
        ObjectTransferFunctions functions;
        functions.streamWrite = &Run<StreamWriteTransfer>;
        functions.streamRead = &Run<StreamReadTransfer>;
        functions.streamReadSwapped = &Run<StreamReadSwappedTransfer>;
        functions.convertingRead = &RunConverting<ConvertingReadTransfer>;
        functions.generateTypeTree = &Generate<TypeTree>;
        functions.remapPPtrs = &Run<PPtrRemapTransfer>;
        return functions;
    }
};
