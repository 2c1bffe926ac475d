#pragma once

#include <cstdint>
#include <map>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Objects/MessageIdentifier.h"

class ClassRegistry;
class Object;
struct ClassRecord;
struct MessageData;

using MessageHandlerFunction = void (*)(Object* receiver, int32_t messageIndex, MessageData& data);
using CanHandleMessageFunction = bool (*)(Object* receiver, int32_t messageIndex);

// The message table: per class (by runtime type index) the handler of each
// message, with inherited handlers merged in, and a class x message bit matrix
// that says with one bit test whether a class handles a message.
//
// Filled on the main thread during start-up (numbering, then the classes'
// registrations, then Initialize); read-only afterwards and used from the main
// thread.
class MessageHandler
{
public:
    MessageHandler();
    ~MessageHandler();
    MessageHandler(const MessageHandler&) = delete;
    MessageHandler& operator=(const MessageHandler&) = delete;

    // Numbers the messages of the list by ascending name and writes the indices
    // back into the identifiers; messages outside the table keep -1.
    void InitializeMessageIdentifiers(ClassRegistry& registry, const ClassRecord& baseClass);
    void InitializeMessageIdentifiers(ClassRegistry& registry, const ClassRecord& baseClass, const MessageIdentifierList& list);

    // The class handles the message with the handler, which expects an argument
    // of the parameter class (null: any). After the numbering.
    void RegisterMessageCallback(const ClassRecord& type, const MessageIdentifier& message, MessageHandlerFunction handler,
                                 const ClassRecord* parameterClass);
    // The class receives every script-deliverable message it has no handler for
    // through the default handler, when the check agrees.
    void SetClassDefaultHandlers(const ClassRecord& type, MessageHandlerFunction handler, CanHandleMessageFunction canHandle);

    // Merges inherited handlers and builds the matrix. Messages are sent only
    // after it.
    void Initialize();
    // Frees everything and forgets the registry.
    void Cleanup();

    // Own (or inherited, after Initialize) handler, or a default handler and the
    // message goes to scripts.
    bool HasMessageCallback(int32_t classIndex, const MessageIdentifier& message) const;
    bool IsSupported(uint32_t classIndex, uint32_t messageIndex) const
    {
        if (classIndex >= m_ClassCount || messageIndex >= m_MessageCount)
            return false;
        const uint32_t bit = classIndex + m_ClassCount * messageIndex;
        return (m_SupportedMessages[bit >> 5] >> (bit & 31)) & 1;
    }
    // Switches one bit of the matrix, for a module that silences its own
    // classes around its own writes; nothing out of range.
    void SetSupported(uint32_t classIndex, uint32_t messageIndex, bool supported)
    {
        if (classIndex >= m_ClassCount || messageIndex >= m_MessageCount)
            return;
        const uint32_t bit = classIndex + m_ClassCount * messageIndex;
        if (supported)
            m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
        else
            m_SupportedMessages[bit >> 5] &= ~(1u << (bit & 31));
    }
    // Calls the class's handler for the message, or its default handler.
    void HandleMessage(Object* receiver, int32_t classIndex, int32_t messageIndex, MessageData& data) const;
    // Whether the receiver would react: its class's own handler, else the
    // default handler's check for script-deliverable messages.
    bool CanHandleMessage(int32_t classIndex, Object* receiver, const MessageIdentifier& message) const;

    // Of a numbered message; null (or a copy with index -1) out of range.
    const char* GetMessageName(int32_t messageIndex) const;
    const ClassRecord* GetMessageParameterClass(int32_t messageIndex) const;
    MessageIdentifier GetMessageIdentifier(int32_t messageIndex) const;
    // The index of a numbered message by name, -1 when none.
    int32_t GetMessageIndex(const char* name) const;

    uint32_t GetClassCount() const { return m_ClassCount; }
    uint32_t GetMessageCount() const { return m_MessageCount; }

private:
    struct ClassEntry
    {
        dynamic_array<MessageHandlerFunction> handlers;
        dynamic_array<const ClassRecord*> parameterClasses;
        MessageHandlerFunction defaultHandler = nullptr;
        CanHandleMessageFunction canHandle = nullptr;
    };

    bool EnsureClassEntry(const ClassRecord& type);
    const ClassEntry* GetEntry(int32_t classIndex) const;

    ClassRegistry* m_Registry;
    const ClassRecord* m_BaseClass;
    dynamic_array<MessageIdentifier> m_Messages;
    std::map<const char*, int32_t, MessageNameLess, stl_allocator<std::pair<const char* const, int32_t>, MemLabel::BaseObject>>
        m_MessageIndices;
    dynamic_array<ClassEntry> m_Classes;
    uint32_t m_ClassCount;
    uint32_t m_MessageCount;
    dynamic_array<uint32_t> m_SupportedMessages;
};

// The engine's one message table.
MessageHandler& GetMessageHandler();
