/*
 * Holds work back until the main thread's frame asks for it: calls of a script method on a named
 * game object, and three platform events. The queuing functions append to one list under a mutex.
 * The delivery pass swaps that list out batch by batch, finds each target by name, converts the
 * value to a managed object and sends the message. The platform events are plain flags outside the
 * mutex, raised by the request functions and lowered by DeliverPlatformEvents once handled, so
 * repeated requests merge into one event.
 */
#include "Classes/Korva/NativeSendMessages.h"

#include <algorithm>
#include <iterator>

#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Lifecycle/ObjectQueries.h"
#include "Runtime/Logging/Assert.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Objects/MessageData.h"
#include "Runtime/Objects/MessageIdentifier.h"
#include "Runtime/Objects/MessageParameterPseudoTypes.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Strings/Format.h"
#include "Runtime/Threads/Mutex.h"

namespace
{
struct NativeSendMessage
{
    std::string objectName;
    std::string methodName;
    NativeMessageValue value;
};

// Lock order: a leaf for queuing threads; the main thread's delivery holds it
// while scripts run, and they may only queue again (it is recursive).
struct NativeSendMessageQueue
{
    Mutex mutex;
    // Read and changed with the mutex held. During a delivery pass it holds just what was queued
    // since the last swap, not the batch being worked through.
    std::vector<NativeSendMessage> requests;
};

// A function-local static is made on the first call, and C++ guards that against two threads
// arriving together, so native code may queue at any point of the start-up.
NativeSendMessageQueue& SendMessageQueue()
{
    static NativeSendMessageQueue queue;
    return queue;
}

bool s_DisplaysUpdatedPending = false;
bool s_PauseMessagePending = false;
bool s_ResumeMessagePending = false;

// Values nested deeper convert to null.
constexpr int kNativeValueDepthLimit = 10;

// The tagged list is walked first, so a tagged object wins over an untagged one of the same name.
GameObject* FindActiveGameObjectNamed(const std::string& name)
{
    ActiveGameObjectLists* lists = GetActiveGameObjectLists();
    if (lists == nullptr)
        return nullptr;
    for (ActiveGameObjectNode* head : {&lists->tagged, &lists->untagged})
    {
        // The head is no object but the ring's start: the walk begins after it and ends on coming
        // back to it, so a ring holding only its head gives no match.
        for (ActiveGameObjectNode* node = head->next; node != nullptr && node != head; node = node->next)
        {
            if (node->owner != nullptr && name == node->owner->GetName())
                return node->owner;
        }
    }
    return nullptr;
}

ScriptingClassPtr CorlibClass(const char* name)
{
    return scripting_class_from_name(scripting_get_corlib(), "System", name);
}

// The depth counts from 1 for the outermost value. An array at level 10 is still made with its
// full length, but its elements would be level 11 and stay null.
ScriptingObjectPtr ConvertNativeValue(const NativeMessageValue& value, int depth)
{
    if (depth > kNativeValueDepthLimit)
        return nullptr;
    switch (value.kind)
    {
    case NativeMessageValue::kText:
        return reinterpret_cast<ScriptingObjectPtr>(
            scripting_string_new_len(value.hasText ? value.text.data() : "", static_cast<uint32_t>(value.hasText ? value.text.size() : 0)));
    case NativeMessageValue::kInteger:
    {
        int32_t integer = value.integerValue;
        return scripting_value_box(CorlibClass("Int32"), &integer);
    }
    case NativeMessageValue::kFloat:
    {
        float number = value.floatValue;
        return scripting_value_box(CorlibClass("Single"), &number);
    }
    case NativeMessageValue::kArray:
    {
        const int32_t count = static_cast<int32_t>(value.elements.size());
        ScriptingArrayPtr array = scripting_array_new(CorlibClass("Object"), sizeof(ScriptingObjectPtr), count);
        if (array == nullptr)
            return nullptr;
        // An element that converts to null keeps its slot, so the indexes match those of the
        // native array.
        for (int32_t i = 0; i < count; ++i)
        {
            *static_cast<ScriptingObjectPtr*>(GetScriptingArrayElementPtr(array, i, sizeof(ScriptingObjectPtr))) =
                ConvertNativeValue(value.elements[size_t(i)], depth + 1);
        }
        return reinterpret_cast<ScriptingObjectPtr>(array);
    }
    default:
        return nullptr;
    }
}

void DeliverOneNativeSendMessage(const NativeSendMessage& request)
{
    // Looked up for each request: an earlier receiver may have destroyed or renamed it.
    GameObject* target = FindActiveGameObjectNamed(request.objectName);
    if (target == nullptr)
    {
        LogString(Format("SendMessage: object %s not found!\n", request.objectName.c_str()));
        return;
    }
    ScriptingObjectPtr argument = ConvertNativeValue(request.value, 1);
    // The options ask for no receiver: a missing one is reported here, with its own text.
    if (!SendScriptMessageToGameObject(*target, request.methodName.c_str(), argument, 1))
        LogString(Format("SendMessage: object %s does not have receiver for function %s!\n", request.objectName.c_str(),
                         request.methodName.c_str()));
}

void SendApplicationPause(bool paused)
{
    MessageData data;
    data.SetData(paused, &PseudoTypes::Bool);
    SendMessageToAllActiveGameObjects(kOnApplicationPause, data);
}
} // namespace

