#!/usr/bin/env python3
"""The dependency check's reading of the tree (called by tools/check-deps.sh).

Usage: check-deps.py <source tree> < rules

The rules (one a line, "#" starts a comment):
  rank <folder>...         one rank of the first-level folders, lowest first; folders on one
                           line are peers: neither includes, links or compiles anything of the
                           other
  layers <folder> <sub>... the layers of the folders inside a first-level folder, lowest
                           first, one folder each; each first-level folder inside it is a layer,
                           a folder below one may be listed apart, never above the nearest
                           listed folder that holds it; a file belongs to the longest listed
                           folder that holds it

It reads every source file and every CMakeLists.txt (and the .cmake files they include) of
the first-level folders, and prints one line per offence:
  - an include of a file of a higher folder or layer, or of a peer (a test may use every
    layer of its own first-level folder: it runs inside its program);
  - two first-level folders of a folder with layers that include each other (tests aside);
  - a link (target_link_libraries, a LIBS list) or a compiled source that runs the same
    wrong way between the suite's own targets (a test program, as its tests, may link every
    layer of its own first-level folder); outside libraries are not looked at;
  - a test file compiled by a target of a folder other than its own (or one that holds it,
    in its layer): a test sits beside the code it tests, with its own test program;
  - a cycle in the link graph of the suite's own targets;
  - a path scanned byte by byte for '\\' outside platform/Sjis.* and test code;
  - a command number written raw in a command table or a dispatcher.
It exits 1 when there is any.
"""

import os
import re
import sys
from collections import defaultdict, deque

CODE = ('.h', '.hpp', '.inl', '.c', '.cc', '.cpp', '.rc', '.rc2')
CPP = ('.h', '.hpp', '.inl', '.c', '.cc', '.cpp')
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


class Offences:
    def __init__(self):
        self.lines = defaultdict(list)

    def add(self, kind, text):
        self.lines[kind].append(text)


def read_rules(stream, out):
    ranks = {}
    layers = {}
    rank = 0
    for number, raw in enumerate(stream, 1):
        words = raw.split('#', 1)[0].split()
        if not words:
            continue
        word, rest = words[0], words[1:]
        if word == 'rank':
            rank += 1
            for f in rest:
                if f in ranks:
                    out.add('rules', f'rules:{number}: {f} has two ranks')
                ranks[f] = rank
        elif word == 'layers':
            top, subs = rest[0], rest[1:]
            layer = {}
            for i, sub in enumerate(subs, 1):
                if '+' in sub:
                    out.add('rules', f'rules:{number}: {top}/{sub}: one folder a layer, no "+" groups')
                layer[f'{top}/{sub}'] = i
            layers[top] = layer
        else:
            out.add('rules', f'rules:{number}: unknown rule "{word}"')
    return ranks, layers


