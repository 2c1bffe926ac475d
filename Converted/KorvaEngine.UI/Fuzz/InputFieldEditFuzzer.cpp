// The input field's edit entry: the bytes (InputFieldEditInput.h) become the
// field's settings, assigned texts, key events, keyboard texts and caret
// positions, run through the text setter, the validators, KeyPressed and the
// event loop, and the keyboard road of the late update, on the player's
// keyboard platform. A managed exception is an answer; a native fault, a
// caret outside the text or a text over its limit is not.

#include <cstdint>
#include <cstring>
#include <string>

#include "Converted/KorvaEngine.UI/Fuzz/InputFieldEditInput.h"
#include "Runtime/DelayedCalls/DelayedCallManager.h"
#include "Runtime/EngineClasses/EngineClasses.h"
#include "Runtime/GameObject/GameObject.h"
#include "Runtime/Input/GUIEventManager.h"
#include "Runtime/InputEvent/InputEvent.h"
#include "Runtime/Lifecycle/AddComponent.h"
#include "Runtime/ManagerTable/ManagerContext.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptingRuntime.h"
#include "Runtime/Objects/ObjectFactory.h"
#include "Runtime/ScriptObjects/ScriptObjects.h"
#include "Runtime/ScriptingBindings/RecordStorage.h"
#include "Runtime/Scripting/ScriptingLayer.h"
#include "Runtime/Services/Shell.h"
#include "Runtime/Tags/TagManager.h"
#include "libtarvic/include/vm/Exception.h"
#include "libtarvic/include/vm/Object.h"
#include "libtarvic/include/vm/String.h"
#include "tarvic-program.h"
#include "tools/FuzzSupport/FuzzCheck.h"
#include "tools/FuzzSupport/FuzzEntry.h"
#include "tools/FuzzSupport/FuzzSupport.h"

namespace
{
using Field = KorvaEngine_UI_InputField;

// The shell's keyboard, done and cancelled as the step says.
class FuzzKeyboard final : public ShellDeviceServices
{
public:
    // Both queries ignore the record and return the flags, so one pair of flags speaks for
    // whichever keyboard is open.
    bool TouchScreenKeyboardGetDone(TouchScreenKeyboardRecord&) override { return done; }
    bool TouchScreenKeyboardGetWasCanceled(TouchScreenKeyboardRecord&) override { return canceled; }

