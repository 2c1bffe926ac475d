#pragma once

#include <cstdint>

#include "Runtime/GameObject/Component.h"

// The object model of the canvas tests, once per test binary: the game-object
// classes, Behaviour, the canvas group and the recording component, with
// their class callbacks run.
void InstallCanvasTestEnvironment(const char* callerFile = __builtin_FILE());

// Counts the canvas messages that reach its game object.
class CanvasRecordingComponent : public Korva::Component
{
    KORVA_DECLARE_OBJECT_CLASS(CanvasRecordingComponent, Korva::Component)

public:
    using Korva::Component::Component;
    static void InitializeClass();

    int32_t groupChanges = 0;
};
