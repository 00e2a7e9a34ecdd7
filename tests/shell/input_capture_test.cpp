// The window's capture of keys, typed text and mouse buttons, fed SDL events as the event
// pump would and copied into the input state as each step does.
#include <gtest/gtest.h>

#include <SDL.h>

#include <string>

#include "runtime/input.h"
#include "shell/platform/dialog_events.h"
#include "shell/platform/input_capture.h"

namespace {

class Capture : public testing::Test {
protected:
    void SetUp() override
    {
        IO_Reset();
        InputCapture_Reset();
        SDL_SetModState(KMOD_NONE);
    }
    void TearDown() override { SDL_SetModState(KMOD_NONE); }

    static void Key(Uint32 type, SDL_Keycode sym, bool repeat = false)
    {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        CaptureInputEvent(e);
    }
    static void Down(SDL_Keycode sym, bool repeat = false) { Key(SDL_KEYDOWN, sym, repeat); }
    static void Up(SDL_Keycode sym) { Key(SDL_KEYUP, sym); }
    static void Text(const char* utf8)
    {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
        CaptureInputEvent(e);
    }
    // A key typed as SDL delivers it: down, its text, up.
    static void Type(SDL_Keycode sym, const char* text)
    {
        Down(sym);
        if (text) Text(text);
        Up(sym);
    }
    static void Button(Uint32 type, Uint8 button)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        CaptureInputEvent(e);
    }
    // The step's copy.
    static void Step() { IO_UpdateM(); }
};

TEST_F(Capture, SdlKeysBecomeTheGamesKeyCodes)
{
    const struct {
        SDL_Keycode sdl;
        int key;
    } keys[] = {
        {SDLK_a, 65},        {SDLK_z, 90},      {SDLK_0, 48},       {SDLK_SPACE, 32},    {SDLK_RETURN, 13},
        {SDLK_BACKSPACE, 8}, {SDLK_DELETE, 46}, {SDLK_PERIOD, 190}, {SDLK_LEFT, 37},     {SDLK_DOWN, 40},
        {SDLK_F1, 112},      {SDLK_F11, 128},   {SDLK_KP_0, 96},    {SDLK_KP_ENTER, 13}, {SDLK_LSHIFT, 160},
        {SDLK_RCTRL, 163},   {SDLK_LGUI, 92},   {SDLK_CAPSLOCK, 0},
    };
    for (const auto& k : keys) EXPECT_EQ(VirtualKeyOfSDLKey(k.sdl), k.key) << SDL_GetKeyName(k.sdl);
}

TEST_F(Capture, PressesAndReleasesWithinOneStepAreBothSeen)
{
    Type(SDLK_a, "a");
    Down(SDLK_b);
    Step();
    EXPECT_TRUE(IO_Key_Pressed('A') && IO_Key_Released('A'));
    EXPECT_FALSE(IO_Key_Down('A'));
    EXPECT_TRUE(IO_Key_Pressed('B') && IO_Key_Down('B'));
    EXPECT_EQ(IO_Key_Last_Get(), 'B');
    EXPECT_EQ(IO_Key_Current_Get(), 'B');
    Down(SDLK_b, true);  // the system's repeats
    Down(SDLK_b, true);
    Step();
    EXPECT_TRUE(IO_Key_Down('B'));
    EXPECT_FALSE(IO_Key_Pressed('B'));
    Up(SDLK_b);
    Step();
    EXPECT_TRUE(IO_Key_Released('B'));
    EXPECT_EQ(IO_Key_Current_Get(), 0);
    EXPECT_EQ(IO_Key_Last_Get(), 'B');
}

