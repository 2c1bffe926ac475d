/*
 * Lets shader text written for Metal run as ordinary C++ on the CPU. The aliases map MSL's type
 * names to aligned GLM types, and the operators and functions after them fill the gaps between the
 * two languages, mostly by turning a swizzle into a plain vector first. A texture call goes from
 * the texture type through MslTextureBase to the bound MslTextureSource, carrying a sampler that
 * is itself an MslSamplerDesc, and the four floats that come back are converted to the text's
 * component type. MslLoad, MslStore and MslThreadIndex, outside the namespace, carry values
 * between plain arrays and these types. The one piece of mutable state is the per-thread discard
 * flag.
 */
#pragma once

// The part of the Metal shading language our MSL texts use, as C++ over GLM,
// for the texts korva-shaderbake msl-cpp compiles: vector and matrix types
// with MSL's sizes and alignments (float3 takes 16 bytes), member swizzles,
// the functions the texts call, textures and samplers over the bindings of
// MslEntry.h, and the loads and stores of the generated thunks. `half` is
// computed in float. Included only by generated code.

// GLM's member swizzles need its anonymous-struct form, which g++ gets with
// the intrinsics; values start at zero, so that a text reading a member it
// never wrote reads the same on every run.
#define GLM_FORCE_SWIZZLE
#define GLM_FORCE_INTRINSICS
#define GLM_FORCE_CTOR_INIT
#include <glm/glm.hpp>

#include <cmath>
#include <cstdint>
#include <type_traits>

#include "Platform/Metal/MslEntry.h"

