# What `cmake --install` puts where, and the Debian package made from it (`cpack -G DEB`).
# Included at the end of the top-level list, after every target is known.

install(TARGETS orvane-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES README.md LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvane)
install(FILES tools/completion/orvane-cli.bash DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions
        RENAME orvane-cli)
# The copyright file, the changelog and the manual pages as Debian's policy has them (gzipped).
set(_docs ${CMAKE_BINARY_DIR}/package-docs)
set(_doc_outputs ${_docs}/copyright ${_docs}/changelog.gz)
foreach(_page IN LISTS _pages)
  get_filename_component(_name ${_page} NAME)
  list(APPEND _doc_outputs ${_docs}/${_name}.gz)
endforeach()
add_custom_command(OUTPUT ${_doc_outputs}
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUT=${_docs} -DMAN_DIR=${CMAKE_BINARY_DIR}/man
          -P ${PROJECT_SOURCE_DIR}/cmake/DebianDocs.cmake
  DEPENDS ${_pages} LICENSE resources/debian/changelog cmake/DebianDocs.cmake
  WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
  COMMENT "Making the copyright file, the changelog and the gzipped manual pages")
add_custom_target(package_docs ALL DEPENDS ${_doc_outputs})
# The pages are made by their own target first: two targets running the rule that makes them at
# once would write over each other.
if(TARGET manpages)
  add_dependencies(package_docs manpages)
endif()
install(FILES ${_docs}/copyright ${_docs}/changelog.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/orvane)
foreach(_page IN LISTS _pages)
  get_filename_component(_name ${_page} NAME)
  install(FILES ${_docs}/${_name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endforeach()

# The demo name lists, offered on an installed editor's first start. Their directory is also
# how a program knows it is installed: PREFIX/share/orvane beside PREFIX/bin.
if(NOT CMAKE_CROSSCOMPILING)
  # Not in build/share/orvane: beside build/bin, that would make the build tree look installed.
  set(_share ${CMAKE_BINARY_DIR}/demo-lists)
  add_custom_command(OUTPUT ${_share}/CharList.txt ${_share}/EnemyList.txt
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_share}
    COMMAND ${CMAKE_COMMAND} -E rm -f ${_share}/CharList.txt ${_share}/EnemyList.txt
    COMMAND $<TARGET_FILE:orvane-cli> demo --lists ${_share} > /dev/null
    DEPENDS orvane-cli
    COMMENT "Writing the demo name lists that an installed program offers")
  add_custom_target(demo_lists ALL DEPENDS ${_share}/CharList.txt ${_share}/EnemyList.txt)
  install(FILES ${_share}/CharList.txt ${_share}/EnemyList.txt DESTINATION ${CMAKE_INSTALL_DATADIR}/orvane)
endif()

if(ORVANE_GUI)
  install(TARGETS orvane RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(TARGETS orvane_growth_chart LIBRARY DESTINATION ${ORVANE_MODULE_INSTALL_DIR})
  install(FILES resources/desktop/io.orvane.Orvane.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
  install(FILES resources/desktop/io.orvane.Orvane.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
  install(DIRECTORY ${ORVANE_ICON_DIR}/hicolor DESTINATION ${CMAKE_INSTALL_DATADIR}/icons)
endif()

# cpack packs what the build made; it never builds (the test that makes the package runs beside
# others that use the programs).
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME orvane)
set(CPACK_PACKAGE_VENDOR "The Orvane developers")
set(CPACK_PACKAGE_CONTACT "The Orvane developers <orvane@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "The Orvane developers <orvane@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "data editor for a PS2 tactics game's disc image")
set(CPACK_PACKAGE_DESCRIPTION
  "Orvane edits, in place, the game data inside the disc image of one
PlayStation 2 tactics role-playing game: classes, the ally characters,
weapons and items, and the enemy units of every chapter. Every edit is
journaled and can be undone; tables are restored from the copies the
image carries; patches move edited regions between images.
.
The package holds the editor (orvane, Qt 6) and the command line
(orvane-cli), which dumps and applies every table as TSV, CSV or JSON.")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://orvane.example.org/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
# The libraries' packages from the binaries themselves; the fonts the pages are drawn in and
# Qt's own Chinese texts (是/否, the file dialog) are data no binary names.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk, qt6-translations-l10n")
# The completion script is read by bash-completion, which a minimal system lacks.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "bash-completion")
if(ORVANE_PYTHON_MODULE)
  # The orvane module is built for this Python (its file name carries the version); the
  # programs need no Python.
  execute_process(COMMAND ${ORVANE_PYTHON} -c "import sys; print('%d.%d' % sys.version_info[:2])"
                  OUTPUT_VARIABLE _python_version OUTPUT_STRIP_TRAILING_WHITESPACE)
  string(REGEX REPLACE "^([0-9]+)\\.([0-9]+)$" "\\2" _python_minor "${_python_version}")
  math(EXPR _python_next "${_python_minor} + 1")
  string(APPEND CPACK_DEBIAN_PACKAGE_RECOMMENDS
         ", python3 (>= ${_python_version}~), python3 (<< 3.${_python_next})")
endif()
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/package)
include(CPack)