// What the game sets, or what clearing forgets, stays so until a key or a button changes it.
TEST_F(Capture, TheGamesOwnValuesLastUntilTheNextKeyOrButton)
{
    Type(SDLK_a, "a");
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    Step();
    EXPECT_EQ(IO_Key_Last_Get(), 'A');
    EXPECT_EQ(IO_Button_Last_Get(0), 2);
    IO_Key_Last_Set(0);
    IO_Char_Last_Set("z");
    IO_Button_Last_Set(3, 0);
    Step();
    EXPECT_EQ(IO_Key_Last_Get(), 0);
    EXPECT_EQ(IO_Char_Last_Get(), 'z');
    EXPECT_EQ(IO_Button_Last_Get(0), 3);
    Type(SDLK_b, "b");
    Step();
    EXPECT_EQ(IO_Key_Last_Get(), 'B');
    EXPECT_EQ(IO_Char_Last_Get(), 'b');
    Down(SDLK_c);
    Step();
    IO_Clear();
    Step();
    EXPECT_EQ(IO_Key_Last_Get(), 0) << "a key pressed before the clearing is not reported again";
    EXPECT_EQ(IO_Key_Current_Get(), 0);
    EXPECT_EQ(IO_Button_Last_Get(0), 0);
    EXPECT_STREQ(IO_String_Get(), "");
    EXPECT_TRUE(IO_Key_Down('C')) << "but a key still held is";
}

TEST_F(Capture, TypedTextKeepsItsCharactersAndBackspaceAndDeleteDelete)
{
    Type(SDLK_a, "a");
    Type(SDLK_PERIOD, ".");  // a dot is typed, never a deletion
    Type(SDLK_e, "\xC3\xA9");
    Type(SDLK_e, "\xE2\x82\xAC");
    Type(SDLK_e, "\xF0\x9F\x98\x80");  // beyond 16 bits: the replacement character
    Step();
    EXPECT_STREQ(IO_String_Get(), "a.\xC3\xA9\xE2\x82\xAC\xEF\xBF\xBD");
    EXPECT_EQ(g_IO.typedCount, 5);
    EXPECT_EQ(IO_Char_Last_Get(), 0xFFFD);
    Type(SDLK_BACKSPACE, nullptr);
    EXPECT_EQ(IO_Char_Last_Get(), 0xFFFD) << "seen at the next step";
    Step();
    EXPECT_STREQ(IO_String_Get(), "a.\xC3\xA9\xE2\x82\xAC");
    EXPECT_EQ(IO_Char_Last_Get(), 8);
    Type(SDLK_DELETE, nullptr);
    Type(SDLK_BACKSPACE, nullptr);
    Step();
    EXPECT_STREQ(IO_String_Get(), "a.");
    // A held key types once, however often it repeats.
    Down(SDLK_x);
    Text("x");
    Down(SDLK_x, true);
    Text("x");
    Up(SDLK_x);
    // The deleting keys never take the count below zero.
    for (int i = 0; i < 5; ++i) Type(SDLK_BACKSPACE, nullptr);
    Type(SDLK_RETURN, nullptr);
    Step();
    EXPECT_STREQ(IO_String_Get(), "");
    EXPECT_EQ(IO_Char_Last_Get(), 13);
    // The game's own string is where typing goes on.
    IO_String_Set("ok");
    Type(SDLK_PERIOD, ".");
    Step();
    EXPECT_STREQ(IO_String_Get(), "ok.");
}

TEST_F(Capture, AFullTextBufferKeepsItsLastCharacter)
{
    for (int i = 0; i < kTypedCharacters - 1; ++i) Text(i == kTypedCharacters - 2 ? "z" : "y");
    Step();
    EXPECT_EQ(g_IO.typedCount, kTypedCharacters - 1);
    Text("!");
    Step();
    EXPECT_STREQ(IO_String_Get(), "z!");
}

