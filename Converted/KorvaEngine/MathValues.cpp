// Bodies of the scalar math, the 4x4 matrix, curve keys, layer masks, bounds
// and colours. Converted code builds with -ffp-contract=off, so every
// operation below rounds as written; conversions to int saturate (NaN 0).

#include <cmath>
#include <cstring>

#include "ApiSupport.h"
#include "Runtime/Math/FloatConversion.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

// The engine reads and writes these in place.
static_assert(sizeof(KorvaEngine_Matrix4x4) == 64);
// Four floats: time, value and the two slopes. That leaves no room for a tangent mode, which is
// why its accessors below store nothing.
static_assert(sizeof(KorvaEngine_Keyframe) == 16);
static_assert(sizeof(KorvaEngine_LayerMask) == 4);
// Two vectors of three floats, centre and extents, 12 bytes each; no separate minimum, maximum or
// size is stored.
static_assert(sizeof(KorvaEngine_Bounds) == 24);
static_assert(sizeof(KorvaEngine_Color) == 16);
static_assert(sizeof(KorvaEngine_Color32) == 4);

namespace
{
// One of these two becomes Mathf.MinPositive in the static constructor, chosen by the flag below.
// Approximately builds its tolerance near zero on it.
constexpr float kSmallestNormalFloat = 1.17549435e-38f;
constexpr float kSmallestDenormalFloat = 1.4e-45f;
// Denormals are flushed to zero on the processors this runs on.
constexpr bool kFlushesDenormalsToZero = true;

// The class library's float hash: the bit pattern as a signed integer.
int32_t MathFloatBits(float value)
{
    int32_t bits = 0;
    // Copying the bytes reads the bit pattern without breaking the aliasing rules and without
    // converting the value: 1.0f gives 0x3F800000, not 1.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Half to even in double, as the class library rounds.
double MathRoundHalfEven(float f)
{
    // Widening to double is exact and keeps the later 0.5 from rounding the sum. In float,
    // 0.49999997 + 0.5 would round to 1 and floor to 1; in double it stays below 1 and gives 0.
    const double d = double(f);
    double integral = 0.0;
    // Both parts carry the sign of the input: -2.5 splits into -2 and -0.5, hence the separate
    // negative branch below.
    const double fraction = std::modf(d, &integral);
    // NaN fails this test and takes the negative branch, where ceil returns it as NaN.
    if (f >= 0.0f)
    {
        if (fraction != 0.5)
            return std::floor(d + 0.5);
        // Only exact ties get here. 2.5 has the even integral 2 and stays 2; 3.5 has the odd
        // integral 3 and steps up to 4.
        return std::fmod(integral, 2.0) == 0.0 ? integral : integral + 1.0;
    }
    if (fraction != -0.5)
        return std::ceil(d - 0.5);
    // The mirror case: -2.5 stays -2, while -3.5 steps away from zero to -4.
    return std::fmod(integral, 2.0) == 0.0 ? integral : integral - 1.0;
}

// Reads an element by its place in memory, which runs column by column: index = row + column * 4.
// There is no range check, so callers must keep the index within 0 to 15.
float MatrixElement(const KorvaEngine_Matrix4x4* m, int32_t index)
{
    float elements[16];
    std::memcpy(elements, m, sizeof elements);
    return elements[index];
}

int32_t MathVector4Hash(float x, float y, float z, float w)
{
    // Each component is shifted differently, so that swapping two unequal ones normally changes
    // the hash: a 1.0 in x contributes 0x3F800000, the same value in y 0xFE000000. The right
    // shifts act on signed integers and so carry the sign bit down.
    return MathFloatBits(x) ^ (MathFloatBits(y) << 2) ^ (MathFloatBits(z) >> 2) ^ (MathFloatBits(w) >> 1);
}

int32_t MathVector3Hash(const KorvaEngine_Vector3& v)
{
    return MathFloatBits(v.x) ^ (MathFloatBits(v.y) << 2) ^ (MathFloatBits(v.z) >> 2);
}

// The class library's float equality: NaN equals NaN, +0 equals -0.
bool MathFloatEquals(float a, float b)
{
    return a == b || (std::isnan(a) && std::isnan(b));
}

TarvicObject* BoxFloat(TarvicClass* single, float value)
{
    return tarvic::vm::Object::Box(single, &value);
}
} // namespace

// Mathf -----------------------------------------------------------------------------

TV_BODY(KorvaEngine_Mathf_cctor)
{
    TV_METHOD_INIT(KorvaEngine_Mathf_cctor);
    (void)method;
    // Running inside the class's initialisation: its data, not StaticFieldsOf.
    static_cast<KorvaEngine_Mathf_StaticFields*>(tarvic::vm::Class::GetStaticFieldData(TV_CLASS(KorvaEngine.Mathf)))->MinPositive =
        kFlushesDenormalsToZero ? kSmallestNormalFloat : kSmallestDenormalFloat;
}

TV_BODY(KorvaEngine_Mathf_Sin)
{
    (void)method;
    // Computes in double and rounds to float once at the end. The float overload of sin may differ
    // in the last bit, so the casts are part of the result. Cos and Pow do the same.
    return float(std::sin(double(f)));
}

TV_BODY(KorvaEngine_Mathf_Cos)
{
    (void)method;
    return float(std::cos(double(f)));
}

TV_BODY(KorvaEngine_Mathf_Sqrt)
{
    (void)method;
    // Stays in float, as a square root is correctly rounded there already. A negative input gives
    // NaN.
    return std::sqrt(f);
}

TV_BODY(KorvaEngine_Mathf_Abs)
{
    (void)method;
    return std::fabs(f);
}

TV_BODY(KorvaEngine_Mathf_Pow)
{
    (void)method;
    return float(std::pow(double(f), double(p)));
}

TV_BODY(KorvaEngine_Mathf_Log)
{
    (void)method;
    // Logarithm to base p as a quotient of natural logs: f = 8 and p = 2 give 3 after rounding to
    // float.
    const double quotient = std::log(double(f)) / std::log(double(p));
    // Replaces a negative zero by a positive one. With f = 1 and p = 0.5 the quotient is 0 /
    // -0.693, which is -0.0, and the method returns +0.
    return quotient == 0.0 ? 0.0f : float(quotient);
}

TV_BODY(KorvaEngine_Mathf_Ceil)
{
    (void)method;
    return std::ceil(f);
}

TV_BODY(KorvaEngine_Mathf_Floor)
{
    (void)method;
    return std::floor(f);
}

TV_BODY(KorvaEngine_Mathf_CeilInt)
{
    (void)method;
    // Rounds up before converting: 1.2 gives 2 and -1.5 gives -1. A value beyond the range, such
    // as 3e9, ends at 2147483647.
    return korva::SaturatingTruncate<int32_t>(std::ceil(f));
}

TV_BODY(KorvaEngine_Mathf_FloorInt)
{
    (void)method;
    // The floor matters for negative input: -1.2 gives -2, where the conversion alone would
    // truncate to -1.
    return korva::SaturatingTruncate<int32_t>(std::floor(f));
}

TV_BODY(KorvaEngine_Mathf_Round)
{
    (void)method;
    return float(MathRoundHalfEven(f));
}

TV_BODY(KorvaEngine_Mathf_RoundInt)
{
    (void)method;
    // The rounded double goes straight to the integer conversion, with no step through float. Ties
    // go to even as in Round, so 0.5 gives 0 and 1.5 gives 2.
    return korva::SaturateToInt32(MathRoundHalfEven(f));
}

TV_BODY(KorvaEngine_Mathf_Sign)
{
    (void)method;
    // Zero counts as positive, and so does -0.0, since it compares equal to 0. NaN fails the
    // comparison and needs its own test to give 1.
    return f >= 0.0f || std::isnan(f) ? 1.0f : -1.0f;
}

TV_BODY(KorvaEngine_Mathf_Clamp)
{
    (void)method;
    // The lower bound is tested first, which decides the result if the bounds are crossed: with
    // min 5 and max 1, a value of 3 gives 5 and a value of 7 gives 1. NaN fails both tests and
    // comes back unchanged.
    if (value < min)
        return min;
    if (value > max)
        return max;
    return value;
}

TV_BODY(KorvaEngine_Mathf_ClampUnit)
{
    (void)method;
    // NaN passes through here too, so callers must deal with it; the Color32 conversion leaves
    // that to its integer step.
    if (value < 0.0f)
        return 0.0f;
    if (value > 1.0f)
        return 1.0f;
    return value;
}

TV_BODY(KorvaEngine_Mathf_Approximately)
{
    TV_METHOD_INIT(KorvaEngine_Mathf_Approximately);
    (void)method;
    const float minPositive = tarvic::codegen::StaticFieldsOf<KorvaEngine_Mathf_StaticFields>(TV_CLASS(KorvaEngine.Mathf))->MinPositive;
    // The tolerance grows with the larger magnitude: around 1000 it is 1000 * 1e-6 = 0.001.
    const float larger = std::fabs(a) > std::fabs(b) ? std::fabs(a) : std::fabs(b);
    const float relative = larger * 1e-6f;
    // Near zero the relative part shrinks to nothing, and the strict comparison below would then
    // reject even equal values. This floor, about 9.4e-38, makes 0 and 0 compare as equal.
    const float floor = minPositive * 8.0f;
    const float tolerance = relative > floor ? relative : floor;
    return std::fabs(b - a) < tolerance;
}

TV_BODY(KorvaEngine_Mathf_Min)
{
    (void)method;
    // If either input is NaN the comparison is false and b is returned: (NaN, 1) gives 1, but (1,
    // NaN) gives NaN. The float Max behaves the same way.
    return a < b ? a : b;
}

TV_BODY(KorvaEngine_Mathf_Max_Single_Single)
{
    (void)method;
    return a > b ? a : b;
}

TV_BODY(KorvaEngine_Mathf_Max_Int32_Int32)
{
    (void)method;
    return a <= b ? b : a;
}

TV_BODY(KorvaEngine_Mathf_Lerp)
{
    TV_METHOD_INIT(KorvaEngine_Mathf_Lerp);
    (void)method;
    // t is clamped, so there is no extrapolation: from 10 to 20, t = 1.5 gives 20. The end is
    // computed as (b - a) + a, which rounding can leave slightly off b when the magnitudes differ
    // widely.
    return (b - a) * KorvaEngine_Mathf_ClampUnit(t, TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single))) + a;
}

