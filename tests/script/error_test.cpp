// Error reports: compile errors with line and position, run-time reports
// byte for byte against fixture contexts (object, event, action, call chain),
// the error window's layout and what ends the game.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/memory_manager.h"
#include "gamedata/event_context.h"
#include "gamedata/options.h"
#include "gamedata/resource_lookup.h"
#include "gamedata/timeline.h"
#include "runtime/instance.h"
#include "runtime/run_state.h"
#include "runtime/startup.h"
#include "script/code.h"
#include "script/compile_error.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"

namespace {

// Both rulers carry their own line end, so the expected texts below join them without adding one.
const std::string kHash = std::string(92, '#') + "\n";
const std::string kDash = std::string(92, '-') + "\n";

// The running code a fixture pretends to be in.
ErrorCodeContext g_fixture;
// While false, FixtureContext answers that no code is running, whatever g_fixture holds.
bool g_running = false;

// Stands in for the interpreter's provider once SetUp has installed it. The report code gets a
// copy of g_fixture, but the pointers in it (locals, self) still lead to the test's own objects.
bool FixtureContext(ErrorCodeContext* context)
{
    if (!g_running) return false;
    *context = g_fixture;
    return true;
}

// A TMLN chunk of one timeline without moments: {count 1, record at 8}, the record
// {name at 16, no moments}, the name.
void LoadOneTimeLine(const char* name)
{
    // Sixteen bytes hold the four words exactly, so the name appended next starts at offset 16,
    // the value the third word gives for it.
    std::vector<uint8_t> bytes(16, 0);
    const uint32_t words[] = {1, 8, 16, 0};
    std::memcpy(bytes.data(), words, sizeof words);
    // The + 1 takes the terminating zero along, since the record stores no length for the name.
    bytes.insert(bytes.end(), name, name + std::strlen(name) + 1);
    GameFileView file(bytes.data(), uint32_t(bytes.size()));
    ASSERT_TRUE(TimeLine_Load(file, 0, uint32_t(bytes.size())));
}

// Every test starts in action index 1 of step event 0 of obj_player, with no code running and the
// error window off; a test changes only what it needs. Errors leave their marks in globals, so
// TearDown has to put those back.
class Errors : public testing::Test {
protected:
    void SetUp() override
    {
        // The order of adding gives the indices: obj_player is 0 and obj_enemy is 1, which the
        // tests use as object and collision numbers.
        MinimalResource_Clear();
        MinimalResource_Add(eMinimalResource::Object, "obj_player");
        MinimalResource_Add(eMinimalResource::Object, "obj_enemy");
        LoadOneTimeLine("tl_intro");
        g_EventContext.Current_Object = 0;
        g_EventContext.Current_Event_Type = 3;
        g_EventContext.Current_Event_Number = 0;
        g_EventContext.Current_Action_Index = 1;
        g_Options.option_displayerrors = false;
        // Installing a provider returns the one it replaces; it is kept for TearDown.
        m_interpreterContext = Error_SetCodeContextProvider(FixtureContext);
        g_running = false;
        g_fixture = ErrorCodeContext();
        // The call chain test compares the dump of the globals byte for byte, so variables set by
        // earlier tests must not show up in it.
        Variable_Global_Init();
    }
    void TearDown() override
    {
        Error_SetCodeContextProvider(m_interpreterContext);  // the interpreter's, for the tests that follow
        MinimalResource_Clear();
        TimeLine_Reset();
        // A raised aborterror silences every later error, so leaving it set would empty the
        // reports of the next test.
        g_Errors.aborterror = false;
        g_Errors.Display_Error_Occurred = false;
        g_Run.New_Room = ROOM_CHANGE_NONE;
        g_Options.option_displayerrors = true;
        g_Options.option_aborterrors = false;
        g_EventContext.Current_Object = g_EventContext.Current_Event_Type = g_EventContext.Current_Event_Number =
            g_EventContext.Current_Action_Index = 0;
        Variable_Global_Init();
        g_ExitStatus = 0;
    }
    ErrorCodeContextProvider m_interpreterContext = nullptr;
    // Returns exactly what one report prints. The capture is closed before returning, because
    // gtest allows only one capture of stdout at a time.
    static std::string Report(bool fatal, const char* message)
    {
        testing::internal::CaptureStdout();
        Error_Show_Action(message, fatal);
        return testing::internal::GetCapturedStdout();
    }
};

}  // namespace

