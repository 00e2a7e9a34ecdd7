// Game code that fails or asks too much, played by the real runner: a run-time error ends
// the game through its ending, and hostile code meets the runner's limits with a clean
// error, never a signal. Each game is packed as bytecode and as source text.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "support/game_run.h"

namespace {

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Has(const gamerun::Run& run, const std::string& text) { return run.output.find(text) != std::string::npos; }

// Packs tests/games/<name> as bytecode, or as source text, into the folder and plays it with
// its save area in the folder.
class RunnerScriptFaults : public testing::TestWithParam<bool> {
protected:
    gamerun::Run Play(const std::string& project, gamerun::RunOptions options = {})
    {
        const std::string game = m_folder.Path() + "/game.ios";
        std::vector<std::string> extra;
        if (GetParam()) extra.push_back("--source");
        EXPECT_EQ(gamerun::Pack(project, game, extra), "");
        std::filesystem::remove_all(m_folder.Path() + "/data");  // what an earlier run wrote
        options.environment.push_back("XDG_DATA_HOME=" + m_folder.Path() + "/data");
        return gamerun::Play(game, options);
    }
    std::string SaveFile(const std::string& game, const std::string& file) const
    {
        return ReadFile(m_folder.Path() + "/data/" + game + "/" + file);
    }

    gamerun::TempFolder m_folder;
};

// Expressions over a script's locals in loops (updates by a product, a remainder, a
// quotient, one by -1, array elements written and summed) give the same sums on every call; a local
// made a text inside its loop fails at its next update with the operator's error.
TEST_P(RunnerScriptFaults, LocalExpressionsInLoopsAndALocalMadeAText)
{
    gamerun::Run run = Play(gamerun::GameProject("expressions"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1) << run.output << run.errors;
    EXPECT_TRUE(Has(run, "DoAdd :: Execution Error")) << run.output;
    EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"sums 2185 -189225 2940 13050 1305",
                                                       "again 2185 -189225 2940 13050 1305", "s 12", "game end"}))
        << run.output;
}

// Comparisons of an argument and a local with constants, at values around the epsilon, NaN,
// an infinity and -0, under the epsilon as it is, widened and made 0 by math_set_epsilon;
// a recursion that returns its argument and the sum of two calls, sums of two and three
// arguments, reals and texts; a text compared with a constant fails with the comparison's error.
TEST_P(RunnerScriptFaults, ComparisonsWithConstantsAroundTheEpsilon)
{
    gamerun::Run run = Play(gamerun::GameProject("comparisons"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1) << run.output << run.errors;
    EXPECT_TRUE(Has(run, "DoSet :: Invalid comparison type")) << run.output;
    EXPECT_EQ(run.GameLog(),
              (std::vector<std::string>{"fib 610", "add 2.50 ab 6.50",
                                        "eps 232971 232982 232982 232982 233016 45771 48651 0 45771 93707 93707 77323",
                                        "half 232978 232982 232978 232982 46219 46219 77323 93707",
                                        "none 232978 232971 46219 77323 232971", "game end"}))
        << run.output;
}

// A run-time error inside a script stops that script and the event that called it, and
// the game ends through its ending: the game end event runs, the INI document it left
// open is written, and the exit status is 1.
TEST_P(RunnerScriptFaults, ARunTimeErrorEndsTheGameThroughItsEnding)
{
    gamerun::Run run = Play(gamerun::GameProject("vmerror"));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1) << run.output << run.errors;
    EXPECT_TRUE(Has(run, "DoSub :: Execution Engine - Cannot operate on string type")) << run.output;
    EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"failing", "game end"})) << run.output;
    EXPECT_NE(SaveFile("vmerror", "settings.ini").find("steps"), std::string::npos) << run.output;
}

