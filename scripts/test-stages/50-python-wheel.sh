#!/usr/bin/env bash
# In the reference root: a wheel built from the checkout without build isolation, installed into
# a fresh virtual environment that sees the system NumPy, and the pytest suite run once against
# the installed module.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The wheel builds the pinned Highway into the module, from Debian's copy of its source.
MORLIT_HIGHWAY_SOURCE=$(scripts/highway-source.sh)
export MORLIT_HIGHWAY_SOURCE
exec scripts/reference-root.sh bash -euc '
  top=$PWD
  work=build/py-wheel
  rm -rf "$work/dist" "$work/venv"
  python3 -m pip wheel --no-build-isolation --no-deps --wheel-dir "$work/dist" \
    --config-settings=build-dir="$top/$work/build" .
  python3 -m venv --system-site-packages "$work/venv"
  "$work/venv/bin/python" -m pip install --no-index --quiet "$work"/dist/morlit-*.whl
  # From outside the checkout, so that only the installed module can be imported.
  cd "$work"
  venv/bin/python -c "import _morlit, sys; print(\"testing\", _morlit.__file__)"
  # The module carries Highway: no shared Highway library may be needed where it runs.
  module=$(venv/bin/python -c "import _morlit; print(_morlit.__file__)")
  readelf -d "$module" | grep NEEDED
  if readelf -d "$module" | grep -q "NEEDED.*libhwy"; then
    echo "the wheel'"'"'s module needs a shared Highway library" >&2
    exit 1
  fi
  venv/bin/python -m pytest -p no:cacheprovider "$top/python/tests"
'
