#include "Runtime/Animation/Tests/Common/TestAnimatorController.h"

KORVA_IMPLEMENT_OBJECT_CLASS(animation_test::TestAnimatorController)
