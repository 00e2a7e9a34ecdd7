// Malformed texts fed to every reader: each is refused with one console line,
// and the structure stays as it was and keeps working.
#include <memory>

#include "ds_fixture.h"
#include "foundation/memory_manager.h"
#include "library/ds_grid.h"
#include "library/ds_list.h"
#include "library/ds_map.h"
#include "library/ds_priority.h"
#include "library/ds_queue.h"
#include "library/ds_stack.h"

namespace {

// Feeds damaged texts to the readers of stacks, lists, queues, priority queues, grids and maps.
// Refuses fills a fresh structure, keeps its text form, reads the bad text and then compares the
// return value, the console output and the text form. The five kinds with a numeric header share
// the damages from CommonCases and add their own; maps use another format and have their own loop.
// The last two tests cover a valid text of another kind, which is refused without a message, and a
// bad text read through the registered built-ins.
const std::string kValue = "00000000"
                           "000000000000F03F"
                           "00000000";  // the real 1

// Only text reaches the reader. The what field appears in failure messages, and why must equal the
// words in the parentheses of the console line exactly.
struct Case {
    const char* what;
    std::string text;
    const char* why;  // the reason on the console line
};

template <typename T>
std::unique_ptr<T> Make()
{
    return std::make_unique<T>();
}
// A grid is made with a size. This specialization has to stand before the first use of
// Make<CDS_Grid>, and its 2 x 2 cells give the fill function a cell (1, 1) to write.
template <>
std::unique_ptr<CDS_Grid> Make<CDS_Grid>()
{
    return std::make_unique<CDS_Grid>(2, 2);
}

// Feeds every case to a fresh structure holding one value and checks it refused it unchanged.
template <typename T, typename Fill>
void Refuses(const char* reader, const std::vector<Case>& cases, Fill fill)
{
    for (const Case& c : cases) {
        std::unique_ptr<T> made = Make<T>();
        T& structure = *made;
        fill(structure);
        std::string before = TextOf(structure);
        // Starts as true so that only a reader that really returns false passes.
        bool accepted = true;
        // The macro runs its statement in a lambda that captures by reference, so the assignment
        // reaches the variable outside.
        std::string out = CAPTURE_STDOUT(accepted = structure.ReadFromString(c.text.c_str()));
        EXPECT_FALSE(accepted) << reader << ": " << c.what;
        // Comparing the whole output also catches a second line or a partial message.
        EXPECT_EQ(out, std::string(reader) + ": malformed text refused (" + c.why + ")\n") << c.what;
        EXPECT_EQ(TextOf(structure), before) << reader << ": " << c.what;
        fill(structure);  // still usable
    }
}

// Gives eight hex digits, low byte first: 601 is 0x0259 and becomes 59020000, and -1 becomes
// FFFFFFFF.
std::string Int(int32_t v)
{
    char buffer[9];
    // Made unsigned so that the shifts of a negative number bring in zeros, not copies of the sign
    // bit.
    uint32_t u = static_cast<uint32_t>(v);
    std::snprintf(buffer, sizeof buffer, "%02X%02X%02X%02X", u & 255, (u >> 8) & 255, (u >> 16) & 255, u >> 24);
    return buffer;
}

std::vector<Case> CommonCases(int header)
{
    // Each text has one damage, since the reason depends on which check meets it first. The two
    // texts that are not hexadecimal keep an even length for that purpose, and "6500" is only two
    // bytes, so it is too short whatever header the reader expects.
    return {
        {"empty text", "", "empty text"},
        {"odd digit count", Int(header) + "0", "odd number of digits"},
        {"not hexadecimal", Int(header) + "0G000000", "not hexadecimal text"},
        {"space inside", Int(header) + " 1000000", "not hexadecimal text"},
        {"header only", Int(header), "cut short"},
        {"short header", "6500", "too short for a header"},
    };
}

}  // namespace

using DsMalformed = DsTest;

