# Renders the manual page with the command in RENDER (a list) and fails when
# the formatter reports anything on standard error or fails.
if(RENDER STREQUAL "")
  message(FATAL_ERROR "neither groff nor man is installed (package groff-base or man-db)")
endif()
execute_process(COMMAND ${RENDER}
  RESULT_VARIABLE status
  OUTPUT_QUIET
  ERROR_VARIABLE warnings)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "rendering the manual page failed (status ${status}):\n${warnings}")
endif()
if(NOT warnings STREQUAL "")
  message(FATAL_ERROR "the manual page renders with warnings:\n${warnings}")
endif()
message(STATUS "manual page rendered without warnings: ${RENDER}")
