#pragma once

#include <type_traits>

#include "Runtime/Objects/Object.h"

// A persistent reference to an object of class T or a class derived from it,
// held as its instance identifier (0 for none). It is copied freely, survives the
// unloading of its target and is resolved on use: the live object, else the
// object loaded through the persistent manager, else null.
//
// The dereference takes no lock: main thread only. The loading thread resolves
// references through InstanceIDToObject with the threaded flag.
template <class T> class PPtr
{
public:
    PPtr() : m_InstanceID(0) {}
    explicit PPtr(InstanceID instanceID) : m_InstanceID(instanceID) {}
    PPtr(const T* object) : m_InstanceID(object != nullptr ? object->GetInstanceID() : 0) {}

    InstanceID GetInstanceID() const { return m_InstanceID; }
    void SetInstanceID(InstanceID instanceID) { m_InstanceID = instanceID; }

    // An identifier that names an object of another class gives null rather
    // than a pointer of the wrong type.
    operator T*() const
    {
        Object* object = DereferenceInstanceID(m_InstanceID);
        if constexpr (std::is_same_v<T, Object>)
            return object;
        else
            return object != nullptr && object->IsDerivedFrom(T::GetClassRecordStatic()) ? static_cast<T*>(object) : nullptr;
    }
    T* operator->() const { return *this; }
    T& operator*() const { return *static_cast<T*>(*this); }

    bool IsNull() const { return m_InstanceID == 0; }
    bool operator==(const PPtr& other) const { return m_InstanceID == other.m_InstanceID; }
    bool operator!=(const PPtr& other) const { return m_InstanceID != other.m_InstanceID; }

private:
    InstanceID m_InstanceID;
};
