// The debugger link's commands and replies. Every reply starts with the tag and the
// word 44; every field read from a command is checked against the command's length,
// which the server has already checked against the bytes received.
#include "network/debugger_link.h"

#include <cstring>
#include <string>
#include <vector>

#include "foundation/console.h"
#include "gamedata/event.h"
#include "gamedata/object.h"
#include "gamedata/options.h"
#include "network/network_state.h"
#include "network/packet_framing.h"
#include "network/platform/server.h"
#include "runtime/command_line.h"
#include "runtime/instance.h"
#include "runtime/run_state.h"
#include "script/buffer.h"
#include "script/code.h"
#include "script/engine_state.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/script.h"
#include "script/variable_registry.h"
#include "script/vm.h"

namespace {

// Positions on the wire are a block's handle plus a byte offset: block k (from the
// VM's handles) is k << 19, so blocks up to 512 KB and 8191 blocks can be named.
constexpr int kHandleShift = 19;
// The low 19 bits, 0x7FFFF. Debug_SetBreakPoint takes a position apart with this mask and the
// shift.
constexpr uint32_t kOffsetMask = (1u << kHandleShift) - 1;

// The most answers that may wait unread on one link (or one answer of any size).
constexpr size_t kMaxUnreadAnswers = 16u << 20;

// A command carries its number in the word at byte 8. The values belong to the wire, so the gap at
// 7 must stay.
enum : uint32_t {
    kPing = 1,
    kGameStructure = 2,
    kStop = 3,
    kRun = 4,
    kStep = 5,
    kStepLine = 6,
    kBreakpoint = 8,
    kWatches = 9,
};

// Gives the handle part of a position, or 0 when there is no buffer or the handle does not fit in
// the 13 bits above the shift. Handle 8191 becomes 0xFFF80000; 8192 would be shifted out of the
// word, so it goes out as 0.
uint32_t WireHandle(const VMBuffer* code)
{
    if (code == nullptr || code->m_pBuffer == nullptr) return 0;
    const uint32_t k = VM::CodeHandle(code->m_pBuffer);
    return k < (1u << (32 - kHandleShift)) ? k << kHandleShift : 0;
}

// The reply under construction.
class Reply {
public:
    // Command 0 leaves the command word out, which gives Debug_DoPing its header of two words.
    explicit Reply(uint32_t command)
    {
        Word(kDebuggerTag);
        Word(kDebuggerCommandSize);
        if (command) Word(command);
    }
    void Word(uint32_t value) { AppendWord(m_Bytes, value); }
    // Hands back an offset, not a pointer, because the vector may move its bytes as later fields
    // are added.
    size_t Placeholder()
    {
        Word(0);
        return m_Bytes.size() - 4;
    }
    void Fill(size_t at, uint32_t value) { WriteWord(m_Bytes.data() + at, value); }
    void Bytes(const void* data, size_t n)
    {
        const uint8_t* b = static_cast<const uint8_t*>(data);
        m_Bytes.insert(m_Bytes.end(), b, b + n);
    }
    // A string: its length with the NUL, the bytes and the NUL.
    void String(const char* text)
    {
        const char* t = text ? text : "";
        // The NUL is counted: "ab" goes out as the word 3 and three bytes, a null text as the word
        // 1 and a lone NUL. No padding follows.
        const size_t n = std::strlen(t) + 1;
        Word(static_cast<uint32_t>(n));
        Bytes(t, n);
    }
    // A data block: its length, the bytes, zeros up to a multiple of 4.
    void Data(const void* data, uint32_t n)
    {
        Word(n);
        if (n) Bytes(data, n);
        // The length word keeps the unpadded size. With n = 5 this adds (4 - 1) % 4 = 3 zeros;
        // with n = 8 the outer % 4 turns 4 into 0.
        m_Bytes.resize(m_Bytes.size() + (4 - n % 4) % 4, 0);
    }
    // Never waits for the environment: what it has not read yet waits in the link's
    // queue, and a link that lets too much wait is dropped.
    void Send(kvSocket* link)
    {
        const kvSocket::Queued queued = link->SendQueued(m_Bytes.data(), m_Bytes.size(), kMaxUnreadAnswers);
        // Any result but Sent drops the link, and only Full is reported. The callers send as their
        // last act, so none of them uses the link after a drop.
        if (queued == kvSocket::Queued::Sent || link->m_pServer == nullptr) return;
        if (queued == kvSocket::Queued::Full)
            dbg_csol->Output("Debugger link dropped: it left %d MiB of answers unread\n", int(kMaxUnreadAnswers >> 20));
        link->m_pServer->DropClient(link);
    }
    size_t Size() const { return m_Bytes.size(); }

private:
    std::vector<uint8_t> m_Bytes;
};

// Reads a command's fields without ever passing its end.
class CommandReader {
public:
    CommandReader(const uint8_t* data, int size, int at) : m_Data(data), m_Size(size), m_At(at) {}
    bool Word(uint32_t* out)
    {
        // A start beyond the end gives a negative rest, which fails too. On failure neither the
        // position nor the output changes.
        if (m_Size - m_At < 4) return false;
        *out = ReadWord(m_Data + m_At);
        m_At += 4;
        return true;
    }
    bool String(std::string* out)
    {
        uint32_t n = 0;
        if (!Word(&n) || n == 0 || n > uint32_t(m_Size - m_At)) return false;
        const char* text = reinterpret_cast<const char*>(m_Data + m_At);
        // strnlen keeps a text without a NUL inside its field. The position then moves by the full
        // n, even when the text ended earlier, so the next field is read from its proper start.
        out->assign(text, strnlen(text, n));
        m_At += static_cast<int>(n);
        return true;
    }
    int Left() const { return m_Size - m_At; }

private:
    const uint8_t* m_Data;
    int m_Size;
    int m_At;
};

// Evaluates one watch expression on the dummy instance, showing no error.
RValue Evaluate(const std::string& text)
{
    // Made for the first watch and kept for later ones until Debug_CloseRemoteInterface deletes
    // it, so what one expression leaves on the instance is there for the next.
    if (g_Network.debugDummy == nullptr) g_Network.debugDummy = new CInstance(0, 0, 0, -1, false);
    RValue result(0.0);
    // Both settings are saved and put back, as they need not hold their defaults. They are
    // restored only after the inner block has destroyed the code object.
    const bool suppressed = g_Errors.g_fSuppressErrors, displayed = g_Options.option_displayerrors;
    g_Errors.g_fSuppressErrors = true;
    g_Options.option_displayerrors = false;
    {
        CCode code(text.c_str(), true);
        if (!code.Compile("execute_debug_script")) {
            // A failure becomes an ordinary string result, so Debug_GetWatches still sends one
            // answer for the watch.
            result.SetString("Unable to evaluate");
        } else {
            if (Code_Execute(g_Network.debugDummy, g_Network.debugDummy, &code, &result) == ExecStatus::Error)
                result.SetString("Unable to evaluate");
        }
    }
    g_Errors.g_fSuppressErrors = suppressed;
    g_Options.option_displayerrors = displayed;
    return result;
}

// A section: its tag, then the count of its entries (filled in once they are written).
template <class WriteEntries>
void CountedSection(Reply& reply, uint32_t tag, WriteEntries write)
{
    reply.Word(tag);
    const size_t count = reply.Placeholder();
    // write() runs before Fill stores its result, so the count is known by then and the saved
    // offset still names its word.
    reply.Fill(count, write());
}

uint32_t WriteCodeBlocks(Reply& reply)
{
    uint32_t n = 0;
    for (CCode* c = g_ScriptEngine.code.ms_pFirstCode; c != nullptr; c = c->m_pNextCode) {
        // Code without a compiled buffer is neither written nor counted, so n can be less than the
        // length of the list.
        if (c->m_pVM == nullptr || c->m_pVM->m_pBuffer == nullptr) continue;
        reply.Word(static_cast<uint32_t>(c->m_index));
        reply.String(c->m_pName);
        reply.Data(c->m_pVM->m_pBuffer, static_cast<uint32_t>(c->m_pVM->m_size));
        ++n;
    }
    return n;
}

uint32_t WriteObjects(Reply& reply)
{
    uint32_t n = 0;
    for (int i = 0; i < Object_Number(); ++i) {
        const CObjectTS* o = Object_Data(i);
        if (o == nullptr) continue;
        // Empty slots are skipped, so each entry names its own index. A negative field goes out as
        // its unsigned pattern: -1 becomes 0xFFFFFFFF.
        reply.Word(static_cast<uint32_t>(i));
        // A bit mask: a solid, persistent object that is not visible gives 1 + 4 = 5.
        reply.Word((o->IsSolid() ? 1u : 0u) | (o->IsVisible() ? 2u : 0u) | (o->IsPersistent() ? 4u : 0u));
        reply.Word(static_cast<uint32_t>(o->m_SpriteIndex));
        reply.Word(static_cast<uint32_t>(o->m_MaskIndex));
        reply.Word(static_cast<uint32_t>(o->m_Depth));
        reply.Word(static_cast<uint32_t>(o->m_ParentIndex));
        reply.String(o->m_pName);
        // One list for each type from 0 to 10, with no type word: only its place tells the reader
        // which type it is. A type without events must still write its count of 0.
        for (int type = 0; type <= 10; ++type) {
            const size_t events = reply.Placeholder();
            uint32_t defined = 0;
            for (int number = 0; number < o->GetEventCount(type); ++number) {
                const CEvent* e = o->GetEventDirect(type, number);
                const CCode* code = e ? e->GetCode() : nullptr;
                if (code == nullptr) continue;
                // The number is sent because events without code are skipped. The code index after
                // it is the one WriteCodeBlocks sends with the bytes.
                reply.Word(static_cast<uint32_t>(number));
                reply.Word(static_cast<uint32_t>(code->m_index));
                reply.Word(WireHandle(code->m_pVM));
                reply.String(code->m_pName);
                ++defined;
            }
            reply.Fill(events, defined);
        }
        ++n;
    }
    return n;
}

uint32_t WriteScripts(Reply& reply)
{
    uint32_t n = 0;
    for (int i = 0; i < Script_Number(); ++i) {
        const CScript* s = Script_Exists(i) ? Script_Data(i) : nullptr;
        // A script without code still gets an entry, with handle 0.
        if (s == nullptr || s->m_index < 0) continue;
        reply.Word(static_cast<uint32_t>(s->m_index));
        reply.Word(WireHandle(s->m_pCode ? s->m_pCode->m_pVM : nullptr));
        reply.String(Script_Name(i));
        ++n;
    }
    return n;
}

void WriteNameSection(Reply& reply)
{
    reply.Word(0x46554E43);  // "FUNC"
    // The counts in this section are written up front, so each pass of its loops must add exactly
    // one entry. Functions and built-in variables carry no number; their place in the list stands
    // for it.
    reply.Word(static_cast<uint32_t>(g_ScriptEngine.functions.the_numb));
    for (int i = 0; i < g_ScriptEngine.functions.the_numb; ++i)
        reply.String(g_ScriptEngine.functions.the_functions[i].f_name);
    reply.Word(static_cast<uint32_t>(g_ScriptEngine.variables.builtin_numb));
    for (int i = 0; i < g_ScriptEngine.variables.builtin_numb; ++i)
        reply.String(g_ScriptEngine.variables.builtin_variables[i].name);
    reply.Word(static_cast<uint32_t>(g_ScriptEngine.variables.VarNumb));
    for (int i = 0; i < g_ScriptEngine.variables.VarNumb; ++i) {
        reply.Word(static_cast<uint32_t>(Code_Variable_Find(g_ScriptEngine.variables.VarNames[i])));
        reply.String(g_ScriptEngine.variables.VarNames[i]);
    }
    // The string table's handle is 1; each string's handle is its id.
    const int strings = VM_ConstantStringCount();
    reply.Word(1);
    reply.Word(static_cast<uint32_t>(strings));
    // A missing string is sent as an empty one, not skipped, because the count is already out.
    for (int i = 0; i < strings; ++i) {
        const RefString* text = VM_ConstantString(i);
        reply.Word(static_cast<uint32_t>(i));
        reply.String(text ? text->Text() : "");
    }
}

}  // namespace

