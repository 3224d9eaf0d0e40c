# The home, messages, welcome and documents screens and their services.
set(_home_fixture ${CMAKE_CURRENT_LIST_DIR}/HomeFixture.cpp ${CMAKE_CURRENT_LIST_DIR}/HomeFixture.h)
foreach(t tst_home tst_home_screen tst_inbox tst_inbox_screens tst_entry_screens tst_welcome tst_documents)
  tuvek_add_test(${t} LABEL screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/${t}.cpp ${_home_fixture}
                 LIBS app tuvek_testsupport_ui)
endforeach()