class Tree:
    """Where each path sits: its first-level folder, that folder's rank, its layer."""

    def __init__(self, root, ranks, layers, out):
        self.root = root
        self.ranks = ranks
        self.layers = layers
        self.out = out
        self.files = []
        self.dirs = set()
        for top in sorted(os.listdir(root)):
            path = os.path.join(root, top)
            if top.startswith('.') or top.startswith('build') or not os.path.isdir(path):
                continue
            for d, subdirs, names in os.walk(path):
                if 'CMakeCache.txt' in names:
                    subdirs[:] = []
                    continue
                subdirs[:] = sorted(s for s in subdirs if not s.startswith('.'))
                rel = os.path.relpath(d, root)
                self.dirs.add(rel)
                for n in sorted(names):
                    self.files.append(f'{rel}/{n}')
        self.file_set = set(self.files)
        tops_with_code = {f.split('/', 1)[0] for f in self.files
                          if f.endswith(CODE) or f.endswith('CMakeLists.txt')}
        for top in sorted(tops_with_code - set(ranks) - {'cmake'}):
            out.add('rules', f'{top}: in no rank of the folder order')
        for top in sorted(ranks):
            if top not in self.dirs:
                out.add('rules', f'{top}: the folder is missing')
        for top, layer in sorted(layers.items()):
            for d in layer:
                if d not in self.dirs:
                    out.add('rules', f'{d}: the folder is missing')
                parent = self.layer_folder(d, layer)
                if parent and layer[d] > layer[parent]:
                    out.add('rules', f'{d}: a layer above {parent}, the folder that holds it')
            # Each first-level folder is a layer of its own, whatever it holds below.
            for d in sorted({f.split('/', 2)[1] for f in self.files if f.startswith(top + '/') and f.count('/') > 1
                             and (f.endswith(CODE) or f.endswith('CMakeLists.txt'))}):
                if f'{top}/{d}' not in layer:
                    out.add('rules', f'{top}/{d}: a first-level folder of {top} that is not a layer of its own')
        self.unplaced = set()

    @staticmethod
    def layer_folder(path, layer):
        d = path.rsplit('/', 1)[0] if '/' in path else ''
        while d:
            if d in layer:
                return d
            if '/' not in d:
                return None
            d = d.rsplit('/', 1)[0]
        return None

    def place(self, path):
        """(first-level folder, rank, layer) of a file of the tree."""
        top = path.split('/', 1)[0]
        layer = 0
        if top in self.layers:
            folder = self.layer_folder(path, self.layers[top])
            if folder:
                layer = self.layers[top][folder]
            else:
                d = path.rsplit('/', 1)[0]
                if d not in self.unplaced:
                    self.unplaced.add(d)
                    self.out.add('layers', f'{d}: in no layer of {top}')
        return top, self.ranks.get(top), layer

    def wrong_way(self, source, target, test=False):
        """Why a use of target (a path) from source (a path) runs the wrong way, or None. A
        test (test: True) runs inside its program, so it may use every layer of its own
        first-level folder."""
        stop, srank, slayer = self.place(source)
        ttop, trank, tlayer = self.place(target)
        if stop == ttop:
            if stop in self.layers and tlayer > slayer and not test:
                return 'a higher layer'
            return None
        if srank is None or trank is None:
            return None
        if trank > srank:
            return 'a higher folder'
        if trank == srank:
            return 'a folder beside it'
        return None


def normal(path):
    return os.path.normpath(path).replace(os.sep, '/')


def check_includes(tree, out):
    # Every tail of every header's path, for includes found only through an include folder.
    owners = defaultdict(list)
    for f in tree.files:
        if f.endswith(('.h', '.hpp', '.inl')):
            tail = f
            while True:
                owners[tail].append(f)
                if '/' not in tail:
                    break
                tail = tail.split('/', 1)[1]
    uses = defaultdict(list)
    for f in tree.files:
        if not f.endswith(CODE):
            continue
        tree.place(f)
        here = f.rsplit('/', 1)[0]
        test = is_test_code(f)
        text = read_text(tree, f)
        if '#' not in text:
            continue
        for number, line in enumerate(text.split('\n'), 1):
            if 'include' not in line:
                continue
            m = INCLUDE.match(line)
            if not m:
                continue
            name = m.group(2)
            targets = []
            near = normal(f'{here}/{name}')
            if near in tree.file_set:
                targets = [near]
            elif normal(name) in tree.file_set:
                targets = [normal(name)]
            elif m.group(1) == '"' and name in owners:
                # Found only through an include folder: a use when no owner may be used.
                found = owners[name]
                if all(tree.wrong_way(f, o, test) for o in found):
                    targets = found[:1]
            for t in targets:
                why = tree.wrong_way(f, t, test)
                if why:
                    out.add('include', f'{f}:{number}: {line.strip()} ({why})')
                # A test's uses of its program's higher layers are no pair.
                pair = None if test else first_level_pair(tree, f, t)
                if pair:
                    uses[pair].append(f'{f}:{number}')
    # Two first-level folders of a folder with layers that include each other, whatever the
    # layers of their subfolders.
    for (a, b), here in sorted(uses.items()):
        back = uses.get((b, a))
        if back and a < b:
            out.add('pair', f'{a} <-> {b}: {len(here)} and {len(back)} includes (e.g. {here[0]}, {back[0]})')


def first_level_pair(tree, source, target):
    parts, other = source.split('/'), target.split('/')
    if parts[0] != other[0] or parts[0] not in tree.layers or len(parts) < 3 or len(other) < 3:
        return None
    if parts[1] == other[1]:
        return None
    return ('/'.join(parts[:2]), '/'.join(other[:2]))


