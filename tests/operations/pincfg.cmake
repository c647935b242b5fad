tarvex_add_test(test_pincfg_rules
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_pincfg_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_pincfg_PageRules.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_pincfg_Clipboard.cpp
  LIBS tarvex_operations
)