    bool done = false;
    bool canceled = false;
};

// Made once and kept for the life of the process. The keyboard is a member, so the address given
// to the shell services stays valid as long as the state does.
struct FuzzState
{
    MonoManager* manager = nullptr;
    Field* field = nullptr;
    KorvaEngine_EventSystems_BaseEventData* eventData = nullptr;
    FuzzKeyboard keyboard;
};

FuzzState* s_State = nullptr;

// Reads the manager through s_State, so it can be used no earlier than Start has set both.
TarvicClass* UIClass(const char* namespaze, const char* name)
{
    ScriptingClassPtr klass = s_State->manager->GetScriptingClass("KorvaEngine.UI.dll", namespaze, name);
    KORVA_FUZZ_CHECK(klass != nullptr, "the UI assembly has the class");
    return reinterpret_cast<TarvicClass*>(klass);
}

void Start()
{
    // The runtime is started once per process; every later input returns here and reuses the same
    // field.
    if (s_State != nullptr)
        return;
    SilenceEngineConsole();
    InitializeEngineClasses();
    static const char* const kArguments[] = {"InputFieldEditFuzzer"};
    KORVA_FUZZ_CHECK(
        InitializeScriptingRuntime(KORVA_INPUT_FIELD_FUZZ_DATA "/Managed", KORVA_INPUT_FIELD_FUZZ_DATA "/Managed", 1, kArguments),
        "the runtime starts");
    // Has to be assigned before the first UIClass call below, which goes through it.
    s_State = new FuzzState();
    s_State->manager = static_cast<MonoManager*>(
        CreateObjectFromClassRecord(&MonoManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    // The names come before the awake call that acts on them. Both assemblies are needed: one
    // holds the input field and its event data, the other the Event class of the key steps.
    s_State->manager->SetAssemblyNames({"KorvaEngine.dll", "KorvaEngine.UI.dll"});
    s_State->manager->AwakeAfterLoad(kDidLoadFromDisk);
    // The managers go into their table before the first game object is created, so that object
    // code looking them up finds them.
    SetGameManagerInTable(TagManager::kManagerTableIndex,
                          CreateObjectFromClassRecord(&TagManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    SetGameManagerInTable(
        DelayedCallManager::kManagerTableIndex,
        CreateObjectFromClassRecord(&DelayedCallManager::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    SetShellDeviceServices(&s_State->keyboard);

    // One field on one object for every input, reset before each.
    GameObject* holder = CreateGameObjectWithComponents("Field", "RectTransform", nullptr);
    // Builds the component by hand, in order: defaults, attachment to the holder, script instance,
    // reset, awake. The instance is read last, once these steps have made it.
    auto* behaviour = static_cast<MonoBehaviour*>(
        CreateObjectFromClassRecord(&MonoBehaviour::GetClassRecordStatic(), 0, MemLabel::BaseObject, kCreateObjectDefault));
    behaviour->ResetToDefaults();
    holder->AddComponentInternal(*behaviour);
    CreateScriptableObjectInstance(*behaviour, reinterpret_cast<ScriptingClassPtr>(UIClass("KorvaEngine.UI", "InputField")), nullptr);
    behaviour->ResetAndNotify();
    behaviour->AwakeAfterLoad(kInstantiateOrCreateFromCode);
    s_State->field = reinterpret_cast<Field*>(behaviour->GetInstance());
    KORVA_FUZZ_CHECK(s_State->field != nullptr, "the field is made");
    s_State->eventData = reinterpret_cast<KorvaEngine_EventSystems_BaseEventData*>(
        tarvic::vm::Object::New(UIClass("KorvaEngine.EventSystems", "BaseEventData")));
    // New does not run a constructor. This one event data object then serves every queued key step
    // of every input.
    KorvaEngine_EventSystems_BaseEventData_ctor(s_State->eventData, nullptr, nullptr);
}

System_String* Managed(const std::u16string& text)
{
    // The length is passed on its own and the units are copied raw, so embedded zeros and lone
    // surrogates reach the field unchanged. Sizes differ by a factor of two: 3 units are 6 bytes.
    TarvicString* made = tarvic::vm::String::NewSize(int32_t(text.size()));
    std::memcpy(tarvic::vm::String::GetChars(made), text.data(), text.size() * sizeof(char16_t));
    return reinterpret_cast<System_String*>(made);
}

int32_t Length(System_String* text)
{
    // A null text counts as empty, so the caret checks work on it too.
    return text == nullptr ? 0 : tarvic::vm::String::GetLength(reinterpret_cast<TarvicString*>(text));
}

// Reads the input's numbers; a read past the end fails the step.
struct Reader
{
    const uint8_t* data;
    size_t size;
    size_t at = 0;

    bool Byte(uint8_t& value)
    {
        // At the end neither value nor at changes, so a failed read never goes past the buffer.
        if (at >= size)
            return false;
        value = data[at++];
        return true;
    }
    bool Word(uint16_t& value)
    {
        uint8_t low = 0;
        uint8_t high = 0;
        if (!Byte(low) || !Byte(high))
            return false;
        // Low byte first: the bytes 34 12 (hex) give 0x1234. If just one byte is left, it is
        // consumed and the read fails.
        value = uint16_t(low | (high << 8));
        return true;
    }
    // A count byte and then that many words, so at most 255 units. The hex bytes 02 61 00 62 00
    // give "ab". When the input ends early, text holds the units read so far, and callers must
    // drop it.
    bool Units(std::u16string& text)
    {
        uint8_t count = 0;
        if (!Byte(count))
            return false;
        text.clear();
        for (uint8_t i = 0; i < count; ++i)
        {
            uint16_t unit = 0;
            if (!Word(unit))
                return false;
            text.push_back(char16_t(unit));
        }
        return true;
    }
};

KorvaEngine_Event* NewKeyEvent(uint16_t keyCode, uint8_t modifiers, uint16_t character)
{
    auto* event = reinterpret_cast<KorvaEngine_Event*>(tarvic::vm::Object::New(
        reinterpret_cast<TarvicClass*>(s_State->manager->GetScriptingClass("KorvaEngine.dll", "KorvaEngine", "Event"))));
    KorvaEngine_Event_ctor_0(event, nullptr);
    // The dereference relies on the constructor above having given the event its native record.
    InputEvent& record = *korva::bindings::RecordOrNull<InputEvent>(event);
    // The same type number as the queued key step uses, so both roads carry the same kind of
    // event.
    record.type = 4;
    record.keyCode = keyCode;
    record.modifiers = modifiers;
    record.character = character;
    return event;
}

// Runs one managed call; its managed exception is the input's business.
template <typename Call> void Managed(Call call)
{
    try
    {
        // Catches the wrapper of managed exceptions and nothing else; any other exception goes on
        // to the caller.
        call();
    }
    catch (const TarvicExceptionWrapper&)
    {
    }
}

void CheckInvariants(Field* field)
{
    const int32_t length = Length(field->m_Text);
    // A caret equal to the length is valid, since it stands after the last character: a text of 3
    // allows 0 to 3.
    KORVA_FUZZ_CHECK(field->m_CaretPosition >= 0 && field->m_CaretPosition <= length, "the caret lies within the text");
    KORVA_FUZZ_CHECK(field->m_CaretSelectPosition >= 0 && field->m_CaretSelectPosition <= length, "the select end lies within the text");
    // A limit of zero or less means none, and Reset does produce zero.
    KORVA_FUZZ_CHECK(field->m_CharacterLimit <= 0 || length <= field->m_CharacterLimit, "the text keeps its limit");
}

// A focused field with an open keyboard, as activation leaves it.
void Reset(Field* field, const uint8_t settings[4])
{
    InputEvent drained;
    // Events can be left over when an exception ended an earlier input's event loop. Drained here,
    // they cannot leak into this input and make its result depend on the one before.
    while (GetGUIEventManager().PopEvent(drained))
    {
    }
    // The remainders keep any byte in range: line types 0 to 2, validations 0 to 5, limits 0 to 8.
    // A limit byte of 20 becomes 20 % 9 = 2.
    field->m_LineType = settings[0] % 3;
    field->m_CharacterValidation = settings[1] % 6;
    field->m_CharacterLimit = settings[2] % 9;
    // Two independent bits of one byte: 3 gives a read-only field with input type 2, 1 a read-only
    // field with input type 0.
    field->m_ReadOnly = (settings[3] & 1) != 0;
    field->m_InputType = (settings[3] & 2) != 0 ? 2 : 0;
    // Written straight to the field, past the setter and its validation. Text and carets must be
    // reset together, as 0 is the one caret position an empty text allows.
    field->m_Text = Managed(std::u16string());
    field->m_OriginalText = field->m_Text;
    field->m_CaretPosition = field->m_CaretSelectPosition = 0;
    field->m_WasCanceled = false;
    s_State->keyboard.done = s_State->keyboard.canceled = false;
    // Opened with the field's empty text, after the flags are cleared, so it starts neither done
    // nor cancelled. The last flag is true for any line type but 0.
    field->m_Keyboard = KorvaEngine_TouchScreenKeyboard_Open_String_TouchScreenKeyboardType_Boolean_Boolean(
        field->m_Text, 0, false, field->m_LineType != 0, nullptr);
    field->m_AllowInput = true;
}
} // namespace

KORVA_FUZZ_ENTRY(InputFieldEditFuzzer)(const uint8_t* data, size_t size)
{
    using namespace input_field_fuzz;
    Start();
    Reader reader{data, size};
    uint8_t settings[4] = {};
    // All four settings are needed before the field is touched; a shorter input ends here without
    // running a step.
    for (uint8_t& setting : settings)
        if (!reader.Byte(setting))
            return 0;
    Field* field = s_State->field;
    Reset(field, settings);
    uint8_t op = 0;
    // One byte picks a step and the step reads its own operands. The input ends when no step byte
    // is left or when operands are cut short.
    while (reader.Byte(op))
    {
        // Declared ahead of the switch, because a case label may not jump past an initialisation;
        // being inside the loop, they also start fresh for each step.
        std::u16string text;
        uint16_t keyCode = 0;
        uint8_t modifiers = 0;
        uint16_t character = 0;
        uint16_t anchor = 0;
        uint16_t focus = 0;
        uint8_t flags = 0;
        // The remainder maps every byte value to a step, so no byte is wasted on an unknown one.
        switch (op % kOpCount)
        {
        case kText:
            if (!reader.Units(text))
                return 0;
            Managed([&] { KorvaEngine_UI_InputField_set_text(field, Managed(text), nullptr); });
            break;
        case kKey:
        case kQueuedKey:
            // Both key steps read the same five bytes: key code, modifiers, character.
            if (!reader.Word(keyCode) || !reader.Byte(modifiers) || !reader.Word(character))
                return 0;
            if (op % kOpCount == kKey)
            {
                // The event is created inside the wrapped call, so an exception from making it is
                // caught as well.
                Managed([&] { KorvaEngine_UI_InputField_KeyPressed(field, NewKeyEvent(keyCode, modifiers, character), nullptr); });
            }
            else
            {
                // Here the key goes in as a native event through the queue, and the field's own
                // loop has to take it out, rather than being handed to KeyPressed.
                InputEvent event;
                event.type = 4;
                event.keyCode = keyCode;
                event.modifiers = modifiers;
                event.character = character;
                GetGUIEventManager().QueueEvent(event);
                Managed([&] { KorvaEngine_UI_InputField_OnUpdateSelected(field, s_State->eventData, nullptr); });
            }
            break;
        case kKeyboard:
            if (!reader.Units(text) || !reader.Byte(flags))
                return 0;
            // An earlier step may have left the field without a keyboard. The operands are read
            // all the same, so the steps after this one stay aligned, and the late update still
            // runs.
            if (field->m_Keyboard != nullptr)
                Managed([&] { KorvaEngine_TouchScreenKeyboard_set_text(field->m_Keyboard, Managed(text), nullptr); });
            // Set before the late update, which asks for them. They keep their values through the
            // following steps until the next keyboard step or Reset.
            s_State->keyboard.done = (flags & 1) != 0;
            s_State->keyboard.canceled = (flags & 2) != 0;
            Managed([&] { KorvaEngine_UI_InputField_LateUpdate(field, nullptr); });
            break;
        case kCaret:
            if (!reader.Word(anchor) || !reader.Word(focus))
                return 0;
            // The cast makes the upper half of the range negative, so 0xFFFF is tried as -1 and
            // 0x7FFF as a position far past the end. The check after the switch then requires both
            // carets to lie inside the text.
            KorvaEngine_UI_InputField_set_selectionAnchorPosition(field, int16_t(anchor), nullptr);
            KorvaEngine_UI_InputField_set_selectionFocusPosition(field, int16_t(focus), nullptr);
            break;
        default:
            break;
        }
        // Runs after every completed step, including one cut off by a managed exception, so a
        // broken rule is caught at the step that broke it.
        CheckInvariants(field);
    }
    return 0;
}
