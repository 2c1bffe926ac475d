/*
 * Declares HighValue and passes Low's header on to every includer.
 */
#pragma once

#include "Low/Low.h"

int HighValue();
