// The font resource: game-file records, the debug font, sprite fonts, system font
// descriptions, glyph queries and measuring, and the table of fonts with their names.
#include "gamedata/font.h"

#include "foundation/text.h"
#include "gamedata/resource_slots.h"
#include "gamedata/sprite.h"
#include "gamedata/texture_pages.h"
#include "graphics/texture_table.h"

#include <algorithm>
#include <array>

// Fonts from the game file, a sprite, a system description or the debug table share one class,
// whose lookups run a binary search over a glyph vector that must be in ascending character order.
// The table s_fonts owns them by index: Font_Load fills it, the Font_Add functions append and the
// Font_Replace functions swap a single slot. Font_Load also sets the code-page pointer, which
// Font_AddSprite reads later when it turns frame numbers into characters. Textures have their own
// steps, Font_InitTextures and Font_FreeTextures, and only a font holding sheet bytes gets one of
// its own.
const uint16_t* g_pFontCodePageTranslation = nullptr;

namespace {
ResourceSlots<CFontTS> s_fonts;
int s_capacity = 0;
// Storage behind g_pFontCodePageTranslation. Font_Reset clears only the pointer and leaves old
// codes here, so readers must go by the pointer.
std::array<uint16_t, 256> s_codePage;

constexpr uint32_t kCodePageBytes = 512;
constexpr int kCapacityStep = 5;

// Record fields of the font chunk, by byte offset.
enum : uint32_t {
    kFntName = 0,
    kFntFace = 4,
    kFntSize = 8,
    kFntBold = 12,
    kFntItalic = 16,
    kFntFirst = 20,
    kFntLast = 24,
    kFntEntry = 28,
    kFntXScale = 32,
    kFntYScale = 36,
    kFntGlyphCount = 40,
    kFntGlyphs = 44,
};
// Seven 16-bit fields, the last at byte 12; KVGlyph's eighth field is not in the file and is set
// to 0.
constexpr uint32_t kGlyphRecordSize = 14;

// The characters of a UTF-8 text as 16-bit codes.
std::vector<uint16_t> DecodeCharacters(const char* text)
{
    std::vector<uint16_t> codes;
    if (text == nullptr) return codes;
    const int n = utf8_strlen(text);
    const char* cursor = text;
    // The cursor is moved on by each extraction, and the loop is bounded by the character count,
    // not by bytes.
    for (int i = 0; i < n; ++i) codes.push_back(utf8_extract_char(&cursor));
    return codes;
}

void GrowForOne()
{
    // Capacity is only a reported number that follows the table: with 3 fonts loaded it is 3, and
    // the first font added makes it 8.
    if (s_fonts.Number() >= s_capacity) s_capacity += kCapacityStep;
}

int AppendFont(std::unique_ptr<CFontTS> font)
{
    GrowForOne();
    return s_fonts.Append(std::move(font), "__newfont");
}

bool ReplaceFont(int index, std::unique_ptr<CFontTS> font)
{
    if (!s_fonts.InRange(index)) return false;
    s_fonts.Put(index, std::move(font));
    return true;
}

// Frame i of a sprite font made by Font_AddSprite stands for code-page position first + i.
// Positions outside the table (or a game without one) stand for the code itself.
std::vector<uint16_t> CodePageCharacters(int spriteIndex, int first)
{
    std::vector<uint16_t> codes;
    const CSprite* sprite = Sprite_Data(spriteIndex);
    // A missing sprite counts as having no frames, so the result is empty.
    const int frames = sprite ? sprite->GetCount() : 0;
    for (int i = 0; i < frames; ++i) {
        // The sum is taken in 64 bits so that a large first cannot overflow before the range test.
        // Without a table, first = 65 gives frame 2 the code 67.
        const int64_t position = int64_t(first) + i;
        if (g_pFontCodePageTranslation != nullptr && position >= 0 && position < 256)
            codes.push_back(g_pFontCodePageTranslation[size_t(position)]);
        else
            codes.push_back(uint16_t(position));
    }
    return codes;
}

std::vector<uint16_t> ConsecutiveCharacters(int spriteIndex, int first)
{
    std::vector<uint16_t> codes;
    const CSprite* sprite = Sprite_Data(spriteIndex);
    // The code page is left out here, unlike in CodePageCharacters. The unsigned sum wraps without
    // undefined behaviour, and its low 16 bits are the code.
    for (int i = 0; sprite && i < sprite->GetCount(); ++i) codes.push_back(uint16_t(uint32_t(first) + uint32_t(i)));
    return codes;
}
}  // namespace

