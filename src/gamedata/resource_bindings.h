// Bindings that the built-ins of every resource kind share, written once over a
// resource kind's table functions: the numeric getters, exists and name, and delete,
// duplicate and assign with messages that name the kind.
#pragma once

#include <string>

#include "script/builtin_args.h"
#include "script/error.h"

// One resource kind: the word its messages use and its table functions (null where the
// kind has no such operation).
struct ResourceKind {
    const char* noun;
    bool (*exists)(int index);
    const char* (*name)(int index);
    bool (*remove)(int index);
    int (*duplicate)(int index);
    bool (*assign)(int index, int source);
};

// The resource named by argument 0, or null.
template <class T, T* (*Data)(int)>
T* ResourceArg(int argc, const RValue* args)
{
    return Data(Arg_Round(argc, args, 0));
}

// A numeric getter: -1 for a missing resource.
template <class T, T* (*Data)(int), int (*Get)(const T&)>
BUILTIN(F_ResourceGet)
{
    Result_Real(result, -1);
    if (const T* resource = ResourceArg<T, Data>(argc, args)) Result_Real(result, Get(*resource));
}

template <const ResourceKind& Kind>
BUILTIN(F_ResourceExists)
{
    Result_Bool(result, Kind.exists(Arg_Round(argc, args, 0)));
}

template <const ResourceKind& Kind>
BUILTIN(F_ResourceGetName)
{
    Result_Text(result, Kind.name(Arg_Round(argc, args, 0)));
}

// The index of argument 0 when it names a resource; -1 after reporting "Trying to <verb>
// non-existing <noun>." otherwise.
inline int ExistingResourceArg(const ResourceKind& kind, const char* verb, int argc, const RValue* args)
{
    const int index = Arg_Round(argc, args, 0);
    if (kind.exists(index)) return index;
    Error_Show_Action(("Trying to " + std::string(verb) + " non-existing " + kind.noun + ".").c_str(), false);
    return -1;
}

template <const ResourceKind& Kind>
BUILTIN(F_ResourceDelete)
{
    const int index = ExistingResourceArg(Kind, "delete", argc, args);
    if (index >= 0) Result_Bool(result, Kind.remove(index));
}

template <const ResourceKind& Kind>
BUILTIN(F_ResourceDuplicate)
{
    const int index = ExistingResourceArg(Kind, "duplicate", argc, args);
    if (index >= 0) Result_Real(result, Kind.duplicate(index));
}

template <const ResourceKind& Kind>
BUILTIN(F_ResourceAssign)
{
    if (!Kind.assign(Arg_Round(argc, args, 0), Arg_Round(argc, args, 1)))
        Error_Show_Action(("Error assigning a " + std::string(Kind.noun) + ".").c_str(), false);
}
