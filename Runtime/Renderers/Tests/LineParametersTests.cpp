// Line styles: defaults, copy-on-write cloning and the stored form with the
// conversion of version 1's start and end values.

#include <gtest/gtest.h>

#include "Runtime/Renderers/LineParameters.h"
#include "Runtime/Serialize/TypeTree.h"
#include "tools/TestSupport/TransferTestSupport.h"

namespace
{
// A line style as version 1 stored it.
struct LineParametersVersion1
{
    float startWidth;
    float endWidth;
    ColorRGBA32 startColor;
    ColorRGBA32 endColor;

    static const char* GetTypeString() { return "LineParameters"; }
    template <class TransferFunction> void Transfer(TransferFunction& transfer)
    {
        // The version goes into the type tree that GenerateTypeTree builds from this struct, which
        // is how the converting read can tell that these bytes are the old form.
        transfer.SetVersion(1);
        transfer.Transfer(startWidth, "startWidth");
        transfer.Transfer(endWidth, "endWidth");
        transfer.Transfer(startColor, "m_StartColor");
        transfer.Transfer(endColor, "m_EndColor");
    }
};

// Writes the old struct, then reads those bytes into a current LineParameters through the old
// struct's own tree. The caller owns the one reference returned and must Release it.
LineParameters* ReadVersion1(LineParametersVersion1 old)
{
    MemoryStream stream;
    stream.Write(old);
    TypeTree tree;
    GenerateTypeTree(old, tree, 0);
    auto* line = new LineParameters(MemLabel::Geometry);
    stream.ConvertingRead(*line, tree);
    return line;
}
} // namespace

TEST(LineParameters, Version1WidthsAndColoursBecomeTheCurveAndGradient)
{
    struct Case
    {
        float start, end;
        float multiplier, startKey, endKey;
    };
    // Multiplier times key gives back the stored width in both rows: 1 * 0.5 = 0.5 and 1 * 0.25 =
    // 0.25, then 4 * 1 = 4 and 4 * 0.5 = 2.
    for (const Case& c : {Case{0.5f, 0.25f, 1.0f, 0.5f, 0.25f}, Case{4.0f, 2.0f, 4.0f, 1.0f, 0.5f}})
    {
        LineParameters* line = ReadVersion1({c.start, c.end, ColorRGBA32(255, 0, 0, 255), ColorRGBA32(0, 0, 255, 0)});
        EXPECT_FLOAT_EQ(line->widthMultiplier, c.multiplier) << c.start;
        ASSERT_EQ(line->widthCurve.GetKeyCount(), 2);
        EXPECT_FLOAT_EQ(line->widthCurve.GetKey(0).time, 0.0f);
        EXPECT_FLOAT_EQ(line->widthCurve.GetKey(0).value, c.startKey);
        EXPECT_FLOAT_EQ(line->widthCurve.GetKey(1).time, 1.0f);
        EXPECT_FLOAT_EQ(line->widthCurve.GetKey(1).value, c.endKey);
        // Colours are packed with red in the lowest byte and alpha in the highest, so 0xFF0000FF
        // is alpha 255, red 255.
        EXPECT_EQ(line->colorGradient.Evaluate(0.0f), 0xFF0000FFu) << "red opaque at the head";
        // The gradient at 1 stops one step short of its last key: blue is 254 and red 1, not the
        // stored 255 and 0. Alpha likewise comes out as 1 instead of 0 below.
        EXPECT_EQ(line->colorGradient.Evaluate(1.0f) & 0x00FFFFFFu, 0x00FE0001u) << "towards blue at the tail";
        EXPECT_EQ(line->colorGradient.Evaluate(1.0f) >> 24, 1u) << "and transparent";
        line->Release();
    }
}

TEST(LineParameters, TheCurrentFormRoundTripsAndDefaultsAreWhiteOfWidthOne)
{
    auto* line = new LineParameters(MemLabel::Geometry);
    EXPECT_FLOAT_EQ(line->widthMultiplier, 1.0f);
    ASSERT_EQ(line->widthCurve.GetKeyCount(), 1);
    EXPECT_FLOAT_EQ(line->widthCurve.GetKey(0).value, 1.0f);
    EXPECT_EQ(line->colorGradient.Evaluate(0.5f), 0xFFFFFFFFu);
    // Values unlike the defaults, so a field the transfer skipped would show up in the fresh copy.
    line->widthMultiplier = 3.0f;
    line->numCornerVertices = 4;
    line->textureMode = 1;
    MemoryStream stream;
    stream.Write(*line);
    auto* copy = new LineParameters(MemLabel::Geometry);
    stream.Read(*copy);
    EXPECT_FLOAT_EQ(copy->widthMultiplier, 3.0f);
    EXPECT_EQ(copy->numCornerVertices, 4);
    EXPECT_EQ(copy->textureMode, 1);
    TypeTree tree;
    GenerateTypeTree(*line, tree, 0);
    auto* converted = new LineParameters(MemLabel::Geometry);
    stream.ConvertingRead(*converted, tree);
    EXPECT_FLOAT_EQ(converted->widthMultiplier, 3.0f) << "version 2 converts nothing";
    // Version 1 data would have left two keys here, as the test above expects.
    EXPECT_EQ(converted->widthCurve.GetKeyCount(), 1);
    line->ResetToDefaults();
    EXPECT_FLOAT_EQ(line->widthMultiplier, 1.0f);
    EXPECT_EQ(line->textureMode, 0);
    for (LineParameters* p : {line, copy, converted})
        p->Release();
}

TEST(LineParameters, CloningCopiesOnlyAStyleSomeoneElseHolds)
{
    auto* line = new LineParameters(MemLabel::Geometry);
    // This call must not add a reference either: the counts of 1 below hold only if the line still
    // has one holder here.
    EXPECT_EQ(line->Clone(), line) << "held by its renderer alone";
    line->AddRef();
    LineParameters* job = line;
    // The count is 2 here, so Clone makes a new object and takes one reference off the old one.
    LineParameters* mine = line->Clone();
    ASSERT_NE(mine, job) << "a pending job holds it";
    EXPECT_EQ(mine->GetRefCount(), 1);
    EXPECT_EQ(job->GetRefCount(), 1) << "the writer's reference moved to the copy";
    mine->widthMultiplier = 7.0f;
    EXPECT_FLOAT_EQ(job->widthMultiplier, 1.0f) << "the job's copy untouched";
    EXPECT_EQ(mine->GetMemoryLabel(), MemLabel::Geometry);
    // One release each: line and job are the same object, now with a single reference.
    mine->Release();
    job->Release();
}
