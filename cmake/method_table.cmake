# Everything that lists the native methods is made from the one table,
# bridge/methods.tsv, and the arguments each succeeds with,
# bridge/arguments.tsv, by cmake/method_table.py: method_table.h, the
# module-definition files and methods.txt, in the build's generated folder.
# It runs while configuring, which runs again when a table or the script
# changes; a bad row stops the configuration with its line. So does a method
# that lacks a step of README "Adding a method" (cmake/method_steps.py), with
# the step's name, and the configuration runs again when a file it reads changes.
function(zozudu_generate_method_table outdir)
  set(script "${CMAKE_SOURCE_DIR}/cmake/method_table.py")
  set(methods "${CMAKE_SOURCE_DIR}/bridge/methods.tsv")
  set(arguments "${CMAKE_SOURCE_DIR}/bridge/arguments.tsv")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${methods}" "${arguments}" "${script}")
  execute_process(COMMAND "${ZOZUDU_PYTHON}" "${script}" "${methods}" "${arguments}" "${outdir}"
                  RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "cmake/method_table.py: ${problem}")
  endif()

  set(steps "${CMAKE_SOURCE_DIR}/cmake/method_steps.py")
  file(GLOB wine_tests "${CMAKE_SOURCE_DIR}/tests/wine/*.cpp")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${steps}"
    "${CMAKE_SOURCE_DIR}/tests/unit/fault_sweep_test.cpp" "${CMAKE_SOURCE_DIR}/probe/probe.cpp"
    ${wine_tests} "${CMAKE_SOURCE_DIR}/java/qav/Native.java" "${CMAKE_SOURCE_DIR}/README.md")
  execute_process(COMMAND "${ZOZUDU_PYTHON}" "${steps}" "${CMAKE_SOURCE_DIR}"
                  RESULT_VARIABLE status ERROR_VARIABLE problem)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "A method lacks a step of README \"Adding a method\":\n${problem}")
  endif()
endfunction()
