tarvex_add_test(test_operations_pins
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_pins_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_pins_WireEncoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_events_Model.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_scheduler_Operations.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_pins_Transactions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_events_Transactions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_pins_Simulated.cpp
  LIBS tarvex_operations tarvex_sim
)