TV_BODY(KorvaEngine_Mathf_InverseInterpolate)
{
    (void)method;
    // Equal ends would divide by zero below; they give 0 whatever the value is.
    if (a == b)
        return 0.0f;
    // Works for a descending range as well: a = 20, b = 10 and value = 15 give -5 / -10 = 0.5.
    const float v = (value - a) / (b - a);
    if (v < 0.0f)
        return 0.0f;
    // Written so that a NaN fraction, which fails both comparisons, ends as 1.
    return v < 1.0f ? v : 1.0f;
}

TV_BODY(KorvaEngine_Mathf_Wrap)
{
    (void)method;
    // Floor rather than truncation brings negative input into range too: t = -1 with length 3
    // gives -1 + 3 = 2, and t = 7 gives 7 - 6 = 1.
    return t - std::floor(t / length) * length;
}

// One step of a critically damped spring towards the target. The caller keeps currentVelocity
// between steps, as it is read and rewritten each time.
TV_BODY(KorvaEngine_Mathf_DampTowards)
{
    (void)method;
    // The lower limit keeps omega finite: a smoothTime of zero or less acts as 0.0001, so omega is
    // at most about 20000.
    const float st = smoothTime > 0.0001f ? smoothTime : 0.0001f;
    const float omega = 2.0f / st;
    const float x = omega * deltaTime;
    const float decay = 1.0f / (((x + 1.0f) + x * (x * 0.48f)) + x * (x * (x * 0.235f)));
    float change = current - target;
    // Caps the distance that one step works on, and so the speed: a smooth time of 0.5 and a
    // maxSpeed of 10 allow 5 units.
    const float limit = st * maxSpeed;
    if (change < -limit)
        change = -limit;
    else if (change > limit)
        change = limit;
    // Taken from the limited change. Without a limit this is the target again, up to rounding;
    // with one it is a nearer point on the way there.
    const float goal = current - change;
    const float temp = (*currentVelocity + omega * change) * deltaTime;
    float output = goal + (change + temp) * decay;
    // The new velocity goes into a local first, because the else branch below still needs the old
    // one through the pointer.
    float velocity = 0.0f;
    // True when the step has reached or passed the target: rising with the output above it, or not
    // rising with the output at or below it. The output then lands exactly on the target instead
    // of swinging past it.
    if ((target - current > 0.0f) == (output > target))
    {
        output = target;
        velocity = (target - target) / deltaTime;
    }
    else
    {
        velocity = (*currentVelocity - omega * temp) * decay;
    }
    *currentVelocity = velocity;
    return output;
}