# ---------------------------------------------------------------------------------------
# The CMake files: which folder defines each target, and what each target links.

def cmake_commands(text):
    """(line, name, [arguments]) of each command of a CMake file."""
    commands = []
    i, n, line = 0, len(text), 1
    ident = re.compile(r'[A-Za-z_][A-Za-z0-9_]*')
    while i < n:
        c = text[i]
        if c == '\n':
            line += 1
            i += 1
        elif c == '#':
            while i < n and text[i] != '\n':
                i += 1
        elif c.isspace():
            i += 1
        else:
            m = ident.match(text, i)
            if not m:
                i += 1
                continue
            name = m.group(0).lower()
            j = m.end()
            while j < n and text[j] in ' \t':
                j += 1
            if j >= n or text[j] != '(':
                i = j
                continue
            start = line
            args, word, depth, quoted = [], [], 0, False
            j += 1
            while j < n:
                c = text[j]
                if c == '\n':
                    line += 1
                if quoted:
                    if c == '\\' and j + 1 < n:
                        word.append(text[j:j + 2])
                        j += 2
                        continue
                    if c == '"':
                        quoted = False
                    else:
                        word.append(c)
                elif c == '"':
                    quoted = True
                elif c == '#' and not word:
                    while j < n and text[j] != '\n':
                        j += 1
                    continue
                elif c == '(':
                    depth += 1
                    word.append(c)
                elif c == ')':
                    if depth == 0:
                        break
                    depth -= 1
                    word.append(c)
                elif c.isspace():
                    if word:
                        args.append(''.join(word))
                        word = []
                else:
                    word.append(c)
                j += 1
            if word:
                args.append(''.join(word))
            commands.append((start, name, args))
            i = j + 1
    return commands


VARIABLE = re.compile(r'\$\{([A-Za-z0-9_]+)\}')


