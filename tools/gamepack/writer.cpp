// Writes a Project as a game file: every chunk the runner reads, in the order the
// loader needs them (header first, options before sounds, scripts and extensions before
// functions, texture pages before textures).
#include "writer.h"

#include "form_builder.h"
#include "foundation/ini_file.h"
#include "foundation/memory_manager.h"
#include "gamedata/game_format.h"
#include "runner_compiler.h"
#include "texture_pages.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>

namespace gamepack {
namespace {

using gamefile::RoomOrderWord;

// The string chunk: every text the builder's words refer to, each a length, its
// characters and a zero, in first-use order.
void StringChunk(FormBuilder& b)
{
    // Has to run after the last chunk that refers to a text, because the list is walked once here
    // and a text first used later would have no entry.
    b.BeginChunk("STRG");
    const std::vector<std::string>& strings = b.Strings();
    const size_t count = strings.size();
    b.U32(uint32_t(count));
    std::vector<FormBuilder::Label> entries;
    // The offset table comes before the entries it points to, so it is written with labels that
    // are bound further down.
    for (size_t i = 0; i < count; ++i) {
        entries.push_back(b.NewLabel());
        b.Ref(entries.back());
    }
    for (size_t i = 0; i < count; ++i) {
        b.Align(4);
        b.Bind(entries[i]);
        b.U32(uint32_t(strings[i].size()));
        // An entry has two labels: the table points at the length word, while references from
        // records point at the characters. With an entry at 1000, the length is at 1000 and the
        // text at 1004; "abc" then ends with its zero at 1007, and the next entry starts at 1008.
        b.Bind(b.StringLabel(strings[i]));
        b.Bytes(strings[i].data(), strings[i].size());
        b.U8(0);
    }
    b.EndChunk();
}

// Turns one Project into the bytes of a game file. Resolve checks names and hands out ids,
// CompileAll makes the code blocks and PackTextures lays out the pages; the chunk methods then
// append to the shared builder m_b, reading the tables those three filled. The project and the
// options are held by reference, so both must outlive the writer. The tables are appended to and
// not cleared, so an object serves for a single Write.
class GameWriter {
public:
    GameWriter(const Project& p, const WriteOptions& o) : m_p(p), m_opt(o)
    {
        // A negative version in the options means that the project's own version applies.
        m_version = o.headerVersion >= 0 ? o.headerVersion : p.headerVersion;
    }

    // Runs the steps in the order they depend on each other and returns false with error set when
    // one fails. The caller must pass an empty error, because the later steps report failure
    // through that text alone.
    bool Write(std::vector<uint8_t>& out, std::string& error, std::vector<uint8_t>* debug)
    {
        // Comes first because the chunk methods look names up with at(), which throws for a name
        // that Resolve would have refused.
        if (!Resolve(error)) return false;
        if (!m_opt.source && !CompileAll(error)) return false;
        // Creates the labels that the sprite, background and font records refer to, so it has to
        // precede them; TexturePages binds those labels later.
        PackTextures();
        Header();
        Options();
        Extensions();
        Sounds();
        Sprites();
        Backgrounds();
        Paths();
        Scripts();
        Fonts();
        TimeLines();
        Objects();
        Rooms();
        EmptyList("DAFL");
        TexturePages();
        // In source mode the records carry the code as text, so there are no blocks to write.
        if (!m_opt.source) {
            Bytecode();
            GlobalDeclarations();
        }
        StringChunk(m_b);
        Textures(error);
        AudioData();
        // Textures returns in the middle of its chunk when a page cannot be encoded. Checking here
        // keeps Finish from being called on that half-written file.
        if (!error.empty()) return false;
        out = m_b.Finish(error);
        // The debug file is built only once the game file has succeeded, and a failure in it makes
        // the whole call fail.
        if (error.empty() && debug && !m_opt.source) *debug = DebugInfo(error);
        return error.empty();
    }

private:
    const Project& m_p;
    const WriteOptions& m_opt;
    int m_version = 13;
    FormBuilder m_b;

    // Name to position in the project's list; that position is the number by which records refer
    // to the item.
    std::map<std::string, int> m_objectIndex, m_spriteIndex, m_roomIndex, m_backgroundIndex, m_pathIndex,
        m_timelineIndex;
    std::vector<std::vector<int>> m_instanceIds;  // per room
    std::vector<std::vector<int>> m_tileIds;      // per room
    // Highest ids in use, stored in the header. The starting values are what a game without
    // instances or tiles stores, and automatic numbering begins one above them.
    int m_lastInstanceId = 100000;
    int m_lastTileId = 10000000;

    // One texture-page entry per sprite frame, then per background, then per font sheet:
    // the picture packed (cut to its visible pixels when trimmed) and where it sits in
    // the full image.
    struct PageItem {
        Image picture;
        int xoffset = 0, yoffset = 0;
        // Size of the picture before trimming, which the page entry stores beside the trimmed
        // size.
        int fullWidth = 0, fullHeight = 0;
    };
    PackedPages m_pages;
    std::vector<PageItem> m_items;
    std::vector<FormBuilder::Label> m_entryLabels;  // one per item
    // Position in m_items of a sprite's first frame. For sprites of 3 and 2 frames followed by two
    // backgrounds this holds 0 and 3, m_firstBackgroundEntry is 5 and m_firstFontEntry is 7.
    std::vector<size_t> m_firstEntry;               // per sprite
    size_t m_firstBackgroundEntry = 0, m_firstFontEntry = 0;

    // The place in game.json that a message about a project item names (nothing for a
    // project made in memory).
    template <class Item>
    static std::string At(const Item& item)
    {
        return item.origin.empty() ? std::string() : item.origin + ": ";
    }