// A sprite font from 16-bit codes: what the sprite-font constructor builds.
class SpriteFontBuilder {
public:
    static void Build(CFontTS& font, int spriteIndex, const std::vector<uint16_t>& codes, bool proportional,
                      int separation);
};

int kvwcslen(const uint16_t* text)
{
    int n = 0;
    if (text)
        while (text[n] != 0) ++n;
    return n;
}

CFontTS::CFontTS() { Clear(); }

CFontTS::CFontTS(const char* name, int size, bool bold, bool italic, int first, int last)
{
    Clear();
    m_hasName = name != nullptr;
    m_name = name ? name : "";
    m_size = size;
    m_bold = bold;
    m_italic = italic;
    // A negative first becomes 0 and a last above 255 becomes 255, so GetFirst and GetLast may
    // differ from the arguments.
    m_first = uint32_t(std::max(first, 0));
    m_last = std::min(last, 255);
    m_charset = 0;
    m_antialias = 3;
    CreateIt();
    // With CreateIt empty, m_sheet has no bytes and this creates no texture.
    InitTexture();
}

CFontTS::CFontTS(int spriteIndex, const char* characters, bool proportional, int separation)
{
    Clear();
    SpriteFontBuilder::Build(*this, spriteIndex, DecodeCharacters(characters), proportional, separation);
}

CFontTS::CFontTS(const unsigned char (*glyphTable)[4], int first, int last, int textureId)
{
    // Clear has to come before the fields are set, since it puts name, size and character range
    // back to their defaults.
    Clear();
    m_hasName = true;
    m_name = "debug";
    m_size = 10;
    m_first = uint32_t(first);
    m_last = last;
    // Row 0 of the table belongs to first. Counting upwards leaves the glyphs sorted for GetGlyph,
    // and the width g[2] serves as the shift too, so neighbouring glyphs touch.
    for (int c = first; c <= last; ++c) {
        const unsigned char* g = glyphTable[c - first];
        m_glyphs.push_back(
            KVGlyph{uint16_t(c), int16_t(g[0]), int16_t(g[1]), int16_t(g[2]), int16_t(g[3]), int16_t(g[2]), 0, 0});
        m_maxHeight = std::max<int>(m_maxHeight, g[3]);
    }
    // This entry covers the whole 256 x 128 texture, so glyph positions are texture positions.
    // Drawing then takes the same page-entry path as for fonts from the game file.
    m_ownEntry = new KVTPageEntry{0, 0, 256, 128, 0, 0, 256, 128, 256, 128, int16_t(textureId)};
    m_pTPE = m_ownEntry;
    m_sheetWidth = 256;
    m_sheetHeight = 128;
}

CFontTS::~CFontTS()
{
    FreeTexture();
    // Only the debug font's entry is owned; an m_pTPE taken from the game file is borrowed and
    // must not be deleted.
    delete m_ownEntry;
}

void CFontTS::Clear()
{
    m_name.clear();
    m_hasName = false;
    m_size = 12;
    m_bold = m_italic = false;
    m_first = 32;
    m_last = 128;
    m_spriteIndex = -1;
    // In a constructor the member initialisers have already set m_texture to -1, so nothing is
    // freed there.
    FreeTexture();
    m_sheet.clear();
    m_maxHeight = 0;
    m_xscale = m_yscale = 1.0f;
}

