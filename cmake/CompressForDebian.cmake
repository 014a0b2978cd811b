# Run by CPack in the staging folder of the packages, before they are built:
# compresses the manual pages and the change logs with gzip -9n (no name and
# no time stamp in the header), as Debian packages carry them.
find_program(SUNPOLE_GZIP gzip REQUIRED)
file(GLOB_RECURSE staged LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*")
foreach(file IN LISTS staged)
  if(file MATCHES "/share/man/man[1-9]/[^/]+\\.[1-9]$" OR file MATCHES "/share/doc/[^/]+/changelog$")
    execute_process(COMMAND ${SUNPOLE_GZIP} -9nf ${file} RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
      message(FATAL_ERROR "gzip -9n ${file} failed")
    endif()
  endif()
endforeach()
