# Sanitizer builds, each in a build folder of its own:
#   -DGLYPHMARK_SANITIZE=ON  AddressSanitizer + UndefinedBehaviorSanitizer (CI runs the suite so)
#   -DGLYPHMARK_TSAN=ON      ThreadSanitizer, for a Qt that is itself built with
#                            -sanitize thread. With Debian's Qt every queued signal
#                            between threads is reported as a race: Qt's mutexes and
#                            semaphores wait on futexes that ThreadSanitizer cannot see.
# Every finding stops the program with an error (halt_on_error), so a test that
# meets one fails. GLYPHMARK_SANITIZER_TEST_ENV carries the runtime options
# into the environment of every test (cmake/GlyphmarkTest.cmake).
option(GLYPHMARK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(GLYPHMARK_TSAN "Build with ThreadSanitizer" OFF)

set(GLYPHMARK_SANITIZER_TEST_ENV "")
# Runs each test program of a sanitizer build (see the script for why).
set(GLYPHMARK_SANITIZER_TEST_LAUNCHER "")

if(GLYPHMARK_SANITIZE AND GLYPHMARK_TSAN)
    message(FATAL_ERROR "GLYPHMARK_SANITIZE and GLYPHMARK_TSAN cannot be combined; use two build folders")
endif()

if(GLYPHMARK_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
    list(APPEND GLYPHMARK_SANITIZER_TEST_ENV
        "ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:detect_stack_use_after_return=1"
        "UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1"
        "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/cmake/lsan.supp:print_suppressions=0")
    set(GLYPHMARK_SANITIZER_TEST_LAUNCHER ${PROJECT_SOURCE_DIR}/cmake/sanitized-test)
endif()

if(GLYPHMARK_TSAN)
    add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
    list(APPEND GLYPHMARK_SANITIZER_TEST_ENV
        "TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1")
endif()
