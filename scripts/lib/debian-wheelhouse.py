#!/usr/bin/env python3
"""Packs Python distributions that Debian installed into wheels, so that pip can install them,
offline, into an environment that does not see the system's site-packages.

    debian-wheelhouse.py OUT_DIR REQUIREMENT...

Starts from the requirements and follows each distribution's own requirements (markers
evaluated for this interpreter, extras as asked), among the distributions this interpreter
sees. Writes one wheel for each distribution reached into OUT_DIR and prints their names, one
a line, sorted. Fails when a requirement has no installed distribution, or one of a version the
requirement excludes.

Debian installs no RECORD: a distribution's files are the top-level entries of the site
directory that the Debian package owning its metadata directory lists, with symbolic links
followed (Debian keeps some of NumPy's directories elsewhere and links them in).
"""

import base64
import hashlib
import importlib.metadata
import os
import subprocess
import sys
import sysconfig
import zipfile
from pathlib import Path

from packaging.requirements import Requirement
from packaging.tags import sys_tags
from packaging.utils import canonicalize_name

# Written by an installer, or describing another wheel: never carried over.
INSTALLER_FILES = {"INSTALLER", "RECORD", "WHEEL", "REQUESTED", "direct_url.json"}


def fail(message):
    sys.exit(f"debian-wheelhouse: {message}")


def requirement_closure(requirements):
    """The distributions that meet the requirements and everything they require, by name."""
    reached = {}
    done = set()
    queue = [(Requirement(text), "") for text in requirements]
    while queue:
        requirement, extra = queue.pop(0)
        if requirement.marker and not requirement.marker.evaluate({"extra": extra}):
            continue
        name = canonicalize_name(requirement.name)
        try:
            dist = importlib.metadata.distribution(requirement.name)
        except importlib.metadata.PackageNotFoundError:
            fail(f"{requirement} is not installed")
        if not requirement.specifier.contains(dist.version, prereleases=True):
            fail(f"{requirement} is not met by the installed {dist.name} {dist.version}")
        reached[name] = dist
        for wanted in ["", *sorted(requirement.extras)]:
            if (name, wanted) in done:
                continue
            done.add((name, wanted))
            queue.extend((Requirement(text), wanted) for text in dist.requires or [])
    return reached


def metadata_dir(dist):
    site = Path(dist.locate_file(""))
    name = canonicalize_name(dist.name)
    for path in site.glob("*.dist-info"):
        dist_name, _, version = path.name[: -len(".dist-info")].rpartition("-")
        if canonicalize_name(dist_name) == name and version == dist.version:
            return path
    fail(f"{dist.name} {dist.version} has no .dist-info directory in {site}")


def top_level_entries(dist_info):
    """The entries of the site directory that the Debian package of dist_info installs."""
    owner = subprocess.run(["dpkg-query", "-S", str(dist_info)], capture_output=True, text=True)
    if owner.returncode != 0:
        fail(f"{dist_info} belongs to no Debian package")
    package = owner.stdout.split(":")[0].strip()
    listing = subprocess.run(["dpkg-query", "-L", package], capture_output=True, text=True,
                             check=True).stdout.splitlines()
    site = dist_info.parent
    entries = set()
    for line in listing:
        path = Path(line)
        if path.parent == site and path.name != "__pycache__":
            entries.add(path)
    return package, sorted(entries)


def files_under(entry):
    if not entry.is_dir():
        yield entry
        return
    for directory, subdirs, files in os.walk(entry, followlinks=True):
        subdirs[:] = sorted(d for d in subdirs if d != "__pycache__")
        for file in sorted(files):
            if not file.endswith(".pyc"):
                yield Path(directory, file)


def binary_tag():
    platform = sysconfig.get_platform().replace("-", "_").replace(".", "_")
    for tag in sys_tags():
        if tag.platform == platform:
            return str(tag)
    fail(f"no wheel tag of this interpreter names the platform {platform}")


def record_line(arcname, data):
    digest = base64.urlsafe_b64encode(hashlib.sha256(data).digest()).rstrip(b"=").decode()
    return f"{arcname},sha256={digest},{len(data)}"


def write_wheel(out_dir, dist):
    dist_info = metadata_dir(dist)
    package, entries = top_level_entries(dist_info)
    site = dist_info.parent
    files = [(path, path.relative_to(site).as_posix())
             for entry in entries if entry != dist_info for path in files_under(entry)]
    ext_suffix = sysconfig.get_config_var("EXT_SUFFIX")
    is_pure = not any(arcname.endswith((".so", ext_suffix)) for _, arcname in files)
    tag = "py3-none-any" if is_pure else binary_tag()
    stem = f"{canonicalize_name(dist.name).replace('-', '_')}-{dist.version}"
    wheel_dist_info = f"{stem}.dist-info"
    wheel_name = f"{stem}-{tag}.whl"
    records = []
    with zipfile.ZipFile(out_dir / wheel_name, "w", zipfile.ZIP_STORED) as wheel:

        def add(arcname, data, mode=0o644):
            info = zipfile.ZipInfo(arcname, date_time=(1980, 1, 1, 0, 0, 0))
            info.external_attr = (0o100000 | mode) << 16
            wheel.writestr(info, data)
            records.append(record_line(arcname, data))

        for path, arcname in files:
            add(arcname, path.read_bytes(), path.stat().st_mode & 0o777)
        for path in sorted(dist_info.iterdir()):
            if path.is_file() and path.name not in INSTALLER_FILES:
                add(f"{wheel_dist_info}/{path.name}", path.read_bytes())
        add(f"{wheel_dist_info}/WHEEL",
            "Wheel-Version: 1.0\nGenerator: debian-wheelhouse\n"
            f"Root-Is-Purelib: {'true' if is_pure else 'false'}\nTag: {tag}\n".encode())
        records.append(f"{wheel_dist_info}/RECORD,,")
        wheel.writestr(zipfile.ZipInfo(f"{wheel_dist_info}/RECORD", (1980, 1, 1, 0, 0, 0)),
                       "\n".join(records) + "\n")
    print(f"{wheel_name}: {len(files)} files of Debian's {package}", file=sys.stderr)


def main():
    if len(sys.argv) < 3:
        fail("usage: debian-wheelhouse.py OUT_DIR REQUIREMENT...")
    out_dir = Path(sys.argv[1])
    out_dir.mkdir(parents=True, exist_ok=True)
    closure = requirement_closure(sys.argv[2:])
    for name in sorted(closure):
        write_wheel(out_dir, closure[name])
    print("\n".join(sorted(closure)))


if __name__ == "__main__":
    main()
