#pragma once

#include <cstdint>
#include <cstdio>
#include <type_traits>

#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Shaders/Core/FastPropertyName.h"
#include "Runtime/Strings/EngineString.h"

// A record's traits with the fewest bytes it can be stored in, so that a stored
// count of records is checked against the bytes left before anything is made.
#define KORVA_SERIALIZED_RECORD_TRAITS(Type, minimumSize)                                                                                  \
    template <> struct SerializeTraits<Type>                                                                                               \
    {                                                                                                                                      \
        static const char* GetTypeString() { return Type::GetTypeString(); }                                                               \
        static constexpr bool kIsBasicType = false;                                                                                        \
        static constexpr bool kIsPlainBytes = false;                                                                                       \
        static constexpr uint64_t kMinimumStoredSize = (minimumSize);                                                                      \
        template <class TransferFunction> static void Transfer(Type& data, TransferFunction& transfer) { data.Transfer(transfer); }        \
    }

namespace SerializedShaderDetail
{
template <class TransferFunction>
constexpr bool kIsReadKind =
    std::is_same_v<TransferFunction, StreamReadTransfer> || std::is_same_v<TransferFunction, StreamReadSwappedTransfer> ||
    std::is_same_v<TransferFunction, ConvertingReadTransfer>;
template <class TransferFunction> constexpr bool kIsWriteKind = std::is_same_v<TransferFunction, StreamWriteTransfer>;

// A 32-bit field stored as one signed byte, sign-extended when read.
template <class TransferFunction> void TransferAsSInt8(TransferFunction& transfer, int32_t& value, const char* name)
{
    int8_t stored = static_cast<int8_t>(value);
    transfer.Transfer(stored, name);
    if constexpr (kIsReadKind<TransferFunction>)
        value = stored;
}

// A property name stored as its text in one "string" field; "<noninit>" is -1.
template <class TransferFunction> void TransferPropertyName(TransferFunction& transfer, FastPropertyName& name, const char* fieldName)
{
    // The converting read starts from the current text, so that a field the
    // stored data lacks keeps its id; the stream reads always find the field.
    EngineString text;
    if constexpr (!kIsReadKind<TransferFunction> || std::is_same_v<TransferFunction, ConvertingReadTransfer>)
        text = FastPropertyName::GetName(name.index);
    transfer.Transfer(text, fieldName);
    if constexpr (kIsReadKind<TransferFunction>)
    {
        // Without the registry a request would be queued with a text that does
        // not outlive this read: the value is then left fixed.
        if (text == FastPropertyName::kNoninitName || !FastPropertyName::IsRegistryInitialized())
            name.index = FastPropertyName::kNone;
        else
            name.Init(text.c_str());
    }
}
} // namespace SerializedShaderDetail
