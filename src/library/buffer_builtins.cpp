// The buffer built-ins: each checks its argument count, the kinds of its
// arguments and the buffer id, in that order, reports misuse as a non-fatal
// run-time error and otherwise calls the buffer.
#include "library/buffer_builtins.h"

#include <cstring>

#include "library/buffer_table.h"
#include "script/buffer.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

namespace {

// Connects script calls to buffers: the arguments are checked against a string of kinds, the id is
// looked up in the buffer table, and the remaining arguments are truncated and handed to the
// buffer. Most functions with a numeric result set it to -1 before the checks, so an early exit
// needs no further work. Loading and decoding either fill an existing buffer or make a new one
// that StoreLoaded puts into the table. InitBufferFunctions must run before scripts can reach any
// of this by name.
eBuffer_Type TypeArg(int argc, const RValue* args, int i)
{
    return static_cast<eBuffer_Type>(Arg_Trunc(argc, args, i));
}

// The buffer named by argument i, or null after reporting the message.
IBuffer* BufferArg(int argc, const RValue* args, int i, const char* message = "Illegal Buffer Index")
{
    // The id is truncated first, so 2.9 names buffer 2.
    IBuffer* buffer = GetIBuffer(Arg_Trunc(argc, args, i));
    if (!buffer) Error_Show_Action(message, false);
    return buffer;
}

// Checks the arguments and finds the buffer of the first one.
IBuffer* CheckedBuffer(int argc, const RValue* args, const char* kinds)
{
    // The lookup runs only after the kinds have passed, so one bad call does not report both
    // errors.
    return Arg_CheckKinds(argc, args, kinds) ? BufferArg(argc, args, 0) : nullptr;
}

// A buffer made by a load or a decode takes a slot only when that worked.
void StoreLoaded(RValue& result, Buffer_Standard* buffer, bool loaded)
{
    if (!loaded) {
        delete buffer;
        Error_Show_Action("Cannot load buffer file", false);
        return;
    }
    // AllocBuffer may move the table when it grows, so the id is fetched before g_Buffers is read.
    // Storing the pointer makes the table its owner, and Buffer_Reset or FreeIBuffer deletes it.
    int id = AllocBuffer();
    g_BufferTable.g_Buffers[id] = buffer;
    Result_Real(result, id);
}

BUILTIN(F_BUFFER_Write)
{
    Result_Real(result, -1);
    // The value is passed on unconverted, since the type decides whether it is read as text or as
    // a number. A script sees the buffer's status, or -1 when a check failed.
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rr*"))
        Result_Real(result, buffer->Write(TypeArg(argc, args, 1), &args[2]));
}

BUILTIN(F_BUFFER_Read)
{
    // The status is dropped: a script can't tell a failed read from a stored 0 by the result, as
    // IBuffer::Read leaves 0 in both cases.
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rr")) buffer->Read(TypeArg(argc, args, 1), &result);
}

BUILTIN(F_BUFFER_Poke)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrrr"))
        buffer->Poke(Arg_Trunc(argc, args, 1), TypeArg(argc, args, 2), &args[3]);
}

BUILTIN(F_BUFFER_Peek)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr"))
        buffer->Peek(Arg_Trunc(argc, args, 1), TypeArg(argc, args, 2), &result);
}

BUILTIN(F_BUFFER_Seek)
{
    // Stays -1 when a check fails; otherwise it becomes the position after clamping, which may
    // differ from the one asked for.
    Result_Real(result, -1);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr"))
        Result_Real(result,
                    buffer->Seek(static_cast<eBuffer_Seek>(Arg_Trunc(argc, args, 1)), Arg_Trunc(argc, args, 2)));
}

BUILTIN(F_BUFFER_Save)
{
    // Passes 0 and -1 where buffer_save_ext lets the script choose both values.
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rs")) buffer->Save(Arg_Text(argc, args, 1), 0, -1);
}

BUILTIN(F_BUFFER_Save_Ext)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rsrr"))
        buffer->Save(Arg_Text(argc, args, 1), Arg_Trunc(argc, args, 2), Arg_Trunc(argc, args, 3));
}