TEST_F(DsMalformed, StackAndListTexts)
{
    for (auto [header, reader] : {std::pair{101, "ds_stack_read"}, std::pair{301, "ds_list_read"}}) {
        std::vector<Case> cases = CommonCases(header);
        cases.push_back({"negative count", Int(header) + Int(-1), "negative count"});
        // Two values are announced and one follows.
        cases.push_back(
            {"count beyond the text", Int(header) + Int(2) + kValue, "announces more values than it holds"});
        // The count must be held against the length of the text before it is used for an
        // allocation or a loop.
        cases.push_back({"huge count", Int(header) + Int(0x7FFFFFFF), "announces more values than it holds"});
        cases.push_back({"unknown kind",
                         Int(header) + Int(1) +
                             "05000000"
                             "0000000000000000"
                             "00000000",
                         "unknown value kind"});
        // The length field says 5 bytes and only the two of "hi" follow.
        cases.push_back({"text cut short",
                         Int(header) + Int(1) +
                             "01000000"
                             "0000000000000000"
                             "05000000"
                             "6869",
                         "text of a value cut short"});
        // FFFFFFFF is -1 as a signed length; read as unsigned it would be a huge one. Both lie
        // beyond the text.
        cases.push_back({"negative text length",
                         Int(header) + Int(1) +
                             "01000000"
                             "0000000000000000"
                             "FFFFFFFF",
                         "text of a value cut short"});
        // The structure type is a template argument and must be fixed at compile time, so the
        // header picks a branch.
        if (header == 101)
            Refuses<CDS_Stack>(reader, cases, [](CDS_Stack& s) {
                Value v(1.0);
                s.Push(v.v);
            });
        else
            Refuses<CDS_List>(reader, cases, [](CDS_List& l) {
                Value v(1.0);
                l.Add(v.v);
            });
    }
}

TEST_F(DsMalformed, QueueTextsMustAgreeOnHeadTailAndCapacity)
{
    std::vector<Case> cases = CommonCases(201);
    // The fields follow the header in the order tail, head, capacity, and then come the values.
    auto queue = [](int tail, int head, int capacity, int values) {
        std::string t = Int(201) + Int(tail) + Int(head) + Int(capacity);
        for (int i = 0; i < values; ++i) t += kValue;
        return t;
    };
    cases.push_back({"tail beyond capacity", queue(3, 0, 2, 2), "head, tail and capacity disagree"});
    cases.push_back({"head beyond tail", queue(1, 2, 2, 2), "head, tail and capacity disagree"});
    cases.push_back({"negative head", queue(1, -1, 2, 2), "head, tail and capacity disagree"});
    // Tail 0 is also beyond capacity -4, so the reason shows that the sign of the capacity is
    // checked before the three numbers are compared.
    cases.push_back({"negative capacity", queue(0, 0, -4, 0), "negative count"});
    cases.push_back({"capacity beyond the text", queue(1, 0, 3, 2), "announces more values than it holds"});
    cases.push_back({"missing capacity", Int(201) + Int(0) + Int(0), "cut short"});
    Refuses<CDS_Queue>("ds_queue_read", cases, [](CDS_Queue& q) {
        Value v(1.0);
        q.Enqueue(v.v);
    });
    CDS_Queue ok;
    // A tail equal to the capacity is still valid. The size is tail minus head, here 2 - 1 = 1,
    // although two values are stored.
    EXPECT_TRUE(ok.ReadFromString(queue(2, 1, 2, 2).c_str()));
    EXPECT_EQ(ok.Size(), 1);
}

TEST_F(DsMalformed, PriorityAndGridTexts)
{
    std::vector<Case> prio = CommonCases(501);
    prio.push_back({"negative count", Int(501) + Int(-2), "negative count"});
    // An entry consists of a value and its priority, so a single value does not complete it.
    prio.push_back({"values missing", Int(501) + Int(1) + kValue, "announces more values than it holds"});
    Refuses<CDS_Priority>("ds_priority_read", prio, [](CDS_Priority& p) {
        Value v(1.0);
        p.Add(v.v, v.v);
    });

    std::vector<Case> grid = CommonCases(601);
    grid.push_back({"negative width", Int(601) + Int(-1) + Int(2), "negative size"});
    grid.push_back({"negative height", Int(601) + Int(2) + Int(-1), "negative size"});
    grid.push_back({"cells missing", Int(601) + Int(2) + Int(1) + kValue, "announces more values than it holds"});
    // 0x10000 * 0x10000 is 2 to the power 32 and wraps to 0 in 32 bits. A product taken that way
    // would match the missing cells and let the text through.
    grid.push_back({"size overflowing", Int(601) + Int(0x10000) + Int(0x10000), "announces more values than it holds"});
    grid.push_back({"height missing", Int(601) + Int(2), "cut short"});
    Refuses<CDS_Grid>("ds_grid_read", grid, [](CDS_Grid& g) {
        // A text cell, so the comparison of text forms covers strings too.
        Value v("cell");
        g.Cell_Operation(0, eGridOp_Set, 1, 1, v.v);
    });
}

