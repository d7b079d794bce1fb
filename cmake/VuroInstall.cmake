include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

install(TARGETS vuro EXPORT vuroTargets
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY include/vuro DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT vuroTargets NAMESPACE vuro:: DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vuro)

configure_package_config_file(cmake/vuroConfig.cmake.in
  "${PROJECT_BINARY_DIR}/vuroConfig.cmake"
  INSTALL_DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vuro)
write_basic_package_version_file("${PROJECT_BINARY_DIR}/vuroConfigVersion.cmake"
  COMPATIBILITY SameMajorVersion)
install(FILES "${PROJECT_BINARY_DIR}/vuroConfig.cmake" "${PROJECT_BINARY_DIR}/vuroConfigVersion.cmake"
  DESTINATION ${CMAKE_INSTALL_LIBDIR}/cmake/vuro)

# The .pc file finds its prefix from where it lies, so the tree can be moved.
file(RELATIVE_PATH VURO_PC_TO_PREFIX "/prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig" "/prefix")
configure_file(cmake/vuro.pc.in "${PROJECT_BINARY_DIR}/vuro.pc" @ONLY)
install(FILES "${PROJECT_BINARY_DIR}/vuro.pc" DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
