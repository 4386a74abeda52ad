# cmake -DPACKAGE_JSON=web/package.json -DVERSION=<project version> -P scripts/check-page-version.cmake
# The page's package carries the program's version too (npm needs one); it must be the same.
file(READ ${PACKAGE_JSON} package)
string(JSON page_version GET "${package}" version)
if(NOT page_version STREQUAL VERSION)
  message(FATAL_ERROR "web/package.json has version ${page_version}, the program ${VERSION} (project() in CMakeLists.txt)")
endif()
message(STATUS "page version ${page_version} agrees")
