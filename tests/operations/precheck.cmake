tarvex_add_test(test_operations_precheck
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_write_Precheck.cpp
  LIBS tarvex_operations tarvex_sim
)
