# Helpers that keep every folder's CMakeLists short and alike.

# corvex_library(<target> SOURCES ... [DEPS ...])
# A static library of plain C++; headers are included from the repository root
# ("engine/model/element_record.h").
function(corvex_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  if(ARG_DEPS)
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  endif()
endfunction()

# corvex_ui_library(<target> SOURCES ... [DEPS ...])
# A library under a ui/ folder: the only place besides apps/ that links Qt.
function(corvex_ui_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTOUIC ON AUTORCC ON)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Widgets Qt6::PrintSupport ${ARG_DEPS})
  target_precompile_headers(${target} REUSE_FROM ui_pch)
endfunction()

# corvex_test(<name> SOURCES ... [DEPS ...])
# One GoogleTest program; its tests are listed with ctest when ctest runs, not at build time.
# Tests find their paths at run time (tests/support/test_paths.h), never through compile
# definitions, so the objects of one commit are the same in every clone.
# Test code builds without optimisation: it halves the build and the libraries under test keep
# the optimisation of the build type.
function(corvex_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD OFF)
  corvex_test_settings(${name})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_main)
  if(ARG_DEPS MATCHES "_ui|Qt6::")
    target_precompile_headers(${name} REUSE_FROM test_ui_pch)
  else()
    target_precompile_headers(${name} REUSE_FROM test_pch)
  endif()
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# What every test program's sources are compiled with; the precompiled headers of the tests are
# made with the same, or the compiler would not take them.
function(corvex_test_settings target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE -O0)
  if(CORVEX_SANITIZE)
    # The libraries under test are checked; checking the tests' own code as well would double
    # their build for little gain.
    target_compile_options(${target} PRIVATE -fno-sanitize=all)
  endif()
endfunction()

# The headers that every test, and every window, starts with: parsed once for all of them.
set(CORVEX_TEST_HEADERS <gtest/gtest.h> <gmock/gmock.h> <filesystem> <string> <vector>)
set(CORVEX_QT_HEADERS <QApplication> <QDialog> <QImage> <QMenu> <QPainter> <QTimer> <QWidget>)

function(corvex_precompiled_headers)
  if(CORVEX_TESTS)
    add_library(test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
    corvex_test_settings(test_pch)
    target_link_libraries(test_pch PRIVATE GTest::gtest GTest::gmock)
    target_precompile_headers(test_pch PRIVATE ${CORVEX_TEST_HEADERS})
  endif()
  if(CORVEX_UI)
    add_library(ui_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
    target_link_libraries(ui_pch PRIVATE Qt6::Widgets Qt6::PrintSupport)
    target_precompile_headers(ui_pch PRIVATE ${CORVEX_QT_HEADERS})
  endif()
  if(CORVEX_TESTS AND CORVEX_UI)
    add_library(test_ui_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled.cpp)
    corvex_test_settings(test_ui_pch)
    target_link_libraries(test_ui_pch PRIVATE GTest::gtest GTest::gmock Qt6::Widgets
                                              Qt6::PrintSupport)
    target_precompile_headers(test_ui_pch PRIVATE ${CORVEX_TEST_HEADERS} ${CORVEX_QT_HEADERS})
  endif()
endfunction()

# corvex_bench(<name> SOURCES ... [DEPS ...])
function(corvex_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
