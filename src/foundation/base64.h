// Base64 with the standard alphabet and '=' padding, no line breaks.
#pragma once

// destination must hold 4 * ceil(length / 3) + 1 bytes; always terminated.
void base64_encode(const void* bytes, int length, char* destination);
// Decodes groups of four characters until the first '=', the end of the text
// or a character outside the alphabet. Writes at most capacity - 1 bytes and,
// when terminate is set, a NUL after them. Returns the bytes written.
int base64_decode(const char* text, int capacity, void* destination, bool terminate);
