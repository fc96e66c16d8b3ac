#!/usr/bin/env bash
# The extension module built for Debian 12's CPython 3.11 (/usr/bin/python3) against NumPy 2's
# headers, taken from the reference root, and the whole pytest suite run against it with the
# host's NumPy 1.24: a module built with NumPy 2's headers (as a wheel's build environment has
# them) must run with NumPy 1.x, since it reads NumPy's layouts at run time.
set -euo pipefail
cd "$(dirname "$0")/../.."
root=${MORLIT_REFERENCE_ROOT:-/var/tmp/morlit-reference-root}
inner_include=$(scripts/reference-root.sh python3 -c "import numpy; print(numpy.get_include())")
# Debian links NumPy's header directory in from elsewhere in the root; the links are relative.
numpy_include=$(readlink -e "$root$inner_include")
work=build/py-host-numpy2
echo "NumPy headers: $numpy_include"
printf '#include <numpy/numpyconfig.h>\nNPY_ABI_VERSION NPY_API_VERSION\n' |
  /usr/bin/g++ -E -P -I"$numpy_include" - | tail -n 1 | {
  read -r abi api
  echo "their NPY_ABI_VERSION $abi, NPY_API_VERSION $api"
  if ((abi < 0x02000000)); then
    echo "these are not NumPy 2's headers" >&2
    exit 1
  fi
}

cmake -S . -B "$work" -G Ninja -DPython_EXECUTABLE=/usr/bin/python3 \
  -DMORLIT_NUMPY_INCLUDE_DIR="$numpy_include" -DMORLIT_BUILD_TESTS=OFF -DMORLIT_BUILD_BENCH=OFF
cmake --build "$work" --target _morlit
# Every NumPy header the compiler read came from that directory.
numpy_headers=$(ninja -C "$work" -t deps | grep -E "/numpy/[^/]+\.h$" | sed -E 's/^ +//' | sort -u)
if [[ -z $numpy_headers ]]; then
  echo "the build read no NumPy header" >&2
  exit 1
fi
if grep -v "^$numpy_include/" <<<"$numpy_headers"; then
  echo "the build read the NumPy headers above from elsewhere" >&2
  exit 1
fi
echo "the build read $(wc -l <<<"$numpy_headers") NumPy headers, all from $numpy_include"

/usr/bin/python3 -c "import numpy; print('testing with NumPy', numpy.__version__)"
PYTHONPATH=$work/python scripts/lib/run-shards.sh 4 "$work/pytest" \
  /usr/bin/python3 -m pytest -p no:cacheprovider python/tests --shard {shard}
