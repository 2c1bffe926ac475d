#!/usr/bin/env python3
"""Checks every quoted #include of our code against the target graph that
configuration wrote (build/<preset>/IncludeMap.json, cmake/KorvaIncludeCheck.cmake).

A header belongs to the module whose folder (KORVA_FOLDERS or KORVA_HEADER_FOLDERS,
longest match) holds it; where several modules share that folder, to the one that
compiles the file or its same-named source. An include fails when
  - the header's module is neither the includer's target nor one it links
    (directly or through its links), or
  - the header sits in an Internal/ folder of a module other than the includer's.
A source is checked as part of each target that compiles it. A program (test,
benchmark, fuzz entry or other executable) may also include the headers of the
module whose folder holds its sources. A header is checked as part of its module;
one in a program folder (Tests/, Benchmarks/, Fuzz/) or in no module's folder as
part of the targets that compile the sources beside it.
Includes are resolved like the compiler does: beside the includer, then along the
target's include folders. One that resolves outside the source tree is a system or
third-party header, one that resolves nowhere in the source tree while the target
has include folders in the build tree is a generated header (found only through
what the target and its links declare): neither is checked. <...> includes are not
checked.
"""

import json
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
PROGRAM_FOLDERS = {"Tests", "Benchmarks", "Fuzz"}
HEADER_SUFFIXES = (".h", ".hpp", ".inl", ".inc")
SOURCE_SUFFIXES = (".cpp", ".cc", ".c") + HEADER_SUFFIXES


def load(path):
    with open(path) as f:
        data = json.load(f)
    root = data["source_dir"].rstrip("/")
    build = data["binary_dir"].rstrip("/")
    targets = data["targets"]
    for t in targets.values():
        t["include_dirs"] = [d.rstrip("/") for d in t["include_dirs"] if d]
    return root, build, targets


def closures(targets):
    done = {}

    def walk(name, seen):
        if name in done:
            return done[name]
        if name in seen:
            return set()
        seen.add(name)
        result = set()
        for dep in targets[name]["links"]:
            if dep in targets:
                result.add(dep)
                result |= walk(dep, seen)
        done[name] = result
        return result

    for name in targets:
        walk(name, set())
    return done


class Owners:
    """Maps a file of the source tree to the modules it belongs to."""

    def __init__(self, targets):
        self.folders = {}  # folder or header file -> modules
        self.sources = {}  # module -> its sources
        for name, t in targets.items():
            if t["kind"] != "module":
                continue
            self.sources[name] = set(t["sources"])
            for folder in t["folders"] + t["header_folders"]:
                self.folders.setdefault(folder.rstrip("/"), []).append(name)

    def of(self, path):
        best = None
        for folder in self.folders:
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(best):
                    best = folder
        if best is None:
            return []
        modules = self.folders[best]
        if len(modules) > 1:
            stem = os.path.splitext(path)[0]
            narrowed = [m for m in modules if path in self.sources[m] or
                        any(os.path.splitext(s)[0] == stem for s in self.sources[m])]
            if narrowed:
                return narrowed
        return list(modules)

    def folder_of(self, path):
        best = None
        for folder in self.folders:
            if path.startswith(folder + "/") and (best is None or len(folder) > len(best)):
                best = folder
        return best


def in_program_folder(path, folder):
    rest = path[len(folder) + 1:] if folder else path
    return any(part in PROGRAM_FOLDERS for part in rest.split("/")[:-1])


