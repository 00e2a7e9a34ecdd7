// Base64 of text and the MD5 and SHA-1 digests of text and of files, as
// lower-case hexadecimal texts.
#pragma once

// Registers base64_encode, base64_decode, md5_string_unicode,
// md5_string_utf8, md5_file, sha1_string_unicode, sha1_string_utf8 and
// sha1_file in this order; the online-service family's registration calls it
// at its place in that family's list.
void InitDigestFunctions();
