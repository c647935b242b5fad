# Run by CPack after staging the files (CPACK_PRE_BUILD_SCRIPTS): removes the
# .comment and .note sections that a plain strip keeps in the programs.
file(GLOB programs "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}/bin/*")
foreach(program ${programs})
  execute_process(COMMAND ${CPACK_TARVEX_STRIP} --remove-section=.comment --remove-section=.note ${program}
    RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip failed for ${program}")
  endif()
endforeach()