BUILTIN(F_BUFFER_Load)
{
    // Remains the result when the kinds don't match or the load fails, so a script can test for -1
    // before using the id.
    Result_Real(result, -1);
    if (!Arg_CheckKinds(argc, args, "s")) return;
    auto* buffer = new Buffer_Standard();
    StoreLoaded(result, buffer, buffer->Load(Arg_Text(argc, args, 0), 0, -1, 0));
}

BUILTIN(F_BUFFER_Load_Ext)
{
    // Loads into a buffer that already exists, so no slot is taken and no id is returned. The
    // script's third argument takes the place of the 0 that buffer_load passes last.
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rsr"))
        buffer->Load(Arg_Text(argc, args, 1), 0, -1, Arg_Trunc(argc, args, 2));
}

BUILTIN(F_BUFFER_Copy)
{
    // The kinds of all five arguments are checked before either lookup, and a bad source is
    // reported before a bad destination.
    if (!Arg_CheckKinds(argc, args, "rrrrr")) return;
    IBuffer* source = BufferArg(argc, args, 0, "Illegal Source Buffer Index");
    if (!source) return;
    IBuffer* destination = BufferArg(argc, args, 3, "Illegal Destination Buffer Index");
    if (!destination) return;
    // Compares the buffers rather than the arguments, so ids 1 and 1.7 count as the same one.
    if (source == destination) {
        Error_Show_Action("Source and Destination buffers can't be the same", false);
        return;
    }
    source->Copy(Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 2), destination, Arg_Trunc(argc, args, 4));
}

BUILTIN(F_BUFFER_Fill)
{
    // The order changes on the way: the script's fifth argument becomes the second one of Fill,
    // ahead of the type and the value.
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrrrr"))
        buffer->Fill(Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 4), TypeArg(argc, args, 2), &args[3], -1, true);
}

BUILTIN(F_BUFFER_Get_Size)
{
    Result_Real(result, -1);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "r")) Result_Real(result, buffer->m_Size);
}

BUILTIN(F_BUFFER_Tell)
{
    Result_Real(result, -1);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "r")) Result_Real(result, buffer->m_Position);
}

BUILTIN(F_BUFFER_Resize)
{
    IBuffer* buffer = CheckedBuffer(argc, args, "rr");
    if (!buffer) return;
    // A size that is no whole number of bytes in 1..2^31-1 would wrap the block's size.
    double size = Arg_Real(argc, args, 1);
    // Written negated so that NaN is refused as well. 0.5 is refused, 1.5 passes and truncates to
    // 1, and 2147483647.5 still fits after truncation.
    if (!(size >= 1.0 && size < 2147483648.0)) {
        Error_Show_Action("buffer_resize: Illegal size", false);
        return;
    }
    buffer->Resize(Arg_Trunc(argc, args, 1));
}

BUILTIN(F_BUFFER_MD5)
{
    // Makes the result a string even when a check fails, unlike the -1 used by the functions with
    // numeric results.
    result.SetStringRef(nullptr);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr"))
        buffer->MD5(&result, Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 2));
}

BUILTIN(F_BUFFER_SHA1)
{
    result.SetStringRef(nullptr);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr"))
        buffer->SHA1(&result, Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 2));
}

BUILTIN(F_BUFFER_Base64_Encode)
{
    // Left in place only if a check stops the call before Base64encode gets the result to fill in.
    Result_Real(result, -1);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr"))
        buffer->Base64encode(&result, Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 2));
}

BUILTIN(F_BUFFER_Base64_Decode)
{
    Result_Real(result, -1);
    if (!Arg_CheckKinds(argc, args, "s")) return;
    // Follows the same path as buffer_load: StoreLoaded either gives the new buffer a slot or
    // deletes it, with the same error message.
    auto* buffer = new Buffer_Standard();
    StoreLoaded(result, buffer, buffer->Base64decode(Arg_Text(argc, args, 0), 0, -1));
}

BUILTIN(F_BUFFER_Base64_Decode_Ext)
{
    // Decodes into an existing buffer, with the script's third argument in place of the 0 that
    // buffer_base64_decode passes.
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rsr"))
        buffer->Base64decode(Arg_Text(argc, args, 1), Arg_Trunc(argc, args, 2), -1);
}

BUILTIN(F_BUFFER_Sizeof)
{
    Result_Real(result, -1);
    // An unknown type gives 0, while -1 means that the argument itself was refused.
    if (Arg_CheckKinds(argc, args, "r")) Result_Real(result, IBuffer::SizeOf(TypeArg(argc, args, 0)));
}

