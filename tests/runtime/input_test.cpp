// The input state: ranges of the queries, the key map, the typed string and character,
// clearing, the virtual keys, the recording record and file, and the input built-ins.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "foundation/ini_file.h"
#include "foundation/memory_manager.h"
#include "runtime/input.h"
#include "runtime/input_record.h"
#include "runtime/room_draw.h"
#include "runtime/virtual_keys.h"
#include "shell/platform/input_capture.h"
#include "shell/platform/window.h"
#include "support/game_run.h"
#include "support/script_harness.h"

namespace {

// Drives the global input state g_IO and checks what the IO_ queries, the virtual keys, the
// recorder and the script built-ins make of it. A typical test writes into g_IO or fakes a key,
// calls IO_Start_Step to turn that into held state and edges, and then asks the queries. The
// fixtures further down derive from Input, whose Reset runs before and after each test, since
// g_IO, the captured input, the record file name and the GUI size are globals that would otherwise
// leak from one test into the next. Options and recording switches have to be in place before
// IO_Init, which acts on them.
class Input : public testing::Test {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    // The file name is set to null after it is freed because Reset runs again before the next test
    // and Switch frees the same pointer; a stale value would be freed twice.
    static void Reset()
    {
        IO_Reset();
        InputCapture_Reset();
        MemoryManager::Free(g_pIO_RecordFileName);
        g_pIO_RecordFileName = nullptr;
        // With -1 in both sizes a touch lands at its own window coordinates. A size left over from
        // the scaling test would shift the touches of later tests.
        g_GUI_Width = g_GUI_Height = -1;
    }
    // One step with nothing captured: the edges of the last step are gone.
    static void Step() { IO_Start_Step(); }
};

TEST_F(Input, QueriesAnswerOnlyForTheirRanges)
{
    IO_Init();
    g_IO.keyDown[65] = 1;
    // The array goes by device and then by button minus one, while the queries take the button
    // first and count from 1. So [4][2] is button 3 on device 4, asked for as (3, 4).
    g_IO.buttonPressed[4][2] = 1;
    EXPECT_TRUE(IO_Key_Down(65));
    // 321 has the same low 8 bits as 65, so this fails if the query masks the code instead of
    // checking its range.
    EXPECT_FALSE(IO_Key_Down(65 + 256));
    EXPECT_FALSE(IO_Key_Down(-1));
    EXPECT_TRUE(IO_Button_Pressed(3, 4));
    EXPECT_FALSE(IO_Button_Pressed(3, 5));
    EXPECT_FALSE(IO_Button_Pressed(0, 4));
    EXPECT_FALSE(IO_Button_Pressed(4, 4));

    // Codes outside 0-255 are dropped, not clamped or wrapped, so the last key is still 0 after
    // both calls.
    IO_Key_Last_Set(300);
    IO_Key_Last_Set(-1);
    EXPECT_EQ(IO_Key_Last_Get(), 0);
    IO_Key_Last_Set(255);
    EXPECT_EQ(IO_Key_Last_Get(), 255);
    IO_Button_Current_Set(2, 0);
    IO_Button_Current_Set(0, 0);  // 0 is no button and is ignored
    IO_Button_Current_Set(4, 0);
    // The calls with 0 and 4 both leave the stored 2 alone: only 1 to 3 are accepted. A device out
    // of range, such as 7, reads as 0.
    EXPECT_EQ(IO_Button_Current_Get(0), 2);
    EXPECT_EQ(IO_Button_Current_Get(7), 0);

    // A code outside the map comes back unchanged, so callers can pass any value through it.
    EXPECT_EQ(IO_Keymap_Get(300), 300);
    EXPECT_EQ(IO_Keymap_Get(-1), -1);
    // A mapping needs both codes in range. Here the target 300 and then the source -1 are bad, so
    // neither call changes the map and 65 still gives 65.
    IO_Keymap_Set(65, 300);
    IO_Keymap_Set(-1, 66);
    EXPECT_EQ(IO_Keymap_Get(65), 65);
    IO_Keymap_Set(65, 66);
    EXPECT_EQ(IO_Keymap_Get(65), 66);
    IO_Keymap_Clear();
    EXPECT_EQ(IO_Keymap_Get(65), 65);
}

TEST_F(Input, TheTypedStringAndCharacterKeepTheirCharacters)
{
    IO_String_Set("caf\xC3\xA9 \xE2\x82\xAC");  // "café €"
    // The count is in characters, not bytes: the 9 bytes of UTF-8 hold 6 characters. Reading the
    // string back encodes them as UTF-8 again.
    EXPECT_EQ(g_IO.typedCount, 6);
    EXPECT_STREQ(IO_String_Get(), "caf\xC3\xA9 \xE2\x82\xAC");
    IO_String_Set(std::string(1500, 'x').c_str());
    // Longer strings are cut at 1024 characters. The record stores 1025 units, which leaves one
    // for the terminator.
    EXPECT_EQ(g_IO.typedCount, 1024);
    EXPECT_EQ(std::string(IO_String_Get()), std::string(1024, 'x'));
    IO_String_Set(nullptr);
    EXPECT_STREQ(IO_String_Get(), "");

    IO_Char_Last_Set("A");
    EXPECT_EQ(IO_Char_Last_Get(), 65);
    IO_Char_Last_Set("\xC3\xA9t\xC3\xA9");  // the first character of "été", not its first byte
    EXPECT_EQ(IO_Char_Last_Get(), 0xE9);
    // An empty string has no first character to take, so the last one, 0xE9, stays. This differs
    // from IO_String_Set, where null empties the string.
    IO_Char_Last_Set("");
    EXPECT_EQ(IO_Char_Last_Get(), 0xE9);
}

TEST_F(Input, ClearingForgetsTheStepButLeavesTheOtherDevices)
{
    IO_String_Set("abc");
    IO_Key_Last_Set(65);
    g_IO.keyDown[65] = g_IO.keyPressed[66] = g_IO.keyReleased[67] = 1;
    g_IO.buttonDown[0][0] = g_IO.buttonDown[1][0] = 1;
    g_IO.lastButton[0] = g_IO.lastButton[1] = 1;
    g_IO.wheelUp[0] = g_IO.wheelUp[1] = 1;
    // The keys, the typed string and device 0 are cleared. The same button and wheel flags were
    // set on device 1 to show that they survive.
    IO_Clear();
    EXPECT_STREQ(IO_String_Get(), "");
    EXPECT_EQ(IO_Key_Last_Get(), 0);
    EXPECT_FALSE(IO_Key_Down(65) || IO_Key_Pressed(66) || IO_Key_Released(67));
    EXPECT_FALSE(IO_Button_Down(1, 0));
    EXPECT_FALSE(IO_Wheel_Up(0));
    EXPECT_TRUE(IO_Button_Down(1, 1));
    EXPECT_EQ(IO_Button_Last_Get(1), 1);
    EXPECT_TRUE(IO_Wheel_Up(1));
}

// ---- virtual keys

class VirtualKeys : public Input {
protected:
    // IO_Init has to follow the reset done by the base SetUp, as the tests add keys to the table
    // straight away. The device size is the window size that touches are scaled from.
    void SetUp() override
    {
        Input::SetUp();
        IO_Init();
        g_Display.g_DeviceWidth = 320;
        g_Display.g_DeviceHeight = 240;
    }
    // The base Reset does not touch g_Display, so the sizes are put back here for the tests that
    // follow.
    void TearDown() override
    {
        Input::TearDown();
        g_Display.g_DeviceWidth = 1024;
        g_Display.g_DeviceHeight = 768;
    }
    // A touch at (x, y) in window pixels for the next step (as the mouse gives it).
    static void Touch(int x, int y) { g_IO.inputEvents[0] = {static_cast<int32_t>(0x80000002u), x, y}; }
};

TEST_F(VirtualKeys, ATouchPressesHoldsAndReleasesTheKey)
{
    // Handles are the slot number plus 1, so the first key gets 1 and 0 is left to mean that
    // nothing was added.
    ASSERT_EQ(VirtualKey_Add(10, 10, 20, 20, 'K'), 1);
    struct Expected {
        bool touched, down, pressed, released;
    };
    const Expected steps[] = {
        {true, false, true, false},  {true, true, false, false},   {true, true, false, false},
        {false, false, false, true}, {false, false, false, false},
    };
    // On the first touched step only the pressed edge is set; the key counts as down from the
    // second step on. The first step without a touch gives the released edge, and the one after it
    // gives nothing. Since a step consumes the slot, a held touch must be written again before
    // each step.
    for (const Expected& e : steps) {
        if (e.touched) Touch(15, 15);
        Step();
        EXPECT_EQ(IO_Key_Down('K'), e.down);
        EXPECT_EQ(IO_Key_Pressed('K'), e.pressed);
        EXPECT_EQ(IO_Key_Released('K'), e.released);
        EXPECT_EQ(g_IO.inputEvents[0].flags, 0) << "the touch slot is consumed";
    }
}

TEST_F(VirtualKeys, TheRightAndBottomEdgesMissAndTheGuiSizeScalesTheTouch)
{
    ASSERT_EQ(VirtualKey_Add(10, 10, 20, 20, 'K'), 1);
    // A key at 10 with size 20 covers 10 to 29 on each axis; 10 + 20 = 30 is already outside.
    const struct {
        int x, y;
        bool hit;
    } touches[] = {{10, 10, true}, {29, 29, true}, {30, 15, false}, {15, 30, false}, {9, 15, false}};
    for (const auto& t : touches) {
        Touch(t.x, t.y);
        Step();
        EXPECT_EQ(IO_Key_Pressed('K'), t.hit) << t.x << "," << t.y;
        // Without this empty step a second hit in a row would find the key already held and report
        // no new press.
        Step();  // the touch ends
    }
    // A GUI twice the window's size: the touch at window (10, 10) lands at GUI (20, 20).
    g_GUI_Width = 640;
    g_GUI_Height = 480;
    Touch(10, 10);
    Step();
    EXPECT_TRUE(IO_Key_Pressed('K'));
}

TEST_F(VirtualKeys, SlotsFillFreeAndCombine)
{
    // Overlapping keys for one code both hit; a mouse-button key presses its button.
    ASSERT_EQ(VirtualKey_Add(0, 0, 50, 50, 'K'), 1);
    ASSERT_EQ(VirtualKey_Add(20, 20, 50, 50, 'K'), 2);
    ASSERT_EQ(VirtualKey_Add(0, 0, 50, 50, 0), 3);
    // With key code 0 the slot stands for a mouse button instead, here button 2.
    g_IO.virtualKeys[2].button = 2;
    // Fills the rest of the table, so the next add must fail. These keys lie at (100, 100), away
    // from the touch at (30, 30), and cannot disturb the hits.
    for (int i = 3; i < kVirtualKeySlots; ++i) ASSERT_EQ(VirtualKey_Add(100, 100, 10, 10, 'Z'), i + 1);
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 'Q'), 0) << "a full table";
    // Slot 40 lies beyond the hit-tested slots.
    g_IO.virtualKeys[40].x = g_IO.virtualKeys[40].y = 0;
    // Only the left and top edges were moved. The right and bottom stay at 110, so the touch at
    // (30, 30) lies inside this key and only its slot number keeps it from being hit.
    g_IO.virtualKeys[40].key = 'Y';
    Touch(30, 30);
    Step();
    EXPECT_TRUE(IO_Key_Pressed('K'));
    EXPECT_TRUE(IO_Button_Pressed(2, 0));
    EXPECT_FALSE(IO_Key_Pressed('Y'));
    // One bit per slot that was hit: slots 0, 1 and 2 give 1 + 2 + 4 = 7.
    EXPECT_EQ(g_IO.lastVirtualKeys, 0x7u);
    // Deleting the first handle frees slot 0, which the next add takes.
    VirtualKey_Delete(1);
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 'Q'), 1);
    DeleteAllVirtualKeys();
    EXPECT_EQ(VirtualKey_Add(0, 0, 1, 1, 0x141), 1);
    EXPECT_EQ(g_IO.virtualKeys[0].key, 0x41) << "the key keeps its low 8 bits";
}

