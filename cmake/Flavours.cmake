# Build flavours: normal, SANITIZE=address+undefined, TSAN=thread.
option(SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(TSAN "Build with ThreadSanitizer" OFF)
option(FUZZ "Build the libFuzzer targets under fuzz/ (clang; address + undefined)" OFF)

if(SANITIZE AND TSAN)
  message(FATAL_ERROR "SANITIZE and TSAN cannot be combined")
endif()

# Warnings for the project's own targets only.
function(project_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter)
endfunction()

if(SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
if(FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
# The sanitized flavours build at -O1 with line tables only (after the build
# type's flags, so these win): they build far faster and their reports still
# name every function, file and line.
if((SANITIZE OR TSAN OR FUZZ) AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
  add_compile_options(-O1 -g1)
endif()

# The test programs' own code (their cases, harnesses and fixtures) builds
# at -Og in the sanitized flavours: it is a small share of what the tests
# run, and the sanitizers' checks make it the slowest code to build. Every
# check stays on, and the code under test keeps the flags above.
function(sanitized_test_code target)
  if((SANITIZE OR TSAN) AND NOT CMAKE_BUILD_TYPE STREQUAL "Debug")
    target_compile_options(${target} PRIVATE -Og)
  endif()
endfunction()
