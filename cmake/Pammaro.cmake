# pammaro_library(<name> SOURCES ... [DEPS ...]): one static library per folder, entered in its layer
# (cmake/Layers.cmake).
function(pammaro_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/source)
  if(ARG_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  endif()
  file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR}/source ${CMAKE_CURRENT_SOURCE_DIR})
  pammaro_layer_of("${folder}" layer)
  if(layer GREATER -1)
    set_property(GLOBAL APPEND PROPERTY PAMMARO_LAYERED_LIBRARIES ${name})
    set_property(GLOBAL PROPERTY PAMMARO_LAYER_${name} ${layer})
    set_property(GLOBAL PROPERTY PAMMARO_FOLDER_${name} ${folder})
  endif()
endfunction()

# Class implementations register themselves from static binders, so programs link the
# class libraries whole: a class that only archives name must still be creatable.
function(pammaro_link_whole target)
  foreach(lib ${ARGN})
    target_link_libraries(${target} PRIVATE
      "-Wl,--whole-archive" "$<TARGET_FILE:${lib}>" "-Wl,--no-whole-archive" ${lib})
  endforeach()
endfunction()

# pammaro_test_environment(<test> [ALLOCATION_FAILURES]): the environment every test runs in, the sanitizer
# build's options included (the programs a test starts inherit them).
function(pammaro_test_environment name)
  cmake_parse_arguments(ARG "ALLOCATION_FAILURES" "" "" ${ARGN})
  set(environment "CI=1" "PAMMARO_NO_MESSAGE_BOX=1")
  if(PAMMARO_SANITIZE)
    # Mesa's software GL starts a thread a core, each with dynamic TLS: the leak checker's guess at a TLS header
    # (intercept_tls_get_addr) can then read a bogus range and crash its tracer, so it is off, as in the fuzz runs.
    set(asan_options "detect_leaks=1:intercept_tls_get_addr=0")
    if(ARG_ALLOCATION_FAILURES)
      string(APPEND asan_options ":allocator_may_return_null=1")
    endif()
    list(APPEND environment "ASAN_OPTIONS=${asan_options}" "UBSAN_OPTIONS=print_stacktrace=1"
      "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
  endif()
  set_property(TEST ${name} APPEND PROPERTY ENVIRONMENT ${environment})
endfunction()

# pammaro_test(<name> SOURCES ... LIBS ... [GL] [ALLOCATION_FAILURES]): one GoogleTest executable, registered
# with ctest. ALLOCATION_FAILURES: the tests make allocations fail, which under the sanitizers must answer
# null as the C library does rather than stop the program.
function(pammaro_test name)
  cmake_parse_arguments(ARG "GL;ALLOCATION_FAILURES" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  pammaro_link_whole(${name} ${ARG_LIBS})
  file(RELATIVE_PATH test_folder ${PROJECT_SOURCE_DIR}/tests ${CMAKE_CURRENT_SOURCE_DIR})
  if(test_folder IN_LIST PAMMARO_ENGINE_TEST_FOLDERS)
    string(REPLACE ";" "|" libs "${ARG_LIBS}")
    set_property(GLOBAL APPEND PROPERTY PAMMARO_ENGINE_TESTS "${name}|${libs}")
  endif()
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gtest_main GTest::gmock)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT 300)
  if(ARG_ALLOCATION_FAILURES)
    pammaro_test_environment(${name} ALLOCATION_FAILURES)
  else()
    pammaro_test_environment(${name})
  endif()
  if(ARG_GL)
    set_tests_properties(${name} PROPERTIES LABELS gl)
  endif()
endfunction()
