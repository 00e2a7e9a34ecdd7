// The memory stream, its typed records, hexadecimal text and zlib sub-streams.
#include "foundation/stream.h"

#include "foundation/console.h"
#include "foundation/load_save.h"
#include "foundation/memory_manager.h"

#include <bit>
#include <climits>
#include <cstring>
#include <zlib.h>

// Keeps a byte block with one position shared by reading and writing, and builds length-prefixed
// records and zlib sub-streams on it. Typed records go through Read and Write, and Write has
// Reserve enlarge the block, so m_size is the data length after a load but the capacity while
// writing. A block is either owned and released by Clear or, in a view, borrowed from another
// stream. Compressed records pass through ZCompressStream and ZDecompressStream chunk by chunk.
// Values are copied as raw memory, hence the demand for a little-endian machine.
static_assert(std::endian::native == std::endian::little, "records are stored in the machine's byte order");

namespace {

// ZDecompressStream and ZCompressStream each put two buffers of this size on the stack, 32 KB
// together.
constexpr int kZChunk = 16384;

voidpf MyZAlloc(voidpf, uInt items, uInt size)
{
    // Widening before the multiplication keeps the product from wrapping in 32 bits: 65536 items
    // of 65536 bytes would otherwise come out as 0.
    return MemoryManager::Alloc(static_cast<size_t>(items) * size, __FILE__, __LINE__, true);
}

void MyZFree(voidpf, voidpf address) { MemoryManager::Free(address); }

char* ManagedCopy(const char* bytes, int n)
{
    if (n <= 0) return nullptr;
    char* block = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(n), __FILE__, __LINE__, false));
    std::memcpy(block, bytes, static_cast<size_t>(n));
    return block;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    // The low four bits of a letter count from 1 in either case: 'a' is 0x61, giving 1 + 9 = 10,
    // and 'F' is 0x46, giving 6 + 9 = 15.
    if ((c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F')) return (c & 0x0F) + 9;
    return -1;
}

}  // namespace

CStream::CStream(int capacity)
    : m_size(capacity > 0 ? capacity : 0),
      m_data(capacity > 0
                 ? static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(capacity), __FILE__, __LINE__, true))
                 : nullptr)
{}

CStream::~CStream() { Clear(); }

void CStream::Clear()
{
    // A view keeps its flag, pointer and size here, so a caller that installs a block of its own
    // afterwards must also lower m_view, or that block would never be freed.
    if (m_view) return;
    MemoryManager::Free(m_data);
    m_data = nullptr;
    m_size = 0;
}

void CStream::Free(CStream* stream)
{
    if (stream == nullptr) return;
    // The destructor clears a second time; for an owned block the pointer is already null by then,
    // so nothing is released twice.
    stream->Clear();
    delete stream;
}

void CStream::LoadFromMemory(void* data, int size)
{
    Clear();
    m_view = false;
    m_data = static_cast<char*>(data);
    m_size = size;
    m_position = 0;
}

void CStream::LoadFromFile(const char* name, int skip)
{
    Clear();
    m_view = false;
    int size = 0;
    char* file = nullptr;
    if (LoadSave::SaveFileExists(name))
        file = LoadSave::ReadSaveFile(name, &size);
    else if (LoadSave::BundleFileExists(name))
        file = LoadSave::ReadBundleFile(name, &size);
    if (file == nullptr) return;
    if (skip < 0) skip = 0;
    // With 10 bytes and a skip of 4, 6 are kept; a skip at or past the end keeps 0 and leaves no
    // data block.
    int kept = size > skip ? size - skip : 0;
    m_data = ManagedCopy(file + (kept > 0 ? skip : 0), kept);
    m_size = kept;
    MemoryManager::Free(file);
}

void CStream::SaveToFile(const char* path)
{
    if (m_data == nullptr) return;
    // While writing, m_size is capacity, so the position marks the end of the real data. A
    // position beyond the block is cut to its size.
    int n = static_cast<int>(m_position < m_size ? m_position : m_size);
    // Every write of the runner lands in the save area.
    LoadSave::WriteFile(path, m_data, n > 0 ? n : 0);
}

