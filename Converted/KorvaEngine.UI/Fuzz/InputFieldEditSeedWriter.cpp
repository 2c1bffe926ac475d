// Writes the input field's edit entry seed corpus from our own fixture texts:
// names, e-mail addresses, numbers and multi-line texts in the game's
// languages, each assigned, typed on the keyboard and edited with keys.

#include <string>
#include <vector>

#include "Converted/KorvaEngine.UI/Fuzz/InputFieldEditInput.h"
#include "tools/FuzzSupport/SeedCorpus.h"

// Writes one seed per sample: the four setting bytes, then the same thirteen steps, so a sample
// changes the settings and the text while the edit sequence stays fixed. The bytes come from the
// shared Put helpers, which keeps the seeds in step with the coding the edit entry reads. The
// order matters because a seed is replayed as one session: each step acts on the text and caret
// left by the ones before it. RunSeedWriter receives the finished corpus from the lambda.
KORVA_SEED_WRITER(InputFieldEditSeedWriter)(int argc, char** argv)
{
    return RunSeedWriter(argc, argv,
                         [](const std::vector<std::string>&)
                         {
                             using namespace input_field_fuzz;
                             // The first four fields stand in the order Settings takes them. The
                             // coding reduces the limit modulo 9, so 5 stays 5, 12 is read as 3,
                             // and 0 means unlimited.
                             struct Sample
                             {
                                 uint8_t lineType, validation, limit, flags;
                                 std::u16string text;
                             };
                             const std::vector<Sample> samples = {
                                 {0, 4, 0, 0, u"john o'neil smith"},
                                 {0, 5, 0, 0, u"ada.lovelace+korva@example.org"},
                                 {0, 1, 5, 0, u"-12a3-4"},
                                 {0, 2, 0, 2, u"3.14.15"},
                                 {0, 3, 8, 0, u"Level 01_b"},
                                 {1, 0, 0, 0, u"Erste Zeile\nzweite Zeile"},
                                 {2, 0, 0, 0, u"Première ligne\nDeuxième\tligne"},
                                 {2, 0, 12, 1, u"Línea uno\r\nlínea dos"},
                                 {0, 0, 0, 0, u"Уровень пройден"},
                                 {0, 4, 0, 0, u"日本語 テキスト"},
                                 // A submit field's line feed past the limit (found by fuzzing:
                                 // the text before it was not cut).
                                 {1, 0, 3, 0, u"abcdef\ngh"},
                             };
                             SeedCorpus corpus;
                             for (const Sample& sample : samples)
                             {
                                 SeedInput input = Settings(sample.lineType, sample.validation, sample.limit, sample.flags);
                                 PutText(input, sample.text);
                                 // The focus is the length in UTF-16 units, so the selection asked
                                 // for runs from unit 2 to the end of the text as given, even
                                 // where a limit or validation shortens what the field keeps.
                                 PutCaret(input, 2, int16_t(sample.text.size()));
                                 PutKey(input, 276, 1, 0);
                                 PutKey(input, 275, 2, 0);
                                 PutKey(input, 8, 0, 0);
                                 // The last argument selects opcode 4 instead of 1, so this key
                                 // goes through the event queue while its neighbours go straight
                                 // to KeyPressed.
                                 PutKey(input, 127, 0, 0, true);
                                 PutKey(input, 120, 2, 0);
                                 PutKey(input, 118, 2, 0);
                                 PutKey(input, 97, 2, 0, true);
                                 // Half the text with a zero status byte stands for typing still
                                 // under way. For the 17 units of the first sample, 17 / 2 gives 8
                                 // units, "john o'n".
                                 PutKeyboard(input, sample.text.substr(0, sample.text.size() / 2), false, false);
                                 // The full text ends the keyboard session. The status byte is 1,
                                 // or 3 for the read-only sample, where done and cancelled arrive
                                 // together.
                                 PutKeyboard(input, sample.text, true, (sample.flags & 1) != 0);
                                 // Both ends lie outside every sample's text. -5 is stored as
                                 // 0xFFFB and comes back negative because the coding reads carets
                                 // as signed; 300 is longer than the longest sample.
                                 PutCaret(input, -5, 300);
                                 PutKey(input, 13, 0, u'\r');
                                 corpus.push_back(input);
                             }
                             return corpus;
                         });
}