void Debug_InitRemoteInterface()
{
    // A second call while the server is open does nothing, so the pointer to it is not
    // overwritten.
    if (g_CommandLine.g_DebuggerPort <= 0 || g_Network.debugServer) return;
    kvServer* server = new kvServer();
    if (server->Init(eSocketType_TCP, g_CommandLine.g_DebuggerPort, server->m_MaxClients, true) != 0) {
        dbg_csol->Output("Debugger link: cannot listen on 127.0.0.1 port %d\n", g_CommandLine.g_DebuggerPort);
        delete server;
        return;
    }
    // Stored only once it listens, so TickDebugger needs no other test than the null pointer.
    g_Network.debugServer = server;
    dbg_csol->Output("Debugger link listening on 127.0.0.1 port %d\n", g_CommandLine.g_DebuggerPort);
}

void Debug_CloseRemoteInterface()
{
    delete g_Network.debugServer;
    // Cleared so that TickDebugger stops polling and Debug_InitRemoteInterface can open the link
    // again.
    g_Network.debugServer = nullptr;
    delete g_Network.debugDummy;
    g_Network.debugDummy = nullptr;
}

void TickDebugger()
{
    if (g_Network.debugServer == nullptr) return;
    // The breakpoint words are out of the code during the poll, so a block copied by
    // WriteCodeBlocks shows its real instructions. They must be written back afterwards or no
    // breakpoint would be hit.
    VM::ClearBreakpointsFromMemory();
    g_Network.debugServer->Process();
    VM::WriteBreakpointsToMemory();
}

