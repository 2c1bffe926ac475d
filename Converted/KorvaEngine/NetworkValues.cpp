// Managed members of the legacy network values: the local-or-remote choice of
// a player's queries, equality, hashing and text, and the view lookup.

#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// NetworkPlayer ---------------------------------------------------------------------

TV_BODY(KorvaEngine_NetworkPlayer_ctor)
{
    TV_METHOD_INIT(KorvaEngine_NetworkPlayer_ctor);
    (void)method;
    (void)ip;
    (void)port;
    KorvaEngine_DebugLog_LogError_Object(
        reinterpret_cast<System_Object*>(TV_STR("NetworkPlayer(string, int) is not supported: players come from the network manager.")),
        TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
    self->index = 0;
}

TV_BODY(KorvaEngine_NetworkPlayer_get_ipAddress)
{
    TV_METHOD_INIT(KorvaEngine_NetworkPlayer_get_ipAddress);
    (void)method;
    if (self->index == KorvaEngine_NetworkPlayer_Internal_GetPlayerIndex(TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetPlayerIndex())))
        return KorvaEngine_NetworkPlayer_Internal_GetLocalIP(TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetLocalIP()));
    return KorvaEngine_NetworkPlayer_Internal_GetIPAddress(self->index,
                                                           TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetIPAddress(System.Int32)));
}

TV_BODY(KorvaEngine_NetworkPlayer_get_port)
{
    TV_METHOD_INIT(KorvaEngine_NetworkPlayer_get_port);
    (void)method;
    if (self->index == KorvaEngine_NetworkPlayer_Internal_GetPlayerIndex(TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetPlayerIndex())))
        return KorvaEngine_NetworkPlayer_Internal_GetLocalPort(TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetLocalPort()));
    return KorvaEngine_NetworkPlayer_Internal_GetPort(self->index, TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetPort(System.Int32)));
}

TV_BODY(KorvaEngine_NetworkPlayer_get_guid)
{
    TV_METHOD_INIT(KorvaEngine_NetworkPlayer_get_guid);
    (void)method;
    if (self->index == KorvaEngine_NetworkPlayer_Internal_GetPlayerIndex(TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetPlayerIndex())))
        return KorvaEngine_NetworkPlayer_Internal_GetLocalGUID(TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetLocalGUID()));
    return KorvaEngine_NetworkPlayer_Internal_GetGUID(self->index, TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetGUID(System.Int32)));
}

TV_BODY(KorvaEngine_NetworkPlayer_get_externalIP)
{
    TV_METHOD_INIT(KorvaEngine_NetworkPlayer_get_externalIP);
    (void)method;
    return KorvaEngine_NetworkPlayer_Internal_GetExternalIP(TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetExternalIP()));
}

TV_BODY(KorvaEngine_NetworkPlayer_get_externalPort)
{
    TV_METHOD_INIT(KorvaEngine_NetworkPlayer_get_externalPort);
    (void)method;
    return KorvaEngine_NetworkPlayer_Internal_GetExternalPort(TV_METHOD(KorvaEngine.NetworkPlayer::Internal_GetExternalPort()));
}

TV_BODY(KorvaEngine_NetworkPlayer_get_unassigned)
{
    (void)method;
    KorvaEngine_NetworkPlayer player{};
    player.index = -1;
    return player;
}

TV_BODY(KorvaEngine_NetworkPlayer_op_Equality)
{
    (void)method;
    return lhs.index == rhs.index;
}

TV_BODY(KorvaEngine_NetworkPlayer_op_Inequality)
{
    (void)method;
    return lhs.index != rhs.index;
}

TV_BODY(KorvaEngine_NetworkPlayer_GetHashCode)
{
    (void)method;
    return self->index;
}

TV_BODY(KorvaEngine_NetworkPlayer_Equals)
{
    TV_METHOD_INIT(KorvaEngine_NetworkPlayer_Equals);
    (void)method;
    auto* boxed = reinterpret_cast<TarvicObject*>(other);
    if (boxed == nullptr || tarvic::vm::Object::GetClass(boxed) != TV_CLASS(KorvaEngine.NetworkPlayer))
        return false;
    return static_cast<const KorvaEngine_NetworkPlayer*>(tarvic::vm::Object::Unbox(boxed))->index == self->index;
}

