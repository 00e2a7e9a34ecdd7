// tsl_reference: prints the reference of the script language's built-ins (Markdown)
// from the runner's own tables: every built-in function with its argument count, by
// the family that registers it, every built-in variable and constant, and the event
// names game.json takes. docs/reference.md is its output; a test keeps the two equal.
#include "project.h"
#include "runner_compiler.h"

#include "runtime/global_variables.h"
#include "runtime/instance_variables.h"
#include "script/constants.h"
#include "script/engine_state.h"
#include "script/function_registry.h"
#include "script/variable_registry.h"
#include "shell/tsl_functions.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {

std::string Value(const RValue& v)
{
    if (v.kind == VALUE_STRING) {
        // Appended in place: GCC's -Wrestrict misreads the chain of + here at -O3.
        std::string quoted = "\"";
        quoted.append(v.str ? v.str->Text() : "");
        quoted += '"';
        return quoted;
    }
    char text[40];
    if (v.real == std::floor(v.real) && std::fabs(v.real) < 1e15)
        std::snprintf(text, sizeof text, "%.0f", v.real);
    else
        std::snprintf(text, sizeof text, "%.17g", v.real);
    return text;
}

std::string Family(const char* label)
{
    std::string name = label;
    while (!name.empty() && name.back() == '.') name.pop_back();
    return name;
}

void EventNames()
{
    std::printf("## Event names of game.json\n\n"
                "The keys of an object's `\"events\"`. A name with a suffix takes it after a colon\n"
                "(`keyboard:vk_left`); `alarm` and `user` also take their number right after the name\n"
                "(`alarm0`, `user3`). The event type and number are the runner's (`ev_` constants below).\n\n"
                "| name | type, number | suffix |\n|---|---|---|\n");
    size_t count = 0;
    const gamepack::EventName* names = gamepack::EventNames(&count);
    for (size_t i = 0; i < count; ++i) {
        const gamepack::EventName& e = names[i];
        const std::string number = e.number >= 0    ? std::to_string(e.number)
                                   : e.number == -2 ? "10 + the suffix"
                                                    : "the suffix";
        std::printf("| `%s` | %d, %s | %s |\n", e.name, e.type, number.c_str(), *e.suffix ? e.suffix : "none");
    }
    std::printf("\nA key is a `vk_` constant (below), a letter (`keyboard:A` is the A key, 65, the code\n"
                "`ord(\"A\")` gives; a small letter names the same key) or a key code. The digit keys are\n"
                "48 to 57 (`keyboard:48` for 0); a number after the colon is always a key code.\n\n");
}

void Variables()
{
    std::printf("## Built-in variables (%d)\n\n"
                "Instance variables belong to each instance (`x`, `other.x`); global ones to the game.\n"
                "A read-only variable refuses assignment.\n\n",
                g_ScriptEngine.variables.builtin_numb);
    std::printf("| variable | scope | |\n|---|---|---|\n");
    for (int i = 0; i < g_ScriptEngine.variables.builtin_numb; ++i) {
        const RBuiltinVariable& v = g_ScriptEngine.variables.builtin_variables[i];
        const char* scope = i < INSTANCE_VARIABLE_ROWS                          ? "instance"
                            : i < INSTANCE_VARIABLE_ROWS + GLOBAL_VARIABLE_ROWS ? "global"
                                                                                : "global (networking)";
        std::printf("| `%s` | %s | %s |\n", v.name, scope, v.f_setroutine && v.f_canset ? "" : "read-only");
    }
    std::printf("\n");
}

void Constants()
{
    std::printf("## Constants (%d)\n\n"
                "Every name below stands for its value in game code. A resource's name (an object,\n"
                "sprite, sound, background, path, font, timeline, script or room) stands for its index\n"
                "and shadows a constant of the same name; `constants` in game.json adds the game's own.\n\n"
                "| constant | value |\n|---|---|\n",
                g_ScriptEngine.constants.const_numb);
    for (int i = 0; i < g_ScriptEngine.constants.const_numb; ++i) std::printf("| `%s` | %s |\n", g_ScriptEngine.constants.const_names[i], Value(g_ScriptEngine.constants.const_values[i]).c_str());
    std::printf("\n");
}

void Functions()
{
    std::printf("## Built-in functions (%d)\n\n"
                "By the family that registers them, in registration order. The count is the number of\n"
                "arguments a call must give (\"any\": from none to 16); a call with another count does not\n"
                "compile. Arguments are read by position; a number where a text is expected reads as no\n"
                "text. Functions of services this platform lacks answer 0 or an empty text.\n\n",
                g_ScriptEngine.functions.the_numb);
    const std::vector<TSLFamily>& families = TSLFunction_Families();
    for (size_t f = 0; f < families.size(); ++f) {
        const int first = families[f].first;
        const int end = f + 1 < families.size() ? families[f + 1].first : g_ScriptEngine.functions.the_numb;
        if (end == first) continue;
        std::printf("### %s (%d)\n\n| function | arguments |\n|---|---|\n", Family(families[f].label).c_str(),
                    end - first);
        for (int i = first; i < end; ++i) {
            const RFunction& fn = g_ScriptEngine.functions.the_functions[i];
            const std::string count = fn.f_argnumb < 0 ? "any" : std::to_string(fn.f_argnumb);
            std::printf("| `%s` | %s |\n", fn.f_name, count.c_str());
        }
        std::printf("\n");
    }
}

}  // namespace

int main()
{
    gamepack::InitialiseRunnerFunctions();
    std::printf("# The script language's built-ins\n\n"
                "Generated from the runner's own tables by `build/tsl_reference > docs/reference.md`;\n"
                "do not edit it by hand (a test fails when it differs from what the generator prints).\n"
                "The language itself, its values, operators and statements, is in `docs/language.md`;\n"
                "game.json in `tools/gamepack/README.md`.\n\n"
                "- [Event names of game.json](#event-names-of-gamejson)\n"
                "- [Built-in variables](#built-in-variables-%d)\n"
                "- [Constants](#constants-%d)\n"
                "- [Built-in functions](#built-in-functions-%d)\n\n",
                g_ScriptEngine.variables.builtin_numb, g_ScriptEngine.constants.const_numb, g_ScriptEngine.functions.the_numb);
    EventNames();
    Variables();
    Constants();
    Functions();
    return 0;
}
