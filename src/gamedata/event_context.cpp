// Current event globals and the display names of events.
#include "gamedata/event_context.h"

#include <cstdio>
#include <cstring>

#include "gamedata/resource_lookup.h"

// CEvent::Compile builds its code name from the object, event type, event number and action index
// held here, so they must be set before it runs.
EventContext g_EventContext;

namespace {

// The names' buffers (what the last call returned).
char g_nameBuffer[512];
// Kept apart from g_nameBuffer because Store formats a key name into that buffer, and snprintf
// must not read from the buffer it writes. For code 65, "A-key" is built here first, then "press
// A-key" there.
char g_keyBuffer[64];

struct NumberName {
    int number;
    const char* name;
};

// Order does not matter, as Lookup scans the whole table. Numbers in the gaps, such as 12 to 15 or
// 20, come out of MouseName as "<unknown>".
const NumberName kMouseNames[] = {
    {0, "Left Button"},           {1, "Right Button"},         {2, "Middle Button"},        {3, "No Button"},
    {4, "Left Pressed"},          {5, "Right Pressed"},        {6, "Middle Pressed"},       {7, "Left Released"},
    {8, "Right Released"},        {9, "Middle Released"},      {10, "Mouse Enter"},         {11, "Mouse Leave"},
    {16, "Joystick 1 Left"},      {17, "Joystick 1 Right"},    {18, "Joystick 1 Up"},       {19, "Joystick 1 Down"},
    {21, "Joystick 1 Button 1"},  {22, "Joystick 1 Button 2"}, {23, "Joystick 1 Button 3"}, {24, "Joystick 1 Button 4"},
    {25, "Joystick 1 Button 5"},  {26, "Joystick 1 Button 6"}, {27, "Joystick 1 Button 7"}, {28, "Joystick 1 Button 8"},
    {31, "Joystick 2 Left"},      {32, "Joystick 2 Right"},    {33, "Joystick 2 Up"},       {34, "Joystick 2 Down"},
    {36, "Joystick 2 Button 1"},  {37, "Joystick 2 Button 2"}, {38, "Joystick 2 Button 3"}, {39, "Joystick 2 Button 4"},
    {40, "Joystick 2 Button 5"},  {41, "Joystick 2 Button 6"}, {42, "Joystick 2 Button 7"}, {43, "Joystick 2 Button 8"},
    {50, "Glob Left Button"},     {51, "Glob Right Button"},   {52, "Glob Middle Button"},  {53, "Glob Left Pressed"},
    {54, "Glob Right Pressed"},   {55, "Glob Middle Pressed"}, {56, "Glob Left Released"},  {57, "Glob Right Released"},
    {58, "Glob Middle Released"}, {60, "Mouse Wheel Up"},      {61, "Mouse Wheel Down"},
};

// Holds only the fixed names; OtherName builds those for 10 to 25, 40 to 47 and 50 to 57 from the
// number.
const NumberName kOtherNames[] = {
    {0, "Outside Room"}, {1, "Intersect Boundary"}, {2, "Game Start"},    {3, "Game End"},
    {4, "Room Start"},   {5, "Room End"},           {6, "No More Lives"}, {7, "Animation End"},
    {8, "End Of Path"},  {9, "No More Health"},     {30, "Close Button"},
};

// Starts at 60, the number where both event name functions switch from OtherName to AsyncName. The
// same number can mean something else in another table: 60 is also "Mouse Wheel Up".
const NumberName kAsyncNames[] = {
    {60, "Image Loaded"}, {61, "Sound Loaded"}, {62, "HTTP"},       {63, "Dialog"},
    {66, "IAP"},          {67, "Cloud"},        {68, "Networking"}, {69, "Steam"},
};

// Letters, digits, keypad digits and function keys are left to KeyName. Code 108 is in neither
// place and gives "<unknown>".
const NumberName kKeyNames[] = {
    {0, "<no key>"},   {1, "<any key>"},    {8, "<Backspace>"}, {9, "<Tab>"},      {13, "<Enter>"},
    {16, "<Shift>"},   {17, "<Ctrl>"},      {18, "<Alt>"},      {27, "<Escape>"},  {32, "<Space>"},
    {33, "<Page Up>"}, {34, "<Page Down>"}, {35, "<End>"},      {36, "<Home>"},    {37, "<Left>"},
    {38, "<Up>"},      {39, "<Right>"},     {40, "<Down>"},     {45, "<Insert>"},  {46, "<Delete>"},
    {106, "Keypad *"}, {107, "Keypad +"},   {109, "Keypad -"},  {110, "Keypad ."}, {111, "Keypad /"},
};

// Returns null on a miss so that each caller picks its own fallback. The array is taken by
// reference, which lets the compiler supply its size.
template <size_t N>
const char* Lookup(const NumberName (&table)[N], int number)
{
    for (const NumberName& entry : table)
        if (entry.number == number) return entry.name;
    return nullptr;
}

const char* MouseName(int number)
{
    const char* name = Lookup(kMouseNames, number);
    return name ? name : "<unknown>";
}

// Other events below 60, in a small buffer of its own for the numbered forms.
const char* OtherName(int number)
{
    // Static because the pointer is returned, and separate from g_nameBuffer because callers pass
    // the result on to Store. The next numbered name overwrites it.
    static char numbered[32];
    if (const char* name = Lookup(kOtherNames, number)) return name;
    // The shown number counts from zero within the range: 10 gives "User Defined 0" and 25 gives
    // "User Defined 15".
    if (number >= 10 && number <= 25) {
        std::snprintf(numbered, sizeof numbered, "User Defined %d", number - 10);
        return numbered;
    }
    if (number >= 40 && number <= 47) {
        std::snprintf(numbered, sizeof numbered, "Outside View %d", number - 40);
        return numbered;
    }
    if (number >= 50 && number <= 57) {
        std::snprintf(numbered, sizeof numbered, "Boundary View %d", number - 50);
        return numbered;
    }
    return "<unknown>";
}

const char* AsyncName(int number)
{
    const char* name = Lookup(kAsyncNames, number);
    return name ? name : "<unknown>";
}

// Fixed names win, then the code's range decides. Digits and capital letters are their own
// character codes, so 65 gives "A-key", while 97 is "Keypad-1" and not a lowercase letter. 112
// gives "F1" and 123 gives "F12".
const char* KeyName(int code)
{
    if (const char* name = Lookup(kKeyNames, code)) return name;
    if ((code >= 48 && code <= 57) || (code >= 65 && code <= 90))
        std::snprintf(g_keyBuffer, sizeof g_keyBuffer, "%c-key", code);
    else if (code >= 96 && code <= 105)
        std::snprintf(g_keyBuffer, sizeof g_keyBuffer, "Keypad-%d", code - 96);
    else if (code >= 112 && code <= 123)
        std::snprintf(g_keyBuffer, sizeof g_keyBuffer, "F%d", code - 111);
    else
        return "<unknown>";
    return g_keyBuffer;
}

// A format without %s ignores the two empty defaults, so fixed names can pass through here as
// well. Text beyond 511 characters is cut off. Neither argument may point into g_nameBuffer.
const char* Store(const char* format, const char* a = "", const char* b = "")
{
    std::snprintf(g_nameBuffer, sizeof g_nameBuffer, format, a, b);
    return g_nameBuffer;
}

}  // namespace