TEST_F(VirtualKeys, TheOptionsFileAddsItsButtons)
{
    gamerun::TempFolder folder;
    const std::string ini = folder.Path() + "/options.ini";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // IniFile reads the file.
    std::ofstream(ini) << "[IO_VIRTUAL_BUTTONS]\nNUM_BUTTONS=4\nTEXTURE=pad.png\n"
                          "[IO_BUTTON_0]\nX=1\nY=2\nW=3\nH=4\nU=5\nV=6\nKEY=VK_Left\n"
                          "[IO_BUTTON_1]\nKEY=MB_LEFT\nBUTTON=MB_RIGHT\n"
                          "[IO_BUTTON_2]\nKEY=A\n"
                          "[IO_BUTTON_3]\nKEY=VK_NO_SUCH_KEY\n";
    // The constants must exist before IO_Setup, which looks up the VK_ names in them. The reset
    // undoes the IO_Init of SetUp, so that the options are read first and IO_Init runs after them.
    ScriptHarness_Init();  // the key constants
    IO_Reset();
    IniFile options(ini.c_str(), false);
    IO_Setup(&options);
    IO_Init();  // keeps the table the options filled
    const SVirtualKeyDef* keys = g_IO.virtualKeys;
    ASSERT_NE(keys, nullptr);
    EXPECT_EQ(keys[0].x, 1);
    // The table keeps edges rather than sizes: right is X + W = 1 + 3 = 4 and bottom is Y + H = 2
    // + 4 = 6.
    EXPECT_EQ(keys[0].right, 4);
    EXPECT_EQ(keys[0].bottom, 6);
    EXPECT_EQ(keys[0].u, 5);
    EXPECT_EQ(keys[0].key, 37) << "VK_ names the key constants, ignoring case";
    // An MB_ name under KEY gives no key code. The button comes from the BUTTON entry, where
    // MB_RIGHT is 2.
    EXPECT_EQ(keys[1].key, 0);
    EXPECT_EQ(keys[1].button, 2);
    EXPECT_EQ(keys[2].key, 'A');
    EXPECT_EQ(keys[3].key, 0);
    EXPECT_EQ(keys[0].flags, 1) << "in use, not shown";
    EXPECT_EQ(keys[4].flags, 0);
    EXPECT_STREQ(g_IO.virtualKeyTexture, "pad.png");
    // A single character stands for its own code. With a space in front the value is not a single
    // character, and it gives 0.
    EXPECT_EQ(ValueToKey("1"), '1');
    EXPECT_EQ(ValueToKey(" x"), 0);
}

