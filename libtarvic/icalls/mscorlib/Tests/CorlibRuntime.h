#pragma once

// The runtime started over the Corlib assembly for the core-library call
// tests and benchmarks, and readers of what the calls give back.

#include <cstdint>
#include <string>
#include <vector>

struct TarvicArray;
struct TarvicObject;
struct TarvicString;
struct System_String;

namespace tarvic::icalls::testing
{
// Once per process, on the main thread; later calls do nothing.
void StartCorlibRuntime();
void StopCorlibRuntime();

std::string ToUtf8(const TarvicString* string);
std::string ToUtf8(const System_String* string);
// As the calls take it: the layout struct the generated stubs name.
System_String* ManagedString(const char* utf8);
std::vector<uint8_t> Bytes(TarvicArray* array);

// The message of the managed exception the operation raises; "" when it
// returns, "<no message>" for an exception without one.
template <typename Operation> std::string RaisedMessage(Operation operation, std::string* className = nullptr);
std::string MessageOf(TarvicObject* exception, std::string* className);
} // namespace tarvic::icalls::testing

#include "libtarvic/include/vm/Exception.h"

template <typename Operation> std::string tarvic::icalls::testing::RaisedMessage(Operation operation, std::string* className)
{
    try
    {
        operation();
    }
    catch (const TarvicExceptionWrapper& raised)
    {
        return MessageOf(raised.exception, className);
    }
    return "";
}
