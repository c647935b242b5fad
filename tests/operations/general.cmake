tarvex_add_test(test_operations_general
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tst_general_main.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_general_Rig.h
    ${CMAKE_CURRENT_LIST_DIR}/tst_general_Encoding.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_general_Transactions.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_verify_Checks.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_live_Control.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_feedback_Monitor.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_general_EndToEnd.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_general_NumberingBase.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tst_general_StartPort.cpp
  LIBS tarvex_operations tarvex_sim
)
