"""The configuration as a user without network access meets it: Highway's download is tried once,
within a bounded time, and a failure stops the configuration at once with the ways to build without
it; with a reachable server the download works, also over a slow link. NumPy's headers named by
MORLIT_NUMPY_INCLUDE_DIR must be there.

The servers are local: each answers the download the way an unreachable, silent, slow or wrong
server does. Needs cmake, ninja and a C++ compiler; the case without any network needs root (a new
network namespace); the pip case needs scikit-build-core. MORLIT_HIGHWAY_SOURCE names the release's
tarball, which the local servers serve.
"""

import concurrent.futures
import hashlib
import http.server
import os
import pathlib
import re
import shutil
import socket
import subprocess
import sys
import threading
import time

import pytest

CHECKOUT = pathlib.Path(__file__).resolve().parents[2]


def cmake_setting(file, name):
    return re.search(rf"^set\({name} (\S+)\)$", (CHECKOUT / "cmake" / file).read_text(),
                     re.M).group(1)


HIGHWAY = cmake_setting("highway.cmake", "MORLIT_HIGHWAY_VERSION")
RELEASE_URL = f"https://github.com/google/highway/archive/refs/tags/{HIGHWAY}.tar.gz"
# How long a configuration without network access may take to fail.
OFFLINE_BOUND_SECONDS = 30
FIRST_ATTEMPT_SECONDS = int(cmake_setting("highway_download.cmake",
                                          "morlit_highway_first_attempt_seconds"))

WAYS_OUT = [
    "MORLIT_HIGHWAY_SOURCE",
    # The form that stops where the script fails, as the README's blocks write it.
    "src=$(scripts/highway-source.sh) && MORLIT_HIGHWAY_SOURCE=$src",
    "MORLIT_SYSTEM_HIGHWAY=ON",
    "--config-settings=cmake.define.MORLIT_SYSTEM_HIGHWAY=ON",
]


@pytest.fixture(scope="module")
def release_tarball():
    path = os.environ.get("MORLIT_HIGHWAY_SOURCE")
    if not path or not os.path.isfile(path):
        pytest.fail("MORLIT_HIGHWAY_SOURCE must name Highway's release tarball "
                    "(scripts/highway-source.sh prints it)")
    return pathlib.Path(path).read_bytes()


def without_highway_source():
    """The environment, without the tarball the build would otherwise take."""
    return {name: value for name, value in os.environ.items() if name != "MORLIT_HIGHWAY_SOURCE"}


def configure(build, *defines, prefix=()):
    """Configures the engine alone (the Highway step is the one under test) with the pinned
    release and no source given; returns (exit code, output, seconds)."""
    command = [*prefix, "cmake", "-S", str(CHECKOUT), "-B", str(build), "-G", "Ninja",
               "-DMORLIT_SYSTEM_HIGHWAY=OFF", "-DMORLIT_BUILD_PYTHON=OFF",
               "-DMORLIT_BUILD_TESTS=OFF", "-DMORLIT_BUILD_BENCH=OFF", *defines]
    start = time.monotonic()
    process = subprocess.run(command, env=without_highway_source(), capture_output=True, text=True,
                             timeout=300)
    return process.returncode, process.stdout + process.stderr, time.monotonic() - start


def assert_stops_with_the_ways_out(code, output, seconds, url, what):
    assert code != 0, output
    assert seconds < OFFLINE_BOUND_SECONDS, output
    text = " ".join(output.split())
    assert f"Highway {HIGHWAY}'s source could not be downloaded from {url}:" in text, output
    assert re.search(what, text), output
    for way in WAYS_OUT:
        assert way in text, way
    assert "Configuring incomplete" in text, output


class Server:
    """A local HTTP server whose handler answers by `mode`; counts the requests it got."""

    def __init__(self, mode, body=b""):
        self.mode, self.body, self.requests = mode, body, 0
        server = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_GET(self):
                server.requests += 1
                server.answer(self)

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.httpd.daemon_threads = True
        self.url = f"http://127.0.0.1:{self.httpd.server_port}/highway-{HIGHWAY}.tar.gz"
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()

    def answer(self, handler):
        if self.mode == "silent":
            time.sleep(60)
            return
        handler.send_response(200)
        handler.send_header("Content-Length", str(len(self.body)))
        handler.end_headers()
        try:
            if self.mode == "slow-first" and self.requests == 1:
                # About 100 bytes a second: past the first attempt's limit, never idle.
                for start in range(0, len(self.body), 100):
                    handler.wfile.write(self.body[start:start + 100])
                    handler.wfile.flush()
                    time.sleep(1)
            else:
                handler.wfile.write(self.body)
        except (BrokenPipeError, ConnectionResetError):
            pass

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


def unanswered_address():
    """A listening socket whose queue is full: the kernel drops further connection requests, as a
    firewall that drops packets does. Returns (url, sockets to keep open)."""
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(0)
    port = listener.getsockname()[1]
    fillers = []
    for _ in range(4):
        filler = socket.socket()
        filler.setblocking(False)
        filler.connect_ex(("127.0.0.1", port))
        fillers.append(filler)
    time.sleep(0.5)
    return f"http://127.0.0.1:{port}/highway.tar.gz", [listener, *fillers]


