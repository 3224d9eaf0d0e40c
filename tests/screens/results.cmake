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
# Server text on the practice and review screens: one table through both.
tuvek_add_test(tst_question_text_screens LABEL screens TIMEOUT 180
               SOURCES tst_question_text_screens.cpp ${CMAKE_SOURCE_DIR}/tests/practice/tst_practice_controller_fixture.cpp
                       ${CMAKE_SOURCE_DIR}/tests/practice/tst_practice_controller_fixture.h
               LIBS app tuvek_testsupport_ui)
