# What `cmake --install` puts where (GNU directories under the prefix), and
# the files made for it: the icons drawn from the pack's logo, the manual
# pages with the version in them. Two components, so that a package can
# keep the architecture-independent data apart:
#   game: the programs, desktop entry, icons, AppStream metadata, manuals, docs
#   data: the data pack, in <datadir>/vexil
# Nothing installed refers to the build tree: the show finds its installed
# pack from its own folder (the relative path below), so the installed tree
# may sit under any prefix.
include(GNUInstallDirs)

file(RELATIVE_PATH VEXIL_DATA_FROM_BINDIR "${CMAKE_INSTALL_FULL_BINDIR}" "${CMAKE_INSTALL_FULL_DATADIR}/vexil")
# Set where the library of the show layer is made; without it the source's
# own default, ../share/vexil, holds (the GNU directories' default).
if(TARGET vexil_core)
  set_source_files_properties("${CMAKE_SOURCE_DIR}/src/show/data_search.cpp" TARGET_DIRECTORY vexil_core
    PROPERTIES COMPILE_DEFINITIONS "VEXIL_DATA_FROM_BINDIR=\"${VEXIL_DATA_FROM_BINDIR}\"")
endif()

# The icons in the hicolor theme's sizes, from the logo of the pack just made.
set(VEXIL_ICON_DIR "${CMAKE_BINARY_DIR}/icons")
add_custom_command(
  OUTPUT "${CMAKE_BINARY_DIR}/icons.built"
  COMMAND "${CMAKE_COMMAND}" -E rm -rf "${VEXIL_ICON_DIR}"
  COMMAND vexil-assets icons "${CMAKE_BINARY_DIR}/data" "${VEXIL_ICON_DIR}"
  COMMAND "${CMAKE_COMMAND}" -E touch "${CMAKE_BINARY_DIR}/icons.built"
  DEPENDS vexil-assets data_pack "${CMAKE_BINARY_DIR}/data/.built"
  COMMENT "Drawing the icons from the pack's logo in ${VEXIL_ICON_DIR}"
  VERBATIM)
add_custom_target(vexil_icons ALL DEPENDS "${CMAKE_BINARY_DIR}/icons.built")

# The manual pages: the version filled in.
set(VEXIL_DATA_DIR_DOC "\\fIprefix\\fP/${CMAKE_INSTALL_DATADIR}/vexil")
set(VEXIL_MAN_DIR "${CMAKE_BINARY_DIR}/man")
configure_file("${CMAKE_SOURCE_DIR}/dist/vexil.6" "${VEXIL_MAN_DIR}/vexil.6" @ONLY)
configure_file("${CMAKE_SOURCE_DIR}/dist/vexil-assets.1" "${VEXIL_MAN_DIR}/vexil-assets.1" @ONLY)

install(TARGETS vexil vexil-assets RUNTIME DESTINATION "${CMAKE_INSTALL_BINDIR}" COMPONENT game)
install(FILES "${CMAKE_SOURCE_DIR}/dist/vexil.desktop"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/applications" COMPONENT game)
install(FILES "${CMAKE_SOURCE_DIR}/dist/org.example.vexil.metainfo.xml"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/metainfo" COMPONENT game)
install(DIRECTORY "${VEXIL_ICON_DIR}/hicolor" DESTINATION "${CMAKE_INSTALL_DATADIR}/icons" COMPONENT game)
install(FILES "${VEXIL_MAN_DIR}/vexil.6" DESTINATION "${CMAKE_INSTALL_MANDIR}/man6" COMPONENT game)
install(FILES "${VEXIL_MAN_DIR}/vexil-assets.1" DESTINATION "${CMAKE_INSTALL_MANDIR}/man1" COMPONENT game)
install(FILES "${CMAKE_SOURCE_DIR}/README.md" "${CMAKE_SOURCE_DIR}/docs/fidelity.md"
  "${CMAKE_SOURCE_DIR}/LICENSE" "${CMAKE_SOURCE_DIR}/CHANGELOG.md"
  DESTINATION "${CMAKE_INSTALL_DOCDIR}" COMPONENT game)

# The pack as the asset tool writes it: the song and three folders, nothing
# else a run may have left beside them (a log, screenshots).
install(FILES "${CMAKE_BINARY_DIR}/data/groove.xm" DESTINATION "${CMAKE_INSTALL_DATADIR}/vexil" COMPONENT data)
install(DIRECTORY "${CMAKE_BINARY_DIR}/data/images" "${CMAKE_BINARY_DIR}/data/meshes"
  "${CMAKE_BINARY_DIR}/data/chunks"
  DESTINATION "${CMAKE_INSTALL_DATADIR}/vexil" COMPONENT data)
