# The one mapping from a failure to the words a candidate reads (every screen that shows a failure).
tuvek_add_test(tst_failure_words LABEL screens SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_failure_words.cpp
               LIBS tuvek_providers tuvek_testsupport)
