# Checks the handheld object modules as delivered: they reach the platform themselves (the
# system calls and the device paths are in them) and hold or call nothing of the device
# stand-in.
#   cmake -DOBJECTS=<handheld-objects folder> -DNM=<nm> -P check_objects.cmake
cmake_policy(SET CMP0007 NEW)
set(failures "")

# What each module must call and the strings it must hold.
set(Ostra2D_calls open close clock chdir execl munmap)
set(Ostra2D_strings /dev/mem /dev/fb0 /usr/gp2x /usr/gp2x/gp2xmenu)
set(OstraJoy_calls open read close)
set(OstraJoy_strings /dev/GPIO)
set(OstraTime_calls clock)
set(OstraTime_strings)
set(OstraTxt_calls)
set(OstraTxt_strings)

foreach(name Ostra2D OstraJoy OstraTime OstraTxt)
  set(calls ${${name}_calls})
  set(strings ${${name}_strings})
  set(object ${OBJECTS}/${name}.o)
  if(NOT EXISTS ${object})
    string(APPEND failures "${name}.o is missing (build the project first)\n")
    continue()
  endif()

  execute_process(COMMAND ${NM} -u ${object} OUTPUT_VARIABLE undefined RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    string(APPEND failures "${NM} failed on ${name}.o\n")
    continue()
  endif()
  execute_process(COMMAND ${NM} ${object} OUTPUT_VARIABLE all)

  # Nothing of the stand-in: no call of the seam's functions (the handheld build inlines them
  # into the system calls) and no stand-in symbol at all. gp2x_memregs and gp2x_memregl are the
  # module's own globals.
  string(REGEX MATCHALL "[^\n ]*(gp2x_|standin)[^\n ]*" seam "${undefined}")
  if(seam)
    string(APPEND failures "${name}.o calls the stand-in: ${seam}\n")
  endif()
  string(REGEX MATCHALL "[^\n ]*standin[^\n ]*" standin "${all}")
  if(standin)
    string(APPEND failures "${name}.o holds stand-in symbols: ${standin}\n")
  endif()

  foreach(call ${calls})
    # mmap may come as mmap64; every other call by its own name.
    if(NOT undefined MATCHES "(^|\n) *U ${call}(@[^\n]*)?\n")
      string(APPEND failures "${name}.o does not call ${call}\n")
    endif()
  endforeach()
  if(name STREQUAL "Ostra2D" AND NOT undefined MATCHES "U mmap(64)?\n")
    string(APPEND failures "Ostra2D.o does not call mmap\n")
  endif()

  file(STRINGS ${object} texts REGEX "^/(dev|usr)/")
  foreach(text ${strings})
    list(FIND texts "${text}" at)
    if(at EQUAL -1)
      string(APPEND failures "${name}.o does not hold \"${text}\"\n")
    endif()
  endforeach()
endforeach()

if(failures)
  message(FATAL_ERROR "${failures}")
endif()
message(STATUS "The handheld objects use the real devices and hold no stand-in code")
