// Managed members of the legacy network's bit stream and message info and of
// the iOS notifications: the bit stream's overloads with their default
// maximum delta, the sending view of a message, and the fire date's
// conversion between DateTime ticks and seconds since 2001.

#include "ApiSupport.h"
#include "Runtime/Math/FloatConversion.h"
#include "tarvic-program.h"

namespace
{
// The float nearest to 0.00001.
constexpr float kNetworkDefaultMaxDelta = 1e-5f;
constexpr double kNotificationTicksPerSecond = 10000000.0;
// 2001-01-01 00:00:00 UTC in ticks since 0001-01-01.
constexpr int32_t kNotificationReferenceYear = 2001;
} // namespace

// Sent as 1 or 0; any non-zero word read back is true.
TV_BODY(KorvaEngine_BitStream_Serialize_BooleanRef)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_BooleanRef);
    (void)method;
    int32_t carried = *value ? 1 : 0;
    KorvaEngine_BitStream_Serializeb(self, &carried, TV_METHOD(KorvaEngine.BitStream::Serializeb(System.Int32&)));
    *value = carried != 0;
}

TV_BODY(KorvaEngine_BitStream_Serialize_CharRef)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_CharRef);
    (void)method;
    KorvaEngine_BitStream_Serializec(self, value, TV_METHOD(KorvaEngine.BitStream::Serializec(System.Char&)));
}

TV_BODY(KorvaEngine_BitStream_Serialize_Int16Ref)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_Int16Ref);
    (void)method;
    KorvaEngine_BitStream_Serializes(self, value, TV_METHOD(KorvaEngine.BitStream::Serializes(System.Int16&)));
}

TV_BODY(KorvaEngine_BitStream_Serialize_Int32Ref)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_Int32Ref);
    (void)method;
    KorvaEngine_BitStream_Serializei(self, value, TV_METHOD(KorvaEngine.BitStream::Serializei(System.Int32&)));
}

TV_BODY(KorvaEngine_BitStream_Serialize_SingleRef)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_SingleRef);
    (void)method;
    KorvaEngine_BitStream_Serializef(self, value, kNetworkDefaultMaxDelta,
                                     TV_METHOD(KorvaEngine.BitStream::Serializef(System.Single&, System.Single)));
}

TV_BODY(KorvaEngine_BitStream_Serialize_SingleRef_Single)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_SingleRef_Single);
    (void)method;
    KorvaEngine_BitStream_Serializef(self, value, maxDelta, TV_METHOD(KorvaEngine.BitStream::Serializef(System.Single&, System.Single)));
}

TV_BODY(KorvaEngine_BitStream_Serialize_QuaternionRef)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_QuaternionRef);
    (void)method;
    KorvaEngine_BitStream_INTERNAL_CALL_Serializeq(
        self, value, kNetworkDefaultMaxDelta,
        TV_METHOD(KorvaEngine.BitStream::INTERNAL_CALL_Serializeq(KorvaEngine.BitStream, KorvaEngine.Quaternion&, System.Single)));
}

TV_BODY(KorvaEngine_BitStream_Serialize_QuaternionRef_Single)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_QuaternionRef_Single);
    (void)method;
    KorvaEngine_BitStream_INTERNAL_CALL_Serializeq(
        self, value, maxDelta,
        TV_METHOD(KorvaEngine.BitStream::INTERNAL_CALL_Serializeq(KorvaEngine.BitStream, KorvaEngine.Quaternion&, System.Single)));
}

TV_BODY(KorvaEngine_BitStream_Serialize_Vector3Ref)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_Vector3Ref);
    (void)method;
    KorvaEngine_BitStream_INTERNAL_CALL_Serializev(
        self, value, kNetworkDefaultMaxDelta,
        TV_METHOD(KorvaEngine.BitStream::INTERNAL_CALL_Serializev(KorvaEngine.BitStream, KorvaEngine.Vector3&, System.Single)));
}

TV_BODY(KorvaEngine_BitStream_Serialize_Vector3Ref_Single)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_Vector3Ref_Single);
    (void)method;
    KorvaEngine_BitStream_INTERNAL_CALL_Serializev(
        self, value, maxDelta,
        TV_METHOD(KorvaEngine.BitStream::INTERNAL_CALL_Serializev(KorvaEngine.BitStream, KorvaEngine.Vector3&, System.Single)));
}

TV_BODY(KorvaEngine_BitStream_Serialize_NetworkPlayerRef)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_NetworkPlayerRef);
    (void)method;
    int32_t index = value->index;
    KorvaEngine_BitStream_Serializei(self, &index, TV_METHOD(KorvaEngine.BitStream::Serializei(System.Int32&)));
    value->index = index;
}

TV_BODY(KorvaEngine_BitStream_Serialize_NetworkViewIDRef)
{
    TV_METHOD_INIT(KorvaEngine_BitStream_Serialize_NetworkViewIDRef);
    (void)method;
    KorvaEngine_BitStream_INTERNAL_CALL_Serializen(
        self, viewID, TV_METHOD(KorvaEngine.BitStream::INTERNAL_CALL_Serializen(KorvaEngine.BitStream, KorvaEngine.NetworkViewID&)));
}

TV_BODY(KorvaEngine_NetworkMessageInfo_get_timestamp)
{
    TV_METHOD_INIT(KorvaEngine_NetworkMessageInfo_get_timestamp);
    (void)method;
    return self->m_TimeStamp;
}

