/*
 * Turns key, mouse and joystick state into named axes and buttons. Setters record device state
 * during the frame; InputFrameStart then merges the joysticks and updates each axis from that
 * state, and queries by name search the axis list. InputEndOfFrame drops what belongs to one
 * frame, so it must follow the last reader. Several axes may share a name, which is how a keyboard
 * and a joystick drive the same control.
 */
#include "Runtime/Input/InputManager.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Serialize/ConvertingReadTransfer.h"
#include "Runtime/Serialize/ObjectTransfers.h"
#include "Runtime/Serialize/PPtrRemapTransfer.h"
#include "Runtime/Serialize/StreamReadTransfer.h"
#include "Runtime/Serialize/StreamWriteTransfer.h"
#include "Runtime/Serialize/TypeTreeBuildTransfer.h"
#include "Runtime/Time/TimeManager.h"

KORVA_IMPLEMENT_OBJECT_CLASS(InputManager)

namespace
{
// Rounds up to whole 32-bit words, so 33 codes would take two.
constexpr size_t kKeyWordCount = (kKeyCodeCount + 31) / 32;

struct DefaultAxis
{
    const char* name;
    const char* positive;
    const char* negative;
    const char* altPositive;
    const char* altNegative;
    int32_t type;
    int32_t axis;
    float gravity;
    float dead;
    float sensitivity;
    bool snap;
    bool invert;
};

// The default table; rows 15 to 17 are also what data stored before version 2
// gains. Empty names are code 0.
constexpr DefaultAxis kDefaultAxes[] = {
    {"Horizontal", "right", "left", "d", "a", 0, 0, 3.0f, 0.001f, 3.0f, true, false},
    {"Vertical", "up", "down", "w", "s", 0, 0, 3.0f, 0.001f, 3.0f, true, false},
    {"Fire1", "left ctrl", "", "mouse 0", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire2", "left alt", "", "mouse 1", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire3", "left shift", "", "mouse 2", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Jump", "space", "", "", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Mouse X", "", "", "", "", 1, 0, 0.0f, 0.0f, 0.1f, false, false},
    {"Mouse Y", "", "", "", "", 1, 1, 0.0f, 0.0f, 0.1f, false, false},
    {"Mouse ScrollWheel", "", "", "", "", 1, 2, 0.0f, 0.0f, 0.1f, false, false},
    {"Horizontal", "", "", "", "", 2, 0, 0.0f, 0.19f, 1.0f, false, false},
    {"Vertical", "", "", "", "", 2, 1, 0.0f, 0.19f, 1.0f, false, true},
    {"Fire1", "joystick button 0", "", "", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire2", "joystick button 1", "", "", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Fire3", "joystick button 2", "", "", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Jump", "joystick button 3", "", "", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Submit", "return", "", "joystick button 0", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Submit", "enter", "", "space", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
    {"Cancel", "escape", "", "joystick button 1", "", 0, 0, 1000.0f, 0.001f, 1000.0f, false, false},
};
// The two halves are appended separately, so rows added for all data belong before this index and
// the constant must move with them.
constexpr size_t kFirstSubmitAxis = 15;

// Key names are resolved here, so the key name map must already be built.
InputAxis MakeAxis(const DefaultAxis& row)
{
    InputAxis axis;
    axis.SetName(row.name);
    axis.positiveButton = KeyNameToCode(row.positive);
    axis.negativeButton = KeyNameToCode(row.negative);
    axis.altPositiveButton = KeyNameToCode(row.altPositive);
    axis.altNegativeButton = KeyNameToCode(row.altNegative);
    axis.type = row.type;
    axis.axis = row.axis;
    axis.gravity = row.gravity;
    axis.dead = row.dead;
    axis.sensitivity = row.sensitivity;
    axis.snap = row.snap;
    axis.invert = row.invert;
    return axis;
}
} // namespace

void InputAxis::SetName(std::string_view name)
{
    m_Name.assign(name.data(), name.size());
    // Hashes the stored copy, which is zero-terminated as the view need not be. The hash must
    // change together with the name, because lookups compare against it.
    m_NameHash = HashCString(m_Name.c_str());
}

void InputAxis::Update(const InputManager& input, float deltaTime)
{
    // An axis of an unknown type keeps its values.
    if (type != kKeyOrButton && type != kPointerMovement && type != kJoystickAxis)
        return;
    // The update works on the uninverted value.
    if (invert)
        value = -value;

    // The raw value skips sensitivity and dead zone. The rest of the range is stretched so that
    // output starts at 0 on the dead zone's edge: with dead 0.19 and sensitivity 1, 0.5 gives 0.31
    // / 0.81, about 0.38.
    if (type == kJoystickAxis)
    {
        const float raw = input.GetJoystickPosition(joyNum, axis);
        rawValue = raw;
        const float scaled = raw * sensitivity;
        if (scaled > 1.0f)
            value = 1.0f;
        else if (scaled < -1.0f)
            value = -1.0f;
        else if (-dead < scaled && scaled < dead)
            value = 0.0f;
        else if (scaled > 0.0f)
            value = (scaled - dead) / (1.0f - dead);
        else
            value = (scaled + dead) / (1.0f - dead);
    }
    else if (type == kPointerMovement)
    {
        float raw;
        switch (axis)
        {
        case 0:
            raw = input.GetMouseDelta().x;
            break;
        case 1:
            raw = input.GetMouseDelta().y;
            break;
        case 3:
            raw = input.GetScrollDelta().x;
            break;
        // Every number other than 0, 1 and 3 reads the vertical scroll, including the default
        // table's 2.
        default:
            raw = input.GetScrollDelta().y;
            break;
        }
        rawValue = raw;
        // Deltas already cover a whole frame, so the value is neither multiplied by frame time nor
        // clamped to 1.
        value = raw * sensitivity;
    }
    else
    {
        const bool positive = input.GetKey(positiveButton) || input.GetKey(altPositiveButton);
        const bool negative = input.GetKey(negativeButton) || input.GetKey(altNegativeButton);
        // Stays 0 when both directions are held, even though the smoothed value keeps its last
        // position.
        rawValue = 0.0f;
        if (positive && negative)
        {
            // Both directions freeze the value.
        }
        else if (positive)
        {
            // Snapping takes up this whole update: the value lands on 0 and starts to climb at the
            // next one.
            if (snap && value < 0.0f)
                value = 0.0f;
            else
            {
                // With sensitivity 3 and a step of 0.02 s the value gains 0.06 an update and
                // reaches 1 on the 17th. While still below 0 it gains gravity's share as well, so
                // reversing is faster than starting from rest.
                value += deltaTime * sensitivity;
                if (value < 0.0f)
                    value += deltaTime * gravity;
            }
            value = std::min(value, 1.0f);
            rawValue = 1.0f;
        }
        else if (negative)
        {
            if (snap && value > 0.0f)
                value = 0.0f;
            else
            {
                value -= deltaTime * sensitivity;
                if (value > 0.0f)
                    value -= deltaTime * gravity;
            }
            value = std::max(value, -1.0f);
            rawValue = -1.0f;
        }
        else if (gravity != 0.0f)
        {
            // Back towards 0 without crossing it.
            if (value > 0.0f)
                value = std::max(value - deltaTime * gravity, 0.0f);
            else if (value < 0.0f)
                value = std::min(value + deltaTime * gravity, 0.0f);
        }
    }

    if (invert)
    {
        // Undoes the flip made on entry. Without that pair, a smoothed key value would change sign
        // at each update; the raw value is computed afresh and needs only this one.
        value = -value;
        rawValue = -rawValue;
    }
}

InputManager::KeyBits::KeyBits() : m_Words(kKeyWordCount, MemLabel::Input)
{
}

void InputManager::KeyBits::Set(int32_t code, bool on)
{
    // The unsigned cast turns negative codes into huge ones, so one comparison rejects both ends.
    if (static_cast<uint32_t>(code) >= static_cast<uint32_t>(kKeyCodeCount))
        return;
    const uint32_t bit = 1u << (code & 31);
    // The upper bits of the code choose the word and the low five the bit: code 40 is bit 8 of
    // word 1.
    uint32_t& word = m_Words[static_cast<size_t>(code) >> 5];
    word = on ? (word | bit) : (word & ~bit);
}

void InputManager::KeyBits::Clear()
{
    for (uint32_t& word : m_Words)
        word = 0;
}

InputManager::InputManager(MemoryLabel label, ObjectCreationMode mode) : InputManagerBase(label, mode), m_JoystickPositions{}
{
    // The two calls together give the whole default table in its own order.
    AppendDefaultAxes(false);
    AppendDefaultAxes(true);
}

InputManager::~InputManager() = default;

void InputManager::InitializeClass()
{
    // Comes first because constructing an InputManager looks up key names; CleanupClass undoes the
    // two steps in reverse.
    BuildKeyNameMap();
    RegisterObjectTransferFunctions(s_ClassRecord.classID, ObjectTransfersOf<InputManager>::Get());
}

void InputManager::CleanupClass()
{
    UnregisterObjectTransferFunctions(s_ClassRecord.classID);
    FreeKeyNameMap();
}

void InputManager::AppendDefaultAxes(bool submitAndCancelOnly)
{
    const size_t first = submitAndCancelOnly ? kFirstSubmitAxis : 0;
    const size_t last = submitAndCancelOnly ? std::size(kDefaultAxes) : kFirstSubmitAxis;
    for (size_t i = first; i < last; ++i)
        m_Axes.push_back(MakeAxis(kDefaultAxes[i]));
}

void InputManager::ResetToDefaults()
{
    // Without clearing, the defaults would be appended a second time. Key, mouse and joystick
    // state are left alone; ResetInputState handles those.
    m_Axes.clear();
    m_CompositionString.clear();
    AppendDefaultAxes(false);
    AppendDefaultAxes(true);
}

void InputManager::SetKeyState(int32_t code, bool down)
{
    if (static_cast<uint32_t>(code) >= static_cast<uint32_t>(kKeyCodeCount))
        return;
    if (down)
    {
        // The held bit is tested before it is set, so a repeated press report makes no new down
        // edge. A press and release within one frame leave both the down and up bits set until
        // InputEndOfFrame.
        if (!m_KeysHeld.Test(code))
            m_KeysDown.Set(code, true);
        m_KeysHeld.Set(code, true);
    }
    else
    {
        if (m_KeysHeld.Test(code))
            m_KeysUp.Set(code, true);
        m_KeysHeld.Set(code, false);
    }
}

void InputManager::SetJoystickPosition(int32_t row, int32_t axis, float value)
{
    // Row 0 is accepted, but InputFrameStart overwrites it with the merged value; a joystick's own
    // data belongs in rows 1 and up.
    if (static_cast<uint32_t>(row) < static_cast<uint32_t>(kJoystickRowCount) &&
        static_cast<uint32_t>(axis) < static_cast<uint32_t>(kJoystickAxisCount))
        m_JoystickPositions[row][axis] = value;
}

float InputManager::GetJoystickPosition(int32_t row, int32_t axis) const
{
    if (static_cast<uint32_t>(row) < static_cast<uint32_t>(kJoystickRowCount) &&
        static_cast<uint32_t>(axis) < static_cast<uint32_t>(kJoystickAxisCount))
        return m_JoystickPositions[row][axis];
    return 0.0f;
}

bool InputManager::GetButtonDown(const char* name) const
{
    // Hashed once for the whole loop. A null name is searched for as an empty one.
    const uint32_t hash = HashCString(name);
    const std::string_view text(name != nullptr ? name : "");
    for (const InputAxis& axis : m_Axes)
    {
        if (axis.type != InputAxis::kKeyOrButton || !axis.HasName(hash, text))
            continue;
        // Reads the key edges directly, not the axis values, so the answer does not wait for an
        // axis update. A miss moves on to the next axis of the same name.
        if (GetKeyDown(axis.positiveButton) || GetKeyDown(axis.negativeButton) || GetKeyDown(axis.altPositiveButton) ||
            GetKeyDown(axis.altNegativeButton))
            return true;
    }
    return false;
}

float InputManager::GetAxisRaw(const char* name) const
{
    const uint32_t hash = HashCString(name);
    const std::string_view text(name != nullptr ? name : "");
    float best = 0.0f;
    for (const InputAxis& axis : m_Axes)
    {
        if (!axis.HasName(hash, text))
            continue;
        // Key axes give their unsmoothed -1, 0 or 1, while mouse and joystick axes give the
        // processed value, with sensitivity applied.
        const float candidate = axis.type == InputAxis::kKeyOrButton ? axis.rawValue : axis.value;
        // The strict comparison keeps the earlier axis on a tie: a held "right" key at 1 beats a
        // joystick at -1 listed after it.
        if (std::fabs(candidate) > std::fabs(best))
            best = candidate;
    }
    return best;
}

void InputManager::InputFrameStart()
{
    // Row 0 holds, per axis, the value of largest magnitude among the joysticks;
    // a later joystick wins only when strictly larger.
    for (int32_t axis = 0; axis < kJoystickAxisCount; ++axis)
    {
        float combined = 0.0f;
        for (int32_t row = 1; row < kJoystickRowCount; ++row)
        {
            const float candidate = m_JoystickPositions[row][axis];
            if (std::fabs(candidate) > std::fabs(combined))
                combined = candidate;
        }
        // Must be written before the axes update below, since an axis with joyNum 0 reads this
        // row. Values of 0.3 and -0.7 merge to -0.7.
        m_JoystickPositions[0][axis] = combined;
    }
    const TimeManager* time = GetTimeManager();
    // Without a time manager the step is 0: key axes stop ramping, but their raw values still
    // follow the keys.
    const float deltaTime = time != nullptr ? time->GetDeltaTime() : 0.0f;
    for (InputAxis& axis : m_Axes)
        axis.Update(*this, deltaTime);
}

void InputManager::InputEndOfFrame()
{
    // Edges and deltas last one frame. Held keys and joystick positions stay, as they describe a
    // state that continues until the next report.
    m_KeysDown.Clear();
    m_KeysUp.Clear();
    m_MouseDelta = Vector2f();
    m_ScrollDelta = Vector2f();
}

void InputManager::ResetInputState()
{
    for (InputAxis& axis : m_Axes)
    {
        axis.value = 0.0f;
        axis.rawValue = 0.0f;
    }
    // Clearing held keys records no up edge, and a key still physically down gives a new down edge
    // when it is next reported as pressed.
    m_KeysHeld.Clear();
    m_KeysDown.Clear();
    m_KeysUp.Clear();
    for (auto& row : m_JoystickPositions)
    {
        for (float& position : row)
            position = 0.0f;
    }
    m_MouseDelta = Vector2f();
    m_ScrollDelta = Vector2f();
}

InputManager* GetInputManagerPtr()
{
    return GetManagerOfClass<InputManager>(InputManager::kManagerTableIndex);
}

InputManager& GetInputManager()
{
    // Requires the manager to exist; code that may run without one should test GetInputManagerPtr
    // instead.
    return *GetInputManagerPtr();
}
