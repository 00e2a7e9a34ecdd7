// The dialogs with nobody there: the asynchronous queue shows one dialog at a time in the
// order asked and delivers the event-63 maps in that order; a blocking message answers no
// queued dialog; a login prints no password; the message box answers the button chosen
// and always has one; and the box's layout.
#include "shell/dialogs.h"
#include "shell/window_dialog.h"

#include "library/ds_map.h"
#include "network/http_request.h"
#include "runtime/run_state.h"
#include "script/rvalue.h"
#include "shell/message.h"
#include "xdotool_person.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

using Answer = std::map<std::string, std::string>;

std::string Shown(const RValue& v)
{
    if (v.IsString()) return v.str ? v.str->Text() : "";
    char number[32];
    std::snprintf(number, sizeof number, "%g", v.real);
    return number;
}

class Dialogs : public testing::Test {
protected:
    void SetUp() override
    {
        setenv("RUNNER_UNATTENDED", "1", 1);
        HTTP_ClearRequests();
        Dialogs_Reset();
        Run_Running = true;
    }
    void TearDown() override
    {
        HTTP_ClearRequests();
        Dialogs_Reset();
    }
    // One pass of the asynchronous phase as the runner makes it: each finished record's
    // completion builds the map, the event would read it, then the map goes and the
    // record's cleanup runs. The maps are kept as text, in the order delivered.
    static std::vector<Answer> Deliver()
    {
        std::vector<Answer> delivered;
        while (HTTP_REQ_CONTEXT* record = HTTP_TakeFinished()) {
            int mapId = -1;
            EXPECT_EQ(record->m_pCompletion(record, record->m_pUserData, &mapId), 63);
            Answer answer;
            if (CDS_Map* map = GetDsMap(mapId))
                for (auto it = map->Begin(); MapStore* e = it.Next();) answer[Shown(e->key)] = Shown(e->value);
            delivered.push_back(answer);
            DestroyDsMap(mapId);
            if (record->m_pCleanup) record->m_pCleanup(record);
            delete record;
        }
        return delivered;
    }
};

TEST_F(Dialogs, AsynchronousDialogsAreAnsweredOneAtATimeInTheOrderAsked)
{
    testing::internal::CaptureStdout();
    const int input = InputQuery::InputAsync("", "Count?", "12abc");
    const int empty = InputQuery::InputAsync("", "Nothing?", "");
    const int question = InputQuery::QuestionAsync("", "Sure?");
    const int message = InputQuery::ShowMessageASync("", "Hello");
    const int login = InputQuery::LoginASync("ann#lee", "s3cret#x");
    // Only the oldest is on screen (and, with nobody there, answered already).
    HTTP_REQ_CONTEXT* first = HTTP_TakeFinished();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->m_ID, input);
    EXPECT_EQ(HTTP_TakeFinished(), nullptr);
    int mapId = -1;
    first->m_pCompletion(first, nullptr, &mapId);
    DestroyDsMap(mapId);
    // The next one appears only once the first one's event has run.
    EXPECT_EQ(HTTP_TakeFinished(), nullptr);
    first->m_pCleanup(first);
    delete first;

    const std::vector<Answer> delivered = Deliver();
    const std::string shown = testing::internal::GetCapturedStdout();
    const auto id = [](int n) { return std::to_string(n); };
    const std::vector<Answer> expected = {
        {{"id", id(empty)}, {"result", ""}, {"value", "0"}, {"status", "0"}},
        {{"id", id(question)}, {"result", "1"}, {"value", "1"}, {"status", "1"}},
        {{"id", id(message)}, {"status", "1"}},
        // The name is split by its length, not at its "#".
        {{"id", id(login)}, {"username", "ann#lee"}, {"password", "s3cret#x"}, {"status", "1"}},
    };
    EXPECT_EQ(delivered, expected);
    // What each showed, in order; the password is never printed.
    const size_t count = shown.find("Dialog input: Count?\n  answered: 12abc");
    const size_t nothing = shown.find("Dialog input: Nothing?");
    const size_t sure = shown.find("Dialog question: Sure?\n  answered: Yes");
    const size_t hello = shown.find("Hello\n");
    const size_t name = shown.find("Dialog login: ann#lee\n  answered: ann#lee");
    EXPECT_TRUE(count < nothing && nothing < sure && sure < hello && hello < name && name != std::string::npos)
        << shown;
    EXPECT_EQ(shown.find("s3cret"), std::string::npos) << shown;
}

