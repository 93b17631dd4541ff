# Makes the GP2X bundle: one folder "ostra/" to copy to the SD card, holding the demo and the
# workspace files it reads (the model, the texture list, the textures it names and the font
# picture), and the text on copying it; zipped as OUT. The demo goes in stripped (a fifth of its
# size); its symbols stay beside the archive in SYMBOLS, which the stripped program names (its
# GNU debug link), for a debugger.
#   cmake -DMAKE_WORKSPACE=<native build>/assets/make-workspace -DDEMO=ostra-demo.gpe
#         -DOBJCOPY=<objcopy> -DSYMBOLS=ostra-demo.gpe.sym -DTEXT=SD-CARD.txt -DSTAGE=<folder>
#         -DOUT=ostra-gp2x.zip -P bundle.cmake
include("${CMAKE_CURRENT_LIST_DIR}/workspace.cmake")
file(REMOVE_RECURSE "${STAGE}")
set(out "${STAGE}/ostra")
ostra_demo_files("${MAKE_WORKSPACE}" "${STAGE}/workspace" "${out}")
get_filename_component(program "${DEMO}" NAME)
execute_process(COMMAND "${OBJCOPY}" --only-keep-debug "${DEMO}" "${SYMBOLS}" RESULT_VARIABLE rc)
if(rc EQUAL 0)
  execute_process(COMMAND "${OBJCOPY}" --strip-all "--add-gnu-debuglink=${SYMBOLS}" "${DEMO}"
                          "${out}/${program}" RESULT_VARIABLE rc)
endif()
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot strip ${DEMO} into the bundle (${rc})")
endif()
file(COPY "${TEXT}" DESTINATION "${out}")
file(REMOVE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip ostra
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot write ${OUT}")
endif()
