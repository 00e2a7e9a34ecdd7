// The buffer built-ins: each checks its argument count, the kinds of its
// arguments and the buffer id, in that order, reports misuse as a non-fatal
// run-time error and otherwise calls the buffer.
#include "library/buffer_builtins.h"

#include <cstring>

#include "library/buffer.h"
#include "library/buffer_table.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

namespace {

// Argument kinds, one letter each: 'r' a real, 's' a string, '*' either.
bool CheckArgs(int argc, const RValue* args, const char* kinds)
{
    int expected = static_cast<int>(std::strlen(kinds));
    if (argc != expected) {
        Error_Show_Action("Illegal argument count", false);
        return false;
    }
    for (int i = 0; i < expected; ++i) {
        bool ok = kinds[i] == '*' || (kinds[i] == 's' ? args[i].IsString() : args[i].IsReal());
        if (!ok) {
            Error_Show_Action("Illegal argument type", false);
            return false;
        }
    }
    return true;
}

int IntArg(const RValue* args, int i) { return Trunc_Int32(args[i].GetReal()); }

eBuffer_Type TypeArg(const RValue* args, int i) { return static_cast<eBuffer_Type>(IntArg(args, i)); }

// The buffer named by argument i, or null after reporting the message.
IBuffer* BufferArg(const RValue* args, int i, const char* message = "Illegal Buffer Index")
{
    IBuffer* buffer = GetIBuffer(IntArg(args, i));
    if (!buffer) Error_Show_Action(message, false);
    return buffer;
}

// Checks the arguments and finds the buffer of the first one.
IBuffer* CheckedBuffer(int argc, const RValue* args, const char* kinds)
{
    return CheckArgs(argc, args, kinds) ? BufferArg(args, 0) : nullptr;
}

// A buffer made by a load or a decode takes a slot only when that worked.
void StoreLoaded(RValue& result, Buffer_Standard* buffer, bool loaded)
{
    if (!loaded) {
        delete buffer;
        Error_Show_Action("Cannot load buffer file", false);
        return;
    }
    int id = AllocBuffer();
    g_Buffers[id] = buffer;
    result.SetReal(id);
}

void F_BUFFER_Write(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetReal(-1);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rr*")) result.SetReal(buffer->Write(TypeArg(args, 1), &args[2]));
}

void F_BUFFER_Read(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rr")) buffer->Read(TypeArg(args, 1), &result);
}

void F_BUFFER_Poke(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrrr")) buffer->Poke(IntArg(args, 1), TypeArg(args, 2), &args[3]);
}

void F_BUFFER_Peek(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr")) buffer->Peek(IntArg(args, 1), TypeArg(args, 2), &result);
}

void F_BUFFER_Seek(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetReal(-1);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr"))
        result.SetReal(buffer->Seek(static_cast<eBuffer_Seek>(IntArg(args, 1)), IntArg(args, 2)));
}

void F_BUFFER_Save(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rs")) buffer->Save(args[1].GetString(), 0, -1);
}

void F_BUFFER_Save_Ext(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rsrr"))
        buffer->Save(args[1].GetString(), IntArg(args, 2), IntArg(args, 3));
}

void F_BUFFER_Load(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetReal(-1);
    if (!CheckArgs(argc, args, "s")) return;
    auto* buffer = new Buffer_Standard();
    StoreLoaded(result, buffer, buffer->Load(args[0].GetString(), 0, -1, 0));
}

void F_BUFFER_Load_Ext(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rsr")) buffer->Load(args[1].GetString(), 0, -1, IntArg(args, 2));
}

void F_BUFFER_Copy(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (!CheckArgs(argc, args, "rrrrr")) return;
    IBuffer* source = BufferArg(args, 0, "Illegal Source Buffer Index");
    if (!source) return;
    IBuffer* destination = BufferArg(args, 3, "Illegal Destination Buffer Index");
    if (!destination) return;
    if (source == destination) {
        Error_Show_Action("Source and Destination buffers can't be the same", false);
        return;
    }
    source->Copy(IntArg(args, 1), IntArg(args, 2), destination, IntArg(args, 4));
}

void F_BUFFER_Fill(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrrrr"))
        buffer->Fill(IntArg(args, 1), IntArg(args, 4), TypeArg(args, 2), &args[3], -1, true);
}

void F_BUFFER_Get_Size(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetReal(-1);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "r")) result.SetReal(buffer->m_Size);
}

