# Examination aids and accessibility: the calculator, the time warnings, the display settings and the
# theme's contrast (tst_exam_aids); the accessibility walk and keyboard tour over every toured screen
# (tst_accessibility, on the tour's stops).
tuvek_add_test(tst_exam_aids LABEL screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_exam_aids.cpp
               LIBS app tuvek_testsupport_ui)
tuvek_add_test(tst_accessibility LABEL screens TIMEOUT 600 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_accessibility.cpp
               LIBS tuvek_tour_stops app tuvek_testsupport_ui)
set_tests_properties(tst_accessibility PROPERTIES COST 34)  # the longest: started first in parallel runs
# The crawler over the tour's states: every control pressed once with the mouse must show an effect.
tuvek_add_test(tst_crawler LABEL screens TIMEOUT 900 SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_crawler.cpp
               LIBS tuvek_tour_stops app tuvek_testsupport_ui)
set_tests_properties(tst_crawler PROPERTIES COST 40)
