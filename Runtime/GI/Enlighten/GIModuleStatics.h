#pragma once

#include <cstdint>

#include "Runtime/Hashing/Hash128.h"

struct FastPropertyName;

// What the GI module sets up with the program's static objects: the shader
// property names the meta pass writes, the module's start-up registration and
// the GI debug visualisation's state record.

const FastPropertyName& GetOneOverOutputBoostProperty(); // "korva_OneOverOutputBoost"
const FastPropertyName& GetMaxOutputValueProperty();     // "korva_MaxOutputValue"
const FastPropertyName& GetUseLinearSpaceProperty();     // "korva_UseLinearSpace"

// Creates the GI module: the kit's allocator, the manager (installed as
// IEnlighten, cleaned up when the engine begins to destroy its objects) and
// its frame step in slot 74; run by the start-up registry at run-time
// initialisation (order 0, no clean-up of its own).
void RegisterRealtimeGIModule();

// The GI debug visualisation's state, kept from run-time initialisation until
// run-time clean-up.
struct GIDebugVisualizerState
{
    int32_t m_ShownObject = 0;         // instance identifier of the renderer whose GI texture is shown
    int32_t m_TextureType = 3;         // which GI texture type to show
    Hash128 m_SystemHash;              // the shown renderer's GI system
    uint64_t m_TextureKey[2] = {0, 0}; // key of the debug texture last built
    void* m_DebugTexture = nullptr;    // destroyed when replaced
    int32_t m_FilterMode = 0;
    uint8_t m_Cycling = 0;      // the shown renderer advances every interval
    uint8_t m_CyclingHeld = 0;  // cycling runs only while this is 0
    int32_t m_Index = 0;        // position of the shown renderer among the candidates
    float m_Interval = 2.0f;    // seconds between two automatic advances
    double m_NextAdvance = 0.0; // time since start-up of the next advance
};

// Null before run-time initialisation and after run-time clean-up.
GIDebugVisualizerState* GetGIDebugVisualizerState();

// The holder's init and clean-up, as registered (for tests that run their own
// registry table).
void CreateGIDebugVisualizerState(void* userData);
void DestroyGIDebugVisualizerState(void* userData);
