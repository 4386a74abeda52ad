# Read by the main build and the fuzz build alike.
set(vornalith_root ${CMAKE_CURRENT_LIST_DIR}/..)

# Node.js bundles the formatters and builds and embeds the page. The one scripts/setup installs into
# tools/node (when the machine has none new enough) comes first; any other must be as new as the page's
# package.json asks. The page's npm build runs with this one's folder first on PATH, so that a build
# started without make cannot take an older one.
file(READ ${vornalith_root}/web/package.json page_package)
string(JSON node_needed GET "${page_package}" engines node)
string(REGEX REPLACE "^>=" "" node_needed "${node_needed}")
function(vornalith_node_is_new_enough result candidate)
  execute_process(COMMAND ${candidate} --version OUTPUT_VARIABLE version RESULT_VARIABLE status
                  OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
  string(REGEX REPLACE "^v" "" version "${version}")
  if(NOT status EQUAL 0 OR version VERSION_LESS node_needed)
    set(${result} FALSE PARENT_SCOPE)
  endif()
endfunction()
find_program(NODE_EXECUTABLE node HINTS ${vornalith_root}/tools/node/node_modules/.bin
             VALIDATOR vornalith_node_is_new_enough)
if(NOT NODE_EXECUTABLE)
  message(FATAL_ERROR "The build needs Node.js ${node_needed} or newer and found none: run scripts/setup, which installs one.")
endif()
cmake_path(GET NODE_EXECUTABLE PARENT_PATH NODE_DIRECTORY)
