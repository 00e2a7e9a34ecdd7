// The string built-ins. Positions count UTF-8 characters from 1 unless a
// function counts bytes; results are new texts, the arguments never change.
#include "library/string_builtins.h"

#include "foundation/memory_manager.h"
#include "foundation/text.h"
#include "script/builtin_args.h"
#include "script/error.h"
#include "script/function_registry.h"
#include "script/rvalue.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Texts built from numbers keep at most this many characters.
constexpr size_t kMaxNumberText = 255;
// Longest text the built-ins that make texts longer (string_repeat, string_insert,
// string_replace and string_replace_all) build.
constexpr size_t kMaxTextBytes = size_t{1} << 30;

bool HasText(const char* s) { return s != nullptr && *s != '\0'; }

// The result text; an empty one is stored as a string without text.
void SetText(RValue& result, const char* text, size_t length)
{
    if (length == 0)
        result.SetStringRef(nullptr);
    else
        result.SetString(text, length);
}

void SetText(RValue& result, const std::string& text) { SetText(result, text.data(), text.size()); }

void SetEmpty(RValue& result) { result.SetStringRef(nullptr); }

// The byte after the character at p (never past the terminator).
const char* NextChar(const char* p)
{
    utf8_extract_char(&p);
    return p;
}

// The byte where character `index` (0-based) starts, or the terminator when
// the text is shorter.
const char* CharAt(const char* text, int64_t index)
{
    const char* p = text;
    for (int64_t i = 0; i < index && *p != '\0'; ++i) p = NextChar(p);
    return p;
}

// 0-based character position of the first match of the pattern in the text,
// comparing at character starts; -1 when none or when either is empty.
int64_t StringPos(const char* pattern, const char* text)
{
    if (!HasText(pattern) || !HasText(text)) return -1;
    size_t n = std::strlen(pattern);
    int64_t index = 0;
    for (const char* p = text; *p != '\0'; p = NextChar(p), ++index) {
        if (*p == *pattern && std::strncmp(p, pattern, n) == 0) return index;
    }
    return -1;
}

// Replaces the first (or every) match of the pattern; replaced text is never
// searched again. A missing replacement deletes the matches. False when the result
// would be longer than kMaxTextBytes.
bool StringReplace(const char* text, const char* pattern, const char* replacement, bool all, std::string& out)
{
    const size_t patternBytes = pattern != nullptr ? std::strlen(pattern) : 0;
    const size_t replacementBytes = replacement != nullptr ? std::strlen(replacement) : 0;
    // The first walk measures the result, the second builds it.
    size_t length = 0;
    for (const bool build : {false, true}) {
        out.clear();
        const char* rest = text;
        while (*rest != '\0') {
            int64_t at = StringPos(pattern, rest);
            if (at < 0) break;
            const char* match = CharAt(rest, at);
            if (build) {
                out.append(rest, static_cast<size_t>(match - rest));
                out.append(replacement != nullptr ? replacement : "", replacementBytes);
            } else {
                length += static_cast<size_t>(match - rest) + replacementBytes;
                if (length > kMaxTextBytes) return false;
            }
            rest = match + patternBytes;
            if (!all) break;
        }
        if (build)
            out.append(rest);
        else if ((length += std::strlen(rest)) > kMaxTextBytes)
            return false;
        else
            out.reserve(length);
    }
    return true;
}

// Reports that a built-in's result would be longer than kMaxTextBytes and answers "".
void TooLong(RValue& result, const char* function)
{
    Error_Show_Action((std::string(function) + " : result too long").c_str(), false);
    result.SetStringRef(nullptr);
}

// The text without characters of code point 128 and above.
std::string UTF8ToASCII(const char* text)
{
    std::string out;
    for (const char* p = text; *p != '\0';) {
        uint16_t c = utf8_extract_char(&p);
        if (c < 128 && c != 0) out.push_back(static_cast<char>(c));
    }
    return out;
}

// Fixed-point text of a real with the given number of decimals. NaN prints
// without a sign, whatever the sign bit of the NaN.
std::string FixedText(double x, int decimals)
{
    if (std::isnan(x)) x = std::fabs(x);
    int n = std::snprintf(nullptr, 0, "%.*f", decimals, x);
    std::string text(static_cast<size_t>(n), '\0');
    std::snprintf(text.data(), text.size() + 1, "%.*f", decimals, x);
    return text;
}