namespace metal
{
// The qualifier is part of the GLM type. A glm::vec3 with GLM's default qualifier is packed, takes
// 12 bytes and is a different type from float3, so the aliases and overloads here all have to go
// through this constant.
constexpr glm::qualifier kMslPrecision = glm::aligned_highp;

// An alias template that deduction sees through: a function taking MslVector<N, T> still deduces N
// and T from a float3 argument.
template <int N, typename T> using MslVector = glm::vec<N, T, kMslPrecision>;

using half = float;
using uint = uint32_t;
using ushort = uint16_t;
using uchar = uint8_t;
using float2 = MslVector<2, float>;
using float3 = MslVector<3, float>;
using float4 = MslVector<4, float>;
using half2 = float2;
using half3 = float3;
using half4 = float4;
using int2 = MslVector<2, int32_t>;
using int3 = MslVector<3, int32_t>;
using int4 = MslVector<4, int32_t>;
using uint2 = MslVector<2, uint32_t>;
using uint3 = MslVector<3, uint32_t>;
using uint4 = MslVector<4, uint32_t>;
using bool2 = MslVector<2, bool>;
using bool3 = MslVector<3, bool>;
using bool4 = MslVector<4, bool>;
using float2x2 = glm::mat<2, 2, float, kMslPrecision>;
using float4x4 = glm::mat<4, 4, float, kMslPrecision>;
using half4x4 = float4x4;

// MSL builds a 3 x 3 matrix from columns that are often swizzles, which GLM's
// template constructor cannot deduce.
struct float3x3 : glm::mat<3, 3, float, kMslPrecision>
{
    using Base = glm::mat<3, 3, float, kMslPrecision>;
    using Base::Base;
    // Inheriting the base's constructors does not bring in its default one, and the constructors
    // declared below suppress the implicit one, so it has to be asked for.
    float3x3() = default;
    // GLM's matrix operators return the base type. This implicit conversion lets a product of two
    // float3x3 values be assigned or passed on as a float3x3 again.
    float3x3(const Base& m) : Base(m) {}
    // Not a template, so each argument may convert on its own: a column given as `m.xyz` becomes a
    // float3 here, where deduction would have failed.
    float3x3(const float3& c0, const float3& c1, const float3& c2) : Base(c0, c1, c2) {}
};

// Componentwise comparisons give boolean vectors, as in MSL.
template <int N, typename T> MslVector<N, bool> operator<(const MslVector<N, T>& a, const MslVector<N, T>& b)
{
    // Compares component by component: (1, 5, 3) < (2, 4, 3) gives (true, false, false). Both
    // operands must already be vectors of one size and component type, since a scalar or a swizzle
    // does not deduce against these templates.
    return glm::lessThan(a, b);
}
template <int N, typename T> MslVector<N, bool> operator<=(const MslVector<N, T>& a, const MslVector<N, T>& b)
{
    // Equal components count as true here, so the last component of the example above would turn
    // true.
    return glm::lessThanEqual(a, b);
}
template <int N, typename T> MslVector<N, bool> operator>(const MslVector<N, T>& a, const MslVector<N, T>& b)
{
    return glm::greaterThan(a, b);
}
template <int N, typename T> MslVector<N, bool> operator>=(const MslVector<N, T>& a, const MslVector<N, T>& b)
{
    return glm::greaterThanEqual(a, b);
}

// Compound assignment of a scalar to a swizzle (`v.xyz /= w`), which GLM's
// swizzles take only with a vector.
template <int N, typename T, glm::qualifier Q, int E0, int E1, int E2, int E3>
void operator/=(glm::detail::_swizzle<N, T, Q, E0, E1, E2, E3>& s, T value)
{
    // s() copies the named components into a plain vector, and the assignment writes them back
    // through the swizzle, leaving the other components alone: v = (2, 4, 6, 2) becomes (1, 2, 3,
    // 2) after `v.xyz /= v.w`. The scalar is taken by value, so `v.xyz /= v.x` divides all three
    // by the old x. T is deduced from both sides, so the scalar must have exactly the swizzle's
    // component type; an int beside a float swizzle does not match.
    s = s() / value;
}
template <int N, typename T, glm::qualifier Q, int E0, int E1, int E2, int E3>
void operator*=(glm::detail::_swizzle<N, T, Q, E0, E1, E2, E3>& s, T value)
{
    // Reads the whole product before anything is written back, so a swizzle that reorders
    // components, such as `v.zyx`, still multiplies the old values.
    s = s() * value;
}
template <int N, typename T, glm::qualifier Q, int E0, int E1, int E2, int E3>
void operator+=(glm::detail::_swizzle<N, T, Q, E0, E1, E2, E3>& s, T value)
{
    s = s() + value;
}
template <int N, typename T, glm::qualifier Q, int E0, int E1, int E2, int E3>
void operator-=(glm::detail::_swizzle<N, T, Q, E0, E1, E2, E3>& s, T value)
{
    s = s() - value;
}

// A negated swizzle (`-v.xyz`), and a swizzle with a scalar by + and /,
// which GLM leaves out (it has - and *).
template <int N, typename T, glm::qualifier Q, int E0, int E1, int E2, int E3>
glm::vec<N, T, Q> operator-(const glm::detail::_swizzle<N, T, Q, E0, E1, E2, E3>& a)
{
    // The result is a vector by value and no longer a swizzle, so it shares no storage with the
    // vector it was taken from and can go into any overload below.
    return -a();
}
template <int N, typename T, glm::qualifier Q, int E0, int E1, int E2, int E3>
glm::vec<N, T, Q> operator+(const glm::detail::_swizzle<N, T, Q, E0, E1, E2, E3>& a, T b)
{
    return a() + b;
}
template <int N, typename T, glm::qualifier Q, int E0, int E1, int E2, int E3>
glm::vec<N, T, Q> operator+(T a, const glm::detail::_swizzle<N, T, Q, E0, E1, E2, E3>& b)
{
    // The scalar-first form needs an overload of its own, because a template operator is not tried
    // with its operands swapped.
    return a + b();
}
template <int N, typename T, glm::qualifier Q, int E0, int E1, int E2, int E3>
glm::vec<N, T, Q> operator/(const glm::detail::_swizzle<N, T, Q, E0, E1, E2, E3>& a, T b)
{
    return a() / b;
}
template <int N, typename T, glm::qualifier Q, int E0, int E1, int E2, int E3>
glm::vec<N, T, Q> operator/(T a, const glm::detail::_swizzle<N, T, Q, E0, E1, E2, E3>& b)
{
    // Divides the scalar by each component, so 1 / (2, 4, 8) gives (0.5, 0.25, 0.125). Swapping
    // the operands would give another result, unlike for +.
    return a / b();
}

// The functions, as overloads per vector size rather than templates, so that
// a swizzle argument converts to its vector. The scalar forms are templates
// for float alone: the C library's functions of the same names sit in the
// global namespace, where the texts' `using namespace metal` puts these, and
// the exact match must win over them without ambiguity.
template <typename T> using MslFloatOnly = std::enable_if_t<std::is_same_v<T, float>, T>;
// Generates one function for float and for the three float vectors. The scalar and vector
// arguments are expressions pasted into the bodies, so they must name the parameter x, and the one
// vector expression has to compile for all three sizes. An int argument drops the scalar template
// through MslFloatOnly and does not convert to a vector either, which leaves the call to the C
// library's function of that name.
#define KORVA_MSL_UNARY(name, scalar, vector)                                                                                              \
    template <typename T> MslFloatOnly<T> name(T x)                                                                                        \
    {                                                                                                                                      \
        return scalar;                                                                                                                     \
    }                                                                                                                                      \
    inline float2 name(const float2& x)                                                                                                    \
    {                                                                                                                                      \
        return vector;                                                                                                                     \
    }                                                                                                                                      \
    inline float3 name(const float3& x)                                                                                                    \
    {                                                                                                                                      \
        return vector;                                                                                                                     \
    }                                                                                                                                      \
    inline float4 name(const float4& x)                                                                                                    \
    {                                                                                                                                      \
        return vector;                                                                                                                     \
    }
// The scalar fract subtracts the floor and not the truncated value, so a negative input still
// gives a positive fraction: for -0.25 the floor is -1 and the result 0.75. saturate is a clamp to
// 0 and 1, so 1.5 gives 1 and -2 gives 0.
KORVA_MSL_UNARY(abs, std::fabs(x), glm::abs(x))
KORVA_MSL_UNARY(fract, x - std::floor(x), glm::fract(x))
KORVA_MSL_UNARY(floor, std::floor(x), glm::floor(x))
KORVA_MSL_UNARY(ceil, std::ceil(x), glm::ceil(x))
KORVA_MSL_UNARY(sqrt, std::sqrt(x), glm::sqrt(x))
KORVA_MSL_UNARY(exp2, std::exp2(x), glm::exp2(x))
KORVA_MSL_UNARY(saturate, glm::clamp(x, 0.0f, 1.0f), glm::clamp(x, 0.0f, 1.0f))
#undef KORVA_MSL_UNARY

#define KORVA_MSL_VECTOR_FUNCTIONS(V)                                                                                                      \
    inline float dot(const V& a, const V& b)                                                                                               \
    {                                                                                                                                      \
        return glm::dot(a, b);                                                                                                             \
    }                                                                                                                                      \
    inline float length(const V& a)                                                                                                        \
    {                                                                                                                                      \
        return glm::length(a);                                                                                                             \
    }                                                                                                                                      \
    inline V normalize(const V& a)                                                                                                         \
    {                                                                                                                                      \
        return glm::normalize(a);                                                                                                          \
    }                                                                                                                                      \
    inline V min(const V& a, const V& b)                                                                                                   \
    {                                                                                                                                      \
        return glm::min(a, b);                                                                                                             \
    }                                                                                                                                      \
    inline V max(const V& a, const V& b)                                                                                                   \
    {                                                                                                                                      \
        return glm::max(a, b);                                                                                                             \
    }                                                                                                                                      \
    inline V min(const V& a, float b)                                                                                                      \
    {                                                                                                                                      \
        return glm::min(a, b);                                                                                                             \
    }                                                                                                                                      \
    inline V max(const V& a, float b)                                                                                                      \
    {                                                                                                                                      \
        return glm::max(a, b);                                                                                                             \
    }                                                                                                                                      \
    inline V clamp(const V& x, const V& a, const V& b)                                                                                     \
    {                                                                                                                                      \
        return glm::clamp(x, a, b);                                                                                                        \
    }                                                                                                                                      \
    inline V clamp(const V& x, float a, float b)                                                                                           \
    {                                                                                                                                      \
        return glm::clamp(x, a, b);                                                                                                        \
    }                                                                                                                                      \
    inline V mix(const V& a, const V& b, const V& t)                                                                                       \
    {                                                                                                                                      \
        return glm::mix(a, b, t);                                                                                                          \
    }                                                                                                                                      \
    inline V mix(const V& a, const V& b, float t)                                                                                          \
    {                                                                                                                                      \
        return glm::mix(a, b, t);                                                                                                          \
    }                                                                                                                                      \
    inline V step(const V& edge, const V& x)                                                                                               \
    {                                                                                                                                      \
        return glm::step(edge, x);                                                                                                         \
    }                                                                                                                                      \
    inline V step(float edge, const V& x)                                                                                                  \
    {                                                                                                                                      \
        return glm::step(V(edge), x);                                                                                                      \
    }
KORVA_MSL_VECTOR_FUNCTIONS(float2)
KORVA_MSL_VECTOR_FUNCTIONS(float3)
KORVA_MSL_VECTOR_FUNCTIONS(float4)
#undef KORVA_MSL_VECTOR_FUNCTIONS

inline float min(float a, float b)
{
    // The scalar min and max are plain overloads for float, int32_t and uint32_t, so both
    // arguments should have one type. A call mixing a float with an int matches one argument
    // exactly in each of two overloads and is ambiguous, so it does not compile.
    return glm::min(a, b);
}
inline float max(float a, float b)
{
    return glm::max(a, b);
}
inline int32_t min(int32_t a, int32_t b)
{
    // Signed comparison, so min(-1, 1) is -1; the unsigned overload sees the same bits as the
    // largest value and returns 1.
    return a < b ? a : b;
}
inline int32_t max(int32_t a, int32_t b)
{
    return a > b ? a : b;
}
inline uint32_t min(uint32_t a, uint32_t b)
{
    // Kept apart from the signed form so that values of 2^31 and above compare as large numbers
    // instead of negative ones.
    return a < b ? a : b;
}
inline uint32_t max(uint32_t a, uint32_t b)
{
    return a > b ? a : b;
}
inline float clamp(float x, float a, float b)
{
    // a is the lower bound and b the upper, and a must not exceed b for the result to lie between
    // them. The lower bound is applied first, so with the bounds swapped the result is b: clamp(5,
    // 3, 1) gives 1.
    return glm::clamp(x, a, b);
}
inline float mix(float a, float b, float t)
{
    // Linear between a at t = 0 and b at t = 1: mix(2, 6, 0.25) is 3. t is not clamped, so 1.5
    // runs past b to 8.
    return glm::mix(a, b, t);
}
inline float step(float edge, float x)
{
    // The edge itself counts as reached: step(0.5, 0.5) is 1. This agrees with the vector forms,
    // which go through glm::step.
    return x < edge ? 0.0f : 1.0f;
}
inline float3 cross(const float3& a, const float3& b)
{
    // Right-handed, so (1, 0, 0) with (0, 1, 0) gives (0, 0, 1), and swapping the arguments
    // negates the result.
    return glm::cross(a, b);
}

// A fragment that discards is not written; the text runs on, as MSL's may.
inline bool& MslDiscarded()
{
    // One flag per thread, so fragments running on different threads do not discard each other. As
    // a local of an inline function it is the same object in every source file that includes this
    // header. The reference lets the caller both read and clear it, and since discard_fragment
    // sets it and does not clear it, it must be cleared before the next fragment runs on the same
    // thread.
    thread_local bool discarded = false;
    return discarded;
}
inline void discard_fragment()
{
    // Returns to the text like any call, so statements after it still run and may still change the
    // outputs; the flag is what tells the caller to drop them.
    MslDiscarded() = true;
}

// Samplers: `constexpr sampler s(address::repeat, filter::linear);` or one
// bound at [[sampler(n)]].
enum class coord : uint8_t
{
    // Carries no explicit values, because sampler turns it into a bool instead of storing it as a
    // number.
    normalized,
    pixel,
};
enum class filter : uint8_t
{
    // The numbers are stored as they are in the sampler description, and they equal those of
    // Metal's own MTLSamplerMinMagFilter. Renumbering them would make a sampler written in a text
    // differ from one made through the API.
    nearest = 0,
    linear = 1,
};
// A type of its own although its values repeat those of filter: the type of a setting is what
// selects the Apply overload and with it the field that is written.
enum class mag_filter : uint8_t
{
    nearest = 0,
    linear = 1,
};
enum class min_filter : uint8_t
{
    nearest = 0,
    linear = 1,
};
enum class mip_filter : uint8_t
{
    // none takes 0, so nearest and linear sit one higher than in the other filter enums, and a
    // value must not be carried from one kind to the other.
    none = 0,
    nearest = 1,
    linear = 2,
};
// The address modes, one type per coordinate that a setting names.
#define KORVA_MSL_ADDRESS_ENUM(name)                                                                                                       \
    enum class name : uint8_t                                                                                                              \
    {                                                                                                                                      \
        clamp_to_edge = 0,                                                                                                                 \
        repeat = 2,                                                                                                                        \
        mirrored_repeat = 3,                                                                                                               \
        clamp_to_zero = 4,                                                                                                                 \
        clamp_to_border = 5,                                                                                                               \
    };
// All three types share one list of values, which follow Metal's MTLSamplerAddressMode; the gap at
// 1 is that enum's mirrored clamp to edge. The first sets every axis, the other two one axis each,
// so the third axis is reached through address alone.
KORVA_MSL_ADDRESS_ENUM(address)
KORVA_MSL_ADDRESS_ENUM(s_address)
KORVA_MSL_ADDRESS_ENUM(t_address)
#undef KORVA_MSL_ADDRESS_ENUM
enum class compare_func : uint8_t
{
    // Numbered as MTLCompareFunction, so a comparison named in a text and one set on a Metal
    // descriptor are the same byte.
    never = 0,
    less = 1,
    equal = 2,
    less_equal = 3,
    greater = 4,
    not_equal = 5,
    greater_equal = 6,
    always = 7,
};

// Adds no fields to the description, only ways to fill it, so a sampler can be passed where an
// MslSamplerDesc is expected without losing anything.
struct sampler : MslSamplerDesc
{
    constexpr sampler() = default;
    // Left implicit so that a description that comes from a binding can be handed straight to a
    // sampler parameter.
    constexpr sampler(const MslSamplerDesc& desc) : MslSamplerDesc(desc) {}
    // Starts from the description's defaults and applies the settings from left to right, so a
    // later one overrides an earlier one: (filter::linear, min_filter::nearest) leaves
    // magnification at 1 and minification at 0, while the reverse order leaves both at 1. An
    // argument of a type without an Apply overload does not compile. It is constexpr because texts
    // declare their samplers so.
    template <typename... Settings> constexpr explicit sampler(Settings... settings) : MslSamplerDesc() { (Apply(settings), ...); }

private:
    constexpr void Apply(coord value) { normalized = value == coord::normalized; }
    // Writes both filters, which is why a min_filter or mag_filter that should differ has to come
    // after it.
    constexpr void Apply(filter value) { minFilter = magFilter = uint8_t(value); }
    constexpr void Apply(mag_filter value) { magFilter = uint8_t(value); }
    constexpr void Apply(min_filter value) { minFilter = uint8_t(value); }
    constexpr void Apply(mip_filter value) { mipFilter = uint8_t(value); }
    // Covers the third axis too, which matters for sources that use three coordinates.
    constexpr void Apply(address value) { addressModes[0] = addressModes[1] = addressModes[2] = uint8_t(value); }
    constexpr void Apply(s_address value) { addressModes[0] = uint8_t(value); }
    constexpr void Apply(t_address value) { addressModes[1] = uint8_t(value); }
    constexpr void Apply(compare_func value) { compare = uint8_t(value); }
};

// The level argument of a sample; mip selection from derivatives is not
// built, so a sample without one reads level 0.
struct level
{
    // Explicit, so a bare float does not pass as a level and a text has to write level(2.0). The
    // value stays a float and may lie between two levels.
    explicit level(float value) : lod(value) {}
    float lod;
};

// Part of a texture's type, so texture2d<float> and texture2d<float, access::read> are distinct
// types; a text that names no access gets sample.
enum class access : uint8_t
{
    sample,
    read,
    write,
    read_write,
};

// Four components whatever the bound texture holds, as MSL's colour reads return them.
template <typename T> using MslTexel = MslVector<4, T>;

template <typename T> MslTexel<T> MslTexelFrom(const float* values)
{
    // Needs four readable floats. For an integer T each value is cut towards zero, so 2.9 becomes
    // 2, and whole numbers come through exactly up to 2^24, the limit of a float.
    return MslTexel<T>(T(values[0]), T(values[1]), T(values[2]), T(values[3]));
}

// What every texture type shares: the bound source (null reads zeros) and
// its size.
struct MslTextureBase
{
    MslTextureBase() = default;
    // The source is borrowed, not owned: nothing here frees it, copies of the texture share it,
    // and it must outlive them all.
    explicit MslTextureBase(const MslTextureSource* source) : m_Source(source) {}
    // The size of the given level, and 0 without a source, so a text that divides by the width has
    // to reckon with zero.
    uint get_width(uint lod = 0) const { return m_Source != nullptr ? m_Source->Width(lod) : 0; }
    uint get_height(uint lod = 0) const { return m_Source != nullptr ? m_Source->Height(lod) : 0; }

protected:
    // Packs the coordinates into the array form the source takes. Without a source it returns with
    // out untouched, so a caller must have zeroed out beforehand; that is how an unbound texture
    // comes to read as zeros.
    void Sample(const sampler& s, float x, float y, float z, float lod, float* out) const
    {
        const float coords[3] = {x, y, z};
        if (m_Source != nullptr)
            m_Source->Sample(s, coords, lod, out);
    }
    const MslTextureSource* m_Source = nullptr;
};

template <typename T, access A = access::sample> struct texture2d : MslTextureBase
{
    using MslTextureBase::MslTextureBase;
    // Two coordinates are used and the third is passed as 0. The sampler goes along unchanged, so
    // filtering and address modes are applied by the source.
    MslTexel<T> sample(sampler s, float2 at, level lod = level(0.0f)) const
    {
        // Zeroed because neither Sample nor the read below writes to it when no source is bound.
        float out[4] = {};
        Sample(s, at.x, at.y, 0.0f, lod.lod, out);
        return MslTexelFrom<T>(out);
    }
    // Takes whole texel positions within the given level and no sampler, so nothing is filtered.
    // Positions are unsigned: a negative one computed in a text wraps to a huge number before it
    // gets here.
    MslTexel<T> read(uint2 at, uint lod = 0) const
    {
        float out[4] = {};
        if (m_Source != nullptr)
            m_Source->Read(at.x, at.y, lod, out);
        return MslTexelFrom<T>(out);
    }
};

template <typename T, access A = access::sample> struct texturecube : MslTextureBase
{
    using MslTextureBase::MslTextureBase;
    // The direction is handed over as it is, without being normalised, so a source must cope with
    // any length.
    MslTexel<T> sample(sampler s, float3 direction, level lod = level(0.0f)) const
    {
        float out[4] = {};
        Sample(s, direction.x, direction.y, direction.z, lod.lod, out);
        return MslTexelFrom<T>(out);
    }
};

template <typename T, access A = access::sample> struct depth2d : MslTextureBase
{
    using MslTextureBase::MslTextureBase;
    T sample(sampler s, float2 at, level lod = level(0.0f)) const
    {
        float out[4] = {};
        Sample(s, at.x, at.y, 0.0f, lod.lod, out);
        // A depth texture has a single value per texel, taken from the first of the four floats.
        return T(out[0]);
    }
    // Hands the reference to the source, which applies the comparison held in the sampler. There
    // is no level argument, and the result is a float whatever T is. Without a source it is 0.
    float sample_compare(sampler s, float2 at, float reference) const
    {
        const float coords[3] = {at.x, at.y, 0.0f};
        return m_Source != nullptr ? m_Source->SampleCompare(s, coords, reference) : 0.0f;
    }
};
} // namespace metal

