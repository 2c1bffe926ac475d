/*
 * Answers where in an update a behaviour runs, from an installed object that is only pointed to,
 * not owned, or from a default that says 0.
 */
#include "Runtime/Behaviours/ScriptExecutionOrder.h"

namespace
{
const ScriptExecutionOrder s_DefaultOrder;
const ScriptExecutionOrder* s_InstalledOrder = nullptr;
} // namespace

int32_t ScriptExecutionOrder::GetExecutionOrder(const Behaviour&) const
{
    return 0;
}

const ScriptExecutionOrder& GetScriptExecutionOrder()
{
    return s_InstalledOrder != nullptr ? *s_InstalledOrder : s_DefaultOrder;
}

void SetScriptExecutionOrder(const ScriptExecutionOrder* order)
{
    s_InstalledOrder = order;
}
