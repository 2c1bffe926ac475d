/*
 * Turns a text script of touches and device events into touch callbacks and event lists for exact
 * frames. Lines are parsed one by one into steps, events and anchors; an anchor opens a new
 * section, whose frames count from the load of its scene instead of from the start of the run.
 * ScriptedTouchSource files a section's entries under absolute frames once that section starts,
 * then hands them out when asked for that frame. Entries are looked up by the exact frame and
 * removed when taken, so a caller that skips a frame leaves its entries undelivered.
 * FormatTouchScript writes a parsed script back in the same notation.
 */
#include "Classes/Player/TouchScript.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <sstream>

#include "Classes/UI/Input/TouchInput.h"
#include "Platform/UIKit/Application.h"
#include "Platform/UIKit/Touch.h"

namespace
{
constexpr long kTouchScriptMaximumFileSize = 16L * 1024 * 1024;
// Leaves ample room in 64 bits for adding a section's start frame to a step's frame.
constexpr int64_t kTouchScriptMaximumFrame = int64_t(1) << 40;

// Splits at spaces, tabs and carriage returns, so lines ending in CR LF read like plain ones. Runs
// of separators give no empty words, which lets callers look at a word's first character without a
// check.
std::vector<std::string> SplitTouchWords(const std::string& text)
{
    std::vector<std::string> words;
    size_t at = 0;
    while (at < text.size())
    {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t' || text[at] == '\r'))
            ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t' && text[end] != '\r')
            ++end;
        if (end > at)
            words.push_back(text.substr(at, end - at));
        at = end;
    }
    return words;
}

// Takes digits only, so a sign, a space or a suffix is refused. The output is left alone on
// failure.
bool TouchWholeNumber(const std::string& word, int64_t minimum, int64_t maximum, int64_t& out)
{
    // 19 digits is the length of the largest 64-bit value, 9223372036854775807. A larger number of
    // 19 digits still gets through here and is caught by errno after strtoll.
    if (word.empty() || word.size() > 19)
        return false;
    for (char c : word)
    {
        if (c < '0' || c > '9')
            return false;
    }
    errno = 0;
    const long long value = std::strtoll(word.c_str(), nullptr, 10);
    if (errno != 0 || value < minimum || value > maximum)
        return false;
    out = value;
    return true;
}

// Takes a word only if strtof used all of it: "12.5" passes, "12px" stops at the p and fails.
// strtof also reads "nan" and "inf", hence the finiteness test. Negative values pass, so a touch
// may lie off the screen.
bool TouchPixel(const std::string& word, float& out)
{
    if (word.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const float value = std::strtof(word.c_str(), &end);
    if (errno != 0 || end != word.c_str() + word.size() || !std::isfinite(value) || std::fabs(value) > 1.0e7f)
        return false;
    out = value;
    return true;
}

std::string TouchExpected(const std::string& file, int32_t line, const char* what, const std::string& found)
{
    return file + ":" + std::to_string(line) + ": expected " + what + ", found '" + found + "'";
}

std::string TouchAt(const std::string& file, int32_t line, const std::string& text)
{
    return file + ":" + std::to_string(line) + ": " + text;
}

// Whether each finger is down at the end of the script so far, per section:
// sections run one after the other, so the state carries over.
bool TouchFingerDown(const TouchScript& script, int32_t finger)
{
    // Replays the steps in script order, not by frame. A tap is stored as a down and an up, so it
    // leaves its finger up here.
    bool down = false;
    for (const TouchScriptStep& step : script.steps)
    {
        if (step.finger != finger)
            continue;
        if (step.kind == TouchScriptStep::Kind::Down)
            down = true;
        else if (step.kind == TouchScriptStep::Kind::Up)
            down = false;
    }
    return down;
}

const char* TouchKindWord(TouchScriptStep::Kind kind)
{
    switch (kind)
    {
    case TouchScriptStep::Kind::Down:
        return "down";
    case TouchScriptStep::Kind::Move:
        return "move";
    case TouchScriptStep::Kind::Stay:
        return "stay";
    case TouchScriptStep::Kind::Up:
        return "up";
    }
    return "down";
}

struct TouchEventWord
{
    const char* word;
    TouchScriptEvent::Kind kind;
};
// Serves both directions: the parser looks up words here and the formatter looks up kinds. A kind
// without an entry would be written as "resign", so a new kind needs its row.
constexpr TouchEventWord kTouchEventWords[] = {
    {"resign", TouchScriptEvent::Kind::Resign},
    {"activate", TouchScriptEvent::Kind::Activate},
    {"background", TouchScriptEvent::Kind::Background},
    {"foreground", TouchScriptEvent::Kind::Foreground},
    {"memory-warning", TouchScriptEvent::Kind::MemoryWarning},
    {"shortcut", TouchScriptEvent::Kind::Shortcut},
    {"keyboard-type", TouchScriptEvent::Kind::KeyboardType},
    {"keyboard-return", TouchScriptEvent::Kind::KeyboardReturn},
    {"keyboard-done", TouchScriptEvent::Kind::KeyboardDone},
    {"keyboard-cancel", TouchScriptEvent::Kind::KeyboardCancel},
    {"controller", TouchScriptEvent::Kind::Controller},
    {"pad", TouchScriptEvent::Kind::Pad},
    {"pause", TouchScriptEvent::Kind::Pause},
    {"accel", TouchScriptEvent::Kind::Accel},
    {"quit", TouchScriptEvent::Kind::Quit},
    {"gamecenter-signin", TouchScriptEvent::Kind::GameCenterSignIn},
    {"gamecenter-close", TouchScriptEvent::Kind::GameCenterClose},
    {"local-notification", TouchScriptEvent::Kind::LocalNotification},
    {"remote-notification", TouchScriptEvent::Kind::RemoteNotification},
    {"orient", TouchScriptEvent::Kind::Orient},
    {"audio-route-change", TouchScriptEvent::Kind::AudioRouteChange},
};

// Declared ahead because ReadDeviceEventWords needs it before its definition.
const char* TouchEventWordOf(TouchScriptEvent::Kind kind);

// Names are compared exactly, including case.
const char* const kTouchPadElements[] = {"dpad.up",          "dpad.down",        "dpad.left",         "dpad.right",
                                         "buttonA",          "buttonB",          "buttonX",           "buttonY",
                                         "leftShoulder",     "rightShoulder",    "leftTrigger",       "rightTrigger",
                                         "leftThumbstick.x", "leftThumbstick.y", "rightThumbstick.x", "rightThumbstick.y"};

// A value from -1 to 1.
bool TouchPadValue(const std::string& word, float& out)
{
    // Uses TouchPixel for the syntax, then narrows the range. On a value such as 2 it returns
    // false although out has already been set.
    return TouchPixel(word, out) && out >= -1.0f && out <= 1.0f;
}

// The words after the event's: keyboard, controller, pad, pause and accel lines.
bool ReadDeviceEventWords(TouchScriptEvent& event, const std::vector<std::string>& words, const std::string& text, const std::string& file,
                          size_t& end, std::string& error)
{
    const int32_t line = event.line;
    // Reads the joystick number at the given word and sets the error itself, so callers only have
    // to return false. A missing word is reported as found ''.
    auto joystick = [&](size_t at)
    {
        int64_t number = 0;
        if (words.size() <= at || !TouchWholeNumber(words[at], 1, 11, number))
        {
            error = TouchExpected(file, line, "a joystick number from 1 to 11", words.size() <= at ? "" : words[at]);
            return false;
        }
        event.joystick = static_cast<int32_t>(number);
        return true;
    };
    // Word 0 is the frame and word 1 the event, so arguments start at word 2. Each case sets end
    // to the first word it did not use, and the caller rejects anything from there on.
    switch (event.kind)
    {
    case TouchScriptEvent::Kind::KeyboardType:
    case TouchScriptEvent::Kind::LocalNotification:
    case TouchScriptEvent::Kind::RemoteNotification:
    {
        // The rest of the line, as written after one space.
        const std::string word = TouchEventWordOf(event.kind);
        // Works on the raw line, because the split words have lost their spacing. The first match
        // is the event word itself, since only the digits of the frame and separators come before
        // it.
        const size_t at = text.find(word);
        const size_t start = at + word.size();
        // Skips exactly one character after the word and keeps the rest: "40 keyboard-type a  b"
        // gives "a  b" with both spaces. A line that ends after the word gives an empty text,
        // which is accepted.
        event.shortcutType = start < text.size() ? text.substr(start + 1) : std::string();
        while (!event.shortcutType.empty() && event.shortcutType.back() == '\r')
            event.shortcutType.pop_back();
        // The text has used up the whole line, so the caller finds no extra words.
        end = words.size();
        return true;
    }
    case TouchScriptEvent::Kind::Controller:
        if (!joystick(2))
            return false;
        if (words.size() < 4 || (words[3] != "extended" && words[3] != "basic" && words[3] != "none"))
        {
            error = TouchExpected(file, line, "extended, basic or none", words.size() < 4 ? "" : words[3]);
            return false;
        }
        event.element = words[3];
        end = 4;
        return true;
    case TouchScriptEvent::Kind::Pad:
    {
        if (!joystick(2))
            return false;
        bool known = false;
        for (const char* element : kTouchPadElements)
            known = known || (words.size() >= 4 && words[3] == element);
        if (!known)
        {
            error = TouchExpected(file, line, "a pad element", words.size() < 4 ? "" : words[3]);
            return false;
        }
        event.element = words[3];
        const std::string state = words.size() < 5 ? "" : words[4];
        // "down" becomes 1 and "up" becomes 0, so a button and an axis share one value. A missing
        // word is empty here and fails in TouchPadValue.
        if (state == "down" || state == "up")
            event.values[0] = state == "down" ? 1.0f : 0.0f;
        else if (!TouchPadValue(state, event.values[0]))
        {
            error = TouchExpected(file, line, "down, up or a value from -1 to 1", state);
            return false;
        }
        // Keeps the word as written, so formatting gives back "down" and not 1.
        event.state = state;
        end = 5;
        return true;
    }
    case TouchScriptEvent::Kind::Pause:
        if (!joystick(2))
            return false;
        end = 3;
        return true;
    case TouchScriptEvent::Kind::Accel:
        for (size_t i = 0; i < 3; ++i)
        {
            // The three values are words 2, 3 and 4. The range is that of TouchPixel, far wider
            // than the pad's -1 to 1.
            if (words.size() <= 2 + i || !TouchPixel(words[2 + i], event.values[i]))
            {
                error = TouchExpected(file, line, "an acceleration in units of gravity", words.size() <= 2 + i ? "" : words[2 + i]);
                return false;
            }
        }
        end = 5;
        return true;
    case TouchScriptEvent::Kind::Orient:
    {
        int64_t orientation = 0;
        if (words.size() <= 2 || !TouchWholeNumber(words[2], 1, 4, orientation))
        {
            error = TouchExpected(file, line, "an orientation from 1 to 4", words.size() <= 2 ? "" : words[2]);
            return false;
        }
        event.orientation = static_cast<int32_t>(orientation);
        end = 3;
        return true;
    }
    // The remaining kinds take no words here; the caller reads the type of a shortcut itself.
    default:
        return true;
    }
}

const char* TouchEventWordOf(TouchScriptEvent::Kind kind)
{
    for (const TouchEventWord& entry : kTouchEventWords)
    {
        if (entry.kind == kind)
            return entry.word;
    }
    return "resign";
}

// "F <event> [TYPE]" after its frame was read; false with the error.
bool AddTouchScriptEvent(TouchScript& script, const std::vector<std::string>& words, const std::string& text, TouchScriptEvent event,
                         const std::string& file, std::string& error)
{
    // An event without arguments ends after its second word.
    size_t end = 2;
    if (!ReadDeviceEventWords(event, words, text, file, end, error))
        return false;
    if (event.kind == TouchScriptEvent::Kind::Shortcut)
    {
        if (words.size() < 3)
        {
            error = TouchExpected(file, event.line, "a shortcut type", "");
            return false;
        }
        event.shortcutType = words[2];
        end = 3;
    }
    if (words.size() > end)
    {
        error = TouchExpected(file, event.line, "the end of the line", words[end]);
        return false;
    }
    // Frames may repeat but not go back within a section. Comparing with the last event is enough,
    // because each one before it passed the same test. Touch lines are not compared, so touches
    // and events may be listed in separate blocks.
    if (!script.events.empty() && script.events.back().section == event.section && event.frame < script.events.back().frame)
    {
        error = TouchAt(file, event.line,
                        "frame " + std::to_string(event.frame) + " goes back before frame " + std::to_string(script.events.back().frame));
        return false;
    }
    script.events.push_back(std::move(event));
    return true;
}
} // namespace

// Adds one line to the script, or sets the error and adds nothing. With allowFileLines false,
// blank lines, comments and "after scene" lines are not accepted. Lines have to come in script
// order, since the section, the frame order and the finger state all depend on what was added
// before.
bool AddTouchScriptLine(TouchScript& script, const std::string& text, const std::string& file, int32_t line, bool allowFileLines,
                        std::string& error)
{
    const std::vector<std::string> words = SplitTouchWords(text);
    if (allowFileLines && (words.empty() || words[0][0] == '#'))
        return true;
    if (words.empty())
    {
        error = TouchExpected(file, line, "a frame number", "");
        return false;
    }
    if (allowFileLines && words[0] == "after")
    {
        if (words.size() < 2 || words[1] != "scene")
        {
            error = TouchExpected(file, line, "'scene'", words.size() < 2 ? "" : words[1]);
            return false;
        }
        if (words.size() < 3)
        {
            error = TouchExpected(file, line, "a scene name", "");
            return false;
        }
        TouchScriptAnchor anchor;
        anchor.scene = words[2];
        // The load count is optional. "after scene Menu 2" waits for the second load of Menu.
        if (words.size() > 3)
        {
            int64_t load = 0;
            if (!TouchWholeNumber(words[3], 1, std::numeric_limits<int32_t>::max(), load))
            {
                error = TouchExpected(file, line, "a load count of 1 or more", words[3]);
                return false;
            }
            anchor.load = static_cast<int32_t>(load);
        }
        if (words.size() > 4)
        {
            error = TouchExpected(file, line, "the end of the line", words[4]);
            return false;
        }
        script.anchors.push_back(anchor);
        return true;
    }

    TouchScriptStep step;
    // The section is the number of anchors read so far: 0 before the first "after scene" line, 1
    // after it. Anchor i therefore opens section i + 1.
    step.section = static_cast<int32_t>(script.anchors.size());
    step.line = line;
    if (!TouchWholeNumber(words[0], 1, kTouchScriptMaximumFrame, step.frame))
    {
        error = TouchExpected(file, line, "a frame number of 1 or more", words[0]);
        return false;
    }
    // Events are tried before coordinates. None of the event words reads as a number, so a touch
    // line cannot be taken for an event.
    for (const TouchEventWord& entry : kTouchEventWords)
    {
        if (words.size() >= 2 && words[1] == entry.word)
        {
            TouchScriptEvent event;
            event.section = step.section;
            event.frame = step.frame;
            event.kind = entry.kind;
            event.line = line;
            return AddTouchScriptEvent(script, words, text, std::move(event), file, error);
        }
    }
    if (words.size() < 2 || !TouchPixel(words[1], step.x))
    {
        error = TouchExpected(file, line, "an x in pixels", words.size() < 2 ? "" : words[1]);
        return false;
    }
    if (words.size() < 3 || !TouchPixel(words[2], step.y))
    {
        error = TouchExpected(file, line, "a y in pixels", words.size() < 3 ? "" : words[2]);
        return false;
    }
    const std::string kind = words.size() < 4 ? "" : words[3];
    bool tap = false;
    if (kind == "down")
        step.kind = TouchScriptStep::Kind::Down;
    else if (kind == "move")
        step.kind = TouchScriptStep::Kind::Move;
    else if (kind == "stay")
        step.kind = TouchScriptStep::Kind::Stay;
    else if (kind == "up")
        step.kind = TouchScriptStep::Kind::Up;
    else if (kind == "tap")
        tap = true;
    else
    {
        error = TouchExpected(file, line, "down, move, stay, up or tap", kind);
        return false;
    }
    if (words.size() > 4)
    {
        int64_t finger = 0;
        // The number starts after the seven characters of "finger=", so "finger=3" leaves "3". A
        // bare "finger=" leaves an empty word, which is refused.
        if (words[4].compare(0, 7, "finger=") != 0 || !TouchWholeNumber(words[4].substr(7), 0, 1023, finger))
        {
            error = TouchExpected(file, line, "finger=N", words[4]);
            return false;
        }
        step.finger = static_cast<int32_t>(finger);
    }
    if (words.size() > 5)
    {
        error = TouchExpected(file, line, "the end of the line", words[5]);
        return false;
    }
    // The frame of the previous line of the section (a tap's own down).
    for (auto it = script.steps.rbegin(); it != script.steps.rend() && it->section == step.section; ++it)
    {
        // A tap's up lies one frame after its line. After a tap at frame 10 the up is at 11, yet
        // another finger may still have a line for frame 10, so the up is passed over and the down
        // is compared.
        if (it->tap && it->kind == TouchScriptStep::Kind::Up)
            continue;
        if (step.frame < it->frame)
        {
            error = TouchAt(file, line, "frame " + std::to_string(step.frame) + " goes back before frame " + std::to_string(it->frame));
            return false;
        }
        break;
    }
    // Checked before the step is added, so it is the state left by the earlier lines, including
    // those of earlier sections.
    const bool down = TouchFingerDown(script, step.finger);
    const std::string fingerText = "finger " + std::to_string(step.finger);
    if ((tap || step.kind == TouchScriptStep::Kind::Down) && down)
    {
        error = TouchAt(file, line, "a " + kind + " of " + fingerText + ", which is already down");
        return false;
    }
    if (!tap && step.kind != TouchScriptStep::Kind::Down && !down)
    {
        error = TouchAt(file, line, "an " + kind + " of " + fingerText + " without a down");
        return false;
    }
    // Two lines of one finger in one frame: the second would hide the first.
    for (const TouchScriptStep& other : script.steps)
    {
        // A tap takes two frames, its own and the next. After a tap at frame 10 the same finger
        // cannot go down at 11, where its up is, but can at 12.
        if (other.section == step.section && other.finger == step.finger &&
            (other.frame == step.frame || (tap && other.frame == step.frame + 1)))
        {
            error = TouchAt(file, line, fingerText + " already has a line for frame " + std::to_string(step.frame));
            return false;
        }
    }
    if (tap)
    {
        // The flag stays on both halves, so the formatter can join them into one line again.
        step.tap = true;
        step.kind = TouchScriptStep::Kind::Down;
        script.steps.push_back(step);
        step.kind = TouchScriptStep::Kind::Up;
        ++step.frame;
    }
    script.steps.push_back(step);
    return true;
}

// Lines are numbered from 1 and blank ones count, so errors match the file. Stops at the first bad
// line; lines before it stay in the script.
bool ParseTouchScriptText(TouchScript& script, const std::string& text, const std::string& file, std::string& error)
{
    int32_t line = 0;
    size_t at = 0;
    while (at < text.size())
    {
        ++line;
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        if (!AddTouchScriptLine(script, text.substr(at, end - at), file, line, true, error))
            return false;
        // Steps over the newline. For a last line without one this goes past the end and finishes
        // the loop.
        at = end + 1;
    }
    return true;
}

bool LoadTouchScriptFile(TouchScript& script, const std::string& path, std::string& error)
{
    // The e asks the C library to close the file in any program started later.
    FILE* file = std::fopen(path.c_str(), "rbe");
    if (file == nullptr)
    {
        error = path + ": cannot be read: " + std::strerror(errno);
        return false;
    }
    std::string text;
    char buffer[65536];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof(buffer), file)) > 0)
    {
        text.append(buffer, got);
        // Stops reading just past the limit, so a huge file costs at most one buffer more than the
        // limit in memory. The size is tested again after closing, to report it.
        if (text.size() > size_t(kTouchScriptMaximumFileSize))
            break;
    }
    // Has to be read before fclose. fread returns 0 both at the end and on an error, and only this
    // tells them apart.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed)
    {
        error = path + ": cannot be read";
        return false;
    }
    if (text.size() > size_t(kTouchScriptMaximumFileSize))
    {
        error = path + ": larger than " + std::to_string(kTouchScriptMaximumFileSize) + " bytes";
        return false;
    }
    return ParseTouchScriptText(script, text, path, error);
}