int CStream::Remaining() const
{
    // Seek and SetPosition accept positions outside the data; answering 0 for them here is what
    // keeps Read from touching memory beyond the block.
    if (m_position < 0 || m_position >= m_size) return 0;
    return static_cast<int>(m_size - m_position);
}

int CStream::Read(void* buffer, int n)
{
    if (buffer == nullptr) return 0;
    if (n > Remaining()) n = Remaining();
    if (n <= 0) return 0;
    std::memcpy(buffer, m_data + m_position, static_cast<size_t>(n));
    m_position += n;
    return n;
}

bool CStream::Reserve(int64_t needed)
{
    // A view with enough room passes here without a copy, so writing to it changes the bytes of
    // the stream it borrows from.
    if (needed <= m_size) return true;
    // One block holds the whole stream: a write that would need more is refused.
    constexpr int64_t kMost = int64_t(MemoryManager::kLargestBlock);
    if (needed > kMost) return false;
    // Doubling keeps a run of small writes from reallocating each time: from 100 bytes, a need of
    // 101 gives 200, while a need of 500 gives exactly 500.
    int64_t capacity = m_size * 2 > needed ? m_size * 2 : needed;
    if (capacity > kMost) capacity = kMost;
    if (m_view) {
        // A view that must grow takes a copy of its own first.
        char* own = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(capacity), __FILE__, __LINE__, true));
        if (m_size > 0) std::memcpy(own, m_data, static_cast<size_t>(m_size));
        m_data = own;
        m_view = false;
    } else {
        m_data =
            static_cast<char*>(MemoryManager::ReAlloc(m_data, static_cast<size_t>(capacity), __FILE__, __LINE__, true));
    }
    m_size = capacity;
    return m_data != nullptr;
}

int CStream::Write(const void* buffer, int n)
{
    if (n <= 0 || buffer == nullptr || m_position < 0) return 0;
    // The sum is 64-bit, so a large position plus n cannot wrap before Reserve compares it with
    // the limit. A refused write leaves the position alone.
    if (!Reserve(m_position + n)) return 0;
    std::memmove(m_data + m_position, buffer, static_cast<size_t>(n));
    m_position += n;
    return n;
}

int64_t CStream::Seek(int64_t offset, int origin)
{
    switch (origin) {
    // Positions are narrowed to 32 bits but not held within the data. A negative one makes Read
    // and Write return 0; an unknown origin changes nothing.
    case 0: m_position = static_cast<int32_t>(offset); break;
    case 1: m_position = static_cast<int32_t>(m_position + offset); break;
    case 2: m_position = static_cast<int32_t>(m_size + offset); break;
    default: break;
    }
    return m_position;
}

int CStream::CopyFrom(CStream* source, int n, bool view)
{
    if (source == nullptr || n < 0) return 0;
    // This form ignores both the source's position and the view flag: it copies from byte 0 up to
    // the size and leaves the source at its end.
    if (n == 0) {
        int all = static_cast<int>(source->m_size);
        int copied = source->m_data != nullptr ? Write(source->m_data, all) : 0;
        source->m_position = source->m_size;
        return copied;
    }
    int count = n < source->Remaining() ? n : source->Remaining();
    // The view borrows the source's block, so it must not be used once the source frees or
    // reallocates that block. It starts positioned at its end; set the position to 0 before
    // reading.
    if (view) {
        Clear();
        m_data = count > 0 ? source->m_data + source->m_position : nullptr;
        m_size = count;
        m_position = count;
        m_view = true;
        source->m_position += count;
        return count;
    }
    int copied = count > 0 ? Write(source->m_data + source->m_position, count) : 0;
    source->m_position += count;
    return copied;
}

int32_t CStream::ReadInteger()
{
    int32_t value = 0;
    // A cut-off record gives 0 and consumes nothing, so the length-prefixed readers see it as an
    // empty record.
    if (Remaining() < 4) return 0;
    Read(&value, 4);
    return value;
}

double CStream::ReadReal()
{
    double value = 0.0;
    if (Remaining() < 8) return 0.0;
    Read(&value, 8);
    return value;
}

bool CStream::ReadBoolean() { return ReadInteger() != 0; }

