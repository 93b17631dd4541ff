# Lays out the site: cmake -DSITE=DIR -DTEMPLATE=DIR -DPAGES=files -DPROGRAMS=js-files -P stage.cmake
# Each program's .wasm lies beside its .js. The workspace gets a list of its files, one path a
# line, which the pages read to load them.
file(REMOVE_RECURSE ${SITE})
file(MAKE_DIRECTORY ${SITE})
file(COPY ${PAGES} DESTINATION ${SITE})
foreach(program ${PROGRAMS})
  get_filename_component(dir ${program} DIRECTORY)
  get_filename_component(name ${program} NAME_WE)
  file(COPY ${program} ${dir}/${name}.wasm DESTINATION ${SITE})
endforeach()
if(NOT EXISTS ${TEMPLATE}/Polyvane.txt)
  message(FATAL_ERROR "No workspace template in ${TEMPLATE}: build the release preset first")
endif()
file(COPY ${TEMPLATE}/ DESTINATION ${SITE}/workspace)
file(GLOB_RECURSE files RELATIVE ${SITE}/workspace ${SITE}/workspace/*)
list(SORT files)
list(JOIN files "\n" listing)
file(WRITE ${SITE}/workspace/files.txt "${listing}\n")