std::string FormatTouchScript(const TouchScript& script)
{
    // Section by section: its anchor, its touches, then its life-cycle events.
    std::ostringstream out;
    // Runs once more than there are anchors, because section 0 has none.
    for (size_t section = 0; section <= script.anchors.size(); ++section)
    {
        if (section > 0)
            out << "after scene " << script.anchors[section - 1].scene << ' ' << script.anchors[section - 1].load << '\n';
        for (const TouchScriptStep& step : script.steps)
        {
            // A tap was stored as two steps; its down is written as "tap" and its up is left out.
            if (size_t(step.section) != section || (step.tap && step.kind == TouchScriptStep::Kind::Up))
                continue;
            char line[160];
            // Nine significant digits are enough to read the same 32-bit float back.
            std::snprintf(line, sizeof(line), "%lld %.9g %.9g %s finger=%d\n", static_cast<long long>(step.frame), double(step.x),
                          double(step.y), step.tap ? "tap" : TouchKindWord(step.kind), step.finger);
            out << line;
        }
        for (const TouchScriptEvent& event : script.events)
        {
            if (size_t(event.section) != section)
                continue;
            out << event.frame << ' ' << TouchEventWordOf(event.kind);
            switch (event.kind)
            {
            case TouchScriptEvent::Kind::Shortcut:
            case TouchScriptEvent::Kind::KeyboardType:
            case TouchScriptEvent::Kind::LocalNotification:
            case TouchScriptEvent::Kind::RemoteNotification:
                out << ' ' << event.shortcutType;
                break;
            case TouchScriptEvent::Kind::Controller:
                out << ' ' << event.joystick << ' ' << event.element;
                break;
            case TouchScriptEvent::Kind::Pad:
                out << ' ' << event.joystick << ' ' << event.element << ' ' << event.state;
                break;
            case TouchScriptEvent::Kind::Pause:
                out << ' ' << event.joystick;
                break;
            case TouchScriptEvent::Kind::Orient:
                out << ' ' << event.orientation;
                break;
            case TouchScriptEvent::Kind::Accel:
            {
                char values[96];
                std::snprintf(values, sizeof(values), " %.9g %.9g %.9g", static_cast<double>(event.values[0]),
                              static_cast<double>(event.values[1]), static_cast<double>(event.values[2]));
                out << values;
                break;
            }
            default:
                break;
            }
            out << '\n';
        }
    }
    return out.str();
}

