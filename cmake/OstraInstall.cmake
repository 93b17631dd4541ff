# The SDK: "cmake --install build/<preset> --prefix PREFIX" puts the programs in PREFIX/bin, the
# public headers in PREFIX/include/ostra, the libraries in PREFIX/lib, a CMake package in
# PREFIX/lib/cmake/Ostra (find_package(Ostra)) and a pkg-config file PREFIX/lib/pkgconfig/ostra.pc.
#
# Targets of the package, the same names the examples use in the tree:
#   Ostra::Engine      the desktop engine Ostra3DW (with Ostra::Swap and SDL 1.2)
#   Ostra::Graphics2D  the desktop 2D layer
#   Ostra::Swap        swap
#   Ostra::Formats     formats: safe file replacing, the texture list, culling normals (the
#                      engines' file calls stand on it)
#   Ostra::Handheld    a handheld program's modules built against the device stand-in, for the
#                      simulator: Ostra::Ostra3D, Ostra::Ostra2D, Ostra::OstraTxt,
#                      Ostra::OstraJoy, Ostra::OstraTime and Ostra::Standin
#   Ostra::Layer2D     the 2D layer's headers without a backend (what the handheld engine links)
#   Ostra::DeviceSeam  the device seam gp2x.h (what the handheld modules' sources use)
# The cross build (preset arm) installs the delivered handheld objects in
# PREFIX/lib/ostra/handheld instead.
include(CMakePackageConfigHelpers)

set(ostra_public_headers
  engine/ostra3d.h engine/swap.h video/primitives.h video/graphics2d.h video/ostra2d.h
  handheld/ostratxt.h handheld/ostrajoy.h handheld/ostratime.h platform/gp2x.h
  platform/standin.h formats/safefiles.h formats/texlist.h formats/normals.h
  formats/bmpheader.h kit/ostrakit.h kit/ostratex.h)
list(TRANSFORM ostra_public_headers PREPEND ${PROJECT_SOURCE_DIR}/)
install(FILES ${ostra_public_headers} DESTINATION include/ostra)

# Names in the tree and in the package: Ostra::<export name>.
set(ostra_handheld_modules Ostra3D:Ostra3D Ostra2D_standin:Ostra2D OstraTxt_standin:OstraTxt
    OstraJoy_standin:OstraJoy OstraTime_standin:OstraTime gp2x_standin:Standin)
set(ostra_exported ostra_kit:Kit swap:Swap formats:Formats Ostra2D_interface:Layer2D gp2x_seam:DeviceSeam
    ${ostra_handheld_modules})
if(OSTRA_DESKTOP_BUILD)
  list(APPEND ostra_exported Ostra3DW:Engine Graphics2D:Graphics2D)
endif()

if(CMAKE_CROSSCOMPILING)
  foreach(module Ostra3D Ostra2D OstraTxt OstraJoy OstraTime swap)
    install(FILES ${PROJECT_BINARY_DIR}/handheld-objects/${module}.o
            DESTINATION lib/ostra/handheld)
  endforeach()
  install(TARGETS ostra-demo RUNTIME DESTINATION bin)
  return()
endif()

set(ostra_export_targets "")
foreach(pair ${ostra_exported})
  string(REPLACE ":" ";" pair ${pair})
  list(GET pair 0 target)
  list(GET pair 1 exported)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${exported})
  add_library(Ostra::${exported} ALIAS ${target})
  list(APPEND ostra_export_targets ${target})
endforeach()
add_library(ostra_handheld INTERFACE)
target_link_libraries(ostra_handheld INTERFACE Ostra3D OstraTxt_standin OstraJoy_standin
                      OstraTime_standin Ostra2D_standin swap gp2x_standin)
set_target_properties(ostra_handheld PROPERTIES EXPORT_NAME Handheld)
add_library(Ostra::Handheld ALIAS ostra_handheld)

install(TARGETS ${ostra_export_targets} ostra_handheld EXPORT OstraTargets
        ARCHIVE DESTINATION lib)
install(EXPORT OstraTargets NAMESPACE Ostra:: DESTINATION lib/cmake/Ostra)
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/sdk/OstraConfig.cmake.in
  ${PROJECT_BINARY_DIR}/sdk/OstraConfig.cmake INSTALL_DESTINATION lib/cmake/Ostra)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/sdk/OstraConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/sdk/OstraConfig.cmake
              ${PROJECT_BINARY_DIR}/sdk/OstraConfigVersion.cmake
        DESTINATION lib/cmake/Ostra)
configure_file(${PROJECT_SOURCE_DIR}/cmake/sdk/ostra.pc.in ${PROJECT_BINARY_DIR}/sdk/ostra.pc
               @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/sdk/ostra.pc DESTINATION lib/pkgconfig)

if(OSTRA_DESKTOP_BUILD)
  install(TARGETS ostra Polyvane ostra-sim ostra-demo RUNTIME DESTINATION bin)
  # make-workspace as installed finds the template beside it, in PREFIX/share/ostra.
  install(PROGRAMS ${PROJECT_BINARY_DIR}/assets/make-workspace.installed DESTINATION bin
          RENAME make-workspace)
  install(DIRECTORY ${PROJECT_BINARY_DIR}/workspace-template/
          DESTINATION share/ostra/workspace-template)
endif()