// ---- the recording

class Recording : public Input {
protected:
    std::string File(const std::string& name) const { return m_Folder.Path() + "/" + name; }
    // Call this before IO_Init, which reads the switches and the name. The name is allocated
    // through MemoryManager because Reset releases it with MemoryManager::Free.
    static void Switch(bool record, bool playback, const std::string& file)
    {
        g_IO.record = record;
        g_IO.playback = playback;
        MemoryManager::Free(g_pIO_RecordFileName);
        g_pIO_RecordFileName = static_cast<char*>(MemoryManager::Alloc(file.size() + 1));
        std::memcpy(g_pIO_RecordFileName, file.c_str(), file.size());
    }
    // Opening at the end makes the first position the file size. A file that cannot be opened
    // gives -1, which tells it from an empty one.
    static long Size(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary | std::ios::ate);
        return in ? static_cast<long>(in.tellg()) : -1;
    }
    gamerun::TempFolder m_Folder;
};

// A state with something in every field of the record.
InputState Busy()
{
    // Everything starts at zero because a record is refused when a flag holds anything but 0 or 1.
    InputState s{};
    s.lastChar = 0xE9;
    const uint16_t typed[] = {'h', 0x20AC, '!', 0};
    std::memcpy(s.inputString, typed, sizeof typed);
    s.typedCount = 3;
    s.lastKey = 65;
    s.currentKey = 255;
    s.keyDown[65] = s.keyReleased[13] = s.keyPressed[255] = 1;
    s.lastButton[0] = 3;
    s.currentButton[4] = 1;
    s.buttonDown[0][1] = s.buttonReleased[2][2] = s.buttonPressed[4][0] = 1;
    s.wheelUp[0] = s.wheelDown[3] = 1;
    // A negative value and one above 65535 show that the record keeps the sign and more than 16
    // bits of the mouse position.
    s.mouseX = -7;
    s.mouseY = 123456;
    return s;
}

