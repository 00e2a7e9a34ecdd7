// The bytecode, string, variable and function tables: the code chunk's blocks, the
// string table, the variable and function reference chains that are resolved into
// variable ids and function indexes, and the string operands that become text ids.
//
// Every instruction start of every block is recorded with its kind, so that each
// reference of a chain must land on an instruction of the right kind, no operand is
// patched twice (a chain that loops or runs long is caught), and at the end every
// variable, call and string operand of the code has been resolved exactly once.
#include "gamedata/code_tables.h"

#include "foundation/console.h"
#include "gamedata/game_format.h"
#include "gamedata/loader.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/opcodes.h"
#include "script/variable_registry.h"
#include "script/vm.h"
#include "script/vm_gamefile.h"

#include <cstdio>
#include <vector>

namespace {

// The tables live in g_Loader.code.
std::vector<KVCode>& s_blocks = g_Loader.code.s_blocks;
std::vector<KVCode*>& s_blockPointers = g_Loader.code.s_blockPointers;
std::vector<const char*>& s_strings = g_Loader.code.s_strings;
std::vector<uint32_t>& s_stringLengths = g_Loader.code.s_stringLengths;

// What kind of instruction starts at a word of the file, and whether its operand has
// been resolved.
enum : uint8_t {
    kNotAnInstruction = 0,
    kPlainInstruction,
    kVariableInstruction,  // operand: a variable reference
    kCallInstruction,      // operand: a callable reference
    kStringInstruction,    // operand: a string-table index
    kResolved = 0x80,
};
std::vector<uint8_t>& s_wordKind = g_Loader.code.s_wordKind;
uint32_t (&s_count)[5] = g_Loader.code.s_count;
bool& s_codeLoaded = g_Loader.code.s_codeLoaded;
std::vector<int>& s_globalDeclarations = g_Loader.code.s_globalDeclarations;

uint8_t KindOf(uint32_t word)
{
    if (!VM_HasOperand(word)) return kPlainInstruction;
    if (VM_Opcode(word) == eVM_Call) return kCallInstruction;
    switch (VM_Type1(word)) {
    case eVM_Variable: return kVariableInstruction;
    case eVM_String: return kStringInstruction;
    default: return kPlainInstruction;
    }
}

const char* KindName(uint8_t kind)
{
    switch (kind & ~kResolved) {
    case kVariableInstruction: return "variable";
    case kCallInstruction: return "call";
    case kStringInstruction: return "string";
    default: return "plain";
    }
}

// An unresolvable name fails the load: the message through Error_Show as an
// aborting error (the run ends with status 1), and the walk stops.
bool FailOnName(GameFileView& file, const char* format, const char* name)
{
    char text[1100];
    std::snprintf(text, sizeof text, format, name ? name : "");
    Error_Show(text, true);
    return file.Fault("%s", text);
}

struct ChainRules {
    const char* what;         // "variable" / "function"
    uint8_t kind;             // the instruction kind every reference must have
    const char* missingText;  // the message for an unresolvable name
};

// Walks one entry's chain: count references, the first at `first`; each operand word
// holds the distance to the next reference (link(old)) and gets patch(old).
template <class Link, class Patch>
bool WalkChain(GameFileView& file, const ChainRules& rules, const char* name, uint32_t count, uint32_t first, Link link,
               Patch patch)
{
    if (count > s_count[rules.kind])
        return file.Fault("%s %s claims %u references, the code has %u %s instructions", rules.what, name, count,
                          s_count[rules.kind], KindName(rules.kind));
    int64_t ref = first;
    for (uint32_t k = 0; k < count; ++k) {
        if (ref < 0 || ref >= int64_t(file.length()) || ref % 4 != 0 ||
            (s_wordKind[size_t(ref / 4)] & ~kResolved) != rules.kind)
            return file.Fault("%s %s: reference %u of %u at offset %lld is not a %s instruction", rules.what, name,
                              k + 1, count, static_cast<long long>(ref), KindName(rules.kind));
        uint8_t& kind = s_wordKind[size_t(ref / 4)];
        if (kind & kResolved)
            return file.Fault("%s %s: reference %u of %u comes back to offset %lld, already resolved", rules.what, name,
                              k + 1, count, static_cast<long long>(ref));
        const uint32_t operand = uint32_t(ref) + 4;
        const uint32_t old = file.u32(operand);
        file.PutU32(operand, patch(old));
        kind |= kResolved;
        ref += link(old);
    }
    return !file.Failed();
}

template <class Resolve, class Link, class Patch>
bool LoadReferenceChunk(GameFileView& file, uint32_t body, uint32_t size, const ChainRules& rules, Resolve resolve,
                        Link link, Patch patch)
{
    if (size % gamefile::kVariEntrySize != 0)
        return file.Fault("%s chunk of %u bytes is not a whole number of 12-byte entries", rules.what, size);
    for (uint32_t at = body; at < body + size; at += gamefile::kVariEntrySize) {
        const char* name = file.StringAt(at);
        const uint32_t count = file.u32(at + 4);
        const uint32_t first = file.u32(at + 8);
        if (file.Failed()) return false;
        if (count > 0 && !s_codeLoaded)
            return file.Fault("%s %s has references but no code chunk comes before it", rules.what, name ? name : "");
        int id = name && *name ? resolve(name) : -1;
        if (id < 0) return FailOnName(file, rules.missingText, name);
        if (!WalkChain(file, rules, name, count, first, link, [&](uint32_t old) { return patch(old, id); }))
            return false;
    }
    return true;
}

}  // namespace