TEST_F(Capture, ReleasingOneOfTwoShiftsLeavesNoKeyStuck)
{
    Down(SDLK_LSHIFT);
    Down(SDLK_RSHIFT);
    Step();
    EXPECT_TRUE(IO_Key_Down(16) && IO_Key_Down(160) && IO_Key_Down(161));
    Up(SDLK_LSHIFT);
    Step();
    EXPECT_TRUE(IO_Key_Released(160));
    EXPECT_FALSE(IO_Key_Down(160));
    EXPECT_FALSE(IO_Key_Pressed(160)) << "not pressed again";
    EXPECT_TRUE(IO_Key_Down(16)) << "the other shift still holds";
    EXPECT_FALSE(IO_Key_Released(16));
    Up(SDLK_RSHIFT);
    Step();
    EXPECT_TRUE(IO_Key_Released(16) && IO_Key_Released(161));
    EXPECT_FALSE(IO_Key_Down(16) || IO_Key_Down(160) || IO_Key_Down(161));
    // Modifiers skip the key map; other keys go through it.
    IO_Keymap_Set(160, 'Q');
    IO_Keymap_Set('A', 'B');
    Down(SDLK_LSHIFT);
    Down(SDLK_a);
    Step();
    EXPECT_TRUE(IO_Key_Down(160) && IO_Key_Down('B'));
    EXPECT_FALSE(IO_Key_Down('Q') || IO_Key_Down('A'));
}

TEST_F(Capture, ButtonsWheelAndTheTouchSlot)
{
    // A click within one step is seen going down and up.
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    Step();
    EXPECT_TRUE(IO_Button_Pressed(1, 0) && IO_Button_Released(1, 0));
    EXPECT_FALSE(IO_Button_Down(1, 0));
    EXPECT_TRUE(IO_Button_Down(3, 0) && IO_Button_Pressed(3, 0));
    EXPECT_EQ(IO_Button_Current_Get(0), 3);
    EXPECT_EQ(IO_Button_Last_Get(0), 3);
    UpdateInputEvents();
    EXPECT_EQ(static_cast<uint32_t>(g_IO.inputEvents[0].flags), 0x80000003u) << "a button went down in this pass";
    UpdateInputEvents();
    EXPECT_EQ(static_cast<uint32_t>(g_IO.inputEvents[0].flags), 0x80000002u) << "and is held in the next";
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE);
    Step();
    EXPECT_EQ(IO_Button_Current_Get(0), 0);
    UpdateInputEvents();
    EXPECT_EQ(g_IO.inputEvents[0].flags, 0);

    // A control-click is the right button, and its release frees it even when control was
    // let go first.
    SDL_SetModState(KMOD_LCTRL);
    Button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    UpdateInputEvents();
    EXPECT_EQ(static_cast<uint32_t>(g_IO.inputEvents[0].flags), 0x80000003u);
    Step();
    EXPECT_TRUE(IO_Button_Down(2, 0));
    EXPECT_FALSE(IO_Button_Down(1, 0));
    SDL_SetModState(KMOD_NONE);
    Button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    Step();
    EXPECT_TRUE(IO_Button_Released(2, 0));
    EXPECT_FALSE(IO_Button_Down(2, 0) || IO_Button_Down(1, 0));

    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = -2;
    CaptureInputEvent(wheel);
    Step();
    EXPECT_TRUE(IO_Wheel_Down(0));
    EXPECT_FALSE(IO_Wheel_Up(0));
    Step();
    EXPECT_FALSE(IO_Wheel_Down(0)) << "one step only";
}

// A box drawn in the window takes the events itself; each one reaches the capture as well,
// as it does from the main pump.
TEST_F(Capture, KeysAndClicksWhileABoxIsUpReachTheCaptureToo)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&key);
    SDL_Event click{};
    click.type = SDL_MOUSEBUTTONDOWN;
    click.button.button = SDL_BUTTON_LEFT;
    SDL_PushEvent(&click);
    const DialogEvents seen = PumpDialogEvents();
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
    EXPECT_TRUE(seen.enter);
    EXPECT_TRUE(seen.pressed);
    Step();
    EXPECT_TRUE(IO_Key_Down(13) && IO_Key_Pressed(13));
    EXPECT_TRUE(IO_Button_Down(1, 0) && IO_Button_Pressed(1, 0));
}

}  // namespace