// Matrix4x4 -------------------------------------------------------------------------

TV_BODY(KorvaEngine_Matrix4x4_get_Item_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Matrix4x4_get_Item_Int32);
    (void)method;
    // MatrixElement does not check its index, so the range is tested before the read.
    if (index < 0 || index > 15)
    {
        TarvicObject* exception = tarvic::vm::Object::New(TV_CLASS(System.IndexOutOfRangeException));
        System_IndexOutOfRangeException_ctor(reinterpret_cast<System_IndexOutOfRangeException*>(exception), TV_STR("Invalid matrix index!"),
                                             TV_METHOD(System.IndexOutOfRangeException::.ctor(System.String)));
        tarvic::vm::Exception::Raise(exception);
    }
    return MatrixElement(self, index);
}

TV_BODY(KorvaEngine_Matrix4x4_get_Item_Int32_Int32)
{
    TV_METHOD_INIT(KorvaEngine_Matrix4x4_get_Item_Int32_Int32);
    (void)method;
    // Column-major index: row 1, column 2 is element 9. Only the combined index is checked, so row
    // 4 of column 0 reads element 4, which is row 0 of column 1.
    return KorvaEngine_Matrix4x4_get_Item_Int32(self, row + column * 4, TV_METHOD(KorvaEngine.Matrix4x4::get_Item(System.Int32)));
}

