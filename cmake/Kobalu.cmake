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
# One QtTest executable registered with CTest. Names follow one scheme: the
# file tst_foo_bar.cpp (the first source) is the target and test tst_foo_bar,
# its class tst_FooBar. Tests run inside the build tree
# with a private HOME/XDG folder, the C.UTF-8 locale and a fixed time zone.
# LOCKS names CTest resource locks: "programs" is taken by every test that
# runs companion programs (or stand-ins under their names) and by every test
# whose client quits, since a quitting client ends those programs by name.
function(kobalu_test name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;ENV;LOCKS" ${ARGN})
  list(GET T_SOURCES 0 main)
  if(NOT name MATCHES "^tst_" OR NOT main STREQUAL "${name}.cpp")
    message(FATAL_ERROR "test ${name}: the target is named after its file tst_<name>.cpp")
  endif()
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

# ---- The client's layers ----------------------------------------------------
# Each layer of the client is a library. Its headers, and only those, are
# published under <build>/layers/<layer>/ with their paths below clientapp/
# ("Utils/Utils.h"), and that folder is the layer's public include directory.
# A layer sees its own headers and those of the layers it links, never those of
# a layer above it: an include against the order of the layers does not compile.
set(KOBALU_CLIENT_DIR ${CMAKE_SOURCE_DIR}/clientapp)

# kobalu_layer(<name> [OBJECT] LINK <library>...): the library of one layer,
# linked to the layers and packages below it.
function(kobalu_layer name)
  cmake_parse_arguments(L "OBJECT" "" "LINK" ${ARGN})
  if(L_OBJECT)
    add_library(${name} OBJECT)
  else()
    add_library(${name} STATIC)
  endif()
  target_include_directories(${name} PUBLIC ${CMAKE_BINARY_DIR}/layers/${name})
  target_link_libraries(${name} PUBLIC ${L_LINK})
endfunction()

# kobalu_layer_sources(<target> <folder> <file>...): the files of one folder
# of clientapp/ that belong to <target>, a layer or the program. Each header
# gets a forwarding header in the target's published folder.
function(kobalu_layer_sources target folder)
  set(root ${CMAKE_BINARY_DIR}/layers/${target}/${folder})
  foreach(file IN LISTS ARGN)
    set(path ${KOBALU_CLIENT_DIR}/${folder}/${file})
    target_sources(${target} PRIVATE ${path})
    if(file MATCHES "\\.h$")
      file(CONFIGURE OUTPUT ${root}/${file} CONTENT "#pragma once\n#include \"${path}\"\n")
      set_property(GLOBAL APPEND PROPERTY KOBALU_PUBLISHED_HEADERS ${root}/${file})
    endif()
  endforeach()
  get_property(scheduled GLOBAL PROPERTY KOBALU_PRUNE_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY KOBALU_PRUNE_SCHEDULED TRUE)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _kobalu_prune_published_headers)
  endif()
endfunction()

# At the end of the configuration: a header taken off its layer's list stops
# being reachable.
function(_kobalu_prune_published_headers)
  get_property(published GLOBAL PROPERTY KOBALU_PUBLISHED_HEADERS)
  file(GLOB_RECURSE present ${CMAKE_BINARY_DIR}/layers/*.h)
  foreach(file IN LISTS present)
    if(NOT file IN_LIST published)
      file(REMOVE ${file})
    endif()
  endforeach()
endfunction()
