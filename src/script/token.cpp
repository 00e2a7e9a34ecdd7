// Building, copying and freeing syntax-tree nodes.
#include "script/token.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "foundation/memory_manager.h"

namespace {

// Frees every string of the tree. A freed value is the real 0, so a value
// reached twice through a shared children array is freed once.
void FREE_RToken_FreeValues(RToken* token)
{
    if (token->items != nullptr)
        for (int i = 0; i < token->itemnumb; ++i) FREE_RToken_FreeValues(&token->items[i]);
    token->value.Free();
}

// Gathers the children arrays of the tree, children before parents, and
// detaches them from their nodes; a shared array is gathered once per node
// that holds it (the caller keeps the distinct ones).
void FREE_RToken_MakeList(RToken* token, std::vector<RToken*>& arrays)
{
    RToken* items = token->items;
    int count = token->itemnumb;
    token->items = nullptr;
    token->itemnumb = 0;
    if (items == nullptr) return;
    for (int i = 0; i < count; ++i) FREE_RToken_MakeList(&items[i], arrays);
    arrays.push_back(items);
}

}  // namespace

void ASSIGN_RToken(RToken* dst, const RToken* src)
{
    dst->kind = src->kind;
    dst->index = src->index;
    dst->instance = src->instance;
    GetVariable(&dst->value, &src->value);
    dst->position = src->position;
    dst->itemnumb = src->itemnumb;
    dst->items = nullptr;
    if (src->itemnumb > 0 && src->items != nullptr) {
        dst->items =
            static_cast<RToken*>(MemoryManager::Alloc(sizeof(RToken) * src->itemnumb, __FILE__, __LINE__, true));
        for (int i = 0; i < src->itemnumb; ++i) ASSIGN_RToken(&dst->items[i], &src->items[i]);
    } else {
        dst->itemnumb = 0;
    }
}

void Code_Token_Clear(RToken* token)
{
    if (token == nullptr) return;
    FREE_RToken_FreeValues(token);
    if (token->items == nullptr) return;
    std::vector<RToken*> arrays;
    FREE_RToken_MakeList(token, arrays);
    std::sort(arrays.begin(), arrays.end());
    arrays.erase(std::unique(arrays.begin(), arrays.end()), arrays.end());
    for (RToken* items : arrays) MemoryManager::Free(items);
}

void FREE_RToken(RToken* token, bool freeRoot)
{
    if (token == nullptr) return;
    Code_Token_Clear(token);
    if (freeRoot) MemoryManager::Free(token);
}

void FREE_RTokenList(RToken** tokens, int count)
{
    for (int i = 0; i < count; ++i) FREE_RToken(tokens[i], true);
}

void Code_Token_Init(RToken* token, int position)
{
    if (token->items != nullptr)
        Code_Token_Clear(token);
    else
        token->value.Free();
    token->kind = TK_ERROR;
    token->index = 0;
    token->instance = 0;
    token->itemnumb = 0;
    token->items = nullptr;
    token->position = position;
}

RToken* Code_Token_AddChild(RToken* parent, int position)
{
    // The array grows by doubling; its capacity is the heap block's size.
    int n = parent->itemnumb + 1;
    int capacity = parent->items ? MemoryManager::GetSize(parent->items) / int(sizeof(RToken)) : 0;
    if (n > capacity) {
        int grown = capacity < 4 ? 4 : capacity * 2;
        parent->items = static_cast<RToken*>(
            MemoryManager::ReAlloc(parent->items, sizeof(RToken) * grown, __FILE__, __LINE__, true));
    }
    parent->itemnumb = n;
    RToken* child = &parent->items[n - 1];
    *child = RToken{};
    child->kind = TK_ERROR;
    child->position = position;
    return child;
}