TEST_F(Dialogs, AnInputReadsItsLeadingNumber)
{
    const std::pair<const char*, const char*> cases[] = {{"12abc", "12"}, {"-2.5", "-2.5"}, {"abc", "0"}, {"", "0"}};
    for (const auto& [typed, value] : cases) {
        testing::internal::CaptureStdout();
        InputQuery::InputAsync("", "?", typed);
        const std::vector<Answer> delivered = Deliver();
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(delivered.size(), 1u) << typed;
        EXPECT_EQ(delivered[0].at("value"), value) << typed;
        EXPECT_EQ(delivered[0].at("result"), typed);
    }
}

TEST_F(Dialogs, ABlockingMessageAnswersNoQueuedDialog)
{
    testing::internal::CaptureStdout();
    const int message = InputQuery::ShowMessageASync("", "First");
    const int input = InputQuery::InputAsync("", "Name?", "Bob");
    ShowMessage("an error over the queue");
    const std::vector<Answer> delivered = Deliver();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(delivered.size(), 2u);
    EXPECT_EQ(delivered[0].at("id"), std::to_string(message));
    EXPECT_EQ(delivered[1].at("id"), std::to_string(input));
    EXPECT_EQ(delivered[1].at("result"), "Bob");
}

TEST_F(Dialogs, AnswersForRequestsNoLongerPendingAreIgnored)
{
    InputQuery::SetResult(987654, 1, "late");
    InputQuery::SetUserNamePassword(987655, "a", "b");
    EXPECT_EQ(HTTP_TakeFinished(), nullptr);
    // A restart forgets the queue with its requests: later dialogs are shown again.
    testing::internal::CaptureStdout();
    InputQuery::InputAsync("", "Before?", "x");
    InputQuery::InputAsync("", "Waiting?", "y");
    HTTP_ClearRequests();
    const int after = InputQuery::InputAsync("", "After?", "z");
    const std::vector<Answer> delivered = Deliver();
    testing::internal::GetCapturedStdout();
    ASSERT_EQ(delivered.size(), 1u);
    EXPECT_EQ(delivered[0].at("id"), std::to_string(after));
}

TEST_F(Dialogs, TheMessageBoxAnswersTheButtonChosenAndAlwaysHasOne)
{
    struct Case {
        const char *b1, *b2, *b3;
        int answer;
        const char* label;
    };
    // With nobody there the first button shown is chosen.
    const Case cases[] = {{"A", "B", "C", 1, "A"},
                          {"", "B", "C", 2, "B"},
                          {"", "", "C", 3, "C"},
                          {"", "", "", 1, "OK"},
                          {nullptr, nullptr, nullptr, 1, "OK"}};
    for (const Case& c : cases) {
        testing::internal::CaptureStdout();
        EXPECT_EQ(Message_ShowMessage("Pick", c.b1, c.b2, c.b3), c.answer);
        const std::string shown = testing::internal::GetCapturedStdout();
        EXPECT_NE(shown.find(std::string("Dialog message: Pick\n  answered: ") + c.label), std::string::npos) << shown;
    }
    Run_Running = false;
    testing::internal::CaptureStdout();
    EXPECT_EQ(Message_ShowMessage("Late", "A", "", ""), 0);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Messages are disabled whilst game is quitting (Late)"),
              std::string::npos);
}