bool CFontTS::LoadFromChunk(GameFileView& file, uint32_t record)
{
    Clear();
    // The fixed part is 44 bytes, and the glyph offsets start right after it. This check covers
    // the reads of all fixed fields below.
    if (!file.Contains(record, kFntGlyphs)) return file.Fault("font record at offset %u is cut short", record);
    const uint32_t entry = file.u32(record + kFntEntry);
    // Offset 0 means no page entry and is accepted; an offset that yields no entry fails the load.
    m_pTPE = entry ? TPageEntry_At(file, entry) : nullptr;
    if (entry && !m_pTPE) return false;
    m_size = file.s32(record + kFntSize);
    m_bold = file.u32(record + kFntBold) != 0;
    m_italic = file.u32(record + kFntItalic) != 0;
    // One word packs three values: the first character in the low 16 bits, the charset in the next
    // 8 and the antialias level plus one in the top 8. For example, 0x02000020 gives first 32,
    // charset 0 and antialias 1; a top byte of 0 also gives 0.
    const uint32_t word = file.u32(record + kFntFirst);
    m_first = word & 0xFFFF;
    m_charset = (word >> 16) & 0xFF;
    m_antialias = (word >> 24) ? int(word >> 24) - 1 : 0;
    m_last = file.s32(record + kFntLast);
    m_sheetWidth = m_pTPE ? m_pTPE->w : 0;
    m_sheetHeight = m_pTPE ? m_pTPE->h : 0;
    m_xscale = file.f32(record + kFntXScale);
    m_yscale = file.f32(record + kFntYScale);
    m_maxHeight = 0;
    const int32_t count = file.s32(record + kFntGlyphCount);
    // The count is checked before the resize, so a bad number cannot ask for a huge vector, and
    // the product is 64-bit so that it cannot wrap.
    if (count < 0 || !file.Contains(record + kFntGlyphs, uint64_t(count) * 4))
        return file.Fault("font record at offset %u lists %d glyphs that do not fit the file", record, count);
    m_glyphs.resize(size_t(count));
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t at = file.u32(record + kFntGlyphs + 4 * uint32_t(i));
        if (at == 0 || !file.Contains(at, kGlyphRecordSize))
            return file.Fault("glyph %d of the font at offset %u lies outside the file", i, record);
        // Glyphs stay in file order and are not sorted here, so GetGlyph depends on the records
        // being in ascending character order.
        KVGlyph& g = m_glyphs[size_t(i)];
        g = KVGlyph{file.u16(at),     file.s16(at + 2),  file.s16(at + 4),  file.s16(at + 6),
                    file.s16(at + 8), file.s16(at + 10), file.s16(at + 12), 0};
        m_maxHeight = std::max<int>(m_maxHeight, g.h);
    }
    const char* face = file.StringAt(record + kFntFace);
    // A null face is a valid answer, so a read failure is told apart from it by the file's own
    // state.
    if (file.Failed()) return false;
    m_hasName = face != nullptr;
    m_name = face ? face : "";
    return true;
}