void Debug_HandleCommand(kvSocket* link, const uint8_t* command, int size)
{
    // Fixed commands need all 44 bytes, which covers the fields read below, up to byte 19. Watches
    // may be shorter, as Debug_GetWatches checks each field itself.
    if (size < int(kDebuggerCommandSize) && ReadWord(command + 8) != kWatches) return;
    const uint32_t number = ReadWord(command + 8);
    switch (number) {
    case kPing: Debug_DoPing(link); break;
    case kGameStructure: Debug_SendGameStructure(link); break;
    case kStop: Debug_StartStopTarget(true); break;
    case kRun: Debug_StartStopTarget(false); break;
    case kStep: Debug_DoSingleStep(false); break;
    case kStepLine: Debug_DoSingleStep(true); break;
    // Bit 0 of the word at byte 16 chooses between setting (1) and clearing (0); its other bits
    // are ignored.
    case kBreakpoint: Debug_SetBreakPoint(ReadWord(command + 12), (ReadWord(command + 16) & 1) != 0); break;
    case kWatches: Debug_GetWatches(link, command, size); break;
    default: break;  // 7 and unknown numbers are ignored
    }
}

void Debug_LinkLost()
{
    // With nobody left to send a run command, a remaining breakpoint or pause could hold the game
    // for good.
    Debug_DeleteALLBreakPoints();
    Debug_StartStopTarget(false);
}

