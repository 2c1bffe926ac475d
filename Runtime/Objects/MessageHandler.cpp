/*
 * Builds and answers the table that maps a class and a message to a handler function.
 * InitializeMessageIdentifiers numbers the messages, the registration methods then fill one entry
 * per class, and Initialize merges inherited handlers and derives the bit matrix from the result.
 * Those steps depend on each other in that order, because slots are indexed by message number and
 * the matrix by the final class and message counts. HandleMessage and the query methods then read
 * the entries by runtime type index.
 */
#include "Runtime/Objects/MessageHandler.h"

#include <algorithm>

#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Objects/ClassRegistry.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Strings/Format.h"

namespace
{
constexpr size_t kParameterErrorLength = 4096;

// Never shrinks, so existing slots survive a smaller request. Callers compare the size afterwards
// to notice a failed allocation, and they count on new slots reading as null.
template <class T> void GrowTo(dynamic_array<T>& array, size_t size)
{
    if (array.size() < size)
        array.resize(size);
}
} // namespace

MessageHandler::MessageHandler()
    : m_Registry(nullptr), m_BaseClass(nullptr), m_Messages(MemLabel::BaseObject), m_Classes(MemLabel::BaseObject), m_ClassCount(0),
      m_MessageCount(0), m_SupportedMessages(MemLabel::BaseObject)
{
}

MessageHandler::~MessageHandler()
{
    Cleanup();
}

void MessageHandler::InitializeMessageIdentifiers(ClassRegistry& registry, const ClassRecord& baseClass)
{
    KORVA_ASSERT_MAIN_THREAD();
    InitializeMessageIdentifiers(registry, baseClass, GetMessageIdentifierList());
}

void MessageHandler::InitializeMessageIdentifiers(ClassRegistry& registry, const ClassRecord& baseClass, const MessageIdentifierList& list)
{
    KORVA_ASSERT_MAIN_THREAD();
    m_Registry = &registry;
    m_BaseClass = &baseClass;
    const MessageNameMap names = BuildMessageNameMap(list, 0);

    m_Messages.clear();
    m_MessageIndices.clear();
    m_Messages.reserve(names.size());
    for (const auto& entry : names)
    {
        // The table keeps its own numbered copy; the caller's identifier gets the number in the
        // second loop.
        MessageIdentifier copy = entry.second;
        copy.messageIndex = static_cast<int32_t>(m_Messages.size());
        m_Messages.push_back(copy);
        // The key is the name pointer itself, so the characters must outlive the map.
        m_MessageIndices[copy.name] = copy.messageIndex;
    }

    for (MessageIdentifier* identifier : list)
    {
        if ((identifier->options & MessageIdentifier::kNotInMessageTable) != 0)
            continue;
        // The lookup goes by name, so several identifiers with the same name end up sharing one
        // index.
        const auto found = m_MessageIndices.find(identifier->name);
        if (found != m_MessageIndices.end())
            identifier->messageIndex = found->second;
    }
}

// Makes sure m_Classes reaches this class and, once the base class is known, the whole index range
// below it. Classes that register nothing thus still have an entry for Initialize to merge into.
// With type index 7, base index 3 and a descendant count of 20, the size needed is max(8, 23) =
// 23.
bool MessageHandler::EnsureClassEntry(const ClassRecord& type)
{
    if (type.runtimeTypeIndex < 0)
    {
        ErrorString(Format("Message handlers of class %s are ignored: the class has no runtime type index.", type.className));
        return false;
    }
    size_t needed = static_cast<size_t>(type.runtimeTypeIndex) + 1;
    if (m_BaseClass != nullptr && m_BaseClass->runtimeTypeIndex >= 0 && m_BaseClass->descendantCount > 0)
        needed = std::max(needed, static_cast<size_t>(m_BaseClass->runtimeTypeIndex) + m_BaseClass->descendantCount);
    GrowTo(m_Classes, needed);
    return m_Classes.size() >= needed;
}

void MessageHandler::RegisterMessageCallback(const ClassRecord& type, const MessageIdentifier& message, MessageHandlerFunction handler,
                                             const ClassRecord* parameterClass)
{
    KORVA_ASSERT_MAIN_THREAD();
    // A message outside the table has no slot to hold a handler.
    if (message.messageIndex < 0)
    {
        ErrorString(Format("The message %s is not numbered; the handler of class %s is ignored.", message.name, type.className));
        return;
    }
    if (!EnsureClassEntry(type))
        return;
    ClassEntry& entry = m_Classes[type.runtimeTypeIndex];
    const size_t slots = static_cast<size_t>(message.messageIndex) + 1;
    // The two arrays run in parallel, one slot per message index, and must grow together.
    GrowTo(entry.handlers, slots);
    GrowTo(entry.parameterClasses, slots);
    if (entry.handlers.size() < slots || entry.parameterClasses.size() < slots)
        return;
    // A second registration for the same class and message replaces the first.
    entry.handlers[message.messageIndex] = handler;
    entry.parameterClasses[message.messageIndex] = parameterClass;
}