TEST_F(Recording, ARecordReadsBackAsItWasWritten)
{
    const InputState busy = Busy();
    unsigned char bytes[kInputRecordSize];
    IO_EncodeRecord(busy, bytes);
    EXPECT_EQ(bytes[2052], 65) << "last key at its offset";
    // -7 is 0xFFFFFFF9 in 32 bits, so its lowest byte, 0xF9, comes first.
    EXPECT_EQ(bytes[2931], 0xF9) << "mouse x at its offset, little-endian";
    InputState back{};
    ASSERT_TRUE(IO_DecodeRecord(bytes, sizeof bytes, back));
    unsigned char again[kInputRecordSize];
    IO_EncodeRecord(back, again);
    // Comparing two encodings covers everything the record stores without listing the fields one
    // by one.
    EXPECT_EQ(std::memcmp(bytes, again, sizeof bytes), 0);
    EXPECT_EQ(back.typedCount, 3);
    EXPECT_EQ(back.mouseY, 123456);
}

TEST_F(Recording, ADamagedRecordIsRefusedAndChangesNothing)
{
    unsigned char good[kInputRecordSize];
    IO_EncodeRecord(Busy(), good);
    struct Damage {
        size_t offset;
        unsigned char value;
        const char* why;
    };
    const Damage cases[] = {
        {2053, 1, "a key code outside 0-255"},        // last key 321
        {2059, 0x80, "a key code outside 0-255"},     // current key negative
        {2828, 4, "a mouse button outside 0-3"},      // last button of device 0
        {2866, 0xFF, "a mouse button outside 0-3"},   // current button of device 4, high byte
        {2100, 2, "a flag that is neither 0 nor 1"},  // key down flag
        {2922, 7, "a flag that is neither 0 nor 1"},  // wheel down flag of device 4
    };
    for (const Damage& d : cases) {
        unsigned char bytes[kInputRecordSize];
        std::memcpy(bytes, good, sizeof bytes);
        bytes[d.offset] = d.value;
        InputState s{};
        // A marker value: if decoding wrote fields before it found the damage, 99 would be gone.
        s.mouseX = 99;
        const char* why = nullptr;
        EXPECT_FALSE(IO_DecodeRecord(bytes, sizeof bytes, s, &why)) << d.offset;
        EXPECT_STREQ(why, d.why) << d.offset;
        EXPECT_EQ(s.mouseX, 99) << "nothing is read from a refused record";
    }
    // A typed string without its terminating unit.
    unsigned char unterminated[kInputRecordSize];
    std::memcpy(unterminated, good, sizeof good);
    // Bytes 2 to 2051 are the 1025 units of the typed string. Filling them makes each unit 0x7878,
    // so no zero unit is left to end the string.
    for (size_t i = 2; i < 2052; ++i) unterminated[i] = 'x';
    InputState s{};
    EXPECT_FALSE(IO_DecodeRecord(unterminated, sizeof unterminated, s));
    EXPECT_FALSE(IO_DecodeRecord(good, sizeof good - 1, s));
}