// With a person at the window (xdotool): the boxes are drawn in the test's own view.
class DialogsOnScreen : public Dialogs {
protected:
    void SetUp() override
    {
        if (!xperson::HaveXdotool()) GTEST_SKIP() << "xdotool is not installed";
        Dialogs::SetUp();
        setenv("RUNNER_UNATTENDED", "0", 1);
        ASSERT_TRUE(xperson::OpenDevice()) << testgfx::Failure();
        g_Dialogs.view = &testgfx::View();
    }
    void TearDown() override
    {
        setenv("RUNNER_UNATTENDED", "1", 1);
        Dialogs::TearDown();
    }
};

TEST_F(DialogsOnScreen, AnEntryLeftWithCancelAnswersEmptySoTheNextOneComes)
{
    std::vector<Answer> delivered;
    int first = -1, second = -1;
    {
        // Cancel of an entry in the 320 x 240 view: the box grows to hold the field and the
        // labels, 270 wide from x = 25, so the two buttons' centres are 90 apart (Cancel's at
        // 205), 20 high, 20 above the box's bottom at 180.
        xperson::Person person("xdotool mousemove --window WINDOW 205 150 click 1", true);
        first = InputQuery::InputAsync("", "First?", "one");
        second = InputQuery::InputAsync("", "Second?", "two");
        delivered = Deliver();
    }
    const std::vector<Answer> expected = {
        {{"id", std::to_string(first)}, {"result", ""}, {"value", "0"}, {"status", "0"}},
        {{"id", std::to_string(second)}, {"result", ""}, {"value", "0"}, {"status", "0"}},
    };
    EXPECT_EQ(delivered, expected);
}

TEST_F(DialogsOnScreen, ALoginTakesBothFieldsWithTabBetweenThem)
{
    std::vector<Answer> delivered;
    int login = -1;
    {
        // The user name starts selected: the first BackSpace takes it all, the second has
        // nothing left. Tab selects the password, which typing then replaces.
        xperson::Person person("xdotool mousemove --window WINDOW 10 10 && xdotool windowfocus --sync WINDOW && "
                               "xdotool key --delay 50 BackSpace BackSpace && xdotool type --delay 50 'b#b' && "
                               "xdotool key Tab && xdotool type --delay 50 'p#w' && xdotool key Return");
        testing::internal::CaptureStdout();
        login = InputQuery::LoginASync("al", "x");
        delivered = Deliver();
        EXPECT_EQ(testing::internal::GetCapturedStdout().find("p#w"), std::string::npos);
    }
    const std::vector<Answer> expected = {
        {{"id", std::to_string(login)}, {"username", "b#b"}, {"password", "p#w"}, {"status", "1"}},
    };
    EXPECT_EQ(delivered, expected);
}

TEST(WindowDialogLayout, TheBoxCoversTheMiddleHalfWithButtonsAboveItsBottom)
{
    const WindowDialogLayout one = LayoutWindowDialog(640, 480, 1, 0, 30, 0, 0);
    EXPECT_EQ((std::vector<int>{one.box.x, one.box.y, one.box.w, one.box.h}), (std::vector<int>{160, 120, 320, 240}));
    ASSERT_EQ(one.buttons.size(), 1u);
    const DialogRect& b = one.buttons[0];
    EXPECT_EQ((std::vector<int>{b.x, b.y, b.w, b.h}), (std::vector<int>{240, 320, 160, 20}));

    // Two or three plain buttons hold their widest text, within their share, apart. Labels
    // too wide for the middle half widen the box, as far as the window's width allows.
    for (int n : {2, 3})
        for (int textWidth : {10, 40, 500}) {
            const WindowDialogLayout layout = LayoutWindowDialog(640, 480, n, 0, textWidth, 0, 0);
            ASSERT_EQ(int(layout.buttons.size()), n);
            const DialogRect& box = layout.box;
            EXPECT_EQ(box.w, textWidth < 500 ? 320 : 624) << n << " buttons, text " << textWidth;
            const int share = box.w / (n + 1);
            for (int j = 0; j < n; ++j) {
                const DialogRect& r = layout.buttons[size_t(j)];
                EXPECT_GE(r.w, std::min(textWidth + 16, share - 8)) << n << " buttons, text " << textWidth;
                EXPECT_GE(r.w, share / 2);
                EXPECT_EQ(r.x + r.w / 2, box.x + (j + 1) * share);
                if (j > 0) {
                    EXPECT_LT(layout.buttons[size_t(j - 1)].x + layout.buttons[size_t(j - 1)].w, r.x);
                }
            }
        }
    // A button sprite gives its size; fields stack above the buttons inside the box.
    const WindowDialogLayout login = LayoutWindowDialog(640, 480, 2, 2, 20, 64, 32);
    EXPECT_EQ(login.buttons[0].w, 64);
    EXPECT_EQ(login.buttons[0].y, 120 + 240 - 20 - 32);
    ASSERT_EQ(login.fields.size(), 2u);
    EXPECT_LT(login.fields[0].y + login.fields[0].h, login.fields[1].y);
    EXPECT_LT(login.fields[1].y + login.fields[1].h, login.buttons[0].y);
    EXPECT_GT(login.fields[0].y, login.message.y);
}