class CMakeReader:
    """Reads the suite's CMake files far enough to know its targets and their links."""

    KEYWORDS = {'PUBLIC', 'PRIVATE', 'INTERFACE', 'LINK_PUBLIC', 'LINK_PRIVATE', 'LINK_INTERFACE_LIBRARIES',
                'debug', 'optimized', 'general'}
    LIB_KINDS = {'STATIC', 'SHARED', 'MODULE', 'OBJECT', 'INTERFACE', 'UNKNOWN', 'EXCLUDE_FROM_ALL', 'GLOBAL'}

    def __init__(self, tree):
        self.tree = tree
        self.defined = {}      # target -> (file, line)
        self.tests = set()     # the test programs (suite_test)
        self.links = []        # (target, library, file, line)
        self.sources = []      # (target, source path, file, line)
        self.functions = {}
        self.included = set()
        self.unread = []

    def expand(self, word, env):
        for _ in range(4):
            new = VARIABLE.sub(lambda m: env.get(m.group(1), m.group(0)) if m.group(1) in env else m.group(0), word)
            if new == word:
                break
            word = new
        return word

    def words(self, args, env):
        result = []
        for a in args:
            e = self.expand(a, env)
            if e != a and '${' not in e:
                result.extend(x for x in e.split(';') if x)
            else:
                result.append(e)
        return result

    def path_of(self, item, env):
        """A source item as a path of the tree, or None (generated files, expressions)."""
        if item.startswith('$<') or '${' in item:
            return None
        root = self.tree.root.rstrip('/') + '/'
        if item.startswith('/@SRC@/'):
            item = item[len('/@SRC@/'):]
        elif item.startswith('/'):
            return None
        else:
            item = f"{env['@DIR@']}/{item}"
        item = normal(item)
        return item if item in self.tree.file_set else None

    def read_tree(self):
        lists = [f for f in self.tree.files if f.endswith('/CMakeLists.txt')]
        lists.sort(key=lambda f: (f.count('/'), f))
        scopes = {}
        for f in lists:
            d = f.rsplit('/', 1)[0]
            parent = d
            env = None
            while '/' in parent:
                parent = parent.rsplit('/', 1)[0]
                if parent in scopes:
                    env = dict(scopes[parent])
                    break
            if env is None:
                env = {'CMAKE_SOURCE_DIR': '/@SRC@', 'PROJECT_SOURCE_DIR': '/@SRC@'}
            self.set_dir(env, d)
            self.run_file(f, env)
            scopes[d] = env
        for f in self.tree.files:
            if f.endswith('.cmake') and f not in self.included and not f.startswith('cmake/'):
                d = f.rsplit('/', 1)[0]
                env = {'CMAKE_SOURCE_DIR': '/@SRC@'}
                self.set_dir(env, d)
                self.run_file(f, env)

    @staticmethod
    def set_dir(env, d):
        env['@DIR@'] = d
        env['CMAKE_CURRENT_SOURCE_DIR'] = f'/@SRC@/{d}'
        env['CMAKE_CURRENT_LIST_DIR'] = f'/@SRC@/{d}'

    def run_file(self, f, env):
        text = read_text(self.tree, f)
        env['@FILE@'] = f
        self.run(cmake_commands(text), env, f)

    def run(self, commands, env, f):
        i = 0
        while i < len(commands):
            line, name, args = commands[i]
            if name in ('foreach', 'function', 'macro'):
                depth, j = 1, i + 1
                while j < len(commands) and depth:
                    if commands[j][1] in ('foreach', 'function', 'macro'):
                        depth += 1
                    elif commands[j][1] in ('endforeach', 'endfunction', 'endmacro'):
                        depth -= 1
                    j += 1
                body = commands[i + 1:j - 1]
                if name == 'foreach':
                    self.run_foreach(args, body, env, f)
                elif args:
                    self.functions[args[0].lower()] = (args[1:], body)
                i = j
                continue
            self.command(line, name, args, env, f)
            i += 1

    def run_foreach(self, args, body, env, f):
        words = self.words(args, env)
        if not words:
            return
        var, rest = words[0], words[1:]
        if rest[:1] == ['RANGE']:
            items = []
        elif rest[:1] == ['IN']:
            items, mode = [], None
            for w in rest[1:]:
                if w in ('LISTS', 'ITEMS'):
                    mode = w
                elif mode == 'LISTS':
                    items.extend(x for x in env.get(w, '').split(';') if x)
                else:
                    items.append(w)
        else:
            items = rest
        for item in items:
            env[var] = item
            self.run(body, env, f)

    def command(self, line, name, args, env, f):
        if name in self.functions:
            params, body = self.functions[name]
            words = self.words(args, env)
            inner = dict(env)
            for p, w in zip(params, words):
                inner[p] = w
            inner['ARGN'] = ';'.join(words[len(params):])
            self.run(body, inner, f)
            return
        if name in ('set', 'list', 'string', 'include', 'add_library', 'add_executable', 'suite_dll', 'suite_test',
                    'target_link_libraries', 'target_sources'):
            words = self.words(args, env)
        else:
            return
        if not words:
            return
        where = (f, line)
        if name == 'set':
            values = [w for w in words[1:] if w not in ('PARENT_SCOPE', 'CACHE')]
            env[words[0]] = ';'.join(values)
        elif name == 'list' and len(words) > 2 and words[0] == 'APPEND':
            old = env.get(words[1], '')
            env[words[1]] = ';'.join(([old] if old else []) + words[2:])
        elif name == 'list' and len(words) > 3 and words[0] == 'GET':
            items = [x for x in env.get(words[1], '').split(';') if x]
            picked = [items[int(i)] for i in words[2:-1] if i.isdigit() and int(i) < len(items)]
            env[words[-1]] = ';'.join(picked)
        elif name == 'string' and len(words) > 4 and words[0] == 'REPLACE':
            env[words[3]] = ''.join(words[4:]).replace(words[1], words[2])
        elif name == 'include':
            path = self.path_of(words[0], env)
            if path and path.endswith('.cmake'):
                self.included.add(path)
                self.run_file(path, env)
                env['@FILE@'] = f
        elif name in ('add_library', 'add_executable'):
            target = words[0]
            rest = words[1:]
            if 'IMPORTED' in rest or 'ALIAS' in rest:
                return
            self.define(target, where)
            self.add_sources(target, [w for w in rest if w not in self.LIB_KINDS and w != 'WIN32'], env, where)
        elif name in ('suite_dll', 'suite_test'):
            target = words[0]
            self.define(target, where)
            if name == 'suite_test':
                self.tests.add(target)
            key = None
            for w in words[1:]:
                if w in ('SOURCES', 'LIBS', 'DEF', 'LOCK', 'ALONE', 'SHARDS', 'COST'):
                    key = w
                elif w in ('WINDOWS', 'SERIAL'):
                    key = None
                elif key == 'SOURCES':
                    self.add_sources(target, [w], env, where)
                elif key == 'LIBS':
                    self.links.append((target, w, f, line))
        elif name == 'target_link_libraries':
            for w in words[1:]:
                if w not in self.KEYWORDS:
                    self.links.append((words[0], w, f, line))
        elif name == 'target_sources':
            self.add_sources(words[0], [w for w in words[1:] if w not in self.KEYWORDS], env, where)

    def define(self, target, where):
        if '${' in target:
            self.unread.append((where, target))
            return
        self.defined.setdefault(target, where)

    def add_sources(self, target, items, env, where):
        for item in items:
            m = re.match(r'^\$<TARGET_OBJECTS:([^>]+)>$', item)
            if m:
                self.links.append((target, m.group(1), where[0], where[1]))
                continue
            path = self.path_of(item, env)
            if path:
                self.sources.append((target, path, where[0], where[1]))


