// An incremental message digest computed by OpenSSL's libcrypto: the MD5, SHA-1 and
// SHA-256 units are written over it. The libcrypto context is freed with its holder.
#pragma once

#include <cstddef>

struct evp_md_ctx_st;

enum class DigestKind { MD5, SHA1, SHA256 };

class DigestStream {
public:
    DigestStream() = default;
    ~DigestStream();
    DigestStream(const DigestStream&) = delete;
    DigestStream& operator=(const DigestStream&) = delete;

    // Starts a digest of the kind, dropping one in progress; false when libcrypto refuses.
    bool Start(DigestKind kind);
    bool Started() const { return m_context != nullptr; }
    // Feeds bytes to the started digest; false without one.
    bool Add(const void* bytes, size_t length);
    // Writes the digest (16, 20 or 32 bytes by kind) and ends the stream; false (out left
    // as it is) when no digest was started.
    bool Finish(unsigned char* out);

private:
    void Drop();
    evp_md_ctx_st* m_context = nullptr;
};

// The bytes as lower-case hexadecimal digits and a terminator (2 * count + 1 bytes).
void DigestHex(const unsigned char* bytes, int count, char* out);
