// The SDL half of the input: keys, modifiers, typed text and the mouse, captured between
// two steps and copied into the input state once per step.
#include "shell/platform/input_capture.h"

#include "foundation/ini_file.h"
#include "foundation/text.h"
#include "runtime/input.h"
#include "shell/main_window.h"
#include "shell/platform/game_view.h"
#include "shell/platform/window.h"

#include <SDL.h>

#include <cmath>
#include <cstring>

InputCaptureState g_InputCapture;

namespace {

constexpr int kLeft = 0, kRight = 1, kMiddle = 2;  // bits of the held buttons

struct KeyRow {
    SDL_Keycode sdl;
    int key;
};

// SDL keys whose code is not the key's character (letters and the keys whose character
// is their code are worked out in VirtualKeyOfSDLKey).
const KeyRow kKeys[] = {
    {SDLK_SEMICOLON, 186},   {SDLK_EQUALS, 187},     {SDLK_COMMA, 188},
    {SDLK_MINUS, 189},       {SDLK_PERIOD, 190},     {SDLK_SLASH, 191},
    {SDLK_LEFTBRACKET, 219}, {SDLK_BACKSLASH, 220},  {SDLK_RIGHTBRACKET, 221},
    {SDLK_QUOTE, 222},       {SDLK_BACKQUOTE, 223},  {SDLK_DELETE, 46},
    {SDLK_UP, 38},           {SDLK_DOWN, 40},        {SDLK_LEFT, 37},
    {SDLK_RIGHT, 39},        {SDLK_F1, 112},         {SDLK_F2, 113},
    {SDLK_F3, 114},          {SDLK_F4, 115},         {SDLK_F5, 116},
    {SDLK_F6, 117},          {SDLK_F7, 118},         {SDLK_F8, 119},
    {SDLK_F9, 120},          {SDLK_F10, 121},        {SDLK_F11, 128},
    {SDLK_F12, 129},         {SDLK_HOME, 36},        {SDLK_END, 35},
    {SDLK_PAGEUP, 33},       {SDLK_PAGEDOWN, 34},    {SDLK_INSERT, 45},
    {SDLK_PAUSE, 19},        {SDLK_PRINTSCREEN, 44}, {SDLK_KP_0, 96},
    {SDLK_KP_1, 97},         {SDLK_KP_2, 98},        {SDLK_KP_3, 99},
    {SDLK_KP_4, 100},        {SDLK_KP_5, 101},       {SDLK_KP_6, 102},
    {SDLK_KP_7, 103},        {SDLK_KP_8, 104},       {SDLK_KP_9, 105},
    {SDLK_KP_MULTIPLY, 106}, {SDLK_KP_PLUS, 107},    {SDLK_KP_MINUS, 109},
    {SDLK_KP_PERIOD, 110},   {SDLK_KP_DIVIDE, 111},  {SDLK_KP_ENTER, 13},
};

// The modifiers: each side's key and, but for the system keys, the general key held
// while either side is.
struct ModifierRow {
    SDL_Keycode sdl;
    int key;
    int general;  // 0: none
    SDL_Keycode otherSide;
};
const ModifierRow kModifiers[] = {
    {SDLK_LSHIFT, 160, 16, SDLK_RSHIFT}, {SDLK_RSHIFT, 161, 16, SDLK_LSHIFT}, {SDLK_LCTRL, 162, 17, SDLK_RCTRL},
    {SDLK_RCTRL, 163, 17, SDLK_LCTRL},   {SDLK_LALT, 164, 18, SDLK_RALT},     {SDLK_RALT, 165, 18, SDLK_LALT},
    {SDLK_LGUI, 92, 0, SDLK_RGUI},       {SDLK_RGUI, 91, 0, SDLK_LGUI},
};

const ModifierRow* ModifierOf(SDL_Keycode sdl)
{
    for (const ModifierRow& row : kModifiers)
        if (row.sdl == sdl) return &row;
    return nullptr;
}

// What a key types before any text arrives: the deleting keys and the control keys that
// SDL sends no text for.
uint16_t ControlCharacterOf(SDL_Keycode sdl)
{
    switch (sdl) {
    case SDLK_BACKSPACE: return 8;
    case SDLK_DELETE: return 127;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return 13;
    case SDLK_TAB: return 9;
    case SDLK_ESCAPE: return 27;
    default: return 0;
    }
}

void PressKey(int k)
{
    g_InputCapture.lastKey = g_InputCapture.curKey = k;
    if (!g_InputCapture.keysDown[k]) g_InputCapture.keysDownEdge[k] = 1;
    g_InputCapture.keysDown[k] = 1;
}

void ReleaseKey(int k)
{
    g_InputCapture.keysUpEdge[k] = 1;
    g_InputCapture.keysDown[k] = 0;
    if (g_InputCapture.curKey == k) g_InputCapture.curKey = 0;
}

// One typed value: backspace (8) and delete (127) take the last character away, values
// from 32 are appended, the other control values are only remembered.
void AppendToIOString(uint16_t value)
{
    g_InputCapture.lastChar = value;
    if (g_InputCapture.typedCount >= kTypedCharacters - 1) {
        g_InputCapture.typed[0] = g_InputCapture.typed[g_InputCapture.typedCount - 1];
        g_InputCapture.typedCount = 1;
    }
    if (value == 8 || value == 127) {
        if (g_InputCapture.typedCount > 0) --g_InputCapture.typedCount;
    } else if (value >= 32) {
        g_InputCapture.typed[g_InputCapture.typedCount++] = value;
    }
    g_InputCapture.typed[g_InputCapture.typedCount] = 0;
}

void TypeText(const char* utf8)
{
    while (*utf8 != '\0') AppendToIOString(utf8_extract_char(&utf8));
}

void KeyDown(const SDL_KeyboardEvent& e)
{
    const SDL_Keycode sdl = e.keysym.sym;
    g_InputCapture.repeating = e.repeat != 0;
    if (const ModifierRow* m = ModifierOf(sdl)) {
        // Modifiers are reported as they are, never through the key map.
        if (m->general != 0) PressKey(m->general);
        PressKey(m->key);
        return;
    }
    const int code = VirtualKeyOfSDLKey(sdl);
    if (code == 0) return;
    const int k = IO_Keymap_Get(code);
    if (static_cast<unsigned>(k) >= kKeyCodes) return;
    const bool held = g_InputCapture.keysDown[k] != 0;
    PressKey(k);
    if (!held && !g_InputCapture.repeating)
        if (const uint16_t c = ControlCharacterOf(sdl)) AppendToIOString(c);
}

void KeyUp(const SDL_KeyboardEvent& e)
{
    const SDL_Keycode sdl = e.keysym.sym;
    if (const ModifierRow* m = ModifierOf(sdl)) {
        if (g_InputCapture.keysDown[m->key]) ReleaseKey(m->key);
        // The general key stays held while the other side is.
        if (m->general != 0 && g_InputCapture.keysDown[m->general] &&
            !g_InputCapture.keysDown[ModifierOf(m->otherSide)->key])
            ReleaseKey(m->general);
        return;
    }
    const int code = VirtualKeyOfSDLKey(sdl);
    if (code == 0) return;
    const int k = IO_Keymap_Get(code);
    if (static_cast<unsigned>(k) < kKeyCodes) ReleaseKey(k);
}

void MousePosition(int wx, int wy) { WindowToGameView(wx, wy, &g_InputCapture.mouseX, &g_InputCapture.mouseY); }

void ButtonDown(const SDL_MouseButtonEvent& e)
{
    MousePosition(e.x, e.y);
    int bit = -1;
    if (e.button == SDL_BUTTON_LEFT)
        bit = (SDL_GetModState() & KMOD_CTRL) ? kRight : kLeft;  // a control-click is a right click
    else if (e.button == SDL_BUTTON_RIGHT)
        bit = kRight;
    else if (e.button == SDL_BUTTON_MIDDLE)
        bit = kMiddle;
    if (bit < 0 || e.button >= 8) return;
    g_InputCapture.sdlButtonBit[e.button] = bit;
    if (!(g_InputCapture.buttons & 1 << bit)) g_InputCapture.buttonsDownEdge |= 1 << bit;
    g_InputCapture.buttons |= 1 << bit;
    g_InputCapture.lastPressed = bit + 1;
    g_InputCapture.newMouseDown = true;
}

void ButtonUp(const SDL_MouseButtonEvent& e)
{
    MousePosition(e.x, e.y);
    if (e.button >= 8 ||
        !(e.button == SDL_BUTTON_LEFT || e.button == SDL_BUTTON_RIGHT || e.button == SDL_BUTTON_MIDDLE))
        return;
    // The bit this button set when it went down, whatever the modifiers are now.
    const int bit = g_InputCapture.sdlButtonBit[e.button];
    if (g_InputCapture.buttons & 1 << bit) g_InputCapture.buttonsUpEdge |= 1 << bit;
    g_InputCapture.buttons &= ~(1 << bit);
    g_InputCapture.newMouseDown = false;
}

void Wheel(const SDL_MouseWheelEvent& e)
{
    const int y = e.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.y : e.y;
    if (y > 0) ++g_InputCapture.wheelUp;
    if (y < 0) ++g_InputCapture.wheelDown;
}

// The button reported as current: the one pressed last while it is held, else the lowest
// one held.
int CurrentButton()
{
    if (g_InputCapture.lastPressed != 0 && (g_InputCapture.buttons & 1 << (g_InputCapture.lastPressed - 1)))
        return g_InputCapture.lastPressed;
    for (int bit = 0; bit < kMouseButtons; ++bit)
        if (g_InputCapture.buttons & 1 << bit) return bit + 1;
    return 0;
}

// The window's size in its own coordinates and in drawable pixels.
bool WindowScale(float* sx, float* sy)
{
    SDL_Window* window = DesktopWindow();
    if (window == nullptr) return false;
    int w = 0, h = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &w, &h);
    GetDesktopDrawableSize(&dw, &dh);
    if (w <= 0 || h <= 0 || dw <= 0 || dh <= 0) return false;
    *sx = static_cast<float>(dw) / static_cast<float>(w);
    *sy = static_cast<float>(dh) / static_cast<float>(h);
    return true;
}

}  // namespace

