# Included after project() (CMAKE_PROJECT_INCLUDE) by scripts/test-sanitized: the build of the unit
# tier under AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer, where any report
# ends the test program.
set(VORNALITH_SANITIZE_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
# -O1 and line tables only: two thirds of the compile time of -O2 -g, and every report still
# names its file and line.
string(APPEND CMAKE_C_FLAGS " -O1 -g1")
string(APPEND CMAKE_CXX_FLAGS " -O1 -g1")
add_compile_options(${VORNALITH_SANITIZE_FLAGS})
add_link_options(${VORNALITH_SANITIZE_FLAGS})

function(vornalith_sanitized_targets)
  # The formatter helper holds its own resident memory to a ceiling, which AddressSanitizer's shadow
  # memory and quarantine would fill; the runner that the tests link stays sanitized.
  if(TARGET vornalith-formatter)
    target_compile_options(vornalith-formatter PRIVATE -fno-sanitize=all)
    target_link_options(vornalith-formatter PRIVATE -fno-sanitize=all)
  endif()
  # Every program of the unit tier: the test programs of tests/ and the command-line tool that
  # tests/tools runs.
  get_property(unit_programs DIRECTORY ${PROJECT_SOURCE_DIR}/tests PROPERTY BUILDSYSTEM_TARGETS)
  add_custom_target(sanitized_unit_tests)
  add_dependencies(sanitized_unit_tests ${unit_programs} vornalith-invoke)
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL vornalith_sanitized_targets)
