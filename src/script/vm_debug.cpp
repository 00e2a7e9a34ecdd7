// The interpreter's debugger hooks: breakpoints patched into bytecode, the
// map from bytecode offsets to source lines, and the run-time state record.
#include <cstring>
#include <vector>

#include "foundation/text.h"
#include "script/buffer.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/instance_world.h"
#include "script/opcodes.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_fast.h"

// Keeps the debugger's table of breakpoints, maps bytecode positions to source text, and writes
// the running code's state to a buffer. A breakpoint passes through two stages: SetBreakpoint
// records an address with the word found there, and WriteBreakpointsToMemory later puts the marker
// word in its place, which ClearBreakpointsFromMemory undoes from the recorded word. An entry with
// a null address is free. Code blocks are named to the outside by handles, which CodeHandle gives
// out and CodeAddress turns back into addresses.
void VM::Init() { ResetBreakpoints(); }

void VM::Quit() {}

void VM::ResetBreakpoints()
{
    for (Breakpoint& b : g_ScriptEngine.debugger.m_breakpoints) b = Breakpoint{0, nullptr};
}

void VM::SetBreakpoint(uint32_t* address)
{
    if (!address) return;
    // An address gets one entry only: a second one made while the marker is in the code would save
    // the marker as the word to put back.
    for (const Breakpoint& b : g_ScriptEngine.debugger.m_breakpoints)
        if (b.address == address) return;
    // Patching an operand word would change an instruction's data instead of stopping at it, so
    // only the start of an instruction is taken.
    if (!CCode::IsInstructionAddress(address)) return;
    // The first free entry is used; when none is free, the request is dropped without a sign to
    // the caller.
    for (Breakpoint& b : g_ScriptEngine.debugger.m_breakpoints) {
        if (!b.address) {
            b = Breakpoint{*address, address};
            return;
        }
    }
}

// Frees the entry only and leaves the bytecode as it is. The saved word goes with the entry, so a
// patched word has to be restored before this call.
void VM::ClearBreakpoint(uint32_t* address)
{
    for (Breakpoint& b : g_ScriptEngine.debugger.m_breakpoints)
        if (address && b.address == address) b = Breakpoint{0, nullptr};
}

// The original words were saved when the breakpoints were set, so a second call in a row patches
// the same words again and loses nothing.
void VM::WriteBreakpointsToMemory()
{
    for (const Breakpoint& b : g_ScriptEngine.debugger.m_breakpoints) {
        if (!b.address) continue;
        *b.address = VM_BREAKPOINT_WORD;
        g_ScriptEngine.debugger.g_VMBreakpointsInCode = true;
    }
}

void VM::ClearBreakpointsFromMemory()
{
    for (int i = kMaxBreakpoints - 1; i >= 0; --i)
        if (g_ScriptEngine.debugger.m_breakpoints[i].address)
            *g_ScriptEngine.debugger.m_breakpoints[i].address = g_ScriptEngine.debugger.m_breakpoints[i].savedWord;
    g_ScriptEngine.debugger.g_VMBreakpointsInCode = false;
}

// Drops what refers to the words from begin up to, but not including, end. Nothing is written
// through the dropped addresses. A handle's place is set to null rather than erased, since erasing
// it would shift the number of each later handle.
void VM::ForgetBreakpoints(const uint32_t* begin, const uint32_t* end)
{
    for (Breakpoint& b : g_ScriptEngine.debugger.m_breakpoints)
        if (b.address && b.address >= begin && b.address < end) b = Breakpoint{0, nullptr};
    for (const uint32_t*& words : g_ScriptEngine.debugger.codeHandles)
        if (words >= begin && words < end) words = nullptr;
}

// A handle is the block's index in the list plus one, which leaves 0 for no code. A block seen
// before gets its old handle again; a new one goes at the end, so a forgotten handle is not given
// to other code.
uint32_t VM::CodeHandle(const uint32_t* words)
{
    if (!words) return 0;
    for (size_t i = 0; i < g_ScriptEngine.debugger.codeHandles.size(); ++i)
        if (g_ScriptEngine.debugger.codeHandles[i] == words) return static_cast<uint32_t>(i + 1);
    g_ScriptEngine.debugger.codeHandles.push_back(words);
    return static_cast<uint32_t>(g_ScriptEngine.debugger.codeHandles.size());
}

