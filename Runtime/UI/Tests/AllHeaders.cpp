// Every public header compiles together; each stands first in its own .cpp
// file.
#include "Runtime/UI/RectLayout.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformPropertyBinding.h"
#include "Runtime/UI/RectTransformServices.h"