// Whether a real is a whole number within the 32-bit range, and which.
bool WholeInt32(double x, int32_t* whole)
{
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
    *whole = static_cast<int32_t>(x);
    return static_cast<double>(*whole) == x;
}

// A new text of a whole number.
__attribute__((noinline)) RefString* MakeWholeText(int32_t i)
{
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, i).ptr;
    return RefString::Make(digits, static_cast<size_t>(end - digits));
}

// The texts of the whole numbers shown most (counters, scores, indexes), each
// made on first use and shared from then on, as texts are immutable: string()
// of one of them takes a reference instead of a block. The cache's own
// reference keeps every one alive.
constexpr int32_t kSharedWholeLowest = -128;
constexpr uint32_t kSharedWholeCount = 1152;
RefString* g_sharedWholeTexts[kSharedWholeCount];

// The text of a whole number, with a reference for the caller.
RefString* WholeText(int32_t i)
{
    const uint32_t at = static_cast<uint32_t>(i) - static_cast<uint32_t>(kSharedWholeLowest);
    if (at >= kSharedWholeCount) return MakeWholeText(i);
    RefString*& shared = g_sharedWholeTexts[at];
    if (!shared) shared = MakeWholeText(i);
    shared->AddRef();
    return shared;
}

// string() of a real that is not a whole number within the 32-bit range: two
// decimals, at most kMaxNumberText characters.
std::string FractionText(double x)
{
    std::string text = FixedText(x, 2);
    if (text.size() > kMaxNumberText) text.resize(kMaxNumberText);
    return text;
}

// string() of a real: an integer within the 32-bit range prints as one,
// anything else with two decimals.
std::string RealText(double x)
{
    int32_t i;
    return WholeInt32(x, &i) ? std::to_string(i) : FractionText(x);
}

// The same text as a script text, with a reference for the caller.
__attribute__((noinline)) RefString* RealTextString(double x)
{
    int32_t i;
    if (WholeInt32(x, &i)) return WholeText(i);
    const std::string text = FractionText(x);
    return RefString::Make(text.data(), text.size());
}

// The shared text of a real that is a whole number of the shared ones, once
// made; null for any other (without a reference: the caller takes one).
inline RefString* SharedRealText(double x)
{
    int32_t i;
    if (!WholeInt32(x, &i)) return nullptr;
    const uint32_t at = static_cast<uint32_t>(i) - static_cast<uint32_t>(kSharedWholeLowest);
    return at < kSharedWholeCount ? g_sharedWholeTexts[at] : nullptr;
}

// string_format of a real: printed as "%W.Pf" with W = total - dec and
// P = dec, W being the field width of the whole text (negative: left
// justified). Negative decimals count as none; the text keeps its first
// 255 characters.
std::string FormattedText(double x, double total, double dec)
{
    int64_t precision = Trunc_Int32(dec);
    int64_t width = static_cast<int64_t>(Trunc_Int32(total)) - precision;
    if (precision < 0) precision = 0;
    // Past about 1100 decimals a double's expansion is only zeros.
    if (precision > 1100) precision = 1100;
    std::string text = FixedText(x, static_cast<int>(precision));
    uint64_t field = width < 0 ? 0 - static_cast<uint64_t>(width) : static_cast<uint64_t>(width);
    if (field > text.size()) {
        size_t pad = static_cast<size_t>(std::min<uint64_t>(field - text.size(), kMaxNumberText));
        if (width < 0)
            text.append(pad, ' ');
        else
            text.insert(0, pad, ' ');
    }
    if (text.size() > kMaxNumberText) text.resize(kMaxNumberText);
    return text;
}

BUILTIN(F_Real)
{
    if (argc < 1) return;
    if (!Arg_IsText(argc, args, 0)) {
        Result_Real(result, Arg_Real(argc, args, 0));
        return;
    }
    const char* s = Arg_Text(argc, args, 0);
    if (s == nullptr) return;
    std::string ascii = UTF8ToASCII(s);
    char* trimmed = nullptr;
    Trim(trimmed, ascii.c_str());
    double value = HasText(trimmed) ? std::atof(trimmed) : 0.0;
    MemoryManager::Free(trimmed);
    Result_Real(result, value);
}

