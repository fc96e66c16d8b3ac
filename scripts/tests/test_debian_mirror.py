"""debian_mirror (scripts/lib/debian-mirror.sh) against apt sources written for each case: the
host's Debian entry named by codename or by suite, in deb822 and one-line form, behind entries it
must pass over; and the failures, which must say what was looked for and how to name a mirror."""

import os
import pathlib
import subprocess

import pytest

CHECKOUT = pathlib.Path(__file__).resolve().parents[2]
MIRROR = "http://mirror.test/debian"
OTHER = "http://other.mirror.test/debian"


def stanza(uri, suites, types="deb", enabled=None):
    lines = [f"Types: {types}", f"URIs: {uri}", f"Suites: {suites}", "Components: main",
             "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg"]
    if enabled is not None:
        lines.append(f"Enabled: {enabled}")
    return "\n".join(lines) + "\n"


def deb822(*stanzas):
    return "\n".join(stanzas)


CDROM = "deb cdrom:[Debian GNU/Linux testing _Forky_ - Official Snapshot amd64 DVD]/ forky main\n"
PASSED_OVER = (f"deb {OTHER}-security forky-security main\n"
               f"deb {OTHER} forky-updates main\n"
               f"deb {OTHER} forky-backports main\n")


def case(name, codename, files, expected, mirror_variable=None):
    """codename: os-release's VERSION_CODENAME, None for none; files: {path under the apt
    directory: text}; expected: the URI printed, None for a failure."""
    return pytest.param(codename, files, expected, mirror_variable, id=name)


SOURCES = "sources.list.d/debian.sources"
CASES = [
    case("deb822-codename", "forky", {SOURCES: stanza(MIRROR, "forky forky-updates")}, MIRROR),
    case("one-line-codename", "forky", {"sources.list": f"deb {MIRROR} forky main\n"}, MIRROR),
    case("deb822-stable", "trixie", {SOURCES: stanza(MIRROR + "/", "stable stable-updates")},
         MIRROR),
    # What debootstrap writes for testing.
    case("one-line-testing", "forky", {"sources.list": f"deb {MIRROR} testing main\n"}, MIRROR),
    case("one-line-unstable-with-options", "forky",
         {"sources.list": f"deb [arch=amd64 signed-by=/usr/share/keyrings/k.gpg] {MIRROR}/"
                          " unstable main contrib\n"}, MIRROR),
    case("deb822-sid-without-codename", None, {"sources.list.d/sid.sources": stanza(MIRROR, "sid")},
         MIRROR),
    case("one-line-oldstable-in-list-file", "trixie",
         {"sources.list.d/debian.list": f"# deb {OTHER} oldstable main\n"
                                        f"deb {MIRROR} oldstable main\n"}, MIRROR),
    case("one-line-cdrom-first", "forky", {"sources.list": CDROM + f"deb {MIRROR} forky main\n"},
         MIRROR),
    case("deb822-cdrom-first", "forky",
         {SOURCES: deb822(stanza("cdrom:[Debian GNU/Linux testing]/", "forky"),
                          stanza(MIRROR, "forky"))}, MIRROR),
    case("one-line-updates-security-backports-first", "forky",
         {"sources.list": PASSED_OVER + f"deb {MIRROR} testing main\n"}, MIRROR),
    case("deb822-updates-security-backports-first", "forky",
         {SOURCES: deb822(stanza(OTHER + "-security", "forky-security"),
                          stanza(OTHER, "forky-updates forky-backports"),
                          stanza(MIRROR, "testing"))}, MIRROR),
    case("deb822-disabled-stanza-first", "forky",
         {SOURCES: deb822(stanza(OTHER, "forky", enabled="no"),
                          stanza(MIRROR, "forky", enabled="yes"))}, MIRROR),
    case("one-line-deb-src-first", "forky",
         {"sources.list": f"deb-src {OTHER} forky main\ndeb {MIRROR} forky main\n"}, MIRROR),
    case("deb822-deb-src-first", "forky",
         {SOURCES: deb822(stanza(OTHER, "unstable", types="deb-src"),
                          stanza(MIRROR, "unstable"))}, MIRROR),
    case("deb822-read-before-one-line", "forky",
         {SOURCES: stanza(MIRROR, "testing"), "sources.list": f"deb {OTHER} forky main\n"},
         MIRROR),
    case("mirror-variable-over-an-entry", "forky", {"sources.list": f"deb {OTHER} forky main\n"},
         MIRROR, mirror_variable=MIRROR + "/"),
    case("mirror-variable-without-sources", "forky", {}, MIRROR, mirror_variable=MIRROR + "/"),
    case("deb-src-only", "forky",
         {"sources.list": f"deb-src {OTHER} forky main\n",
          SOURCES: stanza(OTHER, "testing", types="deb-src")}, None),
    case("security-only", "forky",
         {SOURCES: stanza(OTHER + "-security", "forky-security"),
          "sources.list": f"deb {OTHER}-security testing-security main\n"}, None),
    # Without a codename only the suite names may match, not every suite.
    case("security-only-without-codename", None,
         {SOURCES: stanza(OTHER + "-security", "sid-security")}, None),
    case("another-release-codename", "forky", {"sources.list": f"deb {OTHER} trixie main\n"},
         None),
    case("no-sources", "forky", {}, None),
]


def run_lookup(tmp_path, codename, files, mirror_variable=None):
    apt_dir = tmp_path / "apt"
    (apt_dir / "sources.list.d").mkdir(parents=True)
    for name, text in files.items():
        (apt_dir / name).write_text(text)
    os_release = tmp_path / "os-release"
    lines = ['PRETTY_NAME="Debian GNU/Linux"', "ID=debian"]
    if codename is not None:
        lines.append(f"VERSION_CODENAME={codename}")
    os_release.write_text("\n".join(lines) + "\n")
    env = {k: v for k, v in os.environ.items() if k != "MORLIT_DEBIAN_MIRROR"}
    env.update(MORLIT_APT_DIR=str(apt_dir), MORLIT_OS_RELEASE=str(os_release))
    if mirror_variable is not None:
        env["MORLIT_DEBIAN_MIRROR"] = mirror_variable
    return subprocess.run(["bash", "-c", ". scripts/lib/debian-mirror.sh && debian_mirror"],
                          cwd=CHECKOUT, env=env, capture_output=True, text=True, timeout=30)


@pytest.mark.parametrize("codename, files, expected, mirror_variable", CASES)
def test_lookup(tmp_path, codename, files, expected, mirror_variable):
    result = run_lookup(tmp_path, codename, files, mirror_variable)
    if expected is not None:
        assert (result.returncode, result.stdout, result.stderr) == (0, expected + "\n", "")
    else:
        assert result.returncode != 0
        assert result.stdout == ""
        assert "no Debian entry for" in result.stderr
        assert "MORLIT_DEBIAN_MIRROR" in result.stderr
        if codename is not None:
            assert f"'{codename}'" in result.stderr
        assert "stable, testing, unstable, sid, oldstable" in result.stderr

