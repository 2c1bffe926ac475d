/*
 * Gives a few small classes bodies whose results tell them apart, so a caller can see which
 * override or overload was reached. For index 4 the Animal indexer returns 4 and Dog's integer one
 * 8, while Dog's string indexer hands back its key.
 */
#include "tarvic-program.h"

TV_BODY(Corlib_Reflection_Animal_Speak)
{
    TV_METHOD_INIT(Corlib_Reflection_Animal_Speak);
    (void)method;
    (void)self;
    return TV_STR("...");
}

TV_BODY(Corlib_Reflection_Animal_get_Item)
{
    (void)self;
    (void)method;
    return index;
}

TV_BODY(Corlib_Reflection_Dog_Speak)
{
    TV_METHOD_INIT(Corlib_Reflection_Dog_Speak);
    (void)method;
    (void)self;
    return TV_STR("Woof");
}

TV_BODY(Corlib_Reflection_Dog_get_Item_Int32)
{
    (void)self;
    (void)method;
    return 2 * index;
}

TV_BODY(Corlib_Reflection_Dog_get_Item_String)
{
    (void)self;
    (void)method;
    return key;
}

TV_BODY(Corlib_Reflection_Stranger_Speak)
{
    TV_METHOD_INIT(Corlib_Reflection_Stranger_Speak);
    (void)method;
    (void)self;
    return TV_STR("Who?");
}

TV_BODY(Corlib_Reflection_Counter_Add)
{
    (void)method;
    // The sum is returned but not stored: with Value 5 and amount 3 this gives 8, and Value stays
    // 5.
    return self->Value + amount;
}

TV_BODY(Corlib_Reflection_Dog_cctor)
{
    (void)method;
}
