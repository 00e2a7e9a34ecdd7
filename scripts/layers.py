#!/usr/bin/env python3
"""Checks the layering of the subsystem folders under src/.

The folders stand in the order that the numbered list of the "Layers" section of
DEVELOPERS.md gives, lowest first; the folders of one line are peers. A file may
include its own folder and the folders below it, never one above it nor a peer,
and the include lines among the files of one folder form no cycle. An include spelt
with a `..` step is refused, since it would hide the folder it reaches.

Prints every offending include line and exits with 1; exits with 0 when there is
none, and with 2 when the order cannot be read.

Usage: scripts/layers.py [REPOSITORY]   (by default the one that holds this script)
"""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
LEVEL = re.compile(r'^\s*\d+\.\s+(.*)$')
FOLDER = re.compile(r'`([^`/]+)/?`')
SECTION = '## Layers'


def read_order(developers):
    """The levels of the Layers section, lowest first: the folder names of each numbered line."""
    levels = []
    inside = False
    with open(developers, encoding='utf-8') as f:
        for line in f:
            if line.startswith('## '):
                inside = line.strip() == SECTION
            elif inside:
                m = LEVEL.match(line)
                if m and FOLDER.findall(m.group(1)):
                    levels.append(FOLDER.findall(m.group(1)))
    return levels


def source_files(src):
    for folder, dirs, files in os.walk(src):
        dirs.sort()
        for name in sorted(files):
            if name.endswith(('.h', '.cpp')):
                yield os.path.relpath(os.path.join(folder, name), src).replace(os.sep, '/')


def include_lines(src, path):
    """(line number, included path) of each quoted include of the file."""
    with open(os.path.join(src, path), encoding='utf-8', errors='replace') as f:
        for number, line in enumerate(f, 1):
            m = INCLUDE.match(line)
            if m:
                yield number, m.group(1)


def cycles(graph):
    """The strongly connected parts of more than one file (or with an edge to itself), each as
    one cycle through its first file: a list of (file, line number, included file)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = 0
    for start in sorted(graph):
        if start in index:
            continue
        # Tarjan's algorithm without recursion: (node, iterator over its targets).
        work = [(start, iter(sorted(graph[start])))]
        index[start] = low[start] = counter
        counter += 1
        stack.append(start)
        on_stack.add(start)
        while work:
            node, targets = work[-1]
            advanced = False
            for target in targets:
                if target not in graph:
                    continue
                if target not in index:
                    index[target] = low[target] = counter
                    counter += 1
                    stack.append(target)
                    on_stack.add(target)
                    work.append((target, iter(sorted(graph[target]))))
                    advanced = True
                    break
                if target in on_stack:
                    low[node] = min(low[node], index[target])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                part = set()
                while True:
                    member = stack.pop()
                    on_stack.discard(member)
                    part.add(member)
                    if member == node:
                        break
                if len(part) > 1 or node in graph[node]:
                    found.append(cycle_through(graph, part))
    return found


def cycle_through(graph, part):
    """A shortest cycle from the part's first file back to it, inside the part."""
    first = min(part)
    came_from = {}
    frontier = [first]
    while frontier:
        following = []
        for node in frontier:
            for target in sorted(graph[node]):
                if target not in part:
                    continue
                if target == first:
                    path = [(node, graph[node][target], target)]
                    while node != first:
                        previous = came_from[node]
                        path.append((previous, graph[previous][node], node))
                        node = previous
                    return path[::-1]
                if target not in came_from:
                    came_from[target] = node
                    following.append(target)
        frontier = following
    return []


def check(root):
    """The offending lines, each a printable text; raises ValueError without an order."""
    levels = read_order(os.path.join(root, 'DEVELOPERS.md'))
    if not levels:
        raise ValueError('DEVELOPERS.md has no numbered list of folders under "%s"' % SECTION)
    rank = {}
    for level, names in enumerate(levels):
        for name in names:
            rank[name] = level
    src = os.path.join(root, 'src')
    problems = []
    unplaced = set()
    graphs = {}
    for path in source_files(src):
        folder = path.split('/')[0]
        if folder not in rank:
            if folder not in unplaced and os.path.isdir(os.path.join(src, folder)):
                unplaced.add(folder)
                problems.append('src/%s/: the folder has no place in the order of DEVELOPERS.md' % folder)
            continue
        edges = graphs.setdefault(folder, {}).setdefault(path, {})
        for number, included in include_lines(src, path):
            target = included.split('/')[0]
            if '..' in included.split('/'):
                problems.append('src/%s:%d: #include "%s": a relative path hides the folder it reaches' % (
                    path, number, included))
            elif target == folder:
                if os.path.isfile(os.path.join(src, included)):
                    edges.setdefault(included, number)
            elif target in rank and rank[target] > rank[folder]:
                problems.append('src/%s:%d: #include "%s": %s is above %s' % (path, number, included, target, folder))
            elif target in rank and rank[target] == rank[folder]:
                problems.append('src/%s:%d: #include "%s": %s and %s are peers' % (path, number, included, target,
                                                                                     folder))
    for folder in sorted(graphs):
        for cycle in cycles(graphs[folder]):
            ring = ' -> '.join([cycle[0][0]] + [included for _, _, included in cycle])
            for path, number, included in cycle:
                problems.append('src/%s:%d: #include "%s": an include cycle (%s)' % (path, number, included, ring))
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    try:
        problems = check(root)
    except (OSError, ValueError) as error:
        print('layers: %s' % error, file=sys.stderr)
        return 2
    for problem in problems:
        print(problem)
    if problems:
        print('%d include lines break the layering' % len(problems))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
