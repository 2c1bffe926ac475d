#pragma once

#include <cstdint>

class Behaviour;

// Where in an update a behaviour runs: ascending order, 0 when its script has
// none. The scripting side installs its own answer; until then every behaviour
// has order 0.
class ScriptExecutionOrder
{
public:
    virtual ~ScriptExecutionOrder() = default;
    virtual int32_t GetExecutionOrder(const Behaviour& behaviour) const;
};

// The installed answer or the default. Installed on the main thread; null
// restores the default.
const ScriptExecutionOrder& GetScriptExecutionOrder();
void SetScriptExecutionOrder(const ScriptExecutionOrder* order);
