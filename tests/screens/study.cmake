# After the examination: the pace cue on the practice screen and its setting, the time analysis on the
# results, the drill started from the review, and the home screen's study entries.
tuvek_add_test(tst_study_screens LABEL screens TIMEOUT 300
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_study_screens.cpp
                       ${CMAKE_SOURCE_DIR}/tests/practice/tst_practice_controller_fixture.cpp
                       ${CMAKE_SOURCE_DIR}/tests/practice/tst_practice_controller_fixture.h
               LIBS app tuvek_testsupport_ui)