    // Fills the name maps, checks the references between items and settles the instance and tile
    // ids. It stops at the first problem, with a message naming the item at fault. An empty name
    // means no reference for layers, views, sprites, masks, parents and collisions, but tiles and
    // instances must name something that exists.
    bool Resolve(std::string& error)
    {
        // emplace does not replace an existing entry, so its false result reveals the second item
        // of the same name.
        auto index = [](auto& list, std::map<std::string, int>& map, const char* kind, std::string& err) {
            for (size_t i = 0; i < list.size(); ++i)
                if (!map.emplace(list[i].name, int(i)).second) {
                    err = std::string("two ") + kind + " are named " + list[i].name;
                    return false;
                }
            return true;
        };
        if (!index(m_p.objects, m_objectIndex, "objects", error) ||
            !index(m_p.sprites, m_spriteIndex, "sprites", error) || !index(m_p.rooms, m_roomIndex, "rooms", error) ||
            !index(m_p.backgrounds, m_backgroundIndex, "backgrounds", error) ||
            !index(m_p.paths, m_pathIndex, "paths", error) ||
            !index(m_p.timelines, m_timelineIndex, "timelines", error))
            return false;
        // The ids set in the project are gathered from all rooms before any is handed out;
        // otherwise an early room could be given a number that a later room has claimed.
        std::set<int> usedTiles;
        for (const Room& r : m_p.rooms) {
            // The room record has exactly 8 slots for layers and 8 for views, so Rooms would leave
            // a ninth out.
            if (r.layers.size() > 8 || r.views.size() > 8)
                return error = At(r) + "room " + r.name + " has more than 8 background layers or views", false;
            for (const Layer& l : r.layers)
                if (!l.background.empty() && !m_backgroundIndex.count(l.background))
                    return error = At(r) + "room " + r.name + " names the unknown background " + l.background, false;
            for (const View& v : r.views)
                if (!v.object.empty() && !m_objectIndex.count(v.object))
                    return error = At(r) + "room " + r.name + " has a view following the unknown object " + v.object,
                           false;
            for (const Tile& t : r.tiles) {
                if (!m_backgroundIndex.count(t.background))
                    return error = At(r) + "room " + r.name + " has a tile of the unknown background \"" +
                                   t.background + "\"",
                           false;
                // An id of 0 stands for "not set" and is numbered below.
                if (t.id) usedTiles.insert(t.id);
            }
        }
        // If 10000001 is set somewhere in the project, the first tile without an id gets 10000002
        // and the next one 10000003.
        int nextTile = 10000001;
        for (const Room& r : m_p.rooms) {
            // A room without tiles gets an empty list too, so that m_tileIds keeps the same index
            // as the project's rooms.
            m_tileIds.emplace_back();
            for (const Tile& t : r.tiles) {
                int id = t.id;
                if (!id) {
                    while (usedTiles.count(nextTile)) ++nextTile;
                    id = nextTile++;
                }
                m_tileIds.back().push_back(id);
                // Covers ids that were set as well as those handed out, since a set id may be the
                // highest.
                m_lastTileId = std::max(m_lastTileId, id);
            }
        }
        for (const Object& o : m_p.objects) {
            for (const std::string* ref : {&o.sprite, &o.mask})
                if (!ref->empty() && !m_spriteIndex.count(*ref))
                    return error = At(o) + "object " + o.name + " names the unknown sprite " + *ref, false;
            if (!o.parent.empty() && !m_objectIndex.count(o.parent))
                return error = At(o) + "object " + o.name + " names the unknown parent " + o.parent, false;
            for (const Event& e : o.events)
                if (!e.with.empty() && !m_objectIndex.count(e.with))
                    return error = At(o) + "object " + o.name + " collides with the unknown object " + e.with, false;
        }
        // Instances are numbered like tiles, in a range of their own: with 100001 and 100003 set,
        // those without an id get 100002 and then 100004.
        std::set<int> used;
        for (const Room& r : m_p.rooms)
            for (const Instance& in : r.instances) {
                if (!m_objectIndex.count(in.object))
                    return error = At(r) + "room " + r.name + " places the unknown object \"" + in.object + "\"", false;
                if (in.id) used.insert(in.id);
            }
        int next = 100001;
        for (const Room& r : m_p.rooms) {
            m_instanceIds.emplace_back();
            for (const Instance& in : r.instances) {
                int id = in.id;
                if (!id) {
                    while (used.count(next)) ++next;
                    id = next++;
                }
                m_instanceIds.back().push_back(id);
                m_lastInstanceId = std::max(m_lastInstanceId, id);
            }
        }
        // An empty room order passes; Header then uses the order of the room list.
        for (const std::string& name : m_p.roomOrder)
            if (!m_roomIndex.count(name))
                return error = At(m_p) + "the room order names the unknown room " + name, false;
        return true;
    }

    void EmptyList(const char (&tag)[5])
    {
        m_b.BeginChunk(tag);
        m_b.U32(0);
        m_b.EndChunk();
    }

    // Compiled blocks, in the order their code is met; code items by their block index.
    std::vector<BytecodeBlock> m_blocks;
    // These two run parallel to m_blocks: entry i is the name and the source text of block i.
    std::vector<std::string> m_blockNames;
    std::vector<const CodeText*> m_blockTexts;
    // Keyed by address, so a lookup must use the very CodeText inside m_p; an equal copy would not
    // be found.
    std::map<const CodeText*, int> m_blockOf;
    std::vector<std::string> m_globals;  // declared with globalvar by the compiled code

    // Compiles the code texts that are not empty and numbers the resulting blocks from 0. That
    // number is what CodeWord stores, so m_blockOf must be complete before the first record with
    // code is written.
    bool CompileAll(std::string& error)
    {
        RunnerCompiler runner;
        // Begin packs the same project itself with WriteGame, but in source mode, which skips
        // CompileAll, so the two do not call each other without end. A compile function in the
        // options replaces the runner, and Begin is then not needed.
        if (!m_opt.compile && !runner.Begin(m_p, error)) return false;
        std::vector<const CodeText*> items;
        // The order of this list fixes the block numbers: scripts, object events, then each room's
        // code followed by that of its instances, and timeline moments last.
        for (const Script& s : m_p.scripts) items.push_back(&s.code);
        for (const Object& o : m_p.objects)
            for (const Event& e : o.events) items.push_back(&e.code);
        for (const Room& r : m_p.rooms) {
            items.push_back(&r.code);
            for (const Instance& in : r.instances) items.push_back(&in.code);
        }
        for (const TimeLine& t : m_p.timelines)
            for (const Moment& m : t.moments) items.push_back(&m.code);
        for (const CodeText* code : items) {
            if (code->Empty()) continue;
            BytecodeBlock block;
            std::string e;
            if (m_opt.compile ? !m_opt.compile(*code, block, e) : !runner.Compile(*code, block, e)) {
                error = m_opt.compile ? code->name + ": " + e : e;  // the runner's names its file and line
                return false;
            }
            // Such a text stays out of m_blockOf, so CodeWord treats it as having no code.
            if (block.words.empty()) continue;  // only comments or declarations: nothing to run
            m_blockOf[code] = int(m_blocks.size());
            m_blocks.push_back(std::move(block));
            m_blockNames.push_back(code->name);
            m_blockTexts.push_back(code);
        }
        // Asked for after the last text is compiled, because any of them may declare names. With a
        // compile function from the options the list stays empty.
        if (!m_opt.compile) m_globals = runner.DeclaredGlobals();
        return true;
    }

