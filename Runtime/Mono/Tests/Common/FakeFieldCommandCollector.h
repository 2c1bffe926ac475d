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
        bool hadStreamReader;
        bool hadConvertingReader;
    };

    bool CollectCommands(const ScriptFieldCollectionContext& context, ScriptingClassPtr, ScriptFieldCommandList& out) override
    {
        if (onCollect)
            onCollect(context.kind);
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            calls.push_back({context.kind, context.streamReader != nullptr, context.convertingReader != nullptr});
        }
        for (ScriptingFieldPtr field : fields)
            out.push_back(ScriptFieldCommand{field, nullptr, context.kind});
        return context.kind == callbacksKind;
    }

    std::vector<ScriptingFieldPtr> fields;
    // The kind whose collection reports serialization callbacks.
    int16_t callbacksKind = -1;
    // Runs first in every collection, on the collecting thread.
    std::function<void(int16_t)> onCollect;
    std::vector<Call> calls;

private:
    std::mutex m_Mutex;
};
} // namespace behaviour_testing
