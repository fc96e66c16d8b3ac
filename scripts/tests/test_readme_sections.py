"""Every place in the tree that sends its reader to a section of README.md names a heading that
README.md has, so that renaming a heading breaks here and not in front of a user. A section is
named either by its title after the file's name, `README.md, "Title"` (quotes escaped or not, as
in CMake's messages), or by a Markdown link to its anchor, `[text](README.md#anchor)` or, inside
README.md, `[text](#anchor)`."""

import pathlib
import re
import subprocess

CHECKOUT = pathlib.Path(__file__).resolve().parents[2]
README = CHECKOUT / "README.md"

BY_TITLE = re.compile(r'README\.md,\s*\\?"([^"\\]+)\\?"')
BY_LINK = re.compile(r"\]\((README\.md)?#([^)\s]+)\)")


def headings(markdown):
    """The titles of the headings, outside fenced code (where `#` starts a comment)."""
    titles, fenced = [], False
    for line in markdown.splitlines():
        if line.lstrip().startswith("```"):
            fenced = not fenced
        elif not fenced and (match := re.match(r"#{1,6} (.+)", line)):
            titles.append(match.group(1).strip())
    return titles


def anchor(title):
    """The anchor a Markdown renderer gives a heading: lower case, punctuation dropped, spaces
    turned into hyphens."""
    return re.sub(r"[^\w\- ]", "", title.lower()).replace(" ", "-")


def tree_files():
    listing = subprocess.run(
        ["git", "-C", str(CHECKOUT), "ls-files", "--cached", "--others", "--exclude-standard"],
        capture_output=True, text=True, check=True).stdout
    for name in listing.splitlines():
        path = CHECKOUT / name
        # This file shows the forms in its own text.
        if path.is_file() and path != pathlib.Path(__file__).resolve():
            try:
                yield name, path.read_text()
            except UnicodeDecodeError:
                pass


def references():
    """(file, how the section is named, the title or anchor named)."""
    for name, text in tree_files():
        for match in BY_TITLE.finditer(text):
            yield name, "title", match.group(1)
        for match in BY_LINK.finditer(text):
            if match.group(1) or name == "README.md":
                yield name, "anchor", match.group(2)


def test_every_named_readme_section_exists():
    titles = headings(README.read_text())
    found = list(references())
    missing = [(name, kind, target) for name, kind, target in found
               if target not in (titles if kind == "title" else [anchor(t) for t in titles])]
    assert not missing, f"{missing}: README.md has no such heading (its headings: {titles})"
    # The build's error when Highway's download fails sends every such user to a section.
    assert any(name == "cmake/highway_download.cmake" for name, _, _ in found), found


def test_headings_are_read_outside_code_and_anchored_as_rendered():
    text = ("# Top\n```sh\n# a comment\n```\n## Offline, on Debian\n- item\n  ```python\n"
            "# a comment\n  ```\n### What it does not do\n")
    assert headings(text) == ["Top", "Offline, on Debian", "What it does not do"]
    assert [anchor(t) for t in headings(text)] == ["top", "offline-on-debian",
                                                    "what-it-does-not-do"]