void Debug_StartStopTarget(bool paused)
{
    g_Run.Run_Paused = paused;
    // Stopping and running alike forget a line step under way and the place it started from.
    g_ScriptEngine.debugger.g_SingleStepCurrentLine = -1;
    g_ScriptEngine.debugger.g_SingleStepCurrentScript = nullptr;
    g_ScriptEngine.debugger.g_DoLineSingleStep = false;
}

void Debug_DoSingleStep(bool byLine)
{
    if (!byLine) {
        // This step only raises its flag and leaves the pause as it is, while the line step below
        // lifts the pause.
        g_ScriptEngine.debugger.g_DoSingleStep = true;
        return;
    }
    g_ScriptEngine.debugger.g_DoLineSingleStep = true;
    // Line -1 and no script remain as the starting place when no code is executing.
    g_ScriptEngine.debugger.g_SingleStepCurrentLine = -1;
    g_ScriptEngine.debugger.g_SingleStepCurrentScript = nullptr;
    if (const VMExec* e = g_ScriptEngine.vm.g_pCurrentExec) {
        // The text is stored first because the line lookup below takes it as an argument.
        g_ScriptEngine.debugger.g_SingleStepCurrentScript = VM_RunningDebugText(e);
        g_ScriptEngine.debugger.g_SingleStepCurrentLine = VM::DebugLineNumber(
            VM::DebugInfo(VM_RunningDebugTable(e), e->pc), g_ScriptEngine.debugger.g_SingleStepCurrentScript);
    }
    g_Run.Run_Paused = false;
}