TEST_F(Errors, CompileErrorPositions)
{
    struct {
        const char* text;
        // False stands for a single expression, whose report has one line of source and no line
        // number. The CCode constructor takes the opposite flag, hence the negation in the loop.
        bool program;
        int position;
        const char* expected;
    } cases[] = {
        {"a = 1;\nb = ;", true, 11, "Error in code at line 2:\n   b = ;\n\nat position 5: unexpected"},
        {"a = 1;", true, 0, "Error in code at line 1:\n   a = 1;\n\nat position 1: unexpected"},
        {"x\r\ny = ;", true, 7, "Error in code at line 2:\n   y = ;\n\nat position 5: unexpected"},
        {"x\r\nyz", true, 2, "Error in code at line 1:\n   x\r\n\nat position 2: unexpected"},
        {"short", true, 99, "Error in code at line 1:\n   short\n\nat position 6: unexpected"},
        {"1 +", false, 3, "Error in expression: 1 +\n position 4: unexpected"},
    };
    for (const auto& c : cases) {
        CCode code(c.text, !c.program);
        // Opens a new phase for each case; without it the first case's error would be kept and the
        // others dropped.
        Code_BeginPhase();
        Code_Report_Error(&code, c.position, "unexpected");
        EXPECT_TRUE(Code_ErrorRecorded());
        EXPECT_STREQ(g_Errors.Code_Error_String, c.expected) << c.text;
    }
    // No new phase is begun here, so the text of the last case has to survive this report.
    CCode other("other", false);
    Code_Report_Error(&other, 0, "second error");
    EXPECT_STREQ(g_Errors.Code_Error_String, cases[5].expected) << "only the first error of a phase is kept";
}

TEST_F(Errors, RunTimeReportOutsideCode)
{
    std::string printed = Report(false, "Unknown variable x");
    // The action index counts from 0 and the report from 1, so index 1 prints as 2. With no code
    // running there is no "at" line, stack or variable dump.
    EXPECT_EQ(printed, "ERROR!!! :: " + kHash +
                           "ERROR in\naction number 2\nof  Step Event0\nfor object obj_player:\n\n\n"
                           "Unknown variable x\n" +
                           kHash + "\n");
    EXPECT_TRUE(g_Errors.Display_Error_Occurred);
    EXPECT_FALSE(g_Errors.aborterror) << "a non-fatal error with display off lets the game go on";
    EXPECT_EQ(g_Run.New_Room, ROOM_CHANGE_NONE);
    // The stored message is the printed text without the 12 characters of "ERROR!!! :: " in front
    // and the single line feed at the end, 13 characters in all.
    EXPECT_STREQ(g_Errors.Display_Error_Message, printed.substr(12, printed.size() - 13).c_str());
}

TEST_F(Errors, RunTimeReportWithCallChainAndVariables)
{
    CInstance self(0, 0, 100003, 0, false);
    // The registry hands out the numbers and the dumps print them after the names, so the expected
    // text is built from these values instead of fixed ones.
    int hp = Variable_FindName("err_hp");
    int tmp = Variable_FindName("err_tmp");
    int score = Variable_FindName("err_score");
    RValue v(12), s = RValue::String("ok");
    self.m_variables.SetVar(hp, 0, &v);
    CVariableList locals;
    // Setting element 2 first makes elements 0 and 1 exist as well; the dump shows both as 0
    // before "ok".
    locals.SetVar(tmp, 2, &s);
    g_ScriptEngine.variables.Variable_Global->SetVar(score, 0, &v);
    // The local list keeps its own copy of the string: the dump still prints "ok" after this
    // release.
    s.Free();

    g_running = true;
    g_fixture.name = "scr_inner";
    g_fixture.line = 2;  // the provider counts from 0, the report from 1
    // The depth limits the stack listing, not the length of callers, so the third name must not
    // appear.
    g_fixture.depth = 2;
    g_fixture.callers = {"scr_outer", "Object.obj_player.Step.1", "never shown"};
    // The fixture only borrows locals and self, which must live until Report has dumped them.
    g_fixture.locals = &locals;
    g_fixture.self = &self;
    g_EventContext.Current_Event_Type = 4;  // collision with obj_enemy
    // For a collision the event number is the index of the other object, here obj_enemy.
    g_EventContext.Current_Event_Number = 1;
    g_EventContext.Current_Action_Index = 0;

    std::string printed = Report(true, "Push :: Execution Error - Variable Get -1.err_hp(100004, 0)");
    // The running code appears twice: as the "at" line after the message and as the first stack
    // frame, ahead of its callers.
    std::string report = kHash +
                         "FATAL ERROR in\naction number 1\nof obj_enemy\nfor object obj_player:\n\n\n"
                         "Push :: Execution Error - Variable Get -1.err_hp(100004, 0)\n"
                         "at scr_inner (line 3)\n" +
                         kHash + kDash + "stack frame is\nscr_inner (line 3)\nscr_outer\nObject.obj_player.Step.1\n";
    // The dumps follow in the order local, self, global, each behind a dashed ruler.
    std::string dumps = kDash + "Local Variables : \n" + "err_tmp(" + std::to_string(tmp) +
                        ") = { { 0 ,0 ,\"ok\"},   }\n" + kDash + "Self Variables : \n" + "err_hp(" +
                        std::to_string(hp) + ") = 12\n" + kDash + "Global Variables : \n" + "err_score(" +
                        std::to_string(score) + ") = 12\n";
    EXPECT_EQ(printed, "ERROR!!! :: " + report + "\n" + dumps);
    EXPECT_TRUE(g_Errors.aborterror);
    EXPECT_EQ(g_Run.New_Room, ROOM_CHANGE_ABORT);
}

