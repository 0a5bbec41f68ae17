# Shared compile settings and helpers of every target in the tree.

add_compile_options(-Wall -Wextra -finput-charset=UTF-8)
add_compile_definitions(XKV_EDITION=${XKV_EDITION})
if(XKV_FUZZ)
  # clang keeps literals in UTF-8 (it has no other execution character set): the fuzz programs test
  # the parsers' memory safety, the replay test of the normal build their behaviour.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
else()
  add_compile_options(-fexec-charset=CP936)
endif()
if(XKV_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

# Sources of one folder tree, minus the files listed as edition-9 only when building edition 8.
# Usage: xkv_sources(OUT_VAR DIR [EDITION9_ONLY file ...])
function(xkv_sources out dir)
  cmake_parse_arguments(ARG "" "" "EDITION9_ONLY" ${ARGN})
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${dir}/*.cpp")
  if(XKV_EDITION EQUAL 8)
    foreach(f IN LISTS ARG_EDITION9_ONLY)
      list(REMOVE_ITEM found "${dir}/${f}")
    endforeach()
  endif()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Libraries every test executable links (suite cores register themselves here).
function(xkv_add_test_library lib)
  set_property(GLOBAL APPEND PROPERTY XKV_TEST_LIBRARIES ${lib})
endfunction()
