# Makes the GP2X SDK archive: the headers, both object sets, the device runtime in both ABIs, the
# smallest program in C++ and in C, their Makefile, the demo's workspace files to try programs
# on, and the text with its build lines (README-SDK.txt).
#   cmake -DSOURCE=<source tree> -DBUILD=<gp2x build> -DMAKE_WORKSPACE=<native build>/assets/make-workspace
#         -DSTAGE=<folder> -DOUT=ostra-gp2x-sdk.zip -P sdk.cmake
include("${CMAKE_CURRENT_LIST_DIR}/workspace.cmake")
set(out "${STAGE}/ostra-sdk")
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${out}/include/device" "${out}/lib/eabi" "${out}/lib/apcs-gnu")
file(COPY "${SOURCE}/engine/ostra3d.h" "${SOURCE}/engine/swap.h" "${SOURCE}/video/primitives.h"
          "${SOURCE}/video/ostra2d.h" "${SOURCE}/handheld/ostratxt.h"
          "${SOURCE}/handheld/ostrajoy.h" "${SOURCE}/handheld/ostratime.h" "${SOURCE}/kit/ostrakit.h"
          "${SOURCE}/kit/ostratex.h"
     DESTINATION "${out}/include")
file(COPY "${SOURCE}/device/include/" DESTINATION "${out}/include/device")
foreach(module Ostra3D Ostra2D OstraTxt OstraJoy OstraTime swap)
  file(COPY "${BUILD}/handheld-objects/${module}.o" DESTINATION "${out}/lib/eabi")
  file(COPY "${BUILD}/handheld-objects-apcs/${module}.o" DESTINATION "${out}/lib/apcs-gnu")
endforeach()
file(COPY "${BUILD}/device/libostra_device_runtime.a" DESTINATION "${out}/lib/eabi")
file(COPY "${BUILD}/device/apcs-gnu/libostra_device_runtime.a" DESTINATION "${out}/lib/apcs-gnu")
file(COPY "${SOURCE}/device/sdk/hello.cpp" "${SOURCE}/device/sdk/hello.c"
          "${SOURCE}/device/sdk/Makefile" "${SOURCE}/device/sdk/README-SDK.txt"
     DESTINATION "${out}")
# The same files as the bundle's.
ostra_demo_files("${MAKE_WORKSPACE}" "${STAGE}/generated" "${out}/workspace")
file(REMOVE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip ostra-sdk
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot write ${OUT}")
endif()
