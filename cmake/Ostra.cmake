# Shared build helpers.

# Warnings for our own targets only (third-party code keeps its own flags). With OSTRA_WERROR
# (set by every preset) a warning stops the build; headers from outside the tree are included
# as system headers, so only our own code can trip it.
option(OSTRA_WERROR "Treat warnings in Ostra's own targets as errors" OFF)
function(ostra_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${OSTRA_WERROR}>:-Werror>)
endfunction()

# One module source, one build: OSTRA_DESKTOP is the single marker between the two builds.
#   ostra_module(NAME name DESKTOP 0|1 [STANDIN|PAGE] SOURCES ... [LIBS ...] [PRIVATE_LIBS ...])
# STANDIN compiles the module against the device stand-in (tests and the simulator) instead of
# the real handheld devices, PAGE against the devices of the web page (platform/page.h). A module sees its own folder and, through LIBS (what its headers
# need too) and PRIVATE_LIBS (what only its sources need), the layers below it, nothing else.
function(ostra_module)
  cmake_parse_arguments(M "STANDIN;PAGE" "NAME;DESKTOP" "SOURCES;LIBS;PRIVATE_LIBS" ${ARGN})
  add_library(${M_NAME} STATIC ${M_SOURCES})
  target_compile_definitions(${M_NAME} PUBLIC OSTRA_DESKTOP=${M_DESKTOP})
  if(M_STANDIN)
    target_compile_definitions(${M_NAME} PUBLIC OSTRA_STANDIN=1)
  endif()
  if(M_PAGE)
    target_compile_definitions(${M_NAME} PUBLIC OSTRA_PAGE=1)
  endif()
  # Installed, the public headers lie together in include/ostra.
  target_include_directories(${M_NAME} PUBLIC $<BUILD_INTERFACE:${CMAKE_CURRENT_SOURCE_DIR}>
                                               $<INSTALL_INTERFACE:include/ostra>)
  target_link_libraries(${M_NAME} PUBLIC ostra_kit ${M_LIBS} PRIVATE ${M_PRIVATE_LIBS})
  ostra_warnings(${M_NAME})
endfunction()

# A handheld object module as delivered: all of a library's objects, and those of any object
# libraries named after it, joined into one relocatable object file,
# build/<preset>/handheld-objects/<name>.o.
function(ostra_object_module name library)
  if(OSTRA_WEB)
    return() # the page links its modules as libraries
  endif()
  set(extra "")
  foreach(objects ${ARGN})
    list(APPEND extra $<TARGET_OBJECTS:${objects}>)
  endforeach()
  set(out ${PROJECT_BINARY_DIR}/handheld-objects/${name}.o)
  add_library(${library}_objects OBJECT $<TARGET_PROPERTY:${library},SOURCES>)
  target_compile_definitions(${library}_objects PRIVATE $<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>)
  target_include_directories(${library}_objects PRIVATE $<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>)
  ostra_warnings(${library}_objects)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/handheld-objects
    COMMAND ${CMAKE_CXX_COMPILER} -r -nostdlib -o ${out} $<TARGET_OBJECTS:${library}_objects> ${extra}
    DEPENDS ${library}_objects ${ARGN} $<TARGET_OBJECTS:${library}_objects> ${extra}
    COMMAND_EXPAND_LISTS
    COMMENT "Joining ${name}.o")
  add_custom_target(${name}_object ALL DEPENDS ${out})

  if(OSTRA_GP2X)
    # The same module for the old pre-EABI toolchains: handheld-objects-apcs/<name>.o.
    set(apcs ${PROJECT_BINARY_DIR}/handheld-objects-apcs/${name}.o)
    # Each target's sources with its folder: SOURCES<i> relative to DIR<i>.
    set(source_args "")
    set(i 0)
    foreach(target ${library} ${ARGN})
      list(APPEND source_args "-DDIR${i}=$<TARGET_PROPERTY:${target},SOURCE_DIR>"
                              "-DSOURCES${i}=$<TARGET_PROPERTY:${target},SOURCES>")
      math(EXPR i "${i} + 1")
    endforeach()
    add_custom_command(OUTPUT ${apcs}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/handheld-objects-apcs
      COMMAND ${CMAKE_COMMAND} -DCXX=${OSTRA_APCS_CXX} -DLD=${OSTRA_APCS_LD} ${source_args}
              "-DINCLUDES=$<TARGET_PROPERTY:${library},INCLUDE_DIRECTORIES>"
              "-DDEFINES=$<TARGET_PROPERTY:${library},COMPILE_DEFINITIONS>"
              -DWORK=${CMAKE_CURRENT_BINARY_DIR}/apcs-${name} -DOUT=${apcs}
              -P ${PROJECT_SOURCE_DIR}/cmake/apcs_objects.cmake
      # The EABI objects of the same sources: when they are rebuilt, so is this set.
      DEPENDS ${library}_objects ${ARGN} $<TARGET_OBJECTS:${library}_objects> ${extra}
              ${PROJECT_SOURCE_DIR}/cmake/apcs_objects.cmake
      VERBATIM
      COMMENT "Building ${name}.o for the apcs-gnu ABI")
    add_custom_target(${name}_apcs_object ALL DEPENDS ${apcs})
  endif()
endfunction()

# A program of the device build: linked with the device runtime over newlib and libgcc, nothing
# else (see cmake/gp2x.cmake).
function(ostra_device_program target)
  target_link_libraries(${target} PRIVATE
    -Wl,--start-group ostra_device_runtime m c gcc -Wl,--end-group -Wl,--gc-sections)
endfunction()

# A device program linked from the delivered objects, as a GP2X developer links them.
#   ostra_device_objects_program(name sources...)
function(ostra_device_objects_program name)
  set(objects "")
  foreach(module Ostra3D Ostra2D OstraTxt OstraJoy OstraTime swap)
    list(APPEND objects ${PROJECT_BINARY_DIR}/handheld-objects/${module}.o)
  endforeach()
  set_source_files_properties(${objects} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
  add_executable(${name} ${ARGN} ${objects})
  foreach(module Ostra3D Ostra2D OstraTxt OstraJoy OstraTime swap)
    add_dependencies(${name} ${module}_object)
  endforeach()
  target_compile_definitions(${name} PRIVATE OSTRA_DESKTOP=0)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/kit ${PROJECT_SOURCE_DIR}/engine
    ${PROJECT_SOURCE_DIR}/video ${PROJECT_SOURCE_DIR}/handheld)
  ostra_warnings(${name})
  ostra_device_program(${name})
endfunction()
