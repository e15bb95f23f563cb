#!/usr/bin/env python3
"""An independent writer of the library index format, over os.walk and Python's csv module.

    index_peer.py write  <windows-base> <linux-base> <out.csv> [materials|components]
        Writes the index of the subfolders of <linux-base> (components: of the folder itself),
        naming folders in the Windows form under <windows-base>, with "Folder" fields relative
        to the base.
    index_peer.py compare <ours.csv> <theirs.csv>
        Reads both files with csv and compares them field by field; prints the first difference
        and exits 1 when they differ.
    index_peer.py read <index.csv>
        Reads the file with csv and counts categories and materials (the side-by-side peer of the
        index reader).

The format: every line ends in CR LF and every field is followed by a comma; "Lev_N" header
columns up to the depth, then the four names; a category at level L has L filler fields "   "
before its name; a file line has depth filler fields, the identifier (first character of the
display name, "-", a number from 1001), the display name, the folder and the file name.
Files are ordered by "%8d:%s" of the root's position and the key "<folder>\\ \\<base name>"
(components with a prefix: "<folder>\\<Prefix>\\<rest>"), lower-cased, byte order.
"""
import csv
import os
import sys


def upper_key(name):
    return (name.upper(), name)


def usable(name):
    return b'\\' not in name and all(c >= 0x20 for c in name)


def upper_first(text):
    return text[:1].upper() + text[1:]


def display_name(file_name):
    base = file_name.rsplit(b'.', 1)[0] if b'.' in file_name else file_name
    return upper_first(base.strip(b' \t\r\n\v\f')).replace(b'_', b' ')


def records(win_base, linux_base, components):
    if components:
        roots = [(win_base, linux_base)]
    else:
        names = sorted((n for n in os.listdir(linux_base) if os.path.isdir(os.path.join(linux_base, n))
                        and not os.path.islink(os.path.join(linux_base, n)) and usable(n)), key=upper_key)
        roots = [(win_base + b'\\' + n, os.path.join(linux_base, n)) for n in names]
    ext = b'.skp' if components else b'.skm'
    out = []
    for index, (win_root, linux_root) in enumerate(roots):
        for folder, dirs, files in os.walk(linux_root):
            dirs[:] = [d for d in dirs if usable(d) and not os.path.islink(os.path.join(folder, d))]
            rel = os.path.relpath(folder, linux_root)
            win_folder = win_root if rel == b'.' else win_root + b'\\' + rel.replace(b'/', b'\\')
            for name in files:
                if not usable(name) or not name.lower().endswith(ext):
                    continue
                if not os.path.exists(os.path.join(folder, name)):
                    continue
                base = name.rsplit(b'.', 1)[0]
                under = base.find(b'_')
                if components and under > 0:
                    key = win_folder + b'\\' + upper_first(base[:under]) + b'\\' + base[under + 1:]
                else:
                    key = win_folder + b'\\ \\' + base
                out.append(((b'%8d:' % index + key).lower(), key, len(win_root), win_root, win_folder, name))
    out.sort(key=lambda r: r[0])
    return out


def write(win_base, linux_base, path, components):
    files = records(win_base, linux_base, components)
    depth = max([1 + r[1][r[2] + 1:].count(b'\\') for r in files], default=0)
    rows = [[b'Lev_%d' % (i + 1) for i in range(depth)] +
            ([b'P/N', b'Desc', b'Folder', b'Name'] if components else [b'Name', b'Display_Name', b'Folder', b'Name'])]
    names, previous, number = [], None, 1001
    for _, key, root_length, win_root, win_folder, name in files:
        rest = key[root_length + 1:]
        category = win_root.rsplit(b'\\', 1)[-1]
        if b'\\' in rest:
            category += b'\\' + rest.rsplit(b'\\', 1)[0]
        if category != previous:
            parts = category.split(b'\\')
            for level, part in enumerate(parts):
                part = upper_first(part.strip(b' \t\r\n\v\f'))
                if not part:
                    continue
                names += [b''] * (level + 2 - len(names))
                if names[level] == part:
                    continue
                names[level] = part
                if level + 1 < len(parts):
                    names[level + 1] = b''
                rows.append([b'   '] * level + [part])
            previous = category
        display = display_name(name)
        folder = win_folder[len(win_base) + 1:] if win_folder.startswith(win_base) else win_folder
        rows.append([b'   '] * depth + [display[:1] + b'-%d' % number, display, folder, name])
        number += 1
    with open(path, 'w', newline='', encoding='utf-8', errors='surrogateescape') as f:
        writer = csv.writer(f, lineterminator='\r\n')
        for row in rows:
            writer.writerow([os.fsdecode(v) for v in row] + [''])


def read_rows(path):
    with open(path, newline='', encoding='utf-8', errors='surrogateescape') as f:
        return list(csv.reader(f))


def main():
    mode = sys.argv[1]
    if mode == 'write':
        write(os.fsencode(sys.argv[2]), os.fsencode(sys.argv[3]), sys.argv[4],
              len(sys.argv) > 5 and sys.argv[5] == 'components')
    elif mode == 'compare':
        ours, theirs = read_rows(sys.argv[2]), read_rows(sys.argv[3])
        for i, (a, b) in enumerate(zip(ours, theirs)):
            if a != b:
                print('line %d differs:\n  ours   %r\n  theirs %r' % (i + 1, a, b))
                return 1
        if len(ours) != len(theirs):
            print('%d lines against %d' % (len(ours), len(theirs)))
            return 1
        print('%d lines agree' % len(ours))
    elif mode == 'read':
        rows = read_rows(sys.argv[2])
        levels = sum(1 for v in rows[0] if v.startswith('Lev_')) if rows else 0
        categories = materials = 0
        for row in rows[1:]:
            if any(v.strip() for v in row[:levels]):
                categories += 1
            else:
                materials += 1
        print('%d categories, %d materials' % (categories, materials))
    return 0


if __name__ == '__main__':
    sys.exit(main())