// Takes a byte offset but steps in words: offset 8 is the third word of the block. An unknown or
// forgotten handle, an offset inside a word, or a word that starts no instruction gives null.
uint32_t* VM::CodeAddress(uint32_t handle, uint32_t byteOffset)
{
    if (handle == 0 || handle > g_ScriptEngine.debugger.codeHandles.size() ||
        !g_ScriptEngine.debugger.codeHandles[handle - 1] || byteOffset % 4)
        return nullptr;
    uint32_t* address = const_cast<uint32_t*>(g_ScriptEngine.debugger.codeHandles[handle - 1]) + byteOffset / 4;
    return CCode::IsInstructionAddress(address) ? address : nullptr;
}

VMDebugInfo* VM::DebugInfo(VMBuffer* table, int pc)
{
    if (!table || !table->m_pBuffer) return nullptr;
    VMDebugInfo* entries = reinterpret_cast<VMDebugInfo*>(table->m_pBuffer);
    const int count = table->m_size / static_cast<int>(sizeof(VMDebugInfo));
    VMDebugInfo* found = nullptr;
    // Finds the last entry at or before pc and relies on the table being sorted by codeOffset, as
    // it stops at the first larger one. With offsets 0, 12 and 40, pc 20 gives the entry at 12; a
    // pc below the first offset gives null.
    for (int i = 0; i < count && entries[i].codeOffset <= pc; ++i) found = &entries[i];
    return found;
}

int VM::DebugLineNumber(VMDebugInfo* entry, const char* text)
{
    if (!entry) return -1;
    const int length = text ? static_cast<int>(std::strlen(text)) : 0;
    int limit = entry->sourceOffset;
    // An offset past the text is pulled back to its last character; with an empty text that makes
    // the limit -1, and the line is unknown.
    if (length < limit) limit = length - 1;
    if (limit < 0) return -1;
    // Lines count from 0: in "a\nb\nc" the offset 4 has two line feeds before it and gives 2.
    int line = 0;
    for (int i = 0; i < limit; ++i)
        if (text[i] == '\n') ++line;
    return line;
}

const char* VM::DebugLine(VMDebugInfo* entry, const char* text)
{
    // The result lives in this one buffer, so the next call overwrites it; a caller that keeps the
    // line has to copy it.
    static char line[256];
    if (!entry || !text) return "<unknown source line>";
    // Walk as many characters as the source offset, remembering where the
    // line after each line feed starts.
    const int characters = utf8_strlen(text);
    int steps = entry->sourceOffset;
    if (characters < steps) steps = characters - 1;
    const char* cursor = text;
    const char* start = text;
    // For "ab\ncd" and offset 4 the walk passes the line feed, sets start to the "c" and the copy
    // below gives "cd". An offset on the line feed itself still belongs to the line it ends.
    for (int i = 0; i < steps && *cursor; ++i) {
        if (utf8_extract_char(&cursor) == '\n') start = cursor;
    }
    // Copy the line up to its end (a carriage return or a line feed), the end
    // of the text, or the last whole character that fits the buffer.
    size_t n = 0;
    cursor = start;
    while (*cursor && *cursor != '\r' && *cursor != '\n') {
        const char* next = cursor;
        utf8_extract_char(&next);
        size_t size = static_cast<size_t>(next - cursor);
        if (n + size > sizeof line - 1) break;
        std::memcpy(line + n, cursor, size);
        n += size;
        cursor = next;
    }
    line[n] = 0;
    return line;
}

