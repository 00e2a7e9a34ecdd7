// One event handler of an object, or one timeline moment: its code block, loaded from
// the game file's event record (bytecode index or source text), compiled while the game
// is prepared and run on an instance.
#pragma once

#include "foundation/game_file.h"
#include "script/exec_status.h"

#include <cstdint>

class CCode;
class CInstance;

class CEvent {
public:
    CEvent() = default;
    virtual ~CEvent();
    CEvent(const CEvent&) = delete;
    CEvent& operator=(const CEvent&) = delete;

    void Clear() {}
    // Reads the two-word event record at `record` (word 1: the action record's offset).
    // False when the records do not fit the file.
    bool LoadFromChunk(const GameFileView& file, uint32_t record);
    // Text handlers compile under "Object.<object>.<event>.<action>" from the current
    // event context; a failure is shown as an aborting error.
    bool Compile();
    // Runs the code on self with other, the action-relative flag cleared meanwhile, and
    // says how the run ended (a handler without code ran).
    ExecStatus Execute(CInstance* self, CInstance* other);

    // A handler without source (never loaded, or no text) counts as absent.
    bool HasCode() const { return m_pSource != nullptr; }
    CCode* GetCode() const { return m_pCode; }
    // Whether running the handler runs any instruction (one of comments only runs none).
    bool RunsCode() const;
    const char* GetSource() const { return m_pSource; }

private:
    CCode* m_pCode = nullptr;         // owned
    const char* m_pSource = nullptr;  // the text in the file block, or a marker for bytecode
};