int VirtualKeyOfSDLKey(int32_t sdl)
{
    if (sdl >= SDLK_a && sdl <= SDLK_z) return sdl - SDLK_a + 'A';
    for (const KeyRow& row : kKeys)
        if (row.sdl == sdl) return row.key;
    if (const ModifierRow* m = ModifierOf(sdl)) return m->key;
    // Digits, space, return, tab, escape and backspace: their character is their code.
    if ((sdl >= SDLK_0 && sdl <= SDLK_9) || sdl == SDLK_SPACE || sdl == SDLK_RETURN || sdl == SDLK_TAB ||
        sdl == SDLK_ESCAPE || sdl == SDLK_BACKSPACE)
        return sdl;
    return 0;
}

void CaptureInputEvent(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN: KeyDown(event.key); break;
    case SDL_KEYUP: KeyUp(event.key); break;
    case SDL_TEXTINPUT:
        // A held key's repeats type nothing.
        if (!g_InputCapture.repeating) TypeText(event.text.text);
        break;
    case SDL_MOUSEMOTION: MousePosition(event.motion.x, event.motion.y); break;
    case SDL_MOUSEBUTTONDOWN: ButtonDown(event.button); break;
    case SDL_MOUSEBUTTONUP: ButtonUp(event.button); break;
    case SDL_MOUSEWHEEL: Wheel(event.wheel); break;
    default: break;
    }
}

