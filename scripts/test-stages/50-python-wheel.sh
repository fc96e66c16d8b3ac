#!/usr/bin/env bash
# In the reference root: the wheel built as pip builds it with build isolation, installed into a
# fresh virtual environment, and the pytest suite run once against the installed module.
#
# The build environment is a fresh virtual environment that does not see the system's
# site-packages and holds only what build-system.requires names and what that requires, packed
# into wheels from Debian's installed packages (scripts/lib/debian-wheelhouse.py) and installed
# by pip from there, offline. Its interpreter calls the backend's hooks
# (scripts/lib/build-hook.py): the source distribution is built and unpacked into a fresh
# directory, and the wheel built from it, with the backend's own temporary build directory.
# The wheel's module must need no shared Highway library.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The wheel builds the pinned Highway into the module, from Debian's copy of its source.
MORLIT_HIGHWAY_SOURCE=$(scripts/highway-source.sh)
export MORLIT_HIGHWAY_SOURCE
exec scripts/reference-root.sh bash -euc '
  top=$PWD
  work=$top/build/py-wheel
  rm -rf "$work"
  mkdir -p "$work"
  scratch=$(mktemp -d)
  trap "rm -rf \"\$scratch\"" EXIT

  mapfile -t requires < <(python3 -c "
import tomllib
with open(\"pyproject.toml\", \"rb\") as file:
    print(\"\\n\".join(tomllib.load(file)[\"build-system\"][\"requires\"]))")
  echo "--- build environment for: ${requires[*]}"
  python3 scripts/lib/debian-wheelhouse.py "$work/wheelhouse" "${requires[@]}" >"$work/closure.txt"
  build_env=$work/build-env
  python3 -m venv --without-pip "$build_env"
  install_into_build_env() {
    python3 -m pip --python "$build_env/bin/python" install --quiet --no-index \
      --find-links "$work/wheelhouse" "$@"
  }
  install_into_build_env "${requires[@]}"
  # Exactly the requirements and their dependencies, nothing of the system site-packages.
  "$build_env/bin/python" -c "
import importlib.metadata, re, sys
def canonical(name): return re.sub(r\"[-_.]+\", \"-\", name).lower()
dists = sorted(importlib.metadata.distributions(), key=lambda d: canonical(d.name))
for d in dists:
    print(f\"  {d.name} {d.version}\")
names = [canonical(d.name) for d in dists]
expected = open(sys.argv[1]).read().split()
if names != expected:
    sys.exit(f\"the build environment holds {names}, not the requirement closure {expected}\")
if any(\"dist-packages\" in path for path in sys.path):
    sys.exit(f\"the build environment sees the system site-packages: {sys.path}\")
" "$work/closure.txt"

  # The hooks as a front end calls them: the driver from a directory of its own, the source tree
  # as the current directory, the environment'"'"'s scripts first on PATH.
  mkdir "$scratch/driver" "$scratch/results" "$scratch/sdist" "$scratch/source"
  cp scripts/lib/build-hook.py "$scratch/driver/"
  hook() {
    local tree=$1 hook=$2
    shift 2
    (cd "$tree" && PATH=$build_env/bin:$PATH PYTHONNOUSERSITE=1 \
      "$build_env/bin/python" "$scratch/driver/build-hook.py" "$scratch/results/$hook" "$hook" "$@")
  }
  requires_of() {
    "$build_env/bin/python" -c "import json, sys
print(\"\\n\".join(json.load(open(sys.argv[1]))))" "$scratch/results/$1"
  }
  # What a hook asks for beyond build-system.requires is installed the same way (offline,
  # which fails if it is anything Debian does not provide).
  install_hook_requires() {
    local -a extra
    mapfile -t extra < <(requires_of "$1")
    echo "$1: ${extra[*]:-nothing more}"
    if [[ ${#extra[@]} -gt 0 ]]; then install_into_build_env "${extra[@]}"; fi
  }

  echo "--- source distribution"
  hook "$top" get_requires_for_build_sdist
  install_hook_requires get_requires_for_build_sdist
  hook "$top" build_sdist "$scratch/sdist"
  sdist=$(find "$scratch/sdist" -name "*.tar.gz")
  # Nothing built or fetched in the checkout may travel with the sources.
  if tar tzf "$sdist" | cut -d/ -f2- | grep -E "^(build|dist|\.git|\.venv[^/]*)(/|$)"; then
    echo "the source distribution holds build products or repository files" >&2
    exit 1
  fi
  echo "$(basename "$sdist"): $(tar tzf "$sdist" | wc -l) entries"
  tar xzf "$sdist" -C "$scratch/source"
  source_tree=$(find "$scratch/source" -mindepth 1 -maxdepth 1 -type d)

  echo "--- wheel, from the unpacked source distribution"
  hook "$source_tree" get_requires_for_build_wheel
  install_hook_requires get_requires_for_build_wheel
  SECONDS=0
  hook "$source_tree" build_wheel "$work/dist"
  echo "wheel built in ${SECONDS}s: $(ls "$work/dist")"

  # The user'"'"'s environment: it sees the system'"'"'s NumPy, pytest and hypothesis.
  python3 -m venv --system-site-packages "$work/venv"
  "$work/venv/bin/python" -m pip install --no-index --quiet "$work"/dist/morlit-*.whl
  # From outside the checkout, so that only the installed module can be imported.
  cd "$work"
  module=$(venv/bin/python -c "import _morlit; print(_morlit.__file__)")
  case $module in
    "$work"/venv/lib/*) echo "testing $module ($(stat -c %s "$module") bytes)" ;;
    *) echo "the suite would test $module, not the installed module" >&2; exit 1 ;;
  esac
  readelf -d "$module" | grep NEEDED
  # The module carries Highway: no shared Highway library may be needed where it runs.
  if readelf -d "$module" | grep "NEEDED.*libhwy"; then
    echo "the wheel'"'"'s module needs a shared Highway library" >&2
    exit 1
  fi
  versions=$(objdump -T "$module" | grep -oE "\((GLIBC|GLIBCXX|CXXABI)_[0-9.]+\)" | tr -d "()")
  echo "symbol versions it needs: $(sort -uV <<<"$versions" | tr "\n" " ")"
  "$top/scripts/lib/run-shards.sh" 4 "$work/pytest" \
    venv/bin/python -m pytest -p no:cacheprovider "$top/python/tests" --shard {shard}
'
