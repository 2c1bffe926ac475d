#include "Runtime/Objects/MessageIdentifier.h"

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/ClassRecord.h"
#include "Runtime/Objects/ClassRegistrationList.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Utilities/InitCleanupRegistry.h"

namespace
{
// The 2D joint class is not part of this system: its record stays a placeholder
// and no class receives "OnJointBreak2D" through a matching parameter class.
constinit ClassRecord s_Joint2DClassRecord;

constexpr uint32_t kN = MessageIdentifier::kNoOptions;
constexpr uint32_t kS = MessageIdentifier::kSendToScripts;
constexpr uint32_t kT = MessageIdentifier::kNotInMessageTable;
constexpr uint32_t kD = MessageIdentifier::kSkipDisabledScripts;
constexpr uint32_t kSD = MessageIdentifier::kSendToScripts | MessageIdentifier::kSkipDisabledScripts;
} // namespace

// Constant-initialised: every identifier is filled, with index -1, before any
// code runs.
#define KORVA_DEFINE_MESSAGE(identifier, name, parameterClass, scriptParameterType, options)                                               \
    constinit MessageIdentifier identifier{name, scriptParameterType, -1, parameterClass, options};
KORVA_MESSAGE_LIST(KORVA_DEFINE_MESSAGE)
#undef KORVA_DEFINE_MESSAGE

namespace
{
#define KORVA_COUNT_MESSAGE(...) +1
static_assert(0 KORVA_MESSAGE_LIST(KORVA_COUNT_MESSAGE) == kMessageIdentifierCount, "the list holds every message");
#undef KORVA_COUNT_MESSAGE

MessageIdentifierList& IdentifierList()
{
    static MessageIdentifierList s_List(MemLabel::BaseObject);
    return s_List;
}

InitCleanupRegistration s_MessageListRegistration(&BuildMessageIdentifierList, &DestroyMessageIdentifierList, 0);

bool SameText(const char* a, const char* b)
{
    return a == b || (a != nullptr && b != nullptr && std::strcmp(a, b) == 0);
}
} // namespace

void BuildMessageIdentifierList(void*)
{
    MessageIdentifierList& list = IdentifierList();
    list.clear();
    list.reserve(kMessageIdentifierCount);
#define KORVA_LIST_MESSAGE(identifier, ...) list.push_back(&identifier);
    KORVA_MESSAGE_LIST(KORVA_LIST_MESSAGE)
#undef KORVA_LIST_MESSAGE
}

void DestroyMessageIdentifierList(void*)
{
    IdentifierList() = MessageIdentifierList(MemLabel::BaseObject);
}

const MessageIdentifierList& GetMessageIdentifierList()
{
    return IdentifierList();
}

MessageNameMap BuildMessageNameMap(const MessageIdentifierList& list, uint32_t group)
{
    MessageNameMap map;
    for (const MessageIdentifier* identifier : list)
    {
        if ((identifier->options & MessageIdentifier::kNotInMessageTable) != group)
            continue;
        std::pair<MessageNameMap::iterator, bool> inserted = map.insert(std::make_pair(identifier->name, *identifier));
        if (inserted.second)
            continue;
        const MessageIdentifier& first = inserted.first->second;
        const EngineString name(identifier->name);
        if (first.parameterClass != identifier->parameterClass)
        {
            LogMessage("There are conflicting definitions of the message: " + name +
                           ". The parameter of one message has to be the same across all definitions of that message.",
                       0, "", __LINE__, kLogModeError);
        }
        if (!SameText(first.scriptParameterType, identifier->scriptParameterType))
        {
            LogMessage("There are conflicting definitions of the message: " + name +
                           ". The parameter of one message has to be the same across all definitions of that message.",
                       0, "", __LINE__, kLogModeError);
        }
        if (first.options != identifier->options)
            LogMessage("There are conflicting options of the message: " + name, 0, "", __LINE__, kLogModeError);
    }
    return map;
}
