# Everything that lists the native methods is made from the one table,
# bridge/methods.tsv, by cmake/method_table.py: method_table.h, the
# module-definition files and methods.txt, in the build's generated folder.
# It runs while configuring, which runs again when the table or the script
# changes; a bad row stops the configuration with its line.
set(ZOZUDU_PYTHON /usr/bin/python3 CACHE FILEPATH "The Python that runs the build's and the tests' scripts")

function(zozudu_generate_method_table tsv outdir)
  set(script "${CMAKE_SOURCE_DIR}/cmake/method_table.py")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${tsv}" "${script}")
  execute_process(COMMAND "${ZOZUDU_PYTHON}" "${script}" "${tsv}" "${outdir}"
                  RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/method_table.py: ${problem}")
  endif()
endfunction()
