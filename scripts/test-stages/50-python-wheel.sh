#!/usr/bin/env bash
# In the reference root: a wheel built from the checkout without build isolation, installed into
# a fresh virtual environment that sees the system NumPy, and the pytest suite run once against
# the installed module.
set -euo pipefail
cd "$(dirname "$0")/../.."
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
  venv/bin/python -m pytest -p no:cacheprovider "$top/python/tests"
'