// Writes a one-room game whose object runs `step` in its step event (after `create` in its
// create event, which opens an INI document it never closes) and logs "| game end" in its
// game end event; `scripts` are (name, code) pairs. Returns the project folder.
std::string WriteGame(const std::string& folder, const std::string& create, const std::string& step,
                      const std::vector<std::pair<std::string, std::string>>& scripts = {})
{
    const std::string project = folder + "/project";
    std::filesystem::create_directories(project);
    std::string json = "{ \"name\": \"faults\", \"rooms\": [ { \"name\": \"room0\", \"width\": 64, \"height\": 64, "
                       "\"speed\": 60, \"instances\": [ { \"object\": \"obj_main\", \"x\": 0, \"y\": 0 } ] } ], "
                       "\"objects\": { \"obj_main\": { \"events\": { ";
    json += "\"create\": { \"code\": " +
            gamerun::JsonString("ini_open(\"settings.ini\"); ini_write_real(\"run\", \"steps\", 1); " + create) + " }, ";
    json += "\"step\": { \"code\": " + gamerun::JsonString(step) + " }, ";
    json += "\"game_end\": { \"code\": " + gamerun::JsonString("show_debug_message(\"| game end\");") + " } } } }";
    if (!scripts.empty()) {
        json += ", \"scripts\": { ";
        for (size_t i = 0; i < scripts.size(); ++i)
            json += (i ? ", " : "") + gamerun::JsonString(scripts[i].first) + ": { \"code\": " + gamerun::JsonString(scripts[i].second) + " }";
        json += " }";
    }
    json += " }";
    std::ofstream(project + "/game.json") << json;
    return project;
}

// Texts appended to themselves, on every kind of variable, keep their length and bytes.
TEST_P(RunnerScriptFaults, TextsAppendedToThemselves)
{
    const std::string check = " if (string_length(@) == 8192 && string_copy(@, 8191, 2) == \"ab\") "
                              "show_debug_message(\"| \" + string(string_length(@)));";
    auto doubled = [&](const std::string& declare, const std::string& name, const std::string& append) {
        std::string code = declare + name + " = \"ab\"; repeat (12) { " + append + "; }" + check;
        for (size_t at; (at = code.find('@')) != std::string::npos;) code.replace(at, 1, name);
        return code;
    };
    std::string step;
    for (const auto& [declare, name] :
         std::vector<std::pair<std::string, std::string>>{{"var s; ", "s"}, {"", "t"}, {"", "global.u"}}) {
        step += doubled(declare, name, name + " += " + name);
        step += doubled("", name, name + " = " + name + " + " + name);
    }
    step += " game_end();";
    gamerun::Run run = Play(WriteGame(m_folder.Path(), "", step));
    ASSERT_EQ(run.exitStatus, 0) << run.output << run.errors;
    EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"8192", "8192", "8192", "8192", "8192", "8192", "game end"}))
        << run.output;
}

// Code that asks more than the runner gives meets its limit with a clean error: the game
// ends through its ending with a failure status, never through a signal.
TEST_P(RunnerScriptFaults, LimitsEndTheGameWithAnError)
{
    struct Case {
        const char* what;
        std::string step;
        std::vector<std::pair<std::string, std::string>> scripts;
        const char* error;
        std::string where = "";  // the script and line the report names, where it matters
    };
    const std::string script = GetParam() ? "Script." : "";
    // A deep recursion of decoded calls overflows on the callee's first line, as a plain call does.
    const Case cases[] = {
        {"recursion through script_execute",
         "scr_deep();",
         {{"scr_deep", "script_execute(scr_deep);"}},
         "Stack overflow..."},
        {"recursion through a call of an argument's difference",
         "scr_deep(1);",
         {{"scr_deep", "return scr_deep(argument0 - 1);"}},
         "Stack overflow...",
         "at " + script + "scr_deep (line 1)\n"},
        {"recursion through a call of two locals",
         "scr_deep(1, 2);",
         {{"scr_deep", "var a, b;\na = argument0;\nb = argument1;\nreturn scr_deep(a, b);"}},
         "Stack overflow...",
         "at " + script + "scr_deep (line 2)\n"},
        {"recursion through execute_string",
         "scr_deep();",
         {{"scr_deep", "execute_string(\"scr_deep();\");"}},
         "Stack overflow..."},
        {"a text repeated past the largest block",
         "var n; n = 2147483647; s = n * \"x\";",
         {},
         "DoMul :: Execution Error - Text too long"},
        {"a text doubled past 1 GiB",
         "var n, s; n = 1073741824; s = n * \"x\"; s += s;",
         {},
         "DoAdd :: Execution Error - Text too long"},
    };
    for (const Case& c : cases) {
        gamerun::Run run = Play(WriteGame(m_folder.Path(), "", c.step, c.scripts));
        ASSERT_FALSE(run.timedOut) << c.what;
        EXPECT_EQ(run.signal, 0) << c.what << "\n" << run.output << run.errors;
        EXPECT_EQ(run.exitStatus, 1) << c.what << "\n" << run.output << run.errors;
        EXPECT_TRUE(Has(run, c.error)) << c.what << "\n" << run.output;
        EXPECT_TRUE(Has(run, c.where)) << c.what << "\n" << run.output;
        EXPECT_EQ(run.GameLog(), std::vector<std::string>{"game end"}) << c.what << "\n" << run.output;
        EXPECT_NE(SaveFile("faults", "settings.ini").find("steps"), std::string::npos) << c.what;
    }
}