void UpdateInputEvents()
{
    SInputEvent& slot = g_IO.inputEvents[0];
    slot.flags = g_InputCapture.newMouseDown   ? static_cast<int32_t>(0x80000003u)
                 : g_InputCapture.buttons != 0 ? static_cast<int32_t>(0x80000002u)
                                               : 0;
    slot.x = g_InputCapture.mouseX;
    slot.y = g_InputCapture.mouseY;
    g_InputCapture.newMouseDown = false;
}

void ClearCapturedKeys()
{
    std::memset(g_InputCapture.keysDown, 0, sizeof g_InputCapture.keysDown);
    std::memset(g_InputCapture.keysDownEdge, 0, sizeof g_InputCapture.keysDownEdge);
    std::memset(g_InputCapture.keysUpEdge, 0, sizeof g_InputCapture.keysUpEdge);
}

void InputCapture_Reset() { g_InputCapture = InputCaptureState{}; }

void WindowToGameView(int wx, int wy, int* x, int* y)
{
    *x = *y = 0;
    KVGLView* view = GameView();
    float sx = 1, sy = 1;
    if (view == nullptr || !WindowScale(&sx, &sy)) return;
    const KVRectF area = view->renderArea;
    if (area.w <= 0 || area.h <= 0) return;
    // The window position in drawable pixels, then across the view's rectangle.
    const double px = static_cast<double>(wx) * sx, py = static_cast<double>(wy) * sy;
    *x = static_cast<int>(std::trunc(view->renderWidth() * (px - area.x) / area.w));
    *y = static_cast<int>(std::trunc(view->renderHeight() * (py - area.y) / area.h));
}

