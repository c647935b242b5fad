# Writes a manual page for PROGRAM with help2man (cmake -P, at build time).
#   HELP2MAN  the help2man program      PROGRAM  the built program to describe
#   VERSION   the project's version     INCLUDE  help2man include file (name, see also)
#   OUTPUT    the page to write
# help2man reads the program's --help and --version. A program that does not
# answer --version with success gets the project's version; one whose --help is
# not a success has its usage on stderr, which the page then takes from there.

foreach(var HELP2MAN PROGRAM VERSION INCLUDE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "Help2Man.cmake: ${var} is not set")
  endif()
endforeach()

set(args --no-info --include=${INCLUDE} --output=${OUTPUT}.part)

execute_process(COMMAND ${PROGRAM} --version
  RESULT_VARIABLE version_status OUTPUT_VARIABLE version_text ERROR_QUIET)
if(NOT version_status EQUAL 0 OR version_text STREQUAL "")
  list(APPEND args --version-string=${VERSION})
endif()

execute_process(COMMAND ${PROGRAM} --help
  RESULT_VARIABLE help_status OUTPUT_VARIABLE help_text ERROR_QUIET)
if(NOT help_status EQUAL 0 OR help_text STREQUAL "")
  list(APPEND args --no-discard-stderr)
endif()

execute_process(COMMAND ${HELP2MAN} ${args} ${PROGRAM} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  file(REMOVE ${OUTPUT}.part)
  message(FATAL_ERROR "help2man failed for ${PROGRAM}")
endif()
file(RENAME ${OUTPUT}.part ${OUTPUT})
