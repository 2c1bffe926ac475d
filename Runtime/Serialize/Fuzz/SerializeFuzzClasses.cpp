/*
 * Maps old stored field names to their current ones for the converting read.
 */
#include "Runtime/Serialize/Fuzz/SerializeFuzzClasses.h"

#include "Runtime/Serialize/FieldRenames.h"

void RegisterSerializeFuzzRenames()
{
    RegisterFieldRename("FuzzWide", "m_Strings", "m_Texts");
    RegisterFieldRename("TestObject", "m_Name", "m_Title");
}
