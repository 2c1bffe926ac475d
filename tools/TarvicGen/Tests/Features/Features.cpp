// Hand-written bodies of the Features program.

#include "tarvic-program.h"
TV_BODY(K_Holder_K_IGet_System_Int32_Get)
{
    (void)method;
    return self->Value.Inner.First;
}
TV_BODY(K_Holder_K_IName_get_Name)
{
    (void)method;
    (void)self;
    return nullptr;
}
TV_BODY(K_Holder_get_Item)
{
    (void)method;
    return self->Numbers == nullptr ? index : 0;
}
TV_BODY(K_Holder_set_Item)
{
    (void)method;
    (void)self;
    (void)index;
    (void)value;
}
TV_BODY(K_Holder_add_Ticked)
{
    (void)method;
    (void)self;
    (void)value;
}
TV_BODY(K_Holder_remove_Ticked)
{
    (void)method;
    (void)self;
    (void)value;
}
TV_BODY(K_Holder_op_UnaryNegation)
{
    (void)method;
    return a;
}
TV_BODY(K_Holder_op_Implicit)
{
    (void)method;
    return h->Value.Inner.Second;
}
TV_BODY(K_Holder_Fill)
{
    TV_METHOD_INIT(K_Holder_Fill);
    (void)method;
    (void)self;
    (void)label;
    (void)mode;
    *value += 1;
    *text = TV_STR("filled\n\x41\u00e9");
    (void)TV_FIELD(K.Holder::Value);
    (void)TV_CLASS(K.Pair<System.String>);
    (void)TV_METHOD(K.Holder::Make<System.Double>(System.Double));
    (void)TV_CLASS(K.Holder + Inner + Deeper);
}
TV_BODY(K_Holder_Make_Double)
{
    (void)method;
    (void)self;
    return seed;
}
TV_BODY(K_TypeTagAttribute_ctor)
{
    (void)method;
    (void)self;
    (void)type;
    (void)value;
    (void)mode;
}