void F_BUFFER_Tell(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetReal(-1);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "r")) result.SetReal(buffer->m_Position);
}

void F_BUFFER_Resize(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    IBuffer* buffer = CheckedBuffer(argc, args, "rr");
    if (!buffer) return;
    // A size that is no whole number of bytes in 1..2^31-1 would wrap the block's size.
    double size = args[1].GetReal();
    if (!(size >= 1.0 && size < 2147483648.0)) {
        Error_Show_Action("buffer_resize: Illegal size", false);
        return;
    }
    buffer->Resize(IntArg(args, 1));
}

void F_BUFFER_MD5(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetStringRef(nullptr);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr")) buffer->MD5(&result, IntArg(args, 1), IntArg(args, 2));
}

void F_BUFFER_SHA1(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetStringRef(nullptr);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr")) buffer->SHA1(&result, IntArg(args, 1), IntArg(args, 2));
}

void F_BUFFER_Base64_Encode(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetReal(-1);
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rrr"))
        buffer->Base64encode(&result, IntArg(args, 1), IntArg(args, 2));
}

void F_BUFFER_Base64_Decode(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetReal(-1);
    if (!CheckArgs(argc, args, "s")) return;
    auto* buffer = new Buffer_Standard();
    StoreLoaded(result, buffer, buffer->Base64decode(args[0].GetString(), 0, -1));
}

void F_BUFFER_Base64_Decode_Ext(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (IBuffer* buffer = CheckedBuffer(argc, args, "rsr"))
        buffer->Base64decode(args[1].GetString(), IntArg(args, 2), -1);
}

void F_BUFFER_Sizeof(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetReal(-1);
    if (CheckArgs(argc, args, "r")) result.SetReal(IBuffer::SizeOf(TypeArg(args, 0)));
}

void F_BUFFER_Get_Surface(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    result.SetReal(-1);
    Error_Show_Action("Error in buffer_get_surface(): Not yet implemented.", false);
}

void F_BUFFER_Set_Surface(RValue& result, CInstance*, CInstance*, int, RValue*)
{
    result.SetReal(-1);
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

void F_BUFFER_Create(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    result.SetReal(-1);
    if (argc != 3) {
        Error_Show_Action("buffer_create: Illegal argument count", false);
        return;
    }
    if (!args[0].IsReal() || !args[1].IsReal() || !args[2].IsReal()) {
        Error_Show_Action("buffer_create: Illegal argument type", false);
        return;
    }
    // Tested before truncation: 0.5 bytes is refused, 1.5 makes one byte.
    // Sizes beyond 32 bits are refused rather than wrapped.
    double size = args[0].GetReal();
    double alignment = args[2].GetReal();
    if (!(size >= 1.0 && size < 2147483648.0)) {
        Error_Show_Action("buffer_create: Illegal size", false);
        return;
    }
    if (!(alignment >= 1.0 && alignment <= 1024.0)) {
        Error_Show_Action("buffer_create: Illegal alignment size", false);
        return;
    }
    result.SetReal(CreateBuffer(IntArg(args, 0), IntArg(args, 1), IntArg(args, 2)));
}

void F_BUFFER_Delete(RValue& result, CInstance*, CInstance*, int argc, RValue* args)
{
    if (!CheckArgs(argc, args, "r")) return;
    int id = IntArg(args, 0);
    if (GetIBuffer(id)) FreeIBuffer(id);
}

void InitBufferFunctions() { Function_Add_Table(kBufferFunctions); }