namespace {

void WriteU32(IBuffer* buffer, double value)
{
    RValue v(value);
    buffer->Write(eBuffer_U32, &v);
}

void WriteF32(IBuffer* buffer, double value)
{
    RValue v(value);
    buffer->Write(eBuffer_F32, &v);
}

// The value of a built-in variable of the instance (0 when it has none).
double BuiltIn(CInstance* instance, const char* name, int index = 0)
{
    int slot = Variable_BuiltIn_Find(name);
    if (slot < 0 || !g_ScriptEngine.variables.builtin_variables[slot].f_getroutine) return 0;
    RValue v;
    if (!g_ScriptEngine.variables.builtin_variables[slot].f_getroutine(instance, index, &v)) return 0;
    // The number is read before Free, which may release what the value holds.
    double real = v.GetReal();
    v.Free();
    return real;
}

// One value of the state record: the variable to read, and whether it is written as a 32-bit float
// or as an unsigned integer.
struct StateField {
    const char* name;
    bool isFloat;
};

// The order of the rows in this and the following tables is the order of the values in the record,
// which carries no names; moving a row or changing its type changes the layout for the reader.
const StateField kBeforeAlarms[] = {
    {"id", false},
    {"object_index", false},
    {"x", true},
    {"y", true},
    {"direction", true},
    {"friction", true},
    {"gravity", true},
    {"gravity_direction", true},
    {"hspeed", true},
    {"vspeed", true},
    {"speed", true},
    {"xprevious", true},
    {"yprevious", true},
    {"sprite_index", false},
    {"image_alpha", true},
    {"image_angle", true},
    {"image_blend", false},
    {"image_index", true},
    {"image_number", false},
    {"image_speed", true},
    {"image_xscale", true},
    {"image_yscale", true},
};
const StateField kPath[] = {
    {"path_index", false}, {"path_position", true}, {"path_positionprevious", true}, {"path_endaction", false},
    {"path_scale", true},  {"path_speed", true},    {"path_orientation", true},
};
// The body's values in their rows; 0 for an instance without a body, and for the values
// that need a world in a room without one.
const StateField kPhysics[] = {
    {"phy_active", false},
    {"phy_fixed_rotation", false},
    {"phy_angular_velocity", true},
    {"phy_linear_velocity_x", true},
    {"phy_linear_velocity_y", true},
    {"phy_speed_x", true},
    {"phy_speed_y", true},
    {"phy_position_x", true},
    {"phy_position_y", true},
    {"phy_rotation", true},
    {"phy_bullet", false},
    {"phy_com_x", true},
    {"phy_com_y", true},
    {"phy_dynamic", false},
    {"phy_kinematic", false},
    {"phy_inertia", true},
    {"phy_mass", true},
    {"phy_sleeping", false},
};
const StateField kTimeline[] = {
    {"timeline_index", false},   {"timeline_running", false}, {"timeline_speed", true},
    {"timeline_position", true}, {"timeline_loop", false},
};

template <size_t N>
void WriteFields(IBuffer* buffer, CInstance* instance, const StateField (&fields)[N])
{
    for (const StateField& f : fields) {
        double v = BuiltIn(instance, f.name);
        if (f.isFloat)
            WriteF32(buffer, v);
        else
            WriteU32(buffer, v);
    }
}

}  // namespace

// Writes 64 values: 22 before the alarms, the 12 alarms, 7 for the path, 18 for physics and 5 for
// the timeline. Variables without a value are written as 0, so the count stays the same for each
// instance.
void VM::WriteInstanceBuiltInVariables(IBuffer* buffer, CInstance* instance)
{
    WriteFields(buffer, instance, kBeforeAlarms);
    for (int i = 0; i < 12; ++i) WriteU32(buffer, BuiltIn(instance, "alarm", i));
    WriteFields(buffer, instance, kPath);
    WriteFields(buffer, instance, kPhysics);
    WriteFields(buffer, instance, kTimeline);
}

void VM::GetRuntimeState(IBuffer* buffer)
{
    VMExec* e = g_ScriptEngine.vm.g_pCurrentExec;
    if (!e) {
        // With no code running, this one value stands where the code handle would be and ends the
        // record, so a reader must test it before reading on.
        WriteU32(buffer, 4294967295.0);
        return;
    }
    WriteU32(buffer, CodeHandle(e->Code()));
    WriteU32(buffer, e->pc);
    WriteU32(buffer, e->self ? g_InstanceWorld.id(e->self) : 0);
    WriteU32(buffer, e->other ? g_InstanceWorld.id(e->other) : 0);
    WriteInstanceBuiltInVariables(buffer, e->self);
}
