#pragma once

#include <cstdint>
#include <string_view>

// Every key, pointer button and game-controller button is a key code from 0 to
// 569; each code has a fixed name (lower case, single spaces, possibly empty).
// Input axes store key names and hold codes; the shell turns controller buttons
// into codes by name.
constexpr int32_t kKeyCodeCount = 570;
// Pointer buttons 0 to 6 are the codes 323 to 329 ("mouse 0" to "mouse 6").
constexpr int32_t kMouseButtonKeyCode = 323;

// 0 for the empty name, for a name that no code has (the comparison is
// case-sensitive and byte by byte) and while the name map is not built.
int32_t KeyNameToCode(std::string_view name);
// The static name of a code below 570 (possibly empty); "" for any other code.
const char* KeyCodeToName(int32_t code);

// The name map that KeyNameToCode searches: built by the input manager's class
// initialisation (a second build does nothing) and freed by its clean-up. Main
// thread, start-up and shutdown.
void BuildKeyNameMap();
void FreeKeyNameMap();
