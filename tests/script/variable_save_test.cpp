// Save records of values, variable lists and the global scope: round trips,
// names dropped by a later build of the game, and damaged saves refused.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "script/buffer.h"
#include "script/engine_state.h"
#include "script/variable_list.h"
#include "script/variable_registry.h"

namespace {

// A growing save buffer rewound for reading.
struct SaveBuffer {
    // The round-trip tests write more than the 16 starting bytes, so they rely on the grow format;
    // a single real record, 14 bytes, still fits.
    Buffer_Standard buffer{16, eBuffer_Format_Grow, 1};
    void Rewind() { buffer.Seek(eBuffer_Start, 0); }
};

// A buffer over given bytes, as a damaged file would arrive.
struct RawBuffer {
    // The fixed buffer gets exactly the vector's length, so a record cut short in the bytes is
    // also cut short for the reader.
    explicit RawBuffer(std::vector<uint8_t> b)
        : bytes(std::move(b)), buffer(bytes.data(), static_cast<int>(bytes.size()), eBuffer_Format_Fixed, 1, false)
    {}
    // Must stay declared before buffer: members are initialised in declaration order, and buffer
    // takes data() and size() from this member.
    std::vector<uint8_t> bytes;
    Buffer_Standard buffer;
};

// Appends the four bytes in the host's own order. The cases below that patch a single byte of an
// int count on the low byte coming first.
void PutInt(std::vector<uint8_t>& out, int32_t v)
{
    uint8_t b[4];
    std::memcpy(b, &v, 4);
    for (const uint8_t byte : b) out.push_back(byte);
}

void PutDouble(std::vector<uint8_t>& out, double v)
{
    uint8_t b[8];
    std::memcpy(b, &v, 8);
    out.insert(out.end(), b, b + 8);
}

// The + 1 copies the terminating zero as well, which is what ends a text in the record; an empty
// text is one zero byte.
void PutText(std::vector<uint8_t>& out, const char* text) { out.insert(out.end(), text, text + std::strlen(text) + 1); }

// A real takes 14 bytes: 4 for the kind, 8 for the double and 2 for the one-character text with
// its terminator. The text field is present even though the value has no string.
void PutRealRecord(std::vector<uint8_t>& out, double v)
{
    PutInt(out, VALUE_REAL);
    PutDouble(out, v);
    PutText(out, "\x04");
}

}  // namespace

TEST(ValueSave, RoundTripsKeepKindsAndAbsentStrings)
{
    // The empty string and the null string are separate cases, because a load has to give each
    // back as it was.
    RValue values[] = {RValue(2.5), RValue::String("text"), RValue::String(""), RValue::String(nullptr)};
    SaveBuffer save;
    for (const RValue& v : values) v.Serialise(&save.buffer);
    save.Rewind();
    for (RValue& expected : values) {
        RValue back;
        // The test writes no count or index between the values, so they have to be read back in
        // the order they were written.
        ASSERT_TRUE(back.DeSerialise(&save.buffer));
        EXPECT_EQ(back.kind, expected.kind);
        if (expected.IsString()) {
            if (expected.GetString())
                EXPECT_STREQ(back.GetString(), expected.GetString());
            else
                EXPECT_EQ(back.GetString(), nullptr);
        } else {
            EXPECT_EQ(back.real, expected.real);
        }
        back.Free();
        expected.Free();
    }
}

TEST(ValueSave, RecordLayoutIsKindRealText)
{
    SaveBuffer save;
    RValue(-3.0).Serialise(&save.buffer);
    std::vector<uint8_t> expected;
    PutRealRecord(expected, -3.0);
    // The length is asserted first, so that memcmp does not run over a record shorter than
    // expected.
    ASSERT_EQ(save.buffer.m_Position, static_cast<int>(expected.size()));
    EXPECT_EQ(std::memcmp(save.buffer.m_pData, expected.data(), expected.size()), 0);
}

TEST(VariableListSave, RoundTripWithArraysAndDroppedName)
{
    int keep1 = Variable_FindName("save_keep_one");
    int dropped = Variable_FindName("save_dropped");
    int keep2 = Variable_FindName("save_keep_two");
    CVariableList list;
    RValue s = RValue::String("hello");
    RValue r(42);
    list.SetVar(keep1, 0, &s);
    // Index 32002 splits as 1 * 32000 + 2. Setting it alone makes the variable two rows long, with
    // three items in row 1, as checked after the load.
    list.SetVar(keep1, 32002, &r);  // row 1, column 2
    list.SetVar(dropped, 0, &r);
    list.SetVar(keep2, 3, &s);
    SaveBuffer save;
    list.Serialise(&save.buffer);

    // A later build of the game no longer knows one of the names.
    char* name = g_ScriptEngine.variables.VarNames[dropped - USER_VARIABLE_BASE];
    // The registered name is changed in place to "Xave_dropped". The id stays taken, but the name
    // stored in the save no longer matches anything.
    name[0] = 'X';
    save.Rewind();
    CVariableList loaded;
    testing::internal::CaptureStdout();
    // An unknown name costs a warning, not the load. Its values still have to be read past, or
    // whatever follows would start at the wrong offset.
    EXPECT_TRUE(loaded.DeSerialise(&save.buffer));
    std::string printed = testing::internal::GetCapturedStdout();
    // Put back before the first ASSERT, which could leave the test early and keep the shared
    // registry altered for later tests.
    name[0] = 's';
    EXPECT_EQ(printed, "WARNING: Load game failed to find variable \"save_dropped\"\n");
    EXPECT_EQ(loaded.Count(), 2);
    EXPECT_FALSE(loaded.Exists(dropped));

    RValue out;
    ASSERT_TRUE(loaded.GetVar(keep1, 0, &out));
    EXPECT_STREQ(out.GetString(), "hello");
    out.Free();
    ASSERT_TRUE(loaded.GetVar(keep1, 32002, &out));
    EXPECT_EQ(out.real, 42);
    EXPECT_EQ(loaded.Find(keep1)->m_rowCount, 2);
    EXPECT_EQ(loaded.Find(keep1)->m_pRows[1].length, 3);
    ASSERT_TRUE(loaded.GetVar(keep2, 3, &out));
    EXPECT_STREQ(out.GetString(), "hello");
    out.Free();
    s.Free();
}