    // A code reference: with source text the offset of the text (0: none); compiled,
    // the block's index in the code chunk (-1: none). An event is there even when its code
    // is empty (`present`): the runner counts a handler by its record.
    void CodeWord(const CodeText& code, bool present = false)
    {
        // present makes a difference in source mode only, where an empty text becomes a reference
        // to an empty string instead of 0. In compiled mode an event without a block gets -1
        // either way.
        if (!m_opt.source) {
            const auto block = m_blockOf.find(&code);
            m_b.S32(block == m_blockOf.end() ? -1 : block->second);
        } else if (code.Empty() && !present) {
            m_b.U32(0);
        } else {
            m_b.RefString(code.source);
        }
    }

    // The debug-information file: the source text of each code block (SCPT, by block
    // index) and its table of (bytecode offset, source offset) pairs (DBGI), with the
    // texts in its own string chunk.
    std::vector<uint8_t> DebugInfo(std::string& error)
    {
        // A builder of its own keeps the offsets and strings of the debug file apart from those of
        // the game file.
        FormBuilder b;
        b.BeginChunk("SCPT");
        RecordList(b, m_blockTexts, [&](const CodeText* code, size_t) { b.RefString(code->source); });
        b.EndChunk();
        b.BeginChunk("DBGI");
        RecordList(b, m_blocks, [&](const BytecodeBlock& block, size_t) {
            // The table is a flat run of words, two to a pair, so 6 words are announced as 3
            // pairs.
            b.U32(uint32_t(block.debug.size() / 2));
            for (uint32_t word : block.debug) b.U32(word);
        });
        b.EndChunk();
        StringChunk(b);
        return b.Finish(error);
    }

    // The code chunk, then the variable and function chunks whose entries chain every
    // reference to a name: each operand holds the distance to the next reference.
    void Bytecode()
    {
        // File position of the first instruction word of each block. The operands are patched
        // after the code chunk is written, and these positions say where they lie.
        std::vector<uint32_t> wordsAt(m_blocks.size());
        RecordChunk("CODE", m_blocks, [&](const BytecodeBlock& block, size_t i) {
            m_b.RefString(m_blockNames[i]);
            m_b.U32(uint32_t(block.words.size() * 4));
            wordsAt[i] = m_b.Pos();
            for (size_t w = 0; w < block.words.size(); ++w) {
                uint32_t word = block.words[w];
                m_b.U32(word);
            }
        });
        // An operand is the word after its instruction. For a block whose words start at 2000 and
        // a reference at word 5, the string's index goes to 2000 + 4 * 6 = 2024, replacing the
        // number the compiler used in this process.
        for (size_t i = 0; i < m_blocks.size(); ++i)
            for (const BytecodeBlock::Ref& r : m_blocks[i].strings)
                m_b.PutU32At(wordsAt[i] + 4 * (r.word + 1), m_b.StringIndex(r.name));

        // Writes one chunk of name, reference count and first reference, and links the references
        // through their operands. refsOf picks the list of a block to walk, and link merges a
        // distance into the operand word already there.
        auto chains = [&](const char(&tag)[5], auto refsOf, auto link) {
            std::vector<std::string> names;
            std::map<std::string, std::vector<uint32_t>> refs;  // instruction file offsets
            for (size_t i = 0; i < m_blocks.size(); ++i)
                for (const BytecodeBlock::Ref& r : refsOf(m_blocks[i])) {
                    // The map sorts by name, so a separate list keeps the order of first use, in
                    // which the entries are written.
                    if (!refs.count(r.name)) names.push_back(r.name);
                    refs[r.name].push_back(wordsAt[i] + 4 * r.word);
                }
            m_b.BeginChunk(tag);
            for (const std::string& name : names) {
                const std::vector<uint32_t>& list = refs[name];
                for (size_t k = 0; k < list.size(); ++k) {
                    // References at 2000, 2040 and 2100 get the distances 40, 60 and 0, where 0
                    // ends the chain; the entry then stores count 3 and offset 2000. Distances run
                    // from instruction to instruction, although they are stored in the operand 4
                    // bytes further on.
                    const int32_t distance = k + 1 < list.size() ? int32_t(list[k + 1] - list[k]) : 0;
                    const uint32_t at = list[k] + 4;
                    m_b.PutU32At(at, link(ReadU32At(at), distance));
                }
                m_b.RefString(name);
                m_b.U32(uint32_t(list.size()));
                m_b.U32(list.empty() ? 0 : list[0]);
            }
            m_b.EndChunk();
        };
        // A variable operand keeps its kind bits (29-31); the distance fills the low 29.
        chains(
            "VARI", [](const BytecodeBlock& b) -> auto& { return b.variables; },
            [](uint32_t old, int32_t d) { return (old & 0xE0000000u) | (uint32_t(d) & 0x1FFFFFFFu); });
        // A call's operand has no bits to keep, so the distance replaces the whole word, including
        // the callable index the compiler left in it.
        chains(
            "FUNC", [](const BytecodeBlock& b) -> auto& { return b.functions; },
            [](uint32_t, int32_t d) { return uint32_t(d); });
    }

    uint32_t ReadU32At(uint32_t pos) const { return m_b.U32At(pos); }

    // The names the compiled code declared with globalvar: the runner declares them when
    // it loads the game, as compiling the source would (no chunk when there are none).
    void GlobalDeclarations()
    {
        if (m_globals.empty()) return;
        m_b.BeginChunk("GLOB");
        m_b.U32(uint32_t(m_globals.size()));
        for (const std::string& name : m_globals) m_b.RefString(name);
        m_b.EndChunk();
    }

