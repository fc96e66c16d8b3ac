import os
import subprocess
import sys
import textwrap

import pytest

import _morlit


def run_python(code, extra_env=None, **kwargs):
    """Runs code in a fresh interpreter that imports the same _morlit, with extra_env added to the
    environment; returns the process."""
    env = dict(os.environ, **(extra_env or {}))
    paths = [os.path.dirname(_morlit.__file__), os.path.dirname(__file__)]
    if env.get("PYTHONPATH"):
        paths.append(env["PYTHONPATH"])
    env["PYTHONPATH"] = os.pathsep.join(paths)
    return subprocess.run([sys.executable, "-c", textwrap.dedent(code)], env=env, capture_output=True,
                          text=True, timeout=120, **kwargs)


def emulator():
    """The user-mode emulator running this interpreter, as the test run names it, or None."""
    return os.environ.get("MORLIT_EMULATED") or None


@pytest.fixture
def python_process():
    # Without a binfmt handler the host cannot start the target's interpreter in a new process.
    if emulator():
        pytest.skip(f"starts a new interpreter, which {emulator()} user-mode emulation cannot run")
    return run_python


def under_sanitizer():
    return "asan" in os.environ.get("LD_PRELOAD", "")


def pytest_addoption(parser):
    parser.addoption("--shard", metavar="K/N",
                     help="run only every N-th collected test, from the K-th on (0 <= K < N), so that "
                     "N processes share one slow run")


def pytest_collection_modifyitems(config, items):
    shard = config.getoption("--shard")
    if not shard:
        return
    try:
        k, n = (int(part) for part in shard.split("/"))
    except ValueError:
        raise pytest.UsageError(f"--shard takes K/N, not {shard!r}") from None
    if not 0 <= k < n:
        raise pytest.UsageError(f"--shard {shard}: K must be at least 0 and below N")
    config.hook.pytest_deselected(items=[item for i, item in enumerate(items) if i % n != k])
    items[:] = [item for i, item in enumerate(items) if i % n == k]
