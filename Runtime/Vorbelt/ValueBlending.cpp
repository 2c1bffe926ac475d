/*
 * Combines arrays of positions, quaternions, scales, floats and ints element by element, with byte
 * masks choosing which elements take part. A mixer runs AccumulateValues for each weighted input,
 * then CompleteValues once; output, weights and touched bytes carry the state between them.
 * BlendLayerValues instead stacks layers in call order, and SubtractReferenceValues makes the
 * differences that its additive layers add back. Loop counts come from the array being written, so
 * the other arguments need at least as many elements.
 */
#include "Runtime/Vorbelt/ValueBlending.h"

namespace vorbelt
{
namespace
{
using namespace math;

// Weighted sums of vectors (positions and scales) and of quaternions, which
// are sign-corrected against what has been summed so far. Raw pointers are
// taken once: the byte stores would otherwise make the compiler reload every
// blob offset after each one.
void AccumulateVectors(uint32_t count, const BlobPtr<float4>& outputValues, const BlobPtr<float>& weightValues,
                       const BlobPtr<uint8_t>& touchedValues, const BlobPtr<float4>& inputValues, const BlobPtr<uint8_t>& readValues,
                       float w, bool quaternions)
{
    float4* output = outputValues.Get();
    float* weights = weightValues.Get();
    uint8_t* touched = touchedValues.Get();
    const float4* input = inputValues.Get();
    const uint8_t* read = readValues.Get();
    const v4 wv = Splat(w);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (read[i] == 0)
            continue;
        v4 current = Load(output[i]);
        float weight = weights[i];
        // The first input to reach an element discards whatever output and weight held, so
        // clearing the touched bytes is enough to start a new mix.
        if (touched[i] == 0)
        {
            weight = 0.0f;
            current = Splat(0.0f);
            touched[i] = 1;
        }
        // Inputs 4 and 8 at weights 0.25 and 0.5 leave a sum of 1 + 4 = 5 and a weight of 0.75,
        // from which CompleteVectors knows the missing share.
        weights[i] = weight + w;
        v4 value = Load(input[i]);
        if (quaternions)
            value = SignCorrect(value, current);
        Store(output[i], Add(current, Mul(wv, value)));
    }
}

// The touched bytes are not consulted here: a masked element that no input reached is finished
// from the output and weight it holds, so both must be set beforehand.
void CompleteVectors(uint32_t count, const BlobPtr<float4>& outputValues, const BlobPtr<float>& weightValues,
                     const BlobPtr<uint8_t>& maskValues, const BlobPtr<float4>* defaultValues, bool quaternions)
{
    float4* output = outputValues.Get();
    const float* weights = weightValues.Get();
    const uint8_t* mask = maskValues.Get();
    const float4* defaults = defaultValues != nullptr ? defaultValues->Get() : nullptr;
    for (uint32_t i = 0; i < count; ++i)
    {
        if (mask[i] == 0)
            continue;
        v4 value = Load(output[i]);
        // A weight of 1 or more takes nothing from the defaults and is not scaled back. A sum of 5
        // at weight 0.75 with a default of 2 becomes 5 + 0.25 * 2 = 5.5.
        if (defaults != nullptr && weights[i] < 1.0f)
        {
            v4 fill = Load(defaults[i]);
            if (quaternions)
                fill = SignCorrect(fill, value);
            value = Add(value, Mul(Splat(1.0f - weights[i]), fill));
        }
        // Normalising has to follow the fill: done earlier, it would lengthen the partial sum and
        // shrink the default's share.
        if (quaternions)
            value = QuatNormalize(value);
        Store(output[i], value);
    }
}

// The weighted rotation of an additive step: (w x, w y, w z, w_q) normalised.
v4 WeightRotation(v4 q, float w)
{
    // A smaller weight shrinks the angle, though not in proportion: 90 degrees about z, (0, 0,
    // 0.7071, 0.7071), at weight 0.5 becomes (0, 0, 0.4472, 0.8944), about 53 degrees.
    return QuatNormalize(Mul(q, Set(w, w, w, 1.0f)));
}
} // namespace