    void Header()
    {
        // A tag other than GEN7 or GENL, an empty one included, gives GEN8.
        const char(&tag)[5] = m_p.headerTag == "GEN7" ? "GEN7" : m_p.headerTag == "GENL" ? "GENL" : "GEN8";
        m_b.BeginChunk(tag);
        // Index of the word where the room order starts, which depends on the version. The loop
        // below writes exactly the words before it, so the order lands where a reader of that
        // version looks.
        const uint32_t orderWord = RoomOrderWord(m_version);
        int width = m_p.windowWidth, height = m_p.windowHeight;
        // A width or height of 0 is taken from the first room of the list, which need not be the
        // first in the room order; the two sides fall back separately.
        if (!width) width = m_p.rooms.empty() ? gamefile::kDefaultWindowWidth : m_p.rooms[0].width;
        if (!height) height = m_p.rooms.empty() ? gamefile::kDefaultWindowHeight : m_p.rooms[0].height;
        // A GUID made from the name, so the same project always packs to the same bytes.
        uint32_t guid[4] = {0x811C9DC5u, 0, 0, 0};
        // This is the FNV-1a hash step over the bytes of the name. The other three words are
        // derived from the first by unsigned arithmetic, which wraps by definition, so the result
        // is the same on any platform.
        for (char c : m_p.name) guid[0] = (guid[0] ^ uint8_t(c)) * 16777619u;
        for (int i = 1; i < 4; ++i) guid[i] = guid[i - 1] * 2654435761u + uint32_t(i);

        for (uint32_t w = 0; w < orderWord; ++w) {
            switch (w) {
            case gamefile::kHdrFlagsVersion:
                // Flags fill the low byte and the version the next one: flags 1 and version 13
                // give 0x0D01. Higher bits of either are masked off so that they cannot spill into
                // the neighbour.
                m_b.U32(uint32_t(m_p.buildFlags & 0xFF) | uint32_t(m_version & 0xFF) << 8);
                break;
            case gamefile::kHdrString: m_b.RefString(m_p.name); break;
            case gamefile::kHdrConfigName: m_b.RefString(m_p.configName); break;
            case gamefile::kHdrLastInstanceId: m_b.U32(uint32_t(m_lastInstanceId)); break;
            case gamefile::kHdrLastTileId: m_b.U32(uint32_t(m_lastTileId)); break;
            case gamefile::kHdrGameId: m_b.U32(m_p.gameId); break;
            // The four GUID words; w - 6 maps them to guid[0] to guid[3].
            case 6:
            case 7:
            case 8:
            case 9: m_b.U32(guid[w - 6]); break;
            case gamefile::kHdrProjectName: m_b.RefString(m_p.name); break;
            case gamefile::kHdrWindowWidth: m_b.U32(uint32_t(width)); break;
            case gamefile::kHdrWindowHeight: m_b.U32(uint32_t(height)); break;
            case gamefile::kHdrWindowFlags: m_b.U32(m_p.windowFlags); break;
            case gamefile::kHdrDisplayName:
                // The word is there for older versions too, as 0, so the words after it keep their
                // places.
                if (m_version >= gamefile::kVersionDisplayName)
                    m_b.RefString(m_p.displayName.empty() ? m_p.name : m_p.displayName);
                else
                    m_b.U32(0);
                break;
            case gamefile::kHdrSteamAppId: m_b.U32(m_version >= gamefile::kVersionSteamId ? m_p.steamAppId : 0); break;
            // Words without a meaning here still have to be written, since position alone
            // identifies a header word.
            default: m_b.U32(0);
            }
        }
        std::vector<int> order;
        // at() finds the name because Resolve has checked the whole room order.
        for (const std::string& name : m_p.roomOrder) order.push_back(m_roomIndex.at(name));
        if (m_p.roomOrder.empty())
            for (size_t i = 0; i < m_p.rooms.size(); ++i) order.push_back(int(i));
        m_b.U32(uint32_t(order.size()));
        for (int r : order) m_b.U32(uint32_t(r));
        m_b.EndChunk();
    }

    void Options()
    {
        // The runner's defaults, so that keys game.json leaves out change nothing.
        uint32_t words[gamefile::kOptConstants] = {};
        words[gamefile::kOptShowCursor] = 1;
        words[gamefile::kOptScale] = 100;
        words[gamefile::kOptWindowColor] = 0xFFFFFF;
        // The range includes both ends, so the order of these constants in the format header
        // matters.
        for (uint32_t w = gamefile::kOptScreenKey; w <= gamefile::kOptCloseEsc; ++w) words[w] = 1;
        words[gamefile::kOptShowProgress] = 1;
        words[gamefile::kOptLoadAlpha] = 255;
        words[gamefile::kOptScaleProgress] = 1;
        // Values from the project replace the defaults set above, so this has to come after them.
        // The word number indexes the array directly and must be below kOptConstants.
        for (auto [word, value] : m_p.options) words[word] = value;
        // Set last, so that no entry of the project's options can make the count differ from the
        // constants written below.
        words[gamefile::kOptConstantCount] = uint32_t(m_p.constants.size());

        m_b.BeginChunk("OPTN");
        for (uint32_t w : words) m_b.U32(w);
        for (const auto& [name, value] : m_p.constants) {
            m_b.RefString(name);
            m_b.RefString(value);
        }
        m_b.EndChunk();
    }

    // Makes the page entry for one picture. With trim, a 32 by 32 image whose visible pixels span
    // x 10 to 19 and y 4 to 11 becomes a picture of 10 by 8 at offset 10, 4, with the full size
    // still 32 by 32.
    static PageItem Item(const Image& image, bool trim)
    {
        PageItem item{image, 0, 0, image.width, image.height};
        if (!trim) return item;
        // The bounds start inside out, so the first visible pixel sets all four and right stays at
        // -1 when there is none.
        int left = image.width, right = -1, top = image.height, bottom = -1;
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x)
                if (image.rgba[(size_t(y) * image.width + x) * 4 + 3]) {
                    left = std::min(left, x), right = std::max(right, x);
                    top = std::min(top, y), bottom = std::max(bottom, y);
                }
        if (right < 0) left = right = top = bottom = 0;  // nothing visible: one pixel stays
        Image cut;
        cut.width = right - left + 1;
        cut.height = bottom - top + 1;
        cut.rgba.resize(size_t(cut.width) * cut.height * 4);
        for (int y = 0; y < cut.height; ++y)
            std::copy_n(&image.rgba[(size_t(y + top) * image.width + left) * 4], size_t(cut.width) * 4,
                        &cut.rgba[size_t(y) * cut.width * 4]);
        item.picture = std::move(cut);
        item.xoffset = left;
        item.yoffset = top;
        return item;
    }

    // Collects the pictures in the order sprites, backgrounds, fonts and packs them. Sprites,
    // Backgrounds and Fonts compute their entry numbers from that order, so it must not change in
    // one place alone.
    void PackTextures()
    {
        for (const Sprite& s : m_p.sprites) {
            m_firstEntry.push_back(m_items.size());
            for (const Image& f : s.frames) m_items.push_back(Item(f, s.trim));
        }
        // Each background is one more entry after the sprites' frames, each font sheet after those.
        m_firstBackgroundEntry = m_items.size();
        for (const Background& b : m_p.backgrounds) m_items.push_back(Item(b.image, b.trim));
        m_firstFontEntry = m_items.size();
        for (const Font& f : m_p.fonts) m_items.push_back(Item(f.sheet, false));
        // The addresses are taken once m_items is complete, because a growing vector moves its
        // elements and would leave earlier pointers dangling.
        std::vector<const Image*> pictures;
        for (const PageItem& item : m_items) pictures.push_back(&item.picture);
        m_pages = PackImages(pictures, m_p.texturePageSize);
        // One label per item, made now so that records written before the texture-page chunk can
        // already refer to the entries.
        for (size_t i = 0; i < m_items.size(); ++i) m_entryLabels.push_back(m_b.NewLabel());
    }

