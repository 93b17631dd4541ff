# Runs the desktop and the handheld scene dumps and fails unless every scene's pixel hash agrees.
#   cmake -DDESKTOP=prog -DHANDHELD=prog -DOUT=dir -P compare_dumps.cmake
foreach(build DESKTOP HANDHELD)
  execute_process(COMMAND ${${build}} ${OUT}/scenes-${build}.txt RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "the ${build} scene dump failed (${rc})")
  endif()
endforeach()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${OUT}/scenes-DESKTOP.txt
                        ${OUT}/scenes-HANDHELD.txt RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the desktop and handheld builds drew different pixels")
endif()
