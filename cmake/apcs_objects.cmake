# Builds one handheld object module a second time for the old pre-EABI GP2X toolchains: every
# source with arm-linux-gnueabi-g++ -mabi=apcs-gnu against its glibc headers (those toolchains'
# C library), joined into one relocatable object. OSTRA_CLASSIC_LIBC keeps the sources to the
# calls that glibc 2.2 and 2.3 and uClibc have; sin and cos stay two calls (GCC would join them
# into glibc's sincos, which uClibc lacks).
#   cmake -DCXX=... -DLD=... -DDIR0=folder -DSOURCES0="a.cpp;..." [-DDIR1=... -DSOURCES1=...]
#         -DINCLUDES="..." -DDEFINES="..." -DWORK=dir -DOUT=Name.o -P apcs_objects.cmake
set(flags -std=c++17 -O2 -marm -march=armv4t -mabi=apcs-gnu -mfloat-abi=soft -fno-pic -fno-PIE
          -fno-exceptions -fno-rtti -fno-threadsafe-statics -DOSTRA_CLASSIC_LIBC=1
          -fno-builtin-sin -fno-builtin-cos -Wall -Wextra -Werror)
foreach(i ${INCLUDES})
  list(APPEND flags -I${i})
endforeach()
foreach(d ${DEFINES})
  list(APPEND flags -D${d})
endforeach()
file(MAKE_DIRECTORY ${WORK})
set(sources "")
foreach(i RANGE 9)
  foreach(source ${SOURCES${i}})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${DIR${i}}/${source})
    endif()
    list(APPEND sources ${source})
  endforeach()
endforeach()
set(objects "")
foreach(source ${sources})
  get_filename_component(base ${source} NAME_WE)
  set(object ${WORK}/${base}.o)
  execute_process(COMMAND ${CXX} ${flags} -c ${source} -o ${object} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${CXX} -mabi=apcs-gnu failed on ${source}")
  endif()
  list(APPEND objects ${object})
endforeach()
execute_process(COMMAND ${LD} -r -o ${OUT} ${objects} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot join ${OUT}")
endif()