TEST(VariableListSave, DamagedSavesAreRefusedCleanly)
{
    // The name is registered up front, so a refusal comes from the damage and not from an unknown
    // name.
    int known = Variable_FindName("save_damaged_known");
    const char* name = "save_damaged_known";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // Builds a valid save of one variable: the count, the name, the scalar 1, the row count, then
    // each row's length and items. Item i holds the value i, so good(2, 2) has the rows 0, 1 and
    // 0, 1.
    auto good = [&](int rows, int length) {
        std::vector<uint8_t> b;
        PutInt(b, 1);
        PutText(b, name);
        PutRealRecord(b, 1);
        PutInt(b, rows);
        for (int r = 0; r < rows; ++r) {
            PutInt(b, length);
            for (int i = 0; i < length; ++i) PutRealRecord(b, i);
        }
        return b;
    };
    cases.push_back({"empty buffer", {}});
    {
        std::vector<uint8_t> b;
        PutInt(b, -5);
        cases.push_back({"negative variable count", b});
    }
    {
        std::vector<uint8_t> b;
        // Promises 2147483647 variables, while the bytes end after the first name.
        PutInt(b, 0x7fffffff);
        PutText(b, name);
        cases.push_back({"huge variable count", b});
    }
    {
        std::vector<uint8_t> b;
        PutInt(b, 1);
        PutText(b, name);
        PutRealRecord(b, 1);
        PutInt(b, 0x10000000);
        cases.push_back({"huge row count", b});
    }
    {
        std::vector<uint8_t> b;
        PutInt(b, 1);
        PutText(b, name);
        PutRealRecord(b, 1);
        PutInt(b, 1);
        PutInt(b, -1);
        cases.push_back({"negative row length", b});
    }
    {
        std::vector<uint8_t> b = good(1, 3);
        // The last record is 14 bytes long, so losing 5 takes its text and the last 3 bytes of its
        // double.
        b.resize(b.size() - 5);
        cases.push_back({"last item cut short", b});
    }
    {
        std::vector<uint8_t> b = good(2, 2);
        // Skips the count (4), the 18 characters of the name and the terminator, landing on byte
        // 23.
        b[4 + std::strlen(name) + 1] = 7;  // the scalar's kind
        cases.push_back({"unknown value kind", b});
    }
    {
        std::vector<uint8_t> b = good(0, 0);
        b[0] = 2;  // two variables, one present
        cases.push_back({"missing second variable", b});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawBuffer raw(c.bytes);
        CVariableList list;
        RValue r(9);
        // The list holds a value before the load, so the count of 0 below also shows that a
        // refused load drops the earlier contents.
        list.SetVar(known, 0, &r);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(list.DeSerialise(&raw.buffer));
        std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find("ERROR: Load game failed: the saved variable list is damaged\n"), std::string::npos);
        EXPECT_EQ(list.Count(), 0) << "nothing half-read is kept";
        // A failed read may leave the position at most one past the end.
        EXPECT_LE(raw.buffer.m_Position, raw.buffer.m_Size + 1);
    }
    // The intact record loads.
    RawBuffer raw(good(2, 2));
    CVariableList list;
    EXPECT_TRUE(list.DeSerialise(&raw.buffer));
    RValue out;
    // Index 32001 is row 1, column 1, whose item was written as 1.
    EXPECT_TRUE(list.GetVar(known, 32001, &out));
    EXPECT_EQ(out.real, 1);
}

TEST(GlobalSave, FlagsAndVariablesRoundTrip)
{
    Variable_Global_Init();
    EXPECT_EQ(g_ScriptEngine.variables.globdecl.length, 10000);
    int declared = Variable_FindName("save_global_declared");
    Variable_Global_Declare(declared);
    RValue v = RValue::String("g");
    Variable_Global_SetVar(declared, 0, &v);
    // Freed before the save is written, so the text loaded later can only come from the global
    // scope's own copy.
    v.Free();
    SaveBuffer save;
    Variable_Global_Serialise(&save.buffer);

    // Wipes the declaration, so that what is found after the load must have come from the save.
    Variable_Global_Init();
    EXPECT_FALSE(Variable_Global_Declared(declared));
    save.Rewind();
    ASSERT_TRUE(Variable_Global_DeSerialise(&save.buffer));
    EXPECT_EQ(g_ScriptEngine.variables.globdecl.length, 10000);
    EXPECT_TRUE(Variable_Global_Declared(declared));
    RValue out;
    ASSERT_TRUE(Variable_Global_GetVar(declared, 0, &out));
    EXPECT_STREQ(out.GetString(), "g");
    out.Free();

    // A flag count the buffer cannot hold is refused.
    std::vector<uint8_t> bytes;
    PutInt(bytes, 0);
    // 5000 flags are promised and no byte follows.
    PutInt(bytes, 5000);
    RawBuffer raw(bytes);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(Variable_Global_DeSerialise(&raw.buffer));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("damaged"), std::string::npos);
    // The global scope is shared by the whole process, so it is reset after the refused load.
    Variable_Global_Init();
}
