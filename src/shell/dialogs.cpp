// The game's dialogs: blocking text entry, questions and messages, the queue of
// asynchronous ones with their event-63 maps, and the message box with buttons. Messages
// and questions are platform message boxes; text entry, logins and the message box are
// drawn in the game window. With nobody there every dialog answers its default and
// prints what it showed.
#include "shell/dialogs.h"

#include "foundation/console.h"
#include "graphics/graphics.h"
#include "library/ds_map.h"
#include "network/http_request.h"
#include "runtime/run_state.h"
#include "shell/main_window.h"
#include "shell/message.h"
#include "shell/window_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

DialogState g_Dialogs;

namespace {

constexpr int kDialogEvent = 63;

const char* Text(const char* text) { return text ? text : ""; }

int Show(WindowDialog& dialog) { return RunWindowDialog(dialog, g_Dialogs.view ? g_Dialogs.view : GameView()); }

void Printed(const char* kind, const std::string& text, const std::string& answer)
{
    std::printf("Dialog %s: %s\n  answered: %s\n", kind, text.c_str(), answer.c_str());
    std::fflush(stdout);
}

// A platform box with the labels as its buttons: the index of the one chosen, the first
// one when there is nobody or no box can be shown.
int ChooseButton(const char* kind, const char* caption, const char* text, const char* const* labels, int count)
{
    int chosen = 0;
    if (Shell_Unattended() || (chosen = ShowButtonBoxM(Text(caption), Text(text), labels, count)) < 0) chosen = 0;
    if (Shell_Unattended()) Printed(kind, Text(text), labels[chosen]);
    return chosen;
}

bool AskYesNo(const char* caption, const char* text)
{
    static const char* const kYesNo[] = {"Yes", "No"};
    return ChooseButton("question", caption, text, kYesNo, 2) == 0;
}

// Text entry in the game window; false when it was left with the exit button (or the
// window closed), which keeps the default.
bool AskText(const std::string& prompt, const std::string& defaultText, std::string& answer)
{
    answer = defaultText;
    if (Shell_Unattended()) {
        Printed("input", prompt, answer);
        return true;
    }
    WindowDialog dialog;
    dialog.message = prompt;
    dialog.fields = {{defaultText, false}};
    dialog.buttons = {"OK", "Cancel"};
    if (Show(dialog) != 0) return false;
    answer = dialog.fields[0].text;
    return true;
}

// The login panel: a user name and a password (shown masked, never printed); false when
// it was left without OK.
bool AskLogin(std::string& username, std::string& password)
{
    if (Shell_Unattended()) {
        Printed("login", username, username);
        return true;
    }
    WindowDialog dialog;
    dialog.message = "Log in";
    dialog.fields = {{username, false}, {password, true}};
    dialog.buttons = {"OK", "Cancel"};
    if (Show(dialog) != 0) return false;
    username = dialog.fields[0].text;
    password = dialog.fields[1].text;
    return true;
}

// The answer's text read as a number: its leading numeric part, 0 when none.
double LeadingNumber(const char* text) { return std::strtod(text, nullptr); }

const char* RecordText(const HTTP_REQ_CONTEXT* record)
{
    return record->m_pData ? reinterpret_cast<const char*>(record->m_pData) : "";
}

// Takes the delivered dialog out of the queue; the next one is shown once its event has
// run (the record's cleanup), so each answer reaches the game before the next question.
void Delivered(int id)
{
    auto& queue = g_Dialogs.queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(), [id](const DIALOG_REQ_CONTEXT& d) { return d.id == id; }),
                queue.end());
    g_Dialogs.deliveredId = id;
}

// The event-63 maps, by kind ("status" counts the answer's terminating zero).
int InputDialogASync(HTTP_REQ_CONTEXT* record, void*, int* mapId)
{
    const char* text = RecordText(record);
    *mapId = CreateDsMap(4, "id", double(record->m_ID), nullptr, "result", 0.0, text, "value", LeadingNumber(text),
                         nullptr, "status", record->m_Length > 1 ? 1.0 : 0.0, nullptr);
    Delivered(record->m_ID);
    return kDialogEvent;
}

int MessageDialogASync(HTTP_REQ_CONTEXT* record, void*, int* mapId)
{
    *mapId = CreateDsMap(2, "id", double(record->m_ID), nullptr, "status", record->m_Length > 1 ? 1.0 : 0.0, nullptr);
    Delivered(record->m_ID);
    return kDialogEvent;
}

// The data is the user name, a zero byte and the password; the status holds the user
// name's length plus one.
int LoginDialogASync(HTTP_REQ_CONTEXT* record, void*, int* mapId)
{
    const char* user = RecordText(record);
    const size_t userLength = std::min(std::strlen(user), size_t(std::max(record->m_HttpStatus - 1, 0)));
    const std::string username(user, userLength);
    const char* password = record->m_Length > int(userLength) + 1 ? user + userLength + 1 : "";
    *mapId = CreateDsMap(4, "id", double(record->m_ID), nullptr, "username", 0.0, username.c_str(), "password", 0.0,
                         password, "status", userLength > 0 ? 1.0 : 0.0, nullptr);
    Delivered(record->m_ID);
    return kDialogEvent;
}

void Kick();

