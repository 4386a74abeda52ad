# Data format conversions: libyaml reads and writes YAML; CSV is read by the table view's reader.
if(NOT TARGET PkgConfig::YAML)
  pkg_check_modules(YAML REQUIRED IMPORTED_TARGET yaml-0.1)
endif()
target_link_libraries(vornalith_transform PRIVATE PkgConfig::YAML vornalith_csv)