BUILTIN(F_String)
{
    if (argc < 1) return;
    if (Arg_IsText(argc, args, 0)) {
        result.CopyFrom(args[0]);
        return;
    }
    const double x = Arg_Real(argc, args, 0);
    RefString* text = SharedRealText(x);
    if (text)
        text->AddRef();
    else
        text = RealTextString(x);
    result.SetStringRef(text);
}

BUILTIN(F_StringFormat)
{
    if (argc < 1) return;
    if (Arg_IsText(argc, args, 0))
        result.CopyFrom(args[0]);
    else
        SetText(result, FormattedText(Arg_Real(argc, args, 0), Arg_Real(argc, args, 1), Arg_Real(argc, args, 2)));
}

BUILTIN(F_Chr)
{
    int32_t c = Arg_Trunc(argc, args, 0);
    char bytes[3];
    size_t n;
    if (c <= 127) {
        bytes[0] = static_cast<char>(c & 0x7F);
        n = bytes[0] != 0 ? 1 : 0;
    } else if (c <= 2047) {
        bytes[0] = static_cast<char>(0xC0 | ((c >> 6) & 0x1F));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        n = 2;
    } else {
        bytes[0] = static_cast<char>(0xE0 | ((c >> 12) & 0x0F));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        n = 3;
    }
    SetText(result, bytes, n);
}

BUILTIN(F_AnsiChar)
{
    char byte = static_cast<char>(Arg_Round(argc, args, 0) & 0xFF);
    SetText(result, &byte, byte != 0 ? 1 : 0);
}

BUILTIN(F_Ord) { Result_Real(result, KVTSL_ord(Arg_Text(argc, args, 0))); }

BUILTIN(F_StringLength)
{
    const char* s = Arg_Text(argc, args, 0);
    Result_Real(result, s != nullptr ? utf8_strlen(s) : 0);
}

BUILTIN(F_StringByteLength) { Result_Real(result, argc > 0 ? Arg_TextLength(argc, args, 0) : 0); }

BUILTIN(F_StringPos)
{
    Result_Real(result, static_cast<double>(StringPos(Arg_Text(argc, args, 0), Arg_Text(argc, args, 1)) + 1));
}

BUILTIN(F_StringCopy)
{
    if (argc != 3 || !Arg_IsText(argc, args, 0) || Arg_IsText(argc, args, 1) || Arg_IsText(argc, args, 2)) {
        SetEmpty(result);
        return;
    }
    const char* s = Arg_Text(argc, args, 0);
    const char* text = s != nullptr ? s : "";
    int32_t i = Arg_Round(argc, args, 1);
    int32_t c = Arg_Round(argc, args, 2);
    int64_t start = i < 1 ? 0 : static_cast<int64_t>(i) - 1;
    if (c < 0) c = 0;
    int64_t n = utf8_strlen(text);
    int64_t length = start + c > n ? n - start : c;
    if (length < 0) {
        std::string message = "string_copy(" + std::string(text) + ", " + std::to_string(i) + ", " + std::to_string(c) +
                              "): Index is out of bounds";
        Error_Show_Action(message.c_str(), false);
        SetEmpty(result);
        return;
    }
    const char* from = CharAt(text, start);
    const char* to = CharAt(from, length);
    SetText(result, from, static_cast<size_t>(to - from));
}

BUILTIN(F_StringCharAt)
{
    const char* s = Arg_Text(argc, args, 0);
    if (argc != 2 || !HasText(s) || Arg_IsText(argc, args, 1)) {
        SetEmpty(result);
        return;
    }
    int32_t index = Arg_Round(argc, args, 1);
    const char* at = CharAt(s, index < 1 ? 0 : static_cast<int64_t>(index) - 1);
    SetText(result, at, static_cast<size_t>(NextChar(at) - at));
}