// In a small game the middle half cannot hold a prompt, a field and two labelled buttons:
// the box grows until each is readable, and stays inside the game.
TEST(WindowDialogLayout, ASmallGamesBoxHoldsItsPromptFieldsAndLabels)
{
    // A prompt of one 20-pixel line from 150 pixels on, two below that.
    const auto prompt = [](int wrap) { return wrap >= 150 ? 20 : 40; };
    struct Case {
        int W, H, buttons, fields, labelWidth;
    } cases[] = {
        {320, 240, 2, 1, 48}, {320, 240, 2, 2, 48}, {320, 240, 3, 0, 48}, {320, 240, 1, 0, 120}, {256, 192, 2, 1, 48},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.W) + "x" + std::to_string(c.H) + ", " + std::to_string(c.buttons) +
                     " buttons, " + std::to_string(c.fields) + " fields");
        const WindowDialogLayout layout = LayoutWindowDialog(c.W, c.H, c.buttons, c.fields, c.labelWidth, 0, 0, prompt);
        const DialogRect& box = layout.box;
        EXPECT_GE(box.x, 0);
        EXPECT_GE(box.y, 0);
        EXPECT_LE(box.x + box.w, c.W);
        EXPECT_LE(box.y + box.h, c.H);
        const int below = layout.fields.empty() ? layout.buttons[0].y : layout.fields[0].y;
        EXPECT_LE(layout.message.y + prompt(layout.message.w), below) << "the prompt is not under a field";
        for (const DialogRect& field : layout.fields) EXPECT_GE(field.w, 150) << "room to type";
        ASSERT_EQ(int(layout.buttons.size()), c.buttons);
        for (size_t j = 0; j < layout.buttons.size(); ++j) {
            const DialogRect& b = layout.buttons[j];
            EXPECT_GE(b.w, c.labelWidth + 8) << "the label fits its button";
            EXPECT_GE(b.x, box.x);
            EXPECT_LE(b.x + b.w, box.x + box.w);
            EXPECT_LE(b.y + b.h, box.y + box.h);
            if (j > 0) {
                EXPECT_LT(layout.buttons[j - 1].x + layout.buttons[j - 1].w, b.x);
            }
            if (!layout.fields.empty()) {
                EXPECT_LT(layout.fields.back().y + layout.fields.back().h, b.y);
            }
        }
    }
    // Where the middle half holds everything, it stays as it is.
    const WindowDialogLayout large = LayoutWindowDialog(640, 480, 2, 1, 48, 0, 0, prompt);
    EXPECT_EQ((std::vector<int>{large.box.x, large.box.y, large.box.w, large.box.h}),
              (std::vector<int>{160, 120, 320, 240}));
}

}  // namespace
