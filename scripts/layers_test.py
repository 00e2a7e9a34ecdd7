#!/usr/bin/env python3
"""Cases of the layering check (scripts/layers.py), each on a small tree of its own."""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'layers.py')

ORDER = '''# Developing
## Layers
Lowest first:

1. `base`
2. `middle/`
3. `left`, `right`
4. `top`

## Build
1. `top` (a numbered line of another section is no level)
'''


def run(files, developers=ORDER):
    """The check's exit status and output on a tree of the given files (path: text)."""
    with tempfile.TemporaryDirectory() as root:
        if developers is not None:
            with open(os.path.join(root, 'DEVELOPERS.md'), 'w') as f:
                f.write(developers)
        for path, text in files.items():
            full = os.path.join(root, 'src', path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w') as f:
                f.write(text)
        done = subprocess.run([sys.executable, CHECK, root], capture_output=True, text=True)
        return done.returncode, done.stdout + done.stderr


class LayersCheck(unittest.TestCase):
    def test_allowed_includes_pass(self):
        status, out = run({
            'base/a.h': '#include <vector>\n',
            'middle/b.h': '#include "base/a.h"\n#include "middle/c.h"\n',
            'middle/c.h': '',
            'left/d.cpp': '#include "middle/b.h"\n#include "base/a.h"\n#include "generated/x.h"\n',
            'top/platform/e.cpp': '#include "left/d.h"\n#include "right/f.h"\n#include "top/e.h"\n',
            # a unit's source and header including each other's neighbours makes no file cycle
            'middle/c.cpp': '#include "middle/b.h"\n',
            'middle/b.cpp': '#include "middle/c.h"\n',
        })
        self.assertEqual(status, 0, out)
        self.assertEqual(out, '')

    def test_each_breaking_line_is_printed(self):
        cases = [
            ('upward', {'base/a.cpp': '// x\n  #  include "middle/b.h"\n'},
             'src/base/a.cpp:2: #include "middle/b.h": middle is above base'),
            ('upward two levels', {'middle/p/b.h': '#include "top/t.h"\n'},
             'src/middle/p/b.h:1: #include "top/t.h": top is above middle'),
            ('peer', {'left/l.cpp': '#include "right/r.h"\n'},
             'src/left/l.cpp:1: #include "right/r.h": right and left are peers'),
            ('relative spelling', {'base/a.cpp': '#include "../top/t.h"\n'},
             'src/base/a.cpp:1: #include "../top/t.h": a relative path hides the folder it reaches'),
            ('relative spelling inside the folder', {'middle/b.cpp': '#include "middle/../base/a.h"\n'},
             'src/middle/b.cpp:1: #include "middle/../base/a.h": a relative path hides the folder it reaches'),
            ('folder without a place', {'extra/x.cpp': '#include "base/a.h"\n'},
             'src/extra/: the folder has no place in the order of DEVELOPERS.md'),
        ]
        for name, files, expected in cases:
            with self.subTest(name):
                status, out = run(files)
                self.assertEqual(status, 1, out)
                self.assertIn(expected, out.splitlines())

    def test_include_cycles_among_the_files_of_a_folder(self):
        status, out = run({
            'middle/a.h': '#include "middle/b.h"\n',
            'middle/b.h': '\n#include "middle/c.h"\n',
            'middle/c.h': '#include "middle/a.h"\n#include "middle/d.h"\n',
            'middle/d.h': '',
            'middle/self.h': '#include "middle/self.h"\n',
        })
        self.assertEqual(status, 1, out)
        ring = '(middle/a.h -> middle/b.h -> middle/c.h -> middle/a.h)'
        lines = out.splitlines()
        for line in ['src/middle/a.h:1: #include "middle/b.h"', 'src/middle/b.h:2: #include "middle/c.h"',
                     'src/middle/c.h:1: #include "middle/a.h"']:
            self.assertIn(line + ': an include cycle ' + ring, lines)
        self.assertIn('src/middle/self.h:1: #include "middle/self.h": an include cycle '
                      '(middle/self.h -> middle/self.h)', lines)
        self.assertNotIn('middle/d.h"', out)
        self.assertEqual(lines[-1], '4 include lines break the layering')

    def test_an_order_that_cannot_be_read_fails(self):
        for name, developers in [('no file', None), ('no section', '# Developing\n1. `base`\n'),
                                 ('no list', '## Layers\nfoundation, then script\n')]:
            with self.subTest(name):
                status, out = run({'base/a.h': ''}, developers)
                self.assertEqual(status, 2, out)
                self.assertTrue(out.startswith('layers: '), out)


if __name__ == '__main__':
    unittest.main()
