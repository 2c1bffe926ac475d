#pragma once

// A stand-in for the managed-object serialization's collectors: one command per
// field it is given for every kind, and a record of what each call ran with.

#include <functional>
#include <mutex>
#include <vector>

#include "Runtime/Mono/ScriptTransferCommands.h"

namespace behaviour_testing
{
class FakeFieldCommandCollector final : public ScriptFieldCommandCollector
{
public:
    struct Call
    {
        int16_t kind;
        int32_t depth;
        bool hadClasses;
    };

    // One command per field, its type code holding the kind; the callbacks
    // kind also gets an after-callback command.
    void CollectCommands(const ScriptFieldCollectContext& context, ScriptFieldCommandList& out) override
    {
        if (onCollect)
            onCollect(context.kind);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            calls.push_back({context.kind, context.depth, context.classes != nullptr});
        }
        for (ScriptingFieldPtr field : fields)
        {
            ScriptFieldCommand command;
            command.field = field;
            command.typeCode = context.kind;
            out.push_back(command);
        }
        if (context.kind == callbacksKind)
        {
            ScriptFieldCommand callback;
            callback.isAfter = 1;
            out.push_back(callback);
        }
        if (context.kind == depthReportKind)
            out.depthLimitReported = true;
    }

    std::vector<ScriptingFieldPtr> fields;
    // The kind whose collection adds a serialization callback command.
    int16_t callbacksKind = -1;
    // The kind whose collection reports the depth limit.
    int16_t depthReportKind = -1;
    // Runs first in every collection, on the collecting thread.
    std::function<void(int16_t)> onCollect;
    std::vector<Call> calls;

private:
    std::mutex m_Mutex;
};
} // namespace behaviour_testing
