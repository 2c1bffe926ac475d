// Bodies of the text generator probe, written as converted code calls its
// callees.

#include "tarvic-program.h"

// Lays out text under a series of settings and reports each result through
// Test_Probe_SayTextGenerator. Start takes a base value from Settings for each case, changes the
// fields that case is about, and passes it to Run with a label and a text. Run creates a generator
// of its own on each call, so a case doesn't reuse the generator of the one before it. The label
// is what ties a report to its case, so labels need to stay distinct.
TV_BODY(Test_TextGeneratorProbe_Settings)
{
    TV_METHOD_INIT(Test_TextGeneratorProbe_Settings);
    (void)method;
    // The empty braces zero the fields that aren't assigned below, such as resizeTextForBestFit,
    // horizontalOverflow and updateBounds. The cases in Start rely on this, as they only switch on
    // what they need.
    KorvaEngine_TextGenerationSettings settings{};
    settings.font = self->font;
    settings.color = KorvaEngine_Color{1.0f, 1.0f, 1.0f, 1.0f};
    settings.fontSize = 14;
    settings.lineSpacing = 1.0f;
    settings.richText = true;
    settings.scaleFactor = 1.0f;
    settings.textAnchor = 0;
    settings.generationExtents = KorvaEngine_Vector2{100.0f, 30.0f};
    settings.pivot = KorvaEngine_Vector2{0.5f, 0.5f};
    return settings;
}

// var generator = new TextGenerator(); bool done = generator.Populate(text, settings);
// Probe.SayTextGenerator(label, generator, done ? 1 : 0, generator.m_LastErrors);
TV_BODY(Test_TextGeneratorProbe_Run)
{
    TV_METHOD_INIT(Test_TextGeneratorProbe_Run);
    (void)method;
    (void)self;
    // New is given only the class, so the constructor has to be called as a separate step before
    // Populate uses the object.
    auto* generator = reinterpret_cast<KorvaEngine_TextGenerator*>(tarvic::vm::Object::New(TV_CLASS(KorvaEngine.TextGenerator)));
    KorvaEngine_TextGenerator_ctor_0(generator, TV_METHOD(KorvaEngine.TextGenerator::.ctor()));
    const bool done = KorvaEngine_TextGenerator_Populate(
        generator, text, settings, TV_METHOD(KorvaEngine.TextGenerator::Populate(System.String, KorvaEngine.TextGenerationSettings)));
    // m_LastErrors is read after Populate has returned, so the report carries the error bits as
    // they stand after this layout.
    Test_Probe_SayTextGenerator(
        label, generator, done ? 1 : 0, generator->m_LastErrors,
        TV_METHOD(Test.Probe::SayTextGenerator(System.String, KorvaEngine.TextGenerator, System.Int32, System.Int32)));
}

TV_BODY(Test_TextGeneratorProbe_Start)
{
    TV_METHOD_INIT(Test_TextGeneratorProbe_Start);
    (void)method;
    const TarvicMethodInfo* make = TV_METHOD(Test.TextGeneratorProbe::Settings());
    const TarvicMethodInfo* run = TV_METHOD(Test.TextGeneratorProbe::Run(System.String, System.String, KorvaEngine.TextGenerationSettings));

    // Run("empty", "", Settings());
    Test_TextGeneratorProbe_Run(self, TV_STR("empty"), TV_STR(""), Test_TextGeneratorProbe_Settings(self, make), run);

    // Best fit from 10 to 40 in the 100 x 30 area.
    {
        // The settings are a local value, so the best fit fields set here don't reach the later
        // cases.
        KorvaEngine_TextGenerationSettings settings = Test_TextGeneratorProbe_Settings(self, make);
        settings.resizeTextForBestFit = true;
        settings.resizeTextMinSize = 10;
        settings.resizeTextMaxSize = 40;
        Test_TextGeneratorProbe_Run(self, TV_STR("best-fit"), TV_STR("Best fit"), settings, run);
    }

    // Upper right (2) and lower centre (7), each with pivots 0 and 0.5.
    {
        const int32_t anchors[] = {2, 7};
        const float pivots[] = {0.0f, 0.5f};
        System_String* const labels[] = {TV_STR("upper-right-0"), TV_STR("upper-right-0.5"), TV_STR("lower-centre-0"),
                                         TV_STR("lower-centre-0.5")};
        for (int32_t a = 0; a < 2; ++a)
        {
            for (int32_t p = 0; p < 2; ++p)
            {
                KorvaEngine_TextGenerationSettings settings = Test_TextGeneratorProbe_Settings(self, make);
                settings.textAnchor = anchors[a];
                settings.pivot = KorvaEngine_Vector2{pivots[p], pivots[p]};
                // The label index puts the anchor first and the pivot second: a = 1 and p = 0 give
                // 1 * 2 + 0 = 2, "lower-centre-0", with anchor 7 and pivot 0. A change to either
                // array's length needs the factor 2, the loop bounds and the labels changed with
                // it.
                Test_TextGeneratorProbe_Run(self, labels[a * 2 + p], TV_STR("Go"), settings, run);
            }
        }
    }

    // Horizontal overflow 1, measuring the overflowing axis.
    {
        KorvaEngine_TextGenerationSettings settings = Test_TextGeneratorProbe_Settings(self, make);
        settings.horizontalOverflow = 1;
        settings.updateBounds = true;
        Test_TextGeneratorProbe_Run(self, TV_STR("overflow"), TV_STR("A line wider than its area"), settings, run);
    }

    // A static font asked for size 20: laid out at its own size, error bit 1.
    {
        KorvaEngine_TextGenerationSettings settings = Test_TextGeneratorProbe_Settings(self, make);
        settings.font = self->staticFont;
        settings.fontSize = 20;
        Test_TextGeneratorProbe_Run(self, TV_STR("static-20"), TV_STR("Go"), settings, run);
    }
}