// A column is four neighbours in memory: column 2 is elements 8 to 11. A column outside 0 to 3
// gives a first index below 0 or above 15, so get_Item raises.
TV_BODY(KorvaEngine_Matrix4x4_Column)
{
    TV_METHOD_INIT(KorvaEngine_Matrix4x4_Column);
    (void)method;
    const TarvicMethodInfo* element = TV_METHOD(KorvaEngine.Matrix4x4::get_Item(System.Int32));
    return KorvaEngine_Vector4{
        KorvaEngine_Matrix4x4_get_Item_Int32(self, i * 4, element), KorvaEngine_Matrix4x4_get_Item_Int32(self, i * 4 + 1, element),
        KorvaEngine_Matrix4x4_get_Item_Int32(self, i * 4 + 2, element), KorvaEngine_Matrix4x4_get_Item_Int32(self, i * 4 + 3, element)};
}

TV_BODY(KorvaEngine_Matrix4x4_TransformPointAffine)
{
    (void)method;
    // Uses the top three rows only, with no division by a fourth coordinate, so it suits matrices
    // whose bottom row is 0, 0, 0, 1. The translation is added after the bracketed sum; regrouping
    // the terms could change the last bits.
    return KorvaEngine_Vector3{self->e03 + (v.x * self->e00 + v.y * self->e01 + v.z * self->e02),
                               self->e13 + (v.x * self->e10 + v.y * self->e11 + v.z * self->e12),
                               self->e23 + (v.x * self->e20 + v.y * self->e21 + v.z * self->e22)};
}

TV_BODY(KorvaEngine_Matrix4x4_GetHashCode)
{
    (void)method;
    int32_t h[4];
    // Hashes each column as a four-component vector, then mixes the four results with the same
    // shifts as the components.
    for (int k = 0; k < 4; ++k)
        h[k] = MathVector4Hash(MatrixElement(self, 4 * k), MatrixElement(self, 4 * k + 1), MatrixElement(self, 4 * k + 2),
                               MatrixElement(self, 4 * k + 3));
    return h[0] ^ (h[1] << 2) ^ (h[2] >> 2) ^ (h[3] >> 1);
}

TV_BODY(KorvaEngine_Matrix4x4_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Matrix4x4_Equals);
    (void)method;
    // The class must match exactly before the unboxing below, which reads the object's data as a
    // matrix. Null and other types are simply unequal.
    if (other == nullptr || reinterpret_cast<TarvicObject*>(other)->klass != TV_CLASS(KorvaEngine.Matrix4x4))
        return false;
    auto* that = static_cast<KorvaEngine_Matrix4x4*>(tarvic::vm::Object::Unbox(reinterpret_cast<TarvicObject*>(other)));
    const TarvicMethodInfo* column = TV_METHOD(KorvaEngine.Matrix4x4::Column(System.Int32));
    for (int32_t k = 0; k < 4; ++k)
    {
        KorvaEngine_Vector4 mine = KorvaEngine_Matrix4x4_Column(self, k, column);
        KorvaEngine_Vector4 theirs = KorvaEngine_Matrix4x4_Column(that, k, column);
        // Vector4's Equals takes an object, so the other matrix's column is boxed for each
        // comparison. The loop stops at the first column that differs.
        TarvicObject* boxed = tarvic::vm::Object::Box(TV_CLASS(KorvaEngine.Vector4), &theirs);
        if (!KorvaEngine_Vector4_Equals(&mine, reinterpret_cast<System_Object*>(boxed),
                                        TV_METHOD(KorvaEngine.Vector4::Equals(System.Object))))
            return false;
    }
    return true;
}