// The generated thunks' moves between the invocations' floats and the texts'
// types: a scalar or vector takes its first components.
inline void MslLoad(float& value, const float* from)
{
    value = from[0];
}
inline void MslLoad(int32_t& value, const float* from)
{
    // Cuts towards zero, so -1.75 becomes -1. The float must lie within the range of int32_t,
    // because converting anything outside it is undefined.
    value = int32_t(from[0]);
}
inline void MslLoad(uint32_t& value, const float* from)
{
    // As for int32_t, but a value of -1 or below is already out of range.
    value = uint32_t(from[0]);
}
// Reads exactly N floats with no padding between them: a float3 fills 16 bytes in memory but takes
// three floats here, which is why the components are moved one by one and not copied as a block.
template <int N, typename T> void MslLoad(metal::MslVector<N, T>& value, const float* from)
{
    for (int i = 0; i < N; ++i)
        value[i] = T(from[i]);
}
inline void MslStore(float* to, float value)
{
    to[0] = value;
}
// Writes N floats and leaves the rest of the slot as it was, so a float3 stored into four floats
// keeps the old fourth. Integers above 2^24 may be rounded, and a bool becomes 0 or 1.
template <int N, typename T> void MslStore(float* to, const metal::MslVector<N, T>& value)
{
    for (int i = 0; i < N; ++i)
        to[i] = float(value[i]);
}

// A thread position as the parameter's type takes it.
template <typename T> T MslThreadIndex(const uint32_t* index)
{
    // The choice must be made at compile time, since a scalar has no length() or value_type and
    // the other branch would not compile for it. A scalar parameter gets the first component of
    // the index alone.
    if constexpr (std::is_arithmetic_v<T>)
        return T(index[0]);
    else
    {
        // index must hold at least as many entries as T has components. A narrower component type
        // keeps the low bits: 65537 becomes 1 in a 16-bit one.
        T value;
        for (int i = 0; i < T::length(); ++i)
            value[i] = typename T::value_type(index[i]);
        return value;
    }
}
