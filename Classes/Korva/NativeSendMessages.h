#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The engine's native send-message queue: native code (the game's plug-in)
// asks for a method of a game object's scripts to be called with one value,
// and the frame's slot 76 delivers the requests on the main thread, where
// scripts run.

// A message's value: kind 1 none, 2 integer, 3 float, 4 text, 5 array of
// values. Only texts are queued by this system's plug-ins.
struct NativeMessageValue
{
    static constexpr int32_t kNone = 1;
    static constexpr int32_t kInteger = 2;
    static constexpr int32_t kFloat = 3;
    static constexpr int32_t kText = 4;
    static constexpr int32_t kArray = 5;

    int32_t kind = kNone;
    int32_t integerValue = 0;
    float floatValue = 0.0f;
    // A text value's bytes; hasText false for a null text.
    bool hasText = false;
    std::string text;
    std::vector<NativeMessageValue> elements;
};

// The managed object a value becomes: a string (empty for a null text), a
// boxed Int32 or Single, an object array of the converted elements, or null
// for none and for a value nested more than 10 levels deep. Main thread.
void* ConvertNativeMessageValue(const NativeMessageValue& value);

// Appends a text request (the texts copied; null reads as empty) under the
// queue's recursive mutex; the queue is made on first use. Any thread.
void QueueNativeSendMessage(const char* objectName, const char* methodName, const char* message);
// The same with any value.
void QueueNativeSendMessageValue(const char* objectName, const char* methodName, NativeMessageValue value);

// The frame's native-message phase, main thread, the queue's mutex held
// throughout (another thread that queues meanwhile waits for the pass to end):
// each request, in order, goes to the first active game object of that name,
// whose script behaviours get the method with the converted value. A missing
// object prints "SendMessage: object %s not found!\n", an object whose scripts
// have no such method "SendMessage: object %s does not have receiver for
// function %s!\n"; either way delivery goes on. Requests the main thread
// queues during the pass (a receiver's) are delivered in the same pass, at most
// kNativeSendMessagesPerPassAdded of them; the rest wait for the next frame.
void DeliverNativeSendMessages();
// A receiver that queues to itself would otherwise never let the frame end.
constexpr size_t kNativeSendMessagesPerPassAdded = 10000;

// The requests waiting; any thread (tests).
size_t GetQueuedNativeSendMessageCount();

// The platform events the shell learns of outside the frame, delivered by slot
// 28 of the next frame (main thread): the display list changed (the managed
// "Display"."FireDisplaysUpdated"), the application resigned ("OnApplicationPause"
// with true to every active game object) or became active again (with false).
// A second request before the frame changes nothing.
void RequestDisplaysUpdatedEvent();
void QueueApplicationPauseMessage();
void QueueApplicationResumeMessage();
void DeliverPlatformEvents();
