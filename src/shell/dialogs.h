// The dialogs that game code opens: text entry, yes or no, messages and logins, blocking
// or answered later through the asynchronous event 63, and the in-window message box
// with up to three buttons. With RUNNER_UNATTENDED=1 each answers its default at once
// and prints what it showed ("Dialog <kind>: <text>" and its answer).
#pragma once

#include <string>

class CBackground;
class CSprite;

class InputQuery {
public:
    // Blocking text entry: result starts as the default (empty when there is none) and
    // holds the player's text afterwards. Returns true.
    static bool Input(const char* caption, const char* prompt, const char* defaultText, std::string& result);
    // Blocking yes or no: true for yes.
    static bool Question(const char* caption, const char* text);
    // Queue a dialog and return its request id at once; its answer reaches the game as
    // the asynchronous event 63 ("id" and "status", with "result" and "value" for an
    // input or a question, "username" and "password" for a login).
    static int InputAsync(const char* caption, const char* prompt, const char* defaultText);
    static int QuestionAsync(const char* caption, const char* text);
    static int ShowMessageASync(const char* caption, const char* text);
    static int LoginASync(const char* username, const char* password);
};

// The message box with up to three buttons (an empty or null label shows no button);
// blocks until one is chosen and answers its number, 1 to 3. While the game is ending it
// only logs the text and answers 0.
int Message_ShowMessage(const char* text, const char* button1, const char* button2, const char* button3);
// The message box's background and button sprite (null: the plain drawing).
void Message_SetBackground(CBackground* background);
void Message_SetButtonSprite(CSprite* sprite);
