# Builds for finding faults rather than for playing:
#   BADGETRAIL_SANITIZE  everything with AddressSanitizer and UndefinedBehaviorSanitizer;
#   BADGETRAIL_FUZZ      also libFuzzer's coverage (clang only), and the fuzz targets fuzz
#                        instead of only replaying their corpus.
option(BADGETRAIL_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(BADGETRAIL_FUZZ "Build the fuzz targets with libFuzzer (clang)" OFF)
if(BADGETRAIL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "BADGETRAIL_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-14)")
  endif()
  set(BADGETRAIL_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
if(BADGETRAIL_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
