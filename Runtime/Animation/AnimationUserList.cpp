/*
 * Keeps a duplicate-free list of raw object pointers and sends a message to the listed objects
 * whose runtime type handles it, skipping the others.
 */
#include "Runtime/Animation/AnimationUserList.h"

#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageHandler.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/Object.h"

void AnimationUserList::Add(Object& user)
{
    for (Object* existing : m_Users)
        if (existing == &user)
            return;
    m_Users.push_back(&user);
}

void AnimationUserList::Remove(Object& user)
{
    for (size_t i = 0; i < m_Users.size(); ++i)
    {
        if (m_Users[i] != &user)
            continue;
        // The last entry fills the gap, so removal keeps no order: taking A out of {A, B, C}
        // leaves {C, B}. An object that isn't listed changes nothing.
        m_Users[i] = m_Users.back();
        m_Users.pop_back();
        return;
    }
}

void AnimationUserList::Notify(const MessageIdentifier& message) const
{
    if (m_Users.empty())
        return;
    // A user unlinks itself while it handles the message: walk a copy.
    dynamic_array<Object*> users(MemLabel::TempAlloc);
    for (Object* user : m_Users)
        users.push_back(user);
    const MessageHandler& handler = GetMessageHandler();
    const int32_t messageIndex = message.messageIndex;
    for (Object* user : users)
    {
        const uint32_t classIndex = user->GetRuntimeTypeIndex();
        // The type is asked first because the list can hold objects whose class registered no
        // callback for this message.
        if (!handler.IsSupported(classIndex, static_cast<uint32_t>(messageIndex)))
            continue;
        MessageData data;
        handler.HandleMessage(user, static_cast<int32_t>(classIndex), messageIndex, data);
    }
}
