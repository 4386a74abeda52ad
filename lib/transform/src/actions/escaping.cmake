# Escaping actions: GLib percent-encodes URLs; nlohmann-json reads and writes the query JSON.
if(NOT TARGET PkgConfig::GLIB)
  pkg_check_modules(GLIB REQUIRED IMPORTED_TARGET glib-2.0)
endif()
if(NOT TARGET nlohmann_json::nlohmann_json)
  find_package(nlohmann_json 3.10 REQUIRED)
endif()
target_link_libraries(vornalith_transform PRIVATE PkgConfig::GLIB PUBLIC nlohmann_json::nlohmann_json)