// Counts the anchors in m_Script, because the script parameter has been moved from by then. This
// relies on m_Script being declared before m_SectionStart in the class.
ScriptedTouchSource::ScriptedTouchSource(TouchScript script, UIView* view, int32_t screenWidth, int32_t screenHeight, Delivery delivery)
    : m_Script(std::move(script)), m_View(view), m_Delivery(delivery), m_ScreenWidth(static_cast<float>(screenWidth)),
      m_ScreenHeight(static_cast<float>(screenHeight)), m_SectionStart(m_Script.anchors.size() + 1, -1)
{
    // Section 0 starts with the run. The other sections hold -1, meaning not started, until
    // SceneLoaded finds their scene.
    m_SectionStart[0] = 0;
    ScheduleSection(0);
}

// Files the indices of a section's steps and events under absolute frames: with a start of 500, a
// step for frame 10 is due at 510. To be called once for each section, after its start is set; a
// second call would queue everything twice.
void ScriptedTouchSource::ScheduleSection(size_t section)
{
    const int64_t start = m_SectionStart[section];
    for (size_t i = 0; i < m_Script.steps.size(); ++i)
    {
        const TouchScriptStep& step = m_Script.steps[i];
        if (size_t(step.section) == section)
            m_Due[start + step.frame].push_back(i);
    }
    for (size_t i = 0; i < m_Script.events.size(); ++i)
    {
        if (size_t(m_Script.events[i].section) == section)
            m_DueEvents[start + m_Script.events[i].frame].push_back(i);
    }
}

