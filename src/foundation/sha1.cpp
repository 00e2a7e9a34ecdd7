// SHA-1 over the digest stream, with the finished and corrupted states of the context.
#include "foundation/sha1.h"

// Guards a digest stream with two flags: a reset starts it, input feeds it, and the first result
// finishes it and keeps the digest for later calls. Once set, corrupted lasts until the next
// reset.
void SHA1Reset(SHA1Context* context)
{
    context->computed = false;
    context->corrupted = !context->stream.Start(DigestKind::SHA1);
}

void SHA1Input(SHA1Context* context, const void* bytes, unsigned length)
{
    if (length == 0) return;
    // Input after a result corrupts the context, so the next SHA1Result fails.
    if (context->computed || !context->stream.Add(bytes, length)) context->corrupted = true;
}

bool SHA1Result(SHA1Context* context)
{
    if (context->corrupted) return false;
    if (!context->computed) {
        if (!context->stream.Finish(context->digest)) {
            context->corrupted = true;
            return false;
        }
        context->computed = true;
    }
    return true;
}

void SHA1DigestText(const SHA1Context* context, char* out) { DigestHex(context->digest, 20, out); }
