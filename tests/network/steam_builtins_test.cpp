// The steam_ built-ins while Steam is off, called as code from a game file may call them
// (with any number of arguments): their place in the function table, the checks of the
// count and kinds of their arguments, and the answers they then give.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/steam/steam_session.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/rvalue.h"
#include "support/script_harness.h"

namespace {

int FunctionIndex(const char* name)
{
    int index = -1;
    return Code_Function_Find(name, &index) ? index : -1;
}

// An argument: a text, or else a real.
struct Arg {
    const char* text;
    double real;
};
Arg T(const char* text) { return {text, 0}; }
Arg R(double real) { return {nullptr, real}; }

// Calls the built-in with the arguments; its result (which the caller frees), and what it
// printed.
RValue Call(const char* name, const std::vector<Arg>& given, std::string* printed)
{
    ResetScriptState();
    const int index = FunctionIndex(name);
    RValue result;
    if (index < 0) return result;
    std::vector<RValue> args;
    for (const Arg& a : given) args.push_back(a.text ? RValue::String(a.text) : RValue(a.real));
    ConsoleCapture capture;
    g_ScriptEngine.functions.the_functions[index].f_routine(result, nullptr, nullptr, static_cast<int>(args.size()),
                                                            args.data());
    *printed = capture.Text();
    for (RValue& arg : args) arg.Free();
    return result;
}

const char* const kSteamNames[] = {
    "steam_activate_overlay",
    "steam_is_overlay_enabled",
    "steam_get_persona_name",
    "steam_initialised",
    "steam_is_cloud_enabled_for_app",
    "steam_is_cloud_enabled_for_account",
    "steam_file_persisted",
    "steam_get_quota_total",
    "steam_get_quota_free",
    "steam_file_write",
    "steam_file_write_file",
    "steam_file_read",
    "steam_file_delete",
    "steam_file_exists",
    "steam_file_size",
    "steam_file_share",
    "steam_publish_workshop_file",
    "steam_is_screenshot_requested",
    "steam_send_screenshot",
    "steam_is_user_logged_on",
    "steam_get_user_steam_id",
    "steam_set_achievement",
    "steam_get_achievement",
    "steam_clear_achievement",
    "steam_set_stat_int",
    "steam_set_stat_float",
    "steam_set_stat_avg_rate",
    "steam_get_stat_int",
    "steam_get_stat_float",
    "steam_get_stat_avg_rate",
    "steam_reset_all_stats",
    "steam_reset_all_stats_achievements",
    "steam_stats_ready",
    "steam_create_leaderboard",
    "steam_upload_score",
    "steam_download_scores_around_user",
    "steam_download_scores",
    "steam_download_friends_scores",
};

// The family follows the networking family and comes before the device and OS family,
// row by row: the indexes are what game files call.
TEST(SteamBuiltins, TheRowsFollowTheNetworkingFamilyInOrder)
{
    ScriptHarness_Init();
    int expected = FunctionIndex("network_set_timeout") + 1;
    ASSERT_GT(expected, 0);
    for (const char* name : kSteamNames) EXPECT_EQ(FunctionIndex(name), expected++) << name;
    EXPECT_EQ(FunctionIndex("Kavo_AddVirtualKey"), expected);
}

TEST(SteamBuiltins, ArgumentsAreCheckedBeforeSteamIsAsked)
{
    ScriptHarness_Init();
    ASSERT_FALSE(Steam_IsInitialised());
    struct Case {
        const char* name;
        std::vector<Arg> args;
        const char* message;  // null: nothing printed
        bool text;            // the result is the empty text, else -1
    };
    const Case cases[] = {
        {"steam_file_read", {T("a.txt"), T("b.txt")}, "Illegal argument count", true},
        {"steam_file_read", {R(5.0)}, "Illegal argument type", true},
        {"steam_file_read", {T("a.txt")}, nullptr, true},
        {"steam_get_persona_name", {R(1.0)}, "Illegal argument count", true},
        {"steam_get_persona_name", {}, nullptr, true},
        {"steam_upload_score", {T("high"), T("10")}, "Illegal argument type", false},
        {"steam_upload_score", {T("high")}, "Illegal argument count", false},
        {"steam_file_write", {T("a"), R(1.0), R(1.0)}, "Illegal argument type", false},
        {"steam_publish_workshop_file", {T("a"), T("b"), T("c")}, "Illegal argument count", false},
        {"steam_is_user_logged_on", {R(0.0)}, "Illegal argument count", false},
        {"steam_activate_overlay", {T("0")}, "Illegal argument type", false},
        {"steam_download_scores", {T("high"), R(1.0), R(10.0)}, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + std::string(" with ") + std::to_string(c.args.size()));
        std::string printed;
        RValue result = Call(c.name, c.args, &printed);
        if (c.message)
            EXPECT_NE(printed.find(c.message), std::string::npos) << printed;
        else
            EXPECT_EQ(printed.find("Illegal"), std::string::npos) << printed;
        if (c.text) {
            EXPECT_EQ(result.kind, VALUE_STRING);
            EXPECT_EQ(result.GetString() ? std::string(result.GetString()) : std::string(), "");
        } else {
            EXPECT_TRUE(result.IsReal());
            EXPECT_EQ(result.GetReal(), -1);
        }
        result.Free();
    }
    // steam_initialised checks nothing.
    std::string printed;
    RValue initialised = Call("steam_initialised", {R(1.0), T("x")}, &printed);
    EXPECT_EQ(initialised.GetReal(), 0);
    EXPECT_EQ(printed.find("Illegal"), std::string::npos) << printed;
}

}  // namespace
