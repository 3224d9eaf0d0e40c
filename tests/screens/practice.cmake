# Practice screens: the question views, the exam keyboard, the jump sheet, setup and the practice screen.
set(_practice_server ${CMAKE_SOURCE_DIR}/tests/practice/tst_practice_controller_fixture.cpp
                     ${CMAKE_SOURCE_DIR}/tests/practice/tst_practice_controller_fixture.h)
tuvek_add_test(tst_question_views LABEL screens TIMEOUT 60
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_question_views.cpp LIBS app tuvek_testsupport_ui)
tuvek_add_test(tst_exam_keyboard LABEL screens TIMEOUT 60
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_exam_keyboard.cpp LIBS app tuvek_testsupport_ui)
tuvek_add_test(tst_practice_setup LABEL screens TIMEOUT 120
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_practice_setup.cpp ${_practice_server} LIBS app tuvek_testsupport_ui)
# The practice screen's program: its keys, dialogs and saving, and the examination aids on the page.
tuvek_add_test(tst_practice_screen LABEL screens TIMEOUT 300
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/PracticeScreenTest.h ${CMAKE_CURRENT_LIST_DIR}/tst_practice_screen.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/tst_practice_aids.cpp ${CMAKE_CURRENT_LIST_DIR}/tst_practice_exam.cpp
                       ${CMAKE_CURRENT_LIST_DIR}/tst_practice_pictures.cpp
                       ${_practice_server} LIBS app tuvek_testsupport_ui)
tuvek_add_test(tst_question_image_cache LABEL screens TIMEOUT 60
               SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_question_image_cache.cpp ${_practice_server} LIBS app tuvek_testsupport_ui)
