// The four extension classes: packages hold files, files hold functions and constants.
#include "script/extension.h"

#include <cstdio>
#include <cstring>

#include "foundation/memory_manager.h"
#include "foundation/random.h"

// Builds a tree of owning objects: a package owns its files, a file its functions and constants,
// and each of them its own text blocks. Setting a count creates or deletes the children, so a
// loader sets the count first and then fills the objects it gets by index. Setting a count to 0 in
// a destructor takes the whole branch down. Copying is deleted in these classes, since two owners
// would free the same blocks. Lookups return pointers that still belong to the tree.
const char* const EXTENSION_MAKER_FOLDER = "KavoGames";

namespace {

// Copies the text into the field's block, reusing the block when it is large
// enough; a null text frees the field.
void SetText(char*& field, const char* text)
{
    if (!text) {
        MemoryManager::Free(field);
        field = nullptr;
        return;
    }
    const size_t size = std::strlen(text) + 1;
    // A shorter text stays in the old block, so a getter's pointer may show new text after a set,
    // or dangle when the block was replaced.
    if (!field || size_t(MemoryManager::GetSize(field)) < size) {
        MemoryManager::Free(field);
        field = static_cast<char*>(MemoryManager::Alloc(size, __FILE__, __LINE__, false));
    }
    std::memcpy(field, text, size);
}

// Resizes an owning array to count entries: those past the new count are
// deleted, new ones are default objects.
template <typename T>
void SetCount(cARRAY_CLASS<T*>& items, int& number, int count)
{
    if (count < 0) count = 0;
    // Going from 5 to 2 deletes entries 2, 3 and 4. This has to come before setLength, which drops
    // the slots holding the only pointers to them.
    for (int i = count; i < number; ++i) {
        delete items[i];
        items[i] = nullptr;
    }
    items.setLength(count);
    // Going from 2 to 5 creates entries 2, 3 and 4, so no slot below the count is null.
    // FindFunction relies on this when it uses files unchecked.
    for (int i = number; i < count; ++i) items[i] = new T();
    number = count;
}

// The index is checked against the count kept beside the array; outside it the answer is null.
template <typename T>
T* Item(const cARRAY_CLASS<T*>& items, int number, int index)
{
    return index >= 0 && index < number ? items[index] : nullptr;
}

}  // namespace

// ---- constants ---------------------------------------------------------------

CExtensionConstant::~CExtensionConstant()
{
    SetText(m_pName, nullptr);
    SetText(m_pValue, nullptr);
}

void CExtensionConstant::SetName(const char* name) { SetText(m_pName, name); }
void CExtensionConstant::SetValue(const char* value) { SetText(m_pValue, value); }

// ---- functions ---------------------------------------------------------------

CExtensionFunction::CExtensionFunction()
{
    // The array has no initialiser of its own, so every type is set here before it can be read.
    for (int& type : m_argTypes) type = EXTENSION_TYPE_REAL;
}

CExtensionFunction::~CExtensionFunction()
{
    SetText(m_pName, nullptr);
    SetText(m_pExternalName, nullptr);
    SetText(m_pScript, nullptr);
}

void CExtensionFunction::SetName(const char* name) { SetText(m_pName, name); }
void CExtensionFunction::SetExternalName(const char* name) { SetText(m_pExternalName, name); }
void CExtensionFunction::SetScript(const char* text) { SetText(m_pScript, text); }

int CExtensionFunction::GetArgType(int index) const
{
    // The argument count may exceed 16: with 20 stored, arguments 16 to 19 read as real.
    return index >= 0 && index < EXTENSION_MAX_ARGUMENT_TYPES ? m_argTypes[index] : EXTENSION_TYPE_REAL;
}

void CExtensionFunction::SetArgType(int index, int type)
{
    if (index >= 0 && index < EXTENSION_MAX_ARGUMENT_TYPES) m_argTypes[index] = type;
}

// ---- files -------------------------------------------------------------------

CExtensionFile::~CExtensionFile()
{
    // The arrays hold plain pointers, so the functions and constants are deleted here through the
    // count.
    SetFunctionsCount(0);
    SetConstantsCount(0);
    SetText(m_pFilename, nullptr);
    SetText(m_pInit, nullptr);
    SetText(m_pFinal, nullptr);
}

void CExtensionFile::SetFilename(const char* name) { SetText(m_pFilename, name); }
void CExtensionFile::SetInitFunction(const char* name) { SetText(m_pInit, name); }
void CExtensionFile::SetFinalFunction(const char* name) { SetText(m_pFinal, name); }

void CExtensionFile::SetFunctionsCount(int count) { SetCount(m_functions, m_functionCount, count); }
void CExtensionFile::SetConstantsCount(int count) { SetCount(m_constants, m_constantCount, count); }

CExtensionFunction* CExtensionFile::GetFunction(int index) const { return Item(m_functions, m_functionCount, index); }

CExtensionConstant* CExtensionFile::GetConstant(int index) const { return Item(m_constants, m_constantCount, index); }

// ---- packages ----------------------------------------------------------------

CExtensionPackage::CExtensionPackage()
{
    char folder[32];
    // Each new package takes a draw, even if its folder is set right afterwards, so creating
    // packages moves the generator on.
    std::snprintf(folder, sizeof folder, "temp%u", KVRandom(999));
    SetText(m_pFolder, folder);
}

CExtensionPackage::~CExtensionPackage()
{
    SetIncludesCount(0);
    SetText(m_pName, nullptr);
    SetText(m_pFolder, nullptr);
}

void CExtensionPackage::SetName(const char* name) { SetText(m_pName, name); }
void CExtensionPackage::SetFolder(const char* folder) { SetText(m_pFolder, folder); }
void CExtensionPackage::SetIncludesCount(int count) { SetCount(m_files, m_fileCount, count); }

CExtensionFile* CExtensionPackage::GetIncludes(int index) const { return Item(m_files, m_fileCount, index); }

CExtensionFunction* CExtensionPackage::FunctionFindName(const char* name) const
{
    if (!name) return nullptr;
    // Functions without a name are passed over, as strcmp must not get null.
    return FindFunction(
        [name](const CExtensionFunction* f) { return f->GetName() && std::strcmp(f->GetName(), name) == 0; });
}

CExtensionFunction* CExtensionPackage::FunctionFindId(int id) const
{
    // A function whose id was never set has id 0, so a search for 0 can return it.
    return FindFunction([id](const CExtensionFunction* f) { return f->GetId() == id; });
}