void AccumulateValues(ValueArray& output, ValueArrayWeight& outputWeights, ValueArrayMask& touched, const ValueArray& input,
                      const ValueArrayMask& readMask, float weight)
{
    AccumulateVectors(output.m_PositionCount, output.m_PositionValues, outputWeights.m_PositionValues, touched.m_PositionValues,
                      input.m_PositionValues, readMask.m_PositionValues, weight, false);
    AccumulateVectors(output.m_QuaternionCount, output.m_QuaternionValues, outputWeights.m_QuaternionValues, touched.m_QuaternionValues,
                      input.m_QuaternionValues, readMask.m_QuaternionValues, weight, true);
    AccumulateVectors(output.m_ScaleCount, output.m_ScaleValues, outputWeights.m_ScaleValues, touched.m_ScaleValues, input.m_ScaleValues,
                      readMask.m_ScaleValues, weight, false);
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
    {
        if (readMask.m_FloatValues[i] == 0)
            continue;
        if (touched.m_FloatValues[i] == 0)
        {
            outputWeights.m_FloatValues[i] = 0.0f;
            output.m_FloatValues[i] = 0.0f;
            touched.m_FloatValues[i] = 1;
        }
        outputWeights.m_FloatValues[i] += weight;
        output.m_FloatValues[i] += weight * input.m_FloatValues[i];
    }
    for (uint32_t i = 0; i < output.m_IntCount; ++i)
    {
        if (readMask.m_IntValues[i] == 0)
            continue;
        // The input with the greatest weight supplies an int, so the weight slot holds a maximum,
        // not a sum. Starting at -1 lets even an input of weight 0 win. Weights 0.3, 0.5 and 0.5
        // with ints 7, 8 and 9 give 8.
        if (touched.m_IntValues[i] == 0)
        {
            outputWeights.m_IntValues[i] = -1.0f;
            output.m_IntValues[i] = 0;
            touched.m_IntValues[i] = 1;
        }
        // On equal weights the first input keeps the value.
        if (weight > outputWeights.m_IntValues[i])
        {
            outputWeights.m_IntValues[i] = weight;
            output.m_IntValues[i] = input.m_IntValues[i];
        }
    }
}

void CompleteValues(ValueArray& output, const ValueArrayMask& mask, const ValueArrayWeight& weights, const ValueArray* defaults)
{
    CompleteVectors(output.m_PositionCount, output.m_PositionValues, weights.m_PositionValues, mask.m_PositionValues,
                    defaults != nullptr ? &defaults->m_PositionValues : nullptr, false);
    CompleteVectors(output.m_QuaternionCount, output.m_QuaternionValues, weights.m_QuaternionValues, mask.m_QuaternionValues,
                    defaults != nullptr ? &defaults->m_QuaternionValues : nullptr, true);
    CompleteVectors(output.m_ScaleCount, output.m_ScaleValues, weights.m_ScaleValues, mask.m_ScaleValues,
                    defaults != nullptr ? &defaults->m_ScaleValues : nullptr, false);
    // Floats have nothing to normalise, so without defaults they are finished already. Ints get no
    // fill in either case, since their weight is not a sum.
    if (defaults == nullptr)
        return;
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
        if (mask.m_FloatValues[i] != 0 && weights.m_FloatValues[i] < 1.0f)
            output.m_FloatValues[i] += (1.0f - weights.m_FloatValues[i]) * defaults->m_FloatValues[i];
}

// An element outside the layer mask keeps both its output and its untouched byte, so a later layer
// can still start it from the base.
void BlendLayerValues(const ValueArray& base, const ValueArray& layer, const ValueArrayMask& layerMask, bool additive, ValueArray& output,
                      ValueArrayMask& untouched, float b)
{
    const v4 bv = Splat(b);
    const auto blendVectors = [&](uint32_t count, const BlobPtr<float4>& baseValues, const BlobPtr<float4>& layerValues,
                                  const BlobPtr<uint8_t>& maskValues, const BlobPtr<float4>& out, const BlobPtr<uint8_t>& fresh)
    {
        for (uint32_t i = 0; i < count; ++i)
        {
            if (maskValues[i] == 0)
                continue;
            const v4 previous = Load(fresh[i] != 0 ? baseValues[i] : out[i]);
            const v4 value = Load(layerValues[i]);
            // With previous 2, value 10 and b 0.25, an override gives 2 + 0.25 * 8 = 4 and an
            // additive layer 2.5 + 2 = 4.5. From b = 1 on, an override copies the value, with no
            // rounding or overshoot.
            if (additive)
                Store(out[i], Add(Mul(bv, value), previous));
            else
                Store(out[i], b < 1.0f ? Add(previous, Mul(bv, Sub(value, previous))) : value);
            // Left set, this byte would make the next layer start from the base again and lose
            // this result.
            fresh[i] = 0;
        }
    };
    blendVectors(output.m_PositionCount, base.m_PositionValues, layer.m_PositionValues, layerMask.m_PositionValues, output.m_PositionValues,
                 untouched.m_PositionValues);
    blendVectors(output.m_ScaleCount, base.m_ScaleValues, layer.m_ScaleValues, layerMask.m_ScaleValues, output.m_ScaleValues,
                 untouched.m_ScaleValues);
    for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
    {
        if (layerMask.m_QuaternionValues[i] == 0)
            continue;
        const v4 previous = Load(untouched.m_QuaternionValues[i] != 0 ? base.m_QuaternionValues[i] : output.m_QuaternionValues[i]);
        const v4 value = Load(layer.m_QuaternionValues[i]);
        v4 result;
        // The additive step multiplies on the right to match SubtractReferenceValues: for unit
        // quaternions, reference * (conjugate(reference) * value) is value again. Swapped factors
        // would turn about different axes.
        if (additive)
            result = QuatMul(previous, WeightRotation(value, b));
        else if (b < 1.0f)
            result = QuatNormalize(Add(previous, Mul(bv, Sub(SignCorrect(value, previous), previous))));
        else
            result = value;
        Store(output.m_QuaternionValues[i], result);
        untouched.m_QuaternionValues[i] = 0;
    }
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
    {
        if (layerMask.m_FloatValues[i] == 0)
            continue;
        const float previous = untouched.m_FloatValues[i] != 0 ? base.m_FloatValues[i] : output.m_FloatValues[i];
        const float value = layer.m_FloatValues[i];
        if (additive)
            output.m_FloatValues[i] = value * b + previous;
        else
            output.m_FloatValues[i] = b < 1.0f ? value * b + (1.0f - b) * previous : value;
        untouched.m_FloatValues[i] = 0;
    }
    for (uint32_t i = 0; i < output.m_IntCount; ++i)
    {
        if (layerMask.m_IntValues[i] == 0)
            continue;
        const int32_t previous = untouched.m_IntValues[i] != 0 ? base.m_IntValues[i] : output.m_IntValues[i];
        // Ints switch instead of blending, whatever the additive flag says, and exactly 0.5 keeps
        // the previous value. That is stored too, as it may come from the base.
        output.m_IntValues[i] = b > 0.5f ? layer.m_IntValues[i] : previous;
        untouched.m_IntValues[i] = 0;
    }
}