TV_BODY(KorvaEngine_NetworkPlayer_ToString)
{
    TV_METHOD_INIT(KorvaEngine_NetworkPlayer_ToString);
    (void)method;
    return System_Int32_ToString_0(&self->index, TV_METHOD(System.Int32::ToString()));
}

// NetworkViewID ---------------------------------------------------------------------

TV_BODY(KorvaEngine_NetworkViewID_get_unassigned)
{
    TV_METHOD_INIT(KorvaEngine_NetworkViewID_get_unassigned);
    (void)method;
    KorvaEngine_NetworkViewID value{};
    KorvaEngine_NetworkViewID_INTERNAL_get_unassigned(
        &value, TV_METHOD(KorvaEngine.NetworkViewID::INTERNAL_get_unassigned(KorvaEngine.NetworkViewID&)));
    return value;
}

TV_BODY(KorvaEngine_NetworkViewID_op_Equality)
{
    TV_METHOD_INIT(KorvaEngine_NetworkViewID_op_Equality);
    (void)method;
    return KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_Compare(
        &lhs, &rhs,
        TV_METHOD(KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(KorvaEngine.NetworkViewID&, KorvaEngine.NetworkViewID&)));
}

TV_BODY(KorvaEngine_NetworkViewID_op_Inequality)
{
    TV_METHOD_INIT(KorvaEngine_NetworkViewID_op_Inequality);
    (void)method;
    return !KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_Compare(
        &lhs, &rhs,
        TV_METHOD(KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(KorvaEngine.NetworkViewID&, KorvaEngine.NetworkViewID&)));
}

TV_BODY(KorvaEngine_NetworkViewID_get_isMine)
{
    TV_METHOD_INIT(KorvaEngine_NetworkViewID_get_isMine);
    (void)method;
    KorvaEngine_NetworkViewID value = *self;
    return KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_IsMine(
        &value, TV_METHOD(KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_IsMine(KorvaEngine.NetworkViewID&)));
}

TV_BODY(KorvaEngine_NetworkViewID_get_owner)
{
    TV_METHOD_INIT(KorvaEngine_NetworkViewID_get_owner);
    (void)method;
    KorvaEngine_NetworkViewID value = *self;
    KorvaEngine_NetworkPlayer player{};
    KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_GetOwner(
        &value, &player,
        TV_METHOD(KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetOwner(KorvaEngine.NetworkViewID&, KorvaEngine.NetworkPlayer&)));
    return player;
}

TV_BODY(KorvaEngine_NetworkViewID_GetHashCode)
{
    (void)method;
    return self->a ^ self->b ^ self->c;
}

TV_BODY(KorvaEngine_NetworkViewID_Equals)
{
    TV_METHOD_INIT(KorvaEngine_NetworkViewID_Equals);
    (void)method;
    auto* boxed = reinterpret_cast<TarvicObject*>(other);
    if (boxed == nullptr || tarvic::vm::Object::GetClass(boxed) != TV_CLASS(KorvaEngine.NetworkViewID))
        return false;
    KorvaEngine_NetworkViewID lhs = *self;
    KorvaEngine_NetworkViewID rhs = *static_cast<const KorvaEngine_NetworkViewID*>(tarvic::vm::Object::Unbox(boxed));
    return KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_Compare(
        &lhs, &rhs,
        TV_METHOD(KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(KorvaEngine.NetworkViewID&, KorvaEngine.NetworkViewID&)));
}

TV_BODY(KorvaEngine_NetworkViewID_ToString)
{
    TV_METHOD_INIT(KorvaEngine_NetworkViewID_ToString);
    (void)method;
    KorvaEngine_NetworkViewID value = *self;
    return KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_GetString(
        &value, TV_METHOD(KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_GetString(KorvaEngine.NetworkViewID&)));
}

// NetworkView -----------------------------------------------------------------------

TV_BODY(KorvaEngine_NetworkView_Find)
{
    TV_METHOD_INIT(KorvaEngine_NetworkView_Find);
    (void)method;
    return KorvaEngine_NetworkView_INTERNAL_CALL_Find(&viewID,
                                                      TV_METHOD(KorvaEngine.NetworkView::INTERNAL_CALL_Find(KorvaEngine.NetworkViewID&)));
}
