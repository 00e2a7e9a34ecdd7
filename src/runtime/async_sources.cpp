// The list of asynchronous event sources, in the order they were added.
#include "runtime/async_sources.h"

#include <vector>

namespace {
std::vector<AsyncEventSource> g_AsyncSources;
}  // namespace

void Async_AddSource(const AsyncEventSource& source)
{
    for (const AsyncEventSource& s : g_AsyncSources)
        if (s.dispatch == source.dispatch) return;
    g_AsyncSources.push_back(source);
}

void Async_DispatchSources()
{
    for (const AsyncEventSource& s : g_AsyncSources)
        if (s.dispatch) s.dispatch();
}

void Async_RestartSources()
{
    for (const AsyncEventSource& s : g_AsyncSources)
        if (s.restart) s.restart();
}
