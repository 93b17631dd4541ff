# Makes the GP2X bundle: one folder "ostra/" to copy to the SD card, holding the demo and the
# workspace files it reads (the model, the texture list, the textures it names and the font
# picture), and the text on copying it; zipped as OUT.
#   cmake -DMAKE_WORKSPACE=<native build>/assets/make-workspace -DDEMO=ostra-demo.gpe
#         -DTEXT=SD-CARD.txt -DSTAGE=<folder> -DOUT=ostra-gp2x.zip -P bundle.cmake
if(NOT EXISTS "${MAKE_WORKSPACE}")
  message(FATAL_ERROR "no ${MAKE_WORKSPACE}: the bundle takes the demo's files from a native "
                      "build's workspace generator; build the release preset first")
endif()
file(REMOVE_RECURSE "${STAGE}")
execute_process(COMMAND "${MAKE_WORKSPACE}" "${STAGE}/workspace" RESULT_VARIABLE rc OUTPUT_QUIET)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "make-workspace failed (${rc})")
endif()
set(ws "${STAGE}/workspace")
set(out "${STAGE}/ostra")
file(MAKE_DIRECTORY "${out}/graphics")
file(COPY "${DEMO}" "${ws}/Model3D.vxm" "${ws}/Polyvane.txt" "${ws}/textures" DESTINATION "${out}")
file(COPY "${ws}/graphics/Font.bmp" DESTINATION "${out}/graphics")
file(COPY "${TEXT}" DESTINATION "${out}")
file(REMOVE "${OUT}")
execute_process(COMMAND ${CMAKE_COMMAND} -E tar cf "${OUT}" --format=zip ostra
                WORKING_DIRECTORY "${STAGE}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cannot write ${OUT}")
endif()
