// Operations of a buffer on ranges of its bytes: copying between buffers and
// from memory, filling with a repeated value, files, Base64 and digests.
#include <cstdio>
#include <cstring>

#include "foundation/base64.h"
#include "foundation/load_save.h"
#include "foundation/md5.h"
#include "foundation/memory_manager.h"
#include "foundation/sha1.h"
#include "script/buffer.h"
#include "script/buffer_codec.h"

namespace {

// Brings an offset into 0..b-1, so -2 in a buffer of 10 becomes 8. b must be above 0, which is why
// callers turn away empty buffers first.
int64_t Mod(int64_t a, int64_t b)
{
    int64_t r = a % b;
    return r < 0 ? r + b : r;
}

// One side of a copy: where its bytes are and whether the copy runs round its end.
struct CopySide {
    uint8_t* data;
    int64_t length;
    int64_t offset;
    bool wraps;

    // What remains before the end, then continuing at the start.
    int64_t Room() const { return length - offset; }
    void Advance(int64_t n)
    {
        // n must not exceed Room(). A side that does not wrap reaches its end no earlier than the
        // copy finishes, so its reset to 0 has no effect.
        offset += n;
        if (offset >= length) offset = 0;
    }
};

bool StartsWith(const char* text, const char* prefix) { return std::strncmp(text, prefix, std::strlen(prefix)) == 0; }

}  // namespace

// The source range is settled before the destination's, since a cut at the source's end lowers n,
// and growth must be sized by the final n.
bool IBuffer::CopyMemoryToBuffer(IBuffer* destination, const uint8_t* source, int sourceLength, int sourceOffset,
                                 int count, int destOffset, bool grow, bool destinationWraps, bool sourceWraps)
{
    if (!destination || !source || sourceLength <= 0) return false;
    // A negative count starts as the full source length, whatever the offset. A source that does
    // not wrap then cuts it to what is left; a wrapping one gives one full turn.
    int64_t n = count < 0 ? sourceLength : count;

    CopySide from{const_cast<uint8_t*>(source), sourceLength, sourceOffset, sourceWraps};
    if (from.wraps) {
        from.offset = Mod(from.offset, from.length);
        // A range that does not cross the end needs no wrapping, which lets the single memmove
        // below handle it.
        if (from.offset + n <= from.length) from.wraps = false;
    } else {
        if (from.offset < 0) from.offset = 0;
        // An offset past the end lands on the last byte instead of failing: offset 50 in 10 source
        // bytes copies at most one byte, from index 9.
        if (from.offset > from.length - 1) from.offset = from.length - 1;
        if (n > from.Room()) n = from.Room();
    }

    int64_t at = destOffset;
    if (grow) {
        if (at < 0) at = 0;
        if (at + n > destination->m_Size) {
            if (at + n > INT32_MAX - 4096) return false;
            destination->Resize(static_cast<int>(at + n));
            // Resize cuts sizes at its own limit, so the result is checked before anything is
            // written.
            if (at + n > destination->m_Size) return false;
        }
        // The range now fits, so there is nothing to wrap. This also covers an empty wrap buffer,
        // which its callers let grow.
        destinationWraps = false;
    } else if (destination->m_Size <= 0) {
        return false;
    }
    // Must be built after Resize, which replaces m_pData.
    CopySide to{destination->m_pData, destination->m_Size, at, destinationWraps};
    if (to.wraps) {
        to.offset = Mod(to.offset, to.length);
        if (to.offset + n <= to.length) to.wraps = false;
    } else if (!grow) {
        if (to.offset < 0) to.offset = 0;
        if (to.offset > to.length - 1) to.offset = to.length - 1;
        if (n > to.Room()) n = to.Room();
    }

    if (!from.wraps && !to.wraps) {
        // memmove, because the source may point into the same memory as the destination.
        if (n > 0) std::memmove(to.data + to.offset, from.data + from.offset, n);
        return true;
    }
    // In pieces that stop at the end of either side, each side continuing at
    // its start, so a short wrapping source repeats.
    while (n > 0) {
        // Example: a wrapping source of 3 bytes read from index 0, with count 8 and enough room in
        // the destination, goes in pieces of 3, 3 and 2.
        int64_t piece = n;
        if (to.wraps && to.Room() < piece) piece = to.Room();
        if (from.wraps && from.Room() < piece) piece = from.Room();
        std::memmove(to.data + to.offset, from.data + from.offset, piece);
        n -= piece;
        to.Advance(piece);
        from.Advance(piece);
    }
    return true;
}

