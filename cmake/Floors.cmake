# The floors of the program, one library each.
#
# Every include of the program's own headers names the floor's folder, "base/Error.h". A floor
# reaches its headers through an include root of its own in the build tree,
# floors/<floor>/, which holds a single link, floors/<floor>/<floor> -> the floor's folder.
# A target's search path is the roots of the floors it links, so it finds its own floor and
# those below it; an include of any other floor fails with "No such file".
#
# The core's floors link Qt Core and Qt Gui only. <QWidget> is then not on their search path,
# but Qt's root include folder would still reach <QtWidgets/QWidget>, so the core's floors
# search floors/no-widgets first, where every Qt Widgets header stops the build.

set(VANTORIX_FLOOR_ROOTS ${CMAKE_BINARY_DIR}/floors)
set(VANTORIX_CORE_DIR ${CMAKE_SOURCE_DIR}/src/core)

# The search path of a file on a floor of the core: the Widgets stand-ins and the warnings.
set(no_widgets ${VANTORIX_FLOOR_ROOTS}/no-widgets)
set(no_widgets_stub ${no_widgets}/widgets-in-the-core.h)
file(CONFIGURE OUTPUT ${no_widgets_stub} CONTENT
  "#error \"Qt Widgets is for the views in src/ui; the core links Qt Core and Qt Gui only\"\n")
get_target_property(qt_widgets_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
list(FILTER qt_widgets_dirs INCLUDE REGEX "/QtWidgets$")
foreach(qt_widgets_dir IN LISTS qt_widgets_dirs)
  file(GLOB_RECURSE qt_widgets_headers RELATIVE ${qt_widgets_dir} ${qt_widgets_dir}/*)
  foreach(header IN LISTS qt_widgets_headers)
    if(NOT EXISTS ${no_widgets}/QtWidgets/${header})
      get_filename_component(header_dir ${no_widgets}/QtWidgets/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${header_dir})
      file(CREATE_LINK ${no_widgets_stub} ${no_widgets}/QtWidgets/${header} SYMBOLIC)
    endif()
  endforeach()
endforeach()
add_library(vantorix_core_floor INTERFACE)
target_include_directories(vantorix_core_floor INTERFACE ${no_widgets})
target_link_libraries(vantorix_core_floor INTERFACE vantorix_warnings)

# vantorix_floor(<floor> [DIR <folder>] [VIEWS] [LINKS <targets>...] [PRIVATE <targets>...])
# Makes the library vantorix_<floor> of every source under <folder> (src/core/<floor> by
# default), linking LINKS publicly and PRIVATE privately. VIEWS marks the views' floor, which
# may use Qt Widgets. A core floor's library also compiles each of its headers once with its
# own search path, so a header that only a higher floor includes cannot reach above its floor.
function(vantorix_floor floor)
  cmake_parse_arguments(PARSE_ARGV 1 arg "VIEWS" "DIR" "LINKS;PRIVATE")
  if(NOT arg_DIR)
    set(arg_DIR ${VANTORIX_CORE_DIR}/${floor})
  endif()
  set(root ${VANTORIX_FLOOR_ROOTS}/${floor})
  file(MAKE_DIRECTORY ${root})
  file(CREATE_LINK ${arg_DIR} ${root}/${floor} SYMBOLIC)

  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${arg_DIR}/*.cpp)
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${arg_DIR}/*.h)
  # A relative include ("../mix/Mixing.h") would go around the search path.
  foreach(file IN LISTS sources headers)
    file(STRINGS ${file} relative REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\.")
    if(relative)
      file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${file})
      message(SEND_ERROR "${shown}: ${relative}: name the folder, \"<floor>/<file>\", "
        "instead of a path relative to the file")
    endif()
  endforeach()

  set(target vantorix_${floor})
  if(arg_VIEWS)
    add_library(${target} STATIC ${sources} ${headers})
    target_link_libraries(${target} PRIVATE vantorix_warnings ${arg_PRIVATE})
  else()
    set(each_header "")
    foreach(header IN LISTS headers)
      file(RELATIVE_PATH header ${arg_DIR} ${header})
      string(APPEND each_header "#include \"${floor}/${header}\"\n")
    endforeach()
    set(headers_source ${VANTORIX_FLOOR_ROOTS}/${floor}-headers.cpp)
    file(CONFIGURE OUTPUT ${headers_source} CONTENT "${each_header}" @ONLY)
    add_library(${target} STATIC ${sources} ${headers} ${headers_source})
    target_link_libraries(${target} PUBLIC Qt6::Core Qt6::Gui
      PRIVATE vantorix_core_floor ${arg_PRIVATE})
  endif()
  target_include_directories(${target} PUBLIC ${root})
  target_link_libraries(${target} PUBLIC ${arg_LINKS})
endfunction()

# Every folder of the core is one of the floors named.
function(vantorix_check_floors)
  file(GLOB entries CONFIGURE_DEPENDS RELATIVE ${VANTORIX_CORE_DIR} ${VANTORIX_CORE_DIR}/*)
  foreach(entry IN LISTS entries)
    if(NOT entry IN_LIST ARGN)
      message(SEND_ERROR "src/core/${entry} is not one of the floors in CMakeLists.txt")
    endif()
  endforeach()
endfunction()