TV_BODY(KorvaEngine_Matrix4x4_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Matrix4x4_ToString);
    (void)method;
    // The arguments are laid out row by row, for reading, while storage is by column: row 1,
    // column 2 fills slot 6 from element 9.
    TarvicArray* args = tarvic::vm::Array::New(TV_CLASS(System.Object), 16);
    for (int32_t row = 0; row < 4; ++row)
        for (int32_t column = 0; column < 4; ++column)
            *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), uint32_t(row * 4 + column))) =
                BoxFloat(TV_CLASS(System.Single), MatrixElement(self, row + column * 4));
    return KorvaEngine_StringFormatting_Format(TV_STR("{0:F5}\t{1:F5}\t{2:F5}\t{3:F5}\n{4:F5}\t{5:F5}\t{6:F5}\t{7:F5}\n{8:F5}\t{9:F5}\t{10:"
                                                      "F5}\t{11:F5}\n{12:F5}\t{13:F5}\t{14:F5}\t{15:F5}\n"),
                                               args, TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

// Keyframe, LayerMask ---------------------------------------------------------------

TV_BODY(KorvaEngine_Keyframe_ctor_Single_Single)
{
    (void)method;
    *self = KorvaEngine_Keyframe{time, value, 0.0f, 0.0f};
}

// The slopes come from the caller here, while the two-argument form sets both to 0.
TV_BODY(KorvaEngine_Keyframe_ctor_Single_Single_Single_Single)
{
    (void)method;
    *self = KorvaEngine_Keyframe{time, value, inSlope, outSlope};
}

TV_BODY(KorvaEngine_Keyframe_get_time)
{
    (void)method;
    return self->m_Time;
}

TV_BODY(KorvaEngine_Keyframe_set_time)
{
    (void)method;
    self->m_Time = value;
}

TV_BODY(KorvaEngine_Keyframe_get_value)
{
    (void)method;
    return self->m_Value;
}

TV_BODY(KorvaEngine_Keyframe_set_value)
{
    (void)method;
    self->m_Value = value;
}

TV_BODY(KorvaEngine_Keyframe_get_inSlope)
{
    (void)method;
    return self->m_InSlope;
}

TV_BODY(KorvaEngine_Keyframe_set_inSlope)
{
    (void)method;
    self->m_InSlope = value;
}

TV_BODY(KorvaEngine_Keyframe_get_outSlope)
{
    (void)method;
    return self->m_OutSlope;
}

TV_BODY(KorvaEngine_Keyframe_set_outSlope)
{
    (void)method;
    self->m_OutSlope = value;
}

TV_BODY(KorvaEngine_Keyframe_get_tangentMode)
{
    (void)self;
    (void)method;
    // The key stores no mode, so this reads 0 even after a call to the setter, which discards its
    // value.
    return 0;
}

TV_BODY(KorvaEngine_Keyframe_set_tangentMode)
{
    (void)self;
    (void)value;
    (void)method;
}

TV_BODY(KorvaEngine_LayerMask_op_Implicit_LayerMask)
{
    (void)method;
    return mask.m_Bits;
}

TV_BODY(KorvaEngine_LayerMask_op_Implicit_Int32)
{
    (void)method;
    // The integer is taken as the bit mask itself, not as a layer number: layer 3 needs 1 << 3 =
    // 8. No bits are checked or changed in either direction.
    return KorvaEngine_LayerMask{intVal};
}

// Bounds ----------------------------------------------------------------------------

TV_BODY(KorvaEngine_Bounds_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_ctor);
    (void)method;
    self->m_Center = center;
    // Extents are half the size: a size of (2, 4, 6) is stored as (1, 2, 3). Every other member
    // works from the centre and these halves.
    self->m_Extents =
        KorvaEngine_Vector3_op_Multiply(size, 0.5f, TV_METHOD(KorvaEngine.Vector3::op_Multiply(KorvaEngine.Vector3, System.Single)));
}

TV_BODY(KorvaEngine_Bounds_get_center)
{
    (void)method;
    return self->m_Center;
}

TV_BODY(KorvaEngine_Bounds_set_center)
{
    (void)method;
    // Moves the box without resizing it, as the extents are relative to the centre.
    self->m_Center = value;
}

TV_BODY(KorvaEngine_Bounds_get_extents)
{
    (void)method;
    return self->m_Extents;
}

TV_BODY(KorvaEngine_Bounds_set_extents)
{
    (void)method;
    self->m_Extents = value;
}

TV_BODY(KorvaEngine_Bounds_get_size)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_get_size);
    (void)method;
    return KorvaEngine_Vector3_op_Multiply(self->m_Extents, 2.0f,
                                           TV_METHOD(KorvaEngine.Vector3::op_Multiply(KorvaEngine.Vector3, System.Single)));
}

