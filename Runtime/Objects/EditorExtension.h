#pragma once

#include "Runtime/Objects/Object.h"

// The class between Object and the game objects, components and assets. It adds
// nothing in this player; it exists so that the class tree and its numbering are
// the stored ones.
class EditorExtension : public Object
{
    KORVA_DECLARE_OBJECT_CLASS(EditorExtension, Object)

public:
    EditorExtension(MemoryLabel label, ObjectCreationMode mode) : Object(label, mode) {}
    ~EditorExtension() override;
};
