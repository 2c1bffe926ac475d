#include "Classes/Korva/NativeSendMessages.h"

#include <mutex>
#include <string>
#include <vector>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"

namespace
{
struct NativeSendMessage
{
    std::string objectName;
    std::string methodName;
    std::string message;
};

// Lock order: a leaf; delivery runs the scripts after letting go of it.
struct NativeSendMessageQueue
{
    std::mutex mutex;
    std::vector<NativeSendMessage> requests;
};

NativeSendMessageQueue& SendMessageQueue()
{
    static NativeSendMessageQueue queue;
    return queue;
}

GameObject* FindActiveGameObjectNamed(const std::string& name)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    for (ActiveGameObjectNode* head : {&lists->tagged, &lists->untagged})
    {
        for (ActiveGameObjectNode* node = head->next; node != nullptr && node != head; node = node->next)
        {
            if (node->owner != nullptr && name == node->owner->GetName())
                return node->owner;
        }
    }
    return nullptr;
}
} // namespace

void QueueNativeSendMessage(const char* objectName, const char* methodName, const char* message)
{
    NativeSendMessage request{objectName != nullptr ? objectName : "", methodName != nullptr ? methodName : "",
                              message != nullptr ? message : ""};
    NativeSendMessageQueue& queue = SendMessageQueue();
    const std::lock_guard<std::mutex> lock(queue.mutex);
    queue.requests.push_back(std::move(request));
}

void DeliverNativeSendMessages()
{
    KORVA_ASSERT_MAIN_THREAD();
    std::vector<NativeSendMessage> requests;
    {
        NativeSendMessageQueue& queue = SendMessageQueue();
        const std::lock_guard<std::mutex> lock(queue.mutex);
        requests.swap(queue.requests);
    }
    for (const NativeSendMessage& request : requests)
    {
        // Looked up for each request: an earlier receiver may have destroyed or renamed it.
        GameObject* target = FindActiveGameObjectNamed(request.objectName);
        if (target == nullptr)
        {
            LogString(Format("SendMessage: object %s not found!\n", request.objectName.c_str()));
            continue;
        }
        ScriptingStringPtr text = scripting_string_new_len(request.message.data(), static_cast<uint32_t>(request.message.size()));
        // The options ask for no receiver: a missing one is reported here, with its own text.
        if (!SendScriptMessageToGameObject(*target, request.methodName.c_str(), reinterpret_cast<ScriptingObjectPtr>(text), 1))
            LogString(Format("SendMessage: object %s does not have receiver for function %s!\n", request.objectName.c_str(),
                             request.methodName.c_str()));
    }
}

size_t GetQueuedNativeSendMessageCount()
{
    NativeSendMessageQueue& queue = SendMessageQueue();
    const std::lock_guard<std::mutex> lock(queue.mutex);
    return queue.requests.size();
}