TV_BODY(KorvaEngine_Bounds_set_size)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_set_size);
    (void)method;
    // The centre stays put, so the box grows or shrinks evenly on both sides.
    self->m_Extents =
        KorvaEngine_Vector3_op_Multiply(value, 0.5f, TV_METHOD(KorvaEngine.Vector3::op_Multiply(KorvaEngine.Vector3, System.Single)));
}

TV_BODY(KorvaEngine_Bounds_get_min)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_get_min);
    (void)method;
    // Derived on each call. Negative extents are not rejected anywhere in this type, and with them
    // this corner lies above the one from get_max.
    return KorvaEngine_Vector3_op_Subtraction(self->m_Center, self->m_Extents,
                                              TV_METHOD(KorvaEngine.Vector3::op_Subtraction(KorvaEngine.Vector3, KorvaEngine.Vector3)));
}

TV_BODY(KorvaEngine_Bounds_get_max)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_get_max);
    (void)method;
    return KorvaEngine_Vector3_op_Addition(self->m_Center, self->m_Extents,
                                           TV_METHOD(KorvaEngine.Vector3::op_Addition(KorvaEngine.Vector3, KorvaEngine.Vector3)));
}

// The new extents first, then the centre from them.
TV_BODY(KorvaEngine_Bounds_SetMinMax)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_SetMinMax);
    (void)method;
    // For min (0, 0, 0) and max (4, 2, 2) the extents become (2, 1, 1), and so does the centre.
    // Crossed corners are not swapped; they give negative extents.
    self->m_Extents = KorvaEngine_Vector3_op_Multiply(
        KorvaEngine_Vector3_op_Subtraction(max, min,
                                           TV_METHOD(KorvaEngine.Vector3::op_Subtraction(KorvaEngine.Vector3, KorvaEngine.Vector3))),
        0.5f, TV_METHOD(KorvaEngine.Vector3::op_Multiply(KorvaEngine.Vector3, System.Single)));
    self->m_Center = KorvaEngine_Vector3_op_Addition(min, self->m_Extents,
                                                     TV_METHOD(KorvaEngine.Vector3::op_Addition(KorvaEngine.Vector3, KorvaEngine.Vector3)));
}

TV_BODY(KorvaEngine_Bounds_Encapsulate)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_Encapsulate);
    (void)method;
    // Both old corners are computed before SetMinMax overwrites the fields they come from. On an
    // axis spanning 0 to 2, a point at 5 gives 0 to 5, so centre and extent are both 2.5; a point
    // inside leaves the corners as they are.
    const KorvaEngine_Vector3 low = KorvaEngine_Vector3_op_Subtraction(
        self->m_Center, self->m_Extents, TV_METHOD(KorvaEngine.Vector3::op_Subtraction(KorvaEngine.Vector3, KorvaEngine.Vector3)));
    const KorvaEngine_Vector3 high = KorvaEngine_Vector3_op_Addition(
        self->m_Center, self->m_Extents, TV_METHOD(KorvaEngine.Vector3::op_Addition(KorvaEngine.Vector3, KorvaEngine.Vector3)));
    KorvaEngine_Bounds_SetMinMax(
        self, KorvaEngine_Vector3_Min(low, point, TV_METHOD(KorvaEngine.Vector3::Min(KorvaEngine.Vector3, KorvaEngine.Vector3))),
        KorvaEngine_Vector3_Max(high, point, TV_METHOD(KorvaEngine.Vector3::Max(KorvaEngine.Vector3, KorvaEngine.Vector3))),
        TV_METHOD(KorvaEngine.Bounds::SetMinMax(KorvaEngine.Vector3, KorvaEngine.Vector3)));
}

TV_BODY(KorvaEngine_Bounds_GetHashCode)
{
    (void)method;
    // The shift keeps the hash from cancelling to 0 whenever centre and extents are equal, and
    // normally tells the two apart when swapped.
    return MathVector3Hash(self->m_Center) ^ (MathVector3Hash(self->m_Extents) << 2);
}

TV_BODY(KorvaEngine_Bounds_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_Equals);
    (void)method;
    if (other == nullptr || reinterpret_cast<TarvicObject*>(other)->klass != TV_CLASS(KorvaEngine.Bounds))
        return false;
    const auto* that = static_cast<const KorvaEngine_Bounds*>(tarvic::vm::Object::Unbox(reinterpret_cast<TarvicObject*>(other)));
    const TarvicMethodInfo* equals = TV_METHOD(KorvaEngine.Vector3::Equals(System.Object));
    // Local copies: Equals needs a mutable address for its own side, while the other side is boxed
    // because it takes an object.
    KorvaEngine_Vector3 center = self->m_Center;
    KorvaEngine_Vector3 otherCenter = that->m_Center;
    if (!KorvaEngine_Vector3_Equals(
            &center, reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(KorvaEngine.Vector3), &otherCenter)), equals))
        return false;
    KorvaEngine_Vector3 extents = self->m_Extents;
    KorvaEngine_Vector3 otherExtents = that->m_Extents;
    return KorvaEngine_Vector3_Equals(
        &extents, reinterpret_cast<System_Object*>(tarvic::vm::Object::Box(TV_CLASS(KorvaEngine.Vector3), &otherExtents)), equals);
}

