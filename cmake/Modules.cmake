# Every module is one static library built from one folder. Its link dependencies, declared
# once with USES (or target_link_libraries), are also the table of what its sources may
# include: a module includes itself and what lies below it in the link graph. Before any
# compile, scripts/check-layers.sh reads that table and fails on a wrong-way include.

# bt_module(TARGET FOLDER [USES module...] [LIBS external...] [EXCLUDE file...])
# FOLDER is relative to src/; its .cpp files (not those of subfolders) make the library.
function(bt_module target folder)
  cmake_parse_arguments(M "" "" "USES;LIBS;EXCLUDE" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${folder}/*.cpp)
  foreach(x ${M_EXCLUDE})
    list(REMOVE_ITEM srcs ${PROJECT_SOURCE_DIR}/src/${folder}/${x})
  endforeach()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${target} PUBLIC ${M_USES} ${M_LIBS})
  bt_layered(${target} src/${folder})
endfunction()

# Puts a target made elsewhere (a level's own CMakeLists, a test program) under the check.
# DIR is relative to the repo; RECURSE also checks its subfolders (test folders).
function(bt_layered target dir)
  cmake_parse_arguments(M "RECURSE" "" "" ${ARGN})
  set_property(TARGET ${target} PROPERTY BT_DIR ${dir})
  set_property(TARGET ${target} PROPERTY BT_RECURSE ${M_RECURSE})
  set_property(GLOBAL APPEND PROPERTY BT_LAYERED ${target})
  bt_own_warnings(${target})
endfunction()

# The include folders a target may use: its own and those of every module it links, through
# interface libraries too.
function(_bt_reachable target out)
  set(seen ${${out}})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    get_target_property(deps ${target} INTERFACE_LINK_LIBRARIES)
  else()
    get_target_property(deps ${target} LINK_LIBRARIES)
  endif()
  get_target_property(dir ${target} BT_DIR)
  if(dir AND dir MATCHES "^src/(.*)$")
    list(APPEND seen ${CMAKE_MATCH_1})
  endif()
  if(deps)
    foreach(dep ${deps})
      if(TARGET ${dep})
        get_target_property(imported ${dep} IMPORTED)
        if(NOT imported AND NOT "${dep}" IN_LIST visited)
          list(APPEND visited ${dep})
          set(sub ${seen})
          _bt_reachable(${dep} sub)
          set(seen ${sub})
        endif()
      endif()
    endforeach()
  endif()
  list(REMOVE_DUPLICATES seen)
  set(${out} ${seen} PARENT_SCOPE)
  set(visited ${visited} PARENT_SCOPE)
endfunction()

# Writes the table and makes every checked target wait for the check. Called once, last.
function(bt_check_layers)
  get_property(targets GLOBAL PROPERTY BT_LAYERED)
  set(table "")
  set(inputs "")
  foreach(t ${targets})
    get_target_property(dir ${t} BT_DIR)
    get_target_property(rec ${t} BT_RECURSE)
    set(visited "")
    set(uses "")
    _bt_reachable(${t} uses)
    list(SORT uses)
    list(JOIN uses " " uses)
    if(dir MATCHES "^src/(.*)$")
      set(prefix ${CMAKE_MATCH_1})
    else()
      set(prefix "-")
    endif()
    if(rec)
      set(rec 1)
      file(GLOB_RECURSE files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    else()
      set(rec 0)
      file(GLOB files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${dir}/*.h ${PROJECT_SOURCE_DIR}/${dir}/*.cpp)
    endif()
    list(APPEND inputs ${files})
    string(APPEND table "${dir} ${prefix} ${rec} ${uses}\n")
  endforeach()
  set(tableFile ${PROJECT_BINARY_DIR}/layers.txt)
  file(WRITE ${tableFile}.new "${table}")
  file(COPY_FILE ${tableFile}.new ${tableFile} ONLY_IF_DIFFERENT)
  set(stamp ${PROJECT_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${stamp}
    COMMAND bash ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh ${tableFile} ${PROJECT_SOURCE_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${stamp}
    DEPENDS ${inputs} ${tableFile} ${PROJECT_SOURCE_DIR}/scripts/check-layers.sh
    COMMENT "Checking that every include goes down the layers"
    VERBATIM)
  add_custom_target(btlayers DEPENDS ${stamp})
  foreach(t ${targets})
    add_dependencies(${t} btlayers)
  endforeach()
endfunction()

# -Wall -Wextra for the project's own code, as errors unless BADGETRAIL_WERROR is off.
function(bt_own_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${BADGETRAIL_WERROR}>:-Werror>)
endfunction()