char* CStream::ReadString()
{
    int32_t n = ReadInteger();
    if (n <= 0) return nullptr;
    // Only what the data holds is allocated: a damaged length cannot ask for more.
    int take = n < Remaining() ? n : Remaining();
    // The extra byte is the terminator, supplied by the zeroed block because Read fills only the
    // text. A length of 100 with 10 bytes left gives 10 characters in 11 bytes.
    char* text = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(take) + 1, __FILE__, __LINE__, true));
    Read(text, take);
    return text;
}

void CStream::ReadString(char*& out) { out = ReadString(); }

CStream* CStream::ReadStream()
{
    int32_t n = ReadInteger();
    auto* stream = new CStream(0);
    // A zero or negative length gives an empty stream, not null as in ReadStreamC. The caller owns
    // the result, which holds its own copy of the bytes.
    int take = n < Remaining() ? n : Remaining();
    if (take > 0) {
        stream->m_data = ManagedCopy(m_data + m_position, take);
        stream->m_size = take;
        m_position += take;
    }
    return stream;
}

CStream* CStream::ReadStreamC()
{
    int32_t n = ReadInteger();
    log_csol->Output("ZDecompressStream %d\n", n);
    CStream view(0);
    // Making the view moves this stream past the whole record at once, so a failed inflation still
    // leaves it at the next record. The view also stops the inflater from reading beyond the
    // record.
    if (n > 0) view.CopyFrom(this, n, true);
    view.SetPosition(0);
    auto* result = new CStream(0);
    if (view.GetSize() == 0 || ZDecompressStream(&view, result) != 0) {
        delete result;
        return nullptr;
    }
    log_csol->Output("Done ZDecompressStream\n");
    // What was written becomes the data to read.
    result->m_size = result->m_position;
    result->m_position = 0;
    return result;
}

void CStream::SkipStreamC()
{
    int32_t n = ReadInteger();
    // The stored length counts compressed bytes, so the record can be passed over without
    // inflating it.
    m_position += n;
}

void CStream::WriteInteger(int32_t value) { Write(&value, 4); }

void CStream::WriteReal(double value) { Write(&value, 8); }

void CStream::WriteBoolean(bool value) { WriteInteger(value ? 1 : 0); }

void CStream::WriteString(const char* text)
{
    // No terminator is stored. Null and the empty text both become a bare length of 0, which
    // ReadString returns as null.
    int32_t n = text != nullptr ? static_cast<int32_t>(std::strlen(text)) : 0;
    WriteInteger(n);
    if (n != 0) Write(text, n);
}

void CStream::WriteStreamC(CStream* source)
{
    int64_t kept = source->m_position;
    source->m_position = 0;
    CStream packed(0);
    ZCompressStream(source, &packed, Z_DEFAULT_COMPRESSION);
    // The length must come first for ReadStreamC, yet is known only after compression, hence the
    // temporary stream. Its position, not its size, counts the bytes produced.
    WriteInteger(static_cast<int32_t>(packed.m_position));
    Write(packed.m_data, static_cast<int>(packed.m_position));
    source->m_position = kept;
}

void CStream::ConvertToString(char*& out) const
{
    static const char digits[] = "0123456789ABCDEF";
    int n = static_cast<int>(m_position < m_size ? m_position : m_size);
    if (n <= 0) {
        out = nullptr;
        return;
    }
    // Two digits per byte and a terminator need 2n + 1 bytes; dividing the limit instead of
    // doubling n avoids overflow.
    if (static_cast<size_t>(n) > (MemoryManager::kLargestBlock - 1) / 2) {
        dbg_csol->Output("The text form of %d bytes is longer than one text can hold\n", n);
        out = nullptr;
        return;
    }
    out = static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(n) * 2 + 1, __FILE__, __LINE__, false));
    for (int i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(m_data[i]);
        // The high half comes first: byte 0x2A becomes "2A".
        out[2 * i] = digits[b >> 4];
        out[2 * i + 1] = digits[b & 15];
    }
    out[2 * n] = '\0';
}

