# Shared build settings and the helpers every folder's CMakeLists uses.

add_library(clinic_options INTERFACE)
if(MSVC)
  target_compile_options(clinic_options INTERFACE /W4 /WX)
else()
  target_compile_options(clinic_options INTERFACE -Wall -Wextra -Wpedantic -Werror
                                                  -Wno-missing-field-initializers)
  # GCC 12's optimiser reports string concatenation as overlapping copies (a false positive,
  # GCC bug 105329), which -Werror would turn into a failed release build.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(clinic_options INTERFACE -Wno-restrict)
  endif()
endif()
if(CLINIC_SANITIZE)
  target_compile_options(clinic_options INTERFACE -fsanitize=address,undefined
                                                  -fno-sanitize-recover=undefined
                                                  -fno-omit-frame-pointer)
  target_link_options(clinic_options INTERFACE -fsanitize=address,undefined)
endif()
if(CLINIC_FUZZ)
  # Coverage for libFuzzer in every library; the fuzz targets link the fuzzer itself.
  target_compile_options(clinic_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                  -fno-sanitize-recover=undefined
                                                  -fno-omit-frame-pointer -O1 -g)
  target_link_options(clinic_options INTERFACE -fsanitize=address,undefined)
endif()
if(CLINIC_SANITIZE_THREAD)
  target_compile_options(clinic_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(clinic_options INTERFACE -fsanitize=thread)
endif()
if(EMSCRIPTEN)
  # libc++ 13 only has <experimental/coroutine>; our shim header named "coroutine" wraps it.
  target_include_directories(clinic_options SYSTEM INTERFACE ${PROJECT_SOURCE_DIR}/cmake/web-include)
  target_compile_options(clinic_options INTERFACE -Wno-deprecated-experimental-coroutine)
endif()

# clinic_library(NAME DIR [DEPS ...]): a static library from every .cpp of one source folder.
function(clinic_library name dir)
  file(GLOB _sources CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(_sources)
    add_library(${name} STATIC ${_sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC clinic_options ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE clinic_options ${ARGN})
  endif()
endfunction()

# clinic_test(NAME GLOBS "a/*.cpp;b/X*.cpp" [DEPS ...]): a GoogleTest binary from the files
# matching the patterns (relative to tests/).
function(clinic_test name globs)
  set(_sources)
  foreach(_g IN LISTS globs)
    file(GLOB _found CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${_g})
    list(APPEND _sources ${_found})
  endforeach()
  if(NOT _sources)
    return()
  endif()
  add_executable(${name} ${_sources})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/src ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE clinic_options GTest::gtest GTest::gtest_main ${ARGN})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "CLINIC_SOURCE_DIR=${PROJECT_SOURCE_DIR}"
                       WORKING_DIRECTORY ${PROJECT_BINARY_DIR})
endfunction()
