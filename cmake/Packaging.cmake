# Debian packages, built with `cpack` in a build folder (the release build,
# or any other):
#
#   sunpole_<version>_amd64.deb      the programs, their manual pages and the
#                                    documentation
#   sunpole-dev_<version>_amd64.deb  the ephemeris library, its headers and
#                                    its CMake package
#
# Both are native packages (no Debian revision), so the version is the
# project's own.  The manual pages and the change logs are compressed in the
# package staging folder (cmake/CompressForDebian.cmake); `cmake --install`
# keeps them as they are.
#
# For Windows (the windows preset) a zip instead, sunpole-<version>-win64.zip:
# both .exe files, the page sunpole.html, README.txt and LICENSE.txt with CR
# LF line ends, at its top level.
#
# The page, sunpole.html, goes into the programs' package as
# /usr/share/sunpole/sunpole.html and into the zip beside the .exe files.
# SUNPOLE_PAGE says where it comes from:
#
#   AUTO   built here with emscripten (the web preset, configured and built
#          in page-web/ of this build folder) where emscripten and node are
#          installed; without them the packages hold no page
#   ON     the same, and emscripten and node are required
#   OFF    no page in the packages
#   PATH   the file PATH, a sunpole.html built before, installed as it is
if(SUNPOLE_FUZZ)
  return()
endif()
set(SUNPOLE_PAGE AUTO CACHE STRING
  "The page sunpole.html in the packages: AUTO, ON (built with emscripten), OFF, or the path of a built sunpole.html")
set(SUNPOLE_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
set(SUNPOLE_PAGE_FILE "")
if(SUNPOLE_PAGE STREQUAL "AUTO" OR SUNPOLE_PAGE STREQUAL "ON")
  find_program(SUNPOLE_PAGE_NODE node)
  if(EXISTS ${SUNPOLE_EMSCRIPTEN_TOOLCHAIN} AND SUNPOLE_PAGE_NODE)
    include(ExternalProject)
    # The web preset itself, in a folder of this build: the same cache
    # variables and environment as `cmake --preset web`.  The page's sources
    # are checked at every build, and only what changed is rebuilt.  Under
    # make the nested build shares the jobs of the outer one.
    if(CMAKE_GENERATOR MATCHES "Makefiles")
      set(page_build "$(MAKE)")
    else()
      set(page_build ${CMAKE_COMMAND} --build <BINARY_DIR>)
    endif()
    ExternalProject_Add(sunpole_page
      SOURCE_DIR ${PROJECT_SOURCE_DIR}
      BINARY_DIR ${PROJECT_BINARY_DIR}/page-web
      CONFIGURE_COMMAND ${CMAKE_COMMAND} -S <SOURCE_DIR> -B <BINARY_DIR> --preset web
        -G ${CMAKE_GENERATOR}
      BUILD_COMMAND ${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs ${page_build}
      BUILD_ALWAYS ON
      INSTALL_COMMAND ""
      BUILD_BYPRODUCTS ${PROJECT_BINARY_DIR}/page-web/sunpole.html
      LOG_CONFIGURE ON
      LOG_OUTPUT_ON_FAILURE ON)
    set(SUNPOLE_PAGE_FILE ${PROJECT_BINARY_DIR}/page-web/sunpole.html)
    message(STATUS "The page: sunpole.html built with emscripten in ${PROJECT_BINARY_DIR}/page-web")
  elseif(SUNPOLE_PAGE STREQUAL "ON")
    message(FATAL_ERROR "SUNPOLE_PAGE=ON needs emscripten and node to build sunpole.html "
      "(bash tools/install-deps.sh --package installs them), or SUNPOLE_PAGE=PATH of a built one")
  else()
    message(STATUS "The page: no emscripten or node, so no sunpole.html in the packages "
      "(bash tools/install-deps.sh --package installs them)")
  endif()
elseif(NOT SUNPOLE_PAGE STREQUAL "OFF")
  get_filename_component(SUNPOLE_PAGE_FILE "${SUNPOLE_PAGE}" ABSOLUTE)
  if(NOT EXISTS "${SUNPOLE_PAGE_FILE}" OR IS_DIRECTORY "${SUNPOLE_PAGE_FILE}")
    message(FATAL_ERROR "SUNPOLE_PAGE: ${SUNPOLE_PAGE} is not a file (AUTO, ON, OFF or the path of sunpole.html)")
  endif()
  message(STATUS "The page: ${SUNPOLE_PAGE_FILE}")
endif()

if(WIN32)
  if(SUNPOLE_PAGE_FILE)
    install(FILES ${SUNPOLE_PAGE_FILE} DESTINATION . COMPONENT windows)
  endif()
  configure_file(packaging/windows/README.txt ${PROJECT_BINARY_DIR}/README.txt @ONLY
    NEWLINE_STYLE CRLF)
  install(TARGETS ${PROJECT_NAME} sunpole-ephemeris RUNTIME DESTINATION . COMPONENT windows)
  configure_file(LICENSE ${PROJECT_BINARY_DIR}/LICENSE.txt @ONLY NEWLINE_STYLE CRLF)
  install(FILES ${PROJECT_BINARY_DIR}/README.txt ${PROJECT_BINARY_DIR}/LICENSE.txt DESTINATION .
    COMPONENT windows)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_NAME sunpole)
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_PACKAGE_FILE_NAME sunpole-${PROJECT_VERSION}-win64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
  set(CPACK_STRIP_FILES ON)
  # Only the files of the component windows, under the zip's own name.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_ALL windows)
  set(CPACK_ARCHIVE_WINDOWS_FILE_NAME ${CPACK_PACKAGE_FILE_NAME})
  include(CPack)
  return()
endif()

if(SUNPOLE_PAGE_FILE)
  install(FILES ${SUNPOLE_PAGE_FILE} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/sunpole
    COMPONENT programs)
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME sunpole)
set(CPACK_PACKAGE_VENDOR "sunpole maintainers")
set(CPACK_PACKAGE_CONTACT "sunpole maintainers <maintainers@users.noreply.c-seed-b7e5677d.example>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs dev)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The programs' dependencies (the C library) come from dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME sunpole)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION science)
set(CPACK_COMPONENT_PROGRAMS_DESCRIPTION
  "position angle P of the Sun's north pole, B0, L0 and the Carrington rotation
sunpole asks for a date and a UT time of day and prints the position angle P
of the Sun's north pole for that time and the following hours, in degrees
with eight decimals, as a console dialogue.

sunpole-ephemeris prints P, the heliographic latitude B0 and longitude L0 of
the disc centre and the Carrington rotation number for any instants or
ranges of instants as TSV, CSV or JSON, and draws the oriented solar disc
with its heliographic grid as a printable SVG page.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME sunpole-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEV_DESCRIPTION
  "ephemeris library of sunpole: P, B0 and L0 of the Sun (static, C++17)
The library behind sunpole: the Julian Date of a calendar date and a UT time,
the Sun's ecliptic longitude from an analytical theory with planetary and
lunar perturbations, a 63-term nutation series, the mean obliquity and the
orientation of the solar rotation axis, all in 80-bit extended precision.

This package holds the static library, its headers and a CMake package:
find_package(sunpole) gives the target sunpole::sunpole (libsunpole.a).")

set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/CompressForDebian.cmake)
include(CPack)
