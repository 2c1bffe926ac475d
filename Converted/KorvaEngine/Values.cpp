// Bodies of the value types: vectors, rotations, planes, rays and
// rectangles, with the exact order of operations of their sums. Their texts
// are listed in Converted/KorvaEngine/README.md.

#include <cmath>
#include <cstring>

#include "libtarvic/include/vm/Array.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "tarvic-program.h"

namespace
{
// 9.99999944e-11, one step below the float nearest 1e-10.
constexpr uint32_t kVectorEqualityBits = 0x2EDBE6FEu;
// 1e-5, the smallest length normalisation divides by.
constexpr uint32_t kNormaliseBoundBits = 0x3727C5ACu;

// memcpy reinterprets the bits without breaking the aliasing rules. Keeping the bounds as bit
// patterns fixes the exact float compared against, with no rounding of a decimal literal in
// between.
float FloatOfBits(uint32_t bits)
{
    float value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// The class library's hash of a float: its bits as a signed integer.
int32_t FloatHash(float value)
{
    // 1.0f has the bits 0x3F800000, so its hash is 1065353216. This is no numeric conversion,
    // which would give 1.
    int32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The class library's float Equals: NaN equals NaN, otherwise ==.
bool FloatEquals(float a, float b)
{
    // The second half is needed because == is false for NaN against NaN. A NaN against a number
    // still gives false, and 0.0f equals -0.0f through ==.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// The shift is done unsigned so that bits may fall off the top; shifting a negative or overflowing
// signed value is undefined before C++20. The bits of 1.0f, 0x3F800000, shifted by 2 give
// 0xFE000000, which is -33554432.
int32_t ShiftLeft(int32_t value, int bits)
{
    return int32_t(uint32_t(value) << bits);
}

// An object array of the boxed values, in order.
template <typename T, size_t N> TarvicArray* BoxedArguments(TarvicClass* objectClass, TarvicClass* valueClass, const T (&values)[N])
{
    // N is deduced from the C array, so the managed array has exactly one slot for each value. T
    // must be the native type of valueClass, as with float and System.Single or int32_t and
    // System.Int32; nothing here checks that pairing.
    TarvicArray* arguments = tarvic::vm::Array::New(objectClass, int32_t(N));
    for (size_t i = 0; i < N; ++i)
    {
        // Box gets the address of this local copy, so the caller's const array is not handed out.
        T value = values[i];
        *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(arguments, sizeof(void*), i)) =
            tarvic::vm::Object::Box(valueClass, &value);
    }
    return arguments;
}

// Being noreturn lets the index getters end their default branch without returning a value, so
// Raise must not come back.
[[noreturn]] void RaiseIndex(TarvicClass* exceptionClass, System_String* message, const TarvicMethodInfo* constructor)
{
    // The constructor is a separate call after New and has to run before Raise, so that the
    // exception carries its message when it is thrown.
    TarvicObject* exception = tarvic::vm::Object::New(exceptionClass);
    System_IndexOutOfRangeException_ctor(reinterpret_cast<System_IndexOutOfRangeException*>(exception), message, constructor);
    tarvic::vm::Exception::Raise(exception);
}

// The box's value when the object is a box of exactly that value class.
template <typename T> const T* ValueOfBox(System_Object* other, TarvicClass* valueClass)
{
    // The null test comes first because klass is read through the pointer. Classes are compared by
    // identity, so a boxed Vector3 handed to Vector2's Equals yields nullptr and the Equals bodies
    // turn that into false.
    if (other == nullptr || reinterpret_cast<TarvicObject*>(other)->klass != valueClass)
        return nullptr;
    return static_cast<const T*>(tarvic::vm::Object::Unbox(reinterpret_cast<TarvicObject*>(other)));
}
} // namespace

// TV_BODY supplies the signature, so the names used in a body, such as self, method and the
// arguments, come from the declaration behind the macro. Instance methods reach their value
// through the self pointer and change it in place.
TV_BODY(KorvaEngine_Vector2_ctor)
{
    (void)method;
    self->x = x;
    self->y = y;
}

TV_BODY(KorvaEngine_Vector2_get_zero)
{
    (void)method;
    return KorvaEngine_Vector2{0.0f, 0.0f};
}

TV_BODY(KorvaEngine_Vector2_get_one)
{
    (void)method;
    return KorvaEngine_Vector2{1.0f, 1.0f};
}

TV_BODY(KorvaEngine_Vector2_get_up)
{
    (void)method;
    // Up is +y and right is +x, the same axes as in Vector3.
    return KorvaEngine_Vector2{0.0f, 1.0f};
}

TV_BODY(KorvaEngine_Vector2_get_right)
{
    (void)method;
    return KorvaEngine_Vector2{1.0f, 0.0f};
}

TV_BODY(KorvaEngine_Vector2_op_Addition)
{
    (void)method;
    return KorvaEngine_Vector2{a.x + b.x, a.y + b.y};
}

TV_BODY(KorvaEngine_Vector2_op_Subtraction)
{
    (void)method;
    return KorvaEngine_Vector2{a.x - b.x, a.y - b.y};
}

TV_BODY(KorvaEngine_Vector2_op_Multiply)
{
    (void)method;
    return KorvaEngine_Vector2{a.x * d, a.y * d};
}

TV_BODY(KorvaEngine_Vector2_op_Division)
{
    (void)method;
    // Each component is divided on its own rather than multiplied by 1 / d, which would round
    // twice and could change the last bit. There is no test for zero: by the IEEE rules a zero
    // divisor gives infinities, or NaN for 0 / 0.
    return KorvaEngine_Vector2{a.x / d, a.y / d};
}

TV_BODY(KorvaEngine_Vector2_op_Equality)
{
    (void)method;
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    // The squared distance is compared, which saves a root. A gap of 0.000005 on one axis squares
    // to 2.5e-11 and counts as equal; a gap of 0.00002 squares to 4e-10 and does not. Because this
    // is a tolerance, a == b and b == c do not imply a == c.
    return dx * dx + dy * dy < FloatOfBits(kVectorEqualityBits);
}

TV_BODY(KorvaEngine_Vector2_op_Inequality)
{
    (void)method;
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    // Written with >= instead of negating op_Equality. The two differ for NaN, where both
    // comparisons are false.
    return dx * dx + dy * dy >= FloatOfBits(kVectorEqualityBits);
}

TV_BODY(KorvaEngine_Vector2_get_Item)
{
    // Bodies that use TV_CLASS, TV_STR or TV_METHOD open with TV_METHOD_INIT and their own name;
    // bodies that use none of these leave it out. Keep that line first when adding such a use.
    TV_METHOD_INIT(KorvaEngine_Vector2_get_Item);
    (void)method;
    switch (index)
    {
    case 0:
        return self->x;
    case 1:
        return self->y;
    // Negative indices land here as well as those from 2 up.
    default:
        RaiseIndex(TV_CLASS(System.IndexOutOfRangeException), TV_STR("Invalid Vector2 index!"),
                   TV_METHOD(System.IndexOutOfRangeException::.ctor(System.String)));
    }
}

TV_BODY(KorvaEngine_Vector2_set_Item)
{
    TV_METHOD_INIT(KorvaEngine_Vector2_set_Item);
    (void)method;
    switch (index)
    {
    case 0:
        self->x = value;
        break;
    case 1:
        self->y = value;
        break;
    // The exception is raised before anything is stored, so a bad index leaves the vector as it
    // was.
    default:
        RaiseIndex(TV_CLASS(System.IndexOutOfRangeException), TV_STR("Invalid Vector2 index!"),
                   TV_METHOD(System.IndexOutOfRangeException::.ctor(System.String)));
    }
}

TV_BODY(KorvaEngine_Vector2_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Vector2_Equals);
    (void)method;
    // Equals is stricter than op_Equality: it has no tolerance, so (0, 0) and (0.000005, 0) are ==
    // but not Equals. It also treats NaN components as equal, which op_Equality does not.
    const auto* box = ValueOfBox<KorvaEngine_Vector2>(other, TV_CLASS(KorvaEngine.Vector2));
    return box != nullptr && FloatEquals(self->x, box->x) && FloatEquals(self->y, box->y);
}

TV_BODY(KorvaEngine_Vector2_GetHashCode)
{
    (void)method;
    // Shifting y makes the order of the components count: (1, 0) hashes to 0x3F800000 and (0, 1)
    // to 0xFE000000. Without the shift, swapped components would collide, and x equal to y would
    // give 0.
    return FloatHash(self->x) ^ ShiftLeft(FloatHash(self->y), 2);
}

TV_BODY(KorvaEngine_Vector2_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Vector2_ToString);
    (void)method;
    // The order here must match the numbered placeholders of the format text. F2 is the .NET
    // fixed-point format with two decimals.
    const float values[] = {self->x, self->y};
    return KorvaEngine_StringFormatting_Format(TV_STR("({0:F2}, {1:F2})"),
                                               BoxedArguments(TV_CLASS(System.Object), TV_CLASS(System.Single), values),
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

TV_BODY(KorvaEngine_Vector2_get_magnitude)
{
    (void)method;
    // For (3, 4) this is the root of 9 + 16, which is 5.
    return std::sqrt(self->x * self->x + self->y * self->y);
}

TV_BODY(KorvaEngine_Vector2_get_squaredLength)
{
    (void)method;
    // The same sum as get_magnitude without the root, 25 for (3, 4). It suits comparisons,
    // provided the other side is squared too.
    return self->x * self->x + self->y * self->y;
}

TV_BODY(KorvaEngine_Vector2_Scale)
{
    (void)method;
    // Multiplies component by component and gives a vector, unlike Dot, which adds the products:
    // (2, 3) and (4, 5) scale to (8, 15), while their dot is 23.
    return KorvaEngine_Vector2{a.x * b.x, a.y * b.y};
}

TV_BODY(KorvaEngine_Vector2_Dot)
{
    (void)method;
    return lhs.x * rhs.x + lhs.y * rhs.y;
}

// The suffix of the two conversions names the source type, not the result: this one gives a
// Vector2 and drops z.
TV_BODY(KorvaEngine_Vector2_op_Implicit_Vector3)
{
    (void)method;
    return KorvaEngine_Vector2{v.x, v.y};
}

TV_BODY(KorvaEngine_Vector2_op_Implicit_Vector2)
{
    (void)method;
    // z is filled with 0, so a Vector3 sent to Vector2 and back loses its z.
    return KorvaEngine_Vector3{v.x, v.y, 0.0f};
}

TV_BODY(KorvaEngine_Vector3_ctor_Single_Single_Single)
{
    (void)method;
    self->x = x;
    self->y = y;
    self->z = z;
}

TV_BODY(KorvaEngine_Vector3_get_zero)
{
    (void)method;
    return KorvaEngine_Vector3{0.0f, 0.0f, 0.0f};
}

TV_BODY(KorvaEngine_Vector3_get_one)
{
    (void)method;
    return KorvaEngine_Vector3{1.0f, 1.0f, 1.0f};
}

TV_BODY(KorvaEngine_Vector3_get_up)
{
    (void)method;
    // The named directions fix the axes: right is +x, up is +y and forward is +z, with left, down
    // and back as their negatives.
    return KorvaEngine_Vector3{0.0f, 1.0f, 0.0f};
}

TV_BODY(KorvaEngine_Vector3_get_down)
{
    (void)method;
    return KorvaEngine_Vector3{0.0f, -1.0f, 0.0f};
}

TV_BODY(KorvaEngine_Vector3_get_right)
{
    (void)method;
    return KorvaEngine_Vector3{1.0f, 0.0f, 0.0f};
}

TV_BODY(KorvaEngine_Vector3_get_left)
{
    (void)method;
    return KorvaEngine_Vector3{-1.0f, 0.0f, 0.0f};
}

TV_BODY(KorvaEngine_Vector3_get_forward)
{
    (void)method;
    return KorvaEngine_Vector3{0.0f, 0.0f, 1.0f};
}

TV_BODY(KorvaEngine_Vector3_get_back)
{
    (void)method;
    return KorvaEngine_Vector3{0.0f, 0.0f, -1.0f};
}

TV_BODY(KorvaEngine_Vector3_op_Addition)
{
    (void)method;
    return KorvaEngine_Vector3{a.x + b.x, a.y + b.y, a.z + b.z};
}

TV_BODY(KorvaEngine_Vector3_op_Subtraction)
{
    (void)method;
    return KorvaEngine_Vector3{a.x - b.x, a.y - b.y, a.z - b.z};
}

TV_BODY(KorvaEngine_Vector3_op_Multiply)
{
    (void)method;
    return KorvaEngine_Vector3{a.x * d, a.y * d, a.z * d};
}

TV_BODY(KorvaEngine_Vector3_op_Division)
{
    (void)method;
    return KorvaEngine_Vector3{a.x / d, a.y / d, a.z / d};
}

TV_BODY(KorvaEngine_Vector3_op_Equality)
{
    (void)method;
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    const float dz = lhs.z - rhs.z;
    // The brackets state the grouping used by the sums in this document: x and y first, then z.
    // Float addition is not associative, so another grouping can change the last bit and flip a
    // result close to the bound.
    return (dx * dx + dy * dy) + dz * dz < FloatOfBits(kVectorEqualityBits);
}

TV_BODY(KorvaEngine_Vector3_op_Inequality)
{
    (void)method;
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    const float dz = lhs.z - rhs.z;
    // As with Vector2, a NaN component makes both this and op_Equality false, so neither may be
    // replaced by the negation of the other.
    return (dx * dx + dy * dy) + dz * dz >= FloatOfBits(kVectorEqualityBits);
}

TV_BODY(KorvaEngine_Vector3_get_Item)
{
    TV_METHOD_INIT(KorvaEngine_Vector3_get_Item);
    (void)method;
    switch (index)
    {
    case 0:
        return self->x;
    case 1:
        return self->y;
    case 2:
        return self->z;
    default:
        RaiseIndex(TV_CLASS(System.IndexOutOfRangeException), TV_STR("Invalid Vector3 index!"),
                   TV_METHOD(System.IndexOutOfRangeException::.ctor(System.String)));
    }
}

TV_BODY(KorvaEngine_Vector3_set_Item)
{
    TV_METHOD_INIT(KorvaEngine_Vector3_set_Item);
    (void)method;
    switch (index)
    {
    case 0:
        self->x = value;
        break;
    case 1:
        self->y = value;
        break;
    case 2:
        self->z = value;
        break;
    default:
        RaiseIndex(TV_CLASS(System.IndexOutOfRangeException), TV_STR("Invalid Vector3 index!"),
                   TV_METHOD(System.IndexOutOfRangeException::.ctor(System.String)));
    }
}

TV_BODY(KorvaEngine_Vector3_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Vector3_Equals);
    (void)method;
    const auto* box = ValueOfBox<KorvaEngine_Vector3>(other, TV_CLASS(KorvaEngine.Vector3));
    // Compares exactly, component by component, and stops at the first difference. The null test
    // must stay in front, since box is null for a null object or one of another class.
    return box != nullptr && FloatEquals(self->x, box->x) && FloatEquals(self->y, box->y) && FloatEquals(self->z, box->z);
}

TV_BODY(KorvaEngine_Vector3_GetHashCode)
{
    (void)method;
    // The right shift works on a signed value and so copies the sign bit on the usual compilers: z
    // = -1 has the bits 0xBF800000 and contributes 0xEFE00000. Shifting it as unsigned would give
    // 0x2FE00000 and another hash.
    return FloatHash(self->x) ^ ShiftLeft(FloatHash(self->y), 2) ^ (FloatHash(self->z) >> 2);
}

TV_BODY(KorvaEngine_Vector3_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Vector3_ToString);
    (void)method;
    const float values[] = {self->x, self->y, self->z};
    return KorvaEngine_StringFormatting_Format(TV_STR("({0:F2}, {1:F2}, {2:F2})"),
                                               BoxedArguments(TV_CLASS(System.Object), TV_CLASS(System.Single), values),
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

TV_BODY(KorvaEngine_Vector3_ctor_Single_Single)
{
    (void)method;
    self->x = x;
    self->y = y;
    // z is written explicitly, so the result does not depend on what the memory at self held
    // before.
    self->z = 0.0f;
}

TV_BODY(KorvaEngine_Vector3_get_magnitude)
{
    (void)method;
    return std::sqrt((self->x * self->x + self->y * self->y) + self->z * self->z);
}

TV_BODY(KorvaEngine_Vector3_get_sqrMagnitude)
{
    (void)method;
    return (self->x * self->x + self->y * self->y) + self->z * self->z;
}

// The static form of get_magnitude, taking the vector by value, with the same grouping of the sum.
// Normalize measures its input with this one.
TV_BODY(KorvaEngine_Vector3_Magnitude)
{
    (void)method;
    return std::sqrt((a.x * a.x + a.y * a.y) + a.z * a.z);
}

TV_BODY(KorvaEngine_Vector3_SqrMagnitude)
{
    (void)method;
    // Leaves out the root, so a length test against r has to compare with r * r.
    return (a.x * a.x + a.y * a.y) + a.z * a.z;
}

TV_BODY(KorvaEngine_Vector3_Dot)
{
    (void)method;
    // For unit vectors this is the cosine of the angle between them: 1 for the same direction, 0
    // for a right angle, -1 for opposite ones. Plane_ctor and Plane_Raycast build on it.
    return (lhs.x * rhs.x + lhs.y * rhs.y) + lhs.z * rhs.z;
}

TV_BODY(KorvaEngine_Vector3_Distance)
{
    (void)method;
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    // From (1, 2, 3) to (4, 6, 3) the differences are -3, -4 and 0, and the distance is 5.
    // Swapping a and b gives the same result, since the differences are squared.
    return std::sqrt((dx * dx + dy * dy) + dz * dz);
}

TV_BODY(KorvaEngine_Vector3_Normalize)
{
    TV_METHOD_INIT(KorvaEngine_Vector3_Normalize);
    (void)method;
    // The length is taken once and divides each component: (0, 3, 4) has length 5 and becomes (0,
    // 0.6, 0.8).
    const float m = KorvaEngine_Vector3_Magnitude(value, TV_METHOD(KorvaEngine.Vector3::Magnitude(KorvaEngine.Vector3)));
    // A NaN length fails the test too.
    if (m > FloatOfBits(kNormaliseBoundBits))
        return KorvaEngine_Vector3{value.x / m, value.y / m, value.z / m};
    // A vector too short to give a reliable direction becomes zero instead of being blown up by a
    // tiny divisor. The comparison is strict, so a length of exactly the bound ends here too.
    // Callers must expect a zero vector as well as a unit one.
    return KorvaEngine_Vector3{0.0f, 0.0f, 0.0f};
}

TV_BODY(KorvaEngine_Vector3_get_normalized)
{
    TV_METHOD_INIT(KorvaEngine_Vector3_get_normalized);
    (void)method;
    // Passes a copy of the vector, so reading the property leaves self unchanged.
    return KorvaEngine_Vector3_Normalize(*self, TV_METHOD(KorvaEngine.Vector3::Normalize(KorvaEngine.Vector3)));
}

TV_BODY(KorvaEngine_Vector3_Lerp)
{
    TV_METHOD_INIT(KorvaEngine_Vector3_Lerp);
    (void)method;
    // t passes through ClampUnit before it is used, so the three components share the same
    // adjusted factor.
    t = KorvaEngine_Mathf_ClampUnit(t, TV_METHOD(KorvaEngine.Mathf::ClampUnit(System.Single)));
    // With a.x = 2, b.x = 10 and t = 0.25 this gives 2 + 8 * 0.25 = 4. For finite values t = 0
    // returns a exactly, while at t = 1 the rounding of b - a can leave the result a bit away from
    // b.
    return KorvaEngine_Vector3{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t};
}

TV_BODY(KorvaEngine_Vector3_Min)
{
    TV_METHOD_INIT(KorvaEngine_Vector3_Min);
    (void)method;
    // One method handle serves the three calls. Components are picked independently, so the result
    // may be neither input: (1, 5, 2) and (3, 4, 6) give (1, 4, 2). Min and Max together give the
    // corners of the box around two points.
    const TarvicMethodInfo* pick = TV_METHOD(KorvaEngine.Mathf::Min(System.Single, System.Single));
    return KorvaEngine_Vector3{KorvaEngine_Mathf_Min(lhs.x, rhs.x, pick), KorvaEngine_Mathf_Min(lhs.y, rhs.y, pick),
                               KorvaEngine_Mathf_Min(lhs.z, rhs.z, pick)};
}

TV_BODY(KorvaEngine_Vector3_Max)
{
    TV_METHOD_INIT(KorvaEngine_Vector3_Max);
    (void)method;
    // The counterpart of Vector3_Min: (1, 5, 2) and (3, 4, 6) give (3, 5, 6).
    const TarvicMethodInfo* pick = TV_METHOD(KorvaEngine.Mathf::Max(System.Single, System.Single));
    return KorvaEngine_Vector3{KorvaEngine_Mathf_Max_Single_Single(lhs.x, rhs.x, pick),
                               KorvaEngine_Mathf_Max_Single_Single(lhs.y, rhs.y, pick),
                               KorvaEngine_Mathf_Max_Single_Single(lhs.z, rhs.z, pick)};
}

TV_BODY(KorvaEngine_Vector4_ctor)
{
    (void)method;
    self->x = x;
    self->y = y;
    self->z = z;
    self->w = w;
}

TV_BODY(KorvaEngine_Vector4_get_zero)
{
    (void)method;
    return KorvaEngine_Vector4{0.0f, 0.0f, 0.0f, 0.0f};
}

TV_BODY(KorvaEngine_Vector4_op_Addition)
{
    (void)method;
    return KorvaEngine_Vector4{a.x + b.x, a.y + b.y, a.z + b.z, a.w + b.w};
}

TV_BODY(KorvaEngine_Vector4_op_Subtraction)
{
    (void)method;
    return KorvaEngine_Vector4{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w};
}

TV_BODY(KorvaEngine_Vector4_op_Multiply)
{
    (void)method;
    return KorvaEngine_Vector4{a.x * d, a.y * d, a.z * d, a.w * d};
}

TV_BODY(KorvaEngine_Vector4_op_Division)
{
    (void)method;
    return KorvaEngine_Vector4{a.x / d, a.y / d, a.z / d, a.w / d};
}

TV_BODY(KorvaEngine_Vector4_op_Equality)
{
    (void)method;
    const float dx = lhs.x - rhs.x;
    const float dy = lhs.y - rhs.y;
    const float dz = lhs.z - rhs.z;
    const float dw = lhs.w - rhs.w;
    // w counts like the other components and is added last, after the grouping used for Vector3.
    // The bound is on the whole squared distance, so small gaps on several axes add up.
    return ((dx * dx + dy * dy) + dz * dz) + dw * dw < FloatOfBits(kVectorEqualityBits);
}

TV_BODY(KorvaEngine_Vector4_get_Item)
{
    TV_METHOD_INIT(KorvaEngine_Vector4_get_Item);
    (void)method;
    switch (index)
    {
    case 0:
        return self->x;
    case 1:
        return self->y;
    case 2:
        return self->z;
    case 3:
        return self->w;
    default:
        RaiseIndex(TV_CLASS(System.IndexOutOfRangeException), TV_STR("Invalid Vector4 index!"),
                   TV_METHOD(System.IndexOutOfRangeException::.ctor(System.String)));
    }
}

TV_BODY(KorvaEngine_Vector4_set_Item)
{
    TV_METHOD_INIT(KorvaEngine_Vector4_set_Item);
    (void)method;
    switch (index)
    {
    case 0:
        self->x = value;
        break;
    case 1:
        self->y = value;
        break;
    case 2:
        self->z = value;
        break;
    case 3:
        self->w = value;
        break;
    default:
        RaiseIndex(TV_CLASS(System.IndexOutOfRangeException), TV_STR("Invalid Vector4 index!"),
                   TV_METHOD(System.IndexOutOfRangeException::.ctor(System.String)));
    }
}

TV_BODY(KorvaEngine_Vector4_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Vector4_Equals);
    (void)method;
    const auto* box = ValueOfBox<KorvaEngine_Vector4>(other, TV_CLASS(KorvaEngine.Vector4));
    // Exact comparison as in the smaller vectors, so two vectors that are == within the tolerance
    // can still fail Equals.
    return box != nullptr && FloatEquals(self->x, box->x) && FloatEquals(self->y, box->y) && FloatEquals(self->z, box->z) &&
           FloatEquals(self->w, box->w);
}

TV_BODY(KorvaEngine_Vector4_GetHashCode)
{
    (void)method;
    // z and w use different right shifts, so moving a value between them changes the hash: 1.0f
    // alone contributes 0x0FE00000 as z and 0x1FC00000 as w. Fields that are == only within the
    // tolerance hash differently.
    return FloatHash(self->x) ^ ShiftLeft(FloatHash(self->y), 2) ^ (FloatHash(self->z) >> 2) ^ (FloatHash(self->w) >> 1);
}

TV_BODY(KorvaEngine_Vector4_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Vector4_ToString);
    (void)method;
    const float values[] = {self->x, self->y, self->z, self->w};
    return KorvaEngine_StringFormatting_Format(TV_STR("({0:F2}, {1:F2}, {2:F2}, {3:F2})"),
                                               BoxedArguments(TV_CLASS(System.Object), TV_CLASS(System.Single), values),
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

TV_BODY(KorvaEngine_Vector4_get_magnitude)
{
    (void)method;
    // For (1, 2, 2, 4) the sum is 1 + 4 + 4 + 16 = 25 and the result is 5.
    return std::sqrt(((self->x * self->x + self->y * self->y) + self->z * self->z) + self->w * self->w);
}

TV_BODY(KorvaEngine_Vector4_get_sqrMagnitude)
{
    (void)method;
    return ((self->x * self->x + self->y * self->y) + self->z * self->z) + self->w * self->w;
}

TV_BODY(KorvaEngine_Vector4_SqrMagnitude)
{
    (void)method;
    return ((a.x * a.x + a.y * a.y) + a.z * a.z) + a.w * a.w;
}

TV_BODY(KorvaEngine_Vector4_Dot)
{
    (void)method;
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

// Quaternion ---------------------------------------------------------------------

TV_BODY(KorvaEngine_Quaternion_ctor)
{
    (void)method;
    // Stores the components as given and does not normalise them. The rotation of a point below
    // assumes unit length, so that is up to the caller.
    self->x = x;
    self->y = y;
    self->z = z;
    self->w = w;
}

TV_BODY(KorvaEngine_Quaternion_LookRotation)
{
    TV_METHOD_INIT(KorvaEngine_Quaternion_LookRotation);
    (void)method;
    // The internal call returns its result through the third pointer, so value is cleared first
    // and read after the call. forward and upwards are by-value parameters, so the pointers refer
    // to this call's copies, which are gone once it returns.
    KorvaEngine_Quaternion value{};
    KorvaEngine_Quaternion_INTERNAL_CALL_LookRotation(
        &forward, &upwards, &value,
        TV_METHOD(KorvaEngine.Quaternion::INTERNAL_CALL_LookRotation(KorvaEngine.Vector3&, KorvaEngine.Vector3&, KorvaEngine.Quaternion&)));
    return value;
}

TV_BODY(KorvaEngine_Quaternion_Inverse)
{
    TV_METHOD_INIT(KorvaEngine_Quaternion_Inverse);
    (void)method;
    // Follows the same pattern as LookRotation: an input pointer, a cleared output value, then the
    // return of what the call wrote.
    KorvaEngine_Quaternion value{};
    KorvaEngine_Quaternion_INTERNAL_CALL_Inverse(
        &rotation, &value, TV_METHOD(KorvaEngine.Quaternion::INTERNAL_CALL_Inverse(KorvaEngine.Quaternion&, KorvaEngine.Quaternion&)));
    return value;
}

TV_BODY(KorvaEngine_Quaternion_Euler)
{
    TV_METHOD_INIT(KorvaEngine_Quaternion_Euler);
    (void)method;
    // Euler takes degrees and the internal call takes radians, so the angles are multiplied by pi
    // / 180: 90 becomes about 1.5708.
    KorvaEngine_Vector3 radians{x * 0.017453292f, y * 0.017453292f, z * 0.017453292f};
    KorvaEngine_Quaternion value{};
    KorvaEngine_Quaternion_INTERNAL_CALL_Internal_FromEulerRad(
        &radians, &value,
        TV_METHOD(KorvaEngine.Quaternion::INTERNAL_CALL_Internal_FromEulerRad(KorvaEngine.Vector3&, KorvaEngine.Quaternion&)));
    return value;
}

TV_BODY(KorvaEngine_Quaternion_get_eulerAngles)
{
    TV_METHOD_INIT(KorvaEngine_Quaternion_get_eulerAngles);
    (void)method;
    // The call gets the address of a copy, so self is not exposed to it.
    KorvaEngine_Quaternion rotation = *self;
    KorvaEngine_Vector3 radians{};
    KorvaEngine_Quaternion_INTERNAL_CALL_Internal_ToEulerRad(
        &rotation, &radians,
        TV_METHOD(KorvaEngine.Quaternion::INTERNAL_CALL_Internal_ToEulerRad(KorvaEngine.Quaternion&, KorvaEngine.Vector3&)));
    // Turns radians back into degrees with 180 / pi, then moves negative angles up by a full turn:
    // -1.5708 becomes -90 and is returned as 270. Angles passed to Euler can therefore come back
    // as different numbers for the same rotation.
    return KorvaEngine_Quaternion_NormalizeEulerDegrees(
        KorvaEngine_Vector3{radians.x * 57.29578f, radians.y * 57.29578f, radians.z * 57.29578f},
        TV_METHOD(KorvaEngine.Quaternion::NormalizeEulerDegrees(KorvaEngine.Vector3)));
}

// One correction a component, 0.0001 radian beyond 0 and 360 degrees.
TV_BODY(KorvaEngine_Quaternion_NormalizeEulerDegrees)
{
    (void)method;
    // euler is a by-value parameter, so the pointers change this call's copy, which is then
    // returned; the caller's vector stays as it was.
    float* components[] = {&euler.x, &euler.y, &euler.z};
    for (float* v : components)
    {
        // The else matters, since a value gets at most one step: -90 becomes 270, 360 becomes 0
        // and -400 becomes only -40. Inside the small margin nothing changes, so -0.001 stays
        // instead of jumping to 359.999. NaN fails both tests and passes through.
        if (*v < -0.005729578f)
            *v += 360.0f;
        else if (*v > 359.99426f)
            *v -= 360.0f;
    }
    return euler;
}

TV_BODY(KorvaEngine_Quaternion_Dot)
{
    (void)method;
    // For unit quaternions this is the cosine of half the angle between the rotations. q with
    // itself gives 1, and q with -q gives -1 although both stand for the same rotation.
    return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w;
}

TV_BODY(KorvaEngine_Quaternion_op_Multiply_Quaternion_Quaternion)
{
    (void)method;
    const KorvaEngine_Quaternion& a = lhs;
    const KorvaEngine_Quaternion& b = rhs;
    // The Hamilton product, which is not commutative: applied to a point, lhs * rhs turns it by
    // rhs first and then by lhs. A quarter turn about z, (0, 0, 0.7071, 0.7071), times itself
    // gives z = 1 and w = 0, a half turn. The product is not normalised, so rounding errors can
    // build up over long chains.
    return KorvaEngine_Quaternion{((a.w * b.x + a.x * b.w) + a.y * b.z) - a.z * b.y, ((a.w * b.y + a.y * b.w) + a.z * b.x) - a.x * b.z,
                                  ((a.w * b.z + a.z * b.w) + a.x * b.y) - a.y * b.x, ((a.w * b.w - a.x * b.x) - a.y * b.y) - a.z * b.z};
}

TV_BODY(KorvaEngine_Quaternion_op_Multiply_Quaternion_Vector3)
{
    (void)method;
    const KorvaEngine_Quaternion& q = rotation;
    // Doubling the components first builds the factors of 2 of the rotation matrix into the
    // products below. The formula holds for a unit quaternion; another length would distort the
    // point as well as turn it.
    const float x2 = q.x + q.x;
    const float y2 = q.y + q.y;
    const float z2 = q.z + q.z;
    const float xx = q.x * x2;
    const float yy = q.y * y2;
    const float zz = q.z * z2;
    const float xy = q.x * y2;
    const float xz = q.x * z2;
    const float yz = q.y * z2;
    const float wx = q.w * x2;
    const float wy = q.w * y2;
    const float wz = q.w * z2;
    // These are the three rows of the rotation matrix times the point. For a quarter turn about z,
    // zz and wz are about 1 and the other products 0, so (1, 0, 0) gives x = 1 - 1 = 0 and y = 0 +
    // 1 = 1, that is (0, 1, 0).
    return KorvaEngine_Vector3{((1.0f - (yy + zz)) * point.x + (xy - wz) * point.y) + (xz + wy) * point.z,
                               ((xy + wz) * point.x + (1.0f - (xx + zz)) * point.y) + (yz - wx) * point.z,
                               ((xz - wy) * point.x + (yz + wx) * point.y) + (1.0f - (xx + yy)) * point.z};
}

// A NaN dot compares false both ways.
TV_BODY(KorvaEngine_Quaternion_op_Inequality)
{
    TV_METHOD_INIT(KorvaEngine_Quaternion_op_Inequality);
    (void)method;
    // Unit rotations less than about 0.16 degrees apart count as the same. q and -q have dot -1
    // and so count as different, although they turn a point alike.
    return KorvaEngine_Quaternion_Dot(lhs, rhs, TV_METHOD(KorvaEngine.Quaternion::Dot(KorvaEngine.Quaternion, KorvaEngine.Quaternion))) <=
           0.999999f;
}

TV_BODY(KorvaEngine_Quaternion_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Quaternion_Equals);
    (void)method;
    const auto* box = ValueOfBox<KorvaEngine_Quaternion>(other, TV_CLASS(KorvaEngine.Quaternion));
    // Compares the components exactly, without the dot tolerance of op_Inequality, so two
    // rotations can fail Equals while op_Inequality is false.
    return box != nullptr && FloatEquals(self->x, box->x) && FloatEquals(self->y, box->y) && FloatEquals(self->z, box->z) &&
           FloatEquals(self->w, box->w);
}

TV_BODY(KorvaEngine_Quaternion_GetHashCode)
{
    (void)method;
    // The same mix of shifts as Vector4, so a quaternion and a Vector4 with the same components
    // have the same hash.
    return FloatHash(self->x) ^ ShiftLeft(FloatHash(self->y), 2) ^ (FloatHash(self->z) >> 2) ^ (FloatHash(self->w) >> 1);
}

TV_BODY(KorvaEngine_Quaternion_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Quaternion_ToString);
    (void)method;
    // Printed with four decimals where the vectors use two.
    const float values[] = {self->x, self->y, self->z, self->w};
    return KorvaEngine_StringFormatting_Format(TV_STR("Quaternion({0:F4}, {1:F4}, {2:F4}, {3:F4})"),
                                               BoxedArguments(TV_CLASS(System.Object), TV_CLASS(System.Single), values),
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

// Plane and Ray ------------------------------------------------------------------

// The distance from the input normal, not the normalised one.
TV_BODY(KorvaEngine_Plane_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Plane_ctor);
    (void)method;
    // For a unit inNormal, points p on the plane satisfy Dot(normal, p) + distance = 0. With the
    // normal (0, 1, 0) through (0, 3, 0) the distance is -3, the negative of the plane's height
    // along its normal.
    self->m_Normal = KorvaEngine_Vector3_Normalize(inNormal, TV_METHOD(KorvaEngine.Vector3::Normalize(KorvaEngine.Vector3)));
    self->m_Distance =
        -KorvaEngine_Vector3_Dot(inNormal, inPoint, TV_METHOD(KorvaEngine.Vector3::Dot(KorvaEngine.Vector3, KorvaEngine.Vector3)));
}

TV_BODY(KorvaEngine_Plane_get_normal)
{
    (void)method;
    return self->m_Normal;
}

TV_BODY(KorvaEngine_Plane_get_distance)
{
    (void)method;
    return self->m_Distance;
}

TV_BODY(KorvaEngine_Plane_Raycast)
{
    TV_METHOD_INIT(KorvaEngine_Plane_Raycast);
    (void)method;
    const TarvicMethodInfo* dot = TV_METHOD(KorvaEngine.Vector3::Dot(KorvaEngine.Vector3, KorvaEngine.Vector3));
    // vdot is how fast the ray moves along the normal for each unit of distance, and ndot is how
    // far along the normal it starts. Raycast solves ndot + t * vdot + m_Distance = 0 for t.
    const float vdot = KorvaEngine_Vector3_Dot(ray.m_Direction, self->m_Normal, dot);
    const float ndot = KorvaEngine_Vector3_Dot(ray.m_Origin, self->m_Normal, dot);
    // A ray nearly parallel to the plane is turned away before the division by vdot. This also
    // holds when its origin lies in the plane: enter is 0 and the result false.
    if (KorvaEngine_Mathf_Approximately(vdot, 0.0f, TV_METHOD(KorvaEngine.Mathf::Approximately(System.Single, System.Single))))
    {
        *enter = 0.0f;
        return false;
    }
    *enter = (-ndot - self->m_Distance) / vdot;
    // enter is written in both outcomes, and is negative when the plane lies behind the origin.
    // For the plane y = 0 with normal up and a ray going down from y = 5, vdot is -1, ndot is 5
    // and enter is 5, a hit. From y = -5 enter is -5 and the result false. An origin on the plane
    // gives 0, which is no hit.
    return *enter > 0.0f;
}

TV_BODY(KorvaEngine_Ray_ctor)
{
    TV_METHOD_INIT(KorvaEngine_Ray_ctor);
    (void)method;
    self->m_Origin = origin;
    // Storing a unit direction makes the distances of GetPoint and Plane_Raycast true lengths. A
    // direction too short to normalise is stored as zero, and GetPoint then returns the origin for
    // finite distances.
    self->m_Direction = KorvaEngine_Vector3_get_normalized(&direction, TV_METHOD(KorvaEngine.Vector3::get_normalized()));
}

TV_BODY(KorvaEngine_Ray_get_origin)
{
    (void)method;
    return self->m_Origin;
}

TV_BODY(KorvaEngine_Ray_get_direction)
{
    (void)method;
    return self->m_Direction;
}

TV_BODY(KorvaEngine_Ray_GetPoint)
{
    TV_METHOD_INIT(KorvaEngine_Ray_GetPoint);
    (void)method;
    // Takes the distance that Plane_Raycast writes to enter: the origin (0, 5, 0) with direction
    // (0, -1, 0) and distance 5 gives (0, 0, 0). Negative distances give points behind the origin.
    return KorvaEngine_Vector3_op_Addition(
        self->m_Origin,
        KorvaEngine_Vector3_op_Multiply(self->m_Direction, distance,
                                        TV_METHOD(KorvaEngine.Vector3::op_Multiply(KorvaEngine.Vector3, System.Single))),
        TV_METHOD(KorvaEngine.Vector3::op_Addition(KorvaEngine.Vector3, KorvaEngine.Vector3)));
}

TV_BODY(KorvaEngine_Ray_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Ray_ToString);
    (void)method;
    // The arguments are two whole boxed vectors rather than single numbers, so the array is filled
    // here and the placeholders carry no number format. The copies give Box an address for each
    // vector.
    KorvaEngine_Vector3 parts[] = {self->m_Origin, self->m_Direction};
    TarvicArray* arguments = tarvic::vm::Array::New(TV_CLASS(System.Object), 2);
    for (size_t i = 0; i < 2; ++i)
        *reinterpret_cast<TarvicObject**>(tarvic::vm::Array::GetElementAddress(arguments, sizeof(void*), i)) =
            tarvic::vm::Object::Box(TV_CLASS(KorvaEngine.Vector3), &parts[i]);
    return KorvaEngine_StringFormatting_Format(TV_STR("Ray(origin {0}, direction {1})"), arguments,
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

// Rect ---------------------------------------------------------------------------

TV_BODY(KorvaEngine_Rect_ctor)
{
    (void)method;
    // A rectangle is kept as its minimum corner and its size; the maximum edges are computed when
    // asked for. Negative sizes are accepted and stored, which puts the "max" edge below the "min"
    // one.
    self->m_XMin = x;
    self->m_YMin = y;
    self->m_Width = width;
    self->m_Height = height;
}

TV_BODY(KorvaEngine_Rect_get_x)
{
    (void)method;
    return self->m_XMin;
}

TV_BODY(KorvaEngine_Rect_set_x)
{
    (void)method;
    // Moves the whole rectangle, since the width stays and xMax shifts along. set_xMin changes the
    // same field but keeps xMax in place.
    self->m_XMin = value;
}

TV_BODY(KorvaEngine_Rect_get_y)
{
    (void)method;
    return self->m_YMin;
}

TV_BODY(KorvaEngine_Rect_set_y)
{
    (void)method;
    self->m_YMin = value;
}

TV_BODY(KorvaEngine_Rect_get_width)
{
    (void)method;
    return self->m_Width;
}

TV_BODY(KorvaEngine_Rect_set_width)
{
    (void)method;
    // Resizes from the minimum edge: m_XMin stays and xMax moves.
    self->m_Width = value;
}

TV_BODY(KorvaEngine_Rect_get_height)
{
    (void)method;
    return self->m_Height;
}

TV_BODY(KorvaEngine_Rect_set_height)
{
    (void)method;
    self->m_Height = value;
}

TV_BODY(KorvaEngine_Rect_get_position)
{
    (void)method;
    return KorvaEngine_Vector2{self->m_XMin, self->m_YMin};
}

TV_BODY(KorvaEngine_Rect_get_center)
{
    (void)method;
    // A rectangle at (2, 4) with size (10, 6) has its centre at (2 + 5, 4 + 3) = (7, 7). With a
    // negative size it still lies midway between the edges.
    return KorvaEngine_Vector2{self->m_XMin + self->m_Width * 0.5f, self->m_YMin + self->m_Height * 0.5f};
}

TV_BODY(KorvaEngine_Rect_get_min)
{
    (void)method;
    return KorvaEngine_Vector2{self->m_XMin, self->m_YMin};
}

TV_BODY(KorvaEngine_Rect_get_max)
{
    (void)method;
    // The maximum is derived, so it follows changes to either the position or the size: (2, 4)
    // with size (10, 6) gives (12, 10).
    return KorvaEngine_Vector2{self->m_Width + self->m_XMin, self->m_Height + self->m_YMin};
}

TV_BODY(KorvaEngine_Rect_get_size)
{
    (void)method;
    return KorvaEngine_Vector2{self->m_Width, self->m_Height};
}

TV_BODY(KorvaEngine_Rect_get_xMin)
{
    (void)method;
    return self->m_XMin;
}

// xMax stays where it was.
TV_BODY(KorvaEngine_Rect_set_xMin)
{
    (void)method;
    // The old maximum has to be computed before m_XMin is overwritten. With x = 2 and width 10,
    // setting xMin to 5 gives xMax 12, width 7 and x 5. A value beyond xMax, such as 15, leaves a
    // negative width of -3.
    const float xMax = self->m_Width + self->m_XMin;
    self->m_Width = xMax - value;
    self->m_XMin = value;
}

TV_BODY(KorvaEngine_Rect_get_yMin)
{
    (void)method;
    return self->m_YMin;
}

TV_BODY(KorvaEngine_Rect_set_yMin)
{
    (void)method;
    // As for xMin, the maximum edge is kept: y = 4 and height 6 with a new yMin of 7 gives yMax 10
    // and height 3.
    const float yMax = self->m_Height + self->m_YMin;
    self->m_Height = yMax - value;
    self->m_YMin = value;
}

TV_BODY(KorvaEngine_Rect_get_xMax)
{
    (void)method;
    return self->m_Width + self->m_XMin;
}

TV_BODY(KorvaEngine_Rect_set_xMax)
{
    (void)method;
    // The minimum edge stays and only the width follows: with x = 2, setting xMax to 20 gives
    // width 18. A value below m_XMin gives a negative width.
    self->m_Width = value - self->m_XMin;
}

TV_BODY(KorvaEngine_Rect_get_yMax)
{
    (void)method;
    return self->m_Height + self->m_YMin;
}

TV_BODY(KorvaEngine_Rect_set_yMax)
{
    (void)method;
    self->m_Height = value - self->m_YMin;
}

TV_BODY(KorvaEngine_Rect_Contains_Vector2)
{
    (void)method;
    // The minimum edges belong to the rectangle and the maximum edges do not, so a point on the
    // border shared by two neighbours falls in just one of them. For x = 2 and width 10, x = 2 is
    // inside and 12 is outside. A zero or negative size contains no point.
    return point.x >= self->m_XMin && point.x < self->m_Width + self->m_XMin && point.y >= self->m_YMin &&
           point.y < self->m_Height + self->m_YMin;
}

// z is ignored.
TV_BODY(KorvaEngine_Rect_Contains_Vector3)
{
    (void)method;
    return point.x >= self->m_XMin && point.x < self->m_Width + self->m_XMin && point.y >= self->m_YMin &&
           point.y < self->m_Height + self->m_YMin;
}

TV_BODY(KorvaEngine_Rect_SortedMinMax)
{
    (void)method;
    // The tests and sums read the untouched rect while the results go to the copy, so changing one
    // field cannot disturb the next calculation.
    KorvaEngine_Rect sorted = rect;
    if (rect.m_XMin > rect.m_Width + rect.m_XMin)
    {
        // A negative width means the rectangle was given from its far edge. With x = 5 and width
        // -3 the other edge is 2, so x becomes 2 and the width 5 - 2 = 3, covering the same span.
        sorted.m_XMin = rect.m_Width + rect.m_XMin;
        sorted.m_Width = rect.m_XMin - (rect.m_Width + rect.m_XMin);
    }
    // The axes are handled independently, so a rectangle inverted on one axis keeps the other as
    // it is.
    if (rect.m_YMin > rect.m_Height + rect.m_YMin)
    {
        sorted.m_YMin = rect.m_Height + rect.m_YMin;
        sorted.m_Height = rect.m_YMin - (rect.m_Height + rect.m_YMin);
    }
    return sorted;
}

// Touching edges do not overlap.
TV_BODY(KorvaEngine_Rect_Overlaps_Rect)
{
    (void)method;
    // On each axis, each rectangle must end after the other begins. The spans 0 to 10 and 10 to 20
    // fail because 10 < 10 is false. The tests take the sizes as they are and expect them not to
    // be negative; the overload with allowInverse sorts them first.
    return other.m_Width + other.m_XMin > self->m_XMin && other.m_XMin < self->m_XMin + self->m_Width &&
           other.m_Height + other.m_YMin > self->m_YMin && other.m_YMin < self->m_YMin + self->m_Height;
}

TV_BODY(KorvaEngine_Rect_Overlaps_Rect_Boolean)
{
    TV_METHOD_INIT(KorvaEngine_Rect_Overlaps_Rect_Boolean);
    (void)method;
    // Sorting works on copies, so neither self nor the caller's rectangle is changed.
    KorvaEngine_Rect a = *self;
    KorvaEngine_Rect b = other;
    if (allowInverse)
    {
        // Take self with x = 5 and width -3 and other with x = 3 and width 1, overlapping in y.
        // Unsorted, 4 > 5 fails; sorted, self spans 2 to 5, and both 4 > 2 and 3 < 5 hold.
        const TarvicMethodInfo* sort = TV_METHOD(KorvaEngine.Rect::SortedMinMax(KorvaEngine.Rect));
        a = KorvaEngine_Rect_SortedMinMax(a, sort);
        b = KorvaEngine_Rect_SortedMinMax(b, sort);
    }
    return KorvaEngine_Rect_Overlaps_Rect(&a, b, TV_METHOD(KorvaEngine.Rect::Overlaps(KorvaEngine.Rect)));
}

TV_BODY(KorvaEngine_Rect_op_Equality)
{
    (void)method;
    // Unlike the vectors' op_Equality this has no tolerance, so rectangles that differ by one
    // rounding step are unequal. It compares position and size, not the computed edges.
    return lhs.m_XMin == rhs.m_XMin && lhs.m_YMin == rhs.m_YMin && lhs.m_Width == rhs.m_Width && lhs.m_Height == rhs.m_Height;
}

TV_BODY(KorvaEngine_Rect_op_Inequality)
{
    (void)method;
    // Here the result is the exact opposite of op_Equality, also for NaN: a NaN field makes this
    // true and op_Equality false.
    return lhs.m_XMin != rhs.m_XMin || lhs.m_YMin != rhs.m_YMin || lhs.m_Width != rhs.m_Width || lhs.m_Height != rhs.m_Height;
}

TV_BODY(KorvaEngine_Rect_Equals)
{
    TV_METHOD_INIT(KorvaEngine_Rect_Equals);
    (void)method;
    const auto* box = ValueOfBox<KorvaEngine_Rect>(other, TV_CLASS(KorvaEngine.Rect));
    // Differs from op_Equality in two ways: the argument may be null or of another class, and NaN
    // fields count as equal to each other.
    return box != nullptr && FloatEquals(self->m_XMin, box->m_XMin) && FloatEquals(self->m_YMin, box->m_YMin) &&
           FloatEquals(self->m_Width, box->m_Width) && FloatEquals(self->m_Height, box->m_Height);
}

TV_BODY(KorvaEngine_Rect_GetHashCode)
{
    (void)method;
    // The width comes second, ahead of y, so the shifts do not follow the field order used by
    // Equals and ToString. Reordering the terms to match would change the hashes.
    return FloatHash(self->m_XMin) ^ ShiftLeft(FloatHash(self->m_Width), 2) ^ (FloatHash(self->m_YMin) >> 2) ^
           (FloatHash(self->m_Height) >> 1);
}

TV_BODY(KorvaEngine_Rect_ToString)
{
    TV_METHOD_INIT(KorvaEngine_Rect_ToString);
    (void)method;
    // The text shows the minimum corner and the size, not the two corners.
    const float values[] = {self->m_XMin, self->m_YMin, self->m_Width, self->m_Height};
    return KorvaEngine_StringFormatting_Format(TV_STR("Rect({0:F2}, {1:F2}, {2:F2}, {3:F2})"),
                                               BoxedArguments(TV_CLASS(System.Object), TV_CLASS(System.Single), values),
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

// RectOffset ---------------------------------------------------------------------

TV_BODY(KorvaEngine_RectOffset_ctor_0)
{
    TV_METHOD_INIT(KorvaEngine_RectOffset_ctor_0);
    (void)method;
    // The base constructor runs first, then Init; the other constructor keeps this order and calls
    // its setters afterwards.
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_RectOffset_Init(self, TV_METHOD(KorvaEngine.RectOffset::Init()));
}

TV_BODY(KorvaEngine_RectOffset_ctor_Int32_Int32_Int32_Int32)
{
    TV_METHOD_INIT(KorvaEngine_RectOffset_ctor_Int32_Int32_Int32_Int32);
    (void)method;
    System_Object_ctor(reinterpret_cast<System_Object*>(self), TV_METHOD(System.Object::.ctor()));
    KorvaEngine_RectOffset_Init(self, TV_METHOD(KorvaEngine.RectOffset::Init()));
    // The setters run after Init, so the given values are not overwritten by it. The order is
    // left, right, top, bottom, as in ToString.
    KorvaEngine_RectOffset_set_left(self, left, TV_METHOD(KorvaEngine.RectOffset::set_left(System.Int32)));
    KorvaEngine_RectOffset_set_right(self, right, TV_METHOD(KorvaEngine.RectOffset::set_right(System.Int32)));
    KorvaEngine_RectOffset_set_top(self, top, TV_METHOD(KorvaEngine.RectOffset::set_top(System.Int32)));
    KorvaEngine_RectOffset_set_bottom(self, bottom, TV_METHOD(KorvaEngine.RectOffset::set_bottom(System.Int32)));
}

// The base finaliser runs also when Cleanup raised; the exception then goes on.
TV_BODY(KorvaEngine_RectOffset_Finalize)
{
    TV_METHOD_INIT(KorvaEngine_RectOffset_Finalize);
    (void)method;
    // Looked up before the try block because both the normal path and the handler need it.
    const TarvicMethodInfo* baseFinalize = TV_METHOD(System.Object::Finalize());
    try
    {
        // Cleanup is skipped when m_SourceStyle is set; the base finaliser still runs then.
        if (self->m_SourceStyle == nullptr)
            KorvaEngine_RectOffset_Cleanup(self, TV_METHOD(KorvaEngine.RectOffset::Cleanup()));
    }
    catch (...)
    {
        // The handler calls the base finaliser itself because throw leaves the method before the
        // call below. That later call lies outside the try block, so an exception from it does not
        // come back here and run the finaliser twice.
        System_Object_Finalize(reinterpret_cast<System_Object*>(self), baseFinalize);
        throw;
    }
    System_Object_Finalize(reinterpret_cast<System_Object*>(self), baseFinalize);
}

TV_BODY(KorvaEngine_RectOffset_ToString)
{
    TV_METHOD_INIT(KorvaEngine_RectOffset_ToString);
    (void)method;
    // A braced list is evaluated from left to right, so the getters run in the order of the
    // placeholders. They return int32_t, which is why the values are boxed as System.Int32 below.
    const int32_t values[] = {KorvaEngine_RectOffset_get_left(self, TV_METHOD(KorvaEngine.RectOffset::get_left())),
                              KorvaEngine_RectOffset_get_right(self, TV_METHOD(KorvaEngine.RectOffset::get_right())),
                              KorvaEngine_RectOffset_get_top(self, TV_METHOD(KorvaEngine.RectOffset::get_top())),
                              KorvaEngine_RectOffset_get_bottom(self, TV_METHOD(KorvaEngine.RectOffset::get_bottom()))};
    return KorvaEngine_StringFormatting_Format(TV_STR("RectOffset({0}, {1}, {2}, {3})"),
                                               BoxedArguments(TV_CLASS(System.Object), TV_CLASS(System.Int32), values),
                                               TV_METHOD(KorvaEngine.StringFormatting::Format(System.String, System.Object[])));
}

// Texture ------------------------------------------------------------------------

TV_BODY(KorvaEngine_Texture_get_width)
{
    TV_METHOD_INIT(KorvaEngine_Texture_get_width);
    (void)method;
    // The size is asked for on each call and not kept here, so a change in what the internal call
    // reports shows at the next read.
    return KorvaEngine_Texture_Internal_GetWidth(self, TV_METHOD(KorvaEngine.Texture::Internal_GetWidth(KorvaEngine.Texture)));
}

TV_BODY(KorvaEngine_Texture_get_height)
{
    TV_METHOD_INIT(KorvaEngine_Texture_get_height);
    (void)method;
    // The same forwarding as get_width, with self passed as an ordinary argument to the internal
    // call.
    return KorvaEngine_Texture_Internal_GetHeight(self, TV_METHOD(KorvaEngine.Texture::Internal_GetHeight(KorvaEngine.Texture)));
}