    // Record lists: count + offsets, then the records, each bound to its label.
    template <class List, class Fn>
    void RecordChunk(const char (&tag)[5], const List& list, Fn writeRecord)
    {
        m_b.BeginChunk(tag);
        RecordList(list, writeRecord);
        m_b.EndChunk();
    }

    // A {count, offsets} list with its records right after it (records may hold lists).
    template <class List, class Fn>
    static void RecordList(FormBuilder& b, const List& list, Fn writeRecord)
    {
        // The offsets precede the records, so a reader can reach any record directly even though
        // their sizes differ. Passing the builder lets DebugInfo use the same layout for its own
        // file.
        b.U32(uint32_t(list.size()));
        std::vector<FormBuilder::Label> labels;
        for (size_t i = 0; i < list.size(); ++i) {
            labels.push_back(b.NewLabel());
            b.Ref(labels.back());
        }
        for (size_t i = 0; i < list.size(); ++i) {
            // A record may end at any byte, as a sprite does after its masks, so the next one is
            // moved up to a multiple of 4.
            b.Align(4);
            b.Bind(labels[i]);
            writeRecord(list[i], i);
        }
    }
    template <class List, class Fn>
    void RecordList(const List& list, Fn writeRecord)
    {
        RecordList(m_b, list, writeRecord);
    }

    void Sprites()
    {
        RecordChunk("SPRT", m_p.sprites, [&](const Sprite& s, size_t si) {
            // A sprite needs at least one frame, and its frames must share the size of the first:
            // the loops below index the pixels of each with this w and h. Box and masks come from
            // the full frames, not the trimmed pictures, so they stay in sprite coordinates.
            const int w = s.frames[0].width, h = s.frames[0].height;
            // The automatic bounding box: every pixel with alpha in any frame.
            int left = w, right = -1, top = h, bottom = -1;
            for (const Image& f : s.frames)
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        if (f.rgba[(size_t(y) * w + x) * 4 + 3]) {
                            left = std::min(left, x);
                            right = std::max(right, x);
                            top = std::min(top, y);
                            bottom = std::max(bottom, y);
                        }
            // With nothing visible the box becomes the single pixel at 0, 0 instead of the
            // inside-out starting values.
            if (right < 0) left = right = top = bottom = 0;
            // Mode 1 takes the full frame and mode 2 the four given values; any other mode keeps
            // the automatic box. Edges are inclusive, hence w - 1 and h - 1.
            if (s.bboxMode == 1) left = 0, top = 0, right = w - 1, bottom = h - 1;
            if (s.bboxMode == 2) left = s.bbox[0], top = s.bbox[1], right = s.bbox[2], bottom = s.bbox[3];
            m_b.RefString(s.name);
            // The record wants the box as left, right, bottom, top, which differs from the left,
            // top, right, bottom order of s.bbox.
            for (int v : {w, h, left, right, bottom, top}) m_b.S32(v);
            m_b.U32(s.transparent);
            m_b.U32(s.smooth);
            m_b.U32(s.preload);
            m_b.S32(s.bboxMode);
            m_b.U32(s.precise);
            m_b.S32(s.xorigin);
            m_b.S32(s.yorigin);
            m_b.S32(int32_t(s.frames.size()));
            // Points at the page entries of this sprite's frames, which lie next to each other
            // from m_firstEntry on.
            for (size_t f = 0; f < s.frames.size(); ++f) m_b.Ref(m_entryLabels[m_firstEntry[si] + f]);
            // Precise sprites carry one mask per frame (or one for all): rows of ceil(w/8)
            // bytes, bit 7 first.
            const size_t masks = s.precise ? (s.singleMask ? 1 : s.frames.size()) : 0;
            m_b.S32(int32_t(masks));
            for (size_t m = 0; m < masks; ++m) {
                const Image& f = s.frames[m];
                for (int y = 0; y < h; ++y)
                    for (int bx = 0; bx < (w + 7) / 8; ++bx) {
                        uint8_t bits = 0;
                        // For a width of 10 a row takes 2 bytes, and pixel 9 is bit 0x40 of the
                        // second. The check against w leaves the unused bits at the end of a row
                        // at 0.
                        for (int k = 0; k < 8 && bx * 8 + k < w; ++k)
                            if (f.rgba[(size_t(y) * w + bx * 8 + k) * 4 + 3]) bits |= uint8_t(0x80 >> k);
                        m_b.U8(bits);
                    }
            }
        });
    }

    // Packages hold their files' records, files their functions' records.
    void Extensions()
    {
        RecordChunk("EXTN", m_p.extensions, [&](const Extension& x, size_t) {
            // The folder comes before the package name, and below, final comes before init;
            // readers go by position, so the order must stay.
            m_b.RefString(x.folder);
            m_b.RefString(x.name);
            RecordList(x.files, [&](const ExtensionFile& file, size_t) {
                m_b.RefString(file.name);
                m_b.RefString(file.final);
                m_b.RefString(file.init);
                m_b.S32(file.kind);
                RecordList(file.functions, [&](const ExtensionFunction& f, size_t) {
                    m_b.RefString(f.name);
                    m_b.S32(f.id);
                    m_b.S32(f.kind);
                    m_b.S32(f.returnType);
                    m_b.RefString(f.externalName);
                    m_b.S32(f.argCount);
                    // The record has exactly argCount type words. Types the project does not give
                    // are written as 2: with argCount 3 and one type listed, the other two words
                    // are 2. A negative count writes none.
                    for (int a = 0; a < f.argCount; ++a)
                        m_b.S32(size_t(a) < f.argTypes.size() ? f.argTypes[size_t(a)] : 2);
                });
            });
        });
    }

    void Scripts()
    {
        RecordChunk("SCPT", m_p.scripts, [&](const Script& s, size_t) {
            // In compiled mode this is a block number, which can differ from the script's own
            // position, because a script without code takes no block.
            m_b.RefString(s.name);
            CodeWord(s.code);
        });
    }

