#pragma once

// Serialized-file transfers for the manager classes whose own subsystems are not
// built yet: they store no fields, so the global managers file can be read and
// the two loading passes run. A class that already registered its transfers
// keeps them. Start-up, main thread, after the classes are registered.
void RegisterGameManagerTransferFunctions();
void UnregisterGameManagerTransferFunctions();
