# Run by the build, every time: writes OUTPUT, a header naming the commit SOURCE_DIR is at (empty
# outside a git checkout), so that --version names the commit built and not the one configured.
# The header is rewritten only when the commit changed: an unchanged tree rebuilds nothing.
execute_process(COMMAND git rev-parse --short HEAD WORKING_DIRECTORY ${SOURCE_DIR}
                OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
set(text "#pragma once\n// Written by the build (cmake/BuildCommit.cmake): the commit built.\n#define ORVANE_COMMIT \"${commit}\"\n")
set(old "")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
