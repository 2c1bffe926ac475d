/*
 * Implements the name setter of named objects, which takes null as the empty name and interns a
 * name only when it differs.
 */
#include "Runtime/Tags/NamedObject.h"

#include <cstring>

KORVA_IMPLEMENT_OBJECT_CLASS(NamedObject)

NamedObject::NamedObject(MemoryLabel label, ObjectCreationMode mode) : EditorExtension(label, mode)
{
}

NamedObject::~NamedObject() = default;

void NamedObject::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    // A caller that passes back the result of GetName returns here, before Create replaces the
    // string.
    if (std::strcmp(name, m_Name.c_str()) == 0)
        return;
    m_Name.Create(name, GetMemoryLabel());
}
