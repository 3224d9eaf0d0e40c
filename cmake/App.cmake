# The compiled app's screens: the program's top (shell/), the screens (features/) and the shared screen
# elements (widgets/), as one static library with one QML module, over the UI-free layers of Layers.cmake.
# Sources are collected by folder so that adding a file needs no edit here.
set(_app_dirs shell features widgets)
set(_app_sources)
set(_app_qml)
foreach(d IN LISTS _app_dirs)
  file(GLOB_RECURSE _s CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR}
       ${CMAKE_SOURCE_DIR}/${d}/*.cpp ${CMAKE_SOURCE_DIR}/${d}/*.h)
  file(GLOB_RECURSE _q CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${d}/*.qml)
  list(APPEND _app_sources ${_s})
  list(APPEND _app_qml ${_q})
endforeach()
list(SORT _app_sources)
list(SORT _app_qml)

add_library(app STATIC)
tuvek_layer_include_root(app ${_app_dirs})
# The generated QML type registrations include each registered header by its file name alone.
set(_app_header_dirs)
foreach(s IN LISTS _app_sources)
  get_filename_component(_d ${CMAKE_SOURCE_DIR}/${s} DIRECTORY)
  list(APPEND _app_header_dirs ${_d})
endforeach()
list(REMOVE_DUPLICATES _app_header_dirs)
target_include_directories(app PRIVATE ${_app_header_dirs})
target_link_libraries(app PUBLIC
  tuvek_providers Qt6::Gui Qt6::Qml Qt6::Quick Qt6::QuickControls2 QCoro6::Qml)
set(_app_abs)
foreach(s IN LISTS _app_sources)
  list(APPEND _app_abs ${CMAKE_SOURCE_DIR}/${s})
endforeach()
tuvek_check_layer(app UI ${_app_abs})

# Linux: the X server's answers for the renderer probe (xcb) and the font configuration (fontconfig).
if(UNIX AND NOT APPLE)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(TUVEK_XCB IMPORTED_TARGET xcb)
  pkg_check_modules(TUVEK_FONTCONFIG IMPORTED_TARGET fontconfig)
  if(TUVEK_XCB_FOUND)
    target_link_libraries(app PRIVATE PkgConfig::TUVEK_XCB)
    target_compile_definitions(app PRIVATE TUVEK_HAS_XCB)
  endif()
  if(TUVEK_FONTCONFIG_FOUND)
    target_link_libraries(app PRIVATE PkgConfig::TUVEK_FONTCONFIG)
    target_compile_definitions(app PRIVATE TUVEK_HAS_FONTCONFIG)
  endif()
endif()

# QML files marked as singletons carry "pragma Singleton" on their first line.
foreach(q IN LISTS _app_qml)
  file(STRINGS ${CMAKE_SOURCE_DIR}/${q} _first LIMIT_COUNT 1)
  if(_first MATCHES "pragma Singleton")
    set_source_files_properties(${q} PROPERTIES QT_QML_SINGLETON_TYPE TRUE)
  endif()
endforeach()

file(GLOB_RECURSE _app_assets CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/assets/*)

qt_add_qml_module(app
  URI Tuvek
  VERSION 1.0
  SOURCES ${_app_sources}
  QML_FILES ${_app_qml}
  RESOURCES ${_app_assets}
)

# Fonts fetched by the install script (Poppins) and Debian's Material Icons, compiled in when present.
set(TUVEK_FONT_DIR "${CMAKE_SOURCE_DIR}/build/fonts" CACHE PATH "Folder with the Poppins TTF files")
set(_fonts)
file(GLOB _poppins ${TUVEK_FONT_DIR}/Poppins-*.ttf)
foreach(f IN LISTS _poppins)
  get_filename_component(_n ${f} NAME)
  set_source_files_properties(${f} PROPERTIES QT_RESOURCE_ALIAS fonts/${_n})
  list(APPEND _fonts ${f})
endforeach()
set(_icons /usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf)
if(EXISTS ${_icons})
  set_source_files_properties(${_icons} PROPERTIES QT_RESOURCE_ALIAS fonts/MaterialIcons-Regular.ttf)
  list(APPEND _fonts ${_icons})
endif()
if(NOT _poppins)
  message(WARNING "Poppins fonts not found in ${TUVEK_FONT_DIR}; run scripts/install.sh")
endif()
if(_fonts)
  # Stored as they are (not compressed): the font database and FreeType read them in place from the
  # program's image instead of keeping copies on the heap.
  qt_add_resources(app tuvek_fonts PREFIX "/" FILES ${_fonts} OPTIONS --no-compress)
endif()
