#pragma once

class ConvertingReadTransfer;

// Reads the stored value of the converting read's open field (at its stored
// position, with the stored type's width, swapped when the data is of the other
// byte order), converts it and stores it at the destination.
using TypeConverter = bool (*)(void* destination, ConvertingReadTransfer& transfer);

// Inserts or replaces the converter from a stored type to a wanted type.
void RegisterTypeConverter(const char* storedTypeName, const char* wantedTypeName, TypeConverter converter);
// Null when none is registered.
TypeConverter FindTypeConverter(const char* storedTypeName, const char* wantedTypeName);
// The 79 default converters: between floating-point types, from "int" to "float",
// between the integer types and "bool", and from class identifiers to "Type*".
// Registered when the persistent manager is created.
void RegisterDefaultTypeConverters();
// Empties the converter table (when the persistent manager is destroyed).
void ClearTypeConverters();
