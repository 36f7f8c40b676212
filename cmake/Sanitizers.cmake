# LORVANE_SANITIZE=thread builds everything with ThreadSanitizer;
# LORVANE_SANITIZE=address builds with AddressSanitizer and UndefinedBehaviorSanitizer.
# Both optimise at -O1, as the sanitizers' documentation advises: reports keep
# their stacks and the build takes less time than at -O2.
if(LORVANE_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=thread)
elseif(LORVANE_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -O1)
  add_link_options(-fsanitize=address,undefined)
elseif(NOT LORVANE_SANITIZE STREQUAL "")
  message(FATAL_ERROR "LORVANE_SANITIZE must be empty, 'thread' or 'address'")
endif()

# Everything a fuzz target links is instrumented for coverage.
if(LORVANE_FUZZ)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