TV_BODY(KorvaEngine_NetworkMessageInfo_get_sender)
{
    TV_METHOD_INIT(KorvaEngine_NetworkMessageInfo_get_sender);
    (void)method;
    return self->m_Sender;
}

TV_BODY(KorvaEngine_NetworkMessageInfo_get_networkView)
{
    TV_METHOD_INIT(KorvaEngine_NetworkMessageInfo_get_networkView);
    (void)method;
    KorvaEngine_NetworkViewID unassigned{};
    KorvaEngine_NetworkViewID_INTERNAL_get_unassigned(
        &unassigned, TV_METHOD(KorvaEngine.NetworkViewID::INTERNAL_get_unassigned(KorvaEngine.NetworkViewID&)));
    if (KorvaEngine_NetworkViewID_INTERNAL_CALL_Internal_Compare(
            &self->m_ViewID, &unassigned,
            TV_METHOD(KorvaEngine.NetworkViewID::INTERNAL_CALL_Internal_Compare(KorvaEngine.NetworkViewID&, KorvaEngine.NetworkViewID&))))
    {
        KorvaEngine_DebugLog_LogError_Object(
            reinterpret_cast<System_Object*>(TV_STR("The network message info has no network view assigned.")),
            TV_METHOD(KorvaEngine.DebugLog::LogError(System.Object)));
        return KorvaEngine_NetworkMessageInfo_NullNetworkView(TV_METHOD(KorvaEngine.NetworkMessageInfo::NullNetworkView()));
    }
    return KorvaEngine_NetworkView_INTERNAL_CALL_Find(&self->m_ViewID,
                                                      TV_METHOD(KorvaEngine.NetworkView::INTERNAL_CALL_Find(KorvaEngine.NetworkViewID&)));
}

TV_BODY(KorvaEngine_iOS_LocalNotification_cctor)
{
    TV_METHOD_INIT(KorvaEngine_iOS_LocalNotification_cctor);
    (void)method;
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_iOS_LocalNotification_StaticFields>(TV_CLASS(KorvaEngine.iOS.LocalNotification));
    System_DateTime reference{};
    System_DateTime_ctor_Int32_Int32_Int32(&reference, kNotificationReferenceYear, 1, 1,
                                           TV_METHOD(System.DateTime::.ctor(System.Int32, System.Int32, System.Int32)));
    statics->referenceTicks = reference.ticks;
}

TV_BODY(KorvaEngine_iOS_LocalNotification_ctor)
{
    TV_METHOD_INIT(KorvaEngine_iOS_LocalNotification_ctor);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_iOS_LocalNotification_InitWrapper(self, TV_METHOD(KorvaEngine.iOS.LocalNotification::InitWrapper()));
}

// try { Destroy(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_iOS_LocalNotification_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_iOS_LocalNotification_Finalize);
    (void)method;
    try
    {
        KorvaEngine_iOS_LocalNotification_Destroy(self, TV_METHOD(KorvaEngine.iOS.LocalNotification::Destroy()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

// try { Destroy(); } finally { base.Finalize(); }
TV_BODY(KorvaEngine_iOS_RemoteNotification_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_iOS_RemoteNotification_Finalize);
    (void)method;
    try
    {
        KorvaEngine_iOS_RemoteNotification_Destroy(self, TV_METHOD(KorvaEngine.iOS.RemoteNotification::Destroy()));
    }
    catch (const TarvicExceptionWrapper&)
    {
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::Finalize()));
}

// The stored seconds as ticks, not converted to local time.
TV_BODY(KorvaEngine_iOS_LocalNotification_get_fireDate)
{
    TV_METHOD_INIT(KorvaEngine_iOS_LocalNotification_get_fireDate);
    (void)method;
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_iOS_LocalNotification_StaticFields>(TV_CLASS(KorvaEngine.iOS.LocalNotification));
    const double seconds = KorvaEngine_iOS_LocalNotification_GetFireDate(self, TV_METHOD(KorvaEngine.iOS.LocalNotification::GetFireDate()));
    System_DateTime value{};
    System_DateTime_ctor_Int64(&value, statics->referenceTicks + korva::SaturatingTruncate<int64_t>(seconds * kNotificationTicksPerSecond),
                               TV_METHOD(System.DateTime::.ctor(System.Int64)));
    return value;
}

// The value in universal time by the current zone, as seconds since 2001.
TV_BODY(KorvaEngine_iOS_LocalNotification_set_fireDate)
{
    TV_METHOD_INIT(KorvaEngine_iOS_LocalNotification_set_fireDate);
    (void)method;
    auto* statics =
        tarvic::codegen::StaticFieldsOf<KorvaEngine_iOS_LocalNotification_StaticFields>(TV_CLASS(KorvaEngine.iOS.LocalNotification));
    System_TimeZone* zone = System_TimeZone_get_CurrentTimeZone(TV_METHOD(System.TimeZone::get_CurrentTimeZone()));
    const System_DateTime universal =
        korva_api::CallVirtual<System_DateTime>(zone, TV_METHOD(System.TimeZone::ToUniversalTime(System.DateTime)), value);
    KorvaEngine_iOS_LocalNotification_SetFireDate(
        self, static_cast<double>(universal.ticks - statics->referenceTicks) / kNotificationTicksPerSecond,
        TV_METHOD(KorvaEngine.iOS.LocalNotification::SetFireDate(System.Double)));
}
