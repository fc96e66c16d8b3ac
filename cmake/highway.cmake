# Google Highway, the vector library the engine is written against: an installed one, or a
# pinned release compiled into the project as a static, position-independent library.
#
#   MORLIT_SYSTEM_HIGHWAY   use an installed Highway (its CMake package, 1.0.3 or newer) when one
#                           is found; ON by default except in wheel builds, whose module must
#                           run where no Highway is installed.
#   MORLIT_HIGHWAY_SOURCE   the pinned release's source to build instead of downloading it: its
#                           tarball (checked against the pinned SHA-256) or an unpacked source
#                           directory (used as it is). Defaults to the environment variable of
#                           the same name. Without it the release is downloaded
#                           (highway_download.cmake).
#
# Defines the target hwy::hwy.

set(MORLIT_HIGHWAY_VERSION 1.3.0)
set(MORLIT_HIGHWAY_SHA256 07b3c1ba2c1096878a85a31a5b9b3757427af963b1141ca904db2f9f4afe0bc2)
# Set beforehand only by tests, which point the download at servers that fail in given ways.
if(NOT MORLIT_HIGHWAY_URL)
  set(MORLIT_HIGHWAY_URL
      https://github.com/google/highway/archive/refs/tags/${MORLIT_HIGHWAY_VERSION}.tar.gz)
endif()
set(morlit_highway_minimum_system_version 1.0.3)

if(DEFINED SKBUILD)
  set(morlit_default_system_highway OFF)
else()
  set(morlit_default_system_highway ON)
endif()
option(MORLIT_SYSTEM_HIGHWAY "Use an installed Highway when one is found"
       ${morlit_default_system_highway})
set(MORLIT_HIGHWAY_SOURCE "$ENV{MORLIT_HIGHWAY_SOURCE}"
    CACHE PATH "Highway ${MORLIT_HIGHWAY_VERSION} source tarball or directory (default: download)")

if(MORLIT_SYSTEM_HIGHWAY)
  find_package(hwy ${morlit_highway_minimum_system_version} CONFIG QUIET)
endif()

if(TARGET hwy::hwy)
  message(STATUS "Highway: installed ${hwy_VERSION} (${hwy_DIR})")
  return()
endif()

include(FetchContent)
include(${CMAKE_CURRENT_LIST_DIR}/highway_download.cmake)
if(MORLIT_HIGHWAY_SOURCE AND IS_DIRECTORY "${MORLIT_HIGHWAY_SOURCE}")
  set(morlit_highway_origin "source directory ${MORLIT_HIGHWAY_SOURCE}")
  FetchContent_Declare(highway SOURCE_DIR "${MORLIT_HIGHWAY_SOURCE}" SOURCE_SUBDIR none)
else()
  if(MORLIT_HIGHWAY_SOURCE)
    get_filename_component(morlit_highway_archive "${MORLIT_HIGHWAY_SOURCE}" ABSOLUTE)
    if(NOT EXISTS "${morlit_highway_archive}")
      message(FATAL_ERROR "MORLIT_HIGHWAY_SOURCE: no such file or directory: "
                          "${MORLIT_HIGHWAY_SOURCE}")
    endif()
    set(morlit_highway_origin "${morlit_highway_archive}")
  else()
    morlit_download_highway(morlit_highway_archive)
    set(morlit_highway_origin "${MORLIT_HIGHWAY_URL}")
  endif()
  # SOURCE_SUBDIR names no CMake project, so that only the sources are fetched here; they are
  # added below without their tests, examples and tools.
  FetchContent_Declare(
    highway
    URL "file://${morlit_highway_archive}"
    URL_HASH SHA256=${MORLIT_HIGHWAY_SHA256}
    DOWNLOAD_EXTRACT_TIMESTAMP ON
    SOURCE_SUBDIR none)
endif()
message(STATUS "Highway: ${MORLIT_HIGHWAY_VERSION} built from ${morlit_highway_origin}")
FetchContent_MakeAvailable(highway)

# Highway's own options: a static library and nothing else. Its option() calls take the plain
# variables set here; its policy settings for old CMake versions are its own concern.
set(CMAKE_POLICY_DEFAULT_CMP0077 NEW)
set(BUILD_SHARED_LIBS OFF)
set(morlit_warn_deprecated "${CMAKE_WARN_DEPRECATED}")
set(CMAKE_WARN_DEPRECATED OFF)
set(HWY_FORCE_STATIC_LIBS ON CACHE BOOL "" FORCE)
set(HWY_ENABLE_TESTS OFF CACHE BOOL "" FORCE)
set(HWY_ENABLE_EXAMPLES OFF CACHE BOOL "" FORCE)
set(HWY_ENABLE_CONTRIB OFF CACHE BOOL "" FORCE)
set(HWY_ENABLE_INSTALL OFF CACHE BOOL "" FORCE)
set(HWY_WARNINGS_ARE_ERRORS OFF CACHE BOOL "" FORCE)
# Only the library is built; its test helpers and target lister stay out of the build.
add_subdirectory(${highway_SOURCE_DIR} ${highway_BINARY_DIR} EXCLUDE_FROM_ALL SYSTEM)
set(CMAKE_WARN_DEPRECATED "${morlit_warn_deprecated}")
if(NOT TARGET hwy::hwy)
  add_library(hwy::hwy ALIAS hwy)
endif()
