// The input state: its queries, clearing, the key map, the typed string, the per-step
// refresh and the recording file.
#include "runtime/input.h"

#include "foundation/console.h"
#include "foundation/memory_manager.h"
#include "foundation/text.h"
#include "runtime/input_record.h"
#include "runtime/virtual_keys.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

// Holds the keyboard, mouse and typed-text state of the current step and answers the questions
// other code asks about it. Each step IO_Start_Step drops the previous step's presses and
// releases, then fills the state either from one record of a playback file or from the window, the
// gamepads and the virtual keys, and may append the result to a recording. The record and playback
// flags and the file name must be set before IO_Init, which opens the file. Code that changes
// typed text or last keys also calls IO_SyncM, so that the window's capture does not bring the old
// values back.
InputState g_IO;
char* g_pIO_RecordFileName = nullptr;

namespace {

// IO_String_Get's UTF-8 form: up to three bytes per 16-bit character and a terminator.
char g_TypedText[(kTypedCharacters + 1) * 3];

// The cast turns a negative number into a huge one, so a single comparison rejects both ends: -1
// becomes 4294967295.
bool KeyCode(int key) { return static_cast<unsigned>(key) < kKeyCodes; }
bool Device(int device) { return static_cast<unsigned>(device) < kPointerDevices; }
// Buttons count from 1 but the arrays from 0, so callers index with button - 1 only after this
// test has passed.
bool Button(int button, int device) { return button >= 1 && button <= kMouseButtons && Device(device); }

const char* RecordName() { return g_pIO_RecordFileName != nullptr ? g_pIO_RecordFileName : ""; }

// Clearing the pointer makes a second call harmless, for example IO_Quit after a failed write has
// already closed the file.
void CloseRecording()
{
    if (g_IO.recordFile != nullptr) std::fclose(g_IO.recordFile);
    g_IO.recordFile = nullptr;
}

// A playback file must be a plain file of whole records, at least one.
bool PlaybackFileIsWhole(FILE* file)
{
    struct stat info {};
    // Asks about the open file rather than its path, so what is checked is what will be read.
    if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
        dbg_csol->Output("The recording file %s is %s, not a file of recorded steps; it is not played\n", RecordName(),
                         S_ISDIR(info.st_mode) ? "a folder" : "a pipe or a device");
        return false;
    }
    const long long size = info.st_size;
    // Zero is a multiple of any record size, so an empty file needs its own test.
    if (size > 0 && size % static_cast<long long>(kInputRecordSize) == 0) return true;
    dbg_csol->Output("The recording file %s is damaged or short: %lld bytes is not a whole number of %d-byte steps; "
                     "it is not played\n",
                     RecordName(), size, static_cast<int>(kInputRecordSize));
    return false;
}

void OpenRecording()
{
    CloseRecording();
    g_IO.recordSteps = 0;
    g_IO.playbackStopped = false;
    if (!(g_IO.record || g_IO.playback) || g_pIO_RecordFileName == nullptr || g_pIO_RecordFileName[0] == '\0') return;
    // Playback wins: nothing is recorded while a recording plays.
    if (g_IO.playback) g_IO.record = false;
    // Playback needs an existing file, while recording creates the file or empties one already
    // there.
    FILE* file = std::fopen(g_pIO_RecordFileName, g_IO.playback ? "rb" : "w+b");
    if (file == nullptr) {
        dbg_csol->Output("Cannot open the recording file %s: %s\n", RecordName(), std::strerror(errno));
        return;
    }
    if (g_IO.playback && !PlaybackFileIsWhole(file)) {
        std::fclose(file);
        // recordFile stays null but the playback flag stays set, so IO_Start_Step still does not
        // turn to live input.
        return;
    }
    // Must come before the first read or write on the stream; the check above uses only fstat.
    // Unbuffered, each record goes to the file as it is written.
    std::setvbuf(file, nullptr, _IONBF, 0);
    g_IO.recordFile = file;
}

void PlayBackOneStep()
{
    if (g_IO.recordFile == nullptr || g_IO.playbackStopped) return;
    unsigned char record[kInputRecordSize];
    const size_t got = std::fread(record, 1, sizeof record, g_IO.recordFile);
    const char* why = nullptr;
    // Only a read of nothing at the end of the file is a normal finish; a partial record or a read
    // error goes on to the decoder with the count it got.
    if (got == 0 && std::feof(g_IO.recordFile)) {
        dbg_csol->Output("The recording file %s ends after %lld steps\n", RecordName(),
                         static_cast<long long>(g_IO.recordSteps));
        // Later steps read nothing more. Their edges are still cleared, but a key the last record
        // left held stays held until something clears it.
        g_IO.playbackStopped = true;
        return;
    }
    if (!IO_DecodeRecord(record, got, g_IO, &why)) {
        // recordSteps counts finished steps, so after 41 good records the damage is reported at
        // step 42.
        dbg_csol->Output("The recording file %s is damaged at step %lld (%s): playback stops there\n", RecordName(),
                         static_cast<long long>(g_IO.recordSteps + 1), why);
        g_IO.playbackStopped = true;
        return;
    }
    // The mouse of the recording is the mouse of the game, in the room as in the window.
    g_IO.mousePosX[0] = g_IO.mouseX;
    g_IO.mousePosY[0] = g_IO.mouseY;
    ++g_IO.recordSteps;
}

