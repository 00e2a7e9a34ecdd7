// INI documents (the game's options.ini and ini_open): each input is a document's text,
// parsed, queried and rendered back.
#include "foundation/ini_file.h"
#include "fuzz_target.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text = FuzzText(data, size);
    IniFile ini;  // without a name: rendering writes no file
    ini.SetText(text.c_str());
    for (IniFile::Section* s = ini.GetSections(); s; s = s->next)
        for (IniFile::Key* k = s->keys; k; k = k->next) {
            ini.ReadInt(s->name, k->name, 0);
            ini.ReadFloat(s->name, k->name, 0);
        }
    ini.SetKey("fuzz", "key", "value");
    MemoryManager::Free(ini.WriteIniFile());
    return 0;
}
