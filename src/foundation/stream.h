// CStream: a growable in-memory byte stream with a read/write position and
// typed little-endian records (int32, double, bool, length-prefixed strings,
// plain and zlib-compressed sub-streams), plus its hexadecimal text form.
#pragma once

#include <cstdint>

class CStream {
public:
    // Not a view; size = capacity, position 0, a zeroed block (null for 0).
    explicit CStream(int capacity = 0);
    ~CStream();
    CStream(const CStream&) = delete;
    CStream& operator=(const CStream&) = delete;

    // A view never frees its data; otherwise frees it (the position stays).
    void Clear();
    // Clears and deletes the stream; null is ignored.
    static void Free(CStream* stream);

    char* GetMemory() const { return m_data; }
    // For a stream being read, the bytes of data; for one being written, its capacity.
    int64_t GetSize() const { return m_size; }
    // The next byte to read or write; for a stream being written, the bytes written.
    int64_t GetPosition() const { return m_position; }
    void SetPosition(int64_t position) { m_position = static_cast<int32_t>(position); }
    bool IsView() const { return m_view; }

    // Takes ownership of a managed block as the data, position 0.
    void LoadFromMemory(void* data, int size);
    // The whole file after `skip` bytes, from the save area, else the bundle;
    // empty when neither has it. The position is left as it was.
    void LoadFromFile(const char* name, int skip);
    // Writes the bytes before the position as a file in the save area.
    void SaveToFile(const char* path);

    int Read(void* buffer, int n);
    int ReadBuffer(void* buffer, int n) { return Read(buffer, n); }
    int Write(const void* buffer, int n);
    int WriteBuffer(const void* buffer, int n) { return Write(buffer, n); }
    // origin 0 from the start, 1 from the position, 2 from the size.
    int64_t Seek(int64_t offset, int origin);
    // n = 0 copies the whole source; otherwise at most n of the source's next
    // bytes, copied or (view) referred to. The source advances.
    int CopyFrom(CStream* source, int n, bool view = false);

    int32_t ReadInteger();
    double ReadReal();
    bool ReadBoolean();
    // A new managed string, or null for length 0; cut short by the end of the data.
    char* ReadString();
    void ReadString(char*& out);
    CStream* ReadStream();
    // Inflates a compressed sub-stream into a new stream, or null when it fails.
    CStream* ReadStreamC();
    void SkipStreamC();

    void WriteInteger(int32_t value);
    void WriteReal(double value);
    void WriteBoolean(bool value);
    void WriteString(const char* text);
    // Deflates the whole source (start to size) as a compressed sub-stream;
    // the source keeps its position.
    void WriteStreamC(CStream* source);

    // The bytes before the position as upper-case hexadecimal text (null when none).
    void ConvertToString(char*& out) const;
    // Replaces the data by the bytes of the text's well-formed hexadecimal
    // pairs (either case); position 0.
    void ConvertFromString(const char* text);

private:
    int Remaining() const;
    bool Reserve(int64_t needed);

    bool m_view = false;
    int64_t m_size = 0;
    int64_t m_position = 0;
    char* m_data = nullptr;
};

// zlib over streams: inflate or deflate from the source's position, writing
// to the target; 0 or a zlib error code (-1 for a short write).
int ZDecompressStream(CStream* source, CStream* target);
int ZCompressStream(CStream* source, CStream* target, int level);

// A 64-bit file position holding a sign-extended int32.
void SetFPOS(int32_t value, int64_t* position);
int32_t GetFPOS(const int64_t* position);
