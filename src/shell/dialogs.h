// The dialogs that game code opens: text entry, yes or no, messages and logins, blocking
// or answered later through the asynchronous event 63, and the in-window message box
// with up to three buttons. Asynchronous dialogs wait in one queue and are shown one at
// a time, oldest first; each is answered before the next appears. With
// RUNNER_UNATTENDED=1 each answers its default at once and prints what it showed
// ("Dialog <kind>: <text>" and its answer; a login never prints its password).
#pragma once

#include <deque>
#include <string>

class CBackground;
class CSprite;
class KVGLView;

class InputQuery {
public:
    // Blocking text entry: result starts as the default (empty when there is none) and
    // holds the player's text afterwards; leaving with the exit button keeps the default.
    // Returns true.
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
    // The answer of the request with that id: its value (the record's status) and text.
    // An id no longer pending is ignored.
    static void SetResult(int id, int value, const char* text);
    // A login's answer: the user name and the password, kept apart whatever they hold.
    static void SetUserNamePassword(int id, const std::string& username, const std::string& password);
};

enum eDialogTypes { DIALOG_INPUT = 0, DIALOG_QUESTION = 1, DIALOG_MESSAGE = 2, DIALOG_LOGIN = 3 };

// One queued asynchronous dialog; its request record is in the request list under the id.
struct DIALOG_REQ_CONTEXT {
    int id = -1;
    eDialogTypes kind = DIALOG_INPUT;
    std::string caption;      // for a login, the user name's default
    std::string text;         // prompt, question or message; for a login, the password's default
    std::string defaultText;  // the text field's default for an input
};

struct DialogState {
    std::deque<DIALOG_REQ_CONTEXT> queue;  // oldest first
    int g_idDialog = -1;                   // the asynchronous dialog on screen; -1 for none
    int deliveredId = -1;                  // the dialog whose event runs; the next is shown after it
    CBackground* messageBackground = nullptr;
    CSprite* messageButtonSprite = nullptr;
    KVGLView* view = nullptr;  // where the boxes are drawn; null: the game window's view
};
extern DialogState g_Dialogs;

// Forgets every queued dialog and the message box's looks (their request records belong
// to the request list, which is cleared on its own).
void Dialogs_Reset();

// The message box with up to three buttons (an empty or null label shows no button; with
// none, an "OK" button answers 1); blocks until one is chosen and answers its number, 1
// to 3. While the game is ending it only logs the text and answers 0.
int Message_ShowMessage(const char* text, const char* button1, const char* button2, const char* button3);
// The message box's background and button sprite (null: the plain drawing).
void Message_SetBackground(CBackground* background);
void Message_SetButtonSprite(CSprite* sprite);