// Gives the events of one frame and forgets them, so asking again for the same frame returns
// nothing.
std::vector<TouchScriptEvent> ScriptedTouchSource::TakeEvents(int64_t frame)
{
    std::vector<TouchScriptEvent> events;
    const auto due = m_DueEvents.find(frame);
    if (due == m_DueEvents.end())
        return events;
    std::vector<size_t> indices = std::move(due->second);
    m_DueEvents.erase(due);
    // Sections are scheduled in the order their scenes load, and two may meet on one frame.
    // Sorting the indices puts their events back in script order.
    std::sort(indices.begin(), indices.end());
    for (const size_t i : indices)
        events.push_back(m_Script.events[i]);
    return events;
}

void ScriptedTouchSource::SceneLoaded(const std::string& name, const std::string& path, int64_t frame)
{
    // Each anchor counts the loads of its own scene; a load counted once for
    // a name also counts for the path only when they are the same text.
    std::vector<std::string> keys{name};
    if (path != name)
        keys.push_back(path);
    std::map<std::string, int32_t> counts;
    // A new key starts at zero, so the first load counts as 1. Only the keys of this load enter
    // counts, so other scenes' anchors cannot match.
    for (const std::string& key : keys)
        counts[key] = ++m_Loads[key];
    for (size_t i = 0; i < m_Script.anchors.size(); ++i)
    {
        const TouchScriptAnchor& anchor = m_Script.anchors[i];
        auto found = counts.find(anchor.scene);
        // Each section starts at most once. Anchors are independent of each other, so a later
        // section may start before an earlier one or while one is still running.
        if (m_SectionStart[i + 1] < 0 && found != counts.end() && found->second == anchor.load)
        {
            m_SectionStart[i + 1] = frame;
            ScheduleSection(i + 1);
        }
    }
}