def library_name(item):
    m = re.match(r'^\$<(?:LINK_ONLY|TARGET_OBJECTS|BUILD_INTERFACE):([^>]+)>$', item)
    return m.group(1) if m else item


def check_links(tree, out, reader):
    for (f, line), target in reader.unread:
        out.add('link', f'{f}:{line}: the target name {target} cannot be read')
    defined = reader.defined
    graph = defaultdict(dict)
    for target, item, f, line in reader.links:
        library = library_name(item)
        if target not in defined or library not in defined:
            continue
        graph[target].setdefault(library, (f, line))
        why = tree.wrong_way(defined[target][0], defined[library][0], target in reader.tests)
        if why:
            out.add('link', f'{f}:{line}: {target} links {library} ({why})')
    for target, path, f, line in reader.sources:
        if target not in defined:
            continue
        home = defined[target][0]
        why = tree.wrong_way(home, path, target in reader.tests)
        if not why and is_test_file(path) and not beside(tree, home, path):
            why = 'a test away from the code it tests'
        if why:
            out.add('link', f'{f}:{line}: {target} compiles {path} ({why})')
    for cycle, members in cycles(graph):
        f, line = graph[cycle[0]][cycle[1]]
        path = ' -> '.join(cycle)
        extra = f'; {len(members)} targets in one cycle: {" ".join(sorted(members))}' if len(members) > len(cycle) - 1 else ''
        out.add('cycle', f'{f}:{line}: {path} (a link cycle{extra})')


def beside(tree, cmake_file, path):
    """Whether a file sits in the folder of a CMake file, or in a folder below it of the same
    layer."""
    folder, here = cmake_file.rsplit('/', 1)[0], path.rsplit('/', 1)[0]
    if here != folder and not here.startswith(folder + '/'):
        return False
    return tree.place(cmake_file) == tree.place(path)


def cycles(graph):
    """Each strongly connected set of more than one target (or a target that links itself),
    with its shortest cycle from its first member."""
    index, low, stack, on, result = {}, {}, [], set(), []
    counter = [0]
    nodes = sorted(set(graph) | {t for e in graph.values() for t in e})
    sys.setrecursionlimit(10000)

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on.add(v)
        for w in sorted(graph.get(v, {})):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            members = []
            while True:
                w = stack.pop()
                on.discard(w)
                members.append(w)
                if w == v:
                    break
            if len(members) > 1 or v in graph.get(v, {}):
                result.append(set(members))

    for v in nodes:
        if v not in index:
            visit(v)
    found = []
    for members in sorted(result, key=lambda m: sorted(m)):
        start = sorted(members)[0]
        back = {start: None}
        queue = deque([start])
        end = None
        while queue and end is None:
            v = queue.popleft()
            for w in sorted(graph.get(v, {})):
                if w == start:
                    end = v
                    break
                if w in members and w not in back:
                    back[w] = v
                    queue.append(w)
        path = []
        v = end
        while v is not None:
            path.append(v)
            v = back[v]
        path.reverse()
        found.append((path + [start], members))
    return found


# ---------------------------------------------------------------------------------------
# Habits: paths scanned byte by byte, raw command numbers.

