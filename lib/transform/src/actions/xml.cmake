# XML actions: libxml2's streaming reader checks that a document is well-formed.
if(NOT TARGET PkgConfig::LIBXML2)
  pkg_check_modules(LIBXML2 REQUIRED IMPORTED_TARGET libxml-2.0)
endif()
target_link_libraries(vornalith_transform PRIVATE PkgConfig::LIBXML2)