// Finds the view coordinate that maps back to exactly the given pixel. With 640 pixels over 320
// points, pixel 100 gives 50. With flip the script counts from the bottom and the view from the
// top: pixel 136 of 1136 over 568 points gives 500, since 1136 - 1136 * 500 / 568 is 136.
double ScriptedTouchSource::PointForPixel(float pixel, float pixels, double points, bool flip)
{
    // Written with a negation so that NaN also ends here. A missing view has zero size and gives
    // 0.
    if (!(pixels > 0.0f) || !(points > 0.0))
        return 0.0;
    const float extent = static_cast<float>(points);
    // The table's own arithmetic, in 32-bit floats.
    auto screenOf = [pixels, extent, flip](float point) { return flip ? pixels - (pixels * point) / extent : (pixels * point) / extent; };
    const double exact = flip ? (1.0 - static_cast<double>(pixel) / pixels) * points : static_cast<double>(pixel) / pixels * points;
    float candidate = static_cast<float>(exact);
    if (screenOf(candidate) == pixel)
        return candidate;
    // Rounding moved it: the nearest float point that maps back exactly.
    float below = candidate;
    float above = candidate;
    // Tries up to 64 neighbouring floats on each side, nearest first and the lower one before the
    // upper. If none maps back exactly, the rounded value is returned.
    for (int step = 0; step < 64; ++step)
    {
        below = std::nextafter(below, -HUGE_VALF);
        above = std::nextafter(above, HUGE_VALF);
        if (screenOf(below) == pixel)
            return below;
        if (screenOf(above) == pixel)
            return above;
    }
    return candidate;
}

