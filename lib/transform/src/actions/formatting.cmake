# Formatting actions: the code formatters run in the formatter library's helper process; TOML is
# laid out here and checked with toml++ (header only) for its error messages.
if(NOT TARGET PkgConfig::TOMLPLUSPLUS)
  pkg_check_modules(TOMLPLUSPLUS REQUIRED IMPORTED_TARGET tomlplusplus)
endif()
target_link_libraries(vornalith_transform PRIVATE vornalith_formatter PkgConfig::TOMLPLUSPLUS)