def internal_owner_folder(path):
    """The folder whose Internal/ holds the header, or None."""
    parts = path.split("/")
    if "Internal" in parts[:-1]:
        return "/".join(parts[:parts.index("Internal")])
    return None


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: check-includes.py build/<preset>/IncludeMap.json")
    root, build, targets = load(sys.argv[1])
    reach = closures(targets)
    owners = Owners(targets)

    def rel(path):
        return os.path.relpath(path, root)

    def in_tree(path):
        return (path == root or path.startswith(root + "/")) and not path.startswith(build + "/")

    def allowed(context, path):
        """The modules whose headers a file checked as part of <context> may include."""
        result = {context} | reach[context]
        if targets[context]["kind"] != "module":
            result.update(owners.of(path))
        return result

    def own_modules(context, path):
        """The modules whose Internal/ headers it may include."""
        if targets[context]["kind"] == "module":
            return {context}
        return set(owners.of(path))

    # Which targets compile each source.
    compiled_by = {}
    for name, t in targets.items():
        for s in t["sources"]:
            if s.endswith(SOURCE_SUFFIXES):
                compiled_by.setdefault(s, set()).add(name)

    def module_header(path):
        """The modules a header is checked as part of, or [] for one that is
        checked as part of the targets whose sources include it."""
        if path in compiled_by:
            return []
        return [] if in_program_folder(path, owners.folder_of(path)) else owners.of(path)

    parsed = {}

    def includes(path):
        if path not in parsed:
            found = []
            try:
                with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if m:
                            found.append((number, m.group(1)))
            except OSError:
                pass
            parsed[path] = found
        return parsed[path]

    def resolve(includer, name, context):
        """The file the include names (relative to the root), or 'generated' or 'outside'."""
        dirs = targets[context]["include_dirs"]
        for d in [os.path.dirname(os.path.join(root, includer))] + dirs:
            full = os.path.normpath(os.path.join(d, name))
            if os.path.isfile(full):
                return rel(full) if in_tree(full) else "outside"
        if any(d == build or d.startswith(build + "/") for d in dirs):
            return "generated"
        return None

    # What each file is checked as part of: a source as each target that compiles
    # it, a module's header as its module (any of them, where a folder is
    # shared), any other header as each target whose sources reach it through
    # such headers.
    strict = {path: set(names) for path, names in compiled_by.items()}
    for name in targets:
        stack = [s for s in targets[name]["sources"] if s in compiled_by]
        seen = set(stack)
        while stack:
            path = stack.pop()
            for _, included in includes(path):
                header = resolve(path, included, name)
                if header in (None, "generated", "outside") or header in seen or module_header(header):
                    continue
                seen.add(header)
                if header not in compiled_by:
                    strict.setdefault(header, set()).add(name)
                    stack.append(header)
    lenient = {}
    for folder in owners.folders:
        full = os.path.join(root, folder)
        walk = [(os.path.dirname(full), [], [os.path.basename(full)])] if os.path.isfile(full) else os.walk(full)
        for dirpath, dirnames, filenames in walk:
            dirnames[:] = [d for d in dirnames if not os.path.join(dirpath, d).startswith(build)]
            for f in filenames:
                path = rel(os.path.join(dirpath, f))
                if f.endswith(HEADER_SUFFIXES) and module_header(path):
                    lenient[path] = module_header(path)

    errors = []
    checked = 0

    def problems(path, number, name, context):
        """The rule an include breaks as part of <context>, or None."""
        header = resolve(path, name, context)
        if header is None:
            return f"{path}:{number} (target {context}) includes \"{name}\", found nowhere in the source tree"
        if header in ("generated", "outside"):
            return None
        header_modules = owners.of(header)
        if not header_modules:
            return None
        where = f"{path}:{number} (target {context})"
        internal = internal_owner_folder(header)
        if internal is not None and not own_modules(context, path) & set(owners.of(internal + "/Internal")):
            return f"{where} includes {header}, in the Internal/ folder of {' or '.join(header_modules)}"
        if not set(header_modules) & allowed(context, path):
            return (f"{where} includes {header} (library {' or '.join(header_modules)}), "
                    f"which {context} does not link")
        return None

    for path in sorted(set(strict) | set(lenient)):
        for number, name in includes(path):
            checked += 1
            for context in sorted(strict.get(path, ())):
                problem = problems(path, number, name, context)
                if problem:
                    errors.append(problem)
            if path in lenient:
                found = [problems(path, number, name, context) for context in lenient[path]]
                if all(found):
                    errors.append(found[0])
    files = set(strict) | set(lenient)

    for e in errors:
        print("  " + e)
    if errors:
        print(f"includes: {len(errors)} include(s) break the rules "
              "(a header of a library the target does not link, or of another module's Internal/)",
              file=sys.stderr)
        return 1
    print(f"includes: {checked} quoted includes in {len(files)} files match the links")
    return 0


if __name__ == "__main__":
    sys.exit(main())