    void Objects()
    {
        // -1 stands for no sprite, mask or parent. A name that is set is known to exist, since
        // Resolve has checked it.
        auto indexOr = [](const std::map<std::string, int>& map, const std::string& name) {
            return name.empty() ? -1 : map.at(name);
        };
        RecordChunk("OBJT", m_p.objects, [&](const Object& o, size_t) {
            m_b.RefString(o.name);
            m_b.S32(indexOr(m_spriteIndex, o.sprite));
            m_b.U32(o.visible);
            m_b.U32(o.solid);
            m_b.S32(o.depth);
            m_b.U32(o.persistent);
            m_b.S32(indexOr(m_objectIndex, o.parent));
            m_b.S32(indexOr(m_spriteIndex, o.mask));
            // Older versions have no physics fields, so the event table follows directly; the test
            // at 9 below likewise adds its fields in the middle of the record.
            if (m_version >= 6) {
                // Uses physics, sensor, shape, density, restitution, group, linear and
                // angular damping, the point count; then friction, awake and kinematic
                // (version 9 and above) and the points.
                m_b.U32(o.physics);
                m_b.U32(o.sensor);
                m_b.S32(o.shape);
                m_b.F32(o.density);
                m_b.F32(o.restitution);
                m_b.S32(o.group);
                m_b.F32(o.linearDamping);
                m_b.F32(o.angularDamping);
                m_b.U32(uint32_t(o.shapePoints.size()));
                if (m_version >= 9) {
                    m_b.F32(o.friction);
                    m_b.U32(o.awake);
                    m_b.U32(o.kinematic);
                }
                for (auto [x, y] : o.shapePoints) {
                    m_b.F32(x);
                    m_b.F32(y);
                }
            }
            // Event table: 12 types, each a list of {event number, KVEvent}.
            constexpr int kTypes = 12;
            FormBuilder::Label typeLists[kTypes];
            m_b.U32(kTypes);
            // The table has an offset for each of the 12 types, so a type without events still
            // needs a list, which then holds just a count of 0.
            for (auto& l : typeLists) {
                l = m_b.NewLabel();
                m_b.Ref(l);
            }
            for (int t = 0; t < kTypes; ++t) {
                std::vector<std::pair<int, const Event*>> events;  // event number, event
                // A collision event is filed under the index of the object it names, not under its
                // own number. If that object is the sixth in the project, the entry's number is 5.
                for (const Event& e : o.events)
                    if (e.type == t) events.emplace_back(e.with.empty() ? e.number : m_objectIndex.at(e.with), &e);
                // Entries are ordered by number within their type; the stable sort keeps the
                // project's order where two are equal.
                std::stable_sort(events.begin(), events.end(),
                                 [](const auto& a, const auto& b) { return a.first < b.first; });
                m_b.Bind(typeLists[t]);
                m_b.U32(uint32_t(events.size()));
                std::vector<FormBuilder::Label> entries;
                for (size_t i = 0; i < events.size(); ++i) {
                    entries.push_back(m_b.NewLabel());
                    m_b.Ref(entries.back());
                }
                for (size_t i = 0; i < events.size(); ++i) {
                    m_b.Bind(entries[i]);
                    m_b.U32(uint32_t(events[i].first));
                    EventRecord(events[i].second->code);
                }
            }
        });
    }

    // The two-word event record (word 1: the action record, which follows it) that
    // object events and timeline moments share. Of the action record the runner reads
    // word 8 (code index) or word 15 (source text).
    void EventRecord(const CodeText& code)
    {
        FormBuilder::Label action = m_b.NewLabel();
        m_b.U32(0);  // word 0, not used
        // The label is bound right after the reference, so the word holds the position of the word
        // that follows it.
        m_b.Ref(action);
        m_b.Bind(action);
        // The 16 words are written in both modes, so the record size does not depend on the mode.
        // In source mode word 8 is -1, meaning no block, and word 15 refers to the text; in
        // compiled mode word 8 has the block and word 15 is 0.
        for (int w = 0; w < 16; ++w) {
            if (w == 8 && !m_opt.source)
                CodeWord(code, true);
            else if (w == 15 && m_opt.source)
                CodeWord(code, true);
            else if (w == 8)
                m_b.S32(-1);
            else
                m_b.U32(0);
        }
    }

    // Sound records: name, kind, extension, file name, effects, volume, pan, preload and
    // the index of the sound's entry in the audio-data chunk (-1: none).
    void Sounds()
    {
        // Counts the sounds that have WAV data. For three sounds of which the second has none, the
        // records get 0, -1 and 1.
        int entry = 0;
        RecordChunk("SOND", m_p.sounds, [&](const Sound& s, size_t) {
            const size_t dot = s.fileName.rfind('.');
            m_b.RefString(s.name);
            m_b.S32(s.kind);
            // The extension keeps its dot, so "theme.ogg" gives ".ogg"; a name without a dot gives
            // an empty text.
            m_b.RefString(dot == std::string::npos ? std::string() : s.fileName.substr(dot));
            m_b.RefString(s.fileName);
            m_b.S32(s.effects);
            m_b.F32(s.volume);
            m_b.F32(s.pan);
            m_b.U32(s.preload);
            m_b.S32(s.wav.empty() ? -1 : entry++);
        });
    }

    // Audio-data entries: a length word, then the WAV file's bytes.
    void AudioData()
    {
        // Uses the same test and order as Sounds, since the indexes stored there are positions in
        // this list. A change to one has to be made in the other.
        std::vector<const Sound*> packed;
        for (const Sound& s : m_p.sounds)
            if (!s.wav.empty()) packed.push_back(&s);
        RecordChunk("AUDO", packed, [&](const Sound* s, size_t) {
            m_b.U32(uint32_t(s->wav.size()));
            m_b.Bytes(s->wav.data(), s->wav.size());
        });
    }

    void Backgrounds()
    {
        RecordChunk("BGND", m_p.backgrounds, [&](const Background& b, size_t i) {
            m_b.RefString(b.name);
            m_b.U32(b.transparent);
            m_b.U32(b.smooth);
            m_b.U32(b.preload);
            m_b.Ref(m_entryLabels[m_firstBackgroundEntry + i]);
        });
    }

    // Font records with their glyph records, then the 512-byte code-page table that
    // closes the chunk.
    void Fonts()
    {
        m_b.BeginChunk("FONT");
        RecordList(m_p.fonts, [&](const Font& f, size_t i) {
            m_b.RefString(f.name);
            m_b.RefString(f.face);
            m_b.S32(f.size);
            m_b.U32(f.bold);
            m_b.U32(f.italic);
            // The first character is in the low 16 bits, the charset in the next 8 and antialias
            // plus one in the top 8. For first 32, charset 0 and antialias 3 the word is
            // 0x04000020.
            m_b.U32(uint32_t(f.first & 0xFFFF) | uint32_t(f.charset & 0xFF) << 16 |
                    uint32_t((f.antialias + 1) & 0xFF) << 24);
            m_b.S32(f.last);
            m_b.Ref(m_entryLabels[m_firstFontEntry + i]);
            m_b.F32(f.xscale);
            m_b.F32(f.yscale);
            m_b.S32(int32_t(f.glyphs.size()));
            std::vector<FormBuilder::Label> glyphs;
            for (size_t g = 0; g < f.glyphs.size(); ++g) {
                glyphs.push_back(m_b.NewLabel());
                m_b.Ref(glyphs.back());
            }
            for (size_t g = 0; g < f.glyphs.size(); ++g) {
                const Glyph& gl = f.glyphs[g];
                m_b.Bind(glyphs[g]);
                // Seven 16-bit values make 14 bytes, so a glyph record may start on a multiple of
                // 2 that is not one of 4; the glyph offsets allow for that.
                for (int v : {gl.ch, gl.x, gl.y, gl.w, gl.h, gl.shift, gl.offset}) m_b.U16(uint16_t(v));
            }
        });
        // An odd number of glyphs leaves the position 2 bytes off, so it is aligned before the
        // table.
        m_b.Align(4);
        // A code page that does not have exactly 256 entries is replaced as a whole by the
        // identity table, in which character n maps to n.
        for (int n = 0; n < 256; ++n) m_b.U16(m_p.codePage.size() == 256 ? m_p.codePage[size_t(n)] : uint16_t(n));
        m_b.EndChunk();
    }

