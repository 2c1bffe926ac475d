// The member reflection calls over the Corlib program.

#include <gtest/gtest.h>
