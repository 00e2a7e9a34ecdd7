// The phases of a step that raise events: step events, alarms, keyboard and mouse, the
// other events (room and view boundaries), asynchronous events, collisions and
// timelines. Each decides which instances get which event, in which order, and skips
// instances created during its own pass, marked for removal or deactivated.
#pragma once

// Event types (collisions are EVENT_COLLISION of gamedata/object.h).
enum : int {
    EVENT_CREATE = 0,
    EVENT_DESTROY = 1,
    EVENT_ALARM = 2,
    EVENT_STEP = 3,
    EVENT_KEYBOARD = 5,
    EVENT_MOUSE = 6,
    EVENT_OTHER = 7,
    EVENT_DRAW = 8,
    EVENT_KEYPRESS = 9,
    EVENT_KEYRELEASE = 10,
};
// Step event numbers.
enum : int { STEP_NORMAL = 0, STEP_BEGIN = 1, STEP_END = 2 };
// Other event numbers.
enum : int {
    OTHER_OUTSIDE_ROOM = 0,
    OTHER_INTERSECT_BOUNDARY = 1,
    OTHER_GAME_START = 2,
    OTHER_GAME_END = 3,
    OTHER_ROOM_START = 4,
    OTHER_ROOM_END = 5,
    OTHER_NO_MORE_LIVES = 6,
    OTHER_ANIMATION_END = 7,
    OTHER_END_OF_PATH = 8,
    OTHER_NO_MORE_HEALTH = 9,
    OTHER_OUTSIDE_VIEW = 40,
    OTHER_BOUNDARY_VIEW = 50,
};
// Draw event numbers.
enum : int { DRAW_NORMAL = 0, DRAW_GUI = 64 };

void HandleStep(int number);
void HandleAlarm();
void HandleKeyboard();
void HandleJoystick();
void HandleMouse();
void HandleOther();
void HandleAsyncEvents();
void HandleCollision();
void HandleTimeLine();

void HandleKey(int key);
void HandleKeyPress(int key);
void HandleKeyRelease(int key);
void HandleButton(int number);
void HandleMouseGlobal(int number);
void HandleEnter();
// One asynchronous-event pass (other, number) for numbers 60 to 64, 67 and 69.
void HandleWebEvent(int number);
// The store's pass of event (other, 66), which carries no map.
constexpr int kPurchaseEvent = 66;
void HandlePurchaseEvent();
// Script calls queued from other threads.
void ProcessTSLCallbacks();

// The map that the running asynchronous or networking event reads as async_load; -1
// outside such an event.
extern int g_HTTP_AsyncLoad;

// The mouse in room coordinates through the views, this step and the last.
extern int mousex, mousey, mousexprevious, mouseyprevious;