    void Paths()
    {
        RecordChunk("PATH", m_p.paths, [&](const Path& p, size_t) {
            m_b.RefString(p.name);
            m_b.S32(p.kind);
            m_b.U32(p.closed);
            m_b.S32(p.precision);
            m_b.U32(uint32_t(p.points.size()));
            // Points follow the count directly, 12 bytes each, with no offset table because their
            // size is fixed.
            for (const PathPoint& pt : p.points) {
                m_b.F32(pt.x);
                m_b.F32(pt.y);
                m_b.F32(pt.speed);
            }
        });
    }

    void TimeLines()
    {
        RecordChunk("TMLN", m_p.timelines, [&](const TimeLine& t, size_t) {
            // The project is const, so pointers are sorted instead of the moments. The stable sort
            // keeps moments of the same step in the project's order.
            std::vector<const Moment*> moments;
            for (const Moment& m : t.moments) moments.push_back(&m);
            std::stable_sort(moments.begin(), moments.end(), [](auto a, auto b) { return a->step < b->step; });
            m_b.RefString(t.name);
            m_b.U32(uint32_t(moments.size()));
            std::vector<FormBuilder::Label> events;
            // Steps and event offsets are written in pairs first and the event records after them,
            // both in sorted order.
            for (const Moment* m : moments) {
                events.push_back(m_b.NewLabel());
                m_b.S32(m->step);
                m_b.Ref(events.back());
            }
            for (size_t i = 0; i < moments.size(); ++i) {
                m_b.Bind(events[i]);
                EventRecord(moments[i]->code);
            }
        });
    }

    void Rooms()
    {
        RecordChunk("ROOM", m_p.rooms, [&](const Room& r, size_t ri) {
            // The fixed part of the record refers to the four lists before they exist; they are
            // bound further down, directly after that part.
            FormBuilder::Label backgrounds = m_b.NewLabel(), views = m_b.NewLabel(), instances = m_b.NewLabel(),
                               tiles = m_b.NewLabel();
            m_b.RefString(r.name);
            m_b.RefString(r.caption);
            m_b.S32(r.width);
            m_b.S32(r.height);
            m_b.S32(r.speed);
            m_b.U32(r.persistent);
            m_b.U32(r.colour);
            m_b.U32(r.showColour);
            CodeWord(r.code);
            m_b.U32(r.enableViews);
            m_b.Ref(backgrounds);
            m_b.Ref(views);
            m_b.Ref(instances);
            m_b.Ref(tiles);
            m_b.U32(r.physics);
            for (int i = 0; i < 4; ++i) m_b.U32(0);  // reserved
            m_b.F32(r.gravityX);
            m_b.F32(r.gravityY);
            m_b.F32(r.pixelToMetres);

            // Writes one of the room's lists: its count, the offsets, then the items. It binds the
            // label given by the caller, which makes the reference in the fixed part point at the
            // count.
            auto list = [&](FormBuilder::Label at, size_t count, auto writeOne) {
                m_b.Bind(at);
                m_b.U32(uint32_t(count));
                std::vector<FormBuilder::Label> items;
                for (size_t i = 0; i < count; ++i) {
                    items.push_back(m_b.NewLabel());
                    m_b.Ref(items.back());
                }
                for (size_t i = 0; i < count; ++i) {
                    m_b.Bind(items[i]);
                    writeOne(i);
                }
            };
            // Always 8 entries: a room with 3 layers is filled up with 5 default ones. A layer
            // without a background gets index -1.
            list(backgrounds, 8, [&](size_t i) {
                const Layer l = i < r.layers.size() ? r.layers[i] : Layer();
                const int index = l.background.empty() ? -1 : m_backgroundIndex.at(l.background);
                for (int v : {int(l.visible), int(l.foreground), index, l.x, l.y, int(l.htiled), int(l.vtiled),
                              l.hspeed, l.vspeed, int(l.stretch)})
                    m_b.S32(v);
            });
            list(views, 8, [&](size_t i) {
                const View v = i < r.views.size() ? r.views[i] : View();
                // A named object wins over the number in followObject, which applies only when no
                // name is given.
                const int follow = v.object.empty() ? v.followObject : m_objectIndex.at(v.object);
                for (int w : {int(v.visible), v.xview, v.yview, v.wview, v.hview, v.xport, v.yport, v.wport, v.hport,
                              v.hborder, v.vborder, v.hspeed, v.vspeed, follow})
                    m_b.S32(w);
            });
            list(instances, r.instances.size(), [&](size_t i) {
                const Instance& in = r.instances[i];
                m_b.S32(in.x);
                m_b.S32(in.y);
                m_b.S32(m_objectIndex.at(in.object));
                // The id settled by Resolve, found by room and position; both loops walk the
                // instances in the same order.
                m_b.S32(m_instanceIds[ri][i]);
                CodeWord(in.code);
                m_b.F32(in.xscale);
                m_b.F32(in.yscale);
                m_b.U32(in.colour);
                m_b.F32(in.angle);
            });
            list(tiles, r.tiles.size(), [&](size_t i) {
                const Tile& t = r.tiles[i];
                const int bg = m_backgroundIndex.at(t.background);
                const Image& image = m_p.backgrounds[size_t(bg)].image;
                // A width or height of 0 takes that side of the background's full picture: on a
                // background of 256 by 64, a tile with width 0 and height 16 becomes 256 by 16.
                const int width = t.width ? t.width : image.width, height = t.height ? t.height : image.height;
                for (int v : {t.x, t.y, bg, t.left, t.top, width, height, t.depth, m_tileIds[ri][i]}) m_b.S32(v);
                m_b.F32(t.xscale);
                m_b.F32(t.yscale);
                m_b.U32(t.colour);
            });
        });
    }

