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


@pytest.fixture
def python_process():
    return run_python


def under_sanitizer():
    return "asan" in os.environ.get("LD_PRELOAD", "")
