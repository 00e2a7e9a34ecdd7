// MD5 over the digest stream.
#include "foundation/md5.h"

// Runs a context's digest stream from start through added bytes to finish, which stores the digest
// for later formatting.
void MD5Init(MD5_CTX* context) { context->stream.Start(DigestKind::MD5); }

void MD5Update(MD5_CTX* context, const void* bytes, unsigned length) { context->stream.Add(bytes, length); }

void MD5Final(MD5_CTX* context) { context->stream.Finish(context->digest); }

// Before the first MD5Final, the digest here is still zeros.
void MD5DigestText(const MD5_CTX* context, char* out) { DigestHex(context->digest, 16, out); }
