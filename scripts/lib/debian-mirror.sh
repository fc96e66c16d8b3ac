# shellcheck shell=bash
# Sourced by the scripts that fetch from Debian's archive. debian_mirror prints the archive's
# URI: MORLIT_DEBIAN_MIRROR when set, else the URI of the host's own Debian entry (the one for
# the host's release codename, not its -updates or -security suites) in
# /etc/apt/sources.list.d/*.sources (deb822) or /etc/apt/sources.list (one-line form); a cdrom:
# entry is no mirror and is passed over.

debian_mirror() {
  if [[ -n ${MORLIT_DEBIAN_MIRROR:-} ]]; then
    echo "${MORLIT_DEBIAN_MIRROR%/}"
    return 0
  fi
  local codename uri
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  uri=$(
    {
      # deb822 stanzas: the first URI of a "deb" stanza whose Suites hold the codename.
      for file in /etc/apt/sources.list.d/*.sources; do
        [[ -f $file ]] || continue
        awk -v codename="$codename" '
          function flush() {
            if (types ~ /(^| )deb( |$)/ && enabled != "no" && (" " suites " ") ~ (" " codename " "))
              print uris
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
      for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
        [[ -f $file ]] || continue
        sed -E 's/\[[^]]*\]//' "$file" |
          awk -v codename="$codename" '$1 == "deb" && $3 == codename { print $2 }'
      done
    } | { grep -E '^(https?|ftp|file):' || true; } | head -n 1
  )
  if [[ -z $uri ]]; then
    echo "no Debian entry for '$codename' in the host's apt sources; set MORLIT_DEBIAN_MIRROR" \
      "to a Debian mirror's URI" >&2
    return 1
  fi
  echo "${uri%/}"
}
