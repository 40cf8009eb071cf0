# Shared settings for every library and test target.
function(kal_settings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -fno-fast-math)
  target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
endfunction()

# One library per folder; every .cpp of the folder belongs to it.
function(kal_library name folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp ${PROJECT_SOURCE_DIR}/${folder}/*.h)
  if(NOT sources MATCHES "\\.cpp")
    # A folder whose first sources have not arrived yet.
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${ARGN})
    return()
  endif()
  add_library(${name} STATIC ${sources})
  kal_settings(${name})
  # Eight files share one translation unit, which saves most of a cold build's compile time; so
  # names at namespace scope, anonymous namespaces and file-static ones included, must be unique
  # within a library.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_link_libraries(${name} PUBLIC ${ARGN})
  set_property(GLOBAL APPEND PROPERTY KAL_LIBRARIES ${name})
  if(KAL_FUZZ_ONLY)
    # The fuzz tree instruments every library, so the fuzzer sees coverage in all the readers.
    kal_fuzz_instrument(${name})
    target_precompile_headers(${name} REUSE_FROM kal_fuzz_pch)
  endif()
endfunction()

# -pthread, which the libraries that use rtmidi get from it anyway, lets one precompiled header
# serve every library.
function(kal_fuzz_instrument target)
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,${KAL_FUZZ_SANITIZERS}
                                           -fno-sanitize-recover=all -pthread)
endfunction()

# The fuzz tree's precompiled header, built once for all its libraries: they are compiled alike,
# and clang takes a header whose macros differ from a library's only in the ones it lacks.
function(kal_fuzz_pch)
  set(anchor ${CMAKE_BINARY_DIR}/generated/fuzz_tree_pch.cpp)
  file(CONFIGURE OUTPUT ${anchor} CONTENT "// Compiles the fuzz tree's precompiled header.\n")
  add_library(kal_fuzz_pch OBJECT ${anchor})
  kal_settings(kal_fuzz_pch)
  kal_fuzz_instrument(kal_fuzz_pch)
  target_link_libraries(kal_fuzz_pch PRIVATE Qt6::Widgets)
  target_precompile_headers(kal_fuzz_pch PRIVATE ${PROJECT_SOURCE_DIR}/cmake/fuzz_tree_pch.h)
endfunction()

# Pictures that draw_resources draws at build time (its picture set `set`), compiled into the
# target as the resource `name`.
function(kal_drawn_pictures target set name comment)
  set(pictures ${CMAKE_CURRENT_BINARY_DIR}/pictures)
  set(pictures_cpp ${CMAKE_CURRENT_BINARY_DIR}/qrc_${name}.cpp)
  add_custom_command(OUTPUT ${pictures}/${set}.qrc
    COMMAND draw_resources ${pictures} ${set}
    DEPENDS draw_resources
    COMMENT "${comment}"
    VERBATIM)
  add_custom_command(OUTPUT ${pictures_cpp}
    COMMAND Qt6::rcc --name ${name} --output ${pictures_cpp} ${pictures}/${set}.qrc
    DEPENDS ${pictures}/${set}.qrc
    VERBATIM)
  set_source_files_properties(${pictures_cpp} PROPERTIES SKIP_AUTOMOC ON SKIP_AUTOUIC ON)
  target_sources(${target} PRIVATE ${pictures_cpp})
endfunction()

# The test programs link every library through one shared library, built from the objects the
# static libraries already hold: each test program then carries only its own code instead of a
# static copy of the libraries with their debug information. The program and the benchmarks keep
# the static libraries, so that a copy of the program runs on its own and the benchmarks time the
# code as the program runs it. The static libraries bring the outside libraries and compile
# settings along; their objects are all in the shared library already, so none is linked twice.
function(kal_shared_library)
  get_property(libraries GLOBAL PROPERTY KAL_LIBRARIES)
  list(APPEND libraries kal_all_libraries kal_app_hooks)
  add_library(kal_shared SHARED)
  foreach(library ${libraries})
    target_sources(kal_shared PRIVATE $<TARGET_OBJECTS:${library}>)
  endforeach()
  target_link_libraries(kal_shared PUBLIC ${libraries})
  set_property(GLOBAL PROPERTY KAL_SHARED_STANDS_FOR ${libraries})
endfunction()

# One test program per test folder, on the shared library in place of the libraries it names.
# ctest still runs each test on its own (gtest_discover_tests), so a failing test hides no other.
#   kal_tests(folder [COST seconds] libraries...)
# COST, about the seconds a test of the folder takes, lets ctest start the long ones first.
function(kal_tests folder)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "COST" "")
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/test_*.cpp)
  if(NOT sources)
    return()
  endif()
  string(REPLACE "/" "_" prefix ${folder})
  set(target test_${prefix})
  get_property(shared GLOBAL PROPERTY KAL_SHARED_STANDS_FOR)
  set(libraries ${arg_UNPARSED_ARGUMENTS})
  list(REMOVE_ITEM libraries ${shared})
  add_executable(${target} ${sources})
  kal_settings(${target})
  # Line tables are enough for a failing test's backtrace. The test code itself needs no
  # optimisation (the libraries it drives keep theirs), and eight test files per translation unit
  # parse the Qt and GoogleTest headers once instead of eight times: together they cut the test
  # programs' compile time to a fifth. So names at namespace scope must be unique within a folder.
  # gcc takes the included test files for headers and would warn of every test whose fixture lies
  # in an anonymous namespace, which is harmless where each file is included once.
  target_compile_options(${target} PRIVATE -g1 -O0 -Wno-subobject-linkage)
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  target_link_libraries(${target} PRIVATE kal_shared ${libraries} Qt6::Test GTest::gtest
                                          GTest::gtest_main)
  target_compile_definitions(${target} PRIVATE KAL_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  if(NOT arg_COST)
    set(arg_COST 0)
  endif()
  gtest_discover_tests(${target}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" COST ${arg_COST}
    DISCOVERY_TIMEOUT 60)
endfunction()

# The class libraries the program ships, in registration order. Each call names a library target
# and, where it has classes, the header and the function that register them; kal_all_libraries()
# then builds the one target that links them all and defines RegisterAllLibraries().
function(kal_class_library target)
  set_property(GLOBAL APPEND PROPERTY KAL_CLASS_LIBRARIES ${target})
  if(ARGC GREATER 1)
    set_property(GLOBAL APPEND PROPERTY KAL_CLASS_HEADERS ${ARGV1})
    set_property(GLOBAL APPEND PROPERTY KAL_CLASS_REGISTER ${ARGV2})
  endif()
endfunction()

function(kal_all_libraries)
  get_property(libraries GLOBAL PROPERTY KAL_CLASS_LIBRARIES)
  get_property(headers GLOBAL PROPERTY KAL_CLASS_HEADERS)
  get_property(functions GLOBAL PROPERTY KAL_CLASS_REGISTER)
  set(text "// Written by CMake from the kal_class_library() lines of the top CMakeLists.txt.\n")
  string(APPEND text "#include \"app/libraries.h\"\n\n")
  foreach(header ${headers})
    string(APPEND text "#include \"${header}\"\n")
  endforeach()
  string(APPEND text "\nvoid RegisterAllLibraries() {\n")
  foreach(function ${functions})
    string(APPEND text "  ${function}();\n")
  endforeach()
  string(APPEND text "}\n")
  set(source ${CMAKE_BINARY_DIR}/generated/all_libraries.cpp)
  file(CONFIGURE OUTPUT ${source} CONTENT "${text}" @ONLY)
  add_library(kal_all_libraries STATIC ${source})
  kal_settings(kal_all_libraries)
  target_link_libraries(kal_all_libraries PUBLIC ${libraries})
endfunction()