// Works in place, so a second call would subtract the reference again. Scales become differences,
// not ratios, to suit the additive sum in BlendLayerValues; ints stay as they are.
void SubtractReferenceValues(const ValueArray& reference, ValueArray& values, const ValueArrayMask& mask)
{
    const auto subtract = [](uint32_t count, const BlobPtr<float4>& ref, const BlobPtr<float4>& out, const BlobPtr<uint8_t>& m)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (m[i] != 0)
                Store(out[i], Sub(Load(out[i]), Load(ref[i])));
    };
    subtract(values.m_PositionCount, reference.m_PositionValues, values.m_PositionValues, mask.m_PositionValues);
    subtract(values.m_ScaleCount, reference.m_ScaleValues, values.m_ScaleValues, mask.m_ScaleValues);
    for (uint32_t i = 0; i < values.m_QuaternionCount; ++i)
        if (mask.m_QuaternionValues[i] != 0)
            Store(values.m_QuaternionValues[i],
                  QuatNormalize(QuatMul(Conjugate(Load(reference.m_QuaternionValues[i])), Load(values.m_QuaternionValues[i]))));
    for (uint32_t i = 0; i < values.m_FloatCount; ++i)
        if (mask.m_FloatValues[i] != 0)
            values.m_FloatValues[i] -= reference.m_FloatValues[i];
}

// An output of 10 with a = 6, b = 2 and w = 0.5 becomes 10 + 0.5 * 4 = 12. Ints are not changed.
void ApplyValueDifference(const ValueArray& a, const ValueArray& b, ValueArray& output, const ValueArrayMask& mask, float w)
{
    const v4 wv = Splat(w);
    const auto apply =
        [&](uint32_t count, const BlobPtr<float4>& av, const BlobPtr<float4>& bv, const BlobPtr<float4>& out, const BlobPtr<uint8_t>& m)
    {
        for (uint32_t i = 0; i < count; ++i)
            if (m[i] != 0)
                Store(out[i], Add(Load(out[i]), Mul(wv, Sub(Load(av[i]), Load(bv[i])))));
    };
    apply(output.m_PositionCount, a.m_PositionValues, b.m_PositionValues, output.m_PositionValues, mask.m_PositionValues);
    apply(output.m_ScaleCount, a.m_ScaleValues, b.m_ScaleValues, output.m_ScaleValues, mask.m_ScaleValues);
    for (uint32_t i = 0; i < output.m_QuaternionCount; ++i)
    {
        if (mask.m_QuaternionValues[i] == 0)
            continue;
        // This is the rotation leading from b to a, weighted. With an output equal to b and w = 1,
        // the product below arrives at a.
        const v4 d = WeightRotation(QuatMul(Conjugate(Load(b.m_QuaternionValues[i])), Load(a.m_QuaternionValues[i])), w);
        Store(output.m_QuaternionValues[i], QuatNormalize(QuatMul(Load(output.m_QuaternionValues[i]), d)));
    }
    for (uint32_t i = 0; i < output.m_FloatCount; ++i)
        if (mask.m_FloatValues[i] != 0)
            output.m_FloatValues[i] += w * (a.m_FloatValues[i] - b.m_FloatValues[i]);
}
} // namespace vorbelt