void* ConvertNativeMessageValue(const NativeMessageValue& value)
{
    return ConvertNativeValue(value, 1);
}

void QueueNativeSendMessage(const char* objectName, const char* methodName, const char* message)
{
    NativeSendMessageQueue& queue = SendMessageQueue();
    Mutex::AutoLock lock(queue.mutex);
    // Built in place: the one kind this system's plug-ins queue.
    NativeSendMessage& request = queue.requests.emplace_back();
    request.objectName = objectName != nullptr ? objectName : "";
    request.methodName = methodName != nullptr ? methodName : "";
    NativeMessageValue& value = request.value;
    value.kind = NativeMessageValue::kText;
    // The conversion of a text reads neither number.
    value.integerValue = -1;
    value.floatValue = -1.0f;
    value.hasText = message != nullptr;
    value.text = message != nullptr ? message : "";
}

void QueueNativeSendMessageValue(const char* objectName, const char* methodName, NativeMessageValue value)
{
    // Built before the lock is taken, so that copying the names does not keep other threads
    // waiting.
    NativeSendMessage request{objectName != nullptr ? objectName : "", methodName != nullptr ? methodName : "", std::move(value)};
    NativeSendMessageQueue& queue = SendMessageQueue();
    Mutex::AutoLock lock(queue.mutex);
    queue.requests.push_back(std::move(request));
}

void DeliverNativeSendMessages()
{
    KORVA_ASSERT_MAIN_THREAD();
    NativeSendMessageQueue& queue = SendMessageQueue();
    Mutex::AutoLock lock(queue.mutex);
    // What was queued before the pass, then batch after batch what receivers
    // queued meanwhile, at most kNativeSendMessagesPerPassAdded of those: the
    // order of reading the count again before each request, without moving
    // each request out of an array that a receiver's request may move.
    std::vector<NativeSendMessage> batch;
    // From here receivers append to queue.requests while the loop reads the batch, so the
    // references into the batch stay valid.
    batch.swap(queue.requests);
    size_t allowance = kNativeSendMessagesPerPassAdded;
    bool added = false;
    while (!batch.empty())
    {
        size_t count = batch.size();
        // The first batch is delivered whole and costs no allowance. With 3 requests waiting and
        // each receiver queuing one more, the first round leaves the allowance at 10000 and the
        // second takes it to 9997.
        if (added)
        {
            count = std::min(count, allowance);
            allowance -= count;
        }
        for (size_t i = 0; i < count; ++i)
            DeliverOneNativeSendMessage(batch[i]);
        if (count < batch.size())
        {
            // The rest wait for the next frame, ahead of what came after them.
            batch.erase(batch.begin(), batch.begin() + static_cast<std::ptrdiff_t>(count));
            // Receivers may have queued more during this batch; those go behind the undelivered
            // rest, which keeps the order of queuing.
            batch.insert(batch.end(), std::make_move_iterator(queue.requests.begin()), std::make_move_iterator(queue.requests.end()));
            queue.requests.swap(batch);
            return;
        }
        // Must come before the next swap, which would otherwise put the delivered requests back
        // into the queue.
        batch.clear();
        // The allowance ended exactly with the batch. What its receivers queued is still in
        // queue.requests and waits there for the next pass.
        if (added && allowance == 0)
            break;
        added = true;
        batch.swap(queue.requests);
    }
}

size_t GetQueuedNativeSendMessageCount()
{
    NativeSendMessageQueue& queue = SendMessageQueue();
    Mutex::AutoLock lock(queue.mutex);
    return queue.requests.size();
}

void RequestDisplaysUpdatedEvent()
{
    s_DisplaysUpdatedPending = true;
}

void QueueApplicationPauseMessage()
{
    s_PauseMessagePending = true;
}

void QueueApplicationResumeMessage()
{
    s_ResumeMessagePending = true;
}

// The order is fixed: displays, pause, resume. With both a pause and a resume pending, scripts get
// true and then false, whichever was requested first.
void DeliverPlatformEvents()
{
    if (s_DisplaysUpdatedPending)
    {
        // Without the managed method the event is dropped, as the flag is lowered either way.
        if (ScriptingMethodPtr method = GetCommonScriptingClasses().displayFireDisplaysUpdated)
        {
            ScriptingInvocation invocation(method);
            // The exception is received here and not passed on, so the pause and resume events
            // below still get their turn.
            ScriptingExceptionPtr exception = nullptr;
            invocation.Invoke(&exception);
        }
    }
    s_DisplaysUpdatedPending = false;
    if (s_PauseMessagePending)
        SendApplicationPause(true);
    s_PauseMessagePending = false;
    if (s_ResumeMessagePending)
        SendApplicationPause(false);
    s_ResumeMessagePending = false;
}
