/*
 * The record is constant-initialised, so even static initialisers can read it.
 */
#include "Runtime/Shaders/GraphicsCaps.h"

namespace
{
GraphicsCaps s_GraphicsCaps;
} // namespace

GraphicsCaps& GetGraphicsCaps()
{
    return s_GraphicsCaps;
}