    void TexturePages()
    {
        m_b.BeginChunk("TPAG");
        m_b.U32(uint32_t(m_entryLabels.size()));
        for (FormBuilder::Label l : m_entryLabels) m_b.Ref(l);
        // Items, placements and labels share one index, so i selects the same picture in all
        // three.
        for (size_t i = 0; i < m_items.size(); ++i) {
            const PageItem& item = m_items[i];
            const PagePlacement& pl = m_pages.placements[i];
            const int w = item.picture.width, h = item.picture.height;
            // An entry is 11 values of 16 bits, 22 bytes in all, so each needs moving up to a
            // multiple of 4.
            m_b.Align(4);
            m_b.Bind(m_entryLabels[i]);
            // The picture's size appears twice, as its size on the page and as its size within the
            // full image; the two are equal because packing does not scale. The values are cut to
            // 16 bits, so positions and sizes must stay below 65536.
            for (int v : {pl.x, pl.y, w, h, item.xoffset, item.yoffset, w, h, item.fullWidth, item.fullHeight, pl.page})
                m_b.U16(uint16_t(v));
        }
        m_b.EndChunk();
    }

    void Textures(std::string& error)
    {
        m_b.BeginChunk("TXTR");
        m_b.U32(uint32_t(m_pages.pages.size()));
        std::vector<FormBuilder::Label> records, blobs;
        // Three passes: the offsets of the records, the records with the offsets of their
        // pictures, then the PNG data, which varies in length and so comes last.
        for (size_t i = 0; i < m_pages.pages.size(); ++i) {
            records.push_back(m_b.NewLabel());
            blobs.push_back(m_b.NewLabel());
            m_b.Ref(records.back());
        }
        for (size_t i = 0; i < m_pages.pages.size(); ++i) {
            m_b.Bind(records[i]);
            m_b.U32(0);  // flags: bit 0 = may be scaled down
            m_b.Ref(blobs[i]);
        }
        for (size_t i = 0; i < m_pages.pages.size(); ++i) {
            std::vector<uint8_t> png;
            // Leaves the chunk open on failure, so the caller must test error before it uses the
            // builder again.
            if (!WritePng(m_pages.pages[i], png, error)) return;
            m_b.Align(4);
            m_b.Bind(blobs[i]);
            m_b.Bytes(png.data(), png.size());
        }
        m_b.EndChunk();
    }
};

}  // namespace

bool WriteGame(const Project& project, const WriteOptions& options, std::vector<uint8_t>& out, std::string& error,
               std::vector<uint8_t>* debug)
{
    // Write treats a non-empty error as a failure, so a message left over from an earlier call
    // must not reach it. debug is emptied so that in source mode, or after a failure before it is
    // built, the caller sees no old contents.
    error.clear();
    if (debug) debug->clear();
    GameWriter writer(project, options);
    return writer.Write(out, error, debug);
}

std::string DebugFileName(const std::string& gameFile)
{
    // "out/game.win" gives "out/game.kvdebug". A dot before the last slash belongs to a folder, so
    // "build.d/game" has no extension and gives an empty name, as "game" does.
    const size_t dot = gameFile.rfind('.'), slash = gameFile.rfind('/');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return std::string();
    return gameFile.substr(0, dot) + ".kvdebug";
}

namespace {

// options.ini beside the game: the title (the display name, else the name) and the
// project's own sections.
bool WriteOptionsIni(const Project& project, const std::filesystem::path& folder, std::string& error)
{
    // The text made below is released through the runner's MemoryManager, which this call sets up.
    // With source mode or a compile function in the options, packing may not have done so yet;
    // repeated calls return at once.
    InitialiseRunnerTables();
    IniFile ini;
    ini.SetKey("Mac", "DisplayName", (project.displayName.empty() ? project.name : project.displayName).c_str());
    for (const auto& [section, keys] : project.ini)
        for (const auto& [key, value] : keys) ini.SetKey(section.c_str(), key.c_str(), value.c_str());
    // The text belongs to this function and is freed after the write, before the result is
    // examined, so a failed write frees it too.
    char* text = ini.WriteIniFile();
    const std::string file = (folder / "options.ini").string();
    std::string why;
    const bool ok = WriteFile(file, text, std::strlen(text), why);
    MemoryManager::Free(text);
    if (!ok) error = "cannot write " + file + ": " + why;
    return ok;
}

}  // namespace

// Loads the project, builds the bytes in memory and then writes the game file, the debug file, the
// music files and options.ini. The output file is not touched unless WriteGame succeeds, but a
// later failure leaves the files written up to then in place.
bool PackProject(const std::string& dir, const std::string& outFile, const WriteOptions& options, std::string& error)
{
    Project project;
    if (!LoadProject(dir, project, error)) return false;
    std::vector<uint8_t> bytes, debug;
    if (!WriteGame(project, options, bytes, error, &debug)) return false;
    std::string why;
    if (!WriteFile(outFile, bytes.data(), bytes.size(), why))
        return error = "cannot write " + outFile + ": " + why, false;
    const std::string debugFile = DebugFileName(outFile);
    // Source mode produces no debug data, and an output name without an extension gives no debug
    // name; in both cases the file is skipped without an error.
    if (!debug.empty() && !debugFile.empty() && !WriteFile(debugFile, debug.data(), debug.size(), why))
        return error = "cannot write " + debugFile + ": " + why, false;
    // Music files lie beside the game file, under the lower-cased name the runner looks
    // for: the record's base name with ".ogg" for an Ogg stream, with ".mp3" for a file of
    // the sound player.
    const std::filesystem::path folder = std::filesystem::absolute(outFile).parent_path();
    for (const Sound& s : project.sounds) {
        if (s.musicFile.empty()) continue;
        // The base comes from the sound's record and the extension from the music file itself: a
        // record "Theme.wav" with the file "music/Intro.OGG" is copied as "theme.ogg". A name
        // without a dot is used whole.
        std::string base = s.fileName.substr(0, s.fileName.rfind('.'));
        for (char& c : base) c = char(std::tolower(static_cast<unsigned char>(c)));
        std::string ext = std::filesystem::path(s.musicFile).extension().string();
        for (char& c : ext) c = char(std::tolower(static_cast<unsigned char>(c)));
        std::error_code failed;
        const std::filesystem::path to = folder / (base + ext);
        // When the project lies in the output folder, source and target can be the same file,
        // which must not be copied onto itself. If the target does not exist yet the test yields
        // false; the error it may set is ignored, and copy_file sets failed afresh.
        if (std::filesystem::equivalent(s.musicFile, to, failed)) continue;
        std::filesystem::copy_file(s.musicFile, to, std::filesystem::copy_options::overwrite_existing, failed);
        if (failed) {
            error = "cannot copy " + s.musicFile + " to " + to.string() + ": " + failed.message();
            return false;
        }
    }
    return WriteOptionsIni(project, folder, error);
}

}  // namespace gamepack
