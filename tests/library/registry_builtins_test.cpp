// The in-memory registry substitute.
#include "library_fixture.h"

namespace {

class RegistryBuiltins : public LibraryTest {};

// Relies on an empty registry at the start, which the fixture's TearDown leaves behind. A missing
// name reads as "" or 0 and reports nothing through its result.
TEST_F(RegistryBuiltins, NamesIgnoreCaseAndNumbersAreText)
{
    EXPECT_EQ(Real("registry_exists", {"Key1"}), 0);
    EXPECT_EQ(Text("registry_read_string", {"Key1"}), "");
    EXPECT_EQ(Real("registry_read_real", {"Key1"}), 0);
    Real("registry_write_string", {"Key1", "hello"});
    EXPECT_EQ(Text("registry_read_string", {"KEY1"}), "hello");
    EXPECT_EQ(Real("registry_exists", {"key1"}), 1);
    EXPECT_EQ(Real("registry_read_real", {"key1"}), 0);  // no number

    Real("registry_write_real", {"Speed", 2.5});
    // A real is stored as text with six decimals, so either read function can fetch it.
    EXPECT_EQ(Text("registry_read_string", {"speed"}), "2.500000");
    EXPECT_EQ(Real("registry_read_real", {"SPEED"}), 2.5);
    // Reading a real takes the leading number and ignores the rest, so "7.25x" gives 7.25.
    Real("registry_write_string", {"SPEED", "7.25x"});
    EXPECT_EQ(Real("registry_read_real", {"Speed"}), 7.25);

    // One record per name, appended in order.
    int records = 0;
    for (SRValue* r = g_registry.head; r; r = r->next) ++records;
    EXPECT_EQ(records, 2);
    EXPECT_STREQ(g_registry.head->name, "Key1");
    // The later write under "SPEED" changed the value but kept the spelling of the first write.
    EXPECT_STREQ(g_registry.tail->name, "Speed");
}

TEST_F(RegistryBuiltins, KeyPathFormsDoNothing)
{
    Real("registry_write_string_ext", {"Software\\Game", "a", "x"});
    Real("registry_write_real_ext", {"Software\\Game", "b", 1});
    Real("registry_set_root", {1});
    EXPECT_EQ(g_registry.head, nullptr);
    Real("registry_write_string", {"a", "x"});
    // The plain entry "a" exists by now, yet the key path form does not see it.
    EXPECT_EQ(Text("registry_read_string_ext", {"Software\\Game", "a"}), "");
    EXPECT_EQ(Real("registry_read_real_ext", {"Software\\Game", "a"}), 0);
    EXPECT_EQ(Real("registry_exists_ext", {"Software\\Game", "a"}), 0);
    EXPECT_TRUE(Quiet());
}

}  // namespace