TEST_F(Recording, RecordedStepsPlayBackAndTheFileHoldsWholeRecords)
{
    const std::string file = File("steps.rec");
    // States that differ step by step, written by the recorder itself.
    Switch(true, false, file);
    IO_Init();
    std::vector<std::string> recorded;
    for (int step = 0; step < 4; ++step) {
        // The keys are never released, so each step adds one: A, then A and B, up to D. That makes
        // the four records differ and leaves D as the last key.
        FakeKeyDown('A' + step);
        IO_Start_Step();
        recorded.push_back(std::to_string(IO_Key_Last_Get()) + (IO_Key_Pressed('A' + step) ? " pressed" : ""));
    }
    // Closes the recording, so its size can be measured and it can be opened again for playback.
    IO_Quit();
    ASSERT_EQ(Size(file), 4 * static_cast<long>(kInputRecordSize));

    // Drops the faked keys still held from the recording half; what is seen from here on must come
    // from the file.
    InputCapture_Reset();
    Switch(false, true, file);
    IO_Init();
    FakeKeyDown('Z');  // live input is not asked while a recording plays
    std::vector<std::string> played;
    for (int step = 0; step < 4; ++step) {
        IO_Start_Step();
        played.push_back(std::to_string(IO_Key_Last_Get()) + (IO_Key_Pressed('A' + step) ? " pressed" : ""));
    }
    EXPECT_EQ(played, recorded);
    // After the end the held state stays and the edges are gone.
    IO_Start_Step();
    EXPECT_EQ(IO_Key_Last_Get(), 'D');
    EXPECT_TRUE(IO_Key_Down('D'));
    EXPECT_FALSE(IO_Key_Pressed('D'));
    EXPECT_FALSE(IO_Key_Down('Z'));
    IO_Quit();
}

