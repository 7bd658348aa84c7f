# Run by the build: the files Debian's policy asks of a package's documentation, made from the
# tree's own. OUT receives copyright (the licence in the machine-readable form, from LICENSE),
# changelog.gz (from resources/debian/changelog) and the manual pages of MAN_DIR gzipped.
# gzip -n keeps no name or time in the file, so the package is the same for the same sources.
file(READ ${SOURCE_DIR}/LICENSE licence)
string(REGEX REPLACE "^MIT License\n\n" "" licence "${licence}")
string(REGEX MATCH "Copyright \\(c\\) ([^\n]*)" _ "${licence}")
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "^Copyright[^\n]*\n\n" "" terms "${licence}")
string(STRIP "${terms}" terms)
string(REPLACE "\n\n" "\n.\n" terms "${terms}")
string(REPLACE "\n" "\n " terms "${terms}")
file(MAKE_DIRECTORY ${OUT})
file(WRITE ${OUT}/copyright
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: orvane
Source: https://orvane.example.org/

Files: *
Copyright: ${holder}
License: Expat
 ${terms}
")
execute_process(COMMAND gzip -9nc ${SOURCE_DIR}/resources/debian/changelog
                OUTPUT_FILE ${OUT}/changelog.gz COMMAND_ERROR_IS_FATAL ANY)
file(GLOB pages ${MAN_DIR}/*.1)
foreach(page IN LISTS pages)
  get_filename_component(name ${page} NAME)
  execute_process(COMMAND gzip -9nc ${page} OUTPUT_FILE ${OUT}/${name}.gz COMMAND_ERROR_IS_FATAL ANY)
endforeach()
