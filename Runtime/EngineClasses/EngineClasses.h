#pragma once

class ClassRegistry;

// Installs the real class of every listed engine class that is built, in place
// of its stand-in; RegisterAllClasses then registers them. Start-up, main thread.
void RegisterEngineClassImplementations();

// Called between the class registration list and the numbering, so that a caller
// (a test binary) can add classes of its own; null for none.
using ExtraClassRegistration = void (*)(ClassRegistry& registry, void* userData);

// The object model's start-up in the engine's order with the real classes: the
// start-up registry, the implementations, the registration list, the extra
// classes, the numbering, the message numbering, the class callbacks, the
// message matrix and the class half of the manager table. Once per process.
void InitializeEngineClasses(ExtraClassRegistration extra = nullptr, void* userData = nullptr);

// The same start-up in the three stages at which engine start-up runs them:
// the classes entered, numbered and their messages numbered, with the class
// half of the manager table; the first class callbacks and the transfers of the
// classes without callbacks; with graphics, the second class callbacks and the
// message matrix.
void RegisterEngineClasses(ExtraClassRegistration extra = nullptr, void* userData = nullptr);
void InitializeEngineClassCallbacks();
void PostInitializeEngineClasses();
// Engine clean-up's part: the transfers, the message tables and the class
// clean-up callbacks; the start-up registry and the stand-ins stay.
void CleanupEngineClassCallbacks();
// The reverse: messages, class clean-up callbacks, the start-up registry's
// clean-up, and the stand-ins restored. Objects still alive are the caller's.
void CleanupEngineClasses();