BUILTIN(F_StringByteAt)
{
    if (argc != 2 || !Arg_IsText(argc, args, 0) || Arg_IsText(argc, args, 1)) return;
    int64_t length = Arg_TextLength(argc, args, 0);
    if (length == 0) return;
    int64_t offset = static_cast<int64_t>(Arg_Round(argc, args, 1)) - 1;
    if (offset < 0) offset = 0;
    if (offset > length - 1) offset = length - 1;
    Result_Real(result, static_cast<int8_t>(Arg_Text(argc, args, 0)[offset]));
}

BUILTIN(F_StringSetByteAt)
{
    if (argc != 3 || !Arg_IsText(argc, args, 0) || Arg_IsText(argc, args, 1) || Arg_IsText(argc, args, 2)) {
        if (argc > 0) result.CopyFrom(args[0]);
        return;
    }
    int64_t length = Arg_TextLength(argc, args, 0);
    int32_t p = Arg_Round(argc, args, 1);
    if (p < 1 || p > length) {
        Error_Show_Action("string_set_byte_at : index beyond end of string", false);
        result.CopyFrom(args[0]);
        return;
    }
    std::string copy(Arg_Text(argc, args, 0), static_cast<size_t>(length));
    copy[static_cast<size_t>(p - 1)] = static_cast<char>(Arg_Trunc(argc, args, 2) & 0xFF);
    // A zero byte ends the text there.
    SetText(result, copy.c_str(), std::strlen(copy.c_str()));
}

BUILTIN(F_StringDelete)
{
    const char* s = Arg_Text(argc, args, 0);
    if (s == nullptr) {
        SetEmpty(result);
        return;
    }
    int32_t i = Arg_Round(argc, args, 1);
    int32_t c = Arg_Round(argc, args, 2);
    int64_t n = utf8_strlen(s);
    if (i < 1 || i > n || c <= 0) {
        result.CopyFrom(args[0]);
        return;
    }
    const char* from = CharAt(s, static_cast<int64_t>(i) - 1);
    const char* to = CharAt(from, c);
    std::string text(s, static_cast<size_t>(from - s));
    text.append(to);
    SetText(result, text);
}

BUILTIN(F_StringInsert)
{
    const char* sub = Arg_Text(argc, args, 0);
    const char* s = Arg_Text(argc, args, 1);
    if (sub == nullptr || s == nullptr) {
        SetEmpty(result);
        return;
    }
    if (*sub == '\0') {
        result.CopyFrom(args[1]);
        return;
    }
    int64_t k = static_cast<int64_t>(Arg_Round(argc, args, 2)) - 1;
    if (k < 0) k = 0;
    const size_t subBytes = std::strlen(sub), bytes = std::strlen(s);
    if (subBytes + bytes > kMaxTextBytes) return TooLong(result, "string_insert");
    const char* at = CharAt(s, k);
    std::string text(s, static_cast<size_t>(at - s));
    text.append(sub, subBytes);
    text.append(at);
    SetText(result, text);
}

// Only the ASCII letters change case; every other byte stays as it is.
void ChangeCase(RValue& result, int argc, RValue* args, char from, char to)
{
    if (!Arg_IsText(argc, args, 0)) {
        SetEmpty(result);
        return;
    }
    const char* s = Arg_Text(argc, args, 0);
    if (s == nullptr) {
        SetEmpty(result);
        return;
    }
    std::string text(s, static_cast<size_t>(Arg_TextLength(argc, args, 0)));
    for (char& ch : text) {
        if (ch >= from && ch < from + 26) ch = static_cast<char>(ch - from + to);
    }
    SetText(result, text);
}

BUILTIN(F_StringLower) { ChangeCase(result, argc, args, 'A', 'a'); }

BUILTIN(F_StringUpper) { ChangeCase(result, argc, args, 'a', 'A'); }

BUILTIN(F_StringRepeat)
{
    const char* s = Arg_Text(argc, args, 0);
    int32_t count = Arg_Round(argc, args, 1);
    if (!HasText(s) || count < 1) {
        SetEmpty(result);
        return;
    }
    size_t length = static_cast<size_t>(Arg_TextLength(argc, args, 0));
    if (length * static_cast<size_t>(count) > kMaxTextBytes) return TooLong(result, "string_repeat");
    std::string text;
    text.reserve(length * static_cast<size_t>(count));
    for (int32_t i = 0; i < count; ++i) text.append(s, length);
    SetText(result, text);
}

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The bytes of s that pass the filter, in order; bytes of characters beyond
// ASCII never pass.
void Filter(RValue& result, const char* s, bool (*keep)(char))
{
    std::string text;
    for (const char* p = s; *p != '\0'; ++p) {
        if (keep(*p)) text.push_back(*p);
    }
    SetText(result, text);
}