// A terminate or interrupt signal ends a game stuck in an endless loop as closing its
// window does: the loop stops, the game end event runs in full, files are written.
TEST_P(RunnerScriptFaults, SignalsEndAnEndlessLoopThroughTheGameEnd)
{
    struct Case {
        int signal;
        const char* loop;
    };
    const Case cases[] = {
        {SIGTERM, "while (true) { x += 1; }"},
        {SIGINT, "do { x += 1; } until (x < 0);"},
        {SIGTERM, "for (i = 0; i >= 0; i += 1) { x = scr_more(x); }"},
        {SIGTERM, "var k; for (k = 0; k >= 0; k += 1) { x += 1; }"},
    };
    for (const Case& c : cases) {
        gamerun::RunOptions options;
        options.signal = c.signal;
        options.signalAfter = "| looping";
        const std::string step = std::string("show_debug_message(\"| looping\"); ") + c.loop;
        gamerun::Run run = Play(WriteGame(m_folder.Path(), "", step, {{"scr_more", "return argument0 + 1;"}}), options);
        ASSERT_FALSE(run.timedOut) << c.loop;
        EXPECT_EQ(run.signal, 0) << c.loop << "\n" << run.output << run.errors;
        EXPECT_EQ(run.exitStatus, 0) << c.loop << "\n" << run.output << run.errors;
        EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"looping", "game end"})) << c.loop << "\n" << run.output;
        EXPECT_NE(SaveFile("faults", "settings.ini").find("steps"), std::string::npos) << c.loop;
    }
}

// An error two script calls deep, after calls that returned at the same depths, names the
// failing script and its line and then its callers, innermost first.
TEST_P(RunnerScriptFaults, AnErrorInsideCalledScriptsNamesThemInnermostFirst)
{
    const std::string step = "scr_outer(1); scr_outer(2, \"b\"); game_end();";
    gamerun::Run run =
        Play(WriteGame(m_folder.Path(), "", step,
                       {{"scr_outer", "scr_inner(argument0);\nreturn scr_inner(argument0, \"t\");"},
                        {"scr_inner", "var s;\ns = argument0;\nif (argument_count > 1) x = s - argument1;"
                                      "\nreturn s;"}}));
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitStatus, 1) << run.output << run.errors;
    EXPECT_TRUE(Has(run, "DoSub :: Execution Engine - Cannot operate on string type")) << run.output;
    // Code compiled from source is named as the runner's compiler names it.
    const std::string script = GetParam() ? "Script." : "",
                      event = GetParam() ? "Object.obj_main.Step.0" : "obj_main.step";
    EXPECT_TRUE(Has(run, "at " + script + "scr_inner (line 3)\n")) << run.output;
    EXPECT_TRUE(Has(run, "stack frame is\n" + script + "scr_inner (line 3)\n" + script + "scr_outer\n" + event + "\n"))
        << run.output;
    EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"game end"})) << run.output;
}

