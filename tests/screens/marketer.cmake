# The marketer programme: its service, session and messages (engine), and its screens' backends.
set(_marketer_support ${CMAKE_CURRENT_LIST_DIR}/tst_marketer_support.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_marketer_support.h)
tuvek_add_test(tst_marketer_service LABEL screens
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_marketer_service.cpp ${_marketer_support}
               LIBS tuvek_services tuvek_testsupport)
tuvek_add_test(tst_marketer_screens LABEL screens
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_marketer_screens.cpp ${_marketer_support}
               LIBS app tuvek_testsupport_ui)
