// Every public header compiles together; AnimationBinding.h stands first here,
// the others stand first in their own .cpp files.
#include "Runtime/UI/AnimationBinding.h"
#include "Runtime/UI/RectLayout.h"
#include "Runtime/UI/RectTransform.h"
#include "Runtime/UI/RectTransformPropertyBinding.h"
#include "Runtime/UI/RectTransformServices.h"
