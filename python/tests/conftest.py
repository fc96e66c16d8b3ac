import os
import subprocess
import sys
import textwrap

import pytest

import _morlit


def run_python(code, **kwargs):
    """Runs code in a fresh interpreter that imports the same _morlit; returns the process."""
    env = dict(os.environ)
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
