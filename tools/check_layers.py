#!/usr/bin/env python3
"""Checks every folder's includes against the layer order.

The order is the folder list of the top CMakeLists.txt (QUILLON_FOLDERS),
lowest layer first: a source file may include headers of its own folder and
of the folders before it, never of a folder after it. A file belongs to the
deepest listed folder its path lies in (toolkit/platform/gtk/X.cpp belongs to
toolkit/platform/gtk, not to toolkit/platform).

Tests (files below a tests/ folder) may also include the test doubles and the
test helpers, the folders given with --test-folder (sim/ and tools/testing),
and what those stand on: any folder up to the highest of them in the order.
So a toolkit test may plug in the simulated keyboard and load its layout
through the device layer, but no test reaches the program's feature layers
from below.

--reserved FOLDER=USER keeps a folder for tests and named users: outside
tests, only USER (repeat the option for each) and the folder's own sub-folders
may include it, however low it lies. The simulated keyboard is such a folder:
the composition root chooses it, nothing else in the program may.

--allow FILE=FOLDER lets one file include one higher folder: a known step
that is on its way out, named where the folder list is. An allowance that no
longer matches any include is reported too, so the list cannot go stale.

Only quoted includes that name a file of the tree from its root are checked;
system headers and files outside the listed folders are not.

Exit code 0 when the tree keeps the order, 1 with one line per offending
include otherwise, 2 on bad arguments.
"""

import argparse
import os
import re
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SKIPPED_DIRS = {".git", "build", "__pycache__"}


def owner(path, folders):
    """The deepest listed folder holding `path` (a root-relative path)."""
    best = None
    for folder in folders:
        if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
            best = folder
    return best


def is_test(path):
    return "/tests/" in "/" + path


def source_files(root, folders):
    for folder in sorted(set(f.split("/")[0] for f in folders)):
        top = os.path.join(root, folder)
        for directory, subdirs, files in os.walk(top):
            subdirs[:] = sorted(d for d in subdirs if d not in SKIPPED_DIRS)
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root).replace(os.sep, "/")


def within(folder, outer):
    return folder == outer or folder.startswith(outer + "/")


def check(root, folders, test_folders, allowances, reserved=None):
    """Returns (offences, unused allowances). `reserved` maps a folder to the
    folders that may use it outside tests."""
    reserved = reserved or {}
    rank = {folder: i for i, folder in enumerate(folders)}
    test_ceiling = max((rank[t] for t in test_folders), default=-1)
    used = set()
    offences = []
    for path in source_files(root, folders):
        source = owner(path, folders)
        if source is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as text:
            for number, line in enumerate(text, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = match.group(1)
                if not os.path.isfile(os.path.join(root, included)):
                    continue  # a system header, or a path relative to the file
                target = owner(included, folders)
                if target is None:
                    continue
                kept = [r for r in reserved if within(target, r) and not within(source, r)]
                if kept and not is_test(path) and source not in reserved[kept[0]]:
                    offences.append(f"{path}:{number}: includes {included}: {kept[0]} is kept "
                                    f"for tests and {', '.join(sorted(reserved[kept[0]]))}")
                    continue
                if rank[target] <= rank[source]:
                    continue
                if is_test(path) and rank[target] <= test_ceiling:
                    continue
                if (path, target) in allowances:
                    used.add((path, target))
                    continue
                offences.append(f"{path}:{number}: includes {included}: {target} lies above "
                                f"{source} in the layer order")
    unused = sorted(allowances - used)
    return offences, unused


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--root", required=True, help="the source tree")
    parser.add_argument("--folders", required=True,
                        help="the layer folders, lowest first, separated by ',' or ';'")
    parser.add_argument("--test-folder", action="append", default=[],
                        help="a folder every test may include (repeatable)")
    parser.add_argument("--reserved", action="append", default=[], metavar="FOLDER=USER",
                        help="a folder only tests and USER may include (repeatable)")
    parser.add_argument("--allow", action="append", default=[], metavar="FILE=FOLDER",
                        help="one file that may include one higher folder (repeatable)")
    args = parser.parse_args(argv)

    folders = [f.strip("/") for f in re.split("[,;]", args.folders) if f.strip("/")]
    if len(set(folders)) != len(folders):
        print("check_layers: a folder is listed twice", file=sys.stderr)
        return 2
    unknown = [f for f in args.test_folder if f not in folders]
    allowances = set()
    for entry in args.allow:
        file, _, folder = entry.partition("=")
        if not folder or folder not in folders:
            unknown.append(entry)
        allowances.add((file, folder))
    reserved = {}
    for entry in args.reserved:
        folder, _, user = entry.partition("=")
        if folder not in folders or user not in folders:
            unknown.append(entry)
        reserved.setdefault(folder, set()).add(user)
    if unknown:
        print("check_layers: not in the folder list: " + ", ".join(unknown), file=sys.stderr)
        return 2

    offences, unused = check(args.root, folders, set(args.test_folder), allowances, reserved)
    for offence in offences:
        print(offence)
    for file, folder in unused:
        print(f"{file}: allowed to include {folder} but no longer does: drop the allowance")
    if offences or unused:
        print(f"check_layers: {len(offences)} upward include(s), {len(unused)} stale "
              "allowance(s)", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
