# karuneda_add_test(NAME name SOURCES a.cpp ... [LIBS lib ...] [GUI])
# Builds one QtTest binary and registers it with CTest. GUI tests run on the
# offscreen platform so they need no display.
function(karuneda_add_test)
  cmake_parse_arguments(T "GUI" "NAME" "SOURCES;LIBS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  set_target_properties(${T_NAME} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  target_link_libraries(${T_NAME} PRIVATE Qt6::Test karuneda_testsupport ${T_LIBS})
  set(gui_libs karuneda_shell karuneda_guitestsupport karuneda_reports karuneda_masters
    karuneda_slips karuneda_statements karuneda_report_tool)
  set(network_libs karuneda_servicetestsupport)
  set(links_gui ${T_GUI})
  set(links_network OFF)
  foreach(lib IN LISTS T_LIBS)
    if(lib IN_LIST gui_libs)
      set(links_gui ON)
    endif()
    if(lib IN_LIST network_libs)
      set(links_network ON)
    endif()
  endforeach()
  # The tests without widgets carry the label "core" and build together as
  # karuneda_core_tests: the test command runs them once more under the sanitizers.
  if(NOT TARGET karuneda_core_tests)
    add_custom_target(karuneda_core_tests)
  endif()
  set(labels "")
  if(links_gui)
    karuneda_use_pch(${T_NAME} TEST_GUI)
  else()
    if(links_network)
      karuneda_use_pch(${T_NAME} TEST_NETWORK)
    else()
      karuneda_use_pch(${T_NAME} TEST_CORE)
    endif()
    add_dependencies(karuneda_core_tests ${T_NAME})
    set(labels core)
  endif()
  # A test class's moc output is included by its source; the file AUTOMOC adds for the
  # rest is empty, and loading the precompiled headers into it would cost seconds.
  set_source_files_properties(
    ${CMAKE_CURRENT_BINARY_DIR}/${T_NAME}_autogen/mocs_compilation.cpp
    PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
  add_test(NAME ${T_NAME} COMMAND ${T_NAME})
  set(env "QT_QPA_PLATFORM=offscreen" "LC_ALL=C.UTF-8")
  set_tests_properties(${T_NAME} PROPERTIES ENVIRONMENT "${env}" TIMEOUT 300
                       LABELS "${labels}")
endfunction()