void Code_ResetTables() { g_Loader.code = CodeTableState{}; }

namespace {

// Code blocks read the tables from the start (tests fill them by hand, without a load).
struct CodeBlockReaderInstaller {
    CodeBlockReaderInstaller() { GameFile_SetCodeBlockReader(Loader_CodeBlock); }
} s_codeBlockReaderInstaller;

}  // namespace

bool Code_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    if (s_codeLoaded) return file.Fault("the file has a second code chunk");
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    s_wordKind.assign(file.length() / 4 + 1, kNotAnInstruction);
    s_blocks.assign(list.Count(), KVCode{});
    s_blockPointers.assign(list.Count(), nullptr);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t rec = list.At(i);
        if (rec == 0) continue;
        if (rec % 4 != 0) return file.Fault("code block %u at offset %u is not on a word boundary", i, rec);
        KVCode& block = s_blocks[i];
        block.pName = file.StringAt(rec);
        block.length = file.s32(rec + 4);
        block.fileOffset = rec + 8;
        if (file.Failed()) return false;
        if (block.length < 0 || block.length % 4 != 0 || !file.Contains(block.fileOffset, uint32_t(block.length)))
            return file.Fault("code block %u (%s) claims %d bytes of instructions at offset %u", i,
                              block.pName ? block.pName : "", block.length, block.fileOffset);
        for (uint32_t pos = 0; pos < uint32_t(block.length);) {
            const uint32_t word = file.u32(block.fileOffset + pos);
            const uint32_t next = pos + 4 + uint32_t(VM_OperandSize(word));
            if (next > uint32_t(block.length))
                return file.Fault("code block %u (%s): the instruction at offset %u runs past the block's end", i,
                                  block.pName ? block.pName : "", block.fileOffset + pos);
            uint8_t& kind = s_wordKind[(block.fileOffset + pos) / 4];
            if (kind == kNotAnInstruction) {
                kind = KindOf(word);
                ++s_count[kind];
            }
            pos = next;
        }
        block.pCode = reinterpret_cast<uint32_t*>(file.data() + block.fileOffset);
        s_blockPointers[i] = &block;
    }
    g_Loader.code.g_ppKVCode = s_blockPointers.data();
    g_Loader.code.g_nKVCode = int(list.Count());
    s_codeLoaded = true;
    return true;
}