bool IBuffer::LoadFromFileInMemory(const void* bytes, int length, int srcOffset, int count, int destOffset)
{
    if (!bytes) return false;
    // An empty buffer may grow here whatever its format, otherwise it could not receive the bytes.
    // The copy's own result is dropped, so true does not mean that bytes were placed.
    CopyMemoryToBuffer(this, static_cast<const uint8_t*>(bytes), length, srcOffset, count, destOffset,
                       Grows() || m_Size == 0, Wraps(), false);
    return true;
}

bool IBuffer::SaveToFileInMemory(uint8_t** bytes, int* length, int offset, int size, bool wrap)
{
    *bytes = nullptr;
    *length = 0;
    // An empty buffer counts as success with null and length 0, and so does an empty range.
    if (m_Size <= 0) return true;
    if (offset < 0) offset = 0;
    if (offset > m_Size - 1) offset = m_Size - 1;
    int64_t n = size < 0 ? m_Size - offset : size;
    // The size is cut after the offset is clamped: offset 8 and size 5 in a buffer of 10 give 2
    // bytes.
    if (n > m_Size - offset) n = m_Size - offset;
    if (n <= 0) return true;
    *bytes = static_cast<uint8_t*>(MemoryManager::Alloc(n, __FILE__, __LINE__, false));
    std::memcpy(*bytes, m_pData + offset, n);
    *length = static_cast<int>(n);
    return true;
}

void IBuffer::Copy(int srcOffset, int size, IBuffer* destination, int destOffset)
{
    if (!destination || m_Size <= 0) return;
    if (destination != this) {
        CopyMemoryToBuffer(destination, m_pData, m_Size, srcOffset, size, destOffset,
                           destination->Grows() || destination->m_Size == 0, destination->Wraps(), Wraps());
        return;
    }
    // Within one buffer a growing copy would move the source: copy from a snapshot.
    uint8_t* snapshot = static_cast<uint8_t*>(MemoryManager::Alloc(m_Size, __FILE__, __LINE__, false));
    // The snapshot also serves a copy that wraps within the buffer, where a later piece could
    // otherwise read bytes that an earlier one had overwritten.
    std::memcpy(snapshot, m_pData, m_Size);
    CopyMemoryToBuffer(this, snapshot, m_Size, srcOffset, size, destOffset, Grows(), Wraps(), Wraps());
    MemoryManager::Free(snapshot);
}

void IBuffer::Fill(int offset, int size, eBuffer_Type type, RValue* value, int stride, bool clearGaps)
{
    EncodedBufferValue encoded(type, value);
    if (m_Size <= 0 || encoded.width == 0) return;
    int64_t range = size < 0 ? m_Size : size;
    int64_t at = offset;
    if (Wraps()) {
        // `at` and `end` stay plain stream places that may run past the size; each access reduces
        // them. A range longer than the buffer therefore goes round and covers its first bytes
        // again.
        at = Mod(at, m_Size);
    } else {
        // Unlike a copy, a fill does not clamp an offset outside the buffer but does nothing.
        if (offset < 0 || offset >= m_Size) return;
        if (range > m_Size - at) range = m_Size - at;
    }
    const int64_t end = at + range;
    const int alignment = m_Alignment;
    int width = encoded.width;
    // A stride narrower than the value keeps the value's first bytes: a four-byte integer with
    // stride 2 writes its two low bytes.
    if (stride > 0 && width > stride) width = stride;

    // Moves `at` forward by n, stopping at the end of the range, and leaves the skipped bytes as
    // they were unless clearGaps is set.
    auto gap = [&](int64_t n) {
        if (n > end - at) n = end - at;
        if (n <= 0) return;
        if (clearGaps) {
            for (int64_t i = 0; i < n; ++i) m_pData[Mod(at + i, m_Size)] = 0;
        }
        at += n;
    };
    while (at < end) {
        if (stride <= 0) {
            // Gaps reach the next multiple of the alignment, counted from the buffer's start.
            int64_t index = Mod(at, m_Size);
            // With alignment 4, index 6 gives a gap of 2; the outer modulo turns the 4 that index
            // 8 would give into 0. The wrap offset that Write uses plays no part here.
            gap((alignment - index % alignment) % alignment);
        }
        // A value that no longer fits whole is not begun. Four-byte values over 10 bytes with
        // alignment 1 land at 0 and 4, and bytes 8 and 9 are treated as a gap.
        if (end - at < width) {
            gap(end - at);
            break;
        }
        PutAround(at, encoded.bytes, width);
        at += width;
        // The stride counts from start to start, so width 4 and stride 6 leave 2 bytes between
        // values.
        if (stride > 0) gap(stride - width);
    }
}