void MessageHandler::SetClassDefaultHandlers(const ClassRecord& type, MessageHandlerFunction handler, CanHandleMessageFunction canHandle)
{
    KORVA_ASSERT_MAIN_THREAD();
    if (!EnsureClassEntry(type))
        return;
    // Both values are stored as a pair; Initialize also inherits them as a pair.
    ClassEntry& entry = m_Classes[type.runtimeTypeIndex];
    entry.defaultHandler = handler;
    entry.canHandle = canHandle;
}

void MessageHandler::Initialize()
{
    KORVA_ASSERT_MAIN_THREAD();
    // Ancestors have lower indices than their descendants (pre-order), so they
    // are merged already; the nearer ancestor is merged first and wins.
    for (size_t k = 0; k < m_Classes.size(); ++k)
    {
        // Indices without a class record, or a missing registry, leave the entry unmerged.
        const ClassRecord* record = m_Registry != nullptr ? m_Registry->GetClassAtRuntimeTypeIndex(static_cast<uint32_t>(k)) : nullptr;
        if (record == nullptr)
            continue;
        ClassEntry& entry = m_Classes[k];
        for (const ClassRecord* ancestor = record->base; ancestor != nullptr; ancestor = ancestor->base)
        {
            // An ancestor without an entry is passed over, but the walk goes on, so farther
            // ancestors can still contribute.
            if (ancestor->runtimeTypeIndex < 0 || static_cast<size_t>(ancestor->runtimeTypeIndex) >= m_Classes.size())
                continue;
            // Both references stay valid because m_Classes itself is not resized during the merge.
            const ClassEntry& inherited = m_Classes[ancestor->runtimeTypeIndex];
            const size_t length = std::max(entry.handlers.size(), inherited.handlers.size());
            GrowTo(entry.handlers, length);
            GrowTo(entry.parameterClasses, length);
            if (entry.handlers.size() < length || entry.parameterClasses.size() < length)
                break;
            for (size_t j = 0; j < inherited.handlers.size(); ++j)
            {
                // Only empty slots are filled, so a class's own handler beats an inherited one.
                // The parameter class moves along with its handler, since the type check below
                // reads the two together.
                if (entry.handlers[j] == nullptr)
                {
                    entry.handlers[j] = inherited.handlers[j];
                    entry.parameterClasses[j] = inherited.parameterClasses[j];
                }
            }
            if (entry.defaultHandler == nullptr)
            {
                entry.defaultHandler = inherited.defaultHandler;
                entry.canHandle = inherited.canHandle;
            }
        }
    }

    m_ClassCount = static_cast<uint32_t>(m_Classes.size());
    m_MessageCount = static_cast<uint32_t>(m_Messages.size());
    const size_t bits = static_cast<size_t>(m_ClassCount) * m_MessageCount;
    m_SupportedMessages.clear();
    // Rounded up to whole 32-bit words: 3 classes and 11 messages give 33 bits, hence 2 words. The
    // loops below only set bits, so each word has to start at zero.
    m_SupportedMessages.resize((bits + 31) / 32);
    if (m_SupportedMessages.size() != (bits + 31) / 32)
    {
        // With both counts at zero, IsSupported answers false and SetSupported does nothing, so
        // neither reaches into the missing matrix.
        m_ClassCount = 0;
        m_MessageCount = 0;
        return;
    }

    for (uint32_t j = 0; j < m_MessageCount; ++j)
    {
        const MessageIdentifier& message = m_Messages[j];
        for (uint32_t k = 0; k < m_ClassCount; ++k)
        {
            // Runs on the merged entries, so inherited and default handlers count too.
            if (!HasMessageCallback(static_cast<int32_t>(k), message))
                continue;
            const ClassEntry& entry = m_Classes[k];
            // Null when the class accepts any argument or relies on its default handler; the type
            // check is then skipped.
            const ClassRecord* expected = j < entry.parameterClasses.size() ? entry.parameterClasses[j] : nullptr;
            if (expected != nullptr && expected != message.parameterClass)
            {
                char text[kParameterErrorLength];
                FormatBuffer(text, sizeof(text),
                             "The message: %s in the class with type index: %d uses a parameter type that is different from the "
                             "message's parameter type: %s != %s.",
                             message.name, static_cast<int32_t>(k), expected->className,
                             message.parameterClass != nullptr ? message.parameterClass->className : "null");
                LogMessage(text, 0, "", __LINE__, kLogModeError);
                // Only the bit stays clear; the handler itself remains in the class entry.
                continue;
            }
            // The classes of one message lie side by side. With 40 classes, class 5 and message 2
            // give bit 5 + 40 * 2 = 85, which is word 2, bit 21.
            const uint32_t bit = k + m_ClassCount * j;
            m_SupportedMessages[bit >> 5] |= 1u << (bit & 31);
        }
    }
}

