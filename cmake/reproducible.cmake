# The release DLL is the same to the byte from any folder at any time.
#
# GNU ld stamps the PE header and the export directory with the time of the
# link, or with $SOURCE_DATE_EPOCH when that is set (and the PE checksum
# follows from them); the launcher sets it for every link of the module,
# whoever starts the build, to scripts/source-date-epoch.sh's time: the last
# commit's. The resource directory's stamp is 0 already (windres). The
# prefix map keeps the source folder's path out of anything the compiler
# writes (__FILE__, debug records), since each clone lives in its own folder.
function(zozudu_make_reproducible module objects)
  target_compile_options(${objects} PRIVATE "-ffile-prefix-map=${CMAKE_SOURCE_DIR}/=")
  execute_process(COMMAND "${CMAKE_SOURCE_DIR}/scripts/source-date-epoch.sh"
    OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE failed)
  if(failed)
    message(WARNING "No time for the DLL's stamps (not a git clone, no SOURCE_DATE_EPOCH): "
                    "it carries the time of its link")
    return()
  endif()
  set_property(TARGET ${module} PROPERTY CXX_LINKER_LAUNCHER
    "${CMAKE_COMMAND}" -E env "SOURCE_DATE_EPOCH=${epoch}")
  # lld 14 (the ARM64 DLL's linker) reads no SOURCE_DATE_EPOCH: it is told the time.
  if(ZOZUDU_ARM64)
    target_link_options(${module} PRIVATE "-Wl,-Xlink=-timestamp:${epoch}")
  endif()
endfunction()
