# The layers of the program, bottom to top. core, models, services and providers are UI-free static
# libraries (Qt Core and Network, QCoro, the keychain: never Qt Gui, Quick or Qml); each links only the layers
# below it. The UI library `app` (shell/, features/, widgets/) links them all.
#
# Every layer's headers are reached through an include root of its own in the build tree, holding one link
# to the layer's folder (build/layers/core/core -> core/). A library sees only the roots of what it links,
# so `#include "features/..."` from services/ does not compile. tuvek_check_layer() also refuses includes
# that climb out of the folder ("../") and UI modules of Qt in a UI-free layer.

set(TUVEK_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# tuvek_layer_sources(<out-var> <folder>...): the C++ sources of folders, sorted.
function(tuvek_layer_sources out)
  set(_all)
  foreach(d IN LISTS ARGN)
    file(GLOB_RECURSE _s CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.h)
    list(APPEND _all ${_s})
  endforeach()
  list(SORT _all)
  set(${out} ${_all} PARENT_SCOPE)
endfunction()

# tuvek_layer_include_root(<target> <folder>...): gives the target an include root that shows only these
# folders (paths below the source tree), each under its last name: "tests/support" as "support/...".
function(tuvek_layer_include_root target)
  set(_root ${TUVEK_LAYER_ROOT}/${target})
  file(MAKE_DIRECTORY ${_root})
  foreach(d IN LISTS ARGN)
    get_filename_component(_name ${d} NAME)
    if(NOT EXISTS ${_root}/${_name})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${d} ${_root}/${_name} SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} PUBLIC ${_root})
endfunction()

# tuvek_check_layer(<target> UI_FREE|UI <sources>...): a build step of the target that fails on an include
# climbing out of the tree and, for a UI-free layer, on any include of Qt's UI modules.
function(tuvek_check_layer target kind)
  set(_stamp ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer_check.stamp)
  set(_list ${CMAKE_CURRENT_BINARY_DIR}/${target}_layer_check.files)
  string(REPLACE ";" "\n" _lines "${ARGN}")
  file(CONFIGURE OUTPUT ${_list} CONTENT "${_lines}\n")
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DKIND=${kind} -DFILES=${_list} -DSTAMP=${_stamp}
            -P ${CMAKE_SOURCE_DIR}/cmake/CheckLayer.cmake
    DEPENDS ${ARGN} ${CMAKE_SOURCE_DIR}/cmake/CheckLayer.cmake
    COMMENT "Checking the includes of ${target}"
    VERBATIM)
  add_custom_target(${target}_layer_check DEPENDS ${_stamp})
  add_dependencies(${target} ${target}_layer_check)
endfunction()

# tuvek_add_layer(<target> FOLDER <folder> [DEPS <targets>...]): one UI-free layer.
function(tuvek_add_layer target)
  cmake_parse_arguments(L "" "FOLDER" "DEPS" ${ARGN})
  tuvek_layer_sources(_src ${L_FOLDER})
  add_library(${target} STATIC ${_src})
  tuvek_layer_include_root(${target} ${L_FOLDER})
  target_link_libraries(${target} PUBLIC ${L_DEPS})
  tuvek_check_layer(${target} UI_FREE ${_src})
endfunction()

tuvek_add_layer(tuvek_core FOLDER core DEPS
  Qt6::Core Qt6::Network QCoro6::Core QCoro6::Network Qt6Keychain::Qt6Keychain)
target_include_directories(tuvek_core PUBLIC ${CMAKE_BINARY_DIR}/generated)
tuvek_add_layer(tuvek_models FOLDER models DEPS tuvek_core)
tuvek_add_layer(tuvek_services FOLDER services DEPS tuvek_models)
tuvek_add_layer(tuvek_providers FOLDER providers DEPS tuvek_services)
