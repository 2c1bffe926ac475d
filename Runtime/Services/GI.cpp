/*
 * Stores a plain pointer to the GI module; replacing it deletes nothing.
 */
#include "Runtime/Services/GI.h"

namespace
{
IEnlighten* s_IEnlighten = nullptr;
} // namespace

IEnlighten* GetIEnlighten()
{
    return s_IEnlighten;
}

void SetIEnlighten(IEnlighten* module)
{
    s_IEnlighten = module;
}
