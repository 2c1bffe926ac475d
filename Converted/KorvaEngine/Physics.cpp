// Managed members of the physics classes: the values cross by address, as
// their internal calls take them.

#include "tarvic-program.h"

TV_BODY(KorvaEngine_Rigidbody2D_MovePosition)
{
    TV_METHOD_INIT(KorvaEngine_Rigidbody2D_MovePosition);
    (void)method;
    KorvaEngine_Rigidbody2D_INTERNAL_CALL_MovePosition(
        self, &position, TV_METHOD(KorvaEngine.Rigidbody2D::INTERNAL_CALL_MovePosition(KorvaEngine.Rigidbody2D, KorvaEngine.Vector2&)));
}