TV_BODY(KorvaEngine_Bounds_op_Equality)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_op_Equality);
    (void)method;
    const TarvicMethodInfo* near = TV_METHOD(KorvaEngine.Vector3::op_Equality(KorvaEngine.Vector3, KorvaEngine.Vector3));
    // Goes through Vector3's own == operator, whereas Equals above goes through Vector3.Equals, so
    // a change to one of those affects only one of these.
    return KorvaEngine_Vector3_op_Equality(lhs.m_Center, rhs.m_Center, near) &&
           KorvaEngine_Vector3_op_Equality(lhs.m_Extents, rhs.m_Extents, near);
}

TV_BODY(KorvaEngine_Bounds_op_Inequality)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_op_Inequality);
    (void)method;
    // Defined as the negation of ==, so the two operators cannot disagree.
    return !KorvaEngine_Bounds_op_Equality(lhs, rhs, TV_METHOD(KorvaEngine.Bounds::op_Equality(KorvaEngine.Bounds, KorvaEngine.Bounds)));
}

TV_BODY(KorvaEngine_Bounds_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Bounds_ToString);
    (void)method;
    // Prints the stored halves, not the full size: a box of size 2 shows extents of 1.
    TarvicArray* args = tarvic::vm::Array::New(TV_CLASS(System.Object), 2);
    KorvaEngine_Vector3 center = self->m_Center;
    KorvaEngine_Vector3 extents = self->m_Extents;
    *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), 0)) =
        tarvic::vm::Object::Box(TV_CLASS(KorvaEngine.Vector3), &center);
    *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), 1)) =
        tarvic::vm::Object::Box(TV_CLASS(KorvaEngine.Vector3), &extents);
    return KorvaEngine_StringFormatting_Format(TV_STR("Center: {0}, Extents: {1}"), args,
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

// Color, Color32 --------------------------------------------------------------------

TV_BODY(KorvaEngine_Color_ctor_Single_Single_Single_Single)
{
    (void)method;
    *self = KorvaEngine_Color{r, g, b, a};
}

TV_BODY(KorvaEngine_Color_ctor_Single_Single_Single)
{
    (void)method;
    *self = KorvaEngine_Color{r, g, b, 1.0f};
}

TV_BODY(KorvaEngine_Color_get_red)
{
    (void)method;
    return KorvaEngine_Color{1.0f, 0.0f, 0.0f, 1.0f};
}

TV_BODY(KorvaEngine_Color_get_white)
{
    (void)method;
    return KorvaEngine_Color{1.0f, 1.0f, 1.0f, 1.0f};
}

TV_BODY(KorvaEngine_Color_get_black)
{
    (void)method;
    return KorvaEngine_Color{0.0f, 0.0f, 0.0f, 1.0f};
}

TV_BODY(KorvaEngine_Color_get_clear)
{
    (void)method;
    // Black with zero alpha, so it differs from get_black only in the last channel.
    return KorvaEngine_Color{0.0f, 0.0f, 0.0f, 0.0f};
}

TV_BODY(KorvaEngine_Color_op_Addition)
{
    (void)method;
    // Nothing is clamped, and alpha is added like the rest, so two opaque colours sum to an alpha
    // of 2. Out-of-range channels are cut back only when converted to Color32.
    return KorvaEngine_Color{a.r + b.r, a.g + b.g, a.b + b.b, a.a + b.a};
}

TV_BODY(KorvaEngine_Color_op_Subtraction)
{
    (void)method;
    return KorvaEngine_Color{a.r - b.r, a.g - b.g, a.b - b.b, a.a - b.a};
}

TV_BODY(KorvaEngine_Color_op_Multiply)
{
    (void)method;
    // The factor scales alpha as well, so halving a colour also halves its opacity.
    return KorvaEngine_Color{a.r * b, a.g * b, a.b * b, a.a * b};
}

TV_BODY(KorvaEngine_Color_op_Implicit)
{
    (void)method;
    return KorvaEngine_Vector4{c.r, c.g, c.b, c.a};
}

TV_BODY(KorvaEngine_Color_op_Equality)
{
    TV_METHOD_INIT(KorvaEngine_Color_op_Equality);
    (void)method;
    const TarvicMethodInfo* toVector = TV_METHOD(KorvaEngine.Color::op_Implicit(KorvaEngine.Color));
    // Compares as four-component vectors, so it follows Vector4's == operator and not the
    // per-channel test that Equals uses.
    return KorvaEngine_Vector4_op_Equality(KorvaEngine_Color_op_Implicit(lhs, toVector), KorvaEngine_Color_op_Implicit(rhs, toVector),
                                           TV_METHOD(KorvaEngine.Vector4::op_Equality(KorvaEngine.Vector4, KorvaEngine.Vector4)));
}

TV_BODY(KorvaEngine_Color_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Color_Equals);
    (void)method;
    if (other == nullptr || reinterpret_cast<TarvicObject*>(other)->klass != TV_CLASS(KorvaEngine.Color))
        return false;
    const auto* that = static_cast<const KorvaEngine_Color*>(tarvic::vm::Object::Unbox(reinterpret_cast<TarvicObject*>(other)));
    // MathFloatEquals lets two NaN channels match, so a colour that holds NaN still equals itself.
    return MathFloatEquals(self->r, that->r) && MathFloatEquals(self->g, that->g) && MathFloatEquals(self->b, that->b) &&
           MathFloatEquals(self->a, that->a);
}

