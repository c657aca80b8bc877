# Finds libansilove (Debian libansilove-dev), which has no pkg-config file.
#
# Ansilove_FOUND        the header ansilove.h is there
# Ansilove_INCLUDE_DIR  where it is
# Ansilove_LIBRARY      the library, for information only: programs load it at run time
# Ansilove_VERSION      from the header's ANSILOVE_VERSION
# Ansilove::Headers     an imported target with the header alone, nothing to link
find_path(Ansilove_INCLUDE_DIR ansilove.h)
find_library(Ansilove_LIBRARY ansilove)

if(Ansilove_INCLUDE_DIR)
  file(STRINGS ${Ansilove_INCLUDE_DIR}/ansilove.h version_line
       REGEX "^#define[ \t]+ANSILOVE_VERSION[ \t]+\"")
  string(REGEX REPLACE ".*\"(.*)\".*" "\\1" Ansilove_VERSION "${version_line}")
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Ansilove REQUIRED_VARS Ansilove_INCLUDE_DIR
                                  VERSION_VAR Ansilove_VERSION)
mark_as_advanced(Ansilove_INCLUDE_DIR Ansilove_LIBRARY)

if(Ansilove_FOUND AND NOT TARGET Ansilove::Headers)
  add_library(Ansilove::Headers INTERFACE IMPORTED)
  set_target_properties(Ansilove::Headers PROPERTIES
                        INTERFACE_INCLUDE_DIRECTORIES ${Ansilove_INCLUDE_DIR})
endif()