void GameViewToWindow(int x, int y, int* wx, int* wy)
{
    *wx = *wy = 0;
    KVGLView* view = GameView();
    float sx = 1, sy = 1;
    if (view == nullptr || !WindowScale(&sx, &sy) || view->renderWidth() <= 0 || view->renderHeight() <= 0) return;
    const KVRectF area = view->renderArea;
    // The middle of the game pixel, so that the pointer maps back onto that pixel.
    const double px = area.x + (x + 0.5) * area.w / view->renderWidth();
    const double py = area.y + (y + 0.5) * area.h / view->renderHeight();
    *wx = static_cast<int>(std::floor(px / sx));
    *wy = static_cast<int>(std::floor(py / sy));
}

void IO_UpdateM()
{
    g_IO.mouseX = g_IO.mousePosX[0] = g_InputCapture.mouseX;
    g_IO.mouseY = g_IO.mousePosY[0] = g_InputCapture.mouseY;
    for (int bit = 0; bit < kMouseButtons; ++bit) {
        g_IO.buttonDown[0][bit] = (g_InputCapture.buttons >> bit) & 1;
        g_IO.buttonPressed[0][bit] = (g_InputCapture.buttonsDownEdge >> bit) & 1;
        g_IO.buttonReleased[0][bit] = (g_InputCapture.buttonsUpEdge >> bit) & 1;
    }
    g_InputCapture.buttonsDownEdge = g_InputCapture.buttonsUpEdge = 0;
    g_IO.lastButton[0] = g_InputCapture.lastPressed;
    g_IO.currentButton[0] = CurrentButton();
    g_IO.wheelUp[0] = g_InputCapture.wheelUp > 0;
    g_IO.wheelDown[0] = g_InputCapture.wheelDown > 0;
    g_InputCapture.wheelUp = g_InputCapture.wheelDown = 0;

    std::memcpy(g_IO.inputString, g_InputCapture.typed, sizeof g_IO.inputString);
    g_IO.typedCount = g_InputCapture.typedCount;
    g_IO.lastChar = g_InputCapture.lastChar;
    g_IO.currentKey = g_InputCapture.curKey;
    g_IO.lastKey = g_InputCapture.lastKey;
    for (int k = 0; k < kKeyCodes; ++k) {
        g_IO.keyDown[k] = g_InputCapture.keysDown[k];
        g_IO.keyPressed[k] = g_InputCapture.keysDownEdge[k];
        g_IO.keyReleased[k] = g_InputCapture.keysUpEdge[k];
    }
    std::memset(g_InputCapture.keysDownEdge, 0, sizeof g_InputCapture.keysDownEdge);
    std::memset(g_InputCapture.keysUpEdge, 0, sizeof g_InputCapture.keysUpEdge);
}

void IO_SyncM()
{
    std::memcpy(g_InputCapture.typed, g_IO.inputString, sizeof g_InputCapture.typed);
    g_InputCapture.typedCount = g_IO.typedCount;
    g_InputCapture.lastKey = g_IO.lastKey;
    g_InputCapture.curKey = g_IO.currentKey;
    g_InputCapture.lastChar = g_IO.lastChar;
    g_InputCapture.lastPressed = g_IO.lastButton[0];
}

void IO_SetupM(IniFile* options)
{
    g_InputCapture.clickOnTap = options != nullptr ? options->ReadInt("IPAD_OPTIONS", "CLICK_ON_TAP", 0) : 0;
}

void FakeKeyDown(int key)
{
    // The game's own key code, through the key map only.
    const int k = IO_Keymap_Get(key);
    if (static_cast<unsigned>(k) < kKeyCodes) PressKey(k);
}

void FakeKeyUp(int key)
{
    const int k = IO_Keymap_Get(key);
    if (static_cast<unsigned>(k) >= kKeyCodes) return;
    g_InputCapture.keysUpEdge[k] = 1;
    g_InputCapture.keysDown[k] = 0;
}
