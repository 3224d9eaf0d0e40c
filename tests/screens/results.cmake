# The results, review and history screens.
set(_results_fixture ${CMAKE_CURRENT_SOURCE_DIR}/ResultsFixture.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ResultsFixture.h)
tuvek_add_test(tst_history_decoding LABEL screens SOURCES tst_history_decoding.cpp
               LIBS tuvek_providers tuvek_testsupport)
tuvek_add_test(tst_results_screen LABEL screens SOURCES tst_results_screen.cpp ${_results_fixture}
               LIBS app tuvek_testsupport_ui)
tuvek_add_test(tst_review_screen LABEL screens SOURCES tst_review_screen.cpp ${_results_fixture}
               LIBS app tuvek_testsupport_ui)
tuvek_add_test(tst_history_screens LABEL screens SOURCES tst_history_screens.cpp ${_results_fixture}
               LIBS app tuvek_testsupport_ui)
