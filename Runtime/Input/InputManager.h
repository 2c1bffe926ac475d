#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "Runtime/Allocator/DynamicArray.h"
#include "Runtime/Allocator/STLAllocator.h"
#include "Runtime/Hashing/HashCString.h"
#include "Runtime/Input/KeyCodes.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Objects/ClassIDs.h"
#include "Runtime/Objects/StandInClasses.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Strings/EngineString.h"

class InputManager;

// The base the manager table's classes share; the registry's class stands in
// until the manager module's GlobalGameManager exists.
using InputManagerBase = ObjectStandIns::GlobalGameManager;

// One named virtual input axis: keys, pointer movement or a joystick axis mapped
// to a value, recomputed at every frame start. Several axes may share a name;
// name lookups compare the 32-bit hash before the text.
class InputAxis
{
public:
    enum AxisType : int32_t
    {
        kKeyOrButton = 0,
        kPointerMovement = 1,
        kJoystickAxis = 2,
    };

    static const char* GetTypeString() { return "InputAxis"; }

    InputAxis() = default;
    InputAxis(const InputAxis&) = default;
    InputAxis& operator=(const InputAxis&) = default;
    virtual ~InputAxis() = default;

    // One frame of the axis from the manager's input state; deltaTime is the
    // time manager's frame delta. Single precision throughout.
    virtual void Update(const InputManager& input, float deltaTime);

    const EngineString& GetName() const { return m_Name; }
    uint32_t GetNameHash() const { return m_NameHash; }
    void SetName(std::string_view name);
    // Same hash, same length and same bytes.
    bool HasName(uint32_t hash, std::string_view name) const { return m_NameHash == hash && std::string_view(m_Name) == name; }

    // Version 3. Buttons are stored by key name; a name missing from the key
    // table reads as code 0, a code without a name writes the empty name, and a
    // button the stored data lacks keeps its code.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    EngineString descriptiveName;
    EngineString descriptiveNegativeName;
    int32_t positiveButton = 0;
    int32_t negativeButton = 0;
    int32_t altPositiveButton = 0;
    int32_t altNegativeButton = 0;
    // Type 2: 0 the combined row, 1 to 11 one joystick each.
    int32_t joyNum = 0;
    int32_t type = kKeyOrButton;
    float value = 0.0f;
    float rawValue = 0.0f;
    // Type 1: 0 pointer x, 1 pointer y, 2 vertical scroll, 3 horizontal scroll
    // (others read the vertical scroll); type 2: the index into the joystick row.
    int32_t axis = 0;
    float gravity = 0.0f;
    float dead = 0.001f;
    float sensitivity = 0.1f;
    bool snap = false;
    bool invert = false;

private:
    template <class TransferFunction> static void TransferButton(TransferFunction& transfer, int32_t& code, const char* name);

    EngineString m_Name;
    uint32_t m_NameHash = HashCString("");
};

// An axis takes at least its seven string counts, three floats, two bools with
// their padding and three ints: stored counts are checked against that.
template <> struct SerializeTraits<InputAxis>
{
    static const char* GetTypeString() { return InputAxis::GetTypeString(); }
    static constexpr bool kIsBasicType = false;
    static constexpr bool kIsPlainBytes = false;
    static constexpr uint64_t kMinimumStoredSize = 56;

    template <class TransferFunction> static void Transfer(InputAxis& data, TransferFunction& transfer) { data.Transfer(transfer); }
};

// The global manager of the named input axes (stored settings) and the input
// state of the current frame (manager-table entry 1, class 13). The shell and
// the touch-driven pointer write the state between frames; the frame start
// recomputes the axes and the end of frame clears what is per frame. Main
// thread only, no locks.
class InputManager : public InputManagerBase
{
    KORVA_DECLARE_OBJECT_CLASS(InputManager, InputManagerBase)

public:
    static constexpr int32_t kClassID = ClassID::kInputManager;
    static constexpr int32_t kManagerTableIndex = 1;
    static constexpr int32_t kJoystickRowCount = 12;
    static constexpr int32_t kJoystickAxisCount = 28;

    using AxisList = std::vector<InputAxis, stl_allocator<InputAxis, MemLabel::Input>>;

    // A set of 570 key bits in 18 words; bit i in word i / 32, the bits above
    // 569 always clear. Codes outside 0 to 569 are not in any set.
    class KeyBits
    {
    public:
        KeyBits();
        bool Test(int32_t code) const
        {
            return static_cast<uint32_t>(code) < static_cast<uint32_t>(kKeyCodeCount) &&
                   (m_Words[static_cast<size_t>(code) >> 5] & (1u << (code & 31))) != 0;
        }
        void Set(int32_t code, bool on);
        void Clear();

    private:
        dynamic_array<uint32_t> m_Words;
    };

    InputManager(MemoryLabel label, ObjectCreationMode mode);
    ~InputManager() override;

    // The class callbacks: build and free the key-name map.
    static void InitializeClass();
    static void CleanupClass();

    // Destroys every axis, clears the composition string and builds the default
    // table of 18 axes.
    void ResetToDefaults() override;
    // The manager's repair after loading: ResetInputState.
    void CheckConsistency() override { ResetInputState(); }

    // Version 2: the axes as "m_Axes". Data stored at version 1 or lower gains
    // the two "Submit" axes and the "Cancel" axis of the default table.
    template <class TransferFunction> void Transfer(TransferFunction& transfer);

