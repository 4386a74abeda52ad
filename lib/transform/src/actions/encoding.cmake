# Encoding actions: the HTML named character references are generated at build time from Python's
# copy of the WHATWG table; zlib (linked by the library) does the gzip work.
find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(TRANSFORM_ENTITY_TABLE ${CMAKE_CURRENT_BINARY_DIR}/generated/html_entity_table.inc)
add_custom_command(
  OUTPUT ${TRANSFORM_ENTITY_TABLE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_CURRENT_BINARY_DIR}/generated
  COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/src/actions/generate_html_entities.py ${TRANSFORM_ENTITY_TABLE}
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/src/actions/generate_html_entities.py
  COMMENT "Generating the HTML named character reference table"
  VERBATIM)
target_sources(vornalith_transform PRIVATE ${TRANSFORM_ENTITY_TABLE})
target_include_directories(vornalith_transform PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/generated)
