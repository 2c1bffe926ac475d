#pragma once

// The record field of record-backed classes whose bodies make and free the
// record themselves: read without raising (for the classes whose missing
// record is not an error), stored by the creating body, taken out by the
// releasing one.

#include <cstring>

#include "Runtime/Allocator/LeakCheck.h"
#include "Runtime/ScriptingBindings/BindingsCommon.h"

namespace korva::bindings
{
// The record, or null for a null wrapper or one without record.
template <class Record, class Layout> Record* RecordOrNull(Layout* wrapper)
{
    const ScriptingObjectPtr object = AsScriptingObject(wrapper);
    return object != nullptr ? static_cast<Record*>(ReadRecordField(object)) : nullptr;
}

// Stores the record address (null clears it); the wrapper must not be null.
// The record is held from collector memory and freed by the wrapper's release
// body, which a finalizer may never run before exit.
template <class Layout> void StoreRecord(Layout* wrapper, void* record)
{
    LeakCheck::KeepForProcessLife(record);
    std::memcpy(reinterpret_cast<char*>(AsScriptingObject(wrapper)) + kRecordFieldOffset, &record, sizeof(record));
}

// Takes the record out of the wrapper, leaving the field null: a release body
// clears the field before it frees, so that a second release finds nothing.
template <class Record, class Layout> Record* TakeRecord(Layout* wrapper)
{
    Record* record = RecordOrNull<Record>(wrapper);
    if (record != nullptr)
        StoreRecord(wrapper, nullptr);
    return record;
}
} // namespace korva::bindings
