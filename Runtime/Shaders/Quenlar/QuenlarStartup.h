#pragma once

// The Quenlar tables: the keyword map with its built-in keywords, then the tag
// table with its predefined tags; cleaned up in that order. Registered with
// the engine's init/clean-up registry; main thread.
void InitializeQuenlar();
void CleanupQuenlar();
