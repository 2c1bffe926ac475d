#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Runtime/Scripting/ScriptingTypes.h"
#include "Runtime/Services/Shell.h"

// The answers of the shell's Game Center layer to the managed platform: each
// request's answer is queued and delivered through the platform's entry
// points by name at the next DeliverGameCenterCallbacks, which the frame runs
// once per frame; an answer queued while answers are delivered waits for the
// next call. Callbacks are held by handles until then. Main thread.
class GameCenterAnswers
{
public:
    ~GameCenterAnswers();

    // "AuthenticateCallbackWrapper"(result, error).
    void QueueAuthenticate(int32_t result, const std::string& error);
    // "ScoreCallbackWrapper", "ProgressCallbackWrapper"(callback, success).
    void QueueScore(ScriptingObjectPtr callback, bool success);
    void QueueProgress(ScriptingObjectPtr callback, bool success);
    void Deliver();
    // Drops the queued answers and their handles.
    void Clear();
    size_t GetQueuedCount() const { return m_Queued.size(); }

private:
    enum class Kind
    {
        Authenticate,
        Score,
        Progress,
    };
    struct Answer
    {
        Kind kind;
        ScriptingGCHandle callback;
        int32_t result;
        std::string error;
    };
    void Queue(Kind kind, ScriptingObjectPtr callback, int32_t result, const std::string& error);

    std::vector<Answer> m_Queued;
};

// The Game Center layer of this shell over GameKit, which Linux does not have:
// the local player is never authenticated, and an authentication answers
// "AuthenticateCallbackWrapper"(0, "GameCenter is not supported") at the next
// delivery. The host passes it to InstallEngineModules as the shell's device
// services.
ShellDeviceServices& GetGameCenterShellServices();