BUILTIN(F_StringLetters)
{
    const char* s = Arg_Text(argc, args, 0);
    if (!HasText(s)) {
        SetEmpty(result);
        return;
    }
    Filter(result, s, IsLetter);
}

BUILTIN(F_StringDigits)
{
    const char* s = Arg_Text(argc, args, 0);
    if (argc != 1 || !HasText(s)) {
        SetEmpty(result);
        return;
    }
    Filter(result, s, IsDigit);
}

BUILTIN(F_StringLettersDigits)
{
    const char* s = Arg_Text(argc, args, 0);
    if (!HasText(s)) {
        SetEmpty(result);
        return;
    }
    Filter(result, s, [](char c) { return IsLetter(c) || IsDigit(c); });
}

void Replace(RValue& result, int argc, RValue* args, bool all)
{
    const char* s = Arg_Text(argc, args, 0);
    if (s == nullptr) {
        SetEmpty(result);
        return;
    }
    std::string text;
    if (!StringReplace(s, Arg_Text(argc, args, 1), Arg_Text(argc, args, 2), all, text))
        return TooLong(result, all ? "string_replace_all" : "string_replace");
    SetText(result, text);
}

BUILTIN(F_StringReplace) { Replace(result, argc, args, false); }

BUILTIN(F_StringReplaceAll) { Replace(result, argc, args, true); }

// Overlapping matches count: the search goes on one byte after each match's start.
BUILTIN(F_StringCount)
{
    const char* sub = Arg_Text(argc, args, 0);
    const char* s = Arg_Text(argc, args, 1);
    if (!HasText(sub) || !HasText(s)) return;
    int count = 0;
    for (const char* p = std::strstr(s, sub); p != nullptr; p = std::strstr(p + 1, sub)) ++count;
    Result_Real(result, count);
}

// Registration order fixes the built-ins' indexes: keep it exactly so.
const FunctionEntry kStringFunctions[] = {
    {"real", F_Real, 1},
    {"string", F_String, 1},
    {"string_format", F_StringFormat, 3},
    {"chr", F_Chr, 1},
    {"ansi_char", F_AnsiChar, 1},
    {"ord", F_Ord, 1},
    {"string_length", F_StringLength, 1},
    {"string_pos", F_StringPos, 2},
    {"string_copy", F_StringCopy, 3},
    {"string_char_at", F_StringCharAt, 2},
    {"string_byte_length", F_StringByteLength, 1},
    {"string_byte_at", F_StringByteAt, 2},
    {"string_set_byte_at", F_StringSetByteAt, 3},
    {"string_delete", F_StringDelete, 3},
    {"string_insert", F_StringInsert, 3},
    {"string_lower", F_StringLower, 1},
    {"string_upper", F_StringUpper, 1},
    {"string_repeat", F_StringRepeat, 2},
    {"string_letters", F_StringLetters, 1},
    {"string_digits", F_StringDigits, 1},
    {"string_lettersdigits", F_StringLettersDigits, 1},
    {"string_replace", F_StringReplace, 3},
    {"string_replace_all", F_StringReplaceAll, 3},
    {"string_count", F_StringCount, 2},
};

}  // namespace

void InitStringFunctions() { Function_Add_Table(kStringFunctions); }

char* KVTSL_string(const RValue& value)
{
    std::string text;
    if (value.IsString()) {
        const char* s = value.GetString();
        if (s == nullptr) return nullptr;
        text = s;
    } else {
        text = RealText(value.GetReal());
    }
    char* out = static_cast<char*>(MemoryManager::Alloc(text.size() + 1, __FILE__, __LINE__, false));
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

int KVTSL_ord(const char* text)
{
    if (text == nullptr) return 0;
    return utf8_extract_char(&text);
}