// Reports one touch, with the fingers in m_Live as the event's whole set. Callers update m_Live
// first: a new finger is already in it, and a lifted one is already out.
void ScriptedTouchSource::Send(const std::shared_ptr<UITouch>& touch)
{
    UIEvent event;
    event.allTouches.reserve(m_Live.size());
    for (const Live& live : m_Live)
        event.allTouches.push_back(live.touch.get());
    const std::vector<UITouch*> touches{touch.get()};
    // A delivery function given to the constructor replaces the Korva callbacks and gets the phase
    // as a number.
    if (m_Delivery != nullptr)
    {
        m_Delivery(static_cast<int32_t>(touch->phase), touches, event);
        return;
    }
    switch (touch->phase)
    {
    case UITouchPhase::Began:
        KorvaTouchesBegan(touches, event);
        break;
    case UITouchPhase::Moved:
    case UITouchPhase::Stationary:
        KorvaTouchesMoved(touches, event);
        break;
    case UITouchPhase::Ended:
        KorvaTouchesEnded(touches, event);
        break;
    case UITouchPhase::Cancelled:
        KorvaTouchesCancelled(touches, event);
        break;
    }
}

// Plays the steps due at this frame, each as its own callback, so two fingers moving in one frame
// give two calls.
void ScriptedTouchSource::DeliverTouches(int64_t frame, double timestamp)
{
    const auto due = m_Due.find(frame);
    if (due == m_Due.end())
        return;
    // The indices are taken out and the entry erased before anything is sent, so each step is
    // played once.
    std::vector<size_t> indices = std::move(due->second);
    m_Due.erase(due);
    // Restores script order when steps of two sections fall on the same frame.
    std::sort(indices.begin(), indices.end());
    const double width = m_View != nullptr ? m_View->bounds.width : 0.0;
    const double height = m_View != nullptr ? m_View->bounds.height : 0.0;
    for (const size_t i : indices)
    {
        const TouchScriptStep& step = m_Script.steps[i];
        auto live = std::find_if(m_Live.begin(), m_Live.end(), [&step](const Live& touch) { return touch.finger == step.finger; });
        // Only y is flipped; x runs the same way in the script and the view.
        const UIPoint point{PointForPixel(step.x, m_ScreenWidth, width, false), PointForPixel(step.y, m_ScreenHeight, height, true)};
        if (step.kind == TouchScriptStep::Kind::Down)
        {
            // The parser checks fingers in script order, but sections start when their scenes load
            // and can overlap. A finger still held by another section keeps its touch, and this
            // down is dropped.
            if (live != m_Live.end())
                continue;
            Live added;
            added.finger = step.finger;
            added.touch = std::make_shared<UITouch>();
            added.touch->view = m_View;
            added.touch->location = point;
            // A new touch has no movement yet, so its previous location is its own.
            added.touch->previousLocation = point;
            added.touch->timestamp = timestamp;
            added.touch->phase = UITouchPhase::Began;
            m_Live.push_back(added);
            Send(added.touch);
            continue;
        }
        // The parser lets no other step come without its down; a stay sends nothing.
        if (live == m_Live.end() || step.kind == TouchScriptStep::Kind::Stay)
            continue;
        // A copy of the pointer, because erasing the entry below would otherwise release the touch
        // before it is sent.
        const std::shared_ptr<UITouch> touch = live->touch;
        // Has to come before the new location is stored, so that the receiver can work out the
        // distance moved.
        touch->previousLocation = touch->location;
        touch->location = point;
        touch->timestamp = timestamp;
        // An up may also carry a new position, which is delivered with the end of the touch and
        // without a move before it.
        touch->phase = step.kind == TouchScriptStep::Kind::Up ? UITouchPhase::Ended : UITouchPhase::Moved;
        if (step.kind == TouchScriptStep::Kind::Up)
            m_Live.erase(live);
        Send(touch);
    }
}