void RecordOneStep()
{
    if (g_IO.recordFile == nullptr) return;
    unsigned char record[kInputRecordSize];
    IO_EncodeRecord(g_IO, record);
    if (std::fwrite(record, 1, sizeof record, g_IO.recordFile) != sizeof record || std::fflush(g_IO.recordFile) != 0) {
        dbg_csol->Output("Cannot write the recording file %s: %s; recording stops\n", RecordName(),
                         std::strerror(errno));
        // Closed after the message, since fclose may change errno. The null file then makes later
        // steps return at once, so the message appears once.
        CloseRecording();
        return;
    }
    ++g_IO.recordSteps;
}

// Covers all devices but leaves keyDown and buttonDown alone, because holding lasts across steps.
// The wheel has no held state, so its flags are treated as edges.
void ClearEdges()
{
    std::memset(g_IO.keyPressed, 0, sizeof g_IO.keyPressed);
    std::memset(g_IO.keyReleased, 0, sizeof g_IO.keyReleased);
    std::memset(g_IO.buttonPressed, 0, sizeof g_IO.buttonPressed);
    std::memset(g_IO.buttonReleased, 0, sizeof g_IO.buttonReleased);
    std::memset(g_IO.wheelUp, 0, sizeof g_IO.wheelUp);
    std::memset(g_IO.wheelDown, 0, sizeof g_IO.wheelDown);
}

// Only bit 0 counts: a flag of 2 reads as false and 3 as true.
bool Bit(unsigned char flag) { return (flag & 1) != 0; }

}  // namespace

void IO_Reset()
{
    // The file and the key table must be released before the assignment below, which overwrites
    // the only pointers to them.
    CloseRecording();
    FreeVirtualKeyTable();
    g_IO = InputState{};
    // The fresh state has a key map of zeros, which would report each key as code 0.
    IO_Keymap_Clear();
}

namespace {
void NoGamepads() {}
// Set at compile time, so a static installer in another source file can run first without its
// hooks being overwritten at program start.
constinit GamepadHooks g_GamepadHooks = {NoGamepads, NoGamepads};
}  // namespace

void IO_SetGamepadHooks(const GamepadHooks& hooks)
{
    // A null member becomes the empty function, so the calls need no null test.
    g_GamepadHooks.update = hooks.update ? hooks.update : NoGamepads;
    g_GamepadHooks.quit = hooks.quit ? hooks.quit : NoGamepads;
}

void IO_Init()
{
    // Touch slots are reset here because IO_Clear does not cover them.
    for (SInputEvent& slot : g_IO.inputEvents) slot = SInputEvent{};
    IO_Clear();
    IO_Keymap_Clear();
    OpenRecording();
    MakeVirtualKeyTable();
}

void IO_Quit()
{
    g_GamepadHooks.quit();
    CloseRecording();
    FreeVirtualKeyTable();
}

void IO_Start_Step()
{
    // Comes before either source, so a press or release lasts one step, even when playback has
    // ended and nothing new arrives.
    ClearEdges();
    if (g_IO.playback) {
        // The platform is not asked while a recording plays, even when it cannot be read.
        PlayBackOneStep();
        return;
    }
    IO_UpdateM();
    g_GamepadHooks.update();  // the pads are read once per step, but not from a recording
    ProcessVirtualKeys();
    // Last, so the record is made from the state after the window, the gamepads and the virtual
    // keys have all contributed.
    if (g_IO.record) RecordOneStep();
}

void IO_Clear()
{
    // The count and the terminator change together: the capture appends at typedCount, while
    // IO_String_Get stops at the zero.
    g_IO.typedCount = 0;
    g_IO.inputString[0] = 0;
    g_IO.lastKey = g_IO.currentKey = 0;
    g_IO.lastChar = 0;
    std::memset(g_IO.keyDown, 0, sizeof g_IO.keyDown);
    std::memset(g_IO.keyPressed, 0, sizeof g_IO.keyPressed);
    std::memset(g_IO.keyReleased, 0, sizeof g_IO.keyReleased);
    g_IO.lastButton[0] = g_IO.currentButton[0] = 0;
    // The size is that of one device's row, so devices 1 to 4 keep their buttons.
    std::memset(g_IO.buttonDown[0], 0, sizeof g_IO.buttonDown[0]);
    std::memset(g_IO.buttonPressed[0], 0, sizeof g_IO.buttonPressed[0]);
    std::memset(g_IO.buttonReleased[0], 0, sizeof g_IO.buttonReleased[0]);
    g_IO.wheelUp[0] = g_IO.wheelDown[0] = 0;
    // Without this the capture would still hold the old text and keys, and the next IO_UpdateM
    // would copy them back.
    IO_SyncM();
}

