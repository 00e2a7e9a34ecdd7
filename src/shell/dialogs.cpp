// The game's dialogs on what the shell has: platform message boxes for messages and
// questions, the default text for text entry (there is no entry widget yet), and
// asynchronous requests answered as soon as they are asked. With nobody there every
// dialog answers its default and prints what it showed.
#include "shell/dialogs.h"

#include "foundation/console.h"
#include "library/ds_map.h"
#include "network/http_request.h"
#include "runtime/run_state.h"
#include "shell/message.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kDialogEvent = 63;

enum DialogKind { DIALOG_INPUT, DIALOG_QUESTION, DIALOG_MESSAGE, DIALOG_LOGIN };

struct MessageBoxLooks {
    CBackground* background = nullptr;
    CSprite* buttonSprite = nullptr;
};
MessageBoxLooks s_looks;

const char* Text(const char* text) { return text ? text : ""; }

void Printed(const char* kind, const char* text, const std::string& answer)
{
    std::printf("Dialog %s: %s\n  answered: %s\n", kind, Text(text), answer.c_str());
    std::fflush(stdout);
}

// A box with the labels as its buttons: the index of the one chosen, the first one
// when there is nobody or no box can be shown.
int ChooseButton(const char* kind, const char* caption, const char* text, const char* const* labels, int count)
{
    int chosen = 0;
    if (Shell_Unattended() || (chosen = ShowButtonBoxM(Text(caption), Text(text), labels, count)) < 0) chosen = 0;
    if (Shell_Unattended()) Printed(kind, text, labels[chosen]);
    return chosen;
}

bool AskYesNo(const char* caption, const char* text)
{
    static const char* const kYesNo[] = {"Yes", "No"};
    return ChooseButton("question", caption, text, kYesNo, 2) == 0;
}

// The text-entry panel does not exist yet: the entry keeps its default.
std::string AskText(const char* prompt, const char* defaultText)
{
    std::string answer = Text(defaultText);
    if (Shell_Unattended()) Printed("input", prompt, answer);
    return answer;
}

// The answer's text read as a number: its leading numeric part, 0 when none.
double LeadingNumber(const char* text) { return std::strtod(text, nullptr); }

// The event-63 maps, by kind; the answer's bytes are the record's data.
int InputCompletion(HTTP_REQ_CONTEXT* record, void*, int* mapId)
{
    const char* text = record->m_pData ? reinterpret_cast<const char*>(record->m_pData) : "";
    *mapId = CreateDsMap(4, "id", double(record->m_ID), nullptr, "result", 0.0, text, "value", LeadingNumber(text),
                         nullptr, "status", record->m_Length > 1 ? 1.0 : 0.0, nullptr);
    return kDialogEvent;
}

int MessageCompletion(HTTP_REQ_CONTEXT* record, void*, int* mapId)
{
    *mapId = CreateDsMap(2, "id", double(record->m_ID), nullptr, "status", record->m_Length > 1 ? 1.0 : 0.0, nullptr);
    return kDialogEvent;
}

// The data is the user name, a zero byte and the password.
int LoginCompletion(HTTP_REQ_CONTEXT* record, void*, int* mapId)
{
    const char* user = record->m_pData ? reinterpret_cast<const char*>(record->m_pData) : "";
    const size_t userLength = std::strlen(user);
    const char* password = record->m_Length > int(userLength) + 1 ? user + userLength + 1 : "";
    *mapId = CreateDsMap(4, "id", double(record->m_ID), nullptr, "username", 0.0, user, "password", 0.0, password,
                         "status", userLength > 0 ? 1.0 : 0.0, nullptr);
    return kDialogEvent;
}

// A request of the kind, answered at once with the bytes; the asynchronous phase of the
// next step delivers it.
int Answered(DialogKind kind, const std::string& bytes)
{
    static const PFUNC_async kCompletions[] = {InputCompletion, InputCompletion, MessageCompletion, LoginCompletion};
    auto* record = new HTTP_REQ_CONTEXT(nullptr, 0, kCompletions[kind], nullptr, nullptr);
    const int id = record->m_ID;
    httpResult(reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()), 0, id, false);
    return id;
}

}  // namespace

bool InputQuery::Input(const char*, const char* prompt, const char* defaultText, std::string& result)
{
    result = AskText(prompt, defaultText);
    return true;
}

bool InputQuery::Question(const char* caption, const char* text) { return AskYesNo(caption, text); }

int InputQuery::InputAsync(const char*, const char* prompt, const char* defaultText)
{
    return Answered(DIALOG_INPUT, AskText(prompt, defaultText));
}

int InputQuery::QuestionAsync(const char* caption, const char* text)
{
    return Answered(DIALOG_QUESTION, AskYesNo(caption, text) ? "1" : "0");
}

int InputQuery::ShowMessageASync(const char*, const char* text)
{
    ShowMessage(text);
    return Answered(DIALOG_MESSAGE, "OK");
}

// No login panel yet: the initial entries are the answer.
int InputQuery::LoginASync(const char* username, const char* password)
{
    if (Shell_Unattended()) Printed("login", username, Text(username));
    std::string bytes = Text(username);
    bytes.push_back('\0');
    bytes += Text(password);
    return Answered(DIALOG_LOGIN, bytes);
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
    return numbers[ChooseButton("message", "", text, labels, count)];
}

void Message_SetBackground(CBackground* background) { s_looks.background = background; }
void Message_SetButtonSprite(CSprite* sprite) { s_looks.buttonSprite = sprite; }
