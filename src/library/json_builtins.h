// JSON text to and from nested data structures: json_encode renders a ds_map
// (with the maps and lists nested in it) as JSON text, json_decode turns JSON
// text into a new ds_map whose values may be further maps and lists.
#pragma once

// Registers json_encode and json_decode.
void InitJsonFunctions();

// The conversions with plain arguments, for natively compiled scripts.
// DSMapToJSON sets text to a new managed string (null for a bad id).
void DSMapToJSON(int mapId, char** text);
// A negative id makes a new structure and returns its id; an existing id is
// filled and -1 returned; a parse failure (and for lists a missing or empty
// array) returns -1. The list is the member named key, or the text's value
// itself when key is null.
int JSONToDSMap(const char* text, int mapId);
int JSONToDSList(const char* text, const char* key, int listId);
