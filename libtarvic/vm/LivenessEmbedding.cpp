/*
 * Exposes the liveness walk as plain API functions that pass their arguments straight through. A
 * caller begins a walk, runs it from roots or statics as often as needed, then ends it, which
 * frees the state.
 */
#include "libtarvic/include/tarvic-api.h"

#include "libtarvic/include/vm/Liveness.h"

TarvicLivenessState* tarvic_liveness_begin(TarvicClass* klass, int32_t maxCount, TarvicLivenessReportCallback report, void* userData,
                                           TarvicLivenessWorldCallback worldStarted, TarvicLivenessWorldCallback worldStopping)
{
    return tarvic::vm::Liveness::Begin(klass, maxCount, report, userData, worldStarted, worldStopping);
}

void tarvic_liveness_from_root(TarvicObject* root, TarvicLivenessState* state)
{
    tarvic::vm::Liveness::FromRoot(root, state);
}

void tarvic_liveness_from_statics(TarvicLivenessState* state)
{
    tarvic::vm::Liveness::FromStatics(state);
}

void tarvic_liveness_end(TarvicLivenessState* state)
{
    tarvic::vm::Liveness::End(state);
}
