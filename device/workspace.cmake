# The demo's files from a native build's workspace generator, for the bundle and the SDK alike.
#   ostra_demo_files(GENERATOR SCRATCH DESTINATION): runs GENERATOR into SCRATCH and copies the
#   model Model3D.vxm, the texture list Polyvane.txt, the textures/ it names and
#   graphics/Font.bmp into DESTINATION.
function(ostra_demo_files generator scratch destination)
  if(NOT EXISTS "${generator}")
    message(FATAL_ERROR "no ${generator}: the demo's files come from a native build's workspace "
                        "generator; build the release preset first")
  endif()
  execute_process(COMMAND "${generator}" "${scratch}" RESULT_VARIABLE rc OUTPUT_QUIET)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "make-workspace failed (${rc})")
  endif()
  file(MAKE_DIRECTORY "${destination}/graphics")
  file(COPY "${scratch}/Model3D.vxm" "${scratch}/Polyvane.txt" "${scratch}/textures"
       DESTINATION "${destination}")
  file(COPY "${scratch}/graphics/Font.bmp" DESTINATION "${destination}/graphics")
endfunction()
