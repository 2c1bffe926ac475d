/*
 * Supplies the class's object-class implementation macro and its empty destructor.
 */
#include "Runtime/Objects/EditorExtension.h"

KORVA_IMPLEMENT_OBJECT_CLASS(EditorExtension)

EditorExtension::~EditorExtension()
{
}
