/*
 * Starts an event on a display; the other members keep their defaults.
 */
#include "Runtime/InputEvent/InputEvent.h"

InputEvent::InputEvent(int32_t display) : displayIndex(display)
{
}
