#pragma once

// The start callback through which a converted program's registration function
// runs during runtime start-up; a static object of the generated registration
// unit constructs it. One declaration, the runtime utilities' own.

#include "libtarvic/include/utils/RuntimeInitializeCallbacks.h"