BUILTIN(F_BUFFER_Get_Surface)
{
    Result_Real(result, -1);
    Error_Show_Action("Error in buffer_get_surface(): Not yet implemented.", false);
}

BUILTIN(F_BUFFER_Set_Surface)
{
    Result_Real(result, -1);
    Error_Show_Action("Error in buffer_set_surface(): Not yet implemented.", false);
}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kBufferFunctions[] = {
    {"buffer_create", F_BUFFER_Create, 3},
    {"buffer_delete", F_BUFFER_Delete, 1},
    {"buffer_write", F_BUFFER_Write, 3},
    {"buffer_read", F_BUFFER_Read, 2},
    {"buffer_poke", F_BUFFER_Poke, 4},
    {"buffer_peek", F_BUFFER_Peek, 3},
    {"buffer_seek", F_BUFFER_Seek, 3},
    {"buffer_save", F_BUFFER_Save, 2},
    {"buffer_save_ext", F_BUFFER_Save_Ext, 4},
    {"buffer_load", F_BUFFER_Load, 1},
    {"buffer_load_ext", F_BUFFER_Load_Ext, 3},
    {"buffer_copy", F_BUFFER_Copy, 5},
    {"buffer_fill", F_BUFFER_Fill, 5},
    {"buffer_get_size", F_BUFFER_Get_Size, 1},
    {"buffer_tell", F_BUFFER_Tell, 1},
    {"buffer_resize", F_BUFFER_Resize, 2},
    {"buffer_md5", F_BUFFER_MD5, 3},
    {"buffer_sha1", F_BUFFER_SHA1, 3},
    {"buffer_base64_encode", F_BUFFER_Base64_Encode, 3},
    {"buffer_base64_decode", F_BUFFER_Base64_Decode, 1},
    {"buffer_base64_decode_ext", F_BUFFER_Base64_Decode_Ext, 3},
    {"buffer_sizeof", F_BUFFER_Sizeof, 1},
    {"buffer_get_surface", F_BUFFER_Get_Surface, 5},
    {"buffer_set_surface", F_BUFFER_Set_Surface, 5},
};

}  // namespace

BUILTIN(F_BUFFER_Create)
{
    // Each refusal below leaves this -1, which is no valid id because slots count from 0.
    Result_Real(result, -1);
    // The checks are made here one by one instead of through Arg_CheckKinds, so that each message
    // names buffer_create.
    if (argc != 3) {
        Error_Show_Action("buffer_create: Illegal argument count", false);
        return;
    }
    if (!Arg_IsReal(argc, args, 0) || !Arg_IsReal(argc, args, 1) || !Arg_IsReal(argc, args, 2)) {
        Error_Show_Action("buffer_create: Illegal argument type", false);
        return;
    }
    // Tested before truncation: 0.5 bytes is refused, 1.5 makes one byte.
    // Sizes beyond 32 bits are refused rather than wrapped.
    double size = Arg_Real(argc, args, 0);
    double alignment = Arg_Real(argc, args, 2);
    if (!(size >= 1.0 && size < 2147483648.0)) {
        Error_Show_Action("buffer_create: Illegal size", false);
        return;
    }
    // The upper limit matches the largest alignment the buffer rounds to. Values between powers of
    // two are accepted and rounded up later: 3 becomes 4 and 100 becomes 128.
    if (!(alignment >= 1.0 && alignment <= 1024.0)) {
        Error_Show_Action("buffer_create: Illegal alignment size", false);
        return;
    }
    // The format is not checked: CreateBuffer makes a Buffer_Standard for any value other than the
    // fast format.
    Result_Real(result, CreateBuffer(Arg_Trunc(argc, args, 0), Arg_Trunc(argc, args, 1), Arg_Trunc(argc, args, 2)));
}

BUILTIN(F_BUFFER_Delete)
{
    if (!Arg_CheckKinds(argc, args, "r")) return;
    int id = Arg_Trunc(argc, args, 0);
    // An id without a buffer is passed over silently, so deleting twice raises no error, in
    // contrast to the functions that go through BufferArg.
    if (GetIBuffer(id)) FreeIBuffer(id);
}

void InitBufferFunctions() { Function_Add_Table(kBufferFunctions); }