TV_BODY(KorvaEngine_Color_GetHashCode)
{
    (void)method;
    return MathVector4Hash(self->r, self->g, self->b, self->a);
}

TV_BODY(KorvaEngine_Color_Lerp)
{
    TV_METHOD_INIT(KorvaEngine_Color_Lerp);
    (void)method;
    // Clamped once for all four channels, so the result stays between the two colours. The product
    // is added to a, so t = 0 returns a unchanged for finite channels.
    t = KorvaEngine_Mathf_ClampUnit(t, TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single)));
    return KorvaEngine_Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

TV_BODY(KorvaEngine_Color_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Color_ToString);
    (void)method;
    // Each float is boxed into the object array that the formatter takes, in the order r, g, b, a,
    // and shown with three decimals.
    TarvicArray* args = tarvic::vm::Array::New(TV_CLASS(System.Object), 4);
    const float channels[4] = {self->r, self->g, self->b, self->a};
    for (uint32_t i = 0; i < 4; ++i)
        *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), i)) =
            BoxFloat(TV_CLASS(System.Single), channels[i]);
    return KorvaEngine_StringFormatting_Format(TV_STR("RGBA({0:F3}, {1:F3}, {2:F3}, {3:F3})"), args,
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

TV_BODY(KorvaEngine_Color32_ctor)
{
    (void)method;
    *self = KorvaEngine_Color32{r, g, b, a};
}

// Truncation toward zero of the clamped channel times 255; NaN gives 0.
TV_BODY(KorvaEngine_Color32_op_Implicit_Color)
{
    TV_METHOD_INIT(KorvaEngine_Color32_op_Implicit_Color);
    (void)method;
    const TarvicMethodInfo* clamp = TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single));
    // 0.5 * 255 = 127.5 becomes 127, and 2.0 is first clamped to 1 and becomes 255. The clamp must
    // come before the cast to a byte, which would otherwise wrap; the mask changes nothing for
    // values from 0 to 255.
    auto channel = [clamp](float value)
    { return uint8_t(korva::SaturatingTruncate<int32_t>(KorvaEngine_Mathf_ClampUnit(value, clamp) * 255.0f) & 0xFF); };
    return KorvaEngine_Color32{channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

TV_BODY(KorvaEngine_Color32_op_Implicit_Color32)
{
    (void)method;
    // Dividing by 255 rather than 256 makes a full byte exactly 1.0; 128 becomes about 0.502.
    return KorvaEngine_Color{float(c.r) / 255.0f, float(c.g) / 255.0f, float(c.b) / 255.0f, float(c.a) / 255.0f};
}

TV_BODY(KorvaEngine_Color32_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Color32_ToString);
    (void)method;
    TarvicArray* args = tarvic::vm::Array::New(TV_CLASS(System.Object), 4);
    // Channels are boxed as bytes, so they print as whole numbers from 0 to 255, unlike the
    // decimals that Color prints.
    uint8_t channels[4] = {self->r, self->g, self->b, self->a};
    for (uint32_t i = 0; i < 4; ++i)
        *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(args, sizeof(void*), i)) =
            tarvic::vm::Object::Box(TV_CLASS(System.Byte), &channels[i]);
    return KorvaEngine_StringFormatting_Format(TV_STR("RGBA({0}, {1}, {2}, {3})"), args,
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}