bool IO_Key_Down(int key) { return KeyCode(key) && Bit(g_IO.keyDown[key]); }
bool IO_Key_Pressed(int key) { return KeyCode(key) && Bit(g_IO.keyPressed[key]); }
bool IO_Key_Released(int key) { return KeyCode(key) && Bit(g_IO.keyReleased[key]); }

// Clears the flags of this one key; lastKey and currentKey may go on naming it.
void IO_Key_Clear(int key)
{
    if (!KeyCode(key)) return;
    g_IO.keyDown[key] = g_IO.keyPressed[key] = g_IO.keyReleased[key] = 0;
}

int IO_Key_Last_Get() { return g_IO.lastKey; }
int IO_Key_Current_Get() { return g_IO.currentKey; }

void IO_Key_Last_Set(int key)
{
    if (!KeyCode(key)) return;
    g_IO.lastKey = key;
    IO_SyncM();
}

void IO_Key_Current_Set(int key)
{
    if (!KeyCode(key)) return;
    g_IO.currentKey = key;
    IO_SyncM();
}

uint16_t IO_Char_Last_Get() { return g_IO.lastChar; }

void IO_Char_Last_Set(const char* utf8)
{
    if (utf8 == nullptr || utf8[0] == '\0') return;
    // Moves only the local pointer; any text after the first character is ignored.
    g_IO.lastChar = utf8_extract_char(&utf8);
    IO_SyncM();
}

const char* IO_String_Get()
{
    char* cursor = g_TypedText;
    // A full string of 1024 characters at three bytes each takes 3072 of the buffer's 3075 bytes,
    // which leaves room for the terminator.
    for (int i = 0; i < kTypedCharacters && g_IO.inputString[i] != 0; ++i) utf8_add_char(&cursor, g_IO.inputString[i]);
    *cursor = '\0';
    return g_TypedText;
}

// The text may be the buffer IO_String_Get returned, because the characters are written to
// g_IO.inputString and not over it.
void IO_String_Set(const char* utf8)
{
    int count = 0;
    if (utf8 != nullptr) {
        const char* cursor = utf8;
        // Stopping at 1024 leaves the array's last unit for the terminator.
        while (*cursor != '\0' && count < kTypedCharacters) {
            const uint16_t c = utf8_extract_char(&cursor);
            // A zero character is skipped, since storing it would end the string early.
            if (c != 0) g_IO.inputString[count++] = c;
        }
    }
    g_IO.inputString[count] = 0;
    g_IO.typedCount = count;
    IO_SyncM();
}

bool IO_Button_Down(int button, int device)
{
    return Button(button, device) && Bit(g_IO.buttonDown[device][button - 1]);
}

bool IO_Button_Pressed(int button, int device)
{
    return Button(button, device) && Bit(g_IO.buttonPressed[device][button - 1]);
}

bool IO_Button_Released(int button, int device)
{
    return Button(button, device) && Bit(g_IO.buttonReleased[device][button - 1]);
}

void IO_Button_Clear(int button, int device)
{
    if (!Button(button, device)) return;
    g_IO.buttonDown[device][button - 1] = g_IO.buttonPressed[device][button - 1] =
        g_IO.buttonReleased[device][button - 1] = 0;
}

int IO_Button_Last_Get(int device) { return Device(device) ? g_IO.lastButton[device] : 0; }
int IO_Button_Current_Get(int device) { return Device(device) ? g_IO.currentButton[device] : 0; }

void IO_Button_Last_Set(int button, int device)
{
    if (!Button(button, device)) return;
    g_IO.lastButton[device] = button;
    IO_SyncM();
}

void IO_Button_Current_Set(int button, int device)
{
    // No IO_SyncM here, unlike the last button: the current button is not among the values that
    // call hands to the capture.
    if (Button(button, device)) g_IO.currentButton[device] = button;
}

bool IO_Button_Check(bool (*qualifies)(int, int), int button, int device)
{
    // Any other number goes straight to the query, which rejects what is not a button, so 7 gives
    // false.
    if (button != -1 && button != 0) return qualifies(button, device);
    bool any = false;
    for (int b = 1; b <= kMouseButtons && !any; ++b) any = qualifies(b, device);
    // With only the right button held, -1 gives true, 0 gives false and 2 gives true. On a device
    // outside 0-4 nothing qualifies, so 0 gives true.
    return button == -1 ? any : !any;
}

bool IO_Wheel_Up(int device) { return Device(device) && Bit(g_IO.wheelUp[device]); }
bool IO_Wheel_Down(int device) { return Device(device) && Bit(g_IO.wheelDown[device]); }

// One lookup, not a chain: with 65 mapped to 66 and 66 to 67, key 65 gives 66.
int IO_Keymap_Get(int key) { return KeyCode(key) ? g_IO.keyMap[key] : key; }

void IO_Keymap_Set(int key, int code)
{
    // Checking the code as well keeps each entry within 0-255, so a mapped key can itself be used
    // as an index.
    if (KeyCode(key) && KeyCode(code)) g_IO.keyMap[key] = code;
}

void IO_Keymap_Clear()
{
    for (int k = 0; k < kKeyCodes; ++k) g_IO.keyMap[k] = k;
}
