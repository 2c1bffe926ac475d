#pragma once

// The device's read-backs take the engine's one image record.
#include "Runtime/Image/ImageReference.h"
