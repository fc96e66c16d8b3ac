# shellcheck shell=bash
# Sourced by the scripts that fetch from Debian's archive. debian_mirror prints the archive's
# URI: MORLIT_DEBIAN_MIRROR when set, else the URI of the host's own Debian entry, named either by
# the host's release codename (VERSION_CODENAME of os-release) or by a suite name (stable,
# testing, unstable, sid, oldstable), as debootstrap and hand-written sources often do; the
# -updates, -security and -backports suites do not count, and a cdrom: entry is no mirror and
# is passed over. The first such entry wins, whichever name it uses, in this order: the deb822
# stanzas of sources.list.d/*.sources (Enabled: no skipped), then the one-line entries of
# sources.list and sources.list.d/*.list, each file from the top.
# For tests: MORLIT_APT_DIR (default /etc/apt) and MORLIT_OS_RELEASE (default /etc/os-release).

debian_mirror() {
  if [[ -n ${MORLIT_DEBIAN_MIRROR:-} ]]; then
    echo "${MORLIT_DEBIAN_MIRROR%/}"
    return 0
  fi
  local apt_dir=${MORLIT_APT_DIR:-/etc/apt} os_release=${MORLIT_OS_RELEASE:-/etc/os-release}
  local codename="" names="stable testing unstable sid oldstable" suites uri
  if [[ -r $os_release ]]; then
    codename=$(. "$os_release" && echo "${VERSION_CODENAME:-}")
  fi
  # sid's os-release may name no codename; the suite names alone then find the entry.
  suites="$codename $names"
  uri=$(
    {
      # deb822 stanzas: the first URI of an enabled "deb" stanza whose Suites hold one of them.
      for file in "$apt_dir"/sources.list.d/*.sources; do
        [[ -f $file ]] || continue
        awk -v wanted="$suites" '
          BEGIN { n = split(wanted, list, " "); for (i = 1; i <= n; i++) want[list[i]] = 1 }
          function flush(   i, n, names, found) {
            n = split(suites, names, " ")
            for (i = 1; i <= n; i++) if (names[i] in want) found = 1
            if (found && (" " types " ") ~ / deb / && enabled != "no") print uris
            types = ""; uris = ""; suites = ""; enabled = ""
          }
          /^[ \t]*$/ { flush(); next }
          /^[ \t]*#/ { next }
          tolower($1) == "types:" { $1 = ""; types = $0 }
          tolower($1) == "uris:" { uris = $2 }
          tolower($1) == "suites:" { $1 = ""; suites = $0 }
          tolower($1) == "enabled:" { enabled = tolower($2) }
          END { flush() }
        ' "$file"
      done
      # One-line entries: deb [options] URI SUITE COMPONENTS...
      for file in "$apt_dir"/sources.list "$apt_dir"/sources.list.d/*.list; do
        [[ -f $file ]] || continue
        sed -E 's/\[[^]]*\]//' "$file" |
          awk -v wanted="$suites" '
            BEGIN { n = split(wanted, list, " "); for (i = 1; i <= n; i++) want[list[i]] = 1 }
            $1 == "deb" && ($3 in want) { print $2 }
          '
      done
    } | { grep -E '^(https?|ftp|file):' || true; } | head -n 1
  )
  if [[ -z $uri ]]; then
    local looked_for="the suites ${names// /, } (no codename in $os_release)"
    [[ -n $codename ]] && looked_for="'$codename' or the suites ${names// /, }"
    echo "no Debian entry for $looked_for in the apt sources in $apt_dir; set" \
      "MORLIT_DEBIAN_MIRROR to a Debian mirror's URI" >&2
    return 1
  fi
  echo "${uri%/}"
}
