# The Linux package (Debian, made by CPack): the program as /usr/bin/tuvek-jamb-ai, its desktop entry and
# its icon in the hicolor theme at the usual sizes, made from the brand logo at build time. The package's
# dependencies are found by dpkg-shlibdeps from the program's libraries; the QML modules it loads at run
# time are found by scripts/package-linux.sh (qmlimportscanner) and handed to cpack.
#   bash scripts/package-linux.sh   →  dist/tuvek-jamb-ai_<version>_amd64.deb
set(_icon_sizes 16 22 24 32 48 64 128 256 512)
set(_hicolor ${CMAKE_CURRENT_BINARY_DIR}/icons/hicolor)
set(_icon_outputs)
set(_icon_args)
foreach(size IN LISTS _icon_sizes)
  list(APPEND _icon_outputs ${_hicolor}/${size}x${size}/apps/tuvek-jamb-ai.png)
  list(APPEND _icon_args --png ${size} ${_hicolor}/${size}x${size}/apps/tuvek-jamb-ai.png)
endforeach()
set(_icon_dirs)
foreach(size IN LISTS _icon_sizes)
  list(APPEND _icon_dirs ${_hicolor}/${size}x${size}/apps)
endforeach()
add_custom_command(OUTPUT ${_icon_outputs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_icon_dirs}
  COMMAND Python3::Interpreter ${TUVEK_ICON_TOOL} ${TUVEK_LOGO} ${_icon_args}
  DEPENDS ${TUVEK_LOGO} ${TUVEK_ICON_TOOL}
  COMMENT "Making the hicolor icons from the logo")
add_custom_target(tuvek_linux_icons ALL DEPENDS ${_icon_outputs})

include(GNUInstallDirs)
install(PROGRAMS $<TARGET_FILE:tuvek_jamb_app> DESTINATION ${CMAKE_INSTALL_BINDIR} RENAME tuvek-jamb-ai
        COMPONENT app)
# A renamed program is not a target install, which CPACK_STRIP_FILES would strip: it is stripped here.
install(CODE "if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_STRIP}\" \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/tuvek-jamb-ai\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()" COMPONENT app)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/linux/tuvek-jamb-ai.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT app)
foreach(size IN LISTS _icon_sizes)
  install(FILES ${_hicolor}/${size}x${size}/apps/tuvek-jamb-ai.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps COMPONENT app)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME tuvek-jamb-ai)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR TUVEK)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "JAMB UTME practice: past questions, timed and untimed")
set(CPACK_PACKAGE_DESCRIPTION
    "TUVEK JAMB AI is the desktop client of the TUVEK practice service for the JAMB UTME computer-based
test. Candidates sign in and practise past questions in a timed four-subject simulation or untimed,
with every answer kept on the computer until the service has it.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(TUVEK_PACKAGE_MAINTAINER "TUVEK <support@tuvekjamb.ng>" CACHE STRING "Maintainer of the Linux package")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${TUVEK_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${TUVEK_SHARE_WEB_URL})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_SOURCE_DIR}/dist)
set(CPACK_PACKAGE_DIRECTORY ${CMAKE_BINARY_DIR}/cpack)
include(CPack)
