// The interaction built-ins that this runner has, in their registration order: the
// high-score table's.
#include "runtime/interaction_builtins.h"

#include "runtime/high_score.h"
#include "runtime/input.h"
#include "runtime/run_state.h"
#include "script/builtin_args.h"
#include "script/function_registry.h"

namespace {

BUILTIN(F_HighscoreClear) { HighScore_Clear(); }

BUILTIN(F_HighscoreAdd) { HighScore_Add(Arg_Text(argc, args, 0), Arg_Round(argc, args, 1)); }

BUILTIN(F_HighscoreAddCurrent)
{
    HighScore_Add("DEFAULT", Score);
    IO_Clear();
}

BUILTIN(F_HighscoreValue) { Result_Real(result, HighScore_Value(Arg_Round(argc, args, 0))); }

// A string; empty for an unnamed entry or a place outside 1..10.
BUILTIN(F_HighscoreName) { Result_Text(result, HighScore_Name(Arg_Round(argc, args, 0))); }

const FunctionEntry kInteractionHighScores[] = {
    {"highscore_clear", F_HighscoreClear, 0},
    {"highscore_add", F_HighscoreAdd, 2},
    {"highscore_add_current", F_HighscoreAddCurrent, 0},
    {"highscore_value", F_HighscoreValue, 1},
    {"highscore_name", F_HighscoreName, 1},
};

}  // namespace

void InitInteractionFunctions() { Function_Add_Table(kInteractionHighScores); }
