// Compiles and runs the benchmark programs of bench/programs in the script
// language and prints one line per program: name, repetitions, seconds of CPU
// time for the runs (compiling excluded) and the value the program returned.
//
//   bench_vm PROGRAMS_DIR [NAME...]
//
// With BENCH_VM_LIST set in the environment it also prints the listing of
// each program's bytecode and of the scripts it calls before running it.
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "foundation/console.h"
#include "gamedata/room_table.h"
#include "runtime/instance.h"
#include "runtime/instance_lists.h"
#include "runtime/instance_variables.h"
#include "runtime/live_room.h"
#include "runtime/run_state.h"
#include "script/code.h"
#include "script/constants.h"
#include "script/error.h"
#include "script/script.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_disasm.h"
#include "shell/composition.h"
#include "shell/tsl_functions.h"
#include "support/script_setup.h"

namespace {

struct Program {
    const char* name;
    int repetitions;
    std::vector<const char*> scripts;  // scripts the program calls, from NAME.script.tsl
    int instances = 0;                 // instances in the room (ids from 100001)
};

// Repetitions are chosen so that each program runs for a fraction of a second.
const Program kPrograms[] = {
    {"fib", 10, {"fib"}},  {"loops", 10, {}},     {"strings", 20, {}}, {"arrays", 40, {}},
    {"calls", 5, {"add"}}, {"with", 5, {}, 1000}, {"append", 5, {}},
};

// The current room with its instances for one program run.
class Room {
public:
    explicit Room(int count)
    {
        g_RoomTable.room_maxid = 100000;
        g_Run.Run_Room = &m_room;
        for (int i = 0; i < count; ++i) m_room.AddInstance(0, 0, 0);
    }
    ~Room()
    {
        m_room.ClearInstances();
        g_Run.Run_Room = nullptr;
    }

private:
    CRunRoom m_room;
};

bool ReadFile(const std::string& path, std::string* text)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    *text = s.str();
    return true;
}

double CpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return t.tv_sec + t.tv_nsec * 1e-9;
}

bool RunProgram(const std::string& dir, const Program& p)
{
    std::vector<std::string> texts;
    for (const char* s : p.scripts) {
        std::string text;
        if (!ReadFile(dir + "/" + s + ".script.tsl", &text)) {
            std::fprintf(stderr, "bench_vm: cannot read script %s\n", s);
            return false;
        }
        texts.push_back(text);
    }
    std::vector<std::pair<const char*, const char*>> scripts;
    for (size_t i = 0; i < texts.size(); ++i) scripts.emplace_back(p.scripts[i], texts[i].c_str());
    if (!LoadScriptTexts(scripts)) {
        std::fprintf(stderr, "bench_vm: %s: %s\n", p.name,
                     g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "");
        return false;
    }
    std::string source;
    if (!ReadFile(dir + "/" + p.name + ".tsl", &source)) {
        std::fprintf(stderr, "bench_vm: cannot read %s.tsl\n", p.name);
        return false;
    }
    CCode code(source.data(), false);
    if (!code.Compile(p.name)) {
        std::fprintf(stderr, "bench_vm: %s: %s\n", p.name,
                     g_Errors.Code_Error_String ? g_Errors.Code_Error_String : "");
        return false;
    }
    if (std::getenv("BENCH_VM_LIST")) {
        auto list = [](const char* name, const CCode* block) {
            std::string listing;
            VM_Disassemble(block->m_pVM->m_pBuffer, block->m_pVM->m_size, &listing);
            std::printf("%s:\n%s", name, listing.c_str());
        };
        list(p.name, &code);
        for (size_t i = 0; i < p.scripts.size(); ++i) list(p.scripts[i], Script_Data(static_cast<int>(i))->GetCode());
    }
    Room room(p.instances);
    CInstance self(0, 0, 100000, 0, false);
    RValue value;
    // BENCH_VM_SCALE=K runs K times the repetitions, so that a timing stands
    // out from a loaded machine's noise.
    const char* scale = std::getenv("BENCH_VM_SCALE");
    const int repetitions = p.repetitions * (scale && std::atoi(scale) > 0 ? std::atoi(scale) : 1);
    double start = CpuSeconds();
    for (int i = 0; i < repetitions; ++i) {
        value.Free();
        Code_Execute(&self, &self, &code, &value);
    }
    double seconds = CpuSeconds() - start;
    if (value.IsString())
        std::printf("%s %d %.4f \"%s\"\n", p.name, repetitions, seconds, value.GetString());
    else
        std::printf("%s %d %.4f %.17g\n", p.name, repetitions, seconds, value.GetReal());
    value.Free();
    return true;
}

// Swallows the console while the built-ins register (they print their family labels).
class QuietConsole : public tagIConsole {
public:
    int Create(const wchar_t*, bool) override { return 1; }
    void Output(const char*, ...) override {}
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: bench_vm PROGRAMS_DIR [NAME...]\n");
        return 2;
    }
    Runner_Compose();
    QuietConsole quiet;
    tagIConsole* console = dbg_csol;
    dbg_csol = &quiet;
    INITIALIZE_Code_Constant();
    InitTSLFunctions();
    dbg_csol = console;
    INITIALIZE_Variable_BuiltIn();
    Variable_Global_Init();
    bool ok = true;
    for (const Program& p : kPrograms) {
        bool wanted = argc == 2;
        for (int i = 2; i < argc; ++i) wanted = wanted || std::string(argv[i]) == p.name;
        if (wanted) ok = RunProgram(argv[1], p) && ok;
    }
    return ok ? 0 : 1;
}