def closed_port_url():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        port = probe.getsockname()[1]
    return f"http://127.0.0.1:{port}/highway.tar.gz"


def failed_download(what):
    """A download that must stop the configuration, reporting a failure that matches `what`."""
    def check(run):
        assert_stops_with_the_ways_out(run.code, run.output, run.seconds, run.url, what)
        assert not list(run.build.glob("_deps/highway-*.tar.gz*")), "nothing is left behind"
    return check


def downloaded(requests, slow):
    """A download that succeeds after `requests` requests, said to be slow or not."""
    def check(run):
        assert run.code == 0, run.output
        assert f"Highway: {HIGHWAY} built from {run.url}" in run.output
        assert ("Highway: the download is slow" in run.output) == slow, run.output
        assert run.server.requests == requests
        assert (run.build / f"_deps/highway-{HIGHWAY}.tar.gz").read_bytes() == run.server.body
        if slow:
            assert run.seconds >= FIRST_ATTEMPT_SECONDS
    return check


class Run:
    def __init__(self, build, url, server, result):
        self.build, self.url, self.server = build, url, server
        self.code, self.output, self.seconds = result


def test_the_download_against_each_kind_of_server(tmp_path, release_tarball):
    """All cases side by side: the slowest last as long as the attempts' time limits."""
    damaged = release_tarball[:-1] + bytes([release_tarball[-1] ^ 1])
    unanswered_url, keep_open = unanswered_address()
    servers = {
        "release": Server("release", release_tarball),
        "slow-first": Server("slow-first", release_tarball),
        "silent": Server("silent"),
        "wrong-file": Server("wrong-file", damaged),
    }
    # name: (URL, command prefix, check)
    cases = {
        # No network at all: a new network namespace, and the release's own address.
        "no-network": (RELEASE_URL, ["unshare", "--net"], failed_download(r"\(curl error \d+\)")),
        "refused": (closed_port_url(), [], failed_download(r"\(curl error 7\)")),
        # Connection requests dropped, as by a firewall: only the total limit ends the attempt.
        "unanswered": (unanswered_url, [], failed_download(r"\(curl error 28\)")),
        "silent": (servers["silent"].url, [], failed_download(r"\(curl error 28\)")),
        "wrong-file": (servers["wrong-file"].url, [], failed_download(
            f"what arrived has SHA-256 {hashlib.sha256(damaged).hexdigest()}, not the release's")),
        "release": (servers["release"].url, [], downloaded(requests=1, slow=False)),
        "slow-first": (servers["slow-first"].url, [], downloaded(requests=2, slow=True)),
    }

    def run(name):
        url, prefix, _ = cases[name]
        defines = [] if url == RELEASE_URL else [f"-DMORLIT_HIGHWAY_URL={url}"]
        return Run(tmp_path / name, url, servers.get(name),
                   configure(tmp_path / name, *defines, prefix=prefix))

    try:
        with concurrent.futures.ThreadPoolExecutor(len(cases)) as pool:
            runs = dict(zip(cases, pool.map(run, cases)))
        # A second configuration uses the tarball the first one kept.
        again = configure(tmp_path / "release")
    finally:
        for server in servers.values():
            server.close()
        for item in keep_open:
            item.close()

    failures = []
    for name, (_, _, check) in cases.items():
        try:
            check(runs[name])
        except AssertionError as error:
            failures.append(f"{name}: {error}")
    assert not failures, "\n\n".join(failures)
    code, output, _ = again
    assert code == 0, output
    assert servers["release"].requests == 1


def test_pip_shows_the_failure_and_the_ways_out(tmp_path):
    pytest.importorskip("scikit_build_core")
    source = tmp_path / "source"
    shutil.copytree(CHECKOUT, source, ignore=shutil.ignore_patterns("build", ".git"))
    start = time.monotonic()
    process = subprocess.run(
        ["unshare", "--net", sys.executable, "-m", "pip", "wheel", "--no-build-isolation",
         "--no-deps", "--no-index", "--wheel-dir", str(tmp_path / "wheels"), str(source)],
        env=without_highway_source(), capture_output=True, text=True, timeout=300)
    seconds = time.monotonic() - start
    output = process.stdout + process.stderr
    assert_stops_with_the_ways_out(process.returncode, output, seconds, RELEASE_URL,
                                   r"\(curl error \d+\)")


@pytest.mark.parametrize("named", ["missing", "without-headers"])
def test_numpy_headers_that_are_not_there_are_an_error(tmp_path, named):
    directory = tmp_path / "absent" if named == "missing" else tmp_path
    # Highway as the build finds it (installed, or the tarball MORLIT_HIGHWAY_SOURCE names).
    process = subprocess.run(
        ["cmake", "-S", str(CHECKOUT), "-B", str(tmp_path / "build"), "-G", "Ninja",
         "-DMORLIT_BUILD_TESTS=OFF", "-DMORLIT_BUILD_BENCH=OFF",
         f"-DPython_EXECUTABLE={sys.executable}", f"-DMORLIT_NUMPY_INCLUDE_DIR={directory}"],
        capture_output=True, text=True, timeout=300)
    output = " ".join((process.stdout + process.stderr).split())
    assert process.returncode != 0, output
    assert f"MORLIT_NUMPY_INCLUDE_DIR={directory} does not hold NumPy's C headers" in output