// After the event of a delivered dialog (or when the request list forgets one).
void DialogCleanup(HTTP_REQ_CONTEXT* record)
{
    auto& queue = g_Dialogs.queue;
    const int id = record->m_ID;
    queue.erase(std::remove_if(queue.begin(), queue.end(), [id](const DIALOG_REQ_CONTEXT& d) { return d.id == id; }),
                queue.end());
    if (g_Dialogs.g_idDialog == id) g_Dialogs.g_idDialog = -1;
    if (g_Dialogs.deliveredId == id) {
        g_Dialogs.deliveredId = -1;
        Kick();
    }
}

// Shows the oldest queued dialog and reports its answer for its own id.
void Kick()
{
    if (g_Dialogs.queue.empty() || g_Dialogs.g_idDialog >= 0) return;
    const DIALOG_REQ_CONTEXT dialog = g_Dialogs.queue.front();
    g_Dialogs.g_idDialog = dialog.id;
    switch (dialog.kind) {
    case DIALOG_INPUT: {
        std::string answer;
        // Left without OK: an empty answer (status 0), so the queue goes on.
        if (!AskText(dialog.text, dialog.defaultText, answer)) answer.clear();
        InputQuery::SetResult(dialog.id, 0, answer.c_str());
        break;
    }
    case DIALOG_QUESTION: {
        const bool yes = AskYesNo(dialog.caption.c_str(), dialog.text.c_str());
        InputQuery::SetResult(dialog.id, yes ? 1 : 0, yes ? "1" : "0");
        break;
    }
    case DIALOG_MESSAGE:
        ShowMessage(dialog.text.c_str(), dialog.caption.c_str());
        InputQuery::SetResult(dialog.id, 1, "OK");
        break;
    case DIALOG_LOGIN: {
        std::string username = dialog.caption, password = dialog.text;
        if (!AskLogin(username, password)) username.clear(), password.clear();
        InputQuery::SetUserNamePassword(dialog.id, username, password);
        break;
    }
    }
}

int Add(eDialogTypes kind, const char* caption, const char* text, const char* defaultText)
{
    static const PFUNC_async kCompletions[] = {InputDialogASync, InputDialogASync, MessageDialogASync,
                                               LoginDialogASync};
    ExitFullScreen();
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, kCompletions[kind], DialogCleanup, nullptr);
    DIALOG_REQ_CONTEXT dialog;
    dialog.id = record->m_ID;
    dialog.kind = kind;
    dialog.caption = Text(caption);
    dialog.text = Text(text);
    dialog.defaultText = Text(defaultText);
    const bool wasEmpty = g_Dialogs.queue.empty();
    g_Dialogs.queue.push_back(dialog);
    if (wasEmpty) Kick();
    return dialog.id;
}

}  // namespace

void Dialogs_Reset() { g_Dialogs = DialogState{}; }

bool InputQuery::Input(const char*, const char* prompt, const char* defaultText, std::string& result)
{
    AskText(Text(prompt), Text(defaultText), result);
    return true;
}

bool InputQuery::Question(const char* caption, const char* text) { return AskYesNo(caption, text); }

int InputQuery::InputAsync(const char* caption, const char* prompt, const char* defaultText)
{
    return Add(DIALOG_INPUT, caption, prompt, defaultText);
}

int InputQuery::QuestionAsync(const char* caption, const char* text)
{
    return Add(DIALOG_QUESTION, caption, text, nullptr);
}

int InputQuery::ShowMessageASync(const char* caption, const char* text)
{
    return Add(DIALOG_MESSAGE, caption, text, nullptr);
}

int InputQuery::LoginASync(const char* username, const char* password)
{
    return Add(DIALOG_LOGIN, username, password, nullptr);
}

void InputQuery::SetResult(int id, int value, const char* text)
{
    const char* answer = Text(text);
    httpResult(reinterpret_cast<const uint8_t*>(answer), int(std::strlen(answer)), value, id, false);
    if (g_Dialogs.g_idDialog == id) g_Dialogs.g_idDialog = -1;
}

void InputQuery::SetUserNamePassword(int id, const std::string& username, const std::string& password)
{
    std::string bytes = username;
    bytes.push_back('\0');
    bytes += password;
    httpResult(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), int(username.size()) + 1, id, false);
    if (g_Dialogs.g_idDialog == id) g_Dialogs.g_idDialog = -1;
}

int Message_ShowMessage(const char* text, const char* button1, const char* button2, const char* button3)
{
    if (!Run_Running) {
        dbg_csol->Output("Messages are disabled whilst game is quitting (%s)\n", Text(text));
        return 0;
    }
    const char* labels[3];
    int numbers[3], count = 0;
    const char* given[3] = {button1, button2, button3};
    for (int i = 0; i < 3; ++i)
        if (given[i] && *given[i]) {
            labels[count] = given[i];
            numbers[count++] = i + 1;
        }
    // A box always has a way out.
    if (count == 0) {
        labels[count] = "OK";
        numbers[count++] = 1;
    }
    if (!Shell_Unattended()) {
        WindowDialog dialog;
        dialog.message = Text(text);
        dialog.buttons.assign(labels, labels + count);
        dialog.background = g_Dialogs.messageBackground;
        dialog.buttonSprite = g_Dialogs.messageButtonSprite;
        const int chosen = Show(dialog);
        if (chosen >= 0) return numbers[chosen];
        if (chosen == kWindowDialogClosed) return 0;
    }
    return numbers[ChooseButton("message", "", text, labels, count)];
}

void Message_SetBackground(CBackground* background) { g_Dialogs.messageBackground = background; }
void Message_SetButtonSprite(CSprite* sprite) { g_Dialogs.messageButtonSprite = sprite; }
