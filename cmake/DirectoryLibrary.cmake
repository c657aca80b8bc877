# add_directory_library(NAME): a static library NAME of the calling directory's sources,
# every .cpp but the unit tests (*_test.cpp) and the program entry (main.cpp).
function(add_directory_library name)
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "(_test|/main)\\.cpp$")
  add_library(${name} STATIC ${sources})
endfunction()
