// IniFile: one INI document held in memory as sections of keys with text
// values. Read from the save area when a copy is there, else from the
// bundle; written to the save area only. Lists are kept newest first, so a
// document read and written again lists its sections and keys reversed.
#pragma once

class IniFile {
public:
    struct Key {
        Key* next;
        char* name;
        char* str;  // the value
    };
    struct Section {
        Section* next;
        Key* keys;
        char* name;
    };

    // An empty document without a name; fill it with SetText.
    IniFile();
    // Reads and parses the named file; echo prints its text to the debug console.
    IniFile(const char* name, bool echo);
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;

    void SetText(const char* text);
    bool ReadIniFile();

    Section* GetSection(const char* name) const;
    Key* GetKey(const char* section, const char* key) const;
    int ReadInt(const char* section, const char* key, int defaultValue) const;
    float ReadFloat(const char* section, const char* key, float defaultValue) const;
    const char* ReadString(const char* section, const char* key, const char* defaultValue) const;

    // The section "SYSTEM_COMMAND" is not stored: its key "INI_FILE_FLUSH"
    // with the value "NOW" writes the document at once.
    void SetKey(const char* section, const char* key, const char* value);
    bool DeleteKey(const char* section, const char* key);
    bool DeleteSection(const char* section);

    // Renders the document (a managed string the caller frees) and, when it
    // changed and has a name, writes it to its file; the document stays
    // changed when that write fails.
    char* WriteIniFile();
    int CalcFileSize() const;

    Section* GetSections() const { return m_pSections; }
    const char* GetFileName() const { return m_pFileName; }
    bool IsDirty() const { return m_Dirty; }

private:
    bool _sysReadIniFile();
    bool _sysWriteIniFile(const char* name, const char* text, int size);
    bool SkipBlanks();
    bool ReadSectionHeader();
    bool ReadKey();

    char* m_pFileName = nullptr;
    int m_Length = 0;
    Section* m_pSections = nullptr;
    int m_Cursor = 0;
    char* m_pText = nullptr;
    int m_Line = 0;
    bool m_Dirty = false;
};