bool String_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    s_strings.assign(list.Count(), nullptr);
    s_stringLengths.assign(list.Count(), 0);
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t at = list.At(i);
        if (at == 0) continue;
        const uint32_t length = file.u32(at);
        if (!file.Contains(at + 4, uint64_t(length) + 1) || file.u8(at + 4 + length) != 0)
            return file.Fault("string %u at offset %u: its length %u does not end on its terminator", i, at, length);
        s_strings[i] = reinterpret_cast<const char*>(file.data() + at + 4);
        s_stringLengths[i] = length;
    }
    g_Loader.code.g_ppKVString = s_strings.data();
    g_Loader.code.g_KVStringCount = int(list.Count());
    return !file.Failed();
}

bool VARI_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    static const ChainRules rules{"variable", kVariableInstruction, "Error on load\nUnable to find variable %s\n"};
    return LoadReferenceChunk(
        file, body, size, rules, [](const char* name) { return Code_Variable_Find(name); },
        // The low 29 bits, signed, are the distance to the next reference.
        [](uint32_t old) { return int64_t(int32_t(old << 3) >> 3); },
        // The kind bits (29-31) stay; the id goes into the low 29 bits.
        [](uint32_t old, int id) { return (old & ~VM_VAR_ID_MASK) | (uint32_t(id) & VM_VAR_ID_MASK); });
}

bool GLOB_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    const uint32_t count = file.u32(body);
    if (size < 4 || uint64_t(count) * 4 > size - 4)
        return file.Fault("the globalvar chunk's %u names do not fit its %u bytes", count, size);
    s_globalDeclarations.clear();
    for (uint32_t i = 0; i < count; ++i) {
        const char* name = file.StringAt(body + 4 + 4 * i);
        if (!name) return file.Fault("globalvar name %u has no text", i);
        s_globalDeclarations.push_back(Variable_FindName(name));
    }
    return !file.Failed();
}

void Code_DeclareGlobals()
{
    for (int id : s_globalDeclarations) Variable_Global_Declare(id);
}

bool FUNC_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    static const ChainRules rules{"function", kCallInstruction, "Error on load\nUnable to find function %s\n"};
    return LoadReferenceChunk(
        file, body, size, rules,
        [](const char* name) {
            int index = -1;
            return Code_Function_Find(name, &index) ? index : -1;
        },
        [](uint32_t old) { return int64_t(int32_t(old)); }, [](uint32_t, int index) { return uint32_t(index); });
}

bool Code_Patch(GameFileView& file, uint32_t body, uint32_t size)
{
    if (!s_codeLoaded) return file.Fault("the code chunk was not read by the header pass");
    for (int i = 0; i < g_Loader.code.g_nKVCode; ++i) {
        const KVCode* block = g_Loader.code.g_ppKVCode[i];
        if (!block) continue;  // a null entry of the list is a gap
        for (uint32_t pos = 0; pos < uint32_t(block->length);) {
            const uint32_t at = block->fileOffset + pos;
            const uint32_t word = file.u32(at);
            uint8_t& kind = s_wordKind[at / 4];
            if (kind == kStringInstruction) {
                const uint32_t index = file.u32(at + 4);
                if (index >= uint32_t(g_Loader.code.g_KVStringCount) || !s_strings[index])
                    return file.Fault("code block %s: the string operand at offset %u names string %u of %d",
                                      block->pName ? block->pName : "", at + 4, index, g_Loader.code.g_KVStringCount);
                file.PutU32(at + 4, uint32_t(VM_AddConstantString(s_strings[index], int(s_stringLengths[index]))));
                kind |= kResolved;
            }
            pos += 4 + uint32_t(VM_OperandSize(word));
        }
    }
    return !file.Failed();
}

bool Code_CheckResolved(GameFileView& file)
{
    for (size_t w = 0; w < s_wordKind.size(); ++w) {
        const uint8_t kind = s_wordKind[w];
        if (kind == kVariableInstruction || kind == kCallInstruction)
            return file.Fault("the %s instruction at offset %zu is in no %s chunk entry", KindName(kind), w * 4,
                              kind == kCallInstruction ? "function" : "variable");
    }
    return true;
}