// Also run by the destructor. Indices already written into the message identifiers are not reset,
// so numbering has to run again before the table is refilled.
void MessageHandler::Cleanup()
{
    KORVA_ASSERT_MAIN_THREAD();
    m_SupportedMessages = dynamic_array<uint32_t>(MemLabel::BaseObject);
    m_Classes = dynamic_array<ClassEntry>(MemLabel::BaseObject);
    m_Messages = dynamic_array<MessageIdentifier>(MemLabel::BaseObject);
    m_MessageIndices.clear();
    m_ClassCount = 0;
    m_MessageCount = 0;
    m_Registry = nullptr;
    m_BaseClass = nullptr;
}

// Null when the class has no entry. The negative test comes first because the cast would turn -1
// into a huge index. The pointer holds only until m_Classes grows or is replaced.
const MessageHandler::ClassEntry* MessageHandler::GetEntry(int32_t classIndex) const
{
    if (classIndex < 0 || static_cast<size_t>(classIndex) >= m_Classes.size())
        return nullptr;
    return &m_Classes[classIndex];
}

bool MessageHandler::HasMessageCallback(int32_t classIndex, const MessageIdentifier& message) const
{
    const ClassEntry* entry = GetEntry(classIndex);
    if (entry == nullptr || message.messageIndex < 0)
        return false;
    const size_t j = static_cast<size_t>(message.messageIndex);
    if (j < entry->handlers.size() && entry->handlers[j] != nullptr)
        return true;
    // The default handler counts here without asking canHandle, as there is no receiver to ask
    // about; CanHandleMessage does ask.
    return entry->defaultHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0;
}

// The matrix, the argument's class and canHandle are not consulted here, so those questions have
// to be settled before the call. A class or message without any handler is ignored silently.
void MessageHandler::HandleMessage(Object* receiver, int32_t classIndex, int32_t messageIndex, MessageData& data) const
{
    const ClassEntry* entry = GetEntry(classIndex);
    if (entry == nullptr || messageIndex < 0)
        return;
    MessageHandlerFunction handler = static_cast<size_t>(messageIndex) < entry->handlers.size() ? entry->handlers[messageIndex] : nullptr;
    if (handler == nullptr)
        handler = entry->defaultHandler;
    if (handler != nullptr)
        handler(receiver, messageIndex, data);
}

bool MessageHandler::CanHandleMessage(int32_t classIndex, Object* receiver, const MessageIdentifier& message) const
{
    const ClassEntry* entry = GetEntry(classIndex);
    if (entry == nullptr || message.messageIndex < 0)
        return false;
    const size_t j = static_cast<size_t>(message.messageIndex);
    if (j < entry->handlers.size() && entry->handlers[j] != nullptr)
        return true;
    // Without a canHandle function the default handler is taken as declining.
    if (entry->defaultHandler != nullptr && (message.options & MessageIdentifier::kSendToScripts) != 0 && entry->canHandle != nullptr)
        return entry->canHandle(receiver, message.messageIndex);
    return false;
}

const char* MessageHandler::GetMessageName(int32_t messageIndex) const
{
    if (messageIndex < 0 || static_cast<size_t>(messageIndex) >= m_Messages.size())
        return nullptr;
    return m_Messages[messageIndex].name;
}

const ClassRecord* MessageHandler::GetMessageParameterClass(int32_t messageIndex) const
{
    if (messageIndex < 0 || static_cast<size_t>(messageIndex) >= m_Messages.size())
        return nullptr;
    return m_Messages[messageIndex].parameterClass;
}

MessageIdentifier MessageHandler::GetMessageIdentifier(int32_t messageIndex) const
{
    // Index -1 marks the result as unnumbered, and the other methods here reject it.
    if (messageIndex < 0 || static_cast<size_t>(messageIndex) >= m_Messages.size())
        return MessageIdentifier{nullptr, nullptr, -1, nullptr, 0};
    return m_Messages[messageIndex];
}

int32_t MessageHandler::GetMessageIndex(const char* name) const
{
    // Caught before the lookup, whose ordering compares names.
    if (name == nullptr)
        return -1;
    const auto found = m_MessageIndices.find(name);
    return found != m_MessageIndices.end() ? found->second : -1;
}

MessageHandler& GetMessageHandler()
{
    // Constructed on the first call; its destructor runs Cleanup at program exit.
    static MessageHandler s_MessageHandler;
    return s_MessageHandler;
}
