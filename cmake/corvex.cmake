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
endfunction()

# corvex_test(<name> SOURCES ... [DEPS ...])
# One GoogleTest program; its tests are listed with ctest when ctest runs, not at build time.
# Test code builds without optimisation: it halves the build and the libraries under test keep
# the optimisation of the build type.
function(corvex_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_main)
  target_compile_options(${name} PRIVATE -O0)
  target_compile_definitions(${name} PRIVATE
    CORVEX_TEST_DATA="${PROJECT_SOURCE_DIR}/tests/data"
    CORVEX_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8")
endfunction()

# corvex_bench(<name> SOURCES ... [DEPS ...])
function(corvex_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  find_package(benchmark REQUIRED)
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark benchmark::benchmark_main)
endfunction()
