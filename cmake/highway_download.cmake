# The pinned Highway release's tarball, downloaded once into the build tree. A build without
# network access must learn so at once, with the ways to build without downloading: one
# attempt, bounded in time, instead of FetchContent's retries. CMake offers no limit on
# connecting alone, so the first attempt has a total limit that a stalled or unreachable server
# reaches in seconds; when that limit cut off a download that was receiving data, the network
# is there but slow, and a second attempt runs as long as data keeps arriving.
#
#   morlit_download_highway(<output variable>)   sets the variable to the tarball's path

set(morlit_highway_first_attempt_seconds 20)
set(morlit_highway_inactivity_seconds 10)

# Stops the configuration: what failed, then the ways to build without downloading. The lines
# are indented, which CMake prints as they are.
function(morlit_highway_download_failed what)
  set(v ${MORLIT_HIGHWAY_VERSION})
  set(minimum ${morlit_highway_minimum_system_version})
  if(MORLIT_SYSTEM_HIGHWAY)
    set(system_way
        "  - or install Highway ${minimum} or newer (Debian: libhwy-dev): this build looked\n"
        "    for one (MORLIT_SYSTEM_HIGHWAY=ON) and found none. The module then needs\n"
        "    Highway's shared library where it runs.\n")
  else()
    set(system_way
        "  - or use an installed Highway ${minimum} or newer (Debian: libhwy-dev) with\n"
        "    MORLIT_SYSTEM_HIGHWAY=ON: -DMORLIT_SYSTEM_HIGHWAY=ON, or through pip\n"
        "    --config-settings=cmake.define.MORLIT_SYSTEM_HIGHWAY=ON. The module then needs\n"
        "    Highway's shared library where it runs.\n")
  endif()
  string(JOIN "" system_way ${system_way})
  message(FATAL_ERROR
    "  Highway ${v}'s source could not be downloaded from\n"
    "  ${MORLIT_HIGHWAY_URL}:\n"
    "  ${what}\n"
    "  This build compiles Highway ${v} into the module. Without network access:\n"
    "  - set MORLIT_HIGHWAY_SOURCE (in the environment, or -DMORLIT_HIGHWAY_SOURCE=...)\n"
    "    to the release's tarball (GitHub's ${v}.tar.gz, which Debian's source package\n"
    "    carries unchanged as highway_${v}.orig.tar.gz; SHA-256\n"
    "    ${MORLIT_HIGHWAY_SHA256})\n"
    "    or to an unpacked source directory of that release,\n"
    "  - or let scripts/highway-source.sh of this source tree (on Debian) fetch Debian's\n"
    "    copy and print its path, in a form that stops where the script fails\n"
    "    (README.md, \"Offline, on Debian\"):\n"
    "      src=$(scripts/highway-source.sh) &&\n"
    "        MORLIT_HIGHWAY_SOURCE=$src <python> -m pip install ...\n"
    "${system_way}")
endfunction()

# One download into file, with the given limits; sets status_var to curl's status list.
function(morlit_highway_attempt file status_var)
  file(REMOVE "${file}")
  file(DOWNLOAD "${MORLIT_HIGHWAY_URL}" "${file}" ${ARGN} STATUS status)
  set(${status_var} "${status}" PARENT_SCOPE)
endfunction()

function(morlit_download_highway result_var)
  set(archive "${CMAKE_BINARY_DIR}/_deps/highway-${MORLIT_HIGHWAY_VERSION}.tar.gz")
  set(${result_var} "${archive}" PARENT_SCOPE)
  if(EXISTS "${archive}")
    file(SHA256 "${archive}" found)
    if(found STREQUAL MORLIT_HIGHWAY_SHA256)
      return()
    endif()
  endif()

  set(partial "${archive}.partial")
  message(STATUS "Highway: downloading ${MORLIT_HIGHWAY_URL}")
  morlit_highway_attempt("${partial}" status TIMEOUT ${morlit_highway_first_attempt_seconds}
                         INACTIVITY_TIMEOUT ${morlit_highway_inactivity_seconds})
  list(GET status 0 code)
  set(received 0)
  if(EXISTS "${partial}")
    file(SIZE "${partial}" received)
  endif()
  # curl's code 28: a limit was reached. With data received, it was the total one.
  if(code EQUAL 28 AND received GREATER 0)
    message(STATUS "Highway: the download is slow; trying again for as long as data arrives")
    morlit_highway_attempt("${partial}" status INACTIVITY_TIMEOUT
                           ${morlit_highway_inactivity_seconds})
    list(GET status 0 code)
  endif()
  if(NOT code EQUAL 0)
    file(REMOVE "${partial}")
    list(GET status 1 text)
    string(REPLACE "\"" "" text "${text}")
    morlit_highway_download_failed("${text} (curl error ${code}).")
  endif()
  file(SHA256 "${partial}" found)
  if(NOT found STREQUAL MORLIT_HIGHWAY_SHA256)
    file(REMOVE "${partial}")
    morlit_highway_download_failed(
      "what arrived has SHA-256 ${found}, not the release's ${MORLIT_HIGHWAY_SHA256}.")
  endif()
  file(RENAME "${partial}" "${archive}")
endfunction()