// An error names the line of the script it happens in whichever way the call went: in a
// caller right after calls returned to it (the script calls of code without locals and with
// them, their results stored and used), on the first statement of a script entered
// straight from another one's call (also from a call of an argument's sum, whose value goes
// straight into the callee's slot), and in a caller whose call of an argument's difference
// meets a text.
TEST_P(RunnerScriptFaults, AnErrorAroundScriptCallsNamesItsOwnLine)
{
    struct Case {
        std::string caller;   // the script the step calls
        std::string failing;  // the script the report names, and its line
        int line;
    };
    const std::vector<std::pair<std::string, std::string>> scripts = {
        {"scr_after", "var a, b;\na = scr_plain(argument0);\nb = scr_local(a) + scr_plain(a);\nx = b - \"t\";"},
        {"scr_first", "var a;\na = scr_plain(argument0);\nreturn scr_bad(a, 2);"},
        {"scr_plain", "return argument0 + 1;"},
        {"scr_local", "var q;\nq = argument0 * 2;\nreturn q;"},
        {"scr_bad", "return argument0 - \"t\";"},
        {"scr_operand", "var a;\na = scr_plain(argument0 - 1);\nreturn scr_bad(argument0 + 1);"},
        {"scr_text", "return scr_operand(\"t\");"},
    };
    const std::string script = GetParam() ? "Script." : "";
    for (const Case& c : {Case{"scr_after", "scr_after", 4}, Case{"scr_first", "scr_bad", 1},
                          Case{"scr_operand", "scr_bad", 1}, Case{"scr_text", "scr_operand", 2}}) {
        gamerun::Run run = Play(WriteGame(m_folder.Path(), "", c.caller + "(1); game_end();", scripts));
        ASSERT_FALSE(run.timedOut) << c.failing;
        EXPECT_EQ(run.exitStatus, 1) << c.failing << "\n" << run.output << run.errors;
        EXPECT_TRUE(Has(run, "DoSub :: Execution Engine - Cannot operate on string type")) << run.output;
        EXPECT_TRUE(Has(run, "at " + script + c.failing + " (line " + std::to_string(c.line) + ")\n")) << run.output;
        EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"game end"})) << c.failing << "\n" << run.output;
    }
}

// The number of times the text stands in the runner's standard output and error together.
size_t Count(const gamerun::Run& run, const std::string& text)
{
    size_t n = 0;
    for (const std::string* out : {&run.output, &run.errors})
        for (size_t at = out->find(text); at != std::string::npos; at = out->find(text, at + 1)) ++n;
    return n;
}

// A run-time error in an event's own code names the object, the event and the line of the
// failing statement, and the report is printed once, with the error window on (as a player
// has it) or off (-noerrors).
TEST_P(RunnerScriptFaults, AnErrorInAnEventNamesItsObjectEventAndLineOnce)
{
    const std::string step = "// the step of obj_main\nvar t;\n\nt = \"text\";\nx = 2 * t - 1;\ngame_end();";
    const std::string project = WriteGame(m_folder.Path(), "", step);
    for (const bool window : {true, false}) {
        gamerun::RunOptions options;
        if (!window) options.arguments = {"-noerrors"};
        gamerun::Run run = Play(project, options);
        ASSERT_FALSE(run.timedOut);
        EXPECT_EQ(run.exitStatus, 1) << run.output << run.errors;
        const std::string event = GetParam() ? "Object.obj_main.Step.0" : "obj_main.step";
        EXPECT_TRUE(Has(run, "FATAL ERROR in\naction number 1\nof  Step Event0\nfor object obj_main:\n")) << run.output;
        EXPECT_TRUE(Has(run, "at " + event + " (line 5)\n")) << run.output;
        EXPECT_EQ(Count(run, "DoSub :: Execution Engine - Cannot operate on string type"), 1u)
            << "window " << window << "\n"
            << run.output << run.errors;
        EXPECT_EQ(run.GameLog(), (std::vector<std::string>{"game end"})) << run.output;
    }
}

std::string Packing(const testing::TestParamInfo<bool>& info) { return info.param ? "Source" : "Bytecode"; }
INSTANTIATE_TEST_SUITE_P(Packed, RunnerScriptFaults, testing::Values(false, true), Packing);

}  // namespace
