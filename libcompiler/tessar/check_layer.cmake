# cmake -DLAYER=<stage> -DLIST=<file> -DSTAMP=<file> -P check_layer.cmake
#
# LIST sets FILES (the stage's sources, headers and tests) and ABOVE (the
# headers of the later stages, as included). Fails when a file of the stage
# includes one of them; otherwise touches STAMP.
cmake_minimum_required(VERSION 3.25)
include(${LIST})
set(failed FALSE)
foreach(file IN LISTS FILES)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]*)\".*" "\\1" header "${line}")
    if(header IN_LIST ABOVE)
      message(SEND_ERROR "${file}: ${LAYER} includes \"${header}\", a header of a later stage")
      set(failed TRUE)
    endif()
  endforeach()
endforeach()
if(failed)
  message(FATAL_ERROR "${LAYER} reaches up the data flow")
endif()
file(TOUCH ${STAMP})
