// SHA-256 over the digest stream.
#include "foundation/sha256.h"

// Feeds bytes through a digest stream into a 32-byte SHA-256 digest: SHA256Init first, then
// SHA256Update as needed, SHA256Final, and SHA256DigestText last.
void SHA256Init(SHA256Context* context) { context->stream.Start(DigestKind::SHA256); }

void SHA256Update(SHA256Context* context, const void* bytes, size_t length) { context->stream.Add(bytes, length); }

void SHA256Final(SHA256Context* context) { context->stream.Finish(context->digest); }

void SHA256DigestText(const SHA256Context* context, char* out) { DigestHex(context->digest, 32, out); }
