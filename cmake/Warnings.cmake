# Warnings for our own targets; -Werror when CI asks for it.
add_compile_options(-Wall -Wextra -Wno-unused-parameter)
if(TESSERA_WERROR)
  add_compile_options(-Werror)
  # GCC 12 reports these from inside the standard library at -O2 where nothing is
  # wrong; they stay warnings. AddressSanitizer checks the real thing in the tests.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-error=array-bounds -Wno-error=stringop-overflow -Wno-error=stringop-overread
      -Wno-error=restrict)
  endif()
endif()
if(TESSERA_FUZZ)
  # Every library a fuzz target links is instrumented for coverage and checked.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TESSERA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# Adds every subfolder of the current folder that has its own CMakeLists.txt,
# so that each facility or test folder can be added without touching this list.
macro(tessera_add_subfolders)
  file(GLOB _children LIST_DIRECTORIES true RELATIVE "${CMAKE_CURRENT_SOURCE_DIR}" "${CMAKE_CURRENT_SOURCE_DIR}/*")
  list(SORT _children)
  foreach(_child IN LISTS _children)
    if(IS_DIRECTORY "${CMAKE_CURRENT_SOURCE_DIR}/${_child}" AND EXISTS "${CMAKE_CURRENT_SOURCE_DIR}/${_child}/CMakeLists.txt")
      add_subdirectory(${_child})
    endif()
  endforeach()
endmacro()

# tessera_test(name SOURCES... LIBS ... [SCREEN WxH] [DEFINES ...] [TIMEOUT s]): one
# GoogleTest program, run by CTest under Qt's offscreen platform (with a screen of
# that size). Programs that drive scanners or cameras get a time limit per test,
# so that a device call that never returns fails its test instead of the run.
function(tessera_test name)
  cmake_parse_arguments(T "" "SCREEN;TIMEOUT" "SOURCES;LIBS;DEFINES" ${ARGN})
  if(NOT T_TIMEOUT AND ("platform_twain" IN_LIST T_LIBS OR "platform_camera" IN_LIST T_LIBS))
    set(T_TIMEOUT 120)
  endif()
  set(limit)
  if(T_TIMEOUT)
    set(limit PROPERTIES TIMEOUT ${T_TIMEOUT})
  endif()
  set(platform "offscreen")
  if(T_SCREEN)
    string(REPLACE "x" ";" dims "${T_SCREEN}")
    list(GET dims 0 sw)
    list(GET dims 1 sh)
    set(config "${CMAKE_BINARY_DIR}/tests/offscreen-${T_SCREEN}.json")
    file(WRITE "${config}" "{\"screens\":[{\"name\":\"screen\",\"x\":0,\"y\":0,\"width\":${sw},\"height\":${sh},\"logicalDpiX\":96,\"logicalDpiY\":96}]}\n")
    set(platform "offscreen:configfile=${config}")
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  if(T_DEFINES)
    target_compile_definitions(${name} PRIVATE ${T_DEFINES})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/tests/runtime")
  file(CHMOD "${CMAKE_BINARY_DIR}/tests/runtime" DIRECTORY_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  # The environment goes through `env` so that discovery and runs both see it.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;QT_QPA_PLATFORM=${platform};XDG_RUNTIME_DIR=${CMAKE_BINARY_DIR}/tests/runtime;TESSERA_INSTALL_DIR=${TESSERA_INSTALL_DIR};TESSERA_SOURCE_DIR=${CMAKE_SOURCE_DIR};TESSERA_BINARY_DIR=${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    WORKING_DIRECTORY "${CMAKE_BINARY_DIR}/tests"
    DISCOVERY_TIMEOUT 60
    ${limit})
endfunction()
