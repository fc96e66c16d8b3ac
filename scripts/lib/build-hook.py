#!/usr/bin/env python3
"""Calls one PEP 517 hook of the build backend named by pyproject.toml in the current directory,
as a build front end does, and writes what the hook returns to RESULT_FILE as JSON.

    build-hook.py RESULT_FILE HOOK [OUTPUT_DIRECTORY]

The hook's own output (the backend's log) goes to standard output. Run this script from a
directory of its own, with the current directory the source tree: a front end keeps the source
tree off the module search path unless pyproject.toml names a backend-path.
"""

import importlib
import json
import os
import sys
import tomllib

# Hooks a backend may leave out, and what a front end takes in their place.
OPTIONAL_HOOKS = {
    "get_requires_for_build_wheel": [],
    "get_requires_for_build_sdist": [],
}


def load_backend():
    with open("pyproject.toml", "rb") as file:
        build_system = tomllib.load(file)["build-system"]
    for path in reversed(build_system.get("backend-path", [])):
        sys.path.insert(0, os.path.abspath(path))
    module_name, _, object_path = build_system["build-backend"].partition(":")
    backend = importlib.import_module(module_name)
    for name in filter(None, object_path.split(".")):
        backend = getattr(backend, name)
    return backend


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit("usage: build-hook.py RESULT_FILE HOOK [OUTPUT_DIRECTORY]")
    result_file, hook_name, *arguments = sys.argv[1:]
    backend = load_backend()
    hook = getattr(backend, hook_name, None)
    if hook is not None:
        result = hook(*arguments)
    elif hook_name in OPTIONAL_HOOKS:
        result = OPTIONAL_HOOKS[hook_name]
    else:
        sys.exit(f"build-hook: the backend has no hook {hook_name}")
    with open(result_file, "w") as file:
        json.dump(result, file)


if __name__ == "__main__":
    main()
