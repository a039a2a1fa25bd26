# Profile-guided optimisation of liborvane in Release builds with GCC.
#
# orvane_profile_guided(TARGET), called where TARGET (the library) is defined:
#   1. libcodec/pgo/ builds orvane-profile-gen, TARGET's sources compiled
#      with -fprofile-generate, and orvane-train, the training program
#      (libcodec/pgo/README.md), linked with them;
#   2. its run writes one .gcda file per source into one folder;
#   3. TARGET compiles and links with -fprofile-use. Sources that the run did
#      not reach keep their ordinary optimisation (-fprofile-partial-training).
# Both compiles of a source name its profile alike (-dumpdir, -dumpbase), so
# that the profile of each function, static ones included, is found.
# Other builds (Debug, sanitizers, cross builds, other compilers, or
# -DTESSAR_PGO=OFF) build TARGET without a profile, as before.
#
# In script mode (cmake -P -DPROFILE_DIR=dir) this file removes the profile
# of an earlier run before the training run.

if(CMAKE_SCRIPT_MODE_FILE)
  file(GLOB old "${PROFILE_DIR}/*.gcda")
  if(old)
    file(REMOVE ${old})
  endif()
  return()
endif()

option(TESSAR_PGO "Train liborvane's profile in Release builds (GCC)" ON)

# Names the profile of each of SOURCES after its file, in DIR (directory-scoped).
function(orvane_profile_names dir)
  foreach(src IN LISTS ARGN)
    get_filename_component(name "${src}" NAME)
    set_property(SOURCE "${src}" APPEND PROPERTY COMPILE_OPTIONS -dumpdir "${dir}/" -dumpbase "${name}")
  endforeach()
endfunction()

function(orvane_profile_guided target)
  if(NOT TESSAR_PGO OR NOT CMAKE_C_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_BUILD_TYPE STREQUAL "Release"
     OR TESSAR_SANITIZE OR CMAKE_CROSSCOMPILING OR NOT TARGET tessar-cli)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  set(ORVANE_PROFILE_TARGET ${target})
  set(ORVANE_PROFILE_DIR ${CMAKE_CURRENT_BINARY_DIR}/pgo/profile)
  file(MAKE_DIRECTORY ${ORVANE_PROFILE_DIR})
  add_subdirectory(${CMAKE_CURRENT_SOURCE_DIR}/pgo ${CMAKE_CURRENT_BINARY_DIR}/pgo)

  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/pgo/profile.stamp)
  add_custom_command(
    OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DPROFILE_DIR=${ORVANE_PROFILE_DIR} -P ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMAND orvane-train
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS orvane-train ${CMAKE_CURRENT_FUNCTION_LIST_FILE}
    COMMENT "Training liborvane's profile"
    VERBATIM)
  add_custom_target(orvane-profile DEPENDS ${stamp})
  add_dependencies(${target} orvane-profile)
  set_source_files_properties(${sources} PROPERTIES OBJECT_DEPENDS ${stamp})
  orvane_profile_names(${ORVANE_PROFILE_DIR} ${sources})
  set(use -fprofile-use -fprofile-partial-training)
  target_compile_options(${target} PRIVATE ${use})
  target_link_options(${target} PRIVATE ${use})
endfunction()
