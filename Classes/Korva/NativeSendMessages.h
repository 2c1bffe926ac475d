#pragma once

#include <cstddef>

// The engine's native send-message queue: native code (the game's plug-in)
// asks for a method of a game object's scripts to be called with one text, and
// the frame delivers the requests on the main thread, where scripts run.

// Appends a request (the texts copied; null reads as empty) under the queue's
// mutex; the queue is made on first use. Any thread.
void QueueNativeSendMessage(const char* objectName, const char* methodName, const char* message);

// The frame's native-message phase, main thread: each request queued before
// the call, in order, goes to the first active game object of that name, whose
// script behaviours get the method with the text as its one string argument.
// A missing object prints "SendMessage: object %s not found!\n", an object
// whose scripts have no such method "SendMessage: object %s does not have
// receiver for function %s!\n"; either way the request is dropped. Requests
// queued meanwhile (by a receiver, or another thread) wait for the next call.
void DeliverNativeSendMessages();

// The requests waiting; any thread (tests).
size_t GetQueuedNativeSendMessageCount();