void SpriteFontBuilder::Build(CFontTS& font, int spriteIndex, const std::vector<uint16_t>& codes, bool proportional,
                              int separation)
{
    const CSprite* sprite = Sprite_Data(spriteIndex);
    // Without the sprite the font keeps no glyphs and a sprite index of -1; callers still get a
    // font object.
    if (!sprite) return;
    font.m_spriteIndex = spriteIndex;
    const int n = int(codes.size());
    const bool hasSpace = std::find(codes.begin(), codes.end(), uint16_t(32)) != codes.end();
    const int frames = sprite->GetCount();
    // Surplus codes or surplus frames are dropped: 5 codes for 3 frames make 3 glyphs.
    int count = std::min(n, frames);
    std::vector<uint16_t> chars(codes.begin(), codes.begin() + count);
    // A space is appended when the codes have none, so that text can always advance over one.
    const bool addSpace = !hasSpace || n == 0;
    if (addSpace) {
        chars.push_back(32);
        ++count;
    }
    int widest = -999;
    font.m_glyphs.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        int left = 0, right = sprite->GetWidth();
        // The appended space may have an index past the last frame, so it must not be looked up in
        // the sprite.
        if (proportional && i < frames) {
            if (sprite->HasPageEntries()) {
                const KVTPageEntry* e = sprite->PageEntry(i);
                left = e ? e->xoffset : 0;
                right = e ? e->xoffset + e->cropWidth : 0;
            } else {
                const tagKVRECT box = sprite->GetBoundingBoxImg(i);
                left = box.left;
                right = box.right;
            }
        }
        KVGlyph& g = font.m_glyphs[size_t(i)];
        // For a sprite font w holds the frame index. With left 3, right 11 and separation 2 the
        // shift is 10 and the offset -3, which pulls the frame left over its empty margin. A font
        // that is not proportional uses the full sprite width and offset 0.
        g = KVGlyph{
            chars[size_t(i)], 0, 0, int16_t(i), int16_t(sprite->GetHeight()), int16_t(right + separation - left),
            int16_t(-left),   0};
        font.m_maxHeight = std::max(font.m_maxHeight, int(g.h));
        if (g.ch != 32) widest = std::max(widest, int(g.shift));
    }
    // The added space advances as far as the widest other glyph. This must precede the sort, while
    // the space is still the last element.
    if (addSpace) font.m_glyphs.back().shift = int16_t(widest);
    // GetGlyph needs this order. A stable sort keeps equal codes in frame order, so the earliest
    // frame of a repeated character is the one found.
    std::stable_sort(font.m_glyphs.begin(), font.m_glyphs.end(),
                     [](const KVGlyph& a, const KVGlyph& b) { return a.ch < b.ch; });
    font.m_first = font.m_glyphs.empty() ? 0 : font.m_glyphs.front().ch;
    font.m_last = int(font.m_first) + count;
}

void CFontTS::FreeTexture()
{
    if (m_texture >= 0) GR_Texture_Free(m_texture);
    // The value -1 marks no texture, which makes a repeated call harmless.
    m_texture = -1;
}

void CFontTS::InitTexture()
{
    FreeTexture();
    // Sprite fonts draw frames and page-entry fonts draw from a texture page, so neither needs a
    // texture here.
    if (m_spriteIndex >= 0 || m_name.empty() || m_sheet.empty()) return;
    DynamicArrayOfByte bytes{int(m_sheet.size()), m_sheet.data()};
    m_texture = GR_Texture_Create_Bytes(m_sheetWidth, m_sheetHeight, &bytes);
}

const KVGlyph* CFontTS::GetGlyph(uint16_t ch) const
{
    auto it =
        std::lower_bound(m_glyphs.begin(), m_glyphs.end(), ch, [](const KVGlyph& g, uint16_t c) { return g.ch < c; });
    // lower_bound stops at the first code not below ch, which may be a larger one, hence the
    // equality test.
    return it != m_glyphs.end() && it->ch == ch ? &*it : nullptr;
}

int CFontTS::GetShift(uint16_t ch) const
{
    if (m_glyphs.empty()) return 0;
    const KVGlyph* g = GetGlyph(ch);
    // Drawing skips a missing character without moving the pen, while measuring adds the first
    // glyph's shift, so a measured line can be wider than the drawn one.
    return g ? g->shift : m_glyphs.front().shift;
}

int CFontTS::TextWidth(const uint16_t* text) const
{
    if (text == nullptr || m_glyphs.empty()) return 0;
    int width = 0;
    for (; *text; ++text) width += GetShift(*text);
    return width;
}

// ---- The table ----

void Font_Reset()
{
    s_fonts.Clear();
    s_capacity = 0;
    g_pFontCodePageTranslation = nullptr;
}