// The result lives in g_nameBuffer and lasts only until the next call of this function or the
// short form; copy it to keep it.
const char* Get_Event_Name(int type, int number)
{
    switch (type) {
    case 0: return Store("Create Event");
    case 1: return Store("Destroy Event");
    // Formats directly because Store accepts only string arguments.
    case 2: std::snprintf(g_nameBuffer, sizeof g_nameBuffer, "Alarm Event for alarm %d", number); return g_nameBuffer;
    case 3: std::snprintf(g_nameBuffer, sizeof g_nameBuffer, " Step Event%d", number); return g_nameBuffer;
    // For this type the number is an object index. The name goes in through "%s", so a percent
    // sign in it is not taken as a format.
    case 4: return Store("%s", Object_Name(number));
    case 5: return Store("Keyboard Event for %s Key", KeyName(number));
    case 6: return Store("Mouse Event for %s", MouseName(number));
    case 7:
        // The split at 60 picks the table: 62 gives "Web Event: HTTP", 7 gives "Other Event:
        // Animation End".
        if (number >= 60) return Store("Web Event: %s", AsyncName(number));
        return Store("Other Event: %s", OtherName(number));
    case 8: return Store("Draw Event");
    case 9: return Store("Key Press Event for %s Key", KeyName(number));
    case 10: return Store("Key Release Event for %s Key", KeyName(number));
    default: return Store("<Unknown Event>");
    }
}

// Shares g_nameBuffer with the long form, so results of the two cannot be used side by side in one
// call. CEvent::Compile copies the text into its own array at once.
const char* Get_Event_Name_Short(int type, int number)
{
    switch (type) {
    case 0: return Store("Create");
    case 1: return Store("Destroy");
    case 2: std::snprintf(g_nameBuffer, sizeof g_nameBuffer, "Alarm %d", number); return g_nameBuffer;
    // Number 1 gives "BeginStep", 2 gives "EndStep", and 0 or another value gives plain "Step".
    case 3: return Store("%sStep", number == 1 ? "Begin" : number == 2 ? "End" : "");
    case 4: return Store("%s", Object_Name(number));
    case 5: return Store("%s", KeyName(number));
    case 6: return Store("%s", MouseName(number));
    case 7: return Store("%s", number >= 60 ? AsyncName(number) : OtherName(number));
    case 8: return Store("Draw");
    case 9: return Store("press %s", KeyName(number));
    // The prefix keeps the three key events apart: for code 13, types 5, 9 and 10 give "<Enter>",
    // "press <Enter>" and "release <Enter>".
    case 10: return Store("release %s", KeyName(number));
    default: return Store("<Unknown Event>");
    }
}