void CStream::ConvertFromString(const char* text)
{
    if (text == nullptr || text[0] == '\0') return;
    size_t length = std::strlen(text);
    int count = 0;
    // Pairs sit at fixed even offsets, and a bad one is dropped whole: "1G2A" yields the single
    // byte 0x2A. An odd last digit is ignored.
    for (size_t i = 0; i + 1 < length; i += 2)
        if (HexValue(text[i]) >= 0 && HexValue(text[i + 1]) >= 0) ++count;
    Clear();
    m_view = false;
    m_data = count > 0 ? static_cast<char*>(MemoryManager::Alloc(static_cast<size_t>(count), __FILE__, __LINE__, false))
                       : nullptr;
    m_size = count;
    m_position = 0;
    // The bytes come from the same well-formed pairs that were counted.
    int at = 0;
    for (size_t i = 0; i + 1 < length; i += 2) {
        int high = HexValue(text[i]), low = HexValue(text[i + 1]);
        if (high >= 0 && low >= 0) m_data[at++] = static_cast<char>(high << 4 | low);
    }
}

int ZDecompressStream(CStream* source, CStream* target)
{
    z_stream z{};
    z.zalloc = MyZAlloc;
    z.zfree = MyZFree;
    if (inflateInit(&z) != Z_OK) return Z_MEM_ERROR;
    unsigned char in[kZChunk];
    unsigned char out[kZChunk];
    int ret = Z_OK;
    do {
        // Input is taken in whole chunks, so the source may end up past the end of the compressed
        // data; a caller that needs an exact position must bound the source, as ReadStreamC does.
        z.avail_in = static_cast<uInt>(source->Read(in, kZChunk));
        if (z.avail_in == 0) {
            ret = Z_DATA_ERROR;  // the input ended before the stream did
            break;
        }
        z.next_in = in;
        do {
            z.avail_out = kZChunk;
            z.next_out = out;
            ret = inflate(&z, Z_NO_FLUSH);
            // No preset dictionary is ever supplied, so a stream asking for one cannot be
            // continued.
            if (ret == Z_NEED_DICT) ret = Z_DATA_ERROR;
            if (ret == Z_DATA_ERROR || ret == Z_MEM_ERROR || ret == Z_STREAM_ERROR) {
                inflateEnd(&z);
                return ret;
            }
            // A full output buffer may mean more is pending, so the inner loop repeats before new
            // input is read. If nothing was pending, inflate reports Z_BUF_ERROR, which is not
            // fatal and just leads to the next read.
            int have = kZChunk - static_cast<int>(z.avail_out);
            if (have > 0 && target->Write(out, have) != have) {
                inflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0 && ret != Z_STREAM_END);
    } while (ret != Z_STREAM_END);
    inflateEnd(&z);
    return ret == Z_STREAM_END ? 0 : ret;
}

int ZCompressStream(CStream* source, CStream* target, int level)
{
    z_stream z{};
    z.zalloc = MyZAlloc;
    z.zfree = MyZFree;
    if (deflateInit(&z, level) != Z_OK) return Z_STREAM_ERROR;
    unsigned char in[kZChunk];
    unsigned char out[kZChunk];
    int flush;
    do {
        int64_t left = source->GetSize() - source->GetPosition();
        int take = left < kZChunk ? static_cast<int>(left > 0 ? left : 0) : kZChunk;
        z.avail_in = static_cast<uInt>(source->Read(in, take));
        z.next_in = in;
        // The last chunk must carry Z_FINISH to close the zlib stream: 20000 bytes go in as 16384
        // without it and 3616 with it. An empty source finishes at once, and a read that yields
        // nothing also ends the loop.
        flush = source->GetPosition() >= source->GetSize() || z.avail_in == 0 ? Z_FINISH : Z_NO_FLUSH;
        do {
            z.avail_out = kZChunk;
            z.next_out = out;
            deflate(&z, flush);
            int have = kZChunk - static_cast<int>(z.avail_out);
            if (have > 0 && target->Write(out, have) != have) {
                deflateEnd(&z);
                return -1;
            }
        } while (z.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&z);
    return 0;
}

void SetFPOS(int32_t value, int64_t* position) { *position = value; }

int32_t GetFPOS(const int64_t* position) { return static_cast<int32_t>(*position); }