bool Font_Load(GameFileView& file, uint32_t body, uint32_t size)
{
    Font_Reset();
    KVOffsetList list;
    if (!KVOffsetList::Open(file, body, size, list)) return false;
    s_capacity = int(list.Count());
    // The code-page table closes the chunk, after the list.
    if (size >= kCodePageBytes && body + size - kCodePageBytes >= list.End()) {
        const uint32_t at = body + size - kCodePageBytes;
        for (uint32_t i = 0; i < 256; ++i) s_codePage[i] = file.u16(at + 2 * i);
        g_pFontCodePageTranslation = s_codePage.data();
    }
    for (uint32_t i = 0; i < list.Count(); ++i) {
        const uint32_t record = list.At(i);
        if (record == 0) {
            // An empty slot is kept for a zero offset so that later fonts keep their list position
            // as index.
            s_fonts.Push(nullptr, nullptr);
            continue;
        }
        auto font = std::make_unique<CFontTS>();
        if (!font->LoadFromChunk(file, record)) return false;
        const char* name = file.StringAt(record + kFntName);
        if (file.Failed()) return false;
        s_fonts.Push(std::move(font), name);
    }
    return true;
}

int Font_Number() { return s_fonts.Number(); }
int Font_Capacity() { return s_capacity; }

void Font_InitTextures()
{
    s_fonts.ForEach([](CFontTS& f) { f.InitTexture(); });
}

void Font_FreeTextures()
{
    // The sheet bytes stay in each font, so Font_InitTextures can create the textures again.
    s_fonts.ForEach([](CFontTS& f) { f.FreeTexture(); });
}

void FINALIZE_Font_Main()
{
    Font_FreeTextures();
    Font_Reset();
}

bool Font_Exists(int index) { return s_fonts.Exists(index); }
CFontTS* Font_Data(int index) { return s_fonts.Data(index); }
const char* Font_Name(int index) { return s_fonts.Name(index); }
int Font_Find(const char* name) { return s_fonts.Find(name); }
void Font_SetName(int index, const char* name) { s_fonts.SetName(index, name); }

namespace {
std::unique_ptr<CFontTS> SpriteFont(int spriteIndex, const std::vector<uint16_t>& codes, bool proportional,
                                    int separation)
{
    auto font = std::make_unique<CFontTS>();
    SpriteFontBuilder::Build(*font, spriteIndex, codes, proportional, separation);
    return font;
}
}  // namespace

int Font_Add(const char* name, int size, bool bold, bool italic, int first, int last)
{
    return AppendFont(std::make_unique<CFontTS>(name, size, bold, italic, first, last));
}

int Font_AddSprite(int spriteIndex, int first, bool proportional, int separation)
{
    // Frames are named through the code page here, but Font_ReplaceSprite uses consecutive codes,
    // so the same first can give different characters.
    return AppendFont(SpriteFont(spriteIndex, CodePageCharacters(spriteIndex, first), proportional, separation));
}

int Font_AddSpriteExt(int spriteIndex, const char* characters, bool proportional, int separation)
{
    return AppendFont(std::make_unique<CFontTS>(spriteIndex, characters, proportional, separation));
}

bool Font_Replace(int index, const char* name, int size, bool bold, bool italic, int first, int last)
{
    // The range is tested before the font is built, so a bad index costs no construction.
    if (!s_fonts.InRange(index)) return false;
    return ReplaceFont(index, std::make_unique<CFontTS>(name, size, bold, italic, first, last));
}

bool Font_ReplaceSprite(int index, int spriteIndex, int first, bool proportional, int separation)
{
    if (!s_fonts.InRange(index)) return false;
    return ReplaceFont(index,
                       SpriteFont(spriteIndex, ConsecutiveCharacters(spriteIndex, first), proportional, separation));
}

bool Font_ReplaceSpriteExt(int index, int spriteIndex, const char* characters, bool proportional, int separation)
{
    if (!s_fonts.InRange(index)) return false;
    return ReplaceFont(index, std::make_unique<CFontTS>(spriteIndex, characters, proportional, separation));
}

bool Font_Delete(int index) { return s_fonts.Delete(index); }
