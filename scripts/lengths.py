#!/usr/bin/env python3
"""Prints the largest C++ files (in lines) and the longest functions (in lines from the opening
brace to the closing one, both counted) of the program, or of its tests with --tests, and how
many pass the house limits (files over 500 lines, functions over 80).
    scripts/lengths.py [--tests] [--top N]
A brace counter, not a parser: comments and literals are blanked first; a brace that follows a
parameter list (or const, override, noexcept, a trailing return type) at namespace or class
level opens a function, and everything inside it (lambdas, local classes) counts as its lines."""
import os
import re
import sys

LIMIT_FILE, LIMIT_FUNCTION = 500, 80


def blank(src):
    """The source with comments and string and character literals blanked, newlines kept."""
    out, i, n = [], 0, len(src)
    while i < n:
        c = src[i]
        if src.startswith('//', i):
            j = src.find('\n', i)
            j = n if j < 0 else j
        elif src.startswith('/*', i):
            j = src.find('*/', i + 2)
            j = n if j < 0 else j + 2
        elif src.startswith('R"', i) and (i == 0 or not src[i - 1].isalnum() or src[i - 1] in 'uUL8'):
            k = src.find('(', i + 2)
            j = src.find(')' + src[i + 2:k] + '"', k)
            j = n if j < 0 else j + k - i
        elif c == '"' or (c == "'" and not (i > 0 and src[i - 1].isdigit())):  # 1'000 is a number
            j = i + 1
            while j < n and src[j] != c:
                j += 2 if src[j] == '\\' else 1
            j += 1
        else:
            out.append(c)
            i += 1
            continue
        out.append(re.sub(r'[^\n]', ' ', src[i:j]))
        i = j
    return ''.join(out)


CONTAINER = re.compile(r'\b(namespace|class|struct|union|enum)\b|\bextern\s*$')


def functions(path):
    """(lines, name, first line) of each function of a file."""
    src = blank(open(path, encoding='utf-8', errors='replace').read())
    found, stack, head, line = [], [], 0, 1
    for i, c in enumerate(src):
        if c == '\n':
            line += 1
        elif c == ';' and (not stack or stack[-1][0] == 'container'):
            head = i + 1
        elif c == '{':
            if stack and stack[-1][0] != 'container':
                stack.append(('inner', line, ''))
                continue
            h = ' '.join(src[head:i].split())
            if CONTAINER.search(h) and '(' not in h.split(':')[0]:
                kind = 'container'
            elif '(' in h:
                last = re.search(r'(\w+|\S)$', h).group(1)
                kind = 'function' if last in (')', 'const', 'override', 'final', 'noexcept', 'mutable', '}', '>') \
                    or '->' in h[h.rfind(')'):] else 'init'  # a member's braces in a constructor's list
                eq = re.search(r'(?<![=!<>])=(?!=)', h)
                if kind == 'function' and eq and eq.start() < h.find('(') and 'operator' not in h \
                        and '[' not in h[eq.start():]:
                    kind = 'data'
            else:
                kind = 'data'
            stack.append((kind, line, h))
            if kind == 'container':
                head = i + 1
        elif c == '}' and stack:
            kind, start, h = stack.pop()
            if kind == 'function':
                name = h[:h.find('(')].split(' ')[-1]
                if not name or name.isupper() or name.startswith('TEST'):
                    name = h[:h.find(')') + 1]
                found.append((line - start + 1, name, start))
            if kind != 'init' and (not stack or stack[-1][0] == 'container'):
                head = i + 1
    return found


def sources(tests):
    for folder, subs, names in os.walk('.'):
        subs[:] = sorted(s for s in subs if not s.startswith(('.', 'build')) and
                         (folder != '.' or ((s == 'tests') == tests and s != 'bench')))
        for name in sorted(names):
            if name.endswith(('.cpp', '.h')):
                yield os.path.normpath(os.path.join(folder, name))


def main():
    os.chdir(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    tests = '--tests' in sys.argv
    top = int(sys.argv[sys.argv.index('--top') + 1]) if '--top' in sys.argv else 10
    files = sorted(((sum(1 for _ in open(f, encoding='utf-8', errors='replace')), f) for f in sources(tests)),
                   key=lambda x: (-x[0], x[1]))
    funcs = sorted(((n, name, f'{f}:{s}') for f in sources(tests) for n, name, s in functions(f)),
                   key=lambda x: (-x[0], x[2]))
    print(f'{len(files)} files, {sum(n > LIMIT_FILE for n, _ in files)} over {LIMIT_FILE} lines')
    for n, f in [x for i, x in enumerate(files) if i < top or x[0] > LIMIT_FILE]:
        print(f'  {n:5}  {f}')
    print(f'{len(funcs)} functions, {sum(n > LIMIT_FUNCTION for n, *_ in funcs)} over {LIMIT_FUNCTION} lines')
    for n, name, where in [x for i, x in enumerate(funcs) if i < top or x[0] > LIMIT_FUNCTION]:
        print(f'  {n:5}  {name}  ({where})')


main()
