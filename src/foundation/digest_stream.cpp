// The digest stream over libcrypto's EVP interface.
#include "foundation/digest_stream.h"

#include <openssl/evp.h>

namespace {

// Runs a digest as a sequence of Start, any number of Add calls, then Finish. The context pointer
// is the whole state: it is non-null only while a digest is in progress, so Add and Finish fail
// outside that span.
const EVP_MD* Algorithm(DigestKind kind)
{
    switch (kind) {
    case DigestKind::MD5: return EVP_md5();
    case DigestKind::SHA1: return EVP_sha1();
    case DigestKind::SHA256: return EVP_sha256();
    }
    return nullptr;
}

}  // namespace

DigestStream::~DigestStream() { Drop(); }

void DigestStream::Drop()
{
    // Freeing a null context is allowed, and the reset below makes repeated drops harmless.
    EVP_MD_CTX_free(m_context);
    m_context = nullptr;
}

bool DigestStream::Start(DigestKind kind)
{
    Drop();
    const EVP_MD* algorithm = Algorithm(kind);
    m_context = EVP_MD_CTX_new();
    if (m_context && algorithm && EVP_DigestInit_ex(m_context, algorithm, nullptr) == 1) return true;
    Drop();
    return false;
}

bool DigestStream::Add(const void* bytes, size_t length)
{
    if (!m_context) return false;
    return length == 0 || EVP_DigestUpdate(m_context, bytes, length) == 1;
}

bool DigestStream::Finish(unsigned char* out)
{
    if (!m_context) return false;
    unsigned int size = 0;
    const bool done = EVP_DigestFinal_ex(m_context, out, &size) == 1;
    // The context goes even if finalising failed, so another digest needs a new Start.
    Drop();
    return done;
}

void DigestHex(const unsigned char* bytes, int count, char* out)
{
    static const char kDigits[] = "0123456789abcdef";
    for (int k = 0; k < count; ++k) {
        // High half first: 0x3F becomes "3f".
        out[2 * k] = kDigits[bytes[k] >> 4];
        out[2 * k + 1] = kDigits[bytes[k] & 0xF];
    }
    out[2 * count] = '\0';
}