bool IBuffer::Save(const char* name, int offset, int size)
{
    if (!name) return false;
    uint8_t* bytes = nullptr;
    int length = 0;
    SaveToFileInMemory(&bytes, &length, offset, size, false);
    // An empty range still reaches the write, with null bytes and length 0.
    bool written = LoadSave::WriteFile(name, bytes, length);
    MemoryManager::Free(bytes);
    return written;
}

bool IBuffer::Load(const char* name, int srcOffset, int size, int destOffset)
{
    if (!name || StartsWith(name, "http://") || StartsWith(name, "https://")) return false;
    int length = 0;
    char* bytes = nullptr;
    if (LoadSave::SaveFileExists(name))
        bytes = LoadSave::ReadSaveFile(name, &length);
    else if (LoadSave::BundleFileExists(name))
        bytes = LoadSave::ReadBundleFile(name, &length);
    else
        return false;
    if (!bytes) return false;
    // The result is not looked at: true from Load means the file was read, even if its range gave
    // nothing to copy.
    LoadFromFileInMemory(bytes, length, srcOffset, size, destOffset);
    MemoryManager::Free(bytes);
    return true;
}

void IBuffer::Base64encode(RValue* result, int offset, int size)
{
    if (!result) return;
    uint8_t* bytes = nullptr;
    int length = 0;
    SaveToFileInMemory(&bytes, &length, offset, size, false);
    // Room for four characters per started group of three bytes plus the final zero: 10 bytes need
    // 16 + 1, and 10 * 4 / 3 + 4 is 17. Widening to size_t first keeps the product from
    // overflowing an int.
    size_t capacity = static_cast<size_t>(length) * 4 / 3 + 4;
    char* text = static_cast<char*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, true));
    base64_encode(bytes, length, text);
    result->SetString(text);
    MemoryManager::Free(text);
    MemoryManager::Free(bytes);
}

bool IBuffer::Base64decode(const char* text, int destOffset, int size)
{
    if (!text) return false;
    // Four characters carry three bytes, so 16 characters need 12, and the 4 extra cover the
    // rounding down.
    size_t capacity = std::strlen(text) * 3 / 4 + 4;
    if (capacity > static_cast<size_t>(INT32_MAX - 4096)) return false;
    auto* scratch = static_cast<uint8_t*>(MemoryManager::Alloc(capacity, __FILE__, __LINE__, true));
    int decoded = base64_decode(text, static_cast<int>(capacity), scratch, false);
    // A size of 0 or more is an upper bound on the decoded bytes; a negative one keeps them all.
    if (size >= 0 && size < decoded) decoded = size;
    LoadFromFileInMemory(scratch, decoded, 0, decoded, destOffset);
    MemoryManager::Free(scratch);
    return true;
}

// The template can be defined here because the digests that use it are in this file.
template <typename Feed>
bool IBuffer::ForEachDigestPiece(int offset, int size, Feed feed)
{
    if (m_Size <= 0) return false;
    int64_t n = size < 0 ? m_Size : size;
    int64_t at;
    if (Wraps()) {
        // With size 10, offset 7 and 12 bytes to digest, the pieces are 3 bytes from index 7 and
        // then 9 from index 0.
        at = Mod(offset, m_Size);
    } else {
        // Other formats clamp the offset to the last byte and cut the range at the end, so they
        // feed at most one piece.
        at = offset < 0 ? 0 : (offset > m_Size - 1 ? m_Size - 1 : offset);
        if (n > m_Size - at) n = m_Size - at;
    }
    while (n > 0) {
        int64_t piece = m_Size - at < n ? m_Size - at : n;
        feed(m_pData + at, static_cast<unsigned>(piece));
        n -= piece;
        at = 0;
    }
    return true;
}

void IBuffer::MD5(RValue* result, int offset, int size)
{
    MD5_CTX context;
    MD5Init(&context);
    // For an empty buffer the result is left untouched.
    if (!ForEachDigestPiece(offset, size, [&](const uint8_t* p, unsigned n) { MD5Update(&context, p, n); })) return;
    MD5Final(&context);
    // 32 hexadecimal digits and the final zero.
    char text[33];
    MD5DigestText(&context, text);
    if (result) result->SetString(text);
}

void IBuffer::SHA1(RValue* result, int offset, int size)
{
    SHA1Context context;
    SHA1Reset(&context);
    // The return value is not tested, so unlike MD5 an empty buffer still sets the result, to the
    // digest of no bytes.
    ForEachDigestPiece(offset, size, [&](const uint8_t* p, unsigned n) { SHA1Input(&context, p, n); });
    SHA1Result(&context);
    char text[41];
    SHA1DigestText(&context, text);
    if (result) result->SetString(text);
}
