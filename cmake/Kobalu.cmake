# Shared build helpers.

# The application folder: all six programs land here, as an installation lays them out.
set(KOBALU_APP_DIR ${CMAKE_BINARY_DIR}/app)
set(KOBALU_TEST_BIN_DIR ${CMAKE_BINARY_DIR}/tests/bin)
# GStreamer plugins only the tests load (the test-pattern camera), through GST_PLUGIN_PATH.
set(KOBALU_TEST_GST_PLUGIN_DIR ${CMAKE_BINARY_DIR}/tests/gst-plugins)
file(MAKE_DIRECTORY ${KOBALU_APP_DIR})

# kobalu_program(<target>): puts an executable into the application folder.
function(kobalu_program target)
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KOBALU_APP_DIR})
endfunction()

# kobalu_test(<name> SOURCES ... LIBS ... [LABELS ...] [TIMEOUT s] [ENV ...] [LOCKS ...])
# One QtTest executable registered with CTest. Tests run inside the build tree
# with a private HOME/XDG folder, the C.UTF-8 locale and a fixed time zone.
# LOCKS names CTest resource locks: "programs" is taken by every test that
# runs companion programs (or stand-ins under their names) and by every test
# whose client quits, since a quitting client ends those programs by name.
function(kobalu_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV;LOCKS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE Qt5::Test ${T_LIBS})
  target_compile_definitions(${name} PRIVATE
    KOBALU_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    KOBALU_APP_DIR="${KOBALU_APP_DIR}"
    KOBALU_TEST_BIN_DIR="${KOBALU_TEST_BIN_DIR}"
    KOBALU_TEST_GST_PLUGIN_DIR="${KOBALU_TEST_GST_PLUGIN_DIR}")
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${KOBALU_TEST_BIN_DIR})
  add_test(NAME ${name} COMMAND ${name})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  set(home ${CMAKE_BINARY_DIR}/tests/home/${name})
  # A temporary folder per test also gives each test its own namespace of
  # shared-memory and semaphore keys, so single-instance checks of parallel
  # tests (and of programs running on the machine) never meet.
  file(MAKE_DIRECTORY ${home}/tmp)
  set_tests_properties(${name} PROPERTIES
    TIMEOUT ${T_TIMEOUT}
    LABELS "${T_LABELS}"
    RESOURCE_LOCK "${T_LOCKS}"
    ENVIRONMENT "TZ=Asia/Shanghai;LANG=C.UTF-8;LC_ALL=C.UTF-8;QTWEBENGINE_DISABLE_SANDBOX=1;HOME=${home};TMPDIR=${home}/tmp;XDG_CONFIG_HOME=${home}/.config;KOBALU_POLICY_STORE=${home}/policy.ini;${T_ENV}")
endfunction()