TEST_F(Recording, BothSwitchesPlayBackAndRecordNothing)
{
    const std::string file = File("both.rec");
    {
        unsigned char bytes[kInputRecordSize];
        IO_EncodeRecord(Busy(), bytes);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes), sizeof bytes);
    }
    Switch(true, true, file);
    IO_Init();
    // Playback wins over recording: IO_Init turns the record switch off, so the file that is about
    // to be played is not overwritten.
    EXPECT_FALSE(g_IO.record);
    IO_Start_Step();
    // The file holds one record, so this step runs past its end. The mouse position from the
    // record must still be there afterwards.
    IO_Start_Step();
    IO_Quit();
    EXPECT_EQ(Size(file), static_cast<long>(kInputRecordSize)) << "the file is only read";
    EXPECT_EQ(g_IO.mouseY, 123456);
}

TEST_F(Recording, AShortOrDamagedFileIsRefusedWithAMessage)
{
    unsigned char good[kInputRecordSize];
    IO_EncodeRecord(Busy(), good);
    std::string bad(reinterpret_cast<const char*>(good), sizeof good);
    bad[2100] = 9;
    // The first three have a size that is not a positive multiple of the record size and are
    // refused whole. The last holds two full records with a bad flag in the second, so its first
    // step still plays.
    const struct {
        const char* name;
        std::string bytes;
        const char* message;
    } cases[] = {
        {"empty.rec", "", "is damaged or short"},
        {"short.rec", std::string(reinterpret_cast<const char*>(good), 100), "is damaged or short"},
        {"long.rec", std::string(reinterpret_cast<const char*>(good), sizeof good) + "x", "is damaged or short"},
        {"bad.rec", std::string(reinterpret_cast<const char*>(good), sizeof good) + bad,
         "is damaged at step 2 (a flag that is neither 0 nor 1): playback stops there"},
    };
    for (const auto& c : cases) {
        const std::string file = File(c.name);
        std::ofstream(file, std::ios::binary) << c.bytes;
        Reset();
        Switch(false, true, file);
        // The capture must start before IO_Init, because messages can come from opening the file
        // as well as from the steps.
        ConsoleCapture console;
        IO_Init();
        for (int step = 0; step < 3; ++step) IO_Start_Step();
        IO_Quit();
        EXPECT_NE(console.Text().find(c.message), std::string::npos) << c.name << "\n" << console.Text();
        // Only bad.rec is larger than one record plus one byte, so it alone counts a played step.
        // long.rec is exactly that size and counts none.
        EXPECT_EQ(g_IO.recordSteps, c.bytes.size() > kInputRecordSize + 1 ? 1 : 0) << c.name;
    }
    // A missing file: a message, and no input at all.
    Reset();
    Switch(false, true, File("missing.rec"));
    ConsoleCapture console;
    IO_Init();
    FakeKeyDown('A');
    IO_Start_Step();
    EXPECT_FALSE(IO_Key_Pressed('A'));
    EXPECT_NE(console.Text().find("Cannot open the recording file"), std::string::npos) << console.Text();
    // A folder opens, but holds no steps: it is named as what it is, not measured.
    Reset();
    Switch(false, true, m_Folder.Path());
    ConsoleCapture folder;
    IO_Init();
    IO_Start_Step();
    IO_Quit();
    EXPECT_NE(folder.Text().find(" is a folder, not a file of recorded steps; it is not played"), std::string::npos)
        << folder.Text();
    EXPECT_EQ(g_IO.recordFile, nullptr);
}

// ---- the built-ins

class InputBuiltins : public Input {
protected:
    void SetUp() override
    {
        Input::SetUp();
        ScriptHarness_Init();
        ResetScriptState();
        IO_Init();
    }
    // A failed compile is reported with the expression but does not stop the test, so the other
    // rows of a table are still checked.
    static double Eval(const std::string& expression)
    {
        ScriptRun r = RunExpression(expression);
        EXPECT_TRUE(r.compiled) << expression << ": " << r.error;
        return r.real;
    }
};

