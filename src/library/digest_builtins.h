// Base64 of text and the MD5 and SHA-1 digests of text and of files, as
// lower-case hexadecimal texts. The bindings have their rows in the online-service
// family's table.
#pragma once

#include "script/builtin_args.h"

BUILTIN(F_Base64Encode);
BUILTIN(F_Base64Decode);
BUILTIN(F_Md5StringUnicode);
BUILTIN(F_Md5StringUtf8);
BUILTIN(F_Md5File);
BUILTIN(F_Sha1StringUnicode);
BUILTIN(F_Sha1StringUtf8);
BUILTIN(F_Sha1File);