// Position 0x00100010, for example, is block 0x00100010 >> 19 = 2 at byte offset 0x10.
void Debug_SetBreakPoint(uint32_t position, bool set)
{
    // A position that names no instruction of an announced block is ignored.
    uint32_t* address = VM::CodeAddress(position >> kHandleShift, position & kOffsetMask);
    if (address == nullptr) return;
    if (set)
        VM::SetBreakpoint(address);
    else
        VM::ClearBreakpoint(address);
}

void Debug_DeleteALLBreakPoints() { VM::ResetBreakpoints(); }

void Debug_DoPing(kvSocket* link)
{
    Reply reply(0);
    // While the game runs, the whole reply is 12 bytes: the tag, 44 and 0.
    reply.Word(g_Run.Run_Paused ? 1 : 0);
    if (g_Run.Run_Paused) {
        Buffer_Standard state(256, eBuffer_Format_Grow, 1);
        VM::GetRuntimeState(&state);
        // Only the bytes written so far are sent; 256 is just the buffer's starting size.
        reply.Bytes(state.m_pData, static_cast<size_t>(state.m_Position));
    }
    reply.Send(link);
}

void Debug_SendGameStructure(kvSocket* link)
{
    Reply reply(kGameStructure);
    reply.Word(0x5645525F);  // "VER_"
    reply.Word(1);
    // The lambdas append to the same reply as the section header, so the order of these calls is
    // the order on the wire.
    CountedSection(reply, 0x434F4445, [&] { return WriteCodeBlocks(reply); });  // "CODE"
    CountedSection(reply, 0x4F424A5F, [&] { return WriteObjects(reply); });     // "OBJ_"
    CountedSection(reply, 0x53435254, [&] { return WriteScripts(reply); });     // "SCRT"
    WriteNameSection(reply);
    reply.Send(link);
}

void Debug_GetWatches(kvSocket* link, const uint8_t* command, int length)
{
    // The count of watches is at byte 16 and the first entry at byte 20.
    CommandReader in(command, length, 16);
    uint32_t watches = 0;
    if (!in.Word(&watches)) return;
    Reply reply(kWatches);
    // The total is filled in last and counts the reply from its tag on: five words, or 20 bytes,
    // when no watch is answered.
    const size_t total = reply.Placeholder();
    const size_t count = reply.Placeholder();
    uint32_t answered = 0;
    // Each watch takes at least its id and a length word: the count cannot pass the bytes.
    for (uint32_t i = 0; i < watches && in.Left() >= 8; ++i) {
        uint32_t id = 0;
        std::string text;
        // A damaged entry ends the loop, since the start of the next is then unknown. The answers
        // before it are still sent, with their own number as the count.
        if (!in.Word(&id) || !in.String(&text)) break;
        RValue value = Evaluate(text);
        reply.Word(id);
        if (value.kind == VALUE_STRING) {
            const uint8_t kind = 1;
            reply.Bytes(&kind, 1);
            const char* s = value.GetString();
            reply.Bytes(s ? s : "", (s ? std::strlen(s) : 0) + 1);
        } else {
            const uint8_t kind = 0;
            // Kinds other than a string go out as a double, so the answer takes 4 + 1 + 8 = 13
            // bytes, without padding.
            const double real = value.GetReal();
            reply.Bytes(&kind, 1);
            reply.Bytes(&real, sizeof real);
        }
        // Freed only now, because the text was read from the value while the reply copied it.
        value.Free();
        ++answered;
    }
    reply.Fill(count, answered);
    reply.Fill(total, static_cast<uint32_t>(reply.Size()));
    reply.Send(link);
}
