#!/usr/bin/env bash
# The configuration where it meets the network: Highway's download against local servers that
# fail in each way an offline or broken network does, and against ones that serve the release;
# pip's report of an offline build; NumPy's headers named where there are none. Run side by
# side with the host's CMake 3.25 (the oldest the build takes) and Python 3.11, and in the
# reference root with its CMake, pip and scikit-build-core. Beside them, the tests of the scripts
# and of what they print (scripts/tests): the lookup of the host's Debian mirror against apt
# sources of each form, and the README sections that messages name.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The release's tarball, which the local servers serve.
MORLIT_HIGHWAY_SOURCE=$(scripts/highway-source.sh)
export MORLIT_HIGHWAY_SOURCE
logs=build/configure-tests
mkdir -p "$logs"
/usr/bin/python3 -m pytest -p no:cacheprovider -rs cmake/tests >"$logs/host.log" 2>&1 &
host=$!
scripts/reference-root.sh python3 -m pytest -p no:cacheprovider -rs cmake/tests \
  >"$logs/reference.log" 2>&1 &
reference=$!
/usr/bin/python3 -m pytest -p no:cacheprovider -rs scripts/tests >"$logs/scripts.log" 2>&1 &
scripts=$!
status=0
wait "$host" || status=1
wait "$reference" || status=1
wait "$scripts" || status=1
for environment in host reference scripts; do
  echo "--- $environment"
  cat "$logs/$environment.log"
done
exit $status
