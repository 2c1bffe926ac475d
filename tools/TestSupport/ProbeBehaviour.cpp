/*
 * Supplies the object class definition that ProbeBehaviour's in-class declaration needs.
 */
#include "tools/TestSupport/ProbeBehaviour.h"

KORVA_IMPLEMENT_OBJECT_CLASS(ProbeBehaviour)