TEST_F(Errors, TimeLineHead)
{
    g_EventContext.Current_Event_Type = EVENT_TIMELINE;
    g_EventContext.Current_Event_Number = 30;
    g_EventContext.Current_Action_Index = 0;
    // A null message prints as an empty one, which leaves four line feeds after the name: three
    // from the head and one that ends the message.
    std::string printed = Report(false, nullptr);
    EXPECT_EQ(printed, "ERROR!!! :: " + kHash +
                           "ERROR in\naction number 1\nat time step30\nof time line tl_intro:\n\n\n\n" + kHash + "\n");
}

TEST_F(Errors, DisplayedErrorShowsTheWindowAndEndsTheGame)
{
    g_Options.option_displayerrors = true;
    testing::internal::CaptureStdout();
    Error_Show("first line\n\nsecond\tline\r\nthird", false);
    std::string printed = testing::internal::GetCapturedStdout();
    // The window shows the laid-out text; the console gets the report once, on its line.
    EXPECT_EQ(printed, "ERROR!!! :: first line\n\nsecond\tline\r\nthird\n");
    EXPECT_TRUE(g_Errors.aborterror) << "the window's only answer is abort";
    EXPECT_EQ(g_Run.New_Room, ROOM_CHANGE_ABORT);
    ASSERT_NE(ErrorForm, nullptr);
    // The window text starts with an empty line and a ruler of 43 underscores. Both kinds of line
    // end become "\r\n", the empty line between the first two is dropped and the tab turns into
    // spaces.
    EXPECT_STREQ(ErrorForm->m_pText,
                 ("\r\n" + std::string(43, '_') + "\r\n" + "first line\r\nsecond       line\r\nthird").c_str());
    EXPECT_TRUE(ErrorForm->m_flag) << "a non-fatal error passes true to the window";

    // Once aborted, nothing more is shown or printed.
    testing::internal::CaptureStdout();
    // Both entry points are tried, one fatal and one not, since the abort flag has to stop each of
    // them.
    Error_Show("later", true);
    Error_Show_Action("later", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

TEST_F(Errors, FatalWithoutDisplayStillEndsTheGame)
{
    g_Options.option_displayerrors = false;  // what "-noerrors" asks for
    testing::internal::CaptureStdout();
    // Error_Show prints the text as given, without the head and rulers that Error_Show_Action puts
    // around it.
    Error_Show("boom", true);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ERROR!!! :: boom\n");
    EXPECT_TRUE(g_Errors.aborterror);
    EXPECT_EQ(g_Run.New_Room, ROOM_CHANGE_ABORT);
}

TEST_F(Errors, AbortOptionAndSuppression)
{
    g_Options.option_aborterrors = true;
    g_Errors.g_fSuppressErrors = true;
    testing::internal::CaptureStdout();
    Error_Show("quiet", false);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "suppressed errors print nothing";
    // TearDown does not touch this flag, so it has to be lowered here or later tests would capture
    // nothing.
    g_Errors.g_fSuppressErrors = false;
    EXPECT_TRUE(g_Errors.Display_Error_Occurred);
    EXPECT_TRUE(g_Errors.aborterror) << "option_aborterrors makes every error fatal";
    EXPECT_STREQ(g_Errors.Display_Error_Message, "quiet");
}

// One piece is cut to 1023 characters, while the stream as a whole grows. The 200 pieces of 1000
// characters stay under that limit and bring the total to 201023, past the 102400 the capacity is
// compared with.
TEST_F(Errors, ErrorStreamGrowsAndCutsPieces)
{
    TErrStreamConsole console;
    std::string longPiece(1500, 'x');
    console.Output("%s", longPiece.c_str());
    EXPECT_EQ(std::string(console.Text()), std::string(1023, 'x'));
    for (int i = 0; i < 200; ++i) console.Output("%s", std::string(1000, 'a' + i % 26).c_str());
    EXPECT_EQ(std::strlen(console.Text()), 1023u + 200u * 1000u);
    EXPECT_GT(console.m_capacity, 102400);
    // The last piece starts at 1023 + 199 * 1000 = 200023 and, as 199 % 26 is 17, consists of 'r';
    // finding it there shows that growing kept the earlier text in place.
    EXPECT_EQ(console.Text()[1023 + 199 * 1000], 'a' + 199 % 26);
}