    // Pointer buttons, game-controller buttons and keys from the shell. Codes
    // outside 0 to 569 are ignored.
    void SetKeyState(int32_t code, bool down);
    // Ignored unless row < 12 and axis < 28.
    void SetJoystickPosition(int32_t row, int32_t axis, float value);
    // 0 outside the table.
    float GetJoystickPosition(int32_t row, int32_t axis) const;

    // Held now or went down this frame; false for codes outside 0 to 569.
    bool GetKey(int32_t code) const { return m_KeysHeld.Test(code) || m_KeysDown.Test(code); }
    bool GetKeyDown(int32_t code) const { return m_KeysDown.Test(code); }
    bool GetKeyUp(int32_t code) const { return m_KeysUp.Test(code); }
    bool IsKeyHeld(int32_t code) const { return m_KeysHeld.Test(code); }

    // Some key axis of the name had one of its buttons go down this frame.
    bool GetButtonDown(const char* name) const;
    // Of the axes with the name: the raw value of key axes, the value of the
    // others; the largest magnitude (the first on ties), 0 when none matches.
    float GetAxisRaw(const char* name) const;

    // Frame steps: the combined joystick row and every axis; the per-frame sets
    // and deltas cleared.
    void InputFrameStart();
    void InputEndOfFrame();
    // Every axis value, key set, joystick position and delta back to 0; the
    // pointer position stays.
    void ResetInputState();

    const AxisList& GetAxes() const { return m_Axes; }
    AxisList& GetAxes() { return m_Axes; }

    const Vector2f& GetMousePosition() const { return m_MousePosition; }
    void SetMousePosition(const Vector2f& position) { m_MousePosition = position; }
    const Vector2f& GetMouseDelta() const { return m_MouseDelta; }
    void SetMouseDelta(const Vector2f& delta) { m_MouseDelta = delta; }
    const Vector2f& GetScrollDelta() const { return m_ScrollDelta; }
    void SetScrollDelta(const Vector2f& delta) { m_ScrollDelta = delta; }
    const EngineString& GetCompositionString() const { return m_CompositionString; }
    void SetCompositionString(const EngineString& text) { m_CompositionString = text; }
    const Vector2f& GetCompositionCursorPos() const { return m_CompositionCursorPos; }
    void SetCompositionCursorPos(const Vector2f& position) { m_CompositionCursorPos = position; }
    int32_t GetIMECompositionMode() const { return m_IMECompositionMode; }
    void SetIMECompositionMode(int32_t mode) { m_IMECompositionMode = mode; }

    // Set together when a quit is under way; the shell tests m_QuitViaHandler first.
    bool m_QuitRequested = false;
    bool m_QuitViaHandler = false;

private:
    // Rows 0 to 14 of the default table, or rows 15 to 17.
    void AppendDefaultAxes(bool submitAndCancelOnly);

    AxisList m_Axes;
    KeyBits m_KeysHeld;
    KeyBits m_KeysDown;
    KeyBits m_KeysUp;
    Vector2f m_MouseDelta;
    Vector2f m_ScrollDelta;
    // Screen pixels, origin at the bottom left.
    Vector2f m_MousePosition;
    // Row 0 combined, rows 1 to 11 one joystick each; never resized.
    float m_JoystickPositions[kJoystickRowCount][kJoystickAxisCount];
    EngineString m_CompositionString;
    Vector2f m_CompositionCursorPos;
    int32_t m_IMECompositionMode = 0;
};

// The manager of table entry 1, or null when the entry is empty or holds an
// object of another class.
InputManager* GetInputManagerPtr();
InputManager& GetInputManager();
// The input API reports touch support on this platform.
inline bool IsTouchSupported()
{
    return true;
}

template <class TransferFunction> void InputAxis::TransferButton(TransferFunction& transfer, int32_t& code, const char* name)
{
    if constexpr (TransferFunction::kIsReading)
    {
        EngineString stored;
        transfer.Transfer(stored, name);
        bool read = true;
        if constexpr (requires { transfer.DidReadLastField(); })
            read = transfer.DidReadLastField();
        if (read)
            code = KeyNameToCode(stored);
    }
    else
    {
        EngineString stored(KeyCodeToName(code));
        transfer.Transfer(stored, name);
    }
}

template <class TransferFunction> void InputAxis::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(3);
    transfer.Transfer(m_Name, "m_Name");
    // Every kind recomputes the hash: after a read, before a write, and in the
    // reference remap, which has nothing else to do here.
    m_NameHash = HashCString(m_Name.c_str());
    transfer.Transfer(descriptiveName, "descriptiveName");
    transfer.Transfer(descriptiveNegativeName, "descriptiveNegativeName");
    TransferButton(transfer, negativeButton, "negativeButton");
    TransferButton(transfer, positiveButton, "positiveButton");
    TransferButton(transfer, altNegativeButton, "altNegativeButton");
    TransferButton(transfer, altPositiveButton, "altPositiveButton");
    transfer.Transfer(gravity, "gravity");
    transfer.Transfer(dead, "dead");
    transfer.Transfer(sensitivity, "sensitivity");
    transfer.Transfer(snap, "snap");
    transfer.Transfer(invert, "invert");
    transfer.Align();
    transfer.Transfer(type, "type");
    transfer.Transfer(axis, "axis");
    transfer.Transfer(joyNum, "joyNum");
}

template <class TransferFunction> void InputManager::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    transfer.Transfer(m_Axes, "m_Axes");
    if constexpr (requires { transfer.IsVersionAtMost(1); })
    {
        if (transfer.IsVersionAtMost(1))
            AppendDefaultAxes(true);
    }
}