def is_test_file(f):
    base = f.rsplit('/', 1)[-1]
    return '_test.' in base or '_test_' in base


def is_test_code(f):
    base = f.rsplit('/', 1)[-1]
    return ('_test.' in base or '_test_' in base or '/tests/' in f or '/testing/' in f
            or f.startswith('bench/'))


# A search for the byte '\' in a text: strchr/strrchr/memchr, a string's find, rfind,
# find_first_of... with '\\' (or a set of characters holding it), std::find.
SCAN_CALL = re.compile(r"\b(?:strr?chr|memr?chr|StrR?ChrA?)\s*\([^;]*?,\s*'\\\\'"
                       r"|\.\s*(?:r?find|find_(?:first|last)_(?:not_)?of)\s*\(\s*(?:'\\\\'|\"[^\"]*\\\\\\\\)"
                       r"|\bstd::(?:find|count)\s*\([^;]*?,\s*'\\\\'\s*\)")
# A byte of a text compared with '\': *p == '\\', s[i] != '\\' (an index that is not a
# number), in a loop (a for, while or do within the lines just above) that does not step
# through sjis::.
SCAN_BYTE = re.compile(r"(?:\*\s*[A-Za-z_]\w*|[A-Za-z_][\w.>-]*\s*\[\s*[A-Za-z_][^\]]*\])\s*[!=]=\s*'\\\\'"
                       r"|(?<!L)'\\\\'\s*[!=]=\s*(?:\*\s*[A-Za-z_]|[A-Za-z_][\w.>-]*\s*\[\s*[A-Za-z_])")
LOOP = re.compile(r'\b(?:for|while)\s*\(|\bdo\s*\{')


def check_path_scans(tree, out):
    for f in tree.files:
        if not f.endswith(CPP) or is_test_code(f) or f.startswith('platform/Sjis.'):
            continue
        text = read_text(tree, f)
        if "'\\\\'" not in text:
            continue
        lines = text.split('\n')
        for number, line in enumerate(lines, 1):
            if "'\\\\'" not in line:
                continue
            code = line.split('//', 1)[0] if not line.lstrip().startswith('//') else ''
            hit = SCAN_CALL.search(code)
            if not hit and SCAN_BYTE.search(code):
                # A loop that steps over whole characters (sjis::Next) compares characters.
                window = lines[max(0, number - 7):number]
                hit = any(LOOP.search(l) for l in window) and not any('sjis::' in l for l in window)
            if hit:
                out.add('scan', f'{f}:{number}: {line.strip()}')


def read_text(tree, f):
    try:
        with open(os.path.join(tree.root, f), encoding='utf-8', errors='replace') as stream:
            return stream.read()
    except OSError:
        return ''



# A command table entry (a response table, an enabler, a command table macro) whose first
# argument is a number.
TABLE_ENTRY = re.compile(r'\b[A-Z_]*(?:COMMAND|ENABLE|ENTRY)[A-Z_]*\(\s*[0-9]')
# A table of commands written as braces: const XxxCommandXxx table[] = { {number, ...
COMMAND_TABLE = re.compile(r'\b\w*Command\w*\s+\w+\s*\[[^\]]*\]\s*=\s*\{')
TABLE_ROW = re.compile(r'\{\s*([0-9]+)\s*,')
# What holds a command in a dispatcher: a switch over it with its case labels, a comparison
# with it, a call of a function that takes a command first.
COMMAND_NAME = r'(?:command|cmd|commandId|cmdId|LOWORD\s*\(\s*(?:wp|wParam)\s*\))'
SWITCH = re.compile(r'\bswitch\s*\(\s*' + COMMAND_NAME + r'\s*\)')
CASE = re.compile(r'\bcase\s+([0-9]+)\s*:')
COMPARE = re.compile(r'\b(?:command|cmd|commandId|cmdId)\s*(?:==|!=|<=|>=|<|>)\s*([0-9]+)\b'
                     r'|\b([0-9]+)\s*(?:==|!=|<=|>=|<|>)\s*(?:command|cmd|commandId|cmdId)\b')
TAKES_COMMAND = re.compile(r'\b(\w*(?:Command|Cmd)\w*)\s*\(\s*(?:const\s+)?(?:int|int32_t|uint32_t|UINT|WPARAM|unsigned|long)'
                           r'\s+(?:command|cmd|commandId)\s*[,)]')