TEST_F(InputBuiltins, KeyAndButtonChecksTakeAnyNoneAndOne)
{
    // For keys 1 means any key and 0 no key; for mouse buttons -1 means any and 0 none. The "none"
    // rows therefore swap their results, being 1 while nothing is held. Codes out of range give 0
    // in both states.
    const struct {
        const char* expression;
        double nothingHeld, held;
    } cases[] = {
        {"keyboard_check(1)", 0, 1},
        {"keyboard_check(0)", 1, 0},
        {"keyboard_check(65)", 0, 1},
        {"keyboard_check(300)", 0, 0},
        {"keyboard_check(-1)", 0, 0},
        {"keyboard_check_pressed(0)", 1, 0},
        {"keyboard_check_pressed(65)", 0, 1},
        {"keyboard_check_released(1)", 0, 0},
        {"mouse_check_button(-1)", 0, 1},
        {"mouse_check_button(0)", 1, 0},
        {"mouse_check_button(2)", 0, 1},
        {"mouse_check_button(4)", 0, 0},
        {"mouse_check_button_pressed(-1)", 0, 1},
        {"device_mouse_check_button(1, 2)", 0, 0},
        {"device_mouse_check_button_released(1, 2)", 0, 1},
        {"Kavo_MouseCheckButtonReleased(1, 2)", 0, 1},
        {"mouse_wheel_down()", 0, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.nothingHeld) << c.expression;
    g_IO.keyDown[65] = g_IO.keyPressed[65] = 1;
    g_IO.buttonDown[0][1] = g_IO.buttonPressed[0][1] = 1;
    // Button 2 on device 1 is only released, not down, which is why the plain check for (1, 2)
    // stays 0 while the released checks give 1.
    g_IO.buttonReleased[1][1] = 1;
    g_IO.wheelDown[0] = 1;
    for (const auto& c : cases) EXPECT_EQ(Eval(c.expression), c.held) << c.expression;
}

TEST_F(InputBuiltins, TheKeyMapSimulatedKeysAndClearing)
{
    RunProgram("keyboard_set_map(vk_left, vk_right); keyboard_key_press(vk_left); keyboard_key_press(vk_down);");
    // Simulated presses become visible with the next step, not when the script makes the call. The
    // left key, 37, arrives as 39 through the map.
    IO_Start_Step();
    EXPECT_TRUE(IO_Key_Pressed(39)) << "a simulated key goes through the key map";
    EXPECT_TRUE(IO_Key_Pressed(40)) << "and keeps the game's own code";
    EXPECT_EQ(Eval("keyboard_get_map(vk_left)"), 39);
    // The clear works at once, so key 39 is already up on the next line, whereas the simulated
    // release of 40 needs another step before its edge shows.
    RunProgram("keyboard_unset_map(); keyboard_key_release(vk_down); keyboard_clear(vk_right);");
    EXPECT_FALSE(IO_Key_Down(39));
    IO_Start_Step();
    EXPECT_TRUE(IO_Key_Released(40));
    EXPECT_EQ(Eval("keyboard_get_map(vk_left)"), 37);
    g_IO.buttonDown[0][0] = 1;
    RunProgram("mouse_clear(mb_left);");
    EXPECT_FALSE(IO_Button_Down(1, 0));
    IO_String_Set("typed");
    RunProgram("io_clear();");
    EXPECT_STREQ(IO_String_Get(), "");
}

TEST_F(InputBuiltins, VirtualKeyCallsAreCheckedAndReported)
{
    EXPECT_EQ(Eval("virtual_key_add(0, 0, 10.7, 10, ord(\"K\"))"), 1);
    EXPECT_EQ(g_IO.virtualKeys[0].right, 10) << "sizes are truncated";
    EXPECT_EQ(Eval("Kavo_AddVirtualKey(0, 0, 10, 10, 0)"), 2);
    RunProgram("virtual_key_show(2); Kavo_HideVirtualKey(1);");
    // Flag 1 marks the slot as in use and 2 as shown, giving 3. Hiding takes away only the 2, so
    // the other key stays in use with 1.
    EXPECT_EQ(g_IO.virtualKeys[1].flags, 3);
    EXPECT_EQ(g_IO.virtualKeys[0].flags, 1);
    RunProgram("virtual_key_delete(1);");
    EXPECT_EQ(g_IO.virtualKeys[0].flags, 0);
    // Wrong argument types and handles outside the table each give a message and the result 0.
    // Handles count from 1, so 0 is refused too.
    const struct {
        const char* program;
        const char* message;
    } misuse[] = {
        {"return virtual_key_add(0, 0, 10, \"x\", 65);", "Illegal argument type"},
        {"return virtual_key_delete(\"1\");", "Illegal argument"},
        {"return virtual_key_show(0);", "Illegal virtual key handle"},
        {"return virtual_key_hide(129);", "Illegal virtual key handle"},
    };
    for (const auto& m : misuse) {
        ScriptRun r = RunProgram(m.program);
        EXPECT_EQ(r.real, 0) << m.program;
        EXPECT_NE(r.output.find(m.message), std::string::npos) << m.program << "\n" << r.output;
    }
}

}  // namespace