TEST_F(DsMalformed, WrongHeadersAreRefusedSilently)
{
    CDS_List list;
    Value v(1.0);
    list.Add(v.v);
    std::string listText = TextOf(list);
    CDS_Stack stack;
    CDS_Queue queue;
    CDS_Priority prio;
    CDS_Grid grid(1, 1);
    // Braces do not shield commas from the preprocessor: a statement added here with a comma
    // outside parentheses would split the macro argument.
    std::string out = CAPTURE_STDOUT({
        EXPECT_FALSE(stack.ReadFromString(listText.c_str()));
        EXPECT_FALSE(queue.ReadFromString(listText.c_str()));
        EXPECT_FALSE(prio.ReadFromString(listText.c_str()));
        EXPECT_FALSE(grid.ReadFromString(listText.c_str()));
    });
    EXPECT_EQ(out, "") << "a text of another kind is no fault of the text";
    EXPECT_EQ(grid.Width(), 1);
}

TEST_F(DsMalformed, MapTexts)
{
    // An entry is kind, key and value separated by colons, and commas separate entries. Empty text
    // is not listed because it is a valid empty map. In the case with a broken second entry the
    // first one is sound, so it would show up in the map if entries were stored before the whole
    // text had been checked.
    std::vector<Case> cases = {
        {"kind digit out of range", "4:61:3FF0", "entry kind is not 0 to 3"},
        {"kind missing", ":61:3FF0", "entry kind is not 0 to 3"},
        {"no separator after the kind", "161:3FF0", "missing separator"},
        {"value missing", "1:61", "missing separator"},
        {"odd digits in a text", "1:616:3FF0", "odd number of digits"},
        {"odd digits in a real", "0:3FF:3FF0", "odd number of digits"},
        {"not hexadecimal", "1:6Z:3FF0", "not hexadecimal text"},
        {"real longer than 16 digits", "1:61:3FF000000000000000", "real field longer than 16 digits"},
        {"trailing comma", "1:61:3FF0,", "entry kind is not 0 to 3"},
        {"extra field", "1:61:3FF0:00", "missing separator"},
        {"second entry broken", "1:61:3FF0,1:62", "missing separator"},
        {"blank inside", "1: 61:3FF0", "not hexadecimal text"},
    };
    for (const Case& c : cases) {
        CDS_Map map;
        Value key("keep"), value(5.0);
        map.Add(key.v, value.v);
        std::string before = TextOf(map);
        bool accepted = true;
        std::string out = CAPTURE_STDOUT(accepted = map.ReadFromString(c.text.c_str()));
        EXPECT_FALSE(accepted) << c.what;
        EXPECT_EQ(out, std::string("ds_map_read: malformed text refused (") + c.why + ")\n") << c.what;
        EXPECT_EQ(TextOf(map), before) << c.what;
        EXPECT_EQ(map.Find(key.v)->value.real, 5.0);
    }
}

TEST_F(DsMalformed, ThroughTheBindingsNothingIsReportedAsAnError)
{
    Call("ds_list_create");
    Call("ds_list_add", {0.0, 4.0});
    // 2D010000 is the list header 301 = 0x012D, low byte first, followed by a count of -1. List 0
    // is the one just created, since the fixture empties the tables.
    std::string out = CAPTURE_STDOUT(Call("ds_list_read", {0.0, "2D010000FFFFFFFF"}));
    EXPECT_EQ(out, "ds_list_read: malformed text refused (negative count)\n");
    // Reported looks only for the message about a missing index; the refusal goes to the console
    // instead.
    EXPECT_FALSE(Reported());
    EXPECT_EQ(Call("ds_list_find_value", {0.0, 0.0}).Real(), 4.0);
}