LAMBDA = re.compile(r'\b(\w+)\s*=\s*\[[^\]]*\]\s*\(\s*(?:const\s+)?(?:int|int32_t|uint32_t|UINT|WPARAM|unsigned|long)'
                    r'\s+(?:command|cmd|commandId)\s*[,)]')
# A function's first line (at the left margin): help requests carry their kind in a
# parameter called "command" too, so a help function's numbers are not commands.
FUNCTION = re.compile(r'^[A-Za-z].*\b(\w+)\s*\(')


def call_pattern(names):
    return re.compile(r'\b(?:' + '|'.join(sorted(names)) + r')\s*\(\s*([0-9]+)\s*[,)]') if names else None


def check_raw_commands(tree, out):
    sources = [f for f in tree.files if f.endswith(CPP) and not is_test_code(f)]
    texts = {f: read_text(tree, f) for f in sources}
    takers = set()
    for f, text in texts.items():
        if 'Cmd' in text or 'Command' in text:
            takers.update(m.group(1) for m in TAKES_COMMAND.finditer(text))
    calls = call_pattern(takers)
    for f, text in texts.items():
        if not re.search(r'command|cmd|COMMAND|ENABLE|ENTRY|LOWORD|Cmd|Command', text):
            continue
        local = {m.group(1) for m in LAMBDA.finditer(text)}
        call = call_pattern(takers | local) if local else calls
        in_table = False
        switches = []   # brace depths of the command switches we are in
        depth = 0
        function = ''
        for number, line in enumerate(text.split('\n'), 1):
            code = '' if line.lstrip().startswith('//') else line.split('//', 1)[0]
            m = FUNCTION.match(code)
            if m and depth == 0:
                function = m.group(1)
            # Help requests and the plug-ins' entry points carry numbers of their own protocols.
            own_numbers = 'Help' in function or 'Help(' in code or f.startswith('plugins/')
            why = None
            if TABLE_ENTRY.search(code):
                why = 'a command number without its name'
            if COMMAND_TABLE.search(code):
                in_table = True
            if in_table:
                m = TABLE_ROW.search(code)
                if m and int(m.group(1)) > 0:
                    why = 'a command number without its name'
                if '};' in code:
                    in_table = False
            if SWITCH.search(code):
                switches.append(depth)
            if not own_numbers:
                m = CASE.search(code) if switches else None
                if m and int(m.group(1)) > 0:
                    why = 'a command number in a dispatcher'
                m = COMPARE.search(code)
                if m and int(m.group(1) or m.group(2)) > 0:
                    why = 'a command number in a dispatcher'
                m = call.search(code) if call else None
                if m and int(m.group(1)) > 0:
                    why = 'a command number in a dispatcher'
            depth += code.count('{') - code.count('}')
            while switches and depth <= switches[-1] and '}' in code:
                switches.pop()
            if why:
                out.add('command', f'{f}:{number}: {line.strip()} ({why})')


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else '.')
    out = Offences()
    ranks, layers = read_rules(sys.stdin, out)
    tree = Tree(root, ranks, layers, out)
    reader = CMakeReader(tree)
    reader.read_tree()
    check_includes(tree, out)
    check_links(tree, out, reader)
    check_path_scans(tree, out)
    check_raw_commands(tree, out)
    kinds = [('rules', 'folder(s) or rule(s) out of place'),
             ('layers', 'folder(s) in no layer'),
             ('include', 'include(s) against the direction of dependencies'),
             ('pair', 'pair(s) of first-level folders that include each other'),
             ('link', 'link(s) or compiled source(s) against the direction of dependencies'),
             ('cycle', 'link cycle(s)'),
             ('scan', "path scan(s) for '\\' byte by byte outside sjis::"),
             ('command', 'command number(s) written raw')]
    total = 0
    for kind, _ in kinds:
        for line in out.lines[kind]:
            print(line)
    for kind, what in kinds:
        if out.lines[kind]:
            total += len(out.lines[kind])
            print(f'check-deps: {len(out.lines[kind])} {what}', file=sys.stderr)
    return 1 if total else 0


if __name__ == '__main__':
    sys.exit(main())
